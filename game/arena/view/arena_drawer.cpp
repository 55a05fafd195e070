/*
 * Paints the arena in two dimensions from a draw state, a set of render positions and the loaded
 * assets. draw does a whole frame, while draw_pitch and draw_play split it into a part that stays
 * the same and a part that moves. Later shapes cover earlier ones, so the order of calls decides
 * what is on top: field, goals, names, bodies, countdown, ball. The drawing methods are const and
 * keep nothing between frames; missing grass, skins or fonts are replaced by plain colours or the
 * default font.
 */
#include "game/arena/view/arena_drawer.h"

#include "engine/media/font.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "game/arena/match/field_geometry.h"
#include "game/arena/match/match_constants.h"
#include "game/arena/match/players_table.h"
#include "game/arena/match/render_positions.h"
#include "game/arena/match/team_catalogue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kw {

namespace {

constexpr double PI = std::numbers::pi;

// A null pointer selects the engine's default font, so text can be drawn without the asset.
const Font& font_or_default(const std::shared_ptr<Font>& font) {
    return font ? *font : *Font::default_font();
}

// Text centred on `center` horizontally, its baseline `baseline_y`.
void draw_text_centred(Canvas& canvas, const Font& font, int size, double center_x,
                       double baseline_y, std::string_view text, Color color) {
    // The text is drawn from its left end, so it starts half its width before the centre: 80
    // pixels wide around x 400 starts at 360.
    const double width = font.string_width(text, size);
    canvas.draw_text(font, size, {center_x - width * 0.5, baseline_y}, text, color);
}

// The baseline that centres a line of `font` at `size` vertically on `center_y`.
double centred_baseline(const Font& font, int size, double center_y) {
    // With an ascent of 20 and a descent of 6 the baseline lies 7 below the centre, and the line
    // reaches from 13 above it to 13 below.
    return center_y + (font.ascent(size) - font.descent(size)) * 0.5;
}

// The largest centred region of the texture with the aspect ratio of `target`.
Rect cover_region(const Texture& tex, double target_w, double target_h) {
    const double tw = tex.width(), th = tex.height();
    // The target is wider in proportion, so the full texture width is used and the height is
    // cropped. A 512x512 texture for an 800x400 target gives a region 256 high starting at y 128.
    // Texture and target sizes must be above zero, which draw_field checks.
    if (target_w / target_h > tw / th) {
        const double h = target_h * (tw / target_w);
        return {0.0, (th - h) * 0.5, tw, h};
    }
    const double w = target_w * (th / target_h);
    return {(tw - w) * 0.5, 0.0, w, th};
}

} // namespace

ArenaAssets ArenaAssets::load(TextureLoader& textures, const std::string& root) {
    // An empty root adds no slash, because a leading one would turn the relative asset paths into
    // absolute ones.
    const std::string base = root.empty() ? std::string() : root + "/";
    ArenaAssets a;
    a.grass = textures.load(base + GRASS_TEXTURE_PATH);
    a.nick_font = Font::load(base + NICK_FONT_PATH);
    a.label_font = Font::load(base + LABEL_FONT_PATH);
    a.countdown_font = Font::load(base + COUNTDOWN_FONT_PATH);
    for (std::string_view team : {HOME_TEAM_ID, AWAY_TEAM_ID}) {
        // A skin that did not load gets no entry, and draw_player_body then fills the body with
        // the team's colour.
        if (auto skin = textures.load(base + TEAM_SKIN_DIR + std::string(team) + ".png")) {
            a.skins.emplace(std::string(team), std::move(skin));
        }
    }
    return a;
}

ArenaDrawer::ArenaDrawer(ArenaAssets assets) : _assets(std::move(assets)) {}

double ArenaDrawer::net_corner_radius(const FieldGeometry& field) {
    // The corner must fit the goal: a depth of 30 and a mouth of 100 allow min(24, 35) = 24. At
    // 0.35 of the mouth two corners take at most 0.7 of the back, so a straight piece remains
    // between them.
    const double limit =
        std::min(field.goalDepth * 0.8, (field.goalBottomY - field.goalTopY) * 0.35);
    // std::clamp requires its upper bound not to be below the lower one, so a negative limit from
    // odd geometry is raised to 0 first.
    return std::clamp(NET_CORNER_RADIUS, 0.0, std::max(limit, 0.0));
}

void ArenaDrawer::draw(Canvas& canvas, const ArenaDrawState& state,
                       const RenderPositions& positions) const {
    draw_field(canvas, state);
    draw_goals(canvas, state);
    _draw_moving_parts(canvas, state, positions);
}

// Reads just the field geometry and the antialiasing flag from the state, so the result does not
// depend on players, ball or countdown. The centre spot is left out because it disappears during a
// countdown; draw_play adds it.
void ArenaDrawer::draw_pitch(Canvas& canvas, const ArenaDrawState& state) const {
    draw_field(canvas, state, CentreSpot::Left);
    draw_goals(canvas, state);
}

void ArenaDrawer::draw_play(Canvas& canvas, const ArenaDrawState& state,
                            const RenderPositions& positions) const {
    draw_centre_spot(canvas, state);
    _draw_moving_parts(canvas, state, positions);
}

void ArenaDrawer::_draw_moving_parts(Canvas& canvas, const ArenaDrawState& state,
                                     const RenderPositions& positions) const {
    // A stopped match shows neither players nor countdown, but the ball is still drawn under its
    // own condition below.
    if (!state.match_stopped) {
        draw_players(canvas, state, positions);
        draw_countdown(canvas, state);
    }
    // The flat ball gives way to a 3D ball when that is enabled, and is hidden during a countdown,
    // whose number stands in the middle of the field.
    if (!state.enable_3d_ball && !state.countdown_active) {
        draw_ball(canvas, state, positions.ball_pos());
    }
}

void ArenaDrawer::draw_centre_spot(Canvas& canvas, const ArenaDrawState& state) const {
    // A countdown's number stands there instead.
    if (!state.countdown_active)
        canvas.fill_circle(state.field.center(), CENTER_SPOT_RADIUS, COLOR_LINE,
                           state.antialiasing);
}

void ArenaDrawer::draw_field(Canvas& canvas, const ArenaDrawState& state, CentreSpot spot) const {
    const FieldGeometry& f = state.field;
    const bool aa = state.antialiasing;
    canvas.fill_rect({0.0, 0.0, f.world_w, f.world_h}, WORLD_BACKGROUND, aa);

    const Rect field_rect{f.left, f.top, f.width, f.height};
    // The size checks keep cover_region from dividing by zero. Without usable grass the world
    // background shows through inside the field lines.
    if (_assets.grass && _assets.grass->width() > 0 && _assets.grass->height() > 0 &&
        f.width > 0.0 && f.height > 0.0) {
        canvas.draw_texture(*_assets.grass, cover_region(*_assets.grass, f.width, f.height),
                            field_rect);
    }
    canvas.stroke_rect(field_rect, COLOR_LINE, LINE_THICKNESS, aa);

    const Vec2 center = f.center();
    if (spot == CentreSpot::Drawn)
        draw_centre_spot(canvas, state);

    // The halfway line is drawn in two pieces that stop at the circle: with the centre at y 300
    // and a radius of 70 they end at 230 and begin again at 370.
    const double r = f.centerCircleRadius;
    canvas.draw_line({f.centerX, f.top}, {f.centerX, f.centerY - r}, COLOR_LINE, LINE_THICKNESS,
                     aa);
    canvas.draw_line({f.centerX, f.centerY + r}, {f.centerX, f.bottom}, COLOR_LINE, LINE_THICKNESS,
                     aa);
    canvas.draw_arc(center, r, 0.0, 2.0 * PI, CENTER_CIRCLE_POINTS, COLOR_LINE, LINE_THICKNESS, aa);
}

void ArenaDrawer::draw_goals(Canvas& canvas, const ArenaDrawState& state) const {
    const FieldGeometry& f = state.field;
    const bool aa = state.antialiasing;
    const double depth = f.goalDepth;
    // Lines and arcs share this radius: the straight pieces are shortened by r at the back corners
    // and the arcs fill the gaps. At r 0 the lines meet in a square corner.
    const double r = net_corner_radius(f);
    const Color net = Color::black();
    const double w = NET_LINE_WIDTH;

    // Left net; the right one mirrors it about the field's centre line.
    const double lb = f.left - depth; // its back
    canvas.draw_line({lb, f.goalTopY + r}, {lb, f.goalBottomY - r}, net, w, aa);
    canvas.draw_line({lb + r, f.goalTopY}, {f.left, f.goalTopY}, net, w, aa);
    canvas.draw_line({lb + r, f.goalBottomY}, {f.left, f.goalBottomY}, net, w, aa);
    // Angles grow clockwise on screen because y points down: PI is left and 1.5 PI is up, so this
    // quarter joins the back of the net to its top side.
    canvas.draw_arc({lb + r, f.goalTopY + r}, r, PI, 1.5 * PI, NET_ARC_POINTS, net, w, aa);
    canvas.draw_arc({lb + r, f.goalBottomY - r}, r, 0.5 * PI, PI, NET_ARC_POINTS, net, w, aa);

    const double rb = f.right + depth;
    canvas.draw_line({rb, f.goalTopY + r}, {rb, f.goalBottomY - r}, net, w, aa);
    canvas.draw_line({f.right, f.goalTopY}, {rb - r, f.goalTopY}, net, w, aa);
    canvas.draw_line({f.right, f.goalBottomY}, {rb - r, f.goalBottomY}, net, w, aa);
    canvas.draw_arc({rb - r, f.goalTopY + r}, r, 1.5 * PI, 2.0 * PI, NET_ARC_POINTS, net, w, aa);
    canvas.draw_arc({rb - r, f.goalBottomY - r}, r, 0.0, 0.5 * PI, NET_ARC_POINTS, net, w, aa);

    for (Vec2 post : f.posts()) {
        // The white disc goes on second and leaves the black one visible as a rim.
        canvas.fill_circle(post, POST_RADIUS, Color::black(), aa);
        canvas.fill_circle(post, POST_INNER_RADIUS, Color::white(), aa);
    }
}

void ArenaDrawer::draw_players(Canvas& canvas, const ArenaDrawState& state,
                               const RenderPositions& positions) const {
    // Names are drawn in a pass of their own before the bodies, so that no name covers a player.
    const Font& nick_font = font_or_default(_assets.nick_font);
    for (const auto& [id, record] : state.players) {
        // The local player's own name is not drawn, nor are those of spectators or players without
        // a name.
        if (id == state.my_id || is_spectator(record) || record.name.empty())
            continue;
        const Vec2 pos = positions.player_pos(id);
        const double baseline = pos.y + NICK_OFFSET_Y;
        // The shadow is the same text one pixel to the right and down, drawn first so the name
        // lies over it.
        draw_text_centred(canvas, nick_font, NICK_FONT_SIZE, pos.x + 1.0, baseline + 1.0,
                          record.name, NICK_SHADOW_COLOR);
        draw_text_centred(canvas, nick_font, NICK_FONT_SIZE, pos.x, baseline, record.name,
                          NICK_COLOR);
    }

    // The local player may be absent from the table, or be a spectator; in both cases there is no
    // own body to draw.
    const PlayerRecord* own = state.players.find(state.my_id);
    if (own && !is_spectator(*own)) {
        draw_player_body(canvas, state, *own, positions.player_pos(state.my_id), true);
    }
    // The others come after the local player, so where bodies overlap they cover it.
    for (const auto& [id, record] : state.players) {
        if (id == state.my_id || is_spectator(record))
            continue;
        draw_player_body(canvas, state, record, positions.player_pos(id), false);
    }
}

void ArenaDrawer::draw_player_body(Canvas& canvas, const ArenaDrawState& state,
                                   const PlayerRecord& record, Vec2 pos, bool is_local) const {
    const bool aa = state.antialiasing;
    // The reach ring belongs to the local player and is drawn before the body. Its radius is
    // measured from the player's centre, hence the sum.
    if (is_local) {
        const double reach = PLAYER_RADIUS + PLAYER_RANGE;
        canvas.draw_arc(pos, reach, 0.0, 2.0 * PI, REACH_RING_POINTS, REACH_RING_COLOR,
                        REACH_LINE_WIDTH, aa);
        // Input decides whether the white arc appears, but its direction comes from the record's
        // facing. The arc spans FACING_HALF_ANGLE to both sides, painted over the ring.
        if (state.local_input.length() > FACING_MIN_INPUT) {
            const double facing = record.facing.angle();
            canvas.draw_arc(pos, reach, facing - FACING_HALF_ANGLE, facing + FACING_HALF_ANGLE,
                            FACING_ARC_POINTS, Color::white(), REACH_LINE_WIDTH, aa);
        }
    }

    // This full disc becomes the border once the smaller inner one covers it, so a pressed kick
    // shows as a white rim instead of a black one.
    canvas.fill_circle(pos, PLAYER_RADIUS, record.kick_pressed ? Color::white() : Color::black(),
                       aa);

    const double inner = PLAYER_RADIUS - PLAYER_BORDER_THICKNESS;
    const auto skin = _assets.skins.find(record.team);
    if (skin != _assets.skins.end() && skin->second) {
        const Texture& tex = *skin->second;
        // The whole texture is fitted into a square around the player: an inner radius of 14 gives
        // 28x28 pixels. A texture that is not square is therefore stretched.
        canvas.draw_texture(tex, {0.0, 0.0, double(tex.width()), double(tex.height())},
                            {pos.x - inner, pos.y - inner, 2.0 * inner, 2.0 * inner});
    } else {
        canvas.fill_circle(pos, inner, state.teams.get_team_primary_color(record.team), aa);
    }

    // Drawn last so that it lies over the skin or the colour fill, centred on the body in both
    // directions.
    if (!record.label.empty()) {
        const Font& font = font_or_default(_assets.label_font);
        draw_text_centred(canvas, font, LABEL_FONT_SIZE, pos.x,
                          centred_baseline(font, LABEL_FONT_SIZE, pos.y), record.label,
                          state.teams.get_team_color(record.team, 2));
    }
}

void ArenaDrawer::draw_countdown(Canvas& canvas, const ArenaDrawState& state) const {
    // At 0 no number is drawn, yet while countdown_active stays set the centre spot and the flat
    // ball remain hidden too.
    if (!state.countdown_active || state.countdown_number == 0)
        return;
    const Font& font = font_or_default(_assets.countdown_font);
    const std::string text = std::to_string(state.countdown_number);
    draw_text_centred(canvas, font, COUNTDOWN_FONT_SIZE, state.field.centerX,
                      centred_baseline(font, COUNTDOWN_FONT_SIZE, state.field.centerY), text,
                      COLOR_LINE);
}

// The black disc underneath forms the outline, as wide as the difference between the two radii.
void ArenaDrawer::draw_ball(Canvas& canvas, const ArenaDrawState& state, Vec2 pos) const {
    canvas.fill_circle(pos, BALL_RADIUS, Color::black(), state.antialiasing);
    canvas.fill_circle(pos, BALL_INNER_RADIUS, BALL_FILL, state.antialiasing);
}

} // namespace kw
