// Where the file dialogs start: the ready screens first, then the folder
// last used for each kind of file, kept in the settings file.
#include "app/QuillbrookForm.h"
#include "filter/TFilterFm.h"
#include "filter/TFilterObject.h"
#include "grid/TStringGridEx.h"
#include "support/AppEnvironment.h"

#include "../common/ScriptedDialogs.h"
#include "support/ServiceUnreachable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

class FileDialogFolders : public ::testing::Test {
protected:
    void SetUp() override {
        qb::SetSettingsFilePath(Path("quillbrook.ini"));
        // The installed ready screens: none beside the test program.
        FSavedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(Path("share")));
        FScreens = Folder("share/quillbrook/screens");
        QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/screens/Low PE value.qbk"),
                    FScreens + "/Low PE value.qbk");
        TolerateUnreachableService(FDialogs);
    }
    void TearDown() override {
        qputenv("XDG_DATA_DIRS", FSavedDataDirs);
        qb::SetSettingsFilePath({});
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QString Folder(const QString& name) const {
        EXPECT_TRUE(QDir(FDir.path()).mkpath(name));
        return Path(name);
    }
    const TFileDialogOptions& LastFileDialog() const { return FDialogs.FileDialogs.back().Options; }

    QTemporaryDir FDir;
    QByteArray FSavedDataDirs;
    QString FScreens;
    TScriptedDialogs FDialogs; // any box not expected fails the test
};

TEST_F(FileDialogFolders, OpenStartsInTheReadyScreensUntilAFileIsOpenedElsewhere) {
    const QString mine = Folder("mine");
    {
        TQuillbrookForm form;
        form.Tab(0).Document->SaveToFile(mine + "/value.qbk");
        // (folder of the chosen file, where the dialog started)
        const std::pair<QString, QString> opens[] = {
            {FScreens + "/Low PE value.qbk", FScreens},
            {mine + "/value.qbk", FScreens},
            {{}, mine},
        };
        for (const auto& [file, start] : opens) {
            FDialogs.ExpectOpenFile(file);
            form.OpenBtnClick();
            EXPECT_EQ(LastFileDialog().InitialDir, start);
            EXPECT_EQ(LastFileDialog().Places, QStringList{FScreens});
        }
        EXPECT_EQ(form.TabCount(), 3);
        EXPECT_EQ(form.TabBar->tabText(1), "Low PE value");
    }
    // Also after a restart.
    TQuillbrookForm form;
    FDialogs.ExpectOpenFile({});
    form.OpenBtnClick();
    EXPECT_EQ(LastFileDialog().InitialDir, mine);
    FDialogs.VerifyAllShown();
}

TEST_F(FileDialogFolders, EachKindOfFileStartsWhereItsLastOneWent) {
    TQuillbrookForm form;
    TFilterFm& editor = *form.Tab(0).Document->FilterFm();
    editor.ResultsGrid()->SetTable({{"Country", "Symbol"}, {"US", "ABC"}});
    struct TKind {
        const char* Name;
        std::function<void()> Command;
        QString Folder;
    };
    const TKind kinds[] = {
        {"filter", [&] { form.SaveAsBtnClick(); }, Folder("filters")},
        {"workbook", [&] { editor.ExportToExcelClick(); }, Folder("workbooks")},
        {"CSV text", [&] { editor.ExportToTextClick(); }, Folder("text")},
    };
    // A first save starts where the dialog starts by itself.
    for (const TKind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        FDialogs.ExpectSaveFile(kind.Folder + "/june");
        kind.Command();
        EXPECT_EQ(LastFileDialog().InitialDir, QString());
    }
    for (const TKind& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        FDialogs.ExpectSaveFile({});
        kind.Command();
        EXPECT_EQ(LastFileDialog().InitialDir, kind.Folder);
    }
    // Open shares the filters' folder with Save As.
    FDialogs.ExpectOpenFile({});
    form.OpenBtnClick();
    EXPECT_EQ(LastFileDialog().InitialDir, Path("filters"));
    FDialogs.VerifyAllShown();
}

} // namespace
