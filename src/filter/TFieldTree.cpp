#include "filter/TFieldTree.h"

void TFieldTree::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The outermost closed node above the index is what can be seen of it.
    QModelIndex shown = index;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        if (!isExpanded(parent))
            shown = parent;
    QTreeWidget::scrollTo(shown, hint);
}
