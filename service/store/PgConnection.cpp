#include "service/store/PgConnection.h"

#include "support/Exception.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// libpq's messages run over several lines, with tabs.
std::string OneLine(const char* message) {
    std::string line;
    bool gap = false;
    for (const char* c = message ? message : ""; *c; ++c) {
        if (*c == '\n' || *c == '\r' || *c == '\t' || *c == ' ') {
            gap = !line.empty();
            continue;
        }
        if (gap)
            line += ' ';
        gap = false;
        line += *c;
    }
    return line.empty() ? "no message" : line;
}

std::string ParamText(const TSqlParam& param) {
    char text[64];
    if (const double* d = std::get_if<double>(&param)) {
        // The shortest text that reads back as the same double.
        auto [end, ec] = std::to_chars(text, text + sizeof text, *d);
        return std::string(text, end);
    }
    if (const long long* i = std::get_if<long long>(&param)) {
        auto [end, ec] = std::to_chars(text, text + sizeof text, *i);
        return std::string(text, end);
    }
    const std::string& value = std::get<std::string>(param);
    if (value.find('\0') != std::string::npos)
        throw Exception("PostgreSQL cannot take a text holding a NUL character");
    return value;
}

} // namespace

bool IsPostgresUri(std::string_view database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::string RedactedUri(std::string_view uri) {
    auto scheme = uri.find("://");
    if (scheme == std::string_view::npos)
        return std::string(uri);
    auto authorityEnd = uri.find_first_of("/?", scheme + 3);
    auto at = uri.rfind('@', authorityEnd == std::string_view::npos ? uri.size() : authorityEnd);
    std::string text(uri);
    if (at != std::string_view::npos && at > scheme) {
        auto colon = uri.find(':', scheme + 3);
        if (colon != std::string_view::npos && colon < at)
            text.replace(colon, at - colon, ":***");
    }
    // A password may also come as a parameter.
    auto param = text.find("password=");
    if (param != std::string::npos && param > 0 &&
        (text[param - 1] == '?' || text[param - 1] == '&')) {
        auto end = text.find('&', param);
        text.replace(param, (end == std::string::npos ? text.size() : end) - param, "password=***");
    }
    return text;
}

TPgResult::~TPgResult() {
    PQclear(FResult);
}

int TPgResult::Rows() const {
    return PQntuples(FResult);
}

bool TPgResult::IsNull(int row, int column) const {
    return PQgetisnull(FResult, row, column) != 0;
}

std::string TPgResult::Text(int row, int column) const {
    return std::string(PQgetvalue(FResult, row, column),
                       static_cast<std::size_t>(PQgetlength(FResult, row, column)));
}

double TPgResult::Double(int row, int column) const {
    const char* text = PQgetvalue(FResult, row, column);
    const char* end = text + PQgetlength(FResult, row, column);
    double value = 0;
    // The server writes every double in the shortest form that reads back
    // exactly ("Infinity" and "NaN" included), so the value is the stored one.
    auto [stop, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || stop != end)
        throw Exception("PostgreSQL sent " + std::string(text, end) + " for a number");
    return value;
}

long long TPgResult::Int(int row, int column) const {
    const char* text = PQgetvalue(FResult, row, column);
    const char* end = text + PQgetlength(FResult, row, column);
    long long value = 0;
    auto [stop, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || stop != end)
        throw Exception("PostgreSQL sent " + std::string(text, end) + " for an integer");
    return value;
}

long long TPgResult::Affected() const {
    const char* text = PQcmdTuples(FResult);
    return text && *text ? std::atoll(text) : 0;
}

TPgConnection::TPgConnection(const std::string& uri, std::chrono::milliseconds statementTimeout)
    : FName(RedactedUri(uri)), FTimeout(statementTimeout) {
    // The URI may set its own connect time-out; the encoding is always ours,
    // since texts go in and out as UTF-8 bytes.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding",
                              nullptr};
    const char* values[] = {"5", "quillbrook-service", uri.c_str(), "UTF8", nullptr};
    FConn = PQconnectdbParams(keywords, values, 1);
    if (!FConn)
        throw Exception("Cannot connect to PostgreSQL database " + FName + ": out of memory");
    if (PQstatus(FConn) != CONNECTION_OK) {
        std::string message = LastError();
        PQfinish(FConn);
        FConn = nullptr;
        throw Exception("Cannot connect to PostgreSQL database " + FName + ": " + message);
    }
    try {
        if (PQsetnonblocking(FConn, 1) != 0)
            throw Exception("Cannot use PostgreSQL database " + FName + ": " + LastError());
        // Numbers come back in their shortest exact form, dates as ISO text;
        // notices (a table to drop that is not there) are no news.
        Exec("SELECT set_config('statement_timeout', $1, false), "
             "set_config('extra_float_digits', '3', false), set_config('DateStyle', 'ISO', false), "
             "set_config('client_min_messages', 'warning', false)",
             {static_cast<long long>(FTimeout.count())});
    } catch (...) {
        PQfinish(FConn);
        throw;
    }
}

TPgConnection::~TPgConnection() {
    PQfinish(FConn);
}

bool TPgConnection::Broken() const {
    return FTimedOut || PQstatus(FConn) != CONNECTION_OK;
}

std::string TPgConnection::LastError() const {
    return OneLine(PQerrorMessage(FConn));
}

void TPgConnection::SetBlocking() {
    PQsetnonblocking(FConn, 0);
}

TPgResult TPgConnection::Exec(const std::string& sql, const std::vector<TSqlParam>& params) {
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const auto& param : params)
        texts.push_back(ParamText(param));
    std::vector<const char*> values;
    values.reserve(texts.size());
    for (const auto& text : texts)
        values.push_back(text.c_str());
    if (!PQsendQueryParams(FConn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0))
        throw Exception("PostgreSQL: " + LastError());
    return Await();
}

void TPgConnection::Script(const std::string& sql) {
    if (!PQsendQuery(FConn, sql.c_str()))
        throw Exception("PostgreSQL: " + LastError());
    Await();
}

void TPgConnection::WaitForSocket(bool write, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        int wait = -1;
        if (FTimeout.count() > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd socket{PQsocket(FConn), static_cast<short>(POLLIN | (write ? POLLOUT : 0)), 0};
        int ready = ::poll(&socket, 1, wait);
        if (ready > 0)
            return;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            FTimedOut = true;
            throw Exception("PostgreSQL database " + FName + " did not answer within " +
                            std::to_string(FTimeout.count()) + " ms");
        }
        throw Exception(std::string("PostgreSQL: waiting for the server failed: ") +
                        std::strerror(errno));
    }
}

TPgResult TPgConnection::Await() {
    // The server's own time-out comes first; this one is for a server that
    // can no longer say anything.
    const auto deadline = std::chrono::steady_clock::now() + FTimeout + std::chrono::seconds(2);
    for (;;) {
        int flushed = PQflush(FConn);
        if (flushed == 0)
            break;
        if (flushed < 0)
            throw Exception("PostgreSQL: " + LastError());
        WaitForSocket(true, deadline);
        if (!PQconsumeInput(FConn))
            throw Exception("PostgreSQL: " + LastError());
    }
    pg_result* kept = nullptr;
    for (;;) {
        while (PQisBusy(FConn)) {
            WaitForSocket(false, deadline);
            if (!PQconsumeInput(FConn)) {
                PQclear(kept);
                throw Exception("PostgreSQL: " + LastError());
            }
        }
        pg_result* next = PQgetResult(FConn);
        if (!next)
            break;
        // The first failure counts; otherwise the last result.
        bool failed = kept && PQresultStatus(kept) != PGRES_COMMAND_OK &&
                      PQresultStatus(kept) != PGRES_TUPLES_OK;
        if (failed) {
            PQclear(next);
        } else {
            PQclear(kept);
            kept = next;
        }
    }
    if (!kept)
        throw Exception("PostgreSQL: " + LastError());
    TPgResult result(kept);
    ExecStatusType status = PQresultStatus(kept);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw Exception("PostgreSQL: " + OneLine(PQresultErrorMessage(kept)));
    return result;
}
