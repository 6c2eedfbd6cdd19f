#pragma once
// A splitter whose handles are a plain bar of one colour, like the classic
// splitter control with a colour of its own. Only the handles take the
// colour: the widgets it splits keep their own palette and style.

#include <QColor>
#include <QSplitter>

namespace platform {

class ColoredSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit ColoredSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    // An invalid colour gives the style's own handles back.
    void SetHandleColor(const QColor &color);
    QColor HandleColor() const { return Color; }

protected:
    QSplitterHandle *createHandle() override;

private:
    QColor Color;
};

} // namespace platform
