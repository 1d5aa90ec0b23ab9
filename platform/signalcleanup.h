#pragma once

#include <QByteArray>

namespace platform {

// Temporary files and folders that an interrupted program must not leave
// behind. Once watchSignals() has run, SIGINT, SIGTERM and SIGHUP remove
// every path still registered and then end the process as the signal
// would have. Without it, registering costs a lock and nothing else.

// Call before any other thread starts: the signals are then taken by a
// thread of their own, never in the middle of another thread's work.
void watchSignals();

// A write to a closed pipe then fails with EPIPE instead of ending the
// process at once, so that the program can remove its temporary files on the
// way out. Call at start: it remembers whether SIGPIPE had its default action.
void catchBrokenPipe();
// Ends the program as a broken pipe ends a tool in a pipeline: by SIGPIPE
// when that had its default action before catchBrokenPipe() (no message, no
// core dump); otherwise returns 0, the status to exit with.
int endOnBrokenPipe();

// A path (file or folder, removed with its content) to remove on a signal.
void registerTemporary(const QByteArray &path);
void unregisterTemporary(const QByteArray &path);

// Removes a file, or a folder with everything in it, even while other
// threads go on making files in that folder. False when it is still there.
bool removeTemporary(const QByteArray &path);

} // namespace platform
