#pragma once
// The time table window: for one order, a grid of days (rows) by quarter
// hours from 06:00 (columns) filled from the free-time table the server
// computes for it. A free cell is light green; the dispatcher picks one and
// reserves it, which gives the order that person, the status "Scheduled",
// the table's served area and the cell's date and time. The window waits
// (hourglass, ">>Please wait...") until its own request is done. While open
// it is a registered work dialog; the free-time reply fills its table while
// it is the top dialog.
//
// Main thread only.

#include "tessaly/cache/record_book.h"
#include "tessaly/link/free_time_table.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class TNUQScheduleGrid;

class TKTTimeTableForm : public QWidget, public NUQ_TimeTableReceiver
{
    Q_OBJECT

public:
    // A window of `owner` for the one order of `book` (copied) from the
    // first to the last day (days since 1899-12-30); the icon is copied.
    // The caller registers and shows it. It starts waiting for the server;
    // without an order id or served area, or with the range reversed, it
    // says "Invalid timetable parameter!" and closes itself.
    TKTTimeTableForm(QWidget *owner, const TABook *book, const QPixmap &icon, double firstDay,
                     double lastDay);
    ~TKTTimeTableForm() override;

    // Switches the waiting-for-server state: the grid's cursor, the selected
    // cell again, the cells and the status text.
    Q_INVOKABLE void SetWaiting(bool waiting);
    bool Waiting() const { return IsWaiting; }
    // A request ended: the window leaves waiting only for its own request
    // (RequestKey); any other key, such as the late end of a cancelled
    // earlier window's request, leaves it waiting.
    Q_INVOKABLE void RequestEnded(int key);

    OrvDTimeTable &TimeTableTarget() override { return TimeTable; }

    // Reserves the selected cell's person and time after asking.
    void MReserveClick();
    // The status texts (panel 0 and 1).
    QString StatusText(int panel) const;
    // The date and time of a cell.
    double CellTime(int col, int row) const;

    std::string OrderNumber;
    std::string AreaText;
    std::int32_t AreaId = 0;
    std::int32_t OrderId = 0;
    double SelectedTime = 0;
    TABook Orders; // copy of the caller's one-order book
    double CurrentStart = 0;
    double CurrentEnd = 0;
    std::int32_t RequestKey = 0; // the free-time request this window waits for
    TNUQScheduleGrid *Grid = nullptr;
    OrvDTimeTable TimeTable; // owned arrays, freed with the window
    QPixmap Icon;
    double FirstDay = 0.0;
    double LastDay = 0.0;

    QLabel *TimeLabel = nullptr;
    QLabel *lbWarning = nullptr;
    QLabel *stMess = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btClose = nullptr;
    QMenu *SMPopupM = nullptr;
    QAction *MReserve = nullptr;
    QStatusBar *StatBar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void ReadOrder();
    void LayoutGrid();
    void TMTGridDrawCell(QPainter &painter, const QRect &rect, int col, int row, bool current);
    void TMTGridSelectCell(bool fromGrid, int col, int row);
    void TMTGridMouseMove(const QPoint &at);
    void SetStatus(int panel, const QString &text);
    std::int32_t FreeStaff(int col, int row) const;

    bool IsWaiting = false;
    bool Closing = false;
    QLabel *Panels[2] = {nullptr, nullptr};
};
