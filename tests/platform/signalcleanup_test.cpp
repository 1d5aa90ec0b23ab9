#include "platform/signalcleanup.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

namespace {

// The runs of an external comparison are still being written when a signal
// removes their folder: a file made while the folder is emptied must not
// keep it there.
TEST(SignalCleanup, AFolderGoesWhileAnotherThreadKeepsMakingFilesInIt)
{
    const testsupport::TempDir dir;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const QString folder = dir.file(QStringLiteral("runs%1").arg(round));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < 200; ++i)
            dir.write(QStringLiteral("runs%1/old%2").arg(round).arg(i), "x");
        std::atomic<bool> stop {false};
        std::atomic<int> made {0};
        std::thread maker([&] {
            for (int i = 0; !stop.load(); ++i) {
                QFile file(QStringLiteral("%1/run%2").arg(folder).arg(i));
                if (file.open(QIODevice::WriteOnly))
                    made.fetch_add(1);
            }
        });
        while (made.load() < 5)
            std::this_thread::yield();
        const bool removed = platform::removeTemporary(QFile::encodeName(folder));
        stop = true;
        maker.join();
        EXPECT_TRUE(removed);
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

TEST(SignalCleanup, AFileOrAFolderAlreadyGoneIsRemoved)
{
    const testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("half.txt"), "half");
    EXPECT_TRUE(platform::removeTemporary(QFile::encodeName(file)));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(platform::removeTemporary(QFile::encodeName(file)));
    EXPECT_TRUE(platform::removeTemporary(QFile::encodeName(dir.file(QStringLiteral("never")))));
}

} // namespace
