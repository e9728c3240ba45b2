#pragma once
// The keyboard shortcuts of the main window's commands and the tooltips of
// its tool bar, which name them: one table for both, so that a tooltip never
// names a key that does nothing.
#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

class TQuillbrookForm;

struct TCommandShortcut {
    const char* Button;       // object name of the tool bar button; nullptr: none
    const char* ToolTip;      // what the command does, before translation
    QList<QKeySequence> Keys; // empty: none
};

class TCommandShortcuts {
public:
    // New, Open, Save, Save As, Get QUILLs, Backtest, About, and closing the selected
    // tab, which has no button.
    static const std::vector<TCommandShortcut>& Table();

    // The tooltip of a command: what it does, then its keys in brackets
    // ("Save the filter (Ctrl+S)").
    static QString ToolTip(const TCommandShortcut& command);

    // Gives the buttons their tooltips and the window its shortcuts.  A key
    // clicks its button, so it does nothing while the button is disabled;
    // Ctrl+W closes the selected tab as the tab's close button does, asking
    // about unsaved changes first.
    static void Install(TQuillbrookForm& form);
};
