#include "support/ReplaceFile.h"

#include "common/ReadAll.h"
#include "support/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace {

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw Exception("cannot write " + path.toStdString());
}

// What is left in the folder besides `expected`: no scratch file, ever.
QStringList Entries(const QTemporaryDir& dir) {
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

TEST(ReplaceFile, NewAndReplacedFilesKeepTheirNameAndPermissions) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("отчёт 報告.csv"));
    qb::ReplaceFile(fresh, [](const QString& path) { WriteAll(path, "new"); });
    EXPECT_EQ(ReadAll(fresh), "new");

    const QString old = dir.filePath(QStringLiteral("old.csv"));
    WriteAll(old, "old");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                             QFile::ReadUser | QFile::WriteUser;
    QFile::setPermissions(old, permissions);
    qb::ReplaceFile(old, [](const QString& path) { WriteAll(path, "newer"); });
    EXPECT_EQ(ReadAll(old), "newer");
    EXPECT_EQ(QFile::permissions(old), permissions);

    // A link stays a link; the file it points to gets the content.
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(old, link));
    qb::ReplaceFile(link, [](const QString& path) { WriteAll(path, "through the link"); });
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(old), "through the link");
    EXPECT_EQ(Entries(dir), (QStringList{"link.csv", "old.csv", QStringLiteral("отчёт 報告.csv")}));
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAndNothingBesideIt) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("results.xls"));
    WriteAll(target, "the previous results");
    const auto half = [](const QString& path) {
        WriteAll(path, "half of the");
        throw Exception("disk full");
    };
    EXPECT_THROW(qb::ReplaceFile(target, half), Exception);
    EXPECT_EQ(ReadAll(target), "the previous results");

    // A folder that does not exist: the message names the file chosen.
    const QString lost = dir.filePath(QStringLiteral("gone/results.xls"));
    try {
        qb::ReplaceFile(lost, [](const QString& path) { WriteAll(path, "x"); });
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Cannot create file \"" + lost.toStdString() + "\". ", 0), 0u)
            << e.Message();
    }
    EXPECT_EQ(Entries(dir), QStringList{"results.xls"});
}

// A pipe (or a device such as /dev/stdout) cannot be replaced by a file: it
// is written in place.
TEST(ReplaceFile, WhatIsNoPlainFileIsWrittenInPlace) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] { received = ReadAll(pipe); });
    qb::ReplaceFile(pipe, [](const QString& path) { WriteAll(path, "through the pipe"); });
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(Entries(dir), QStringList{"pipe"});
}

} // namespace
