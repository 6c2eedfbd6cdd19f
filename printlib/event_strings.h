#pragma once
// A list of texts that tells its owner when a line is added or deleted. The
// print master's printed-field list is one: each change makes the preview
// repaginate.

#include "printlib/vokprint_export.h"

#include <QString>
#include <QStringList>

#include <functional>

class VOKPRINT_EXPORT TEventStrings
{
public:
    using TNotify = std::function<void(TEventStrings *sender)>;

    TEventStrings();
    ~TEventStrings();
    TEventStrings(const TEventStrings &) = delete;
    TEventStrings &operator=(const TEventStrings &) = delete;

    // Appends and then calls OnAdd; gives the new line's index.
    int Add(const QString &line);
    // Deletes the line (nothing for an index out of range) and then calls
    // OnDelete.
    void Delete(int index);
    // Inserting and clearing notify nobody.
    void Insert(int index, const QString &line);
    void Clear();
    // Appends every line through Add (one OnAdd each).
    void AddStrings(const QStringList &lines);
    // Clears, then appends through Add.
    void Assign(const QStringList &lines);
    // Clears, then adds each line of the file through Add; false when the
    // file cannot be read (the list is then left empty).
    bool LoadFromFile(const QString &fileName);
    // Writes one line per entry, each ended by CR LF, replacing the file;
    // false when it cannot be written (the old file then stays).
    bool SaveToFile(const QString &fileName) const;

    int Count() const { return static_cast<int>(Lines.size()); }
    int IndexOf(const QString &line) const { return static_cast<int>(Lines.indexOf(line)); }
    const QString &Strings(int index) const { return Lines.at(index); }
    const QStringList &GetLines() const { return Lines; }

    TNotify OnAdd;
    TNotify OnDelete;

private:
    QStringList Lines;
};
