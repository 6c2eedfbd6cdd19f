#pragma once
// The main window's status bar: seven sunken panels side by side, from left to
// right the connection icon, the address-finder icon, the busy bar, the count
// of pending requests, the activity text, the selection text and a free text.
// Panels 0 and 1 are drawn by the owner through OnDrawPanel; the busy bar is a
// TAutoStatusImage the owner places over panel 2 (BusyIndicatorBounds). The
// owner feeds the texts and answers the mouse through the closures below.
//
// Main thread only. Texts are always shown as plain text.

#include "tessaly/widgets/status_image.h"

#include <QStatusBar>
#include <QString>

#include <array>
#include <functional>

class QPixmap;

class StatusPanels : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int PanelCount = 7;

    explicit StatusPanels(QWidget *parent = nullptr);

    void SetPanelText(int panel, const QString &text);
    QString PanelText(int panel) const;
    void SetPanelWidth(int panel, int width);
    int PanelWidth(int panel) const;
    // The panel's rectangle in the bar's coordinates; the last panel takes
    // what is left of the bar's width.
    QRect PanelRect(int panel) const;

    // Sets the widths of panels 0 to 5 for a main window `mainWidth` wide:
    // 16, 18, 100, 100, mainWidth / 2 - 140, (mainWidth - (that + 242)) / 2;
    // a width that would be negative on a very narrow window is 0.
    void ApplyPanelWidths(int mainWidth);
    // Where the busy bar goes: inside panel 2, below the top and above the
    // bottom edge of the bar.
    StatusImageBounds BusyIndicatorBounds() const;

    // Hints: shown only over the connection icon (x < 16, "Client is
    // connected" or "Session is closed") and, while the Find address command
    // is enabled, over the finder icon (20 <= x < 32, "Find address
    // location"); elsewhere hidden, and the text stays as it was.
    void UpdateHint(int x, bool online, bool findAddressEnabled);
    bool HintShown() const { return ShowHint; }
    QString HintText() const { return Hint; }
    // True over the address-finder icon, where a click opens the finder.
    static bool IsFindAddressSpot(int x) { return x >= 20 && x < 32; }

    // Draws a panel picture at the rectangle's top-left corner, greyed when
    // not `enabled`; for OnDrawPanel handlers.
    static void DrawPanelImage(QPainter &painter, const QRect &rect, const QPixmap &picture,
                               bool enabled);

    // Owner-drawn panels 0 and 1; the painter is clipped to the panel. A
    // panel outside the region being painted is not drawn.
    std::function<void(QPainter &painter, int panel, const QRect &rect)> OnDrawPanel;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;
    std::function<void()> OnResize;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static bool isOwnerDrawn(int panel) { return panel == 0 || panel == 1; }

    std::array<QString, PanelCount> Texts;
    std::array<int, PanelCount> Widths{16, 18, 100, 100, 100, 100, 100};
    QString Hint;
    bool ShowHint = false;
};
