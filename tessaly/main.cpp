// The program's entry: one running copy per user, a screen of more than 256
// colours, then the main window and the event loop until it is closed.

#include "platform/widgets/message_box.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/memory_hooks.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/shell/single_instance.h"

#include <QApplication>

#include <exception>
#include <memory>

int main(int argc, char **argv)
{
    AInstallMemoryHooks();
    {
        QApplication app(argc, argv);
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
            platform::ShowMessageBox(nullptr, QString::fromLocal8Bit(e.what()),
                                     QStringLiteral("Qel Scheduler Client"), 16);
        }
        // The global objects go while the application object still lives.
        AFreeGlobalVars();
    }
    ARemoveMemoryHooks();
    return 0;
}
