#pragma once
// The caption row of the work dialogs' grids, drawn as those grids draw it
// rather than in the style's header look: each caption on the light button
// face (ButtonFaceLightColor, read at each paint as it follows the skin), in
// bold button-text letters starting 2 pixels right of and below the cell's
// corner, cut at the cell's right edge; the row is as high as a grid row
// (the text height plus 4, at least 18 pixels). Sections are sized and moved
// as in Qt's own header. Main thread only.

#include <QHeaderView>

class TCaptionRowHeader : public QHeaderView
{
    Q_OBJECT

public:
    // A horizontal header with clickable sections, as a table view's own.
    explicit TCaptionRowHeader(QWidget *parent = nullptr);

    // Where a caption's text starts, from the cell's top left corner.
    static constexpr int TextIndent = 2;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    // The captions look the same whatever is selected or current: a change
    // of either repaints none of them.
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QFont CaptionFont() const;
};
