/*
 * Holds the memo to its character limit on each way text comes in: typed keys, input method
 * commits, and pastes or drops. Each asks Fitting for the part of the text that fits the Room
 * left, which is the limit less the text that stays once the selection is replaced, and then lets
 * the base class insert it, cuts it, or drops it. A limit of 0 or less lets everything through.
 */
#include "tessaly/widgets/notes_memo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

TNotesMemo::TNotesMemo(QWidget *parent) : QPlainTextEdit(parent) {}

int TNotesMemo::Room() const
{
    // characterCount includes the document's closing paragraph mark, hence the - 1.
    const int length = document()->characterCount() - 1;
    const auto selected = static_cast<int>(textCursor().selectedText().size());
    // Negative when the notes already exceed the limit; e.g. limit 10 with 12 characters gives -2
    // with nothing selected and 3 with 5 selected.
    return Limit - (length - selected);
}

QString TNotesMemo::Fitting(const QString &text) const
{
    if (Limit <= 0)
        return text;
    qsizetype room = std::max(Room(), 0);
    if (text.size() <= room)
        return text;
    // A cut right after a high surrogate would keep half a character, so the cut moves one place
    // back.
    if (room > 0 && text.at(room - 1).isHighSurrogate())
        --room;
    return text.left(room);
}

void TNotesMemo::keyPressEvent(QKeyEvent *event)
{
    if (Limit > 0 && !isReadOnly()) {
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString text = lineBreak ? QStringLiteral("\n") : event->text();
        // Only printable text and line breaks are checked; keys without printable text, such as
        // arrows, always pass, so a full memo can still be shortened.
        const bool types = lineBreak || (!text.isEmpty() && text.at(0).isPrint());
        // A key whose text does not fit whole types nothing rather than part of its text.
        if (types && Fitting(text).size() < text.size()) {
            event->accept(); // full: the key types nothing
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TNotesMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const QString fitting = Fitting(event->commitString());
    // A commit string that fits passes untouched; a longer one is rebuilt with the same preedit,
    // attributes and replacement range, and only its committed text cut.
    if (fitting.size() == event->commitString().size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fitting, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

void TNotesMemo::insertFromMimeData(const QMimeData *source)
{
    // An empty clipboard has nothing to give; the text control's own
    // insertion would read the first of its formats all the same and crash.
    if (!source || source->formats().isEmpty())
        return;
    // Without a limit, or for data with no text, the base class inserts as usual.
    if (Limit <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = Fitting(source->text());
    if (text.isEmpty() && !source->text().isEmpty())
        return; // full: a paste takes nothing, the selection stays
    // Only the fitting plain text is handed on, so any other formats of the source are left out.
    QMimeData fitting;
    fitting.setText(text);
    QPlainTextEdit::insertFromMimeData(&fitting);
}
