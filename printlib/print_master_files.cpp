// The print parameter files of the print master: "<name>.pii" with the
// settings in section "<name>_PrintParams", and for grids "<name>.pff" with
// the printed fields, one per line.

#include "platform/ini_file.h"
#include "printlib/page/page_units.h"
#include "printlib/print_master.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/number_text.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

// The five fonts as the files name them, in file order.
struct FontKey
{
    // The text that starts every key of this font, e.g. "HeaderFont" gives "HeaderFontName",
    // "HeaderFontSize" and "HeaderFontStyle_1".
    const char *Name;
    // Pointer to the master's member that holds the font. `this->*Font` yields that unique_ptr and
    // every loop dereferences it, so all five fonts must exist before saving or reading.
    std::unique_ptr<TExternFont> TCustomPrintMaster::*Font;
};

constexpr std::array<FontKey, 5> FontKeys{{
    {"HeaderFont", &TCustomPrintMaster::HeaderFont},
    {"DateTimeFont", &TCustomPrintMaster::DateTimeFont},
    {"PageNumberFont", &TCustomPrintMaster::PageNumberFont},
    {"GrDataFont", &TCustomPrintMaster::GrDataFont},
    {"GrTitleFont", &TCustomPrintMaster::GrTitleFont},
}};

// The style bits in the order of the keys Style_1 to Style_3: bold is Style_1, italic Style_2,
// underline Style_3.
constexpr std::array<std::uint8_t, 3> StyleBits{fsBold, fsItalic, fsUnderline};

// A name is a file name in the directory, never a path of its own.
bool usableArguments(const char *directory, const char *name)
{
    // Null or empty arguments, or a name holding either slash, make SaveTo and ReadFrom return
    // false before any file is touched.
    return directory && name && *directory && *name && !std::strchr(name, '/') &&
           !std::strchr(name, '\\');
}

QString key(const char *font, const char *suffix)
{
    // Joins a font's name and a suffix into a key, e.g. "GrTitleFont" and "Charset" give
    // "GrTitleFontCharset".
    return QString::fromLatin1(font) + QString::fromLatin1(suffix);
}

QString cmText(int pixels)
{
    // Lengths are kept in pixels but stored as centimetres: CMByPix converts them and ADoubleToStr
    // formats the number.
    return QString::fromStdString(ADoubleToStr(static_cast<double>(vokprint::CMByPix(pixels))));
}

// Centimetres read back; a value without any digit keeps the current one.
int readCm(const platform::IniFile &ini, const QString &section, const char *name, int current)
{
    // The current value, written as centimetres, is the default. A missing key therefore returns
    // the current length, converted there and back.
    const QString text = ini.ReadString(section, QString::fromLatin1(name), cmText(current));
    // An empty value or one like "abc" keeps the current pixels rather than converting a number
    // that isn't there.
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return current;
    return vokprint::PixByStoredCM(AStrToDouble(text.toStdString()));
}

int readInRange(const platform::IniFile &ini, const QString &section, const QString &name,
                int current, int low, int high)
{
    // A missing key gives the current value, and a value outside low..high also keeps it. For
    // example, GridLines 7 with range 0..3 leaves GridLines unchanged.
    const int value = ini.ReadInteger(section, name, current);
    return value >= low && value <= high ? value : current;
}

// Texts are stored on one line, and like every text the host hands over they
// end at a zero character.
QString oneLine(QString line)
{
    // Everything from the first zero character on is dropped, then each line break becomes a
    // blank: "a\r\nb" turns into "a  b".
    if (const qsizetype zero = line.indexOf(QChar(0)); zero >= 0)
        line.truncate(zero);
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

bool quoted(const QString &text)
{
    // At least two characters are required, so a lone quote is not taken as an empty text in
    // quotes.
    return text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'));
}

// A value loses its surrounding blanks when it is read, so a text with blanks
// at either end (a date format "yy.mm.dd  ") is stored in quotes, and so is a
// text in quotes of its own, which reading would otherwise unwrap.
QString storedText(const QString &text)
{
    const QString line = oneLine(text);
    // "yy.mm.dd  " differs from its trimmed form, so it is written with a quote added at each end.
    // A text that already has its own quotes gains a second pair, so reading removes only the
    // outer one.
    if (line.trimmed().size() != line.size() || quoted(line))
        return QLatin1Char('"') + line + QLatin1Char('"');
    return line;
}

QString storedText(const std::string &text)
{
    return storedText(QString::fromStdString(text));
}

// A text read back is what the host could have stored: one line (a lone
// carriage return in the file is a blank) up to any zero character, without
// surrounding blanks like every value unless it was stored in quotes; so it
// saves again as it was read.
QString readText(const platform::IniFile &ini, const QString &section, const QString &name,
                 const QString &current)
{
    // The default handed to ReadString is the current text in its stored form. A missing key
    // therefore passes through the same unwrapping and yields the current text unchanged.
    const QString text = oneLine(ini.ReadString(section, name, storedText(current))).trimmed();
    // Only one outer pair of quotes is removed; any quotes inside stay.
    return quoted(text) ? text.mid(1, text.size() - 2) : text;
}

} // namespace

bool TCustomPrintMaster::SaveTo(const char *directory, const char *name)
{
    // Returns false at once for unusable arguments. Later, false means an error was caught and
    // reported.
    if (!usableArguments(directory, name))
        return false;
    const QString dir = QString::fromUtf8(directory);
    // The directory is joined to the name with nothing between, so it must end in a separator for
    // the files to land inside it. The section is named after the file name alone.
    const QString base = dir + QString::fromUtf8(name);
    const QString section = QString::fromUtf8(name) + QLatin1String("_PrintParams");
    try {
        // QDir::mkdir creates only the last level, so the parent must already exist. A failure is
        // thrown and ends in the catch below.
        if (!QFileInfo::exists(dir) && !QDir().mkdir(dir))
            throw std::runtime_error("Cannot create the directory " + dir.toStdString());
        platform::IniFile ini(base + QLatin1String(".pii"));
        ini.WriteInteger(section, QStringLiteral("PrinterOrientation"), Orientation);
        const std::array<std::pair<const char *, int>, 6> lengths{{
            {"LeftMargin", LeftMargin},
            {"RightMargin", RightMargin},
            {"TopMargin", TopMargin},
            {"BottomMargin", BottomMargin},
            {"HeaderTop", HeaderTop},
            {"FooterBottom", FooterBottom},
        }};
        for (const auto &[keyName, pixels] : lengths)
            ini.WriteString(section, QString::fromLatin1(keyName), cmText(pixels));
        ini.WriteBool(section, QStringLiteral("ShowMargins"), ShowMargins);
        // Written from GetWindowState(). ReadFrom hands it back to SetWindowState only when it
        // lies in 0..2.
        ini.WriteInteger(section, QStringLiteral("MasterState"), GetWindowState());
        ini.WriteInteger(section, QStringLiteral("PreviewZoom"), PreviewZoom);
        ini.WriteBool(section, QStringLiteral("AllGridHeaders"), AllGridHeaders);
        ini.WriteBool(section, QStringLiteral("PrintHeader"), PrintHeader);
        ini.WriteBool(section, QStringLiteral("PrintPageNumber"), PrintPageNumber);
        ini.WriteBool(section, QStringLiteral("PrintDate"), PrintDate);
        ini.WriteInteger(section, QStringLiteral("GridLines"), GridLines);
        // Each property is written in its own pass over the five fonts, so the keys group by
        // property: all names, then all charsets, sizes and styles.
        for (const FontKey &font : FontKeys)
            ini.WriteString(section, key(font.Name, "Name"), (this->*font.Font)->family());
        for (const FontKey &font : FontKeys)
            ini.WriteInteger(section, key(font.Name, "Charset"), (this->*font.Font)->GetCharset());
        for (const FontKey &font : FontKeys)
            ini.WriteInteger(section, key(font.Name, "Size"), (this->*font.Font)->GetSize());
        for (const FontKey &font : FontKeys) {
            // Each style bit becomes a boolean key: bold with underline writes Style_1 true,
            // Style_2 false and Style_3 true.
            const std::uint8_t style = (this->*font.Font)->GetStyle();
            for (std::size_t i = 0; i < StyleBits.size(); ++i) {
                ini.WriteBool(section, key(font.Name, "Style_") + QString::number(i + 1),
                              style & StyleBits[i]);
            }
        }
        ini.WriteInteger(section, QStringLiteral("HeaderAlign"), HeaderAlign);
        ini.WriteInteger(section, QStringLiteral("DateAlign"), DateAlign);
        ini.WriteInteger(section, QStringLiteral("PageNumberAlign"), PageNumberAlign);
        ini.WriteInteger(section, QStringLiteral("PrintObjectAlign"), PrintObjectAlign);
        ini.WriteString(section, QStringLiteral("DateTimeFormat"), storedText(DateTimeFor));
        ini.WriteString(section, QStringLiteral("PageNumberFormat"), storedText(PageNumberFor));
        ini.WriteString(section, QStringLiteral("Header"), storedText(Head));
        // The .pii file is flushed before the field list is written. It is kept even when the .pff
        // write then fails and the call returns false.
        ini.UpdateFile();
        // Only grids have a field file; other object types write just the .pii.
        if (PrintObjType == potGrid && !PrintFields->SaveToFile(base + QLatin1String(".pff")))
            throw std::runtime_error("Cannot write " + base.toStdString() + ".pff");
    } catch (...) {
        AReportCaught("TCustomPrintMaster::SaveTo");
        return false;
    }
    return true;
}

bool TCustomPrintMaster::ReadFrom(const char *directory, const char *name)
{
    if (!usableArguments(directory, name))
        return false;
    const QString base = QString::fromUtf8(directory) + QString::fromUtf8(name);
    const QString section = QString::fromUtf8(name) + QLatin1String("_PrintParams");
    // Without the .pii file nothing is changed and false is returned.
    if (!QFileInfo(base + QLatin1String(".pii")).isFile())
        return false;
    try {
        const platform::IniFile ini(base + QLatin1String(".pii"));
        // Each value falls back to the current member when its key is missing. Ranged values also
        // fall back when out of range; here the orientation must be 0 or 1.
        SetOrientation(static_cast<TPrinterOrientation>(
            readInRange(ini, section, QStringLiteral("PrinterOrientation"), Orientation, 0, 1)));
        LeftMargin = readCm(ini, section, "LeftMargin", LeftMargin);
        RightMargin = readCm(ini, section, "RightMargin", RightMargin);
        TopMargin = readCm(ini, section, "TopMargin", TopMargin);
        BottomMargin = readCm(ini, section, "BottomMargin", BottomMargin);
        HeaderTop = readCm(ini, section, "HeaderTop", HeaderTop);
        FooterBottom = readCm(ini, section, "FooterBottom", FooterBottom);
        SetShowMargins(ini.ReadBool(section, QStringLiteral("ShowMargins"), ShowMargins));
        SetWindowState(static_cast<TWindowState>(
            readInRange(ini, section, QStringLiteral("MasterState"), WindowState, 0, 2)));
        // The zoom goes to SetPreviewZoom with no range check in this function.
        SetPreviewZoom(ini.ReadInteger(section, QStringLiteral("PreviewZoom"), PreviewZoom));
        AllGridHeaders = ini.ReadBool(section, QStringLiteral("AllGridHeaders"), AllGridHeaders);
        PrintHeader = ini.ReadBool(section, QStringLiteral("PrintHeader"), PrintHeader);
        PrintPageNumber = ini.ReadBool(section, QStringLiteral("PrintPageNumber"), PrintPageNumber);
        PrintDate = ini.ReadBool(section, QStringLiteral("PrintDate"), PrintDate);
        GridLines = static_cast<std::uint8_t>(
            readInRange(ini, section, QStringLiteral("GridLines"), GridLines, 0, 3));
        for (const FontKey &font : FontKeys) {
            TExternFont &f = *(this->*font.Font);
            // readText keeps the current family when the key is missing.
            f.setFamily(readText(ini, section, key(font.Name, "Name"), f.family()));
        }
        for (const FontKey &font : FontKeys) {
            TExternFont &f = *(this->*font.Font);
            f.SetCharset(static_cast<std::uint8_t>(
                readInRange(ini, section, key(font.Name, "Charset"), f.GetCharset(), 0, 255)));
        }
        for (const FontKey &font : FontKeys) {
            TExternFont &f = *(this->*font.Font);
            // Sizes outside 1..1638 keep the font's current size.
            f.SetSize(readInRange(ini, section, key(font.Name, "Size"), f.GetSize(), 1, 1638));
        }
        for (const FontKey &font : FontKeys) {
            // Unlike the other values, styles are rebuilt from zero. A missing Style_ key reads as
            // 0 and clears that bit, so a file with no style keys leaves the font plain.
            std::uint8_t style = 0;
            for (std::size_t i = 0; i < StyleBits.size(); ++i) {
                if (ini.ReadInteger(section, key(font.Name, "Style_") + QString::number(i + 1),
                                    0) != 0)
                    style |= StyleBits[i];
            }
            (this->*font.Font)->SetStyle(style);
        }
        HeaderAlign = static_cast<TAlignment>(
            readInRange(ini, section, QStringLiteral("HeaderAlign"), HeaderAlign, 0, 2));
        DateAlign = static_cast<TAlignment>(
            readInRange(ini, section, QStringLiteral("DateAlign"), DateAlign, 0, 2));
        PageNumberAlign = static_cast<TAlignment>(
            readInRange(ini, section, QStringLiteral("PageNumberAlign"), PageNumberAlign, 0, 2));
        PrintObjectAlign = static_cast<TAlignment>(
            readInRange(ini, section, QStringLiteral("PrintObjectAlign"), PrintObjectAlign, 0, 2));
        DateTimeFor = readText(ini, section, QStringLiteral("DateTimeFormat"),
                               QString::fromStdString(DateTimeFor))
                          .toStdString();
        PageNumberFor = readText(ini, section, QStringLiteral("PageNumberFormat"),
                                 QString::fromStdString(PageNumberFor))
                            .toStdString();
        Head = readText(ini, section, QStringLiteral("Header"), QString::fromStdString(Head))
                   .toStdString();
        // The field list is emptied first, so a grid without a .pff file ends with no fields
        // rather than its previous ones.
        if (PrintObjType == potGrid) {
            PrintFields->Clear();
            const QString fields = base + QLatin1String(".pff");
            if (QFileInfo(fields).isFile())
                PrintFields->LoadFromFile(fields);
        }
    } catch (...) {
        // The error is reported, and the values read before it stay set.
        AReportCaught("TCustomPrintMaster::ReadFrom");
    }
    // True once the .pii file exists, whether or not reading it threw.
    return true;
}
