#include "app/CommandShortcuts.h"

#include "app/QuillbrookForm.h"
#include "support/TranslateText.h"

#include <QAction>
#include <QTabBar>
#include <QToolButton>

const std::vector<TCommandShortcut>& TCommandShortcuts::Table() {
    static const std::vector<TCommandShortcut> table = {
        {"NewBtn", "New filter in a new tab", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {"OpenBtn", "Open a filter file in a new tab", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {"SaveBtn", "Save the filter", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {"SaveAsBtn",
         "Save the filter under a new name",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
        {"SearchBtn",
         "Find the stocks that match the filter on the chosen date",
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return)}},
        {"BacktestBtn", "How the filter would have done over past dates", {}},
        {"AboutBtn", "About Quillbrook", {}},
        {nullptr, "Close the filter's tab", {QKeySequence(Qt::CTRL | Qt::Key_W)}},
    };
    return table;
}

QString TCommandShortcuts::ToolTip(const TCommandShortcut& command) {
    QString text = TranslateText(QString::fromLatin1(command.ToolTip));
    QStringList keys;
    for (const QKeySequence& key : command.Keys)
        keys << key.toString(QKeySequence::NativeText);
    return keys.isEmpty() ? text : text + " (" + keys.join(QStringLiteral(", ")) + ")";
}

void TCommandShortcuts::Install(TQuillbrookForm& form) {
    for (const TCommandShortcut& command : Table()) {
        QToolButton* button =
            command.Button ? form.findChild<QToolButton*>(QString::fromLatin1(command.Button))
                           : nullptr;
        if (button)
            button->setToolTip(ToolTip(command));
        if (command.Keys.isEmpty())
            continue;
        auto* action = new QAction(TranslateText(QString::fromLatin1(command.ToolTip)), &form);
        action->setShortcuts(command.Keys);
        action->setShortcutContext(Qt::WindowShortcut);
        form.addAction(action);
        if (button) {
            QObject::connect(action, &QAction::triggered, button, &QToolButton::click);
        } else {
            QTabBar* tabs = form.TabBar;
            QObject::connect(action, &QAction::triggered, tabs, [tabs] {
                if (tabs->currentIndex() >= 0)
                    emit tabs->tabCloseRequested(tabs->currentIndex());
            });
        }
    }
}
