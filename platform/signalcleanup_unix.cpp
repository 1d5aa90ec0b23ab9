#include "platform/signalcleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>

namespace platform {

namespace {

std::mutex &registryLock()
{
    static std::mutex lock;
    return lock;
}

std::set<QByteArray> &registry()
{
    static std::set<QByteArray> paths;
    return paths;
}

sigset_t watchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Whether SIGPIPE had its default action when catchBrokenPipe() ran; when
// the parent had it ignored, a broken pipe is no reason to die.
bool brokenPipeKills = false;

// Ends the process as `signal` does by default, so that its parent sees
// the signal in the exit status.
void endBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    std::raise(signal);
}

void removeRegistered()
{
    for (const QByteArray &path : registry()) {
        const QString name = QFile::decodeName(path);
        if (QFileInfo(name).isDir())
            QDir(name).removeRecursively();
        else
            QFile::remove(name);
    }
    registry().clear();
}

} // namespace

void watchSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const sigset_t set = watchedSignals();
        // Blocked here, and so in every thread started later: only the
        // watcher's sigwait() takes them.
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                return;
            {
                // Held to the end: no file is registered or written into
                // place while the process is going.
                registryLock().lock();
                removeRegistered();
            }
            endBySignal(signal);
        }).detach();
    });
}

void catchBrokenPipe()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before = {};
    if (sigaction(SIGPIPE, &ignore, &before) == 0)
        brokenPipeKills = (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_DFL;
}

int endOnBrokenPipe()
{
    if (!brokenPipeKills)
        return 0;
    endBySignal(SIGPIPE);
    // Not reached; the status a shell gives a process that SIGPIPE ended.
    return 128 + SIGPIPE;
}

void registerTemporary(const QByteArray &path)
{
    const std::lock_guard lock(registryLock());
    registry().insert(path);
}

void unregisterTemporary(const QByteArray &path)
{
    const std::lock_guard lock(registryLock());
    registry().erase(path);
}

} // namespace platform
