/*
 * Checks how the queue turns pushed messages into batches of WebSocket frames and how it limits
 * the bytes waiting. A batch is taken, written, then reported with batch_written(); until that
 * call its bytes still count.
 */
#include "relay/out_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace kw::relay {
namespace {

TEST(OutQueueTest, FramesQueuedWhileOneBatchIsOutLeaveInTheNext) {
    OutQueue queue(1 << 20);
    for (std::string_view m : {"one", "two"}) {
        const std::string_view piece[] = {m};
        ASSERT_TRUE(queue.push(Opcode::Text, piece));
    }
    const std::string first(queue.take_batch());
    // Each frame is 0x81 (a final text frame), a length byte and the unmasked payload; pieces
    // pushed together form one frame.
    EXPECT_EQ(first, "\x81\x03one\x81\x03two");
    EXPECT_TRUE(queue.in_flight());
    const std::string_view three[] = {"thr", "ee"};
    ASSERT_TRUE(queue.push(Opcode::Text, three));
    queue.batch_written();
    EXPECT_TRUE(queue.has_pending());
    EXPECT_EQ(std::string(queue.take_batch()), "\x81\x05three");
    queue.batch_written();
    EXPECT_FALSE(queue.has_pending());
    EXPECT_EQ(queue.queued_bytes(), 0u);
}

TEST(OutQueueTest, TheLimitCountsTheBatchInFlightUntilItIsWritten) {
    OutQueue queue(100);
    const std::string sixty(60, 'a'), forty(40, 'b');
    const std::string_view p60[] = {sixty}, p40[] = {forty}, p1[] = {"c"};
    ASSERT_TRUE(queue.push(Opcode::Text, p60));
    queue.take_batch();
    EXPECT_TRUE(queue.push(Opcode::Text, p40)); // exactly the limit
    EXPECT_FALSE(queue.push(Opcode::Text, p1)); // one byte past it, batch still in flight
    // 60 in flight and 40 pending: payload bytes only, without frame headers, and the refused push
    // added nothing.
    EXPECT_EQ(queue.queued_bytes(), 100u);
    // Releases the 60, so 40 + 1 fits again.
    queue.batch_written();
    EXPECT_TRUE(queue.push(Opcode::Text, p1));
    queue.clear();
    EXPECT_EQ(queue.queued_bytes(), 0u);
    queue.push_close(CLOSE_POLICY, "");
    EXPECT_TRUE(queue.has_pending());
}

} // namespace
} // namespace kw::relay
