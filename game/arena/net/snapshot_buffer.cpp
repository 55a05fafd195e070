#include "game/arena/net/snapshot_buffer.h"

#include "game/arena/match/match_state.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

const Vec2* find_pos(const PositionSet& set, std::string_view id) {
    auto it = set.find(id);
    return it == set.end() ? nullptr : &it->second;
}

} // namespace

Vec2 snap_lerp(Vec2 a, Vec2 b, double t, double span) {
    const double threshold = TELEPORT_THRESHOLD + TELEPORT_PER_TICK * std::max(0.0, span - 1.0);
    if (a.distance_to(b) > threshold)
        return t >= 0.5 ? b : a;
    return Vec2::lerp(a, b, t);
}

void SnapshotBuffer::push_snapshot(MatchState& match, int64_t tick, Vec2 ball, Vec2 bvel,
                                   const PositionSet& pdata, bool hard) {
    if (tick < 0 || tick < _snap_newest_tick)
        return;

    if (_snap_newest_tick >= 0) {
        if (tick > _snap_newest_tick + 1)
            _interp_delay = std::min(_interp_delay + INTERP_DELAY_GROW, INTERP_DELAY_MAX);
        else if (tick == _snap_newest_tick + 1)
            _interp_delay = std::max(_interp_delay - INTERP_DELAY_SHRINK, INTERP_DELAY_TICKS);
    }

    SnapshotEntry entry{tick, ball, bvel, pdata, hard};
    if (tick == _snap_newest_tick && !_snap_buffer.empty()) {
        // A full state between ticks carries the same tick: it refreshes the newest entry but
        // must not lose a bounce the snapshot reported.
        entry.hb = entry.hb || _snap_buffer.back().hb;
        _snap_buffer.back() = std::move(entry);
    } else {
        if (_snap_buffer.empty()) {
            _snap_resync = true;
            _interp_delay = INTERP_DELAY_TICKS;
        } else if (_tick_idle > SNAP_IDLE_TIME) {
            // New ticks resume after an idle stream, or after a pause, a stop or a countdown,
            // when full states kept refreshing the newest tick: start again from the last
            // known picture, but no closer to the newest tick than the delay, so that the
            // buffer has its margin from the first frame.
            _snap_buffer.erase(_snap_buffer.begin(), _snap_buffer.end() - 1);
            _render_tick = std::min(static_cast<double>(_snap_buffer.back().tick),
                                    static_cast<double>(tick) - INTERP_DELAY_TICKS);
            _interp_delay = INTERP_DELAY_TICKS;
        }
        _snap_buffer.push_back(std::move(entry));
        while (_snap_buffer.size() > SNAP_BUFFER_MAX)
            _snap_buffer.pop_front();
    }
    if (tick != _snap_newest_tick)
        _tick_idle = 0.0;
    _snap_newest_tick = tick;
    _snap_idle = 0.0;

    match.ball.pos = ball;
    match.ball.vel = bvel;
    for (const auto& [id, pos] : pdata) {
        if (PlayerRecord* record = match.players.find(id))
            record->pos = pos;
    }
}

void SnapshotBuffer::update_client_interpolation(const MatchState& match, double delta) {
    if (_snap_buffer.empty()) {
        _render_ball_pos = match.ball.pos;
        _render_ball_vel = match.ball.vel;
        for (const auto& [id, record] : match.players)
            _shown_players.try_emplace(id, record.pos);
        return;
    }

    _snap_idle += delta;
    _tick_idle += delta;
    const double newest = static_cast<double>(_snap_newest_tick);
    if (_snap_idle > SNAP_IDLE_TIME) {
        _render_tick = newest;
    } else {
        const double target = newest - _interp_delay;
        const double error = target - _render_tick;
        if (_snap_resync || std::abs(error) > SNAP_RESYNC_ERROR) {
            _render_tick = target;
            _snap_resync = false;
        } else {
            const double correction =
                std::clamp(error * SNAP_RATE_GAIN, -SNAP_RATE_CORRECTION, SNAP_RATE_CORRECTION);
            _render_tick += delta * TICK_RATE * (1.0 + correction);
        }
    }
    _render_tick = std::min(_render_tick, newest);

    // The newest entry at or before the render tick (else the oldest), and the one after it.
    size_t ai = _snap_buffer.size();
    while (ai > 0 && static_cast<double>(_snap_buffer[ai - 1].tick) > _render_tick)
        --ai;
    ai = ai == 0 ? 0 : ai - 1;
    const SnapshotEntry& a = _snap_buffer[ai];
    const SnapshotEntry& b = ai + 1 < _snap_buffer.size() ? _snap_buffer[ai + 1] : a;

    const double span = static_cast<double>(b.tick - a.tick);
    const double t = span == 0.0 ? 0.0 : std::clamp((_render_tick - a.tick) / span, 0.0, 1.0);

    if (b.hb || a.ball.distance_to(b.ball) > BALL_HARD_SNAP_DIST)
        _render_ball_pos = b.ball;
    else
        _render_ball_pos = snap_lerp(a.ball, b.ball, t, span);
    _render_ball_vel = Vec2::lerp(a.bvel, b.bvel, t);

    for (const auto& [id, record] : match.players) {
        const Vec2* pa = find_pos(a.p, id);
        const Vec2* pb = find_pos(b.p, id);
        if (pa && pb)
            _shown_players[id] = snap_lerp(*pa, *pb, t, span);
        else if (pb)
            _shown_players[id] = *pb;
        else if (pa)
            _shown_players[id] = *pa;
        else
            _shown_players.try_emplace(id, record.pos);
    }
    std::erase_if(_shown_players,
                  [&](const auto& kv) { return !match.players.contains(kv.first); });
}

void SnapshotBuffer::reset(Vec2 ball_pos) {
    _snap_buffer.clear();
    _snap_newest_tick = -1;
    _snap_idle = 0.0;
    _tick_idle = 0.0;
    _snap_resync = true;
    _render_ball_pos = ball_pos;
    _render_ball_vel = {};
}

void SnapshotBuffer::reset_to_line_up(const MatchState& match) {
    reset(match.ball.pos);
    show_line_up(match);
}

void SnapshotBuffer::forget_player(std::string_view id) {
    if (auto it = _shown_players.find(id); it != _shown_players.end())
        _shown_players.erase(it);
}

void SnapshotBuffer::show_records(const PlayersTable& players) {
    for (const auto& [id, record] : players)
        _shown_players[id] = record.pos;
}

void SnapshotBuffer::show_line_up(const MatchState& match) {
    for (const auto& [id, team] : match.player_team) {
        const PlayerRecord* record = match.players.find(id);
        if (!record || (team != HOME_TEAM_ID && team != AWAY_TEAM_ID))
            continue;
        if (auto it = _shown_players.find(id); it != _shown_players.end())
            it->second = record->pos;
    }
}

} // namespace kw
