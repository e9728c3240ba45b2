// The program's calls resume the TLS session of the call before, a restarted
// service turns the stale session down without the call noticing, and
// clients that never resume are served as before.
#include "common/tls/TestCertificates.h"
#include "protocol/FindStocksValues.h"
#include "support/DayNumbers.h"
#include "support/ServiceFixture.h"
#include "support/TlsTestClient.h"
#include "xmlrpc/BuildRequest.h"
#include "xmlrpc/TlsSessionCache.h"
#include "xmlrpc/Transport.h"
#include "xmlrpc/XrValues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

const qbtest::TTestCertificates& Certs() {
    return qbtest::TTestCertificates::Get();
}

class SessionResumption : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        TTlsSessionCache::Instance().Clear();
    }

    // A call as the program makes it; "localhost" is the certificate's name.
    std::unique_ptr<TXrValue> ProgramCall(const std::string& method, const TXrArray& params) {
        return RpcCall("localhost", Port(), true, method, params, DefaultTransportLimits(), FTls);
    }
    std::string ProgramOpenSession() {
        TXrArray credentials;
        credentials.AddString("demo");
        credentials.AddString("demo");
        auto token = ProgramCall("StockService.OpenSession", credentials);
        return dynamic_cast<TXrString&>(*token).Value;
    }
    std::unique_ptr<TXrStruct> ProgramFind(const std::string& token) {
        TXrArray params;
        params.AddString(token);
        params.Add(FindStocksRequestValue(
            {qb::DateToDayNumber(2024, 3, 1), {TCriterion::Range("BETA", 0.5, 1.5)}}));
        auto result = ProgramCall("StockService.FindStocks", params);
        return std::unique_ptr<TXrStruct>(&dynamic_cast<TXrStruct&>(*result.release()));
    }
    void Serve(TTlsOptions tls, const qbtest::TCertFiles& files, std::uint16_t port = 0) {
        FTls = tls;
        TServiceOptions options = DefaultOptions();
        options.CertFile = files.Cert;
        options.KeyFile = files.Key;
        options.Port = port;
        Restart(options);
    }

    TTlsOptions FTls;
};

TEST_F(SessionResumption, ASearchResumesAndARestartedServiceFallsBackToAFullHandshake) {
    struct TCase {
        const char* Name;
        TTlsOptions Tls;
        qbtest::TCertFiles Files;
    };
    const TCase cases[] = {
        {"anonymous", {}, {}},
        {"verified", {TTlsOptions::TMode::Verified, Certs().CaFile}, Certs().Localhost},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Serve(c.Tls, c.Files);
        const std::string token = ProgramOpenSession();
        EXPECT_FALSE(ProgramFind(token)->GetBoolean("Error"));
        TServerStatistics seen = Service().Statistics();
        EXPECT_EQ(seen.Handshakes, 2u);
        EXPECT_EQ(seen.Resumed, 1u); // SSL_session_reused on the service's side

        // The service restarts between two calls of the search: its new
        // ticket key cannot open the session offered, the handshake goes on
        // in full, and the call reaches the service, which no longer knows
        // the token.
        Serve(c.Tls, c.Files, Port());
        auto stale = ProgramFind(token);
        EXPECT_TRUE(stale->GetBoolean("Error"));
        EXPECT_EQ(stale->GetInteger("ErrorCode"), 1);
        seen = Service().Statistics();
        EXPECT_EQ(seen.Handshakes, 1u);
        EXPECT_EQ(seen.Resumed, 0u);
        // The next search resumes the session of the new service.
        EXPECT_FALSE(ProgramFind(ProgramOpenSession())->GetBoolean("Error"));
        seen = Service().Statistics();
        EXPECT_EQ(seen.Handshakes, 3u);
        EXPECT_EQ(seen.Resumed, 2u);
    }
}

TEST_F(SessionResumption, EveryFullHandshakeChecksTheCertificate) {
    const TTlsOptions verified{TTlsOptions::TMode::Verified, Certs().CaFile};
    Serve(verified, Certs().Localhost);
    ProgramOpenSession();
    // Same port, a certificate the CA never signed: the session kept from
    // before does not carry the call past the check.
    Serve(verified, Certs().SelfSigned, Port());
    try {
        ProgramOpenSession();
        ADD_FAILURE() << "a certificate nobody vouches for was accepted";
    } catch (const ETransportError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("The certificate of localhost could not be verified"));
    }
    EXPECT_EQ(Service().Statistics().Handshakes, 0u);
}

TEST_F(SessionResumption, ClientsThatNeverResumeAreServedAsBefore) {
    // The tests' own client keeps no session, as clients before resumption did.
    TXrArray credentials;
    credentials.AddString("demo");
    credentials.AddString("demo");
    const std::string request =
        HttpRequestFor(BuildRequest("StockService.OpenSession", credentials));
    for (int i = 0; i < 3; ++i) {
        const TRawExchange exchange = TlsExchange(Port(), request);
        EXPECT_EQ(exchange.Received.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    }
    const TServerStatistics seen = Service().Statistics();
    EXPECT_EQ(seen.Handshakes, 3u);
    EXPECT_EQ(seen.Resumed, 0u);
}

} // namespace
