#pragma once
// The application style of the skins: Fusion, with bars, menus and tool
// buttons drawn as the current skin of SkinControl wants. The groove of a
// progress bar that fills its own background is drawn once per size and
// colours and then put down from a kept picture: Fusion's groove costs more
// than the rest of the bar, and a running bar repaints several times a
// second.
//   0 classic: button-face bars and menus, tool buttons raised on hover;
//   1 Office XP: light bars, hovered items pale Highlight in a Highlight frame;
//   2 Windows XP: Fusion's own gradient buttons.

#include <QPixmap>
#include <QProxyStyle>
#include <QRgb>
#include <QSize>

class QStyleOptionTab;

class TNUQSkinStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TNUQSkinStyle();

    // The skin drawn; set by SkinControl before it repaints.
    void SetSkin(int skin) { Skin = skin; }
    int GetSkin() const { return Skin; }

    // Dock separators are 0 px wide: tool windows carry their own strip.
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

    // The pale fill of a hovered Office XP item.
    static QColor PaleHighlight(const QPalette &palette);
    // The bars' fill of a skin; invalid for Fusion's own.
    static QColor BarColour(int skin, const QPalette &palette);

private:
    void DrawTabPicture(const QStyleOptionTab &tab, QPainter *painter, const QWidget *widget) const;
    // Puts down a kept picture of a progress bar's groove, which is the same
    // at every value; false (nothing drawn) where a kept picture would not
    // give the very pixels of drawing it.
    bool DrawKeptGroove(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;

    // What the kept picture of a groove depends on.
    struct GrooveKey
    {
        QSize Size;
        unsigned State = 0;
        int Direction = 0;
        qint64 Palette = 0;
        QRgb Background = 0;
        int Format = 0;

        bool operator==(const GrooveKey &) const = default;
    };

    int Skin = 0;
    // The groove put down last and what it was drawn for.
    mutable GrooveKey LastGrooveKey;
    mutable QPixmap LastGroove;
};
