#include "filter/TChoicePanel.h"
#include "filter/TChoicePanelManualList.h"
#include "filter/TDatePicker.h"
#include "filter/TDateRangePanel.h"
#include "filter/TNumEdit.h"
#include "filter/TRangePanel.h"
#include "filter/TRelativePanel.h"
#include "model/FilterModel.h"
#include "support/AppEnvironment.h"
#include "support/Exception.h"
#include "support/Win1252.h"

#include "common/ui/ScriptedDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Panels on their own over a filter whose fields have one caption and a
// two-line description; counts the value changes the filter announces.
struct PanelFixture : ::testing::Test {
    static std::vector<TFieldDef> Fields() {
        qb::SetSettingsFilePath(QStringLiteral("/nonexistent/quillbrook.ini"));
        std::vector<TFieldDef> fields = TFieldCatalogue::ForEditor();
        for (TFieldDef& field : fields) {
            field.Caption = "Caption";
            field.Description = "Line one\rLine two";
        }
        return fields;
    }

    PanelFixture() {
        QObject::connect(&Filter, &TFilterModel::ValueChanged, [this](int) { ++Changes; });
    }

    TPanelArgs Args(const char* column) {
        TPanelArgs args;
        args.Parent = &Parent;
        args.Filter = &Filter;
        args.Field = Filter.IndexOf(column);
        EXPECT_GE(args.Field, 0) << column;
        return args;
    }

    QWidget Parent;
    const QTime Created{10, 42, 7};
    TFilterModel Filter{Fields(), Created};
    int Changes = 0;
};

using RangePanelTest = PanelFixture;

TEST_F(RangePanelTest, ValuesOutsideTheBoundsAreShownAsTheNearerBoundWithAllDigits) {
    struct Case {
        const char* column;
        double set;
        const char* shown;
    } cases[] = {
        {"CLOSINGPRICE", 12345678, "9999999"},
        {"PERCENTCHANGEFROMPREVIOUSDAY", -12345, "-9999"},
        {"SALESLASTANNUAL", 99999999999999, "9999999999999"},
        {"SALESLASTANNUAL", 9999999999998.5, "9999999999998.5"},
        {"BETA", 0.000123456789, "0.000123456789"},
        {"BETA", NAN, "-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TRangePanel panel(Args(c.column));
        panel.SetMinimum(c.set);
        panel.SetMaximum(c.set);
        EXPECT_EQ(panel.MinEdit()->text(), c.shown);
        EXPECT_EQ(panel.MaxEdit()->text(), c.shown);
        EXPECT_EQ(panel.Minimum(), panel.MinEdit()->Value());
    }
    EXPECT_EQ(TNumEdit::FormatValue(-10000), "-10000");
    EXPECT_EQ(TNumEdit::FormatValue(2.5), "2.5");
}

TEST_F(RangePanelTest, TypedValueIsBoundedAndShownAsHeldWhenEditingEnds) {
    TRangePanel panel(Args("CLOSINGPRICE"));
    panel.EnableControls(fuUseFilter);
    TNumEdit* edit = panel.MinEdit();
    edit->clear();
    QTest::keyClicks(edit, "12345678");
    EXPECT_EQ(panel.Minimum(), 9999999);
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), "9999999");

    edit->clear();
    QTest::keyClicks(edit, "12.75");
    EXPECT_EQ(panel.Minimum(), 12.75);
    QTest::keyClicks(edit, "x"); // refused by the edit
    EXPECT_EQ(edit->text(), "12.75");
    EXPECT_GT(Changes, 0);
    EXPECT_TRUE(Filter.Modified());
}

TEST_F(PanelFixture, DefaultsAndChangeNotification) {
    TRangePanel range(Args("CLOSINGPRICE"));
    TDateRangePanel dates(Args("EXDIVIDENDDATE"));
    TRelativePanel relative(Args("PRICE52WEEKLOW"));
    TChoicePanel choice(Args("EXCHANGE"));
    TChoicePanelManualList manual(Args("SYMBOL"));
    EXPECT_EQ(Changes, 0) << "construction notifies nothing";
    EXPECT_FALSE(Filter.Modified());

    EXPECT_EQ(range.MinEdit()->text(), "0");
    EXPECT_EQ(range.MaxEdit()->text(), "9999999");
    EXPECT_EQ(dates.MinDatePicker()->DateTime(), QDateTime(QDate(1900, 1, 1), Created));
    EXPECT_EQ(dates.MaxDatePicker()->DateTime(), QDateTime(QDate(2999, 12, 31), Created));
    EXPECT_EQ(relative.PercentEdit()->Value(), 5);
    EXPECT_FALSE(relative.HigherThan());
    EXPECT_EQ(relative.RelativeColumn(), "CLOSINGPRICE");
    EXPECT_EQ(relative.RelativeLabel()->text(), "Lower than Closing price by");
    EXPECT_EQ(choice.ItemList()->count(), 6);
    EXPECT_EQ(choice.ItemList()->item(5)->text(), "TSX-V");
    EXPECT_TRUE(choice.ItemList()->selectedItems().isEmpty());
    EXPECT_EQ(manual.ItemList()->count(), 0);
    for (TFilterValuePanel* panel :
         std::initializer_list<TFilterValuePanel*>{&range, &dates, &relative, &choice, &manual}) {
        EXPECT_EQ(panel->GetUsage(), fuNotUsed);
        EXPECT_TRUE(panel->isHidden());
        EXPECT_EQ(panel->UsageGroup()->title(), "Filter usage");
        EXPECT_EQ(panel->TitleLabel()->text(), "Caption");
    }
    EXPECT_EQ(range.DescriptionArea()->toPlainText(), "Line one\nLine two");
    EXPECT_EQ(choice.DescriptionArea()->toPlainText(),
              "Use Ctrl-Left click to select multiple items.\n\nLine one\nLine two");
    EXPECT_EQ(manual.DescriptionArea()->toPlainText(),
              "Right-click in the list below to add or remove items.\n\nLine one\nLine two");

    // Every value control reports each change to the filter, which shows it.
    range.MinEdit()->SetValue(1);
    range.MaxEdit()->SetValue(2);
    dates.MinDatePicker()->SetDate(QDate(2000, 1, 1));
    dates.MaxDatePicker()->SetDate(QDate(2001, 1, 1));
    relative.PercentEdit()->SetValue(7);
    choice.ItemList()->item(1)->setSelected(true);
    EXPECT_EQ(Changes, 6);
    EXPECT_EQ(range.Minimum(), 1);
    EXPECT_EQ(dates.Minimum(), QDateTime(QDate(2000, 1, 1), Created)); // its time of day kept
    EXPECT_EQ(relative.Percentage(), 7);
    EXPECT_EQ(choice.SelectedItems(), std::vector<std::string>{"AMEX"});
    EXPECT_TRUE(Filter.Modified());
    range.MinEdit()->SetValue(1); // no change, no notification
    EXPECT_EQ(Changes, 6);

    // What changes in the filter is shown.
    Filter.SetMaximum(Filter.IndexOf("CLOSINGPRICE"), 42.5);
    Filter.SetMaximumDate(Filter.IndexOf("EXDIVIDENDDATE"),
                          QDateTime(QDate(2010, 5, 6), QTime(8, 0)));
    Filter.SetSelected(Filter.IndexOf("EXCHANGE"), 1, false);
    Filter.SelectItem(Filter.IndexOf("EXCHANGE"), "tsx");
    Filter.AppendItem(Filter.IndexOf("SYMBOL"), "us:ibm");
    EXPECT_EQ(range.MaxEdit()->text(), "42.5");
    EXPECT_EQ(dates.MaxDatePicker()->DateTime(), QDateTime(QDate(2010, 5, 6), QTime(8, 0)));
    QStringList selected;
    for (QListWidgetItem* item : choice.ItemList()->selectedItems())
        selected << item->text();
    EXPECT_EQ(selected, QStringList{"TSX"});
    ASSERT_EQ(manual.ItemList()->count(), 1);
    EXPECT_EQ(manual.ItemList()->item(0)->text(), "us:ibm");
}

TEST_F(PanelFixture, DatesOutsideTheBoundsAreRefusedAndTheControlKeepsItsDate) {
    TDateRangePanel dates(Args("EXDIVIDENDDATE"));
    EXPECT_THROW(dates.SetMaximum(QDateTime(QDate(3000, 1, 1), QTime(0, 0))), Exception);
    EXPECT_EQ(dates.MaxDatePicker()->date(), QDate(2999, 12, 31));
    EXPECT_EQ(dates.MaxDatePicker()->maximumDate(), QDate(2999, 12, 31));
    EXPECT_EQ(dates.MinDatePicker()->minimumDate(), QDate(1900, 1, 1));
}

TEST_F(PanelFixture, EnablingFollowsTheUsage) {
    TRangePanel range(Args("BETA"));
    TDateRangePanel dates(Args("DIVIDENDDATE"));
    TRelativePanel relative(Args("PRICE52WEEKHIGH"));
    TChoicePanel choice(Args("EXCHANGE"));
    TChoicePanelManualList manual(Args("SYMBOL"));
    struct Kind {
        TFilterValuePanel* panel;
        std::vector<QWidget*> values;
    } kinds[] = {
        {&range, {range.MinEdit(), range.MaxEdit()}},
        {&dates, {dates.MinDatePicker(), dates.MaxDatePicker()}},
        {&relative, {relative.PercentEdit()}},
        {&choice, {choice.ItemList()}},
        {&manual, {manual.ItemList()}},
    };
    range.SetMinimum(3);
    for (TFilterUsage usage : {fuUseFilter, fuDisplayOnly, fuNotUsed, fuUseFilter}) {
        for (const Kind& kind : kinds) {
            kind.panel->SetUsage(usage);
            kind.panel->UsageGroupClick();
            SCOPED_TRACE(kind.panel->ColumnName() + " usage " + std::to_string(usage));
            EXPECT_EQ(kind.panel->GetUsage(), usage);
            EXPECT_EQ(kind.panel->TitleLabel()->isEnabledTo(&Parent), usage != fuNotUsed);
            EXPECT_TRUE(kind.panel->UsageGroup()->isEnabledTo(&Parent));
            EXPECT_TRUE(kind.panel->DescriptionArea()->isEnabledTo(&Parent));
            for (QWidget* value : kind.values)
                EXPECT_EQ(value->isEnabledTo(&Parent), usage == fuUseFilter);
            for (QLabel* label : kind.panel->LeftColumn()->findChildren<QLabel*>()) {
                if (label != kind.panel->TitleLabel()) {
                    EXPECT_TRUE(label->isEnabledTo(&Parent)) << label->text().toStdString();
                }
            }
        }
    }
    EXPECT_EQ(range.Minimum(), 3) << "greying keeps the values";
}

// The manual list with scripted input dialogs.
struct ManualListTest : PanelFixture {
    TScriptedDialogs Dialogs;
    std::unique_ptr<TChoicePanelManualList> Panel;

    void SetUp() override {
        Panel = std::make_unique<TChoicePanelManualList>(Args("SYMBOL"));
        Panel->SetUsage(fuUseFilter);
        Panel->UsageGroupClick();
    }
    void Clear() {
        while (Panel->ItemCount() > 0)
            Filter.RemoveItem(Panel->Field(), 0);
    }
    void Add(const QString& typed, bool refused = false) {
        Dialogs.ExpectInputQuery(true, typed);
        if (refused)
            Dialogs.ExpectInformation();
        Panel->AddItemClick();
    }
};

TEST_F(ManualListTest, SymbolInputs) {
    struct Case {
        QString typed;
        bool accepted;
        QString stored;
    } cases[] = {
        {"us:msft", true, "US:MSFT"},
        {"us::MSFT", true, "US::MSFT"},
        {" ca:pca", true, " CA:PCA"},
        {":MSFT", false, {}},
        {"us:", false, {}},
        {"MSFT", false, {}},
        {"ca:a:b", false, {}},
        {"", false, {}},
        {"us:ms\nft", false, {}},
        // Upper case only where Windows-1252 holds it: "µ" would become a
        // Greek "Μ" and then "?"; "ß" has no single upper-case letter.
        {QStringLiteral("de:µab"), true, QStringLiteral("DE:µAB")},
        {QStringLiteral("fr:éclairÿ"), true, QStringLiteral("FR:ÉCLAIRŸ")},
        {QStringLiteral("de:straße"), true, QStringLiteral("DE:STRAßE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Clear();
        Add(c.typed, !c.accepted);
        Dialogs.VerifyAllShown();
        if (c.accepted) {
            EXPECT_EQ(Panel->Items(), std::vector<std::string>{qb::ToAnsi(c.stored)});
            EXPECT_EQ(Panel->ItemList()->item(0)->text(), c.stored);
        } else {
            EXPECT_EQ(Panel->ItemCount(), 0);
            EXPECT_EQ(Dialogs.LastMessage().Text,
                      "Symbol must be specified as Country:Symbol\rFor example, us:MSFT.");
        }
    }
}

TEST_F(ManualListTest, DuplicatesAndCancelAddNothingSilently) {
    Add("us:msft");
    Add("US:MSFT");
    Add("Us:Msft");
    Dialogs.ExpectInputQuery(false, "ca:pca");
    Panel->AddItemClick();
    Dialogs.VerifyAllShown();
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(Panel->Items(), std::vector<std::string>{"US:MSFT"});
}

TEST_F(ManualListTest, RemovesOnlyTheFocusedItem) {
    for (const char* symbol : {"us:a", "us:b", "us:c"})
        Add(symbol);
    QListWidget* list = Panel->ItemList();
    list->setCurrentRow(1);
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    Panel->RemoveItemClick();
    EXPECT_EQ(Panel->Items(), (std::vector<std::string>{"US:A", "US:C"}));

    Clear();
    ASSERT_EQ(list->count(), 0);
    QTest::keyClick(list, Qt::Key_Delete); // empty list: nothing happens
    EXPECT_EQ(Panel->ItemCount(), 0);
}

TEST_F(ManualListTest, KeysAndMenuEditTheList) {
    QListWidget* list = Panel->ItemList();
    Dialogs.ExpectInputQuery(true, "us:ibm");
    QTest::keyClick(list, Qt::Key_Insert);
    Dialogs.VerifyAllShown();
    ASSERT_EQ(Panel->Items(), std::vector<std::string>{"US:IBM"});
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Panel->ItemCount(), 0);

    const QList<QAction*> actions = Panel->PopupMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Add");
    EXPECT_EQ(actions[1]->text(), "Remove");
    Dialogs.ExpectInputQuery(true, "us:t");
    actions[0]->trigger();
    list->setCurrentRow(0);
    actions[1]->trigger();
    EXPECT_EQ(Panel->ItemCount(), 0);
}

TEST_F(ManualListTest, DisabledListCannotBeEditedByAnyPath) {
    Add("us:msft");
    Panel->ItemList()->setCurrentRow(0);
    for (TFilterUsage usage : {fuDisplayOnly, fuNotUsed}) {
        Panel->SetUsage(usage);
        Panel->UsageGroupClick();
        QTest::keyClick(Panel->ItemList(), Qt::Key_Insert);
        QTest::keyClick(Panel->ItemList(), Qt::Key_Delete);
        Panel->AddItemClick();
        Panel->RemoveItemClick();
        for (QAction* action : Panel->PopupMenu()->actions())
            action->trigger();
        emit Panel->ItemList()->customContextMenuRequested(QPoint(1, 1));
        EXPECT_FALSE(Panel->PopupMenu()->isVisible());
    }
    EXPECT_TRUE(Dialogs.Messages.empty()); // no input dialog was asked for either
    EXPECT_EQ(Panel->Items(), std::vector<std::string>{"US:MSFT"});
}

TEST_F(ManualListTest, FileItemsAreTakenAsTheyAre) {
    Panel->AppendItem("us:ibm");
    Panel->AppendItem("us:ibm");
    EXPECT_EQ(Panel->Items(), (std::vector<std::string>{"us:ibm", "us:ibm"}));
}

} // namespace
