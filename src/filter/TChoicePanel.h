#pragma once
#include "filter/TFilterValuePanel.h"

#include <string>
#include <vector>

class QListWidget;

// A list of values: the field's fixed items of which any set can be
// selected, or (TChoicePanelManualList) the items the user typed.
class TChoicePanel : public TFilterValuePanel {
    Q_OBJECT
public:
    explicit TChoicePanel(const TPanelArgs& args);

    void EnableControls(TFilterUsage usage) override;
    void PanelResize(QObject* sender) override;

    QListWidget* ItemList() const { return FItemList; }

    // The list's texts (Windows-1252), in list order.
    int ItemCount() const;
    std::string Item(int index) const;
    const std::vector<std::string>& Items() const;
    // Choices only: the selection the filter holds.
    bool IsSelected(int index) const;
    void SetSelected(int index, bool selected);
    std::vector<std::string> SelectedItems() const;
    // Selects the first item equal to `text` without regard to case; false
    // when there is none.
    bool SelectItem(const std::string& text);
    // Index of the first item equal to `text` without regard to case, or -1.
    int IndexOfItem(const QString& text) const;

protected:
    void ShowValue() override;
    // The user changed the list's selection.
    virtual void SelectionChanged();

private:
    QListWidget* FItemList;
};
