// One bot's decision in a running match with 2, 10 and 22 players on the field, and the
// host's squad deciding for all of them and steering their records.

#include "game/arena/bot/bot_ai.h"
#include "game/arena/bot/bot_squad.h"
#include "game/arena/match/match.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

kw::Match make_match(int players, kw::BotSquad* squad) {
    kw::Match match(kw::LocalIdentity{"host", true, "Host", ""});
    match.settings.field_mode = "large";
    match.setup_field();
    for (int i = 0; i < players; ++i) {
        std::string id = "p";
        id += std::to_string(i);
        match.add_player(id);
        match.host_apply_team_assign(id, i % 2 ? kw::AWAY_TEAM_ID : kw::HOME_TEAM_ID);
        if (squad)
            squad->add(id);
    }
    match.start_match();
    match.flow.countdown_active = false;
    match.ball.pos = match.field.center() + kw::Vec2{90.0, -40.0};
    match.ball.vel = {260.0, 90.0};
    return match;
}

void BM_DecideOneBot(benchmark::State& state) {
    const kw::Match match = make_match(static_cast<int>(state.range(0)), nullptr);
    size_t i = 0;
    for (auto _ : state) {
        const auto& entry = match.players[i];
        benchmark::DoNotOptimize(kw::decide_bot_move(match, entry.id));
        i = (i + 1) % match.players.size();
    }
}
BENCHMARK(BM_DecideOneBot)->Arg(2)->Arg(10)->Arg(22);

// Per iteration every bot thinks and steers once: divide by the players for one bot.
void BM_SquadDrive(benchmark::State& state) {
    kw::BotSquad squad;
    kw::Match match = make_match(static_cast<int>(state.range(0)), &squad);
    for (auto _ : state) {
        squad.drive(match);
        benchmark::DoNotOptimize(match.players[0].record.input);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SquadDrive)->Arg(10)->Arg(22);

} // namespace
