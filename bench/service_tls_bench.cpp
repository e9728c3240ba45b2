// What one call costs: one OpenSession over loopback against the reference
// service, anonymous (ADH, TLS 1.2) and verified (the service's certificate,
// TLS 1.3, checked against a CA file), each resuming the TLS session of the
// call before, as the calls of a search do, and with a full handshake, as the
// first call to a service does, over the build's cached small demo database.
#include "common/service/DemoDatabase.h"
#include "common/service/TestService.h"
#include "common/tls/TestCertificates.h"
#include "xmlrpc/TlsSessionCache.h"
#include "xmlrpc/Transport.h"
#include "xmlrpc/XrValues.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void OpenSession(benchmark::State& state, bool verified, bool resume) {
    const qbtest::TTestCertificates& certs = qbtest::TTestCertificates::Get();
    TServiceOptions options = TestServiceOptions(CachedDemoDatabase(20));
    TTlsOptions tls;
    if (verified) {
        options.CertFile = certs.Localhost.Cert;
        options.KeyFile = certs.Localhost.Key;
        tls = {TTlsOptions::TMode::Verified, certs.CaFile};
    }
    TTestService service(options);
    TXrArray params;
    params.AddString(DemoAccount().UserName);
    params.AddString(DemoAccount().Password);
    TTlsSessionCache::Instance().Clear();
    for (auto _ : state) {
        if (!resume)
            TTlsSessionCache::Instance().Clear();
        std::unique_ptr<TXrValue> token =
            RpcCall("localhost", service.Port(), true, "StockService.OpenSession", params,
                    DefaultTransportLimits(), tls);
        benchmark::DoNotOptimize(token);
    }
}

void BM_OpenSessionAnonymous(benchmark::State& state) {
    OpenSession(state, false, true);
}
void BM_OpenSessionVerified(benchmark::State& state) {
    OpenSession(state, true, true);
}
void BM_OpenSessionAnonymousFullHandshake(benchmark::State& state) {
    OpenSession(state, false, false);
}
void BM_OpenSessionVerifiedFullHandshake(benchmark::State& state) {
    OpenSession(state, true, false);
}

BENCHMARK(BM_OpenSessionAnonymous)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSessionVerified)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSessionAnonymousFullHandshake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenSessionVerifiedFullHandshake)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
