/*
 * Exercises Signal and its Connection handles through observable effects: which handlers run, how
 * often and in what order. The harder cases change the signal from inside an emission: handlers
 * emit again, disconnect themselves or others, add handlers or destroy the signal. The rest check
 * lifetimes, with handles ending before the signal or after it.
 */
#include "engine/core/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kw {
namespace {

TEST(Signal, ConnectionDisconnectsWhenDestroyed) {
    Signal<int> s;
    std::vector<int> got;
    {
        Connection c = s.connect([&](int v) { got.push_back(v); });
        s.emit(1);
    }
    s.emit(2);
    EXPECT_EQ(got, std::vector<int>{1});
    EXPECT_TRUE(s.empty());
}

TEST(Signal, OneShotRunsOnceEvenWhenReemittedFromItsHandler) {
    Signal<> s;
    int calls = 0;
    // The connection must end before its handler runs: the nested emit() would otherwise call the
    // handler again without end.
    Connection c = s.connect_once([&] {
        ++calls;
        s.emit();
    });
    s.emit();
    s.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(c.connected());
}

TEST(Signal, HandlerDisconnectedDuringEmissionIsNotCalledAfterwards) {
    Signal<> s;
    std::vector<char> order;
    // Declared ahead of the first handler, which captures it by reference; it gets its real
    // connection only afterwards.
    Connection b;
    Connection a = s.connect([&] {
        order.push_back('a');
        b.disconnect();
        a.disconnect(); // itself, while running
    });
    b = s.connect([&] { order.push_back('b'); });
    s.emit();
    s.emit();
    EXPECT_EQ(order, std::vector<char>{'a'});
}

TEST(Signal, HandlerConnectedDuringEmissionWaitsForTheNextOne) {
    Signal<> s;
    int late_calls = 0;
    std::vector<Connection> added;
    Connection a = s.connect([&] { added.push_back(s.connect([&] { ++late_calls; })); });
    s.emit();
    EXPECT_EQ(late_calls, 0);
    // This emission adds another late handler too, which must also wait, so the count is 1 and not
    // 2.
    s.emit();
    EXPECT_EQ(late_calls, 1); // the one added in the first emission
}

TEST(Signal, ConnectionMayOutliveTheSignal) {
    Connection c;
    {
        Signal<> s;
        c = s.connect([] {});
        EXPECT_TRUE(c.connected());
    }
    EXPECT_FALSE(c.connected());
    c.disconnect(); // must not touch the destroyed signal
}

TEST(Signal, SignalDestroyedByItsOwnHandlerFinishesTheEmission) {
    auto s = std::make_unique<Signal<>>();
    int second = 0;
    Connection a = s->connect([&] { s.reset(); });
    Connection b = s->connect([&] { ++second; });
    s->emit();
    EXPECT_EQ(second, 0); // dead with its signal
}

TEST(Signal, ConnectionBagAndReleasedConnections) {
    Signal<> s;
    int calls = 0;
    {
        ConnectionBag bag;
        bag += s.connect([&] { ++calls; });
        bag += s.connect([&] { ++calls; });
        s.connect([&] { calls += 10; }).release(); // lives as long as the signal
        s.emit();
    }
    s.emit();
    // The first emission adds 1 + 1 + 10 = 12; the bag then drops its two handlers, so the second
    // adds 10.
    EXPECT_EQ(calls, 12 + 10);
}

} // namespace
} // namespace kw
