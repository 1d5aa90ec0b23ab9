#include "platform/signalcleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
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
    for (const QByteArray &path : registry())
        removeTemporary(path);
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

bool removeTemporary(const QByteArray &path)
{
    const QString name = QFile::decodeName(path);
    if (!QFileInfo(name).isDir())
        return QFile::remove(name) || !QFileInfo::exists(name);
    // Other threads may go on making files in the folder, and a file made
    // while it is emptied keeps it from going. Moved out of their way first,
    // it takes no new file: only one made at the very moment of the move.
    QByteArray moved = path + ".removing";
    if (::rename(path.constData(), moved.constData()) != 0)
        moved = path;
    const QString movedName = QFile::decodeName(moved);
    for (int pass = 0; pass < 100; ++pass) {
        if (QDir(movedName).removeRecursively() || !QFileInfo::exists(movedName))
            return true;
    }
    return false;
}

} // namespace platform
