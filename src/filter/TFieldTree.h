#pragma once
// The tree of categories and fields of a filter editor.  Bringing a field
// into view never expands its category: which categories are open is the
// user's choice and is saved with the filter, so a field selected in a
// closed category (by opening a file, or while the tree is hidden and shown
// later) brings its category's node into view instead.
#include <QTreeWidget>

class TFieldTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
};
