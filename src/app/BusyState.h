#pragma once
// The main window while it waits for the stock service.  During a search the
// progress window shows (ShowProgress .. HideProgress); during each threaded
// call the window is disabled and Wait lets the window's own event loop run
// (painting, ProgressTimer) until the call thread is done, so no handler
// pumps messages itself.  When the state ends the progress window goes and
// the window is enabled again, on every path.
//
// Wait holds the one local event loop of the program: the service client's
// callers (a search, the "View on" look-up, the start-up fetch of the site
// names) take the answer as a return value, so the user-interface thread
// waits for it there.
#include <QPointer>
#include <QWidget>

class QString;
class QTimer;
class TRpcCallThread;

class TBusyState {
public:
    // Without a progress window (a call that shows none).  `window` may be null.
    explicit TBusyState(QWidget* window);
    // With the window's progress window reference and its ProgressTimer.
    TBusyState(QWidget* window, QWidget*& progressWindow, QTimer* progressTimer);
    ~TBusyState();
    TBusyState(const TBusyState&) = delete;
    TBusyState& operator=(const TBusyState&) = delete;

    // ShowProgress / HideProgress on the window's progress window; nothing
    // without one.
    void ShowProgress(const QString& text);
    void HideProgress();

    // Disables (false) or enables (true) the window; a window this state
    // disabled is enabled again when it ends.
    void SetWindowEnabled(bool enabled);

    // Returns once `thread` has terminated: a local event loop runs meanwhile
    // and a 50 ms timer looks at the thread's flag.  Should the loop be told
    // to quit earlier (the application quitting), it returns early and the
    // caller blocks for the rest of the call.
    void Wait(const TRpcCallThread& thread);

private:
    QPointer<QWidget> FWindow;
    QWidget** FProgressWindow = nullptr;
    QTimer* FProgressTimer = nullptr;
    bool FDisabled = false;
};
