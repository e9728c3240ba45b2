// The reference service under load, run as its own process: many
// well-behaved clients at once, beside a crowd of idle connections, clients
// dripping TLS handshakes, and clients that drip, stall, overflow or hang up.
// Every normal call must succeed, a newcomer must be answered quickly
// throughout, the misbehaving clients must be answered or cut off in bounded
// time, the service's thread count must not move, and its resident memory
// must level off once warmed up and come back once the crowd has left.
//
// QB_LOAD_CLIENTS and QB_LOAD_CALLS (calls per client) size the run,
// QB_LOAD_IDLE the idle crowd (at most what the open-file limit allows) and
// QB_LOAD_DRIPPERS the clients dripping handshakes;
// QB_LOAD_DB runs it on a PostgreSQL database.
#include "support/Background.h"
#include "support/DripCrowd.h"
#include "support/IdleCrowd.h"
#include "support/LatencySummary.h"
#include "support/LoadDatabase.h"
#include "support/Misbehaviour.h"
#include "support/MixedClient.h"
#include "support/Probe.h"
#include "support/ProcessSampler.h"
#include "support/ServiceProcess.h"

#include "service/OpenFileLimit.h"
#include "service/ServiceOptions.h"
#include "service/store/PgConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

#if defined(QB_LOAD_SANITIZED) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers slow every call several-fold and keep freed memory in
// quarantine, so the run is smaller and resident memory is only reported.
constexpr int kDefaultClients = 4;
constexpr int kDefaultCalls = 60;
constexpr int kDefaultIdle = 1000;
constexpr int kDefaultDrippers = 50;
constexpr bool kCheckTimes = false; // of the probe; reported only
constexpr bool kCheckMemory = false;
#else
constexpr int kDefaultClients = 16;
constexpr int kDefaultCalls = 500;
constexpr int kDefaultIdle = 10000;
constexpr int kDefaultDrippers = 200;
constexpr bool kCheckTimes = true;
constexpr bool kCheckMemory = true;
#endif

// The idle crowd connects over this time, so that the service's time-outs of
// it come spread over as long.
constexpr std::chrono::milliseconds kCrowdRamp{2000};
// A byte of each dripped handshake every 20 ms: about ten seconds a
// handshake, inside the service's time-outs, so each should come through.
constexpr std::chrono::milliseconds kDripPace{20};
// Descriptors the test program keeps for everything but the idle crowd: the
// drippers, the clients, the probe and the files of the run.
constexpr int kOtherDescriptors = 1000;

// A newcomer's OpenSession among all of it.
constexpr double kProbeMedianMs = 50;
constexpr double kProbeMaxMs = 500;

// Growth of resident memory allowed after warm-up.  The crowd is in its
// steady state by then, and the service's memory is its sessions (a few dozen
// bytes each) and the answers in flight (under 100 KiB each, one per call);
// what moves beyond that is malloc keeping freed blocks, 2 to 3 MiB here.
// 8 MiB over the 6,400 calls after warm-up catches a leak of 1.3 KiB a call,
// let alone an answer or a database connection per call.
constexpr long kGrowthBoundKiB = 8 * 1024;
// What the service may keep of a crowd once it has gone.  Asio keeps the
// bookkeeping of every socket it had for the next ones, and the allocator
// cannot hand back the pages that sits in: 1.1 to 2.1 KiB for each
// connection of the largest crowd, as the crowd's and the calls' blocks
// happen to interleave (2.7, 6.1 and 11.3 to 21.4 MiB above the warmed-up
// idle level after crowds of 2,000, 5,000 and 10,000 here).  Allowed: 3 KiB a
// connection and 4 MiB besides, far below the tens of KiB a connection's
// state would leave if it were kept.  A second crowd as large must reuse it.
constexpr long kKeptPerConnectionBytes = 3072;
constexpr long kKeptBesidesKiB = 4 * 1024;
constexpr long kSecondCrowdGrowthKiB = 2 * 1024;
// Above this share of the load's time spent by the service's network thread
// waiting for a core, the machine is too busy with other work for the
// probe's times to tell anything about the service: they are reported only.
constexpr double kMostRunQueueShare = 0.10;

int SizeFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    int value = std::atoi(text);
    if (value < 1)
        throw std::runtime_error(std::string(name) + " must be a positive number");
    return value;
}

// Figures go to the test's XML output and, as one block, to stdout.
class TFigures {
public:
    template <class T> void Add(const std::string& name, const T& value) {
        std::ostringstream text;
        text << value;
        ::testing::Test::RecordProperty(name, text.str());
        FText << "  " << name << ": " << text.str() << "\n";
    }
    void Latencies(const std::string& name, const TLatencySummary& s) {
        char text[160];
        std::snprintf(text, sizeof text, "n=%zu median=%.1f ms p95=%.1f ms max=%.1f ms", s.Count,
                      s.MedianMs, s.P95Ms, s.MaxMs);
        Add(name, text);
    }
    std::string Text() const { return FText.str(); }

private:
    std::ostringstream FText;
};

long Seconds(TClock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

} // namespace

TEST(ServiceLoad, MixedCallsAmidACrowdAndMisbehavingClients) {
    // The misbehaving clients write on after the service has hung up on them.
    std::signal(SIGPIPE, SIG_IGN);
    const int clients = SizeFromEnvironment("QB_LOAD_CLIENTS", kDefaultClients);
    const int callsEach = SizeFromEnvironment("QB_LOAD_CALLS", kDefaultCalls);
    const TServiceOptions defaults;
    // Every connection of the crowd is a descriptor here and in the service,
    // which raises its own limit the same way.
    const TOpenFileLimit files = RaiseOpenFileLimit();
    const int idleWanted = SizeFromEnvironment("QB_LOAD_IDLE", kDefaultIdle);
    const int drippers = SizeFromEnvironment("QB_LOAD_DRIPPERS", kDefaultDrippers);
    const int idleCount = static_cast<int>(std::clamp<long long>(
        static_cast<long long>(files.Now) - kOtherDescriptors, 0, idleWanted));
    std::cout << "Idle crowd: " << idleCount << " connections (" << idleWanted
              << " wanted; this machine's open-file limit is " << files.Now << ", "
              << kOtherDescriptors << " kept for the rest of the run)" << std::endl;

    // Each misbehaviour with what the service must make of it, and how soon.
    struct TMisbehaviourCase {
        TMisbehaviourKind Kind;
        const char* Outcome;
        std::chrono::milliseconds Within;
    };
    const TMisbehaviourCase kinds[] = {
        {TMisbehaviourKind::mbDrip, "answered", defaults.RequestTimeout},
        {TMisbehaviourKind::mbSilent, "closed by the service", defaults.IdleTimeout + 5s},
        {TMisbehaviourKind::mbOversizedBody, "refused 413", 5s},
        {TMisbehaviourKind::mbHugeLength, "refused 413", 5s},
        {TMisbehaviourKind::mbHangUp, "hung up", 5s},
    };
    const int kindCount = static_cast<int>(std::size(kinds));

    std::vector<std::string> arguments{"--db", LoadDatabasePath(), "--port", "0"};
    // Every call of the run must be served at once, or the probe would
    // measure the queue rather than the service.
    const int calls = clients + kindCount + 1;
    if (defaults.MaxConnections < calls)
        arguments.insert(arguments.end(), {"--max-connections", std::to_string(calls)});
    const std::string logPath = std::string(QB_BINARY_DIR) + "/tests/load/service.log";
    TServiceProcess service(QB_SERVICE_EXECUTABLE, arguments, logPath);
    TProcessSampler sampler(service.Pid(), 100ms);
    std::this_thread::sleep_for(200ms); // a sample of the idle service

    // Warm-up without the crowd: a service that has served calls and holds no
    // connection is the level its memory must come back to.
    TClientReport warmUp;
    {
        std::atomic<int> ignored{0};
        std::vector<std::unique_ptr<TMixedClient>> warming;
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            warming.push_back(std::make_unique<TMixedClient>(service.Port(), 500u + i));
            threads.emplace_back([&, client = warming.back().get()] {
                RunCallingThreadInBackground();
                client->Run(std::max(4, callsEach / 20), ignored);
            });
        }
        for (auto& t : threads)
            t.join();
        for (const auto& c : warming) {
            warmUp.Calls += c->Report().Calls;
            warmUp.Failures += c->Report().Failures;
            for (const auto& f : c->Report().FirstFailures)
                warmUp.FirstFailures.push_back(f);
        }
    }
    std::this_thread::sleep_for(500ms);
    const long rssWarmIdle = ReadProcessFigures(service.Pid()).ResidentKiB;

    // The crowd arrives and stays throughout.
    const auto crowdArrives = TClock::now();
    TIdleCrowd idle(service.Port(), idleCount, kCrowdRamp);
    TDripCrowd drips(service.Port(), drippers, kDripPace);
    while (idle.Open() < idleCount && TClock::now() - crowdArrives < 20s)
        std::this_thread::sleep_for(50ms);
    const double crowdSeconds = std::chrono::duration<double>(TClock::now() - crowdArrives).count();
    // The load begins once the service has timed out the whole crowd and the
    // crowd has come back, and the dripped handshakes have come through:
    // from then on the crowd costs what it costs, and memory that grows is
    // the calls' doing.
    std::this_thread::sleep_until(crowdArrives + defaults.IdleTimeout + kCrowdRamp + 1s);
    const long rssWithCrowd = ReadProcessFigures(service.Pid()).ResidentKiB;
    const auto started = TClock::now();
    const double waitedBefore = ThreadRunQueueSeconds(service.Pid(), "qb-network");

    std::vector<std::unique_ptr<TMisbehavingClient>> misbehaving;
    for (const auto& kind : kinds)
        misbehaving.push_back(std::make_unique<TMisbehavingClient>(kind.Kind, service.Port(),
                                                                   defaults.MaxRequestBytes));
    TProbe probe(service.Port(), 500ms);

    std::vector<std::unique_ptr<TMixedClient>> normal;
    std::atomic<int> progress{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        normal.push_back(std::make_unique<TMixedClient>(service.Port(), 1000u + i));
        threads.emplace_back([&, client = normal.back().get()] {
            RunCallingThreadInBackground();
            client->Run(callsEach, progress);
            ++finished;
        });
    }
    // Warm-up of the load ends when a fifth of the calls are done.
    const int warmUpCalls = clients * callsEach / 5;
    std::optional<TClock::time_point> warmedUp;
    while (finished < clients) {
        if (!warmedUp && progress >= warmUpCalls)
            warmedUp = TClock::now();
        std::this_thread::sleep_for(20ms);
    }
    for (auto& t : threads)
        t.join();
    const auto loadEnded = TClock::now();
    const double waitedAfter = ThreadRunQueueSeconds(service.Pid(), "qb-network");
    if (!warmedUp)
        warmedUp = loadEnded;

    // Each misbehaviour gets at least one verdict of the service, however
    // short the run (the silent client waits out the idle time-out).
    auto patience = TClock::now() + defaults.RequestTimeout + 10s;
    for (auto& m : misbehaving)
        while (m->CompletedAttempts() == 0 && TClock::now() < patience)
            std::this_thread::sleep_for(50ms);
    for (auto& m : misbehaving)
        m->Stop();
    probe.Stop();
    const auto clientsLeft = TClock::now();

    // The crowd leaves; the service's memory must come back to where it was
    // before the crowd came, but for what it keeps for the next crowd.
    idle.Stop();
    drips.Stop();
    const long keptBound =
        kKeptBesidesKiB + static_cast<long>(idleCount) * kKeptPerConnectionBytes / 1024;
    auto settle = [&](long ceiling) {
        const auto since = TClock::now();
        long rss = ReadProcessFigures(service.Pid()).ResidentKiB;
        while (rss >= ceiling && TClock::now() - since < 10s) {
            std::this_thread::sleep_for(100ms);
            rss = ReadProcessFigures(service.Pid()).ResidentKiB;
        }
        return std::make_pair(rss, std::chrono::duration<double>(TClock::now() - since).count());
    };
    const auto [rssAfterCrowd, memoryBackSeconds] = settle(rssWarmIdle + keptBound);

    // A second crowd as large, briefly: it must reuse what the first left.
    {
        TIdleCrowd again(service.Port(), idleCount, kCrowdRamp);
        const auto since = TClock::now();
        while (again.Open() < idleCount && TClock::now() - since < 20s)
            std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_for(1s);
    }
    const long rssAfterSecondCrowd = settle(rssAfterCrowd + kSecondCrowdGrowthKiB).first;
    std::this_thread::sleep_for(300ms);
    sampler.Stop();
    const double serviceCpuSeconds = ReadProcessFigures(service.Pid()).CpuSeconds;
    const int exitCode = service.Stop();

    // Figures.
    const auto samples = sampler.Samples();
    ASSERT_GE(samples.size(), 3u);
    const long rssIdle = samples.front().Figures.ResidentKiB;
    long rssWarm = -1, rssMax = 0, rssEnd = samples.back().Figures.ResidentKiB;
    const int idleThreads = samples.front().Figures.Threads;
    int threadsMin = idleThreads, threadsMax = idleThreads;
    for (const auto& s : samples) {
        threadsMin = std::min(threadsMin, s.Figures.Threads);
        threadsMax = std::max(threadsMax, s.Figures.Threads);
        if (s.At < started || s.At > clientsLeft)
            continue;
        if (s.At >= *warmedUp) {
            if (rssWarm < 0)
                rssWarm = s.Figures.ResidentKiB;
            rssMax = std::max(rssMax, s.Figures.ResidentKiB);
        }
    }
    if (rssWarm < 0)
        rssWarm = rssMax = rssEnd;

    TClientReport all;
    for (const auto& c : normal) {
        const auto& r = c->Report();
        all.Calls += r.Calls;
        all.Failures += r.Failures;
        all.LatencyMs.insert(all.LatencyMs.end(), r.LatencyMs.begin(), r.LatencyMs.end());
        for (const auto& f : r.FirstFailures)
            if (all.FirstFailures.size() < 10)
                all.FirstFailures.push_back(f);
    }
    const double loadSeconds = std::chrono::duration<double>(loadEnded - started).count();
    const TLatencySummary callTimes = Summarise(all.LatencyMs);
    const TLatencySummary probes = Summarise(probe.LatencyMs());
    const TIdleCrowdReport& crowd = idle.Report();
    const TDripCrowdReport& dripped = drips.Report();
    const std::string logText = service.LogText();
    const std::string limitLine = logText.substr(0, logText.find('\n'));

    TFigures figures;
    figures.Add("database", IsPostgresUri(LoadDatabasePath()) ? "PostgreSQL" : "SQLite");
    figures.Add("clients", clients);
    figures.Add("calls_per_client", callsEach);
    figures.Add("calls", all.Calls);
    figures.Add("failed_calls", all.Failures);
    figures.Add("warm_up_calls", warmUp.Calls);
    figures.Add("load_seconds", loadSeconds);
    figures.Add("calls_per_second", all.Calls / std::max(loadSeconds, 1e-3));
    figures.Latencies("call_latency", callTimes);
    figures.Add("service_cpu_seconds", serviceCpuSeconds);
    figures.Add("service_cpu_ms_per_call",
                serviceCpuSeconds * 1000 / std::max(all.Calls + warmUp.Calls, 1));
    figures.Latencies("probe_latency", probes);
    figures.Add("probe_failures", probe.Failures().size());
    figures.Add("probe_longest_silence_ms", probe.LongestSilence().count());
    const double waitingShare =
        waitedBefore < 0 ? 0 : (waitedAfter - waitedBefore) / std::max(loadSeconds, 1e-3);
    figures.Add("network_thread_waiting_for_a_core_percent", 100 * waitingShare);
    figures.Add("service_open_files", limitLine);
    figures.Add("idle_connections", idleCount);
    figures.Add("idle_crowd_seconds_to_connect", crowdSeconds);
    figures.Add("idle_connects", crowd.Connects);
    figures.Add("idle_closed_by_service", crowd.ClosedByService);
    figures.Add("idle_reset", crowd.Reset);
    figures.Add("idle_connect_failures", crowd.ConnectFailures);
    figures.Add("idle_shortest_life_ms", crowd.ClosedByService ? crowd.ShortestLife.count() : -1);
    figures.Add("dripping_handshakes", dripped.Size);
    figures.Add("dripped_handshakes_completed", dripped.Completed);
    figures.Add("dripped_handshakes_cut_off", dripped.CutOff);
    figures.Add("dripped_handshake_longest_ms", dripped.LongestHandshake.count());
    figures.Add("rss_idle_kib", rssIdle);
    figures.Add("rss_warm_idle_kib", rssWarmIdle);
    figures.Add("rss_with_crowd_kib", rssWithCrowd);
    figures.Add("rss_after_warmup_kib", rssWarm);
    figures.Add("rss_max_after_warmup_kib", rssMax);
    figures.Add("rss_after_crowd_left_kib", rssAfterCrowd);
    figures.Add("seconds_until_memory_back", memoryBackSeconds);
    figures.Add("rss_after_second_crowd_kib", rssAfterSecondCrowd);
    figures.Add("threads_min", threadsMin);
    figures.Add("threads_max", threadsMax);
    figures.Add("wall_seconds", Seconds(TClock::now() - crowdArrives));
    for (const auto& m : misbehaving) {
        std::ostringstream outcomes;
        for (const auto& [outcome, tally] : m->Report().Outcomes)
            outcomes << outcome << " x" << tally.Count << " (longest " << tally.MaxMs << " ms); ";
        figures.Add("client that " + m->Report().Name, outcomes.str());
    }
    std::cout << "Service load figures:\n" << figures.Text() << std::flush;

    // Verdicts.
    EXPECT_EQ(exitCode, 0) << "the service did not end cleanly; its log:\n"
                           << logText.substr(0, 4000);
    EXPECT_EQ(warmUp.Failures, 0) << ::testing::PrintToString(warmUp.FirstFailures);
    EXPECT_EQ(all.Failures, 0) << ::testing::PrintToString(all.FirstFailures);
    EXPECT_GE(all.Calls, clients * callsEach);
    EXPECT_EQ(limitLine.rfind("Open files: at most ", 0), 0u) << limitLine;

    // A newcomer is answered all along, and quickly: a service whose
    // connections or threads were held by the crowd would keep it waiting
    // for the idle time-out.
    EXPECT_TRUE(probe.Failures().empty()) << ::testing::PrintToString(probe.Failures());
    EXPECT_LT(probes.MaxMs, 5000.0);
    EXPECT_LT(probe.LongestSilence(), 5s);
    if (kCheckTimes && waitingShare < kMostRunQueueShare) {
        EXPECT_LT(probes.MedianMs, kProbeMedianMs);
        EXPECT_LT(probes.MaxMs, kProbeMaxMs);
    } else if (kCheckTimes) {
        std::cout << "The probe's times are not judged: the service's network thread waited "
                     "for a core "
                  << static_cast<int>(100 * waitingShare)
                  << " % of the time, the machine is busy with other work." << std::endl;
    }

    // The crowd: every idle connection taken and kept for the idle time-out,
    // every dripped handshake carried to its end.
    EXPECT_EQ(crowd.ConnectFailures, 0) << crowd.FirstFailure;
    if (crowd.ClosedByService > 0) {
        // Less only by how late the crowd's thread noted the connect.
        EXPECT_GE(crowd.ShortestLife, defaults.IdleTimeout - 1s);
    }
    EXPECT_EQ(dripped.Failures, 0) << dripped.FirstFailure;
    EXPECT_EQ(dripped.CutOff, 0);
    EXPECT_GE(dripped.Completed, dripped.Size);

    // What the service made of each misbehaviour; an attempt the end of the
    // run broke off tells nothing.
    for (int i = 0; i < kindCount; ++i) {
        const auto& report = misbehaving[i]->Report();
        SCOPED_TRACE(report.Name);
        for (const auto& [outcome, tally] : report.Outcomes) {
            if (outcome != TMisbehavingClient::kInterrupted) {
                EXPECT_EQ(outcome, kinds[i].Outcome);
            }
        }
        auto verdict = report.Outcomes.find(kinds[i].Outcome);
        ASSERT_NE(verdict, report.Outcomes.end());
        EXPECT_LE(verdict->second.MaxMs, kinds[i].Within.count());
    }

    // No thread per connection, call or crowd.
    EXPECT_EQ(threadsMin, threadsMax);

    if (kCheckMemory) {
        EXPECT_LT(rssMax - rssWarm, kGrowthBoundKiB) << "resident memory grew after warm-up from "
                                                     << rssWarm << " KiB to " << rssMax << " KiB";
        EXPECT_LT(rssAfterCrowd - rssWarmIdle, keptBound)
            << "resident memory stayed at " << rssAfterCrowd << " KiB after the crowd left, "
            << rssWarmIdle << " KiB before it came";
        EXPECT_LT(rssAfterSecondCrowd - rssAfterCrowd, kSecondCrowdGrowthKiB);
    }
}
