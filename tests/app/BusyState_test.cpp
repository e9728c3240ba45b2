// The window while it waits for the service: disabled during a threaded call
// with the progress window moving, and both restored on every path.
#include "app/BusyState.h"
#include "app/ProgressWindow.h"
#include "app/StockService.h"

#include "common/tls/ScriptedTlsServer.h"
#include "support/Exception.h"
#include "xmlrpc/XrValues.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct TWindow {
    TWindow() {
        ProgressTimer.setInterval(100);
        QObject::connect(&ProgressTimer, &QTimer::timeout, &Window,
                         [this] { ProgressTimerTimer(ProgressWindow); });
    }
    QWidget Window;
    QWidget* ProgressWindow = nullptr;
    QTimer ProgressTimer;
};

} // namespace

TEST(BusyState, EndsWithTheWindowEnabledAndTheProgressGone) {
    for (const bool fails : {false, true}) {
        TWindow form;
        QPointer<QWidget> progress;
        try {
            TBusyState busy(&form.Window, form.ProgressWindow, &form.ProgressTimer);
            busy.ShowProgress("Sending query to server. Please wait...");
            busy.SetWindowEnabled(false);
            progress = form.ProgressWindow;
            ASSERT_FALSE(progress.isNull());
            EXPECT_FALSE(form.Window.isEnabled());
            EXPECT_TRUE(form.ProgressTimer.isActive());
            if (fails)
                throw Exception("Timed out.");
        } catch (const Exception&) {
        }
        EXPECT_TRUE(form.Window.isEnabled()) << fails;
        EXPECT_EQ(form.ProgressWindow, nullptr) << fails;
        EXPECT_FALSE(form.ProgressTimer.isActive()) << fails;
        // The full bar stays a moment, then the window frees itself.
        ASSERT_FALSE(progress.isNull());
        EXPECT_EQ(qobject_cast<TProgressWindow*>(progress)->Position(), TProgressWindow::Maximum);
        QTRY_VERIFY_WITH_TIMEOUT(progress.isNull(), 2000);
    }
}

// A threaded call of the service client through the state: the window is
// disabled and its timers run while the call thread waits for a slow answer.
TEST(BusyState, WaitKeepsTheWindowsTimersRunningUntilTheCallEnds) {
    TScriptedTlsServer server;
    server.SetScript({{TServerStep::Pause(450ms),
                       TServerStep::Send(TScriptedTlsServer::HttpAnswer(
                           "<?xml version=\"1.0\"?><methodResponse><params><param><value>"
                           "<i4>42</i4></value></param></params></methodResponse>"))}});
    TWindow form;
    form.Window.show();
    int disabledTicks = 0;
    QObject::connect(&form.ProgressTimer, &QTimer::timeout, &form.Window, [&] {
        if (!form.Window.isEnabled())
            ++disabledTicks;
    });
    TBusyState busy(&form.Window, form.ProgressWindow, &form.ProgressTimer);
    busy.ShowProgress("Sending query to server. Please wait...");
    auto* progress = qobject_cast<TProgressWindow*>(form.ProgressWindow);
    ASSERT_NE(progress, nullptr);
    const int before = progress->Position();

    TStockServiceClient client =
        TStockServiceClient::ForWindow(&busy, "127.0.0.1", server.Port(), {"demo", "demo"});
    TXrArray params;
    params.AddString("tok");
    const std::unique_ptr<TXrValue> result =
        client.CallInThread("StockService.GetStockInfoSites", params);

    auto* number = dynamic_cast<TXrInt4*>(result.get());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->Value, 42);
    EXPECT_GE(disabledTicks, 2);
    EXPECT_GE(progress->Position() - before, 2); // the bar moved while the call ran
    EXPECT_TRUE(form.Window.isEnabled());
    EXPECT_TRUE(progress->isEnabled());
}
