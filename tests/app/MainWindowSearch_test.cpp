// The main window against the reference service on a free loopback port:
// site names at start, "Get QUILLs" filling the selected tab's grid, and a
// stopped service reported once at start with the window working on.
#include "app/QuillbrookForm.h"
#include "common/service/TestService.h"
#include "common/ui/ScriptedDialogs.h"
#include "filter/TFilterFm.h"
#include "filter/TFilterValuePanel.h"
#include "grid/TStringGridEx.h"
#include "support/AppEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class MainWindowSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        qb::SetTodayProvider([] { return QDate(2026, 6, 30); });
        FService = std::make_unique<TTestService>(200);
        WriteSettings(FService->Port());
    }
    void TearDown() override {
        qb::SetTodayProvider({});
        qb::SetSettingsFilePath({});
    }
    void WriteSettings(int port) {
        const QString path = FDir.filePath("quillbrook.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Server]\r\nServerHost=127.0.0.1\r\nServerPort=" + QByteArray::number(port) +
                   "\r\n[Account]\r\nUserName=demo\r\nPassword=demo\r\n");
        qb::SetSettingsFilePath(path);
    }
    QTemporaryDir FDir;
    std::unique_ptr<TTestService> FService;
};

TEST_F(MainWindowSearch, GetQuillsFillsTheSelectedTabsGrid) {
    TScriptedDialogs dialogs; // any box at all fails the test
    TQuillbrookForm form;
    EXPECT_FALSE(form.SiteNames.empty());

    TFilterTab* tab = form.SelectedTab();
    ASSERT_NE(tab, nullptr);
    TFilterFm& editor = *tab->Document->FilterFm();
    TFilterValuePanel* price = editor.FindPanel("CLOSINGPRICE");
    ASSERT_NE(price, nullptr);
    price->SetUsage(fuDisplayOnly);
    price->UsageGroupClick();

    form.SearchBtn->click();

    const TStringGridEx& grid = *editor.ResultsGrid();
    EXPECT_FALSE(grid.isHidden());
    EXPECT_GT(grid.RowCount(), 100); // 200 demo stocks, the price shown for each
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.ProgressWindow, nullptr);
    if (qEnvironmentVariableIsSet("QB_GRAB")) {
        form.resize(1000, 640);
        form.grab().save(qEnvironmentVariable("QB_GRAB"));
    }
}

// While the search runs the main window is disabled; the progress window is
// not, so it is drawn as a live window rather than greyed out.
TEST_F(MainWindowSearch, ProgressWindowStaysEnabledWhileTheWindowWaits) {
    // A service that takes half a second over each search.
    FService->Restart([](TServiceOptions& options) {
        options.LogCalls = true;
        options.LogSink = [](const std::string& line) {
            if (line.rfind("StockService.FindStocks", 0) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
        };
    });
    WriteSettings(FService->Port());

    TScriptedDialogs dialogs;
    TQuillbrookForm form;
    form.resize(900, 600);
    form.show();
    TFilterValuePanel* price = form.SelectedTab()->Document->FilterFm()->FindPanel("CLOSINGPRICE");
    price->SetUsage(fuDisplayOnly);
    price->UsageGroupClick();
    int seen = 0;
    QObject::connect(form.ProgressTimer, &QTimer::timeout, &form, [&] {
        if (form.isEnabled() || !form.ProgressWindow)
            return;
        ++seen;
        EXPECT_TRUE(form.ProgressWindow->isEnabled());
        EXPECT_TRUE(form.ProgressWindow->isVisible());
        if (seen == 3 && qEnvironmentVariableIsSet("QB_GRAB"))
            form.ProgressWindow->grab().save(qEnvironmentVariable("QB_GRAB"));
    });
    form.SearchBtn->click();
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.ProgressWindow, nullptr);
}

TEST_F(MainWindowSearch, StoppedServiceIsReportedOnceAndTheWindowWorksOn) {
    FService->Stop();
    TScriptedDialogs dialogs;
    dialogs.ExpectError(); // the connection error box at start, once
    TQuillbrookForm form;
    EXPECT_TRUE(dialogs.LastMessage().Text.startsWith(
        "Make sure you are currently connected to the Internet"));
    EXPECT_TRUE(form.SiteNames.empty());
    ASSERT_NE(form.SelectedTab(), nullptr);
    form.NewBtn->click();
    EXPECT_EQ(form.TabCount(), 2);
}

} // namespace
