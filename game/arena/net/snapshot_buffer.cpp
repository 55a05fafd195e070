#include "game/arena/net/snapshot_buffer.h"

#include "game/arena/match/match_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kw {

namespace {

const Vec2* find_pos(const PositionSet& set, std::string_view id) {
    auto it = set.find(id);
    return it == set.end() ? nullptr : &it->second;
}

// The ball is shown at `b` without a slide from `a`: a bounce, or too far for one tick.
bool ball_hard_between(const SnapshotEntry& a, const SnapshotEntry& b) {
    return b.hb || a.ball.distance_to(b.ball) > BALL_HARD_SNAP_DIST;
}

// A kick or a contact changed the ball's velocity from `a` to `b`.
bool kicked_between(const SnapshotEntry& a, const SnapshotEntry& b) {
    return a.bvel.distance_to(b.bvel) > KICK_VELOCITY_CHANGE;
}

// Whether a player carried by both stands elsewhere in `after`.
bool moves_a_player(const PositionSet& before, const PositionSet& after) {
    return std::any_of(after.begin(), after.end(), [&](const auto& kv) {
        const Vec2* was = find_pos(before, kv.first);
        return was && was->distance_to(kv.second) > REFRESH_MOVE_DIST;
    });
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
            _gap_delay = std::min(_gap_delay + INTERP_DELAY_GROW, INTERP_DELAY_MAX);
        else if (tick == _snap_newest_tick + 1)
            _gap_delay = std::max(_gap_delay - INTERP_DELAY_SHRINK, INTERP_DELAY_TICKS);
    }

    const bool adaptive = _smoothing == Smoothing::ADAPTIVE;
    const bool new_tick = tick != _snap_newest_tick;
    // A host that held its tick (paused, counting down) left no gap in the stream.
    const bool host_held = _host_holding_tick();
    SnapshotEntry entry{tick, ball, bvel, pdata, hard};
    if (!new_tick && !_snap_buffer.empty()) {
        // The host's routine full state repeats the snapshot of its tick, and a loaded client
        // may read it frames later, or a stall may bring it with the next ticks. Another
        // full state of the same tick, or one that moved something, is what tells that the
        // host has stopped ticking (a countdown, a pause) and may have moved everything; a
        // ball it moved so is shown where it is. Nor may the refresh lose a bounce the
        // snapshot reported.
        const SnapshotEntry& newest = _snap_buffer.back();
        const bool ball_moved = newest.ball.distance_to(entry.ball) > REFRESH_MOVE_DIST;
        if (++_newest_refreshes > 1 || ball_moved || moves_a_player(newest.p, entry.p))
            _newest_refreshed = true;
        entry.hb = entry.hb || newest.hb || ball_moved;
        _snap_buffer.back() = std::move(entry);
    } else {
        if (_snap_buffer.empty()) {
            _snap_resync = true;
            _resync_counts = false;
            _gap_delay = INTERP_DELAY_TICKS;
            _lateness.reset();
            _last_arrival = -1.0;
        } else if (adaptive ? host_held : _tick_idle > SNAP_IDLE_TIME) {
            // New ticks resume after an idle stream, or after a pause, a stop or a countdown,
            // when full states kept refreshing the newest tick: start again from the last
            // known picture, but no closer to the newest tick than the delay, so that the
            // buffer has its margin from the first frame. (A stream that merely stalled comes
            // back late instead: what the adaptive delay covers.)
            _snap_buffer.erase(_snap_buffer.begin(), _snap_buffer.end() - 1);
            _render_tick = std::min(static_cast<double>(_snap_buffer.back().tick),
                                    static_cast<double>(tick) - INTERP_DELAY_TICKS);
            _gap_delay = INTERP_DELAY_TICKS;
            _lateness.rebase();
            _restarted = true;
        }
        if (adaptive && _snap_newest_tick >= 0 &&
            _render_tick > static_cast<double>(_snap_newest_tick))
            _correct_next = true; // the picture was a guess; the truth comes in now
        _snap_buffer.push_back(std::move(entry));
        while (_snap_buffer.size() > SNAP_BUFFER_MAX)
            _snap_buffer.pop_front();
    }
    if (new_tick) {
        if (_last_arrival >= 0.0 && !host_held) {
            const double gap = _clock - _last_arrival;
            _counters.longest_gap_s = std::max(_counters.longest_gap_s, gap);
            if (gap * TICK_RATE >= STALL_GAP_TICKS - 1e-9)
                ++_counters.stalls;
        }
        _last_arrival = _clock;
        _counters.max_lateness_ticks =
            std::max(_counters.max_lateness_ticks, _lateness.arrived(_clock, tick));
        _tick_idle = 0.0;
        _newest_refreshed = false;
        _newest_refreshes = 0;
    }
    _snap_newest_tick = tick;
    _snap_idle = 0.0;
    _update_delay();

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

    _clock += delta;
    _snap_idle += delta;
    _tick_idle += delta;
    if (_smoothing == Smoothing::ADAPTIVE)
        _lateness.advance(delta);
    _update_delay();

    if (_correct_next) {
        // What was shown last frame, against what the new snapshots say it should have
        // been: the difference is the guess's error, to be slid off over a short time.
        _correct_next = false;
        _slide_from_shown(_picture_at(match, _render_tick));
    }

    const Vec2 previous_ball = _render_ball_pos;
    const double previous_tick = _render_tick;
    // A push restarted the render tick from the held picture: unlike a resync, its frame is
    // counted like any other.
    const bool restarted = std::exchange(_restarted, false);
    _jumped = restarted;
    _advance_render_tick(delta);
    const Picture picture = _picture_at(match, _render_tick);
    if (_guess_withdrawn)
        _slide_from_shown(picture);
    _show(match, picture, delta);
    _count_frame(picture, previous_ball, previous_tick, delta, _jumped && !restarted);
}

void SnapshotBuffer::_update_delay() {
    _interp_delay = _gap_delay;
    if (_smoothing == Smoothing::ADAPTIVE) {
        const double covering = _lateness.peak_ticks() + LATENESS_MARGIN_TICKS;
        _interp_delay = std::max(_interp_delay, std::min(covering, ADAPTIVE_DELAY_MAX));
    }
}

bool SnapshotBuffer::_host_holding_tick() const {
    // Full states keep coming (ten a second) while the tick stands still.
    return _newest_refreshed && _tick_idle > SNAP_IDLE_TIME &&
           _snap_idle + 0.5 * FULL_STATE_INTERVAL < _tick_idle;
}

void SnapshotBuffer::_advance_render_tick(double delta) {
    const double newest = static_cast<double>(_snap_newest_tick);
    const bool adaptive = _smoothing == Smoothing::ADAPTIVE;
    const bool silent = _snap_idle > SNAP_IDLE_TIME;
    if (silent && !_was_idle)
        ++_counters.idle_holds;
    _was_idle = silent;

    if (silent && !adaptive) {
        _render_tick = newest;
    } else {
        const double target = newest - _interp_delay;
        const double error = target - _render_tick;
        // Adaptive, a render tick ahead of its target only slows down: the delay grew
        // because the stream came late, and jumping back would replay what was shown. One
        // that fell behind after a stall catches up by running faster, unless it is far
        // behind.
        const double jump_error = adaptive ? ADAPTIVE_RESYNC_ERROR : SNAP_RESYNC_ERROR;
        const double catch_up =
            adaptive && error > SNAP_RESYNC_ERROR ? ADAPTIVE_CATCH_UP : SNAP_RATE_CORRECTION;
        const bool too_far = error > jump_error || (!adaptive && error < -SNAP_RESYNC_ERROR);
        if (_snap_resync || too_far) {
            _render_tick = target;
            _snap_resync = false;
            _jumped = true;
            if (_resync_counts)
                ++_counters.resync_jumps;
            _resync_counts = true;
        } else {
            const double correction =
                std::clamp(error * SNAP_RATE_GAIN, -SNAP_RATE_CORRECTION, catch_up);
            _render_tick += delta * TICK_RATE * (1.0 + correction);
        }
    }
    const bool may_guess = adaptive && !_host_holding_tick() && !_newest_refreshed;
    _render_limit = newest + (may_guess ? EXTRAPOLATE_MAX_TICKS : 0.0);
    // A guess that the host's hold makes void is taken back by a slide, not a snap.
    _guess_withdrawn = adaptive && _render_tick > _render_limit && !may_guess && !_jumped;
    _render_tick = std::min(_render_tick, _render_limit);
}

SnapshotBuffer::Picture SnapshotBuffer::_picture_at(const MatchState& match,
                                                    double render_tick) const {
    const double ahead = render_tick - static_cast<double>(_snap_newest_tick);
    if (_smoothing == Smoothing::ADAPTIVE && ahead > 0.0)
        return _extrapolated(match, ahead);

    // The newest entry at or before the render tick (else the oldest), and the one after it.
    size_t ai = _snap_buffer.size();
    while (ai > 0 && static_cast<double>(_snap_buffer[ai - 1].tick) > render_tick)
        --ai;
    ai = ai == 0 ? 0 : ai - 1;
    const SnapshotEntry& a = _snap_buffer[ai];
    const SnapshotEntry& b = ai + 1 < _snap_buffer.size() ? _snap_buffer[ai + 1] : a;

    const double span = static_cast<double>(b.tick - a.tick);
    const double t = span == 0.0 ? 0.0 : std::clamp((render_tick - a.tick) / span, 0.0, 1.0);

    Picture picture;
    picture.ball_hard = ball_hard_between(a, b);
    picture.ball = picture.ball_hard ? b.ball : snap_lerp(a.ball, b.ball, t, span);
    picture.ball_vel = Vec2::lerp(a.bvel, b.bvel, t);
    picture.kicked = kicked_between(a, b);
    for (const auto& [id, record] : match.players) {
        const Vec2* pa = find_pos(a.p, id);
        const Vec2* pb = find_pos(b.p, id);
        if (pa && pb)
            picture.players[id] = snap_lerp(*pa, *pb, t, span);
        else if (pb)
            picture.players[id] = *pb;
        else if (pa)
            picture.players[id] = *pa;
    }
    return picture;
}

SnapshotBuffer::Picture SnapshotBuffer::_extrapolated(const MatchState& match,
                                                      double ahead_ticks) const {
    const SnapshotEntry& b = _snap_buffer.back();
    const SnapshotEntry* a =
        _snap_buffer.size() > 1 ? &_snap_buffer[_snap_buffer.size() - 2] : nullptr;
    Picture picture;
    // The ball as the host moves it: each tick on by its velocity, which friction then takes
    // down; a ball slower than the sleep speed lies still.
    if (b.bvel.length() >= BALL_SLEEP_SPEED) {
        const double decay = std::pow(BALL_FRICTION, ahead_ticks);
        picture.ball = b.ball + b.bvel * (TICK_DT * (1.0 - decay) / (1.0 - BALL_FRICTION));
        picture.ball_vel = b.bvel * decay;
    } else {
        picture.ball = b.ball;
    }
    const double span = a ? static_cast<double>(b.tick - a->tick) : 0.0;
    for (const auto& [id, record] : match.players) {
        const Vec2* pb = find_pos(b.p, id);
        if (!pb)
            continue;
        const Vec2* pa = a ? find_pos(a->p, id) : nullptr;
        if (pa && span > 0.0 && pa->distance_to(*pb) <= TELEPORT_THRESHOLD)
            picture.players[id] = *pb + (*pb - *pa) * (ahead_ticks / span);
        else
            picture.players[id] = *pb;
    }
    return picture;
}

void SnapshotBuffer::_slide_from_shown(const Picture& picture) {
    const Vec2 ball_error = _render_ball_pos - picture.ball;
    const bool slide = !picture.ball_hard && ball_error.length() <= CORRECTION_MAX_DIST;
    _ball_correction = slide ? ball_error : Vec2{};
    _player_corrections.clear();
    for (const auto& [id, pos] : picture.players) {
        const Vec2* shown = find_pos(_shown_players, id);
        if (shown && shown->distance_to(pos) <= CORRECTION_MAX_DIST)
            _player_corrections[id] = *shown - pos;
    }
}

void SnapshotBuffer::_show(const MatchState& match, const Picture& picture, double delta) {
    // Exponentially, but never faster than CORRECTION_MAX_SPEED: a large error slides off
    // over a few frames more rather than in a visible jerk.
    const double keep = std::exp(-delta / CORRECTION_TIME);
    const auto fade = [keep, delta](Vec2& correction) {
        const double length = correction.length();
        const double shed = std::min(length * (1.0 - keep), CORRECTION_MAX_SPEED * delta);
        correction = length - shed < 0.01 ? Vec2{} : correction * ((length - shed) / length);
    };
    if (picture.ball_hard || _jumped)
        _ball_correction = {};
    fade(_ball_correction);
    _render_ball_pos = picture.ball + _ball_correction;
    _render_ball_vel = picture.ball_vel;

    if (_jumped)
        _player_corrections.clear();
    for (const auto& [id, record] : match.players) {
        auto pos = picture.players.find(id);
        if (pos == picture.players.end()) {
            _shown_players.try_emplace(id, record.pos);
            continue;
        }
        Vec2 shown = pos->second;
        if (auto c = _player_corrections.find(id); c != _player_corrections.end()) {
            fade(c->second);
            shown += c->second;
        }
        _shown_players[id] = shown;
    }
    const auto gone = [&](const auto& kv) { return !match.players.contains(kv.first); };
    std::erase_if(_shown_players, gone);
    std::erase_if(_player_corrections, gone);
}

bool SnapshotBuffer::_ball_turned_within(double from_tick, double to_tick) const {
    for (size_t i = 1; i < _snap_buffer.size(); ++i) {
        const SnapshotEntry& a = _snap_buffer[i - 1];
        const SnapshotEntry& b = _snap_buffer[i];
        if (static_cast<double>(a.tick) >= to_tick)
            break;
        if (static_cast<double>(b.tick) > from_tick &&
            (ball_hard_between(a, b) || kicked_between(a, b)))
            return true;
    }
    return false;
}

void SnapshotBuffer::_count_frame(const Picture& picture, Vec2 previous_ball, double previous_tick,
                                  double delta, bool resynced) {
    ++_counters.frames;
    if (_host_holding_tick())
        return;
    ++_counters.play_frames;
    const double newest = static_cast<double>(_snap_newest_tick);
    if (_render_tick >= newest) {
        ++_counters.dry_frames;
        if (_render_tick >= _render_limit)
            ++_counters.held_frames;
    }
    // A jump moves the ball further in one frame than its velocity explains (standing
    // still is what the dry counts tell); a resync is counted as one of its own, and a long
    // frame may pass over a bounce or a kick.
    if (!resynced && !picture.ball_hard && !picture.kicked && delta > 0.0 &&
        !_ball_turned_within(previous_tick, _render_tick)) {
        const Vec2 moved = _render_ball_pos - previous_ball;
        if (moved.length() > DRAWN_BALL_JUMP &&
            (moved - _render_ball_vel * delta).length() > DRAWN_BALL_JUMP)
            ++_counters.ball_jumps;
    }
}

SmoothnessCounters SnapshotBuffer::take_smoothness() {
    SmoothnessCounters taken = _counters;
    _counters = {};
    return taken;
}

void SnapshotBuffer::reset(Vec2 ball_pos) {
    _snap_buffer.clear();
    _snap_newest_tick = -1;
    _snap_idle = 0.0;
    _tick_idle = 0.0;
    _newest_refreshed = false;
    _newest_refreshes = 0;
    _snap_resync = true;
    _render_ball_pos = ball_pos;
    _render_ball_vel = {};
    _ball_correction = {};
    _player_corrections.clear();
    _correct_next = false;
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
