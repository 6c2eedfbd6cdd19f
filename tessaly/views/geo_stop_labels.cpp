#include "tessaly/views/geo_stop_labels.h"

#include <QFontMetrics>

const TGeoStopLabels::Label &TGeoStopLabels::For(const QString &text, const QFont &font)
{
    // Fonts compare equal whatever the resolution of the device they are
    // for, while their widths follow it.
    const QFontMetrics metrics(font);
    if (font != Font || metrics.fontDpi() != Dpi || Labels.size() >= MostKept) {
        Labels.clear();
        Font = font;
        Dpi = metrics.fontDpi();
    }
    const auto found = Labels.find(text);
    if (found != Labels.end())
        return found->second;
    return Labels.emplace(text, Label{QStaticText(text), metrics.horizontalAdvance(text)})
        .first->second;
}
