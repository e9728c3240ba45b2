// write-screens FOLDER: writes the ready screens and their README into FOLDER.
#include "ReadyScreen.h"
#include "ScreenFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSaveFile>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: write-screens FOLDER\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Numbers and dates in the files follow the writer's regional settings:
    // fixed ones give the same bytes on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    try {
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the folder");
        for (const TReadyScreen& screen : ReadyScreens())
            WriteScreenFile(screen, QDir(folder).filePath(QString::fromStdString(screen.Name) +
                                                          QStringLiteral(".qbk")));
        QSaveFile readme(QDir(folder).filePath(QStringLiteral("README.md")));
        const QByteArray text = QByteArray::fromStdString(ScreensReadme(ReadyScreens()));
        if (!readme.open(QIODevice::WriteOnly) || readme.write(text) != text.size() ||
            !readme.commit())
            throw std::runtime_error("cannot write README.md: " +
                                     readme.errorString().toStdString());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write-screens: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
