#pragma once
// The criterion panel of one field of a filter: its title, its usage in the
// filter and the help text; the subclasses add the values of the field's
// kind.  A panel shows and edits its field in the filter model: what the
// user changes goes into the model, what changes in the model is shown.
#include "model/FilterModel.h"

#include <QFrame>
#include <QString>

#include <string>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTextEdit;
class QTreeWidgetItem;
class TFilterFm;

// What every panel is built from.  The caption and the description are the
// field's, translated; "\r" in the description separates lines.
struct TPanelArgs {
    QWidget* Parent = nullptr;
    TFilterFm* FilterFm = nullptr; // may be null for a panel on its own
    TFilterModel* Filter = nullptr;
    int Field = -1;
    QTreeWidgetItem* Node = nullptr;
};

class TFilterValuePanel : public QFrame {
    Q_OBJECT
public:
    ~TFilterValuePanel() override;

    TPanelKind Kind() const { return Def().Kind; }

    TFilterFm* FilterFm() const { return FFilterFm; }
    TFilterModel& Filter() const { return *FFilter; }
    int Field() const { return FField; }
    const TFieldDef& Def() const { return FFilter->Field(FField); }
    QTreeWidgetItem* Node() const { return FNode; }
    void SetNode(QTreeWidgetItem* node) { FNode = node; }
    const std::string& ColumnName() const { return Def().ColumnName; }

    QString GetCaption() const;
    TFilterUsage GetUsage() const;
    // Selects the usage item only; the caller runs UsageGroupClick after it.
    void SetUsage(TFilterUsage usage);
    // The usage group's reaction: the selected usage goes into the filter,
    // which sets Modified; the icons and the enabling follow.  Idempotent.
    void UsageGroupClick();

    virtual void EnableControls(TFilterUsage usage);
    virtual void PanelResize(QObject* sender);

    QWidget* LeftColumn() const { return FLeftColumn; }
    QLabel* TitleLabel() const { return FTitleLabel; }
    QGroupBox* UsageGroup() const { return FUsageGroup; }
    QRadioButton* UsageButton(TFilterUsage usage) const;
    QTextEdit* DescriptionArea() const { return FDescription; }
    void SetDescription(const QString& text);

protected:
    // Width of the left column of the panels with one value per line.
    static constexpr int NarrowColumnWidth = 193;

    TFilterValuePanel(const TPanelArgs& args, int leftColumnWidth);
    // The field's translated texts.
    QString Caption() const;
    QString Description() const;
    // Shows the field's values; called at the end of each subclass's
    // construction and whenever the values change in the filter.  Changes of
    // the controls made here are not taken for the user's.
    virtual void ShowValue() = 0;
    // Whether a control's change comes from ShowValue rather than the user.
    bool Showing() const { return FShowing; }
    // The usage (with the enabling) and the values, as the filter holds them.
    void ShowField();
    // The "Arial" font that value labels use.
    QFont LabelFont() const;
    // A value label in the left column, at the column's left margin.
    QLabel* AddColumnLabel(const QString& text, int top);
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowUsage();
    void ShowAll();

    TFilterFm* FFilterFm;
    TFilterModel* FFilter;
    int FField;
    QTreeWidgetItem* FNode;
    bool FShowing = false;
    QWidget* FLeftColumn;
    QLabel* FTitleLabel;
    QGroupBox* FUsageGroup;
    QButtonGroup* FUsageButtons;
    QTextEdit* FDescription;
};
