// The program's entry: one running copy per user, a screen of more than 256
// colours, then the main window and the event loop until it is closed.

#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/memory_hooks.h"
#include "tessaly/shell/application.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/shell/single_instance.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <exception>
#include <memory>

namespace {

// The allocation hooks go in before any global object of the program is
// built (the globals of the cache are made during static initialisation) and
// come out after the last one is gone: priority 101 is the first open to a
// program, so these run before every constructor of default priority, and
// their exit counterpart after every static destructor.
__attribute__((constructor(101))) void InstallMemoryHooksAtStart()
{
    AInstallMemoryHooks();
}

__attribute__((destructor(101))) void RemoveMemoryHooksAtExit()
{
    ARemoveMemoryHooks();
}

} // namespace

int main(int argc, char **argv)
{
    TOrvCApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qel Scheduler Client"));
    try {
        // A second copy asks the running one to show itself and ends; a
        // refused screen has been told about and ends too.
        SingleInstance instance;
        if (instance.Claim() == SingleInstance::Result::FirstCopy && CheckScreenColourDepth()) {
            auto window = std::make_unique<TOrvCMainForm>();
            instance.OnRaiseRequest = [&window] {
                if (window)
                    SingleInstance::RaiseWindow(window.get());
            };
            window->show();
            QApplication::exec();
            instance.OnRaiseRequest = nullptr;
            window.reset();
        }
    } catch (const std::exception &e) {
        try {
            NUQ_MessageBox(nullptr, QString::fromLocal8Bit(e.what()),
                           QStringLiteral("Qel Scheduler Client"), platform::MB_ICONERROR);
        } catch (const std::exception &) {
            // The session is gone by now; the message has been shown.
        }
    }
    // The global objects go while the application object still lives.
    AFreeGlobalVars();
    return 0;
}
