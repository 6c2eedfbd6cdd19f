#pragma once
// Texts whose lines line up their parts with tabs ("Order ID\t: A-1"), shown
// the way the classic tab stops showed them: the parts between the tabs of
// every line stand in columns, whatever the widths of the labels before them
// (a run of tabs is one step to the next column). What the text says is never
// read as markup. Main thread only.

#include <QLabel>
#include <QString>

#include <memory>

class QTextDocument;

namespace platform {

// The text as rich text of its escaped parts: each run of tabbed lines a
// table, one row per line, and each line without tabs a paragraph of its
// own; empty for a text without tabs.
QString TabbedTextAsTable(const QString &text);

// A label for plain texts that may hold tabs: text() is the plain text as
// set, and a text with tabs is laid out and measured as its table. Word wrap,
// alignment and colours are the label's own.
class TabbedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TabbedLabel(QWidget *parent = nullptr);
    ~TabbedLabel() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The table of the current text, or null when it holds no tabs.
    QTextDocument *Table() const;

    mutable std::unique_ptr<QTextDocument> Document;
    mutable QString DocumentText; // the text the table was made of
};

} // namespace platform
