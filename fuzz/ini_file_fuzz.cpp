// Settings files in the INI format: any file reads into sections and keys
// that are each listed once and read back as they were listed; a value
// written into an existing key and into a new section reads back after the
// file is rewritten, and every other value stays as it was.
#include "fuzz_check.h"

#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <utility>

namespace {

using Values = std::map<std::pair<QString, QString>, QString>;

// Every value by lower-cased section and key, checking the listings.
Values ReadAll(const platform::IniFile &ini)
{
    Values values;
    const QStringList sections = ini.ReadSections();
    QStringList seen;
    for (const QString &section : sections) {
        FUZZ_CHECK(!seen.contains(section, Qt::CaseInsensitive), "a section is listed once");
        seen << section;
        const QStringList keys = ini.ReadSection(section);
        FUZZ_CHECK(ini.SectionExists(section) == !keys.isEmpty(),
                   "a section exists when it holds a key");
        for (const QString &key : keys) {
            FUZZ_CHECK(ini.ValueExists(section, key), "a listed key exists");
            const auto slot = std::make_pair(section.toLower(), key.toLower());
            FUZZ_CHECK(values.count(slot) == 0, "a key is listed once in a section");
            const QString value = ini.ReadString(section, key, QStringLiteral("\x01missing"));
            FUZZ_CHECK(value == value.trimmed(), "a value is trimmed");
            values[slot] = value;
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/fuzz.ini");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file is written");
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    Values expected;
    {
        platform::IniFile ini(path);
        expected = ReadAll(ini);
        const QStringList sections = ini.ReadSections();
        const QString value = QStringLiteral("fuzz value");
        try {
            for (const QString &section : sections) {
                const QStringList keys = ini.ReadSection(section);
                if (keys.isEmpty())
                    continue;
                ini.WriteString(section, keys.front(), value);
                expected[{section.toLower(), keys.front().toLower()}] = value;
                break;
            }
        } catch (const platform::IniFileError &) {
            // A name the line format cannot hold (a zero character) is refused.
        }
        ini.WriteInteger(QStringLiteral("Fuzz_Section"), QStringLiteral("Fuzz_Key"), -12);
        expected[{QStringLiteral("fuzz_section"), QStringLiteral("fuzz_key")}] =
            QStringLiteral("-12");
        FUZZ_CHECK(ReadAll(ini) == expected, "a write is read at once, nothing else changes");
        ini.UpdateFile();
    }
    platform::IniFile reread(path);
    FUZZ_CHECK(ReadAll(reread) == expected,
               "a rewritten file reads back the written values and every other value");
    FUZZ_CHECK(reread.ReadInteger(QStringLiteral("fuzz_section"), QStringLiteral("FUZZ_KEY"), 0) ==
                   -12,
               "an integer reads back");
    return 0;
}
