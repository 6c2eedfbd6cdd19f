/*
 * Implements the password store on QtKeychain. Each call first checks that a session bus exists,
 * then builds one read, write or delete job for the service name and waits for it through RunJob.
 * RunJob runs a local event loop until the job finishes or the wait runs out, and passes a
 * finished job to a callback before deleting it. The store in use is a single instance created on
 * first use, which tests may replace.
 */
#include "tessaly/shell/password_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <functional>

namespace {

const QString ServiceName = QStringLiteral("Tessaly");

std::unique_ptr<PasswordStore> &Current()
{
    // One store for the process, created lazily by Instance.
    static std::unique_ptr<PasswordStore> store;
    return store;
}

// Runs the job and waits for its end, at most `waitMs`; true when it finished
// without error. `takeResult` then reads the job before it goes. A job still
// running when the wait ends deletes itself later.
bool RunJob(QKeychain::Job *job, int waitMs,
            const std::function<void(QKeychain::Job &)> &takeResult = {})
{
    // Without auto-delete the job survives its finished signal, so its error and data can still be
    // read below.
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The timer belongs to the loop, so it goes away with the loop and cannot quit a later one.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished during start() needs no waiting.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool ok = finished && job->error() == QKeychain::NoError;
    if (ok && takeResult)
        takeResult(*job);
    if (finished) {
        delete job;
    } else {
        // The lambda captures this stack frame's loop and flag; cutting it off stops a late finish
        // from reaching them.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    }
    return ok;
}

} // namespace

PasswordStore &PasswordStore::Instance()
{
    auto &store = Current();
    if (!store)
        store = std::make_unique<KeychainPasswordStore>();
    return *store;
}

void PasswordStore::SetInstance(std::unique_ptr<PasswordStore> store)
{
    Current() = std::move(store);
}

bool KeychainPasswordStore::Reachable()
{
    // The bus address is checked first; otherwise a bus socket in the runtime directory also
    // counts.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

bool KeychainPasswordStore::Write(const QString &account, const QString &password)
{
    if (!Reachable())
        return false;
    auto *job = new QKeychain::WritePasswordJob(ServiceName);
    // Only the secret store may hold the password, never a plaintext fallback.
    job->setInsecureFallback(false);
    job->setKey(account);
    job->setTextData(password);
    return RunJob(job, WaitMs);
}

std::optional<QString> KeychainPasswordStore::Read(const QString &account)
{
    if (!Reachable())
        return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setInsecureFallback(false);
    job->setKey(account);
    std::optional<QString> result;
    // The callback runs only for a job that finished without error, so a timeout or failure leaves
    // the result empty.
    RunJob(job, WaitMs, [&](QKeychain::Job &done) {
        result = static_cast<QKeychain::ReadPasswordJob &>(done).textData();
    });
    return result;
}

bool KeychainPasswordStore::Remove(const QString &account)
{
    if (!Reachable())
        return false;
    auto *job = new QKeychain::DeletePasswordJob(ServiceName);
    job->setInsecureFallback(false);
    job->setKey(account);
    return RunJob(job, WaitMs);
}
