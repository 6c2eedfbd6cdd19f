#include "tessaly/views/geo_stop_labels.h"

#include <QFontMetrics>

const TGeoStopLabels::Label &TGeoStopLabels::For(const QString &text, const QFont &font)
{
    if (font != Font || Labels.size() >= MostKept) {
        Labels.clear();
        Font = font;
    }
    const auto found = Labels.find(text);
    if (found != Labels.end())
        return found->second;
    return Labels
        .emplace(text, Label{QStaticText(text), QFontMetrics(font).horizontalAdvance(text)})
        .first->second;
}
