#pragma once
// An open session of the stock service.  Whoever opens one gives its token,
// how calls are made and how the session is closed; the session closes itself
// when it goes, on every path, exactly once.
#include <functional>
#include <memory>
#include <string>

class TXrArray;
class TXrValue;

class TServiceSession {
public:
    // One call: `params` start with the token.  Raises what the call raised.
    using TCall =
        std::function<std::unique_ptr<TXrValue>(const std::string& method, const TXrArray& params)>;
    // Closes the session of the token; never throws.
    using TClose = std::function<void(const std::string& token)>;

    TServiceSession(std::string token, TCall call, TClose close);
    ~TServiceSession();
    TServiceSession(TServiceSession&& other) noexcept;
    TServiceSession& operator=(TServiceSession&&) = delete;
    TServiceSession(const TServiceSession&) = delete;
    TServiceSession& operator=(const TServiceSession&) = delete;

    const std::string& Token() const { return FToken; }
    bool IsOpen() const { return FOpen; }

    // Calls `method` with the token and the parameters `addParams` adds after
    // it; the result as the call gave it (null included).
    std::unique_ptr<TXrValue> Call(const std::string& method,
                                   const std::function<void(TXrArray& params)>& addParams = {});
    // Closes now; later calls of Close do nothing.
    void Close() noexcept;

private:
    std::string FToken;
    TCall FCall;
    TClose FClose;
    bool FOpen = true;
};
