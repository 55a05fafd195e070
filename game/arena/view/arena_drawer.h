#pragma once

// One redraw of the arena's world: grass, field lines, goals, players with their names and
// labels, the ball and the countdown number, all in world coordinates under the camera's
// transform (set on the canvas by the caller). The HUD and the windows are drawn elsewhere.

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "game/arena/match/match_constants.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kw {

class Canvas;
class Font;
class PlayersTable;
class RenderPositions;
class TeamCatalogue;
class Texture;
class TextureLoader;
struct FieldGeometry;
struct PlayerRecord;

inline constexpr Color COLOR_LINE{0.912f, 0.934f, 0.959f, 0.9f};
inline constexpr Color WORLD_BACKGROUND{0.0f, 129.0f / 255.0f, 0.0f};    // "#008100"
inline constexpr Color BALL_FILL{1.0f, 213.0f / 255.0f, 30.0f / 255.0f}; // "#FFD51E"
inline constexpr Color NICK_COLOR{1.0f, 1.0f, 1.0f, 0.9f};
inline constexpr Color NICK_SHADOW_COLOR{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr Color REACH_RING_COLOR{1.0f, 1.0f, 1.0f, 0.2f};

inline constexpr const char* GRASS_TEXTURE_PATH = "assets/grass/circle.png";
inline constexpr const char* NICK_FONT_PATH = "assets/fonts/ZTNature-Medium.ttf";
inline constexpr const char* LABEL_FONT_PATH = "assets/fonts/ZTNature-Black.ttf";
inline constexpr const char* COUNTDOWN_FONT_PATH = "assets/fonts/moon_get-Heavy.ttf";
inline constexpr const char* TEAM_SKIN_DIR = "assets/teams/";

inline constexpr double NET_CORNER_RADIUS = 18.0;
inline constexpr double NET_LINE_WIDTH = 2.0;
inline constexpr double POST_INNER_RADIUS = 4.0;
inline constexpr double CENTER_SPOT_RADIUS = 6.0;
inline constexpr double PLAYER_BORDER_THICKNESS = 2.0;
inline constexpr double REACH_LINE_WIDTH = 2.5;
inline constexpr double FACING_HALF_ANGLE = 3.14159265358979323846 / 10.0;
inline constexpr double BALL_INNER_RADIUS = 6.0;
inline constexpr int NICK_FONT_SIZE = 10;
inline constexpr double NICK_OFFSET_Y = 36.0;
inline constexpr int LABEL_FONT_SIZE = 16;
inline constexpr int COUNTDOWN_FONT_SIZE = 80;
inline constexpr int CENTER_CIRCLE_POINTS = 128;
inline constexpr int NET_ARC_POINTS = 32;
inline constexpr int REACH_RING_POINTS = 64;
inline constexpr int FACING_ARC_POINTS = 16;

// The images and fonts of the arena. A file that does not load leaves its fallback: no grass
// (the background shows), the default font, a side without a skin.
struct ArenaAssets {
    std::shared_ptr<Texture> grass;
    std::shared_ptr<Font> nick_font;
    std::shared_ptr<Font> label_font;
    std::shared_ptr<Font> countdown_font;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> skins; // team id -> skin

    // Loads the files above, relative to `root`, with the skins of the two sides.
    static ArenaAssets load(TextureLoader& textures, const std::string& root = ".");
};

// The match state one redraw reads, besides the positions.
struct ArenaDrawState {
    const FieldGeometry& field;
    const PlayersTable& players;
    const TeamCatalogue& teams;
    std::string_view my_id;
    bool match_stopped = true;
    bool countdown_active = false;
    int countdown_number = 0;
    Vec2 local_input;            // the sampled steering of the local player
    bool enable_3d_ball = false; // the 2D ball is left out while the 3D one is on
    bool antialiasing = true;    // the switch of every line, arc and disc
};

// The field's centre spot: drawn with the field, or left for later (the cached pitch leaves it
// out, as a countdown hides it).
enum class CentreSpot { Drawn, Left };

class ArenaDrawer {
  public:
    explicit ArenaDrawer(ArenaAssets assets);

    // The field, the goals, while not stopped the players and the countdown number, then the
    // 2D ball (3D ball off, no countdown), which lies over all of them.
    void draw(Canvas& canvas, const ArenaDrawState& state, const RenderPositions& positions) const;

    // The same picture in two parts. The pitch is what play never changes: the field without
    // its centre spot, and the goals. The play is the rest: the centre spot (no countdown),
    // then as in draw(). No part of the pitch lies under the spot, so the order changes
    // nothing.
    void draw_pitch(Canvas& canvas, const ArenaDrawState& state) const;
    void draw_play(Canvas& canvas, const ArenaDrawState& state,
                   const RenderPositions& positions) const;

    void draw_field(Canvas& canvas, const ArenaDrawState& state,
                    CentreSpot spot = CentreSpot::Drawn) const;
    void draw_centre_spot(Canvas& canvas, const ArenaDrawState& state) const;
    void draw_goals(Canvas& canvas, const ArenaDrawState& state) const;
    void draw_players(Canvas& canvas, const ArenaDrawState& state,
                      const RenderPositions& positions) const;
    void draw_player_body(Canvas& canvas, const ArenaDrawState& state, const PlayerRecord& record,
                          Vec2 pos, bool is_local) const;
    void draw_countdown(Canvas& canvas, const ArenaDrawState& state) const;
    void draw_ball(Canvas& canvas, const ArenaDrawState& state, Vec2 pos) const;

    // NET_CORNER_RADIUS, kept small enough for the net's depth and mouth.
    static double net_corner_radius(const FieldGeometry& field);

    const ArenaAssets& assets() const { return _assets; }

  private:
    // Players, countdown number and ball.
    void _draw_moving_parts(Canvas& canvas, const ArenaDrawState& state,
                            const RenderPositions& positions) const;

    ArenaAssets _assets;
};

} // namespace kw
