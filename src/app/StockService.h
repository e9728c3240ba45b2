#pragma once
// The stock service as the application uses it: every operation opens a
// session, makes one call with the token first, and closes the session.
// Not tied to the main window: disabling the window and waiting for a
// threaded call are hooks (a TBusyState's for the window), so a command-line
// tool can use it as well.  Failures are shown through ShowErrorBox where the
// operation says so.
#include "app/Account.h"
#include "app/TlsSettings.h"
#include "protocol/ServiceResult.h"
#include "search/ServiceSession.h"
#include "xmlrpc/RpcCallThread.h"
#include "xmlrpc/Transport.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBusyState;
class TXrArray;
class TXrStruct;
class TXrValue;

class TStockServiceClient {
public:
    // One remote call.  `threaded`: run on the call thread while the caller
    // waits with WaitForCall (everything but opening and closing sessions).
    // Tests replace it.
    using TRemoteCall = std::function<std::unique_ptr<TXrValue>(
        const std::string& method, const TXrArray& params, bool threaded)>;

    TStockServiceClient(std::string serverHost, int serverPort, TAccount account);

    // For the main window: `busy` (may be null) disables the window during
    // threaded calls and runs the event loop meanwhile; it must outlive the
    // client's calls.  Server, account and transport security from the
    // settings file.
    static TStockServiceClient ForWindow(TBusyState* busy, const QString& settingsFile);
    // Server and account as given; the transport security from the settings
    // file in use (qb::SettingsFilePath()).
    static TStockServiceClient ForWindow(TBusyState* busy, std::string serverHost, int serverPort,
                                         TAccount account);

    std::string ServerHost;
    int ServerPort;
    TAccount Account;
    TTransportLimits Limits = DefaultTransportLimits();
    // Checked at each call: an unknown mode fails the call (ETlsSetupError),
    // it never falls back to anonymous.  Default: anonymous.
    TTlsSettings Tls;
    std::string SettingsProblem; // non-empty: every call fails with it (TServerSettings::Problem)
    std::function<void(bool enabled)> SetWindowEnabled; // may be empty
    TCallWait WaitForCall;                              // may be empty: the calling thread blocks
    TRemoteCall RemoteCall; // empty: RpcCall / RpcCallInThread with the fields above

    // The token, or empty when no session could be opened; a failure has then
    // been shown ("Make sure you are currently connected to the Internet" for
    // transport errors, "Unable to open session with server" otherwise).
    std::string OpenSession();
    // Shows any failure; never fails itself.
    void CloseSession(const std::string& token);
    // OpenSession as an object: its calls are threaded calls (CallInThread)
    // and it closes itself (CloseSession).  Nothing when no session could be
    // opened.  The client must outlive it.
    std::optional<TServiceSession> OpenServiceSession();

    // A threaded call; `params` start with the session token.  The window is
    // disabled exactly while the call runs.  What the call raised is raised
    // as it was (a transport failure as ETransportError, a fault as
    // ERpcFault).  The caller owns the result.
    std::unique_ptr<TXrValue> CallInThread(const std::string& method, const TXrArray& params);

    // Runs `method` in a session of its own: `addParams` adds the method's
    // parameters after the token, `use` gets the result.  False when no
    // session could be opened.  Errors pass on after the session is closed.
    bool CallInSession(const std::string& method,
                       const std::function<void(TXrArray& params)>& addParams,
                       const std::function<void(TXrValue& result)>& use);

    // The information-site names; nothing on any failure (only OpenSession
    // and CloseSession show theirs).
    std::optional<std::vector<std::string>> GetStockInfoSites();
    // The information address of a stock; empty on failure, which is shown.
    std::string GetStockInfoURL(const std::string& country, const std::string& symbol,
                                const std::string& exchange, const std::string& siteName);

private:
    std::unique_ptr<TXrValue> Call(const std::string& method, const TXrArray& params,
                                   bool threaded);
    std::uint16_t Port16() const;
};
