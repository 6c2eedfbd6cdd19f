#pragma once
// How the object popup menu measures and draws its items: plain filled rows
// in the palette's colours, captions cut with an ellipsis, never wider than
// half the screen; "More >>" bold and centred with a raised frame when selected.

#include <QProxyStyle>

class APopupMenu;

class APopupMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // `menu` is the one menu drawn (not owned; the style is its child).
    explicit APopupMenuStyle(APopupMenu *menu);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

    // The caption as drawn `width` pixels wide: each of its lines that does
    // not fit ends in an ellipsis.
    static QString FittedCaption(const QString &caption, const QFont &font, int width);

    // Left room of a caption, where a check mark would go.
    static constexpr int TextIndent = 18;

private:
    bool IsMore(const QStyleOption *option) const;

    APopupMenu *Menu = nullptr;
};
