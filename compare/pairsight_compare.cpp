#include "compare/commandline.h"
#include "platform/signalcleanup.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    // Before any thread: an interrupted run removes its temporary files, and
    // so does one whose reader went away, which then ends as usual.
    platform::watchSignals();
    platform::catchBrokenPipe();
    QCoreApplication app(argc, argv);
    const int status = runCompareCommand(QCoreApplication::arguments());
    return status == BrokenPipeStatus ? platform::endOnBrokenPipe() : status;
}
