#pragma once
// The numbers of a trip's stops laid out for drawing, kept between drawings:
// laying out hundreds of numbers again for every paint costs more than
// drawing them. Main thread only.

#include <QFont>
#include <QStaticText>
#include <QString>

#include <unordered_map>

class TGeoStopLabels
{
public:
    struct Label
    {
        QStaticText Text;
        int Advance = 0; // its width in `font` by QFontMetrics
    };

    // The label of `text` in `font`, laid out when first asked for. Asking
    // for another font, or the same for a device of another resolution,
    // forgets the labels of the last one.
    const Label &For(const QString &text, const QFont &font);

private:
    // More than this many texts are not kept.
    static constexpr std::size_t MostKept = 4096;

    QFont Font;
    qreal Dpi = 0; // of Font
    std::unordered_map<QString, Label> Labels;
};
