#include "DripCrowd.h"

#include "Background.h"

TDripCrowd::TDripCrowd(std::uint16_t port, int size, std::chrono::milliseconds pace)
    : FPort(port), FPace(pace) {
    FReport.Size = size;
    FThread = std::thread([this] {
        RunCallingThreadInBackground();
        Run();
    });
}

TDripCrowd::~TDripCrowd() {
    Stop();
}

void TDripCrowd::Stop() {
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

void TDripCrowd::Renew(TMember& member) {
    member.Dripper.reset();
    try {
        member.Dripper = std::make_unique<THandshakeDripper>(FPort);
        member.Since = TClock::now();
    } catch (const std::exception& e) {
        if (FReport.Failures++ == 0)
            FReport.FirstFailure = e.what();
    }
}

void TDripCrowd::Run() {
    std::vector<TMember> members(static_cast<std::size_t>(FReport.Size));
    auto next = TClock::now();
    while (!FStop) {
        for (TMember& member : members) {
            if (!member.Dripper) {
                Renew(member);
                continue;
            }
            const auto state = member.Dripper->Step();
            if (state == THandshakeDripper::TState::stDripping)
                continue;
            if (state == THandshakeDripper::TState::stShaken) {
                ++FReport.Completed;
                FReport.LongestHandshake = std::max(
                    FReport.LongestHandshake, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  TClock::now() - member.Since));
            } else {
                ++FReport.CutOff;
            }
            Renew(member);
        }
        next += FPace;
        std::this_thread::sleep_until(next);
    }
}
