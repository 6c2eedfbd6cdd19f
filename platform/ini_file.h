#pragma once
// Settings files in the classic INI format as the client has always written
// them: "[Section]" headers and "key=value" lines, section and key names
// compared without regard to case (the first spelling in the file is kept),
// values taken literally (no escaping, no quoting) and trimmed of surrounding
// blanks, booleans stored as "1" / "0", CRLF line ends on write (LF or CRLF
// accepted on read). Lines the format does not know (comments, blank lines,
// keys before the first section) are kept as they are.
//
// Reads see every write at once; writes reach the disk on UpdateFile (or,
// silently, when the object is destroyed). UpdateFile re-reads the file and
// applies this object's changes on top of it, so two objects open on one file
// do not undo each other's changes. The new file is written beside the old one
// and renamed over it, readable by the user only (or, for a file opened to keep
// its permissions, with the permissions the old file had); a failed write
// leaves the old file untouched.
//
// Not thread-safe; one object per thread and call, as the callers use it.

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace platform {

// Raised by a write the format cannot hold and by a failed UpdateFile; the
// message names the file or the offending name.
class IniFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One INI file; see the top of this header for its rules.
class IniFile
{
public:
    // Who may read the file once it is written: the user only (settings), or
    // whoever could read the old file (documents such as report templates; a
    // file that did not exist yet is then made readable by the user only).
    enum class Access { UserOnly, KeepExisting };

    // Reads the file if it exists. A missing file reads as empty; a file that
    // exists but cannot be read reads as empty too, and UpdateFile then
    // refuses to replace it.
    explicit IniFile(const QString &fileName, Access access = Access::UserOnly);
    // Writes pending changes; a failure here is not reported (call UpdateFile
    // to learn of it).
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &FileName() const { return m_fileName; }

    // The trimmed value; the default, as given, when the key is missing. A key
    // present with an empty value reads as an empty text.
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // A signed 32-bit decimal number; the default when the key is missing or
    // its value is not such a number.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer: 0 is false, any other number true, anything else
    // gives the default.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // Sets a value, creating the section and key when needed. Throws
    // IniFileError when a name or the value would break the line format (line
    // breaks or zero characters anywhere, "=" or a leading "[" / ";" in a key,
    // "]" in a section name, an empty key).
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // The keys of the section in file order, each once, first spelling.
    QStringList ReadSection(const QString &section) const;
    // The section names in file order, each once, first spelling.
    QStringList ReadSections() const;
    // True when the section holds at least one key.
    bool SectionExists(const QString &section) const;
    // True when the key is present, even with an empty value.
    bool ValueExists(const QString &section, const QString &key) const;

    // Removes the section (every section of that name) with its keys.
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

    // Writes the pending changes to disk; does nothing when there are none.
    // Throws IniFileError when the file cannot be written or when it exists
    // but could not be read; the old file then stays as it was and the
    // changes stay pending.
    void UpdateFile();

private:
    struct Document; // the parsed lines, defined with the parser
    struct Change;   // one pending write, erase or delete

    void apply(const Change &change);
    static void applyTo(Document &document, const Change &change);

    QString m_fileName;
    Access m_access;
    std::unique_ptr<Document> m_document;
    std::vector<Change> m_pending;
};

} // namespace platform
