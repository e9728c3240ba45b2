#include "filter/TChoicePanel.h"

#include "support/TranslateText.h"
#include "support/Win1252.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace {

constexpr int LeftColumnWidth = 248;

} // namespace

TChoicePanel::TChoicePanel(const TPanelArgs& args) : TFilterValuePanel(args, LeftColumnWidth) {
    QLabel* title = TitleLabel();
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title->setGeometry(6, 8, LeftColumnWidth - 9, 50);
    UsageGroup()->setGeometry(6, 42, 230, 75);

    FItemList = new QListWidget(LeftColumn());
    FItemList->setGeometry(6, 122, 230, 82);
    FItemList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FItemList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    SetDescription(TranslateText(QStringLiteral("Use Ctrl-Left click to select multiple items")) +
                   QStringLiteral(".\r\r") + Description());
    connect(FItemList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!Showing())
            SelectionChanged();
    });
    ShowField();
}

void TChoicePanel::EnableControls(TFilterUsage usage) {
    TFilterValuePanel::EnableControls(usage);
    FItemList->setEnabled(usage == fuUseFilter);
}

void TChoicePanel::PanelResize(QObject*) {
    FItemList->resize(FItemList->width(), std::max(0, height() - 125));
}

const std::vector<std::string>& TChoicePanel::Items() const {
    const TCriterionValue& value = Filter().Value(Field());
    if (const auto* manual = std::get_if<TManualListValue>(&value))
        return manual->Items;
    return std::get<TChoiceValue>(value).Items;
}

int TChoicePanel::ItemCount() const {
    return static_cast<int>(Items().size());
}

std::string TChoicePanel::Item(int index) const {
    return Items().at(static_cast<std::size_t>(index));
}

bool TChoicePanel::IsSelected(int index) const {
    return Filter().ValueAs<TChoiceValue>(Field()).Selected.at(static_cast<std::size_t>(index));
}

void TChoicePanel::SetSelected(int index, bool selected) {
    Filter().SetSelected(Field(), index, selected);
}

std::vector<std::string> TChoicePanel::SelectedItems() const {
    return Filter().ValueAs<TChoiceValue>(Field()).SelectedItems();
}

int TChoicePanel::IndexOfItem(const QString& text) const {
    const std::vector<std::string>& items = Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (qb::FromAnsi(items[i]).compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool TChoicePanel::SelectItem(const std::string& text) {
    return Filter().SelectItem(Field(), text);
}

void TChoicePanel::ShowValue() {
    const std::vector<std::string>& items = Items();
    const int count = static_cast<int>(items.size());
    auto shown = [&](int row, int item) {
        return FItemList->item(row)->text() == qb::FromAnsi(items[static_cast<std::size_t>(item)]);
    };
    // One item taken out goes from the list alone, so the rows around it
    // keep their focus and selection; items added at the end are added;
    // any other change shows the list anew.
    int kept = 0;
    while (kept < FItemList->count() && kept < count && shown(kept, kept))
        ++kept;
    if (FItemList->count() == count + 1) {
        bool rest = true;
        for (int row = kept + 1; rest && row < FItemList->count(); ++row)
            rest = shown(row, row - 1);
        if (rest) {
            delete FItemList->takeItem(kept);
            kept = count;
        }
    }
    if (kept < FItemList->count())
        FItemList->clear();
    QStringList added;
    for (std::size_t i = static_cast<std::size_t>(FItemList->count()); i < items.size(); ++i)
        added << qb::FromAnsi(items[i]);
    if (!added.isEmpty())
        FItemList->addItems(added);
    if (const auto* choice = std::get_if<TChoiceValue>(&Filter().Value(Field())))
        for (int i = 0; i < FItemList->count(); ++i)
            if (FItemList->item(i)->isSelected() != choice->Selected[static_cast<std::size_t>(i)])
                FItemList->item(i)->setSelected(choice->Selected[static_cast<std::size_t>(i)]);
}

void TChoicePanel::SelectionChanged() {
    std::vector<bool> selected(static_cast<std::size_t>(FItemList->count()));
    for (int i = 0; i < FItemList->count(); ++i)
        selected[static_cast<std::size_t>(i)] = FItemList->item(i)->isSelected();
    Filter().SetSelection(Field(), selected);
}
