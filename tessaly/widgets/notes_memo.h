#pragma once
// The notes memo of the record editor: a plain text edit that takes no more
// characters than the notes field keeps, so that nothing typed or pasted is
// cut off unseen when the notes are saved. Notes already longer are shown
// whole and may be shortened, not lengthened. Undo and redo only go back to
// texts it took.
//
// Main thread only.

#include <QPlainTextEdit>

class TNotesMemo : public QPlainTextEdit
{
public:
    explicit TNotesMemo(QWidget *parent = nullptr);

    // The most characters the memo takes; 0 for no limit.
    int MaxLength() const { return Limit; }
    void SetMaxLength(int length) { Limit = length; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // How many characters may still come in, in place of the selection.
    int Room() const;
    // The part of `text` that fits, never ending in half a character.
    QString Fitting(const QString &text) const;

    int Limit = 0;
};
