// The keys of the window's commands and the tool bar's tooltips.
#include "app/GradientBar.h"
#include "app/QuillbrookForm.h"
#include "filter/TFilterFm.h"
#include "filter/TFilterObject.h"
#include "filter/TNumEdit.h"
#include "filter/TRangePanel.h"
#include "support/AppEnvironment.h"

#include "common/ui/ScriptedDialogs.h"
#include "support/ServiceUnreachable.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

class CommandShortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        qb::SetSettingsFilePath(FDir.filePath("quillbrook.ini"));
        TolerateUnreachableService(FDialogs);
    }
    void TearDown() override { qb::SetSettingsFilePath({}); }
    QTemporaryDir FDir;
    TScriptedDialogs FDialogs; // any box not expected fails the test
};

TEST_F(CommandShortcuts, EveryToolBarButtonSaysWhatItDoesAndItsKeys) {
    TQuillbrookForm form;
    const std::pair<QToolButton*, QString> buttons[] = {
        {form.NewBtn, "New filter in a new tab (Ctrl+N)"},
        {form.OpenBtn, "Open a filter file in a new tab (Ctrl+O)"},
        {form.SaveBtn, "Save the filter (Ctrl+S)"},
        {form.SaveAsBtn, "Save the filter under a new name (Ctrl+Shift+S)"},
        {form.SearchBtn,
         "Find the stocks that match the filter on the chosen date (F5, Ctrl+Return)"},
        {form.BacktestBtn, "How the filter would have done over past dates"},
        {form.AboutBtn, "About Quillbrook"},
    };
    for (const auto& [button, tip] : buttons)
        EXPECT_EQ(button->toolTip(), tip) << button->objectName().toStdString();
    EXPECT_EQ(form.SpeedBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).size(),
              std::size(buttons));
}

TEST_F(CommandShortcuts, KeysRunTheirCommandsWhereverTheFocusIs) {
    TQuillbrookForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    TFilterObject& document = *form.Tab(0).Document;
    const QString saved = FDir.filePath("saved.qbk");
    document.SetFileName(saved);
    // A filter that searches: the service is not there, which is reported.
    auto* price = dynamic_cast<TRangePanel*>(document.FilterFm()->FindPanel("CLOSINGPRICE"));
    ASSERT_TRUE(price);
    document.FilterFm()->TreeView()->setCurrentItem(price->Node());
    price->SetUsage(fuUseFilter);
    price->UsageGroupClick();
    auto searched = [&] { return FDialogs.Tolerated.size(); };

    struct TKey {
        const char* Name;
        QKeyCombination Key;
        std::function<void()> Expect; // the dialogs it shows
        std::function<bool()> Done;   // what it did
    };
    size_t before = 0;
    const TKey keys[] = {
        {"Ctrl+N new", Qt::CTRL | Qt::Key_N, [] {}, [&] { return form.TabCount() == 2; }},
        {"Ctrl+W close the new tab, asking first", Qt::CTRL | Qt::Key_W,
         [&] {
             form.SelectedTab()->Document->SetModified(true);
             FDialogs.ExpectMessage(TMsgDlgType::mtConfirmation, mbNo);
         },
         [&] { return form.TabCount() == 1 && FDialogs.LastMessage().Prompt; }},
        {"Ctrl+O open", Qt::CTRL | Qt::Key_O, [&] { FDialogs.ExpectOpenFile({}); },
         [&] { return !FDialogs.FileDialogs.back().Save; }},
        {"Ctrl+S save to its file", Qt::CTRL | Qt::Key_S, [] {},
         [&] { return QFileInfo::exists(saved) && !document.Modified(); }},
        {"Ctrl+Shift+S save as", Qt::CTRL | Qt::SHIFT | Qt::Key_S,
         [&] { FDialogs.ExpectSaveFile({}); }, [&] { return FDialogs.FileDialogs.back().Save; }},
        {"F5 search", Qt::Key_F5, [&] { before = searched(); },
         [&] { return searched() > before; }},
        {"Ctrl+Return search", Qt::CTRL | Qt::Key_Return, [&] { before = searched(); },
         [&] { return searched() > before; }},
    };
    const std::pair<const char*, std::function<QWidget*()>> focuses[] = {
        {"tree", [&] { return form.SelectedTab()->Document->FilterFm()->TreeView(); }},
        {"number", [&] { return price->MinEdit(); }},
        {"date", [&] { return form.SearchDatePicker; }},
    };
    for (const auto& [focusName, focus] : focuses) {
        for (const TKey& key : keys) {
            // The new tab's number edits are not in use, so take no focus.
            if (QString(focusName) == "number" && key.Key.key() != Qt::Key_F5 &&
                key.Key.key() != Qt::Key_Return)
                continue;
            SCOPED_TRACE(std::string(key.Name) + " in " + focusName);
            document.SetModified(true);
            // The search's progress window took the activation for a while.
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            QWidget* target = focus();
            target->setFocus();
            ASSERT_TRUE(target->hasFocus());
            key.Expect();
            QTest::keyClick(target, key.Key.key(), key.Key.keyboardModifiers());
            EXPECT_TRUE(key.Done());
            FDialogs.VerifyAllShown();
            QFile::remove(saved);
        }
    }
}

} // namespace
