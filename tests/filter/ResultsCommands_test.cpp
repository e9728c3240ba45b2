#include "filter/TFilterFm.h"
#include "filter/TWaitCursor.h"
#include "grid/TStringGridEx.h"
#include "model/FilterModel.h"
#include "results/ResultTable.h"
#include "support/AppEnvironment.h"
#include "support/Exception.h"

#include "../common/ScriptedDialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TBrowser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
    Q_INVOKABLE void Open(const QUrl& url) { Opened.push_back(url); }
};

struct ResultsCommandsTest : ::testing::Test {
    struct Lookup {
        std::string country, symbol, exchange, site;
    };
    std::vector<Lookup> Lookups;
    std::string Address = "https://info.example/us/msft";
    TBrowser Browser;
    std::unique_ptr<TFilterModel> Filter;
    std::unique_ptr<TFilterFm> Editor;
    QTemporaryDir Dir;

    void SetUp() override {
        qb::SetSettingsFilePath(QStringLiteral("/nonexistent/quillbrook.ini"));
        Filter = std::make_unique<TFilterModel>();
        Editor = std::make_unique<TFilterFm>(*Filter, nullptr,
                                             QStringList{"Site A", "Site B", "Site C"});
        Editor->BuildFieldTree();
        TFilterFm::SetStockInfoURLLookup(
            [this](const std::string& country, const std::string& symbol,
                   const std::string& exchange, const std::string& site) {
                Lookups.push_back({country, symbol, exchange, site});
                return Address;
            });
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, &Browser, "Open");
    }
    void TearDown() override {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
        TFilterFm::SetStockInfoURLLookup({});
    }
    TStringGridEx* Grid() const { return Editor->ResultsGrid(); }
    // Results as a search shows them: the columns found by their names.
    void ShowResults(std::vector<std::string> names, std::vector<std::vector<std::string>> rows) {
        TFindStocksResult result;
        result.ColumnNames = std::move(names);
        result.Rows = std::move(rows);
        Editor->ShowResults(ResultTable(result));
    }
    QAction* MenuItem(const QString& text) const {
        for (QAction* action : Editor->ResultsMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QString FilePath(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(ResultsCommandsTest, MenuListsTheSitesThenTheExports) {
    QStringList texts;
    for (QAction* action : Editor->ResultsMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"View on Site A", "View on Site B", "View on Site C", "-",
                                  "Export to Excel", "Export to CVS Text"}));

    TFilterFm bare(*Filter, nullptr, {});
    EXPECT_TRUE(bare.ResultsMenu()->actions().front()->isSeparator());
}

TEST_F(ResultsCommandsTest, ViewOnSiteLooksUpTheSelectedStock) {
    ShowResults({"COMPANYNAME", "exchange", "SYMBOL", "Country"},
                {{"Microsoft", "NASDAQ", "MSFT", "US"}, {"Petro", "", "PCA", "CA"}});
    MenuItem("View on Site B")->trigger(); // no row selected: nothing
    EXPECT_TRUE(Lookups.empty());

    Grid()->SelectRow(1);
    Editor->ViewOnSiteClick(MenuItem("View on Site B"));
    ASSERT_EQ(Lookups.size(), 1u);
    EXPECT_EQ(Lookups[0].country, "US");
    EXPECT_EQ(Lookups[0].symbol, "MSFT");
    EXPECT_EQ(Lookups[0].exchange, "NASDAQ");
    EXPECT_EQ(Lookups[0].site, "Site B");
    EXPECT_EQ(Browser.Opened, QList<QUrl>{QUrl(QString::fromStdString(Address))});

    Grid()->SelectRow(2); // empty exchange
    try {
        Editor->ViewOnSiteClick(MenuItem("View on Site A"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Internal error in ViewStockInfoOnDefaultBrowser\r"
                                    "Result must have Country and Symbol and Exchange\r\n\r\n",
                                    0),
                  0u)
            << e.Message();
    }
    EXPECT_EQ(Lookups.size(), 1u);
}

TEST_F(ResultsCommandsTest, OnlyWebAddressesFromTheServiceAreOpened) {
    ShowResults({"COUNTRY", "SYMBOL", "EXCHANGE"}, {{"US", "MSFT", "NASDAQ"}});
    Address = "";
    Editor->ViewStockInfoOnDefaultBrowser("Site A", 1);
    Address = "file:///etc/passwd";
    EXPECT_THROW(Editor->ViewStockInfoOnDefaultBrowser("Site A", 1), Exception);
    Address = "http://info.example/?s=MSFT";
    Editor->ViewStockInfoOnDefaultBrowser("Site A", 1);
    EXPECT_EQ(Browser.Opened, QList<QUrl>{QUrl("http://info.example/?s=MSFT")});
}

// No browser could be started: the user is told, as the about box does.
TEST_F(ResultsCommandsTest, ABrowserThatCannotStartIsReported) {
    ShowResults({"COUNTRY", "SYMBOL", "EXCHANGE"}, {{"US", "MSFT", "NASDAQ"}});
    // A handler the desktop cannot call stands for a browser that does not start.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &Browser, "NoBrowser");
    try {
        Editor->ViewStockInfoOnDefaultBrowser("Site A", 1);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Couldn't launch default browser");
    }
    EXPECT_EQ(Lookups.size(), 1u);
    EXPECT_TRUE(Browser.Opened.isEmpty());
}

TEST_F(ResultsCommandsTest, ExportAsksBeforeReplacingAFile) {
    TScriptedDialogs dialogs;
    Grid()->SetTable({{"Symbol", "Company Name"}, {"MSFT", "Microsoft, Inc."}});
    const QString path = FilePath("results.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    dialogs.ExpectSaveFile(path);
    dialogs.ExpectMessage(TMsgDlgType::mtConfirmation, mbNo);
    Editor->ExportToTextClick();
    dialogs.VerifyAllShown();
    EXPECT_EQ(dialogs.LastMessage().Text, "File <results.csv> already exists.\rOverwrite ?");
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].Options.Title, "Export to CVS Text");
    EXPECT_EQ(dialogs.FileDialogs[0].Options.Filter, "CSV text files|*.csv");
    EXPECT_EQ(dialogs.FileDialogs[0].Options.DefaultExt, "csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old");
    }

    dialogs.ExpectSaveFile(path);
    dialogs.ExpectMessage(TMsgDlgType::mtConfirmation, mbYes);
    Editor->ExportToTextClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Symbol,Company Name\r\nMSFT,\"Microsoft, Inc.\"\r\n");

    dialogs.ExpectSaveFile({}); // cancelled
    Editor->ExportToExcelClick();
    EXPECT_EQ(dialogs.FileDialogs.back().Options.Title, "Export to Excel");
    EXPECT_EQ(dialogs.FileDialogs.back().Options.Filter, "Excel files|*.xls");
}

TEST_F(ResultsCommandsTest, ExportsWriteTheFilesAndRestoreTheCursor) {
    TScriptedDialogs dialogs;
    std::vector<std::vector<std::string>> table = {{"Symbol", "Closing price"}};
    for (int i = 0; i < 10; ++i)
        table.push_back({"S" + std::to_string(i), std::to_string(i)});
    Grid()->SetTable(table);

    dialogs.ExpectSaveFile(FilePath("ten.csv"));
    Editor->ExportToTextClick();
    QFile csv(FilePath("ten.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count("\r\n"), 11);

    dialogs.ExpectSaveFile(FilePath("ten.xls"));
    Editor->ExportToExcelClick();
    EXPECT_GT(QFile(FilePath("ten.xls")).size(), 0);

    dialogs.ExpectSaveFile(FilePath("missing/folder/x.csv"));
    EXPECT_THROW(Editor->ExportToTextClick(), Exception);
    EXPECT_EQ(TWaitCursor::Depth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Names Windows-1252 cannot spell, in folders of such names: the files are
// written under their real names, never as "?????.xls".
TEST_F(ResultsCommandsTest, ExportsKeepTheRealFileName) {
    TScriptedDialogs dialogs;
    Grid()->SetTable({{"Symbol", "Closing price"}, {"MSFT", "12.50"}});
    const QString names[] = {QStringLiteral("Документы/отчёт"), QStringLiteral("報告/結果"),
                             QStringLiteral("📈/курс 株価")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QFileInfo(name).path()));
        const QString xls = Dir.filePath(name + ".xls");
        const QString csv = Dir.filePath(name + ".csv");
        dialogs.ExpectSaveFile(xls);
        Editor->ExportToExcelClick();
        dialogs.ExpectSaveFile(csv);
        Editor->ExportToTextClick();
        QFile workbook(xls);
        ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
        EXPECT_TRUE(workbook.read(8).startsWith("\xD0\xCF\x11\xE0")); // a compound document
        QFile text(csv);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_EQ(text.readAll(), "Symbol,Closing price\r\nMSFT,12.50\r\n");
        EXPECT_EQ(QDir(QFileInfo(xls).path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QFileInfo(csv).fileName(), QFileInfo(xls).fileName()}));
    }
}

// The export is written beside the chosen file and replaces it only when
// complete: a failure on the way leaves the file the user chose to overwrite.
TEST_F(ResultsCommandsTest, AFailedExportLeavesTheFileItWasToReplace) {
    TScriptedDialogs dialogs;
    // A text cell longer than a workbook holds fails after the file was begun.
    Grid()->SetTable({{"Symbol", "Note"}, {"MSFT", std::string(40000, 'x')}});
    const QString path = FilePath("results.xls");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the previous results");
    }
    dialogs.ExpectSaveFile(path);
    dialogs.ExpectMessage(TMsgDlgType::mtConfirmation, mbYes);
    try {
        Editor->ExportToExcelClick();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("String length more than 32767 bytes"), std::string::npos)
            << e.Message();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the previous results");
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"results.xls"});
    EXPECT_EQ(TWaitCursor::Depth(), 0);
}

TEST(WaitCursorTest, NestsAndRestoresThePreviousCursor) {
    {
        TWaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TWaitCursor inner;
            EXPECT_EQ(TWaitCursor::Depth(), 2);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(TWaitCursor::Depth(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

#include "ResultsCommands_test.moc"
