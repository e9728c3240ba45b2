#include "filter/TFilterObject.h"

#include "filter/TChoicePanel.h"
#include "filter/TChoicePanelManualList.h"
#include "filter/TDateRangePanel.h"
#include "filter/TFilterFm.h"
#include "filter/TNumEdit.h"
#include "filter/TRangePanel.h"
#include "filter/TRelativePanel.h"
#include "support/AppEnvironment.h"
#include "support/Exception.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

std::string ReadFixture(const char* name) {
    QFile file(QStringLiteral(QB_SOURCE_DIR "/tests/model/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return "missing fixture " + std::string(name);
    return file.readAll().toStdString();
}

class TFilterObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FSavedSettings = qb::SettingsFilePath();
        qb::SetSettingsFilePath(FDir.filePath("quillbrook.ini"));
        QFile settings(qb::SettingsFilePath());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Industries]\r\nBanks\r\n12=Oil & Gas\r\nAirlines\r\n");
        QLocale::setDefault(QLocale("en_US"));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        qb::SetSettingsFilePath(FSavedSettings);
    }

    std::unique_ptr<TFilterObject> NewFilter() {
        return std::make_unique<TFilterObject>(&FMainForm, QStringList{});
    }
    template <typename T> static T* Panel(const TFilterObject& doc, const char* column) {
        auto* panel = dynamic_cast<T*>(doc.FilterFm()->FindPanel(column));
        EXPECT_NE(panel, nullptr) << column;
        return panel;
    }
    static void Use(const TFilterObject& doc, const char* column, TFilterUsage usage) {
        TFilterValuePanel* panel = doc.FilterFm()->FindPanel(column);
        panel->SetUsage(usage);
        panel->UsageGroupClick();
    }
    static QTreeWidgetItem* Category(const TFilterObject& doc, const char* column) {
        return doc.FilterFm()->FindNode(column)->parent();
    }
    static std::string Selected(const TFilterObject& doc) {
        TFilterValuePanel* panel = TFilterFm::NodePanel(doc.FilterFm()->TreeView()->currentItem());
        return panel ? panel->ColumnName() : "";
    }

    QTemporaryDir FDir;
    QString FSavedSettings;
    QWidget FMainForm;
};

TEST_F(TFilterObjectTest, WritesTheDocumentedExampleByteForByte) {
    qb::SetSettingsFilePath(FDir.filePath("none.ini")); // no industries
    auto doc = NewFilter();
    Use(*doc, "CLOSINGPRICE", fuUseFilter);
    Panel<TRangePanel>(*doc, "CLOSINGPRICE")->SetMinimum(5);
    Panel<TRangePanel>(*doc, "CLOSINGPRICE")->SetMaximum(50);
    Use(*doc, "EXCHANGE", fuUseFilter);
    Panel<TChoicePanel>(*doc, "EXCHANGE")->SelectItem("NYSE");
    Panel<TChoicePanel>(*doc, "EXCHANGE")->SelectItem("NASDAQ");
    Use(*doc, "SYMBOL", fuDisplayOnly);
    Panel<TChoicePanelManualList>(*doc, "SYMBOL")->AppendItem("US:MSFT");
    for (const char* column : {"EXDIVIDENDDATE", "DIVIDENDDATE"}) {
        auto* dates = Panel<TDateRangePanel>(*doc, column);
        dates->SetMinimum(QDateTime(QDate(1900, 1, 1), QTime(10, 42, 7)));
        dates->SetMaximum(QDateTime(QDate(2999, 12, 31), QTime(10, 42, 7)));
    }
    Category(*doc, "CLOSINGPRICE")->setExpanded(true);
    Category(*doc, "EXCHANGE")->setExpanded(true);
    doc->FilterFm()->TreeView()->setCurrentItem(doc->FilterFm()->FindNode("EXCHANGE"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc->SaveToStream(buffer);
    EXPECT_EQ(buffer.data().toStdString(), ReadFixture("example_us.qbk"));
}

TEST_F(TFilterObjectTest, NewFilterRoundTripsToDefaults) {
    auto original = NewFilter();
    const std::string text = original->SaveToText();
    EXPECT_EQ(text.substr(0, 39), "[General]\r\nVersion=1\r\nSelectedNode=\r\n\r\n");

    auto loaded = NewFilter();
    loaded->LoadFromText(text);
    EXPECT_FALSE(loaded->Modified());
    EXPECT_EQ(Selected(*loaded), "ANALYSTRECOMMENDATION"); // the last field applied
    EXPECT_FALSE(loaded->FilterFm()->TreeView()->isHidden());
    for (TFilterValuePanel* panel : loaded->FilterFm()->Panels()) {
        EXPECT_EQ(panel->GetUsage(), fuNotUsed) << panel->ColumnName();
        EXPECT_FALSE(panel->Node()->parent()->isExpanded()) << panel->ColumnName();
    }
    loaded->FilterFm()->TreeView()->setCurrentItem(nullptr);
    EXPECT_EQ(loaded->SaveToText(), text);
}

// Categories stay open or closed as the file says, also in an editor on the
// screen and in one shown only later (a tab selected afterwards): selecting
// the file's field must not open its category, and the file saved unchanged
// reads the same.
TEST_F(TFilterObjectTest, CategoriesKeepTheStateTheFileGivesThem) {
    std::string text = NewFilter()->SaveToText(); // every category closed
    text.replace(text.find("SelectedNode=\r\n"), 15, "SelectedNode=EXCHANGE\r\n");
    std::string opened = text; // "Dividends" open, the rest closed
    for (const char* field : {"DIVIDENDYIELDASOFTRADEDATE", "DIVIDENDGROWTH5YEARPERCENT",
                              "EXDIVIDENDDATE", "DIVIDENDDATE"}) {
        const size_t at = opened.find("ParentExpanded=0", opened.find(std::string("[") + field));
        opened.replace(at, 16, "ParentExpanded=1");
    }
    for (bool dividendsOpen : {false, true}) {
        const std::string& file = dividendsOpen ? opened : text;
        for (bool shownFirst : {true, false}) {
            SCOPED_TRACE(shownFirst ? "shown while loading" : "shown after loading");
            auto doc = NewFilter();
            QWidget* panel = doc->GetPanel();
            panel->resize(800, 600);
            if (shownFirst)
                panel->show();
            doc->LoadFromText(file);
            panel->show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(doc->FilterFm()->TreeView()->isVisible());
            EXPECT_EQ(Selected(*doc), "EXCHANGE");
            EXPECT_EQ(Category(*doc, "EXCHANGE")->isExpanded(), false);
            EXPECT_EQ(Category(*doc, "DIVIDENDDATE")->isExpanded(), dividendsOpen);
            EXPECT_FALSE(doc->Modified());
            EXPECT_EQ(doc->SaveToText(), file);
        }
    }
}

// After a file fails part way the editor shows what was read before the
// failure: the tree again, the fields' usages, values and icons.
TEST_F(TFilterObjectTest, AFailedLoadShowsWhatWasReadBefore) {
    auto doc = NewFilter();
    QWidget* panel = doc->GetPanel();
    panel->resize(800, 600);
    panel->show();
    EXPECT_THROW(doc->LoadFromText(ReadFixture("filter_type_7.qbk")), Exception);
    QCoreApplication::processEvents();
    EXPECT_TRUE(doc->FilterFm()->TreeView()->isVisible());
    EXPECT_TRUE(doc->Modified());
    auto* closing = Panel<TRangePanel>(*doc, "CLOSINGPRICE");
    EXPECT_TRUE(closing->UsageButton(fuUseFilter)->isChecked());
    EXPECT_EQ(closing->MinEdit()->text(), "5");
    EXPECT_TRUE(closing->MinEdit()->isEnabled());
    EXPECT_EQ(TFilterFm::NodeImageIndex(closing->Node()), 0); // active
    EXPECT_EQ(TFilterFm::NodeImageIndex(Category(*doc, "CLOSINGPRICE")), 0);
    EXPECT_EQ(doc->FilterFm()->FrontPanel(), closing); // the last field read
    EXPECT_TRUE(Panel<TRangePanel>(*doc, "BETA")->UsageButton(fuNotUsed)->isChecked());
}

} // namespace
