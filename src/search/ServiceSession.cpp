#include "search/ServiceSession.h"

#include "support/Require.h"
#include "xmlrpc/XrValues.h"

TServiceSession::TServiceSession(std::string token, TCall call, TClose close)
    : FToken(std::move(token)), FCall(std::move(call)), FClose(std::move(close)) {
    Require(static_cast<bool>(FCall), "A session needs a way to call the service");
}

TServiceSession::~TServiceSession() {
    Close();
}

TServiceSession::TServiceSession(TServiceSession&& other) noexcept
    : FToken(std::move(other.FToken)), FCall(std::move(other.FCall)),
      FClose(std::move(other.FClose)), FOpen(other.FOpen) {
    other.FOpen = false;
}

std::unique_ptr<TXrValue>
TServiceSession::Call(const std::string& method,
                      const std::function<void(TXrArray& params)>& addParams) {
    Require(FOpen, "The session is closed");
    TXrArray params;
    params.AddString(FToken);
    if (addParams)
        addParams(params);
    return FCall(method, params);
}

void TServiceSession::Close() noexcept {
    if (!FOpen)
        return;
    FOpen = false;
    if (FClose) {
        try {
            FClose(FToken);
        } catch (...) {
            // Closing is the last word of a session: nothing is left to undo.
        }
    }
}
