#pragma once
// The row header of the data grids. It looks as Qt's own does; only it
// measures each row number's text once: Qt measures the numbers of the first
// and last hundred rows again each time the rows are taken again (a filter
// picked, a refresh), while a section's size depends on nothing but its text
// as long as the header's font and style stay.

#include <QHash>
#include <QHeaderView>

class TGridRowHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TGridRowHeader(QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    // Sizes of plain texts (no font, icon or size of their own), by text.
    mutable QHash<QString, QSize> Sizes;
    mutable bool SortIndicatorMeasured = false; // the shown state Sizes were measured with
};
