#pragma once
// The address finder: a small window over the main window. The user picks a
// state, types a city and optionally a street and a ZIP code; the server is
// asked to find the address (code 104) for the city as typed and then for
// shorter forms of it, and its results (code 105) are listed best first with
// the served area that holds each. Without a street, or when every form
// fails, the shipped city table answers with the cities' centre points. A
// result with a position can be labelled on the geographic map or copied
// back into the search fields.
//
// One window at a time (FindAddressForm points at it). Main thread only.

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class TAComboBox;
struct TAddressReply;

class TFindAddrForm : public QWidget
{
public:
    // `caption` replaces the window's caption unless empty; the picture is
    // copied.
    TFindAddrForm(QWidget *owner, const QString &caption, const QPixmap &picture);
    ~TFindAddrForm() override;

    // The conditions of the running search.
    struct __findConditions
    {
        // City candidates shortest first, each with whether it was tried.
        std::vector<std::pair<std::string, bool>> Cities;
        // The same candidates of the city as typed, for the shipped city
        // table, whose values are bound: a quote stays a quote there, so
        // that a city such as O'Fallon is found.
        std::vector<std::string> TableCities;
        std::string State; // two capitals, empty for "Any state"
        std::string Zip;
        std::string Street;
    };

    void SetSearching(bool searching);
    bool Searching() const;
    void ResetResults();
    void BuildConditions();
    void SendNextSearch();
    // The server refused request n: when it is the search under way, no
    // answer will come, and the shipped city table answers instead.
    void SearchRefused(std::int32_t n);
    // One block of a 105 reply; none (with length 0) for a reply without.
    void DecodeResultBuffer(const std::uint8_t *block, std::int32_t length);
    void LocalFind();
    void CopyConditions();
    void FitLastColumn();
    void UpdateStreetZip();
    void BtOkClick();
    void BtShowInMapClick();
    void IndTimerTimer();
    // The status text.
    void SetStatus(const QString &text);
    QString Status() const;

    // Float coordinates kept in a cell; 0.0 is no position.
    static QVariant PackFloat(float value);
    static float UnpackFloat(const QVariant &slot);

    // The result rows shown (the grid's rows below its titles).
    int ResultCount() const;
    // Whether the current result row has a position.
    bool CurrentHasPosition() const;

    __findConditions Conditions;
    std::int32_t SearchRequest = 0; // the request of the search under way
    bool IndicatorOn = false;       // the blink phase of the main window's finder icon

    TAComboBox *StateCombo = nullptr;
    QLineEdit *edCity = nullptr;
    QLineEdit *edStreet = nullptr;
    QLineEdit *edZip = nullptr;
    QPushButton *BtFind = nullptr;
    QPushButton *BtShowInMap = nullptr;
    QTableWidget *grResults = nullptr;
    QLabel *FindStatus = nullptr;
    QTimer *IndTimer = nullptr;
    QMenu *ppMenu = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls(const QPixmap &picture);
    void FillStates();
    void EdCountryChange();
    void FillRows(const TAddressReply &reply);
    void SetCell(int row, int column, const QString &text, const QVariant &value = {});
    QString CellText(int row, int column) const;
};
