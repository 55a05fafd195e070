// The quality of the computer players, measured in many short bot-against-bot matches run
// in this process, headless and as fast as the simulation goes: goals per match, the share
// of play with the ball in a corner, the share of play in which some bot has stood still for
// a second, and how the sides fare against each other. Prints one table row per line-up.
//
//   bot_quality [--matches N] [--seconds S]

#include "game/arena/bot/bot_squad.h"
#include "game/arena/match/match.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kw;

constexpr double CORNER_ZONE = 80.0;   // the ball this near an end line and a touch line
constexpr double STILL_DISTANCE = 8.0; // moved less than this ...
constexpr int STILL_TICKS = 60;        // ... over this many ticks of play: standing still

struct LineUp {
    const char* name;
    int per_side;
    const char* field;
    BotLevel home = BotLevel::NORMAL;
    BotLevel away = BotLevel::NORMAL;
};

struct Totals {
    int matches = 0;
    int goals = 0;
    int home_wins = 0;
    int away_wins = 0;
    long long play_ticks = 0;
    long long corner_ticks = 0;
    long long still_ticks = 0;
};

std::string bot_id(bool home, int i) {
    char id[16];
    std::snprintf(id, sizeof id, "%c%02d", home ? 'h' : 'a', i);
    return id;
}

bool in_corner(const Match& m) {
    const FieldGeometry& f = m.field;
    const Vec2 b = m.ball.pos;
    const bool near_end = b.x - f.left < CORNER_ZONE || f.right - b.x < CORNER_ZONE;
    const bool near_touch = b.y - f.top < CORNER_ZONE || f.bottom - b.y < CORNER_ZONE;
    return near_end && near_touch;
}

void play_match(const LineUp& lineup, unsigned seed, double seconds, Totals& totals) {
    Match m(LocalIdentity{"host", true, "Host", ""});
    m.settings.field_mode = lineup.field;
    m.settings.time_limit = seconds;
    m.settings.goal_limit = 1000;
    m.setup_field();
    BotSquad squad;
    std::vector<std::string> ids;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < lineup.per_side; ++i) {
            const std::string id = bot_id(side == 0, i);
            m.add_player(id);
            m.host_apply_team_assign(id, side == 0 ? HOME_TEAM_ID : AWAY_TEAM_ID);
            squad.add(id, side == 0 ? lineup.home : lineup.away, seed);
            ids.push_back(id);
        }
    }
    m.start_match();
    // The matches differ by where each player stands at the first kickoff.
    std::minstd_rand jitter(seed);
    std::uniform_real_distribution<double> dx(-10.0, 10.0), dy(-20.0, 20.0);
    for (auto& entry : m.players)
        entry.record.pos += Vec2{dx(jitter), dy(jitter)};

    std::vector<std::deque<Vec2>> trail(ids.size());
    Score score; // the stop at the end clears the match's own
    while (!m.flow.stopped) {
        squad.drive(m);
        m.update(TICK_DT, {});
        if (!m.flow.stopped)
            score = m.score;
        if (m.flow.ended || m.flow.countdown_active || m.flow.celebration_active) {
            for (auto& t : trail)
                t.clear();
            continue;
        }
        ++totals.play_ticks;
        totals.corner_ticks += in_corner(m);
        bool someone_still = false;
        for (size_t i = 0; i < ids.size(); ++i) {
            std::deque<Vec2>& t = trail[i];
            t.push_back(m.players.find(ids[i])->pos);
            if (t.size() > STILL_TICKS)
                t.pop_front();
            double path = 0.0;
            for (size_t k = 1; k < t.size(); ++k)
                path += t[k].distance_to(t[k - 1]);
            someone_still = someone_still || (t.size() == STILL_TICKS && path < STILL_DISTANCE);
        }
        totals.still_ticks += someone_still;
    }
    ++totals.matches;
    totals.goals += score.home + score.away;
    totals.home_wins += score.home > score.away;
    totals.away_wins += score.away > score.home;
}

double share(long long part, long long whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

} // namespace

int main(int argc, char** argv) {
    int matches = 40;
    double seconds = 60.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--matches"))
            matches = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
    }
    const LineUp lineups[] = {
        {"1 v 1", 1, "mini"},
        {"3 v 3", 3, "small"},
        {"5 v 5", 5, "medium"},
        {"11 v 11", 11, "large"},
        {"3 v 3, hard (home) v easy", 3, "small", BotLevel::HARD, BotLevel::EASY},
        {"5 v 5, hard (home) v easy", 5, "medium", BotLevel::HARD, BotLevel::EASY},
        {"5 v 5, easy (home) v hard", 5, "medium", BotLevel::EASY, BotLevel::HARD},
    };
    std::printf("%d matches of %.0f s per line-up, normal level unless named\n\n", matches,
                seconds);
    std::printf("| line-up | goals per match | ball in a corner | a bot standing still | "
                "home wins | away wins |\n|---|---|---|---|---|---|\n");
    for (const LineUp& lineup : lineups) {
        Totals t;
        for (int k = 0; k < matches; ++k)
            play_match(lineup, 1000u + static_cast<unsigned>(k), seconds, t);
        std::printf("| %s | %.2f | %.1f %% | %.1f %% | %d | %d |\n", lineup.name,
                    static_cast<double>(t.goals) / t.matches, share(t.corner_ticks, t.play_ticks),
                    share(t.still_ticks, t.play_ticks), t.home_wins, t.away_wins);
        std::fflush(stdout);
    }
    return 0;
}
