// Report pages: the template's print areas placed on the whole printable page
// (no margins, no bands), the details area once per row of the page, and the
// counters and aggregates computed before anything is drawn.

#include "printlib/custom_report.h"
#include "printlib/draw_params.h"
#include "printlib/page/page_renderer.h"
#include "printlib/page/page_units.h"
#include "printlib/page/scaled_text.h"
#include "printlib/print_master.h"
#include "printlib/report/report_paging.h"
#include "printlib/report/report_table.h"
#include "printlib/report/report_values.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/number_text.h"

#include <QDate>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vokprint {

namespace {

// Saturates a 64-bit unit position into the int32 range, because an object's bounds plus a band
// offset are added in 64 bits.
std::int32_t clampUnits(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The text of one value of the data table as a printed field shows it.
QString cellText(const QVariant &value)
{
    // The conversion is chosen by the variant's stored type. Both integer widths print as plain
    // decimals, doubles through the report's number text and byte arrays as UTF-8. Anything else
    // uses toString, and a null value gives empty text.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return ReportNumberText(value.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

QString fieldText(const ReportTable *table, const QString &field)
{
    // With no table a data field's text is empty, and empty text is not drawn.
    if (!table)
        return {};
    return cellText(table->Value(table->FieldIndex(field)));
}

// The aggregate of a field over `count` rows from `first`; only rows with a
// value count, and of those only the values the object's view format counts.
QString aggregate(const ReportTable &table, const TPrMReportObject &object, int first, int count)
{
    // The kind is Sum unless the object is one of the max or min types, so page and full sums
    // share this path.
    ReportAggregate::Kind kind = ReportAggregate::Kind::Sum;
    if (object.Type == rotPageMax || object.Type == rotFullMax)
        kind = ReportAggregate::Kind::Max;
    else if (object.Type == rotPageMin || object.Type == rotFullMin)
        kind = ReportAggregate::Kind::Min;
    ReportAggregate result(kind);
    const int column = object.Source.isEmpty() ? -1 : table.FieldIndex(object.Source);
    table.ScanColumn(column, first, count, [&result, &object](const QVariant &value) {
        const QString text = cellText(value);
        // Empty text, null values included, is skipped rather than counted as zero, so it affects
        // neither sums nor minimums.
        if (text.isEmpty())
            return;
        // Each value goes to text and is parsed back as a double before the view format decides
        // whether it counts.
        const double number = AStrToDouble(text.toStdString());
        if (ViewFormatCounts(object.ViewFormat, number))
            result.Add(number);
    });
    return ReportNumberText(result.Result());
}

// An image of the report's directory: a bare BMP file name only, read within
// the image reader's allocation limit.
QImage reportImage(const TPrMCustomReport &report, const QString &source)
{
    // Only a bare file name ending in .bmp, in any case, is accepted: a slash, a backslash or
    // exactly ".." rejects it. The name is then appended directly to the report path.
    if (source.isEmpty() || source.contains(QLatin1Char('/')) ||
        source.contains(QLatin1Char('\\')) || source == QLatin1String("..") ||
        !source.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        return {};
    const QString file = report.GetReportPath() + source;
    if (!QFileInfo(file).isFile())
        return {};
    // The format is forced to BMP. A failed read gives a null image, which the caller skips.
    QImageReader reader(file, "bmp");
    return reader.read();
}

} // namespace

void PageRenderer::DrawReportPage(const TCustomPrM_DrawParams &page)
{
    auto *report = static_cast<TPrMCustomReport *>(Master.PrintObject);
    if (!report || !page.Canvas)
        return;
    report->RemoveOrphans();
    // This is a local parameter set: its Rect and Font are rewritten for each object, so the
    // caller's page is left untouched.
    TPrM_DrawParams params;
    params.Canvas = page.Canvas;
    params.Color = page.Color;
    params.Scale = page.Scale;
    params.Rect = page.Rect;
    params.SetFont(page.Font.get());

    ReportTable *table = report->CachedTable();
    const int n = table ? table->RecordCount() : 0;
    const ReportHeights heights{Master.PageHeight,
                                report->GetTopHeight(true),
                                report->GetTopHeight(false),
                                report->GetBottomHeight(true),
                                report->GetBottomHeight(false),
                                report->GetDetailsHeight()};
    // PageRows may correct the requested page, so the master takes the returned count and page
    // before anything below reads them.
    const ReportPage rows = PageRows(heights, table != nullptr, n, Master.PageNumber);
    Master.SetPagesCount(rows.PagesCount);
    Master.SetPageNumber(rows.Page);

    // Counters and aggregates first: their captions hold what is drawn.
    for (const auto &object : report->Objects) {
        TPrMReportObject &o = *object;
        // Objects that are not calculated keep their captions.
        if (!o.IsCalculated())
            continue;
        // Without a data table every calculated object shows 0.
        if (!table) {
            o.Caption = QStringLiteral("0");
            continue;
        }
        switch (o.Type) {
        case rotRecordsInReport:
            o.Caption = QString::number(n);
            break;
        case rotRecordsInPage:
            o.Caption = QString::number(rows.RowCount);
            break;
        case rotRecordNumber:
            // The drawn record number comes from the table's position in
            // PaintReportObjectToCanvas, not from this caption.
            o.Caption = QStringLiteral("0");
            break;
        case rotFullSum:
        case rotFullMax:
        case rotFullMin: {
            // Whole-report values are read once while the window shows the
            // report.
            auto &totals = report->CachedTotals();
            // The cache is keyed by the object's address, so a whole-report value is computed on
            // the first page drawn and reused afterwards.
            auto found = totals.find(&o);
            if (found == totals.end())
                found = totals.emplace(&o, aggregate(*table, o, 1, n)).first;
            o.Caption = found->second;
            break;
        }
        default:
            // Page aggregates cover only this page's rows: rows.RowCount rows from rows.FirstRow.
            o.Caption = aggregate(*table, o, rows.FirstRow, rows.RowCount);
            break;
        }
    }

    // Draws the objects that belong to `area`'s print area and are not areas themselves, shifted
    // down by y. Data fields are drawn only in details passes, where the table sits on a row.
    const auto drawArea = [&](const TPrMReportObject &area, double y, bool dataFields) {
        for (const auto &object : report->Objects) {
            TPrMReportObject &o = *object;
            if (o.IsPrintArea() || o.PrintArea != area.PrintArea ||
                (!dataFields && o.Type == rotDataField))
                continue;
            // A stop request ends the area at once and leaves its later objects undrawn.
            if (BreakRequested)
                return;
            o.AssignToFont(params.Font.get());
            const std::int64_t top = o.Bounds.Top + static_cast<std::int64_t>(std::trunc(y));
            params.Rect.Left = o.Bounds.Left;
            params.Rect.Right = o.Bounds.Right;
            params.Rect.Top = clampUnits(top);
            // Bottom keeps the object's height relative to the shifted top.
            params.Rect.Bottom = clampUnits(o.Bounds.Bottom + top - o.Bounds.Top);
            PaintReportObjectToCanvas(*report, o, params, table);
        }
    };

    // Footer areas, and total areas on the last page, stack upward from the page's bottom in
    // object order. Example: on a page 1000 high, a footer of 40 then a total of 60 draw at 960
    // and 900.
    const bool lastPage = Master.PageNumber == Master.PagesCount;
    double y = Master.PageHeight;
    for (const auto &area : report->Objects)
        if (area->Type == rotFooterArea || (area->Type == rotTotalArea && lastPage)) {
            y -= static_cast<double>(area->Height());
            drawArea(*area, y, false);
        }
    // Header areas, and title areas on page 1, stack downward from 0. Detail rows then continue at
    // the y where they end.
    y = 0;
    for (const auto &area : report->Objects)
        if (area->Type == rotHeaderArea || (area->Type == rotTitleArea && Master.PageNumber == 1)) {
            drawArea(*area, y, false);
            y += static_cast<double>(area->Height());
        }
    if (table && rows.RowCount > 0) {
        // Detail rows start at this page's first row. Each row draws every details area in object
        // order, and the loop stops at the table's end or on a stop request.
        table->MoveTo(rows.FirstRow);
        for (int i = 0; i < rows.RowCount && !table->Eof() && !BreakRequested; ++i) {
            for (const auto &area : report->Objects)
                if (area->Type == rotDetailsArea) {
                    drawArea(*area, y, true);
                    y += static_cast<double>(area->Height());
                }
            table->Next();
        }
    }
}

void PageRenderer::PaintReportObjectToCanvas(const TPrMCustomReport &report,
                                             TPrMReportObject &object,
                                             const TCustomPrM_DrawParams &params,
                                             const ReportTable *table)
{
    if (!params.Canvas)
        return;
    QString text;
    switch (object.Type) {
    case rotDataField:
        text = fieldText(table, object.Source);
        break;
    case rotImage: {
        // The image is read from disk on each draw; a rejected name or a failed read draws
        // nothing.
        const QImage image = reportImage(report, object.Source);
        if (!image.isNull())
            DrawBitmap(params, image, {0, 0, image.width(), image.height()},
                       static_cast<TAlignment>(object.ObjAlignment));
        return;
    }
    case rotLabel:
    case rotRecordsInReport:
    case rotRecordsInPage:
    case rotPageSum:
    case rotPageMax:
    case rotPageMin:
    case rotFullSum:
    case rotFullMax:
    case rotFullMin:
        // These types print their caption; the pre-pass in DrawReportPage writes the captions of
        // the objects it treats as calculated.
        text = object.Caption;
        break;
    case rotReportDesc:
        text = QString::fromStdString(Master.Head);
        break;
    case rotRectangle: {
        const TRect &r = params.Rect;
        // The rectangle is filled solid black. The bottom-right point lies one device pixel
        // inside, so the fill spans Left to Right − 1 and Top to Bottom − 1.
        const QRect device(
            QPoint(ToDevice(r.Left, params.Scale), ToDevice(r.Top, params.Scale)),
            QPoint(ToDevice(r.Right, params.Scale) - 1, ToDevice(r.Bottom, params.Scale) - 1));
        params.Canvas->fillRect(device, Qt::black);
        return;
    }
    case rotDate:
        text = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        break;
    case rotTime:
        text = ReportTimeText(QTime::currentTime());
        break;
    case rotPageNumber:
        text = QString::number(Master.PageNumber);
        break;
    case rotRecordNumber:
        object.Caption = QStringLiteral("-1");
        // The drawn number is the table's current record position; with no table the text stays
        // empty and nothing is drawn.
        if (table)
            text = QString::number(table->RecNo());
        break;
    default:
        return;
    }
    // Only data fields and calculated objects pass through the view format.
    if (object.Type == rotDataField || object.IsCalculated())
        text = ApplyViewFormat(object.ViewFormat, text);
    // DrawScaledText gets true here, where the band and grid cell calls pass false.
    if (!text.isEmpty())
        DrawScaledText(params, text.toUtf8().constData(), true,
                       static_cast<TAlignment>(object.ObjAlignment));
}

} // namespace vokprint
