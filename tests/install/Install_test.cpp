#include "app/ShellRegistration.h"
#include "support/IniFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

QString Text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A manual page's text with the groff escapes of the dash undone.
QString ManualPage(const char* name) {
    return Text(QStringLiteral(QB_SOURCE_DIR "/packaging/") + name).replace("\\-", "-");
}

QStringList LongOptions(const QString& usage) {
    QStringList options;
    for (const auto& match : QRegularExpression("--[a-z][a-z-]*").globalMatch(usage))
        options << match.captured();
    options.removeDuplicates();
    return options;
}

// The running children of process `parent` by the path of their program.
QMap<QString, qint64> ChildrenOf(qint64 parent) {
    QMap<QString, qint64> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        QFile stat("/proc/" + entry + "/stat");
        if (!isNumber || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children.insert(QFileInfo("/proc/" + entry + "/exe").symLinkTarget(), pid);
    }
    return children;
}

QStringList CommandLineOf(qint64 pid) {
    QFile file(QString("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray& argument : file.readAll().split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    arguments.removeLast(); // after the last terminator
    return arguments;
}

bool Running(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// One installation into a temporary prefix for all tests.
class Installed : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Prefix = new QTemporaryDir;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QB_CMAKE_COMMAND, {"--install", QB_BINARY_DIR, "--prefix", Prefix->path()});
        Finished = install.waitForFinished(120000) &&
                   install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
        Output = QString::fromLocal8Bit(install.readAll());
    }
    static void TearDownTestSuite() {
        delete Prefix;
        Prefix = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(Finished) << Output.toStdString(); }
    static QString Path(const QString& relative) { return Prefix->path() + "/" + relative; }
    // What an installed program prints for --help.
    static QString HelpOf(const QString& program) {
        QProcess process;
        process.start(Path(program), {"--help"});
        process.waitForFinished(30000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    static inline QTemporaryDir* Prefix = nullptr;
    static inline bool Finished = false;
    static inline QString Output;
};

TEST_F(Installed, PutsExactlyTheExpectedFilesInPlace) {
    QStringList expected = {
        "bin/quillbrook",
        "bin/quillbrook-demo",
        "bin/quillbrook-service",
        "lib/systemd/system/quillbrook-service.service",
        "share/applications/quillbrook-demo.desktop",
        "share/applications/quillbrook.desktop",
        "share/doc/quillbrook/changelog.gz",
        "share/doc/quillbrook/copyright",
        "share/doc/quillbrook/deploy.md",
        "share/icons/hicolor/scalable/apps/quillbrook.svg",
        "share/man/man1/quillbrook-demo.1.gz",
        "share/man/man1/quillbrook-service.1.gz",
        "share/man/man1/quillbrook.1.gz",
        "share/mime/packages/quillbrook-qbk.xml",
        "share/quillbrook/quillbrook-service.default",
        "share/quillbrook/quillbrook.ini",
    };
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        expected << QString("share/icons/hicolor/%1x%1/apps/quillbrook.png").arg(size);
    // The ready screens with their README.
    const QStringList screens = QDir(QB_SOURCE_DIR "/data/screens").entryList(QDir::Files);
    EXPECT_GE(screens.size(), 13);
    for (const QString& screen : screens)
        expected << "share/quillbrook/screens/" + screen;
    QStringList found;
    QDirIterator it(Prefix->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(Prefix->path()).relativeFilePath(it.next());
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(QFileInfo(Path("bin/quillbrook")).isExecutable());
    EXPECT_TRUE(QFileInfo(Path("bin/quillbrook-demo")).isExecutable());
    // The default settings carry the industries the filter lists offer.
    EXPECT_TRUE(Text(Path("share/quillbrook/quillbrook.ini")).contains("\n[Industries]\n"));
}

TEST_F(Installed, FileTypeAgreesWithTheProgramsOwnRegistration) {
    const QString mime = Text(Path("share/mime/packages/quillbrook-qbk.xml"));
    EXPECT_TRUE(mime.contains("type=\"" + qb::MimeTypeName("qbk") + "\"")) << mime.toStdString();
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.qbk\"/>"));
    EXPECT_EQ(QFileInfo(qb::MimePackagePath("qbk")).fileName(), "quillbrook-qbk.xml");

    const QString entry = Text(Path("share/applications/quillbrook.desktop"));
    EXPECT_TRUE(entry.contains("\nMimeType=" + qb::MimeTypeName("qbk") + ";\n"));
    EXPECT_TRUE(entry.contains("\nExec=quillbrook %f\n"));
    EXPECT_TRUE(entry.contains("\nIcon=quillbrook\n"));
}

TEST_F(Installed, InstalledTypeKeepsTheProgramFromRegisteringAgain) {
    const QString updater = QStandardPaths::findExecutable("update-mime-database");
    if (updater.isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    QTemporaryDir userData;
    qputenv("XDG_DATA_DIRS", Path("share").toLocal8Bit());
    ASSERT_EQ(QProcess::execute(updater, {Path("share/mime")}), 0);
    qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());
    EXPECT_TRUE(qb::ShellExtRegistered("qbk"));
    EXPECT_FALSE(qb::RegisterFileType());
    qunsetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(QDir(userData.path()).isEmpty());
}

TEST_F(Installed, ServiceUnitRunsTheInstalledServiceAndIsNotEnabled) {
    const QString unit = Text(Path("lib/systemd/system/quillbrook-service.service"));
    EXPECT_TRUE(unit.contains("\nExecStart=" + Path("bin/quillbrook-service") + " --db "));
    EXPECT_FALSE(unit.contains("@QB_BINDIR@"));
    // Enabled would mean a link under etc/; the prefix has none.
    EXPECT_FALSE(QFileInfo::exists(Path("etc")));
}

// Run as from the menu, without a display: the first start builds the
// database, every start runs the service beside the window and stops it with
// the window, and the settings file lets the window search.
TEST_F(Installed, DemoLauncherRunsTheServiceForAsLongAsTheWindow) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString program = QFileInfo(Path("bin/quillbrook")).canonicalFilePath();
    const QString service = QFileInfo(Path("bin/quillbrook-service")).canonicalFilePath();
    const QString settings = home.filePath("config/quillbrook/demo.ini");
    const QString screen = Path("share/quillbrook/screens/Low PE value.qbk");

    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "next start");
        QProcess launcher;
        launcher.setProcessEnvironment(environment);
        launcher.start(Path("bin/quillbrook-demo"));
        ASSERT_TRUE(launcher.waitForStarted());
        QMap<QString, qint64> children;
        QDeadlineTimer deadline(240000);
        while (!children.contains(program) && launcher.state() == QProcess::Running &&
               !deadline.hasExpired()) {
            launcher.waitForFinished(100);
            children = ChildrenOf(launcher.processId());
        }
        ASSERT_TRUE(children.contains(program) && children.contains(service))
            << launcher.readAllStandardError().toStdString();
        EXPECT_EQ(CommandLineOf(children[program]),
                  (QStringList{Path("bin/quillbrook"), "--settings", settings, screen}));
        EXPECT_EQ(QString(launcher.readAllStandardError()).contains("building the demo market"),
                  first);

        const qb::TIniFile ini = qb::TIniFile::LoadFromFile(settings);
        EXPECT_EQ(ini.ReadString("Server", "ServerHost"), "127.0.0.1");
        EXPECT_GT(ini.ReadInteger("Server", "ServerPort", 0), 0);
        if (first) {
            // What the window keeps there stays for the next start.
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("\r\n[RecentFolders]\r\nqbk=/srv/filters\r\n");
        } else {
            EXPECT_EQ(ini.ReadString("RecentFolders", "qbk"), "/srv/filters");
        }
        QProcess search;
        search.setProcessEnvironment(environment);
        search.start(Path("bin/quillbrook"), {"--settings", settings, "--search", screen});
        ASSERT_TRUE(search.waitForFinished(60000));
        EXPECT_EQ(search.exitCode(), 0) << search.readAllStandardError().toStdString();
        EXPECT_GT(search.readAllStandardOutput().count("\r\n"), 5);

        // The window ends; the service goes with it.
        ::kill(static_cast<pid_t>(children[program]), SIGTERM);
        EXPECT_TRUE(launcher.waitForFinished(30000));
        EXPECT_FALSE(Running(children[service]));
    }
}

TEST_F(Installed, ManualPagesDescribeEveryOptionAndExitStatus) {
    const QString program = ManualPage("quillbrook.1");
    const QStringList programOptions = LongOptions(HelpOf("bin/quillbrook"));
    EXPECT_GE(programOptions.size(), 8);
    for (const QString& option : programOptions)
        EXPECT_TRUE(program.contains(option)) << option.toStdString();
    for (int status = 0; status <= 5; ++status)
        EXPECT_TRUE(program.contains(QString(".TP\n.B %1\n").arg(status))) << status;

    const QString service = ManualPage("quillbrook-service.1");
    const QStringList serviceOptions = LongOptions(HelpOf("bin/quillbrook-service"));
    EXPECT_GE(serviceOptions.size(), 10);
    for (const QString& option : serviceOptions)
        EXPECT_TRUE(service.contains(option)) << option.toStdString();
}

} // namespace
