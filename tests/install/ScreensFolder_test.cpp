#include "app/ScreensFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program in <root>/bin, installed screens in <root>/share/quillbrook/screens,
// a folder of $XDG_DATA_DIRS in <root>/data.
TEST(ScreensFolder, BesideTheProgramThenUnderItsPrefixThenInTheDataFolders) {
    struct TCase {
        const char* Name;
        QStringList Folders; // made under the root
        QStringList Files;   // made under the root
        const char* Found;   // relative to the root; "": none
    };
    const TCase cases[] = {
        {"a build or a portable copy",
         {"bin/screens", "share/quillbrook/screens", "data/quillbrook/screens"},
         {},
         "bin/screens"},
        {"installed",
         {"share/quillbrook/screens", "data/quillbrook/screens"},
         {},
         "share/quillbrook/screens"},
        {"installed elsewhere",
         {"bin", "data/quillbrook/screens"},
         {"bin/screens"},
         "data/quillbrook/screens"},
        {"nowhere", {"relative/quillbrook/screens"}, {}, ""},
    };
    const QString saved = QDir::currentPath();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        for (const QString& folder : c.Folders)
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        for (const QString& name : c.Files) {
            QFile file(root.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        qb::TScreensFolder screens;
        screens.ExecutablePath = root.filePath("bin/quillbrook");
        // A relative entry is ignored, whatever the current folder holds.
        QDir::setCurrent(root.path());
        screens.DataDirs = {"relative", root.filePath("data")};
        EXPECT_EQ(screens.Find(), *c.Found ? root.filePath(c.Found) : QString());
    }
    QDir::setCurrent(saved);
}

} // namespace
