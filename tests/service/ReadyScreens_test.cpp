// The ready screens of data/screens: the bytes the screen writer writes
// today, and a handful to a few hundred stocks each in the demo market.
#include "service/ReferenceService.h"
#include "service/ServiceOptions.h"
#include "support/DemoDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString ScreensFolder = QStringLiteral(QB_SOURCE_DIR "/data/screens");

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList Files(const QString& folder, const QStringList& patterns = {}) {
    return QDir(folder).entryList(patterns, QDir::Files, QDir::Name);
}

struct TRun {
    int Status = -1;
    QByteArray Out, Err;
};

TRun RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    TRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.Err = "did not finish";
        return run;
    }
    run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

TEST(ReadyScreens, AreExactlyWhatTheScreenWriterWritesToday) {
    QTemporaryDir written;
    const TRun tool =
        RunProgram(QStringLiteral(QB_BINARY_DIR "/tools/screens/write-screens"), {written.path()});
    ASSERT_EQ(tool.Status, 0) << tool.Err.toStdString();
    const QStringList names = Files(written.path());
    EXPECT_GE(Files(written.path(), {"*.qbk"}).size(), 12);
    EXPECT_TRUE(names.contains("README.md"));
    EXPECT_EQ(Files(ScreensFolder), names) << "run write-screens data/screens";
    for (const QString& name : names)
        EXPECT_EQ(Bytes(ScreensFolder + "/" + name), Bytes(written.filePath(name)))
            << name.toStdString() << " differs: run write-screens data/screens";
}

TEST(ReadyScreens, EachFindsAHandfulToAFewHundredStocksOnTheLatestDemoDay) {
    TServiceOptions options;
    options.DatabasePath = FullDemoMarket();
    options.Accounts = {DemoAccount()};
    options.LogCalls = false;
    TReferenceService service(options);
    service.Start();
    QTemporaryDir dir;
    const QString settings = dir.filePath("quillbrook.ini");
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Server]\r\nServerHost=127.0.0.1\r\nServerPort=%1\r\n"
                              "[Account]\r\nUserName=demo\r\nPassword=demo\r\n")
                   .arg(service.Port())
                   .toLatin1());
    file.close();

    const QStringList screens = Files(ScreensFolder, {"*.qbk"});
    ASSERT_GE(screens.size(), 12);
    for (const QString& screen : screens) {
        // The full demo market ends on 30 June 2026.
        const TRun search = RunProgram(QStringLiteral(QB_BINARY_DIR "/src/app/quillbrook"),
                                       {"--settings", settings, "--search",
                                        ScreensFolder + "/" + screen, "--date", "2026-06-30"});
        EXPECT_EQ(search.Status, 0) << screen.toStdString() << ": " << search.Err.toStdString();
        // Nothing on standard error: the answer was not cut short.
        EXPECT_EQ(search.Err, QByteArray()) << screen.toStdString();
        const qsizetype found = search.Out.count("\r\n") - 1; // below the header row
        EXPECT_TRUE(found >= 5 && found <= 500) << screen.toStdString() << ": " << found;
    }
}

} // namespace
