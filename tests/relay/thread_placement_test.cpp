/*
 * Pins down how connections are dealt to threads: a thread below its share is filled first, lowest
 * index first, and once each holds its share the least held one is chosen.
 */
#include "relay/thread_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw::relay {
namespace {

std::vector<size_t> place_many(ThreadPlacement& placement, int n) {
    std::vector<size_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(placement.place());
    return out;
}

TEST(ThreadPlacementTest, ThreadsFillInOrderThenTheLeastHeldTakesTheRest) {
    ThreadPlacement placement(3, 2);
    EXPECT_EQ(place_many(placement, 6), (std::vector<size_t>{0, 0, 1, 1, 2, 2}));
    // Every thread holds its share: the rest are spread evenly.
    EXPECT_EQ(place_many(placement, 4), (std::vector<size_t>{0, 1, 2, 0}));
    // Two places from the filling phase, plus the first and fourth of the four extras.
    EXPECT_EQ(placement.held(0), 4u);
}

TEST(ThreadPlacementTest, AReleasedPlaceOnAnEarlierThreadIsTakenFirst) {
    ThreadPlacement placement(3, 2);
    place_many(placement, 5); // 0 0 1 1 2
    placement.release(0);
    // After the release the threads hold 1, 2 and 1, so thread 0 is refilled before thread 2.
    EXPECT_EQ(placement.place(), 0u);
    EXPECT_EQ(placement.place(), 2u);
    placement.release(1);
    placement.release(1);
    EXPECT_EQ(placement.held(1), 0u);
    EXPECT_EQ(place_many(placement, 2), (std::vector<size_t>{1, 1}));
}

TEST(ThreadPlacementTest, ShareZeroSpreadsEveryConnection) {
    ThreadPlacement placement(3, 0);
    EXPECT_EQ(place_many(placement, 4), (std::vector<size_t>{0, 1, 2, 0}));
    // Leaves 2, 0 and 1 held, which makes thread 1 the least held.
    placement.release(1);
    EXPECT_EQ(placement.place(), 1u);
}

TEST(ThreadPlacementTest, OneThreadTakesEverything) {
    ThreadPlacement placement(1, 2);
    EXPECT_EQ(place_many(placement, 3), (std::vector<size_t>{0, 0, 0}));
}

} // namespace
} // namespace kw::relay
