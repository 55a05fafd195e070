// One physics tick of a running match with 2, 12 and 32 players on the field.

#include "game/arena/match/match.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// Players spread over both halves, every one steering, the ball rolling through them.
kw::Match make_match(int players) {
    kw::Match match(kw::LocalIdentity{"p0", true, "Host", ""});
    match.settings.field_mode = "large";
    match.setup_field();
    for (int i = 0; i < players; ++i) {
        const std::string id = std::string("p").append(std::to_string(i));
        match.add_player(id);
        match.host_apply_team_assign(id, i % 2 ? kw::AWAY_TEAM_ID : kw::HOME_TEAM_ID);
    }
    match.realign_field();
    for (int i = 0; i < players; ++i) {
        kw::PlayerRecord& p = match.players[static_cast<size_t>(i)].record;
        p.input = kw::Vec2::from_angle(i * 2.399963); // golden angle: no two alike
        p.kick_pressed = i % 3 == 0;
    }
    match.ball.pos = match.field.center();
    match.ball.vel = {260.0, 90.0};
    match.flow.stopped = false;
    return match;
}

void BM_SimulateTick(benchmark::State& state) {
    const kw::Match start = make_match(static_cast<int>(state.range(0)));
    kw::Match match = start;
    int ticks = 0;
    for (auto _ : state) {
        match.simulate(kw::TICK_DT);
        benchmark::DoNotOptimize(match.ball.pos);
        // Start over now and then so the players never pile up in a corner.
        if (++ticks == 600) {
            state.PauseTiming();
            match = start;
            ticks = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SimulateTick)->Arg(2)->Arg(12)->Arg(32);

} // namespace
