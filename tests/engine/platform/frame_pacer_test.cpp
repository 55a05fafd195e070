#include "engine/platform/frame_pacer.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using Instant = FramePacer::Instant;
using std::chrono::milliseconds;

const Instant T0 = Instant{} + std::chrono::hours(1);

double seconds_between(Instant a, Instant b) {
    return std::chrono::duration<double>(b - a).count();
}

TEST(FramePacer, RealTimeMeasuresStepsAndKeepsSixtyHertz) {
    FramePacer pacer(FrameTiming::RealTime, false);
    EXPECT_FALSE(pacer.next_due()) << "the first frame starts at once";
    EXPECT_DOUBLE_EQ(pacer.start_frame(T0), FRAME_DT);
    ASSERT_TRUE(pacer.next_due());
    EXPECT_NEAR(seconds_between(T0, *pacer.next_due()), FRAME_DT, 1e-6);

    // A frame that starts a little late measures its step and keeps the beat.
    const Instant second = *pacer.next_due() + milliseconds(2);
    EXPECT_NEAR(pacer.start_frame(second), FRAME_DT + 0.002, 1e-6);
    EXPECT_NEAR(seconds_between(T0, *pacer.next_due()), 2 * FRAME_DT, 1e-6);

    // After a stall the step counts for at most a quarter second, and the next frame is due
    // one period after the late one rather than at once.
    const Instant stalled = second + milliseconds(900);
    EXPECT_DOUBLE_EQ(pacer.start_frame(stalled), FramePacer::MAX_FRAME_STEP);
    EXPECT_NEAR(seconds_between(stalled, *pacer.next_due()), FRAME_DT, 1e-6);
}

TEST(FramePacer, TheDisplayOrNoTimingMeansNoWaiting) {
    FramePacer vsynced(FrameTiming::RealTime, true);
    vsynced.start_frame(T0);
    EXPECT_FALSE(vsynced.next_due());
    EXPECT_NEAR(vsynced.start_frame(T0 + milliseconds(20)), 0.020, 1e-9);

    FramePacer fast(FrameTiming::AsFastAsPossible, false);
    fast.start_frame(T0);
    EXPECT_FALSE(fast.next_due());
    EXPECT_DOUBLE_EQ(fast.start_frame(T0 + milliseconds(500)), FRAME_DT) << "fixed steps";
}

} // namespace
} // namespace kw
