#pragma once
// The record editor panel: a property grid of the selected record with a
// notes memo. Placeholder of the editor: an empty panel with the calls the
// main window makes; binding, drawing and editing come with the editor.

#include <QPlainTextEdit>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

class NUQ_Access_impl;
class TABook;

namespace platform {
class LocalDataSet;
}

// Fills the " Property editor" tool window; owned by it.
class TKT_MultiEditor : public QWidget
{
public:
    explicit TKT_MultiEditor(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PropertyEditor"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Grid = new QWidget(this);
        Grid->setObjectName(QStringLiteral("PropertyGrid"));
        Notes = new QPlainTextEdit(this);
        Notes->setObjectName(QStringLiteral("NotesMemo"));
        Notes->setReadOnly(true);
        Notes->setMaximumHeight(60);
        layout->addWidget(Grid, 1);
        layout->addWidget(Notes);
    }

    // The rights asked before an edit; not owned.
    void SetAccess(NUQ_Access_impl *access) { Access = access; }
    // The record book the editor shows; null for none.
    TABook *GetBook() const { return Book; }
    void SetBook(TABook *book) { Book = book; }
    // Shows the dataset's current record (none: the editor empties).
    void LoadFromDataSet(platform::LocalDataSet *dataSet) { LoadedFrom = dataSet; }
    platform::LocalDataSet *LoadedDataSet() const { return LoadedFrom; }
    NUQ_Access_impl *GetAccess() const { return Access; }
    // Saves the grid's layout into an INI file under the section prefix.
    bool SaveSettings(const QString &fileName, const QString &prefix)
    {
        LastSettingsFile = fileName + QLatin1Char('|') + prefix;
        return true;
    }
    // Switched on while a session is open.
    void SetActive(bool on)
    {
        Active = on;
        setEnabled(on);
    }
    bool IsActive() const { return Active; }

    QWidget *PropertyGrid() const { return Grid; }
    QPlainTextEdit *NotesMemo() const { return Notes; }

    std::function<void()> OnChange;
    QString LastSettingsFile; // file and prefix of the last SaveSettings

private:
    NUQ_Access_impl *Access = nullptr;
    TABook *Book = nullptr;
    platform::LocalDataSet *LoadedFrom = nullptr;
    QWidget *Grid = nullptr;
    QPlainTextEdit *Notes = nullptr;
    bool Active = false;
};
