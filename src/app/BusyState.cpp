#include "app/BusyState.h"

#include "app/ProgressWindow.h"
#include "xmlrpc/RpcCallThread.h"

#include <QEventLoop>
#include <QTimer>

TBusyState::TBusyState(QWidget* window) : FWindow(window) {}

TBusyState::TBusyState(QWidget* window, QWidget*& progressWindow, QTimer* progressTimer)
    : FWindow(window), FProgressWindow(&progressWindow), FProgressTimer(progressTimer) {}

TBusyState::~TBusyState() {
    HideProgress();
    if (FDisabled)
        SetWindowEnabled(true);
}

void TBusyState::ShowProgress(const QString& text) {
    if (FProgressWindow)
        ::ShowProgress(*FProgressWindow, FProgressTimer, FWindow, text);
}

void TBusyState::HideProgress() {
    if (FProgressWindow)
        ::HideProgress(*FProgressWindow, FProgressTimer);
}

void TBusyState::SetWindowEnabled(bool enabled) {
    FDisabled = !enabled;
    if (FWindow)
        FWindow->setEnabled(enabled);
}

void TBusyState::Wait(const TRpcCallThread& thread) {
    if (thread.Terminated())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (thread.Terminated())
            loop.quit();
    });
    poll.start();
    loop.exec();
}
