#include "app/ProgressWindow.h"

#include "support/TranslateText.h"

#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TProgressWindow::TProgressWindow(const QString& text, QWidget* owner)
    // Not a child of the owner: the owner is disabled while the search runs,
    // and a disabled widget disables (and greys) its child windows too.  It
    // stays above the owner as its transient window instead.
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FOwner(owner) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(TranslateText(QStringLiteral("Quillbrook")));
    setWindowModality(Qt::NonModal);
    auto* layout = new QVBoxLayout(this);
    FLabel = new QLabel(text, this);
    FBar = new QProgressBar(this);
    FBar->setRange(Minimum, Maximum);
    FBar->setValue(Minimum);
    FBar->setTextVisible(false); // a smooth bar, no percentage
    layout->addWidget(FLabel);
    layout->addWidget(FBar);
    setFixedWidth(320);
    if (owner) {
        // Freed with its owner, as a child window would be.
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
        setFont(owner->font());
    }
}

void TProgressWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!FOwner)
        return;
    QWidget* ownerWindow = FOwner->window();
    if (ownerWindow->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(ownerWindow->windowHandle());
    if (ownerWindow->isVisible())
        move(ownerWindow->frameGeometry().center() - rect().center());
}

int TProgressWindow::Position() const {
    return FBar->value();
}

void TProgressWindow::SetPosition(int position) {
    FBar->setValue(position);
}

QString TProgressWindow::Text() const {
    return FLabel->text();
}

void TProgressWindow::Step() {
    const int position = Position();
    if (FDirectionUp) {
        if (position < Maximum)
            SetPosition(position + 1);
        else
            FDirectionUp = false;
    } else {
        if (position > Minimum)
            SetPosition(position - 1);
        else
            FDirectionUp = true;
    }
}

void ShowProgress(QWidget*& progressWindow, QTimer* progressTimer, QWidget* owner,
                  const QString& text) {
    HideProgress(progressWindow, progressTimer);
    auto* window = new TProgressWindow(text, owner);
    window->show();
    progressWindow = window;
    ProgressTimerTimer(progressWindow);
    if (progressTimer)
        progressTimer->start();
}

void ProgressTimerTimer(QWidget* progressWindow) {
    auto* window = qobject_cast<TProgressWindow*>(progressWindow);
    if (!window)
        return;
    window->Step();
}

void HideProgress(QWidget*& progressWindow, QTimer* progressTimer) {
    auto* window = qobject_cast<TProgressWindow*>(progressWindow);
    if (!window)
        return;
    progressWindow = nullptr;
    if (progressTimer)
        progressTimer->stop();
    // The full bar stays up for 50 ms while the event loop paints it; the
    // window then goes on its own (or with its owner, should that go first).
    window->SetPosition(TProgressWindow::Maximum);
    QTimer::singleShot(50, window, &QObject::deleteLater);
}
