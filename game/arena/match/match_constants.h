#pragma once

// Tuning of the simulation and the match flow. Lengths in world pixels, speeds in pixels per
// second, times in seconds.

namespace kw {

// Bodies and ball.
inline constexpr double PLAYER_RADIUS = 16.0;
inline constexpr double PLAYER_MASS = 10.0;
inline constexpr double PLAYER_MAX_SPD = 140.0;
inline constexpr double PLAYER_SLOW_MULT = 0.8; // kick held or ball touched
inline constexpr double PLAYER_BALL_CONTACT_EPSILON = 0.35;
inline constexpr double PLAYER_RANGE = 6.0; // kick reach beyond body contact
inline constexpr double BALL_RADIUS = 8.0;
inline constexpr double BALL_MASS = 10.0;
inline constexpr double BALL_FRICTION = 0.99; // speed factor per 1/60 s
inline constexpr double BALL_SLEEP_SPEED = 6.0;
inline constexpr double BALL_RESTITUTION = 0.45; // lines, nets and posts
inline constexpr double BALL_WALL_REST_THRESHOLD = 22.0;
inline constexpr double BALL_POST_REST_THRESHOLD = 22.0;
inline constexpr double BALL_WALL_FRICTION = 0.22; // along a line, final line pass only
inline constexpr double KICK_POWER = 340.0;
inline constexpr double BALL_MAX_SPD = 680.0; // cap right after a kick
inline constexpr double PLAYER_BALL_RESTITUTION = 0.18;
inline constexpr double PLAYER_BALL_REST_THRESHOLD = 80.0;
inline constexpr double PLAYER_BALL_IMPACT_TRANSFER = 1.35;
inline constexpr double PLAYER_BALL_SIDE_STICK_DOT = 0.45;
inline constexpr double PLAYER_BALL_CONDUCT_PULL = 0.75;
inline constexpr double PLAYER_BALL_CONDUCT_MAX = 220.0;
inline constexpr double BALL_CONTACT_HARD_IMPACT = 90.0;
inline constexpr double BALL_CONTACT_HARD_DEPTH = 1.75;
inline constexpr double POST_RADIUS = 6.0;
inline constexpr double NET_THICKNESS = 4.0;
inline constexpr double POST_SFX_MIN_IMPACT = 40.0;
inline constexpr int SOLVER_ITERATIONS = 6;

// Steering at or below this length counts as none.
inline constexpr double INPUT_DEAD_ZONE = 0.1;
// Local steering longer than this turns the own player's facing (input and drawing).
inline constexpr double FACING_MIN_INPUT = 0.1;
// Share of a player-player overlap removed per pass.
inline constexpr double PLAYER_PUSH_SHARE = 0.9;
// Cap on a player's speed after a ball impulse.
inline constexpr double PLAYER_IMPULSE_MAX_SPD = 2.2 * PLAYER_MAX_SPD;

// Kickoff line-up.
inline constexpr double ALIGN_HORIZONTAL_RATIO = 0.22;
inline constexpr double ALIGN_VERTICAL_PADDING = 60.0;

// Match flow.
inline constexpr double TICK_RATE = 60.0;
inline constexpr double TICK_DT = 1.0 / TICK_RATE;
inline constexpr int MAX_SIM_STEPS_PER_FRAME = 5;
inline constexpr double FULL_STATE_INTERVAL = 0.1;
inline constexpr double KICKOFF_DURATION = 5.0;
inline constexpr double CELEBRATION_DURATION = 3.0;
inline constexpr double GOAL_COUNTDOWN_DURATION = 3.0;
inline constexpr double MATCH_END_DISPLAY = 5.0;
inline constexpr double LINE_THICKNESS = 4.0;

inline constexpr double DEFAULT_TIME_LIMIT = 240.0;
inline constexpr int DEFAULT_GOAL_LIMIT = 5;

} // namespace kw
