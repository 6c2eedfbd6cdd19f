// The print parameter files: any "<name>.pii" and "<name>.pff" pair reads
// through the print master's own ReadFrom without a crash; every value read
// stays inside what the master's setters allow; what was accepted saves and
// reads back into a fresh master as the same members.
//
// Input: one byte choosing the print object (odd: a grid, which also reads
// the printed fields; even: a bitmap), the .pii bytes, then after a 0x1E
// byte the .pff bytes (no .pff file without it).
#include "fuzz_check.h"
#include "print_library_app.h"

#include "printlib/library_hooks.h"
#include "printlib/print_master.h"
#include "tessaly/common/global_error.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace {

constexpr char Separator = '\x1e';
constexpr char Name[] = "DispOrd";

void writeFile(const QString &path, const char *data, std::size_t size)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file is written");
    FUZZ_CHECK(file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size),
               "the file is written whole");
}

// A master as the host makes one, printing on a PDF printer.
struct Master
{
    explicit Master(PRINT_OBJ_TYPE type)
    {
        auto *printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        M.SetPrinter(printer);
        M.PrintObjType = type;
        ASaveErrorLog = false; // reports go to stderr, not to a log in the tree
    }
    TCustomPrintMaster M{nullptr, nullptr};
};

auto fontMembers(const TExternFont &f)
{
    return std::make_tuple(f.family(), f.GetCharset(), f.GetSize(), f.GetStyle());
}

// Every member the files hold.
auto members(TCustomPrintMaster &m)
{
    return std::make_tuple(m.Orientation,
                           std::array<int, 6>{m.LeftMargin, m.RightMargin, m.TopMargin,
                                              m.BottomMargin, m.HeaderTop, m.FooterBottom},
                           m.ShowMargins, m.GetWindowState(), m.PreviewZoom, m.AllGridHeaders,
                           m.PrintHeader, m.PrintPageNumber, m.PrintDate, m.GridLines,
                           std::make_tuple(fontMembers(*m.HeaderFont), fontMembers(*m.DateTimeFont),
                                           fontMembers(*m.PageNumberFont),
                                           fontMembers(*m.GrDataFont), fontMembers(*m.GrTitleFont)),
                           std::array<TAlignment, 4>{m.HeaderAlign, m.DateAlign, m.PageNumberAlign,
                                                     m.PrintObjectAlign},
                           m.DateTimeFor, m.PageNumberFor, m.Head, m.PrintFields->GetLines());
}

void checkClamps(TCustomPrintMaster &m)
{
    for (int length :
         {m.LeftMargin, m.RightMargin, m.TopMargin, m.BottomMargin, m.HeaderTop, m.FooterBottom})
        FUZZ_CHECK(length >= 0, "margins and bands are never negative");
    constexpr std::array<int, 7> zooms{10, 25, 50, 75, 100, 150, 200};
    FUZZ_CHECK(std::find(zooms.begin(), zooms.end(), m.PreviewZoom) != zooms.end(),
               "the zoom is one of the preview's zooms");
    FUZZ_CHECK(m.PagesCount >= 1 && m.PageNumber >= 1 && m.PageNumber <= m.PagesCount,
               "the page number lies within the pages");
    FUZZ_CHECK(m.Orientation == poPortrait || m.Orientation == poLandscape,
               "the orientation is portrait or landscape");
    FUZZ_CHECK(m.WindowState <= wsMaximized, "the window state is a known one");
    FUZZ_CHECK(m.GridLines <= 3, "the grid lines are a known choice");
    for (TAlignment align : {m.HeaderAlign, m.DateAlign, m.PageNumberAlign, m.PrintObjectAlign})
        FUZZ_CHECK(align <= taCenter, "an alignment is a known one");
    for (const TExternFont *font :
         {m.HeaderFont.get(), m.DateTimeFont.get(), m.PageNumberFont.get(), m.GrDataFont.get(),
          m.GrTitleFont.get()})
        FUZZ_CHECK(font->GetSize() >= 1 && font->GetSize() <= 1638, "a font size is in range");
    for (const std::string *text : {&m.DateTimeFor, &m.PageNumberFor, &m.Head})
        FUZZ_CHECK(text->find_first_of("\r\n") == std::string::npos, "a text is one line");
}

} // namespace

// Fonts are looked up through fontconfig, which keeps its caches for the life
// of the process; the same list as scripts/lsan.supp, built in so that every
// run of the harness has it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus-1\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsurePrintLibraryApplication();
    static QTemporaryDir read;
    static QTemporaryDir saved;
    if (size == 0)
        return 0;
    const PRINT_OBJ_TYPE type = (data[0] & 1) ? potGrid : potBitmap;
    const char *bytes = reinterpret_cast<const char *>(data) + 1;
    const std::size_t length = size - 1;
    const char *split = static_cast<const char *>(std::memchr(bytes, Separator, length));
    const std::size_t piiLength = split ? static_cast<std::size_t>(split - bytes) : length;

    const QString base = read.path() + QLatin1Char('/') + QLatin1String(Name);
    writeFile(base + QLatin1String(".pii"), bytes, piiLength);
    QFile::remove(base + QLatin1String(".pff"));
    if (split)
        writeFile(base + QLatin1String(".pff"), split + 1, length - piiLength - 1);

    const std::string readDir = (read.path() + QLatin1Char('/')).toStdString();
    const std::string savedDir = (saved.path() + QLatin1Char('/')).toStdString();
    // Each run saves into an empty directory, so that it repeats on its own.
    for (const char *suffix : {".pii", ".pff"})
        QFile::remove(saved.path() + QLatin1Char('/') + QLatin1String(Name) +
                      QLatin1String(suffix));

    Master first(type);
    FUZZ_CHECK(first.M.ReadFrom(readDir.c_str(), Name), "an existing .pii file is read");
    checkClamps(first.M);

    FUZZ_CHECK(first.M.SaveTo(savedDir.c_str(), Name), "what was read saves");
    Master second(type);
    FUZZ_CHECK(second.M.ReadFrom(savedDir.c_str(), Name), "the saved file is read");
    checkClamps(second.M);
    FUZZ_CHECK(members(first.M) == members(second.M), "a saved master reads back the same");
    return 0;
}
