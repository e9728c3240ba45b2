// Call slots and the large-body budget: who gets room, and in which order.
#include "service/Quota.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Quota, WaitersAreServedInTheirOrderAsRoomComesBack) {
    TQuota quota(10);
    std::string served;
    EXPECT_TRUE(quota.TryTake(6));
    EXPECT_FALSE(quota.TryTake(5));
    quota.Wait(8, [&] { served += 'a'; });
    // Room enough for b, but a came first: no overtaking.
    quota.Wait(2, [&] { served += 'b'; });
    EXPECT_FALSE(quota.TryTake(1));
    EXPECT_EQ(served, "");
    quota.Give(6);
    EXPECT_EQ(served, "ab");
    EXPECT_EQ(quota.Used(), 10u);
    // A waiter served may give back and queue again from inside its turn.
    quota.Wait(3, [&] {
        served += 'c';
        quota.Give(3);
    });
    quota.Wait(2, [&] { served += 'd'; });
    quota.Give(8);
    EXPECT_EQ(served, "abcd");
    EXPECT_EQ(quota.Used(), 4u);
    EXPECT_EQ(quota.Waiting(), 0u);
}

TEST(Quota, GoneAndOversizedWaitersDoNotBlockTheQueue) {
    TQuota quota(10);
    std::string served;
    EXPECT_TRUE(quota.TryTake(9));
    auto gone = quota.Wait(5, [&] { served += 'x'; });
    quota.Wait(1, [&] { served += 'a'; });
    quota.Cancel(gone);
    EXPECT_EQ(served, "a");
    // More than the whole capacity counts as all of it, so it is served once
    // everything else is back.
    quota.Wait(50, [&] { served += 'b'; });
    quota.Give(9);
    EXPECT_EQ(served, "a");
    quota.Give(1);
    EXPECT_EQ(served, "ab");
    EXPECT_EQ(quota.Used(), 10u);
    quota.Cancel(gone); // long gone: nothing happens
    EXPECT_EQ(quota.Used(), 10u);
}

} // namespace
