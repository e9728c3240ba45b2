#include "support/RememberedFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qb::TRememberedFolders;

namespace {

class RememberedFolders : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QString Folder(const QString& name) const {
        EXPECT_TRUE(QDir(FDir.path()).mkpath(name));
        return Path(name);
    }
    QByteArray Settings() const {
        QFile file(Path("quillbrook.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void WriteSettings(const QByteArray& content) const {
        QFile file(Path("quillbrook.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir FDir;
    TRememberedFolders FFolders{Path("quillbrook.ini")};
};

TEST_F(RememberedFolders, OneFolderPerKindInTheSettingsFileAmongItsOtherLines) {
    WriteSettings("; mine\r\n[Server]\r\nServerHost=example.org\r\n");
    const QString filters = Folder(QString::fromUtf8("Fonds \u00e9thiques \u682a"));
    const QString workbooks = Folder("workbooks");
    FFolders.Remember("qbk", filters + "/value.qbk");
    FFolders.Remember("XLS", workbooks + "/june.xls");
    FFolders.Remember("csv", Path("gone/june.csv"));
    EXPECT_EQ(FFolders.Folder("QBK"), filters);
    EXPECT_EQ(FFolders.Folder("xls"), workbooks);
    // A folder that does not exist (any more) is not offered.
    EXPECT_EQ(FFolders.Folder("csv"), QString());
    EXPECT_EQ(Settings(), "; mine\r\n[Server]\r\nServerHost=example.org\r\n\r\n"
                          "[RecentFolders]\r\nqbk=" +
                              filters.toUtf8() + "\r\nxls=" + workbooks.toUtf8() +
                              "\r\ncsv=" + Path("gone").toUtf8() + "\r\n\r\n");
    // The same folder again leaves the file alone; another replaces the value.
    const QByteArray before = Settings();
    FFolders.Remember("qbk", filters + "/growth.qbk");
    EXPECT_EQ(Settings(), before);
    FFolders.Remember("qbk", workbooks + "/growth.qbk");
    EXPECT_EQ(FFolders.Folder("qbk"), workbooks);
}

TEST_F(RememberedFolders, ValuesWrittenByHandOrDamaged) {
    const QString bucher = Folder(QString::fromUtf8("B\u00fccher"));
    struct TCase {
        const char* Name;
        QByteArray Value;
        QString Folder;
    };
    const TCase cases[] = {
        {"Windows-1252, as the rest of the file",
         FDir.path().toLatin1() + "/B\xfc"
                                  "cher",
         bucher},
        {"a path not yet cleaned",
         bucher.toUtf8() + "/../" +
             QByteArray("B\xc3\xbc"
                        "cher/"),
         bucher},
        {"a relative path", "tmp", {}},
        {"a file, no folder", Path("quillbrook.ini").toUtf8(), {}},
        {"empty", "", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSettings("[RecentFolders]\r\nqbk=" + c.Value + "\r\n");
        EXPECT_EQ(FFolders.Folder("qbk"), c.Folder);
    }
}

TEST_F(RememberedFolders, WhatCannotBeKeptIsLeftOutQuietly) {
    // Names that would not read back as they were written.
    WriteSettings("[Server]\r\n");
    for (const char* name : {"two\nlines", "ends in a blank ", "\tstarts with a tab"})
        FFolders.Remember("qbk", Folder(name) + "/a.qbk");
    EXPECT_EQ(Settings(), "[Server]\r\n");
    // A settings file that cannot be written: the dialog's command goes on.
    const TRememberedFolders unwritable(Folder("a-folder-in-its-place"));
    EXPECT_NO_THROW(unwritable.Remember("qbk", Folder("filters") + "/a.qbk"));
    EXPECT_EQ(unwritable.Folder("qbk"), QString());
}

} // namespace
