#include "relay/link_conditioner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kw::relay {
namespace {

struct Arrival {
    int number;
    int64_t sent_ms;
    int64_t arrived_ms;
};

// Hands the conditioner one numbered frame every 16 or 17 ms (60 a second) for `frames`
// frames and takes out what is due every millisecond until all have arrived.
std::vector<Arrival> run_link(const LinkFaults& faults, int frames, uint64_t seed = 7) {
    ManualClock clock;
    LinkConditioner link(faults, clock, seed);
    std::vector<int64_t> sent;
    std::vector<Arrival> arrivals;
    int64_t next_send = 0;
    while (static_cast<int>(arrivals.size()) < frames) {
        if (static_cast<int>(sent.size()) < frames && clock.monotonic_ms() >= next_send) {
            const int64_t due = link.hold(std::to_string(sent.size()));
            EXPECT_GE(due, clock.monotonic_ms());
            sent.push_back(clock.monotonic_ms());
            next_send += sent.size() % 3 == 0 ? 16 : 17;
        }
        for (const std::string& frame : link.take_due()) {
            const int number = std::stoi(frame);
            arrivals.push_back({number, sent[static_cast<size_t>(number)], clock.monotonic_ms()});
        }
        clock.advance_ms(1);
    }
    EXPECT_EQ(link.held_frames(), 0u);
    EXPECT_EQ(link.held_bytes(), 0u);
    return arrivals;
}

int64_t longest_gap(const std::vector<Arrival>& arrivals) {
    int64_t gap = 0;
    for (size_t i = 1; i < arrivals.size(); ++i)
        gap = std::max(gap, arrivals[i].arrived_ms - arrivals[i - 1].arrived_ms);
    return gap;
}

TEST(LinkConditionerTest, DelayAndJitterKeepTheOrderAndTheBounds) {
    struct Case {
        int delay, jitter;
    };
    for (const Case c : {Case{30, 0}, Case{30, 10}, Case{75, 20}, Case{0, 25}}) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " jitter " + std::to_string(c.jitter));
        const auto arrivals = run_link({.delay_ms = c.delay, .jitter_ms = c.jitter}, 600);
        int64_t lowest = 1 << 30, highest = 0;
        for (size_t i = 0; i < arrivals.size(); ++i) {
            ASSERT_EQ(arrivals[i].number, static_cast<int>(i)) << "frames left out of order";
            const int64_t latency = arrivals[i].arrived_ms - arrivals[i].sent_ms;
            lowest = std::min(lowest, latency);
            highest = std::max(highest, latency);
        }
        EXPECT_GE(lowest, std::max(0, c.delay - c.jitter));
        // A frame waits at most for its own jitter or for an earlier frame's.
        EXPECT_LE(highest, c.delay + c.jitter);
        if (c.jitter == 0)
            EXPECT_EQ(lowest, highest);
        else
            EXPECT_GE(highest - lowest, c.jitter); // the delay really varies
    }
}

TEST(LinkConditionerTest, ALossStallsTheStreamThenReleasesABurst) {
    struct Case {
        const char* name;
        int stall_ms; // as given; -1: the default
        int expected; // the stall time in effect
    };
    for (const Case c : {Case{"fast retransmit (default)", -1, 2 * 30 + FAULT_FAST_RETRANSMIT_MS},
                         Case{"retransmission time-out", 2 * 30 + FAULT_MIN_RTO_MS, 260}}) {
        SCOPED_TRACE(c.name);
        const LinkFaults faults{
            .delay_ms = 30, .jitter_ms = 10, .stall_chance = 0.02, .stall_ms = c.stall_ms};
        ASSERT_EQ(faults.effective_stall_ms(), c.expected);
        const auto arrivals = run_link(faults, 3000);
        for (size_t i = 0; i < arrivals.size(); ++i)
            ASSERT_EQ(arrivals[i].number, static_cast<int>(i));

        // Every loss holds the stream for the stall time: the gap before it passes the stall
        // time less the frames' spacing, and the frames queued behind it arrive in the same
        // instant.
        int stalls = 0, burst_frames = 0;
        for (size_t i = 1; i < arrivals.size(); ++i) {
            const int64_t gap = arrivals[i].arrived_ms - arrivals[i - 1].arrived_ms;
            if (gap >= c.expected - 40)
                ++stalls;
            if (gap == 0)
                ++burst_frames;
        }
        EXPECT_GE(stalls, 30); // about 60 losses in 3000 frames; neighbouring ones merge
        EXPECT_LE(stalls, 90);
        EXPECT_GE(burst_frames, stalls * (c.expected / 25)); // the frames sent meanwhile
        EXPECT_LE(longest_gap(arrivals), 2 * c.expected + 50);

        // The same seed gives the same link.
        const auto again = run_link(faults, 3000);
        ASSERT_EQ(again.size(), arrivals.size());
        EXPECT_TRUE(std::equal(
            again.begin(), again.end(), arrivals.begin(),
            [](const Arrival& a, const Arrival& b) { return a.arrived_ms == b.arrived_ms; }));
    }
}

TEST(LinkConditionerTest, NothingLeavesBeforeItIsDueAndClearDropsTheHeld) {
    ManualClock clock;
    LinkConditioner link({.delay_ms = 50, .stall_chance = 1.0, .stall_ms = 300}, clock, 1);
    EXPECT_FALSE(link.next_due_ms());
    EXPECT_EQ(link.hold("a"), 350);
    clock.advance_ms(10);
    EXPECT_EQ(link.hold("b"), 360);
    EXPECT_EQ(link.stalls(), 2);
    clock.set_ms(349);
    EXPECT_TRUE(link.take_due().empty());
    EXPECT_EQ(link.next_due_ms(), 350);
    clock.set_ms(355);
    EXPECT_EQ(link.take_due(), std::vector<std::string>{"a"});
    EXPECT_EQ(link.held_bytes(), 1u);
    link.clear();
    EXPECT_EQ(link.held_frames(), 0u);
    EXPECT_FALSE(link.next_due_ms());
    EXPECT_FALSE(LinkFaults{}.enabled());
}

} // namespace
} // namespace kw::relay
