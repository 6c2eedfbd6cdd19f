#include "platform/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <iterator>
#include <utility>

namespace platform {

// The file as lines, grouped by section. Lines nobody changed keep their bytes,
// so rewriting a file keeps what it does not understand (comments, bytes that
// are not UTF-8) as it was.
struct IniFile::Document
{
    struct Line
    {
        QByteArray raw; // as read or as last written, without its line end
        QString key;    // trimmed key of a "key=value" line
        QString value;  // trimmed value of a "key=value" line
        bool isKey = false;
    };
    struct Section
    {
        QByteArray header; // the "[Name]" line; empty for the lines before any section
        QString name;      // trimmed name between the brackets
        bool hasHeader = false;
        std::vector<Line> lines;
    };

    // sections[0] holds the lines before the first header: kept, never read.
    std::vector<Section> sections{Section{}};

    // Reads the file into `document`; a missing file is an empty document.
    // False, with `error` set, when the file exists but cannot be read.
    static bool load(const QString &fileName, Document &document, QString &error);
    static Document parse(QByteArray bytes);
    QByteArray serialize() const;

    const Section *find(const QString &name) const;
    Section *find(const QString &name);
    static const Line *findKey(const Section &section, const QString &key);

    void write(const QString &section, const QString &key, const QString &value);
    void remove(const QString &section, const QString &key);
    void erase(const QString &section);
};

struct IniFile::Change
{
    enum class Kind { Write, Remove, Erase };
    Kind kind = Kind::Write;
    QString section;
    QString key;
    QString value;
};

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreakOrZero(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(u'\0'));
}

[[noreturn]] void fail(const QString &message)
{
    throw IniFileError(message.toStdString());
}

// Names are checked so that a written line reads back as the same section and
// key; the value itself is never quoted in a message (it may be a secret).
void checkNames(const QString &fileName, const QString &section, const QString &key)
{
    if (hasLineBreakOrZero(section) || section.contains(QLatin1Char(']')))
        fail(QStringLiteral("The section name \"%1\" cannot be stored in \"%2\".")
                 .arg(section.simplified(), fileName));
    const QString trimmedKey = key.trimmed();
    if (trimmedKey.isEmpty() || hasLineBreakOrZero(key) || key.contains(QLatin1Char('=')) ||
        trimmedKey.startsWith(QLatin1Char('[')) || trimmedKey.startsWith(QLatin1Char(';')))
        fail(QStringLiteral("The key \"%1\" cannot be stored in \"%2\".")
                 .arg(key.simplified(), fileName));
}

} // namespace

IniFile::Document IniFile::Document::parse(QByteArray bytes)
{
    Document document;
    // Every byte-order mark at the start goes: the file is written back without
    // one, and a second mark left in the first line would be taken for the
    // mark on the next read, which would then read that line differently.
    while (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> rawLines = bytes.split('\n');
    if (!rawLines.isEmpty() && rawLines.back().isEmpty())
        rawLines.removeLast(); // the line end of the last line, not an empty line
    for (QByteArray &raw : rawLines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QByteArray trimmed = raw.trimmed();
        if (trimmed.startsWith('[')) {
            Section section;
            const qsizetype close = trimmed.indexOf(']');
            section.name = QString::fromUtf8(trimmed.mid(1, close < 0 ? -1 : close - 1)).trimmed();
            section.header = raw;
            section.hasHeader = true;
            document.sections.push_back(std::move(section));
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype equals = trimmed.indexOf('=');
        if (equals > 0 && !trimmed.startsWith(';')) {
            line.key = QString::fromUtf8(trimmed.left(equals)).trimmed();
            line.value = QString::fromUtf8(trimmed.mid(equals + 1)).trimmed();
            line.isKey = !line.key.isEmpty();
        }
        document.sections.back().lines.push_back(std::move(line));
    }
    return document;
}

QByteArray IniFile::Document::serialize() const
{
    QByteArray bytes;
    for (const Section &section : sections) {
        if (section.hasHeader)
            bytes += section.header + "\r\n";
        for (const Line &line : section.lines)
            bytes += line.raw + "\r\n";
    }
    return bytes;
}

const IniFile::Document::Section *IniFile::Document::find(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (const Section &section : sections)
        if (section.hasHeader && sameName(section.name, wanted))
            return &section;
    return nullptr;
}

IniFile::Document::Section *IniFile::Document::find(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).find(name));
}

const IniFile::Document::Line *IniFile::Document::findKey(const Section &section,
                                                          const QString &key)
{
    const QString wanted = key.trimmed();
    for (const Line &line : section.lines)
        if (line.isKey && sameName(line.key, wanted))
            return &line;
    return nullptr;
}

void IniFile::Document::write(const QString &sectionName, const QString &key, const QString &value)
{
    Section *section = find(sectionName);
    if (!section) {
        Section added;
        added.name = sectionName.trimmed();
        added.header = "[" + added.name.toUtf8() + "]";
        added.hasHeader = true;
        sections.push_back(std::move(added));
        section = &sections.back();
    }
    if (auto *line = const_cast<Line *>(findKey(*section, key))) {
        // Keep the key as first spelt in the file.
        const QByteArray spelling = line->raw.left(line->raw.indexOf('=')).trimmed();
        line->raw = spelling + "=" + value.toUtf8();
        line->value = value.trimmed();
        return;
    }
    Line line;
    line.key = key.trimmed();
    line.value = value.trimmed();
    line.isKey = true;
    line.raw = line.key.toUtf8() + "=" + value.toUtf8();
    // New keys go after the section's last non-blank line, before the blank
    // lines that separate it from the next section.
    auto at = section->lines.end();
    while (at != section->lines.begin() && std::prev(at)->raw.trimmed().isEmpty())
        --at;
    section->lines.insert(at, std::move(line));
}

void IniFile::Document::remove(const QString &sectionName, const QString &key)
{
    Section *section = find(sectionName);
    if (!section)
        return;
    const QString wanted = key.trimmed();
    std::erase_if(section->lines,
                  [&](const Line &line) { return line.isKey && sameName(line.key, wanted); });
}

void IniFile::Document::erase(const QString &sectionName)
{
    const QString wanted = sectionName.trimmed();
    std::erase_if(sections, [&](const Section &section) {
        return section.hasHeader && sameName(section.name, wanted);
    });
}

bool IniFile::Document::load(const QString &fileName, Document &document, QString &error)
{
    document = Document{};
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    document = parse(bytes);
    return true;
}

IniFile::IniFile(const QString &fileName, Access access)
    : m_fileName(fileName), m_access(access), m_document(std::make_unique<Document>())
{
    QString error;
    Document::load(m_fileName, *m_document, error);
}

IniFile::~IniFile()
{
    try {
        UpdateFile();
    } catch (...) {
        // Documented: the destructor's write is best effort.
    }
}

QString IniFile::ReadString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    if (const Document::Section *found = m_document->find(section))
        if (const Document::Line *line = Document::findKey(*found, key))
            return line->value;
    return defaultValue;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString());
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    checkNames(m_fileName, section, key);
    if (hasLineBreakOrZero(value))
        fail(QStringLiteral("The value of \"%1\" in [%2] of \"%3\" holds a line break or a zero "
                            "character and cannot be stored.")
                 .arg(key.trimmed(), section.trimmed(), m_fileName));
    apply(Change{Change::Kind::Write, section, key, value});
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Document::Section *found = m_document->find(section))
        for (const Document::Line &line : found->lines)
            if (line.isKey && !keys.contains(line.key, Qt::CaseInsensitive))
                keys.append(line.key);
    return keys;
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (const Document::Section &section : m_document->sections)
        if (section.hasHeader && !names.contains(section.name, Qt::CaseInsensitive))
            names.append(section.name);
    return names;
}

bool IniFile::SectionExists(const QString &section) const
{
    return !ReadSection(section).isEmpty();
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    const Document::Section *found = m_document->find(section);
    return found && Document::findKey(*found, key);
}

void IniFile::EraseSection(const QString &section)
{
    apply(Change{Change::Kind::Erase, section, QString(), QString()});
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    apply(Change{Change::Kind::Remove, section, key, QString()});
}

void IniFile::apply(const Change &change)
{
    applyTo(*m_document, change);
    m_pending.push_back(change);
}

void IniFile::applyTo(Document &document, const Change &change)
{
    switch (change.kind) {
    case Change::Kind::Write:
        document.write(change.section, change.key, change.value);
        break;
    case Change::Kind::Remove:
        document.remove(change.section, change.key);
        break;
    case Change::Kind::Erase:
        document.erase(change.section);
        break;
    }
}

void IniFile::UpdateFile()
{
    if (m_pending.empty())
        return;
    // Start from what is on disk now, so changes another object made to the
    // file since this one read it survive.
    Document current;
    QString error;
    if (!Document::load(m_fileName, current, error))
        fail(QStringLiteral("Cannot read \"%1\": %2").arg(m_fileName, error));
    for (const Change &change : m_pending)
        applyTo(current, change);

    // QSaveFile writes a temporary file in the same folder and renames it over
    // the old one only when everything was written.
    // Unbuffered, so a short write (disk full, size limit) shows in write()'s
    // count: QSaveFile itself would commit the truncated file.
    // It gives the new file the old one's permissions; a file kept to the user
    // is then narrowed.
    const bool existed = QFileInfo::exists(m_fileName);
    QSaveFile out(m_fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("Cannot write \"%1\": %2").arg(m_fileName, out.errorString()));
    if ((m_access == Access::UserOnly || !existed) &&
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        out.cancelWriting();
        fail(QStringLiteral("Cannot restrict the permissions of \"%1\".").arg(m_fileName));
    }
    const QByteArray bytes = current.serialize();
    if (const qint64 written = out.write(bytes); written != bytes.size()) {
        const QString reason = written < 0 ? out.errorString()
                                           : QStringLiteral("only %1 of %2 bytes could be written")
                                                 .arg(written)
                                                 .arg(bytes.size());
        out.cancelWriting();
        fail(QStringLiteral("Cannot write \"%1\": %2").arg(m_fileName, reason));
    }
    if (!out.commit())
        fail(QStringLiteral("Cannot write \"%1\": %2").arg(m_fileName, out.errorString()));

    *m_document = std::move(current);
    m_pending.clear();
}

} // namespace platform
