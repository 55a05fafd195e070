/*
 * Tests the ping meter, the info line and the score rows without a window or a network. Pings are
 * driven by hand: PingRun moves a millisecond clock, calls update() to send, and feeds back pongs
 * that have gone through the real relay message reader. The meter matches an answer to a pending
 * ping by its number and averages the latest results. The score row tests load a small team
 * catalogue from text and check what a row falls back to when a team lacks a name or colours.
 */
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "game/arena/match/team_catalogue.h"
#include "game/arena/ui/hud.h"
#include "game/arena/ui/ping_meter.h"
#include "game/arena/ui/score_panel.h"
#include "game/global/relay_message.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

RelayMessage pong(const std::string& sender, Json seq) {
    return read_relay_message({{"type", "data"},
                               {"sender", sender},
                               {"payload", {{"kind", "pong"}, {"seq", std::move(seq)}}}});
}

// A client that sends a ping each second at `now` and gets its answer `answer_ms` later.
struct PingRun {
    PingMeter meter;
    int64_t now = 0;

    // Passes a full interval on each call, so a ping goes out whenever sending is allowed; the
    // result is its number, or empty if none was sent.
    std::optional<int64_t> tick(bool can_send = true) {
        now += 1000;
        return meter.update(PingMeter::PING_INTERVAL, now, can_send);
    }
    // The delay is added to the arrival time only; `now` stays put, so the next ping still goes
    // out one second after the last.
    void answer(int64_t seq, int64_t after_ms, const std::string& from = "host") {
        meter.on_relay_message(pong(from, seq), "host", now + after_ms);
    }
    void round_trip(int64_t ms) {
        const auto seq = tick();
        ASSERT_TRUE(seq);
        answer(*seq, ms);
    }
};

TEST(PingMeter, ShowsTheMeanOfTheLastFourAnswers) {
    PingRun run;
    EXPECT_EQ(role_text(false, run.meter.current_ping_ms()), "0ms") << "before any answer";
    // (40 + 60 + 50 + 70) / 4 = 55.
    for (const int ms : {40, 60, 50, 70})
        run.round_trip(ms);
    EXPECT_EQ(run.meter.current_ping_ms(), 55);
    // The fifth answer pushes out the 40: 270 / 4 is 67.5, and the fraction is dropped.
    run.round_trip(90);
    EXPECT_EQ(run.meter.current_ping_ms(), 67) << "60, 50, 70 and 90";
    EXPECT_EQ(role_text(false, 67), "67ms");
    EXPECT_EQ(role_text(true, 67), "HOST (you)");
    EXPECT_EQ(run.meter.pending_count(), 0u);
}

TEST(PingMeter, CountsOnlyTheFirstAnswerOfThePendingPingFromTheHost) {
    PingRun run;
    const auto seq = run.tick();
    ASSERT_EQ(seq, 1);
    // Three answers that must not count: the wrong sender, a number not yet sent, and a message of
    // another kind with the right number.
    run.answer(*seq, 30, "intruder");
    run.answer(*seq + 1, 10);
    run.meter.on_relay_message(
        read_relay_message(
            {{"type", "data"}, {"sender", "host"}, {"payload", {{"kind", "chat"}, {"seq", 1}}}}),
        "host", run.now + 5);
    EXPECT_EQ(run.meter.current_ping_ms(), -1) << "none of these answers the ping";
    // The ping is still pending after the wrong answers. Its first real answer settles it; had the
    // second counted too, the mean would be 65.
    run.answer(*seq, 40);
    run.answer(*seq, 90); // the same answer again
    EXPECT_EQ(run.meter.current_ping_ms(), 40);
}

TEST(PingMeter, SendsOnlyWhenItCanAndDropsPingsLeftUnansweredForTenSeconds) {
    PingRun run;
    // The times add up to 0.6 and then 1.2, but the second call may not send, so the count starts
    // again from zero. After that, 0.6 is too little and 0.4 more completes the second. The unsent
    // ping used up no number, so this one is 1.
    EXPECT_FALSE(run.meter.update(0.6, 0, true)) << "not yet a second";
    EXPECT_FALSE(run.meter.update(0.6, 0, false)) << "a second, but no host or link";
    EXPECT_FALSE(run.meter.update(0.6, 0, true)) << "the interval started again";
    EXPECT_EQ(run.meter.update(0.4, 0, true), 1);

    // Ping 1 went out at time 0 and these ten go out at 1000 to 10000 ms. At the last of them ping
    // 1 is exactly ten seconds old and still kept.
    for (int i = 0; i < 10; ++i)
        run.tick(); // no answers
    EXPECT_EQ(run.meter.pending_count(), 11u) << "ten seconds old: not yet dropped";
    // At 11000 ms ping 1 is past the limit and goes, while ping 12 is added, so the count stays at
    // 11.
    run.tick();
    EXPECT_EQ(run.meter.pending_count(), 11u) << "the first one went, the new one came";
    run.answer(1, 0);
    EXPECT_EQ(run.meter.current_ping_ms(), -1) << "a dropped ping's answer is ignored";
}

TEST(HudInfo, TheInfoLineHasItsFixedFormat) {
    EXPECT_EQ(info_line_text("v0.1.0-DEBUG [Linux]", "ab12", 59, "HOST (you)"),
              "v0.1.0-DEBUG [Linux]   ID ab12   59 FPS   HOST (you)");
}

TEST(ScoreRow, TakesNameAndColoursFromTheCatalogue) {
    TeamCatalogue teams;
    ASSERT_TRUE(teams.load_from_text(R"([
        {"id": "two", "short_name": "Reds", "colors": ["#ff0000", "#00ff00"]},
        {"id": "one", "colors": ["#0000ff"]},
        {"id": "none", "short_name": "grey"}
    ])"));
    struct Case {
        const char* team;
        const char* name;
        std::optional<Color> background;
        Color text;
    };
    const Color white = Color::white();
    // Names are shown in capitals, and a team without a short name, or an unknown one, leaves the
    // row's own default. The first colour is the background and the second the text; without them
    // there is no background and the text is white.
    const Case cases[] = {
        {"two", "REDS", Color{1, 0, 0}, Color{0, 1, 0}},
        {"one", "AWAY", Color{0, 0, 1}, white},
        {"none", "GREY", std::nullopt, white},
        {"unknown", "AWAY", std::nullopt, white},
    };
    for (const Case& c : cases) {
        ScoreRow row("AwayRow", "AWAY");
        row.set_team(teams, c.team);
        EXPECT_EQ(row.name_label().text(), c.name) << c.team;
        EXPECT_EQ(row.score_label().color(), c.text) << c.team;
        // Stops the test on a mismatch, so the background can be dereferenced below.
        ASSERT_EQ(row.background() != nullptr, c.background.has_value()) << c.team;
        if (c.background) {
            EXPECT_EQ(row.background()->color(), *c.background);
        }
    }

    ScoreRow row("HomeRow", "HOME");
    row.set_team(teams, "two");
    // Changing the team must undo the first one: REDS goes back to the row's default, and the
    // background is recoloured or replaced instead of a second one being added.
    row.set_team(teams, "one");
    EXPECT_EQ(row.name_label().text(), "HOME");
    EXPECT_EQ(row.background()->color(), (Color{0, 0, 1}));
    EXPECT_EQ(row.children().front().get(), static_cast<const Node*>(row.background()))
        << "one background, behind the labels";
    EXPECT_EQ(row.child_count(), 2u);
}

} // namespace
} // namespace kw
