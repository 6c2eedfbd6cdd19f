// The window's settings files as the main window reads them at start: the
// setup file, the interface file and the editors' file (the property grid's
// layout and a work dialog's toolbars). Nothing in them crashes the window;
// a layout this program saved itself comes back as it was, without a report;
// the schedule map's days stay in their range.
//
// Input: nuq_setup6.dat, then after a 0x1E byte nuq_iface6.dat, then after
// another nuq_editors6.dat (a missing part: no such file).
#include "fuzz_check.h"
#include "main_window_app.h"

#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/custom_db_editor.h"
#include "tessaly/widgets/dialog_form.h"
#include "tessaly/widgets/record_editor.h"

#include <QFile>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace {

constexpr char Separator = '\x1e';
const std::array<QString, 3> Files = {QStringLiteral("nuq_setup6.dat"),
                                      QStringLiteral("nuq_iface6.dat"),
                                      QStringLiteral("nuq_editors6.dat")};
const QString DialogSection = QStringLiteral("OPTIMIZE_FRM");

bool LayoutRefused()
{
    return std::any_of(fuzz::Reports().begin(), fuzz::Reports().end(), [](const std::string &r) {
        return r.find("was not restored") != std::string::npos;
    });
}

// A work dialog with toolbars of its own, as the work dialogs have.
TNUQDialogForm &Dialog(TOrvCMainForm &window)
{
    static TNUQDialogForm *dialog = [&window] {
        auto *made = new TNUQDialogForm(&window);
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        for (const char *name : {"tbFind", "tbEdit"}) {
            auto *bar = made->addToolBar(QString::fromLatin1(name));
            bar->setObjectName(QString::fromLatin1(name));
            bar->addAction(QStringLiteral("Go"));
        }
        return made;
    }();
    return *dialog;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    TOrvCMainForm &w = fuzz::MainWindow();
    const auto bytes = fuzz::OwnedCopy(data, size);
    const char *at = bytes.get();
    const char *end = at + size;
    for (const QString &name : Files) {
        const QString path = w.AppDir() + name;
        QFile::remove(path);
        if (!at)
            continue;
        const char *stop = std::find(at, end, Separator);
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly), "the settings file is written");
        FUZZ_CHECK(file.write(at, stop - at) == stop - at, "the settings file is written whole");
        at = stop == end ? nullptr : stop + 1;
    }

    w.LoadSetup();
    FUZZ_CHECK(w.ScheduleMap->GetDays() >= 1 && w.ScheduleMap->GetDays() <= 30,
               "the map's days stay within 1 to 30");
    w.LoadMainInterface();

    // What the window saves it takes back, exactly and without a word.
    w.SaveMainInterface();
    const QByteArray shown = w.saveState();
    fuzz::Reports().clear();
    w.LoadMainInterface();
    FUZZ_CHECK(!LayoutRefused(), "a layout this program saved is restored");
    FUZZ_CHECK(w.saveState() == shown, "a saved layout comes back as it was");

    const QString editors = w.AppDir() + Files[2];
    if (w.PropertyEditor)
        w.PropertyEditor->PropertyGrid->LoadSettings(editors, QStringLiteral("MAIN_DISP_ORDER"));
    TNUQDialogForm &dialog = Dialog(w);
    dialog.LoadSettings(editors, DialogSection);
    dialog.SaveSettings(editors, DialogSection);
    const QByteArray dialogState = dialog.saveState();
    fuzz::Reports().clear();
    dialog.LoadSettings(editors, DialogSection);
    FUZZ_CHECK(!LayoutRefused(), "a dialog layout this program saved is restored");
    FUZZ_CHECK(dialog.saveState() == dialogState, "a saved dialog layout comes back as it was");
    return 0;
}
