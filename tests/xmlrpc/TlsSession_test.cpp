// Calls offer the TLS session of the call before to the same service; one
// that issues no tickets is talked to as before.  Each call still has its own
// connection and its one POST.
#include "xmlrpc/BuildRequest.h"
#include "xmlrpc/TlsSessionCache.h"
#include "xmlrpc/Transport.h"

#include "common/tls/ScriptedTlsServer.h"
#include "xmlrpc/XrValues.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <ctime>
#include <future>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kOk = "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param><value>"
                        "<string>tok-1</string></value></param></params></methodResponse>\r\n";

std::string OpenSession(std::uint16_t port) {
    TXrArray params;
    params.AddString("demo");
    auto result = RpcCall("127.0.0.1", port, true, "StockService.OpenSession", params);
    return dynamic_cast<TXrString&>(*result).Value;
}

TEST(TlsSessions, TheNextCallResumesWhereTheServiceIssuesTickets) {
    for (const bool tickets : {true, false}) {
        SCOPED_TRACE(tickets ? "tickets" : "no tickets");
        TTlsSessionCache::Instance().Clear();
        TScriptedTlsServer server;
        if (!tickets)
            server.IssueNoTickets();
        server.AnswerBody(kOk);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(OpenSession(server.Port()), "tok-1");
        EXPECT_EQ(server.Resumed(), tickets ? 2 : 0); // SSL_session_reused on the server
        EXPECT_EQ(server.Connections(), 3);
        TXrArray params;
        params.AddString("demo");
        const std::string request =
            BuildHttpRequest(BuildRequest("StockService.OpenSession", params), "127.0.0.1");
        EXPECT_EQ(server.Requests(), std::vector<std::string>(3, request));
    }
}

TEST(TlsSessions, CallsFromSeveralThreadsShareTheSessions) {
    TTlsSessionCache::Instance().Clear();
    TScriptedTlsServer server;
    server.AnswerBody(kOk);
    std::vector<std::future<int>> threads;
    for (int t = 0; t < 4; ++t)
        threads.push_back(std::async(std::launch::async, [port = server.Port()] {
            int answered = 0;
            for (int i = 0; i < 3; ++i)
                answered += OpenSession(port) == "tok-1";
            return answered;
        }));
    for (auto& thread : threads)
        EXPECT_EQ(thread.get(), 3);
    // Every thread's second and third call find a session kept.
    EXPECT_GE(server.Resumed(), 8);
}

// A session as the library makes them, resumable, made `age` seconds ago.
SSL_SESSION* NewSession(unsigned char id, long age = 0) {
    SSL_SESSION* session = SSL_SESSION_new();
    SSL_SESSION_set_protocol_version(session, TLS1_2_VERSION);
    SSL_SESSION_set1_id(session, &id, 1);
    SSL_SESSION_set_time(session, static_cast<long>(std::time(nullptr)) - age);
    SSL_SESSION_set_timeout(session, 300);
    return session;
}

TEST(TlsSessionCache, KeepsTheLastSessionOfEachServiceAndTlsChoice) {
    TTlsSessionCache cache;
    const TTlsSessionKey key{"quotes.example", 4433, {}};
    auto found = [&](const TTlsSessionKey& k) {
        SSL_SESSION* session = cache.Find(k);
        unsigned int length = 0;
        const unsigned char* id = session ? SSL_SESSION_get_id(session, &length) : nullptr;
        const int result = id && length == 1 ? id[0] : -1;
        SSL_SESSION_free(session);
        return result;
    };
    auto keep = [&](const TTlsSessionKey& k, SSL_SESSION* session) {
        cache.Keep(k, session);
        SSL_SESSION_free(session);
    };
    keep(key, NewSession(1));
    keep(key, NewSession(2));
    EXPECT_EQ(found(key), 2);
    const TTlsSessionKey others[] = {
        {"Quotes.example", 4433, {}},
        {"quotes.example", 4434, {}},
        {"quotes.example", 4433, {TTlsOptions::TMode::Verified, ""}},
        {"quotes.example", 4433, {TTlsOptions::TMode::Verified, "ca.pem"}},
    };
    for (const auto& other : others)
        EXPECT_EQ(found(other), -1) << other.Host << " " << other.Port << " " << other.Tls.CaFile;

    keep(others[0], NewSession(3, 301)); // expired
    EXPECT_EQ(found(others[0]), -1);
    keep(others[1], SSL_SESSION_new()); // no id, no ticket: nothing to resume
    EXPECT_EQ(found(others[1]), -1);
    cache.Forget(key);
    EXPECT_EQ(found(key), -1);
    EXPECT_EQ(cache.Size(), 0u);

    for (int port = 1; port <= 100; ++port)
        keep({"quotes.example", static_cast<std::uint16_t>(port), {}}, NewSession(4));
    EXPECT_LE(cache.Size(), 64u);
    EXPECT_EQ(found({"quotes.example", 100, {}}), 4);
}

} // namespace
