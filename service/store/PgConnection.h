#pragma once
// One PostgreSQL connection through libpq, used by one thread at a time.
// Statements are sent with their values bound (text form, so the server
// reads numbers exactly as written) and every wait for the server ends at a
// deadline: a server that stops answering fails the statement instead of
// holding the caller.  Failures throw Exception with the server's message;
// a connection whose link failed is Broken() and must be thrown away.
#include "service/store/SqlParam.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

// True for a postgresql:// or postgres:// connection URI.
bool IsPostgresUri(std::string_view database);
// The URI without its password, for messages and logs.
std::string RedactedUri(std::string_view uri);

class TPgResult {
public:
    explicit TPgResult(pg_result* result) : FResult(result) {}
    ~TPgResult();
    TPgResult(TPgResult&& other) noexcept : FResult(other.FResult) { other.FResult = nullptr; }
    TPgResult(const TPgResult&) = delete;
    TPgResult& operator=(const TPgResult&) = delete;
    TPgResult& operator=(TPgResult&&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    double Double(int row, int column) const;
    long long Int(int row, int column) const;
    long long Affected() const; // rows changed by INSERT, UPDATE or DELETE

private:
    pg_result* FResult;
};

class TPgConnection {
public:
    // Connects (libpq's connect_timeout, 5 s unless the URI says otherwise).
    // `statementTimeout`: the server cancels longer statements, and the wait
    // for an answer ends a little later; zero: no limit.
    TPgConnection(const std::string& uri, std::chrono::milliseconds statementTimeout);
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    TPgResult Exec(const std::string& sql, const std::vector<TSqlParam>& params = {});
    // Several statements in one text, without parameters.
    void Script(const std::string& sql);

    bool Broken() const;
    bool TimedOut() const { return FTimedOut; }
    // For COPY: switches the connection to blocking sends.
    void SetBlocking();
    pg_conn* Handle() const { return FConn; }
    // The server's last message on one line.
    std::string LastError() const;

private:
    TPgResult Await();
    void WaitForSocket(bool write, std::chrono::steady_clock::time_point deadline);

    pg_conn* FConn = nullptr;
    std::string FName; // the URI without its password
    std::chrono::milliseconds FTimeout;
    bool FTimedOut = false;
};
