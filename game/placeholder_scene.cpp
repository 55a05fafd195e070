/*
 * Draws an animated demo picture driven by two values: _time, summed in update, and _ball_t,
 * written by the tween. ready loads the fonts and the texture and starts the tween; it has to run
 * before draw, which dereferences both fonts. draw fits the design space into the view and calls
 * _draw_panel twice, and the panel hands its aa flag to the pitch, strokes and shapes. Both panels
 * read the same two values within a frame, so they differ in antialiasing and title alone.
 */
#include "game/placeholder_scene.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/media/font.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kw {
namespace {

constexpr double PI = std::numbers::pi;
constexpr double BALL_PASS_SECONDS = 2.4;

// These colours are dereferenced while the program's statics are initialised, so a changed literal
// must stay one that from_hex can parse.
const Color BACKGROUND = *Color::from_hex("#0b1623");
const Color PANEL = *Color::from_hex("#14273a");
const Color PANEL_EDGE = *Color::from_hex("#2c4a66");
const Color TEXT = *Color::from_hex("#eef3f8");
const Color TEXT_DIM = *Color::from_hex("#8fa8c0");
const Color GRASS = *Color::from_hex("#1f7a3a");
const Color GRASS_STRIPE = *Color::from_hex("#23873f");
const Color LINE = Color(0.912f, 0.934f, 0.959f, 0.9f);
const Color RED_TEAM = *Color::from_hex("#e5484d");
const Color BLUE_TEAM = *Color::from_hex("#3e8ed0");
const Color BALL_FILL = *Color::from_hex("#ffd51e");
const Color ACCENT = *Color::from_hex("#ff8a5b");
const Color ACCENT_2 = *Color::from_hex("#ffc857");
const Color VIOLET = *Color::from_hex("#9b7bff");

constexpr const char* TITLE_FONT = "assets/fonts/ZTNature-Black.ttf";
constexpr const char* TEXT_FONT = "assets/fonts/ZTNature-Medium.ttf";
constexpr const char* GRASS_TEXTURE = "assets/grass/circle.png";

void draw_player(Canvas& canvas, const Font& font, Vec2 at, Color team, const char* name, bool aa) {
    // The black disc of radius 16 shows as a 2-unit outline around the team disc of radius 14, so
    // it has to be drawn first.
    canvas.fill_circle(at, 16, Color::black(), aa);
    canvas.fill_circle(at, 14, team, aa);
    const double w = font.string_width(name, 12);
    // Half the measured width centres the name under the player: a name 30 wide starts 15 to the
    // left. The dark copy, one unit right and down, is drawn first as a shadow.
    canvas.draw_text(font, 12, at + Vec2(-w / 2 + 1, 31), name, Color(0, 0, 0, 0.6f));
    canvas.draw_text(font, 12, at + Vec2(-w / 2, 30), name, Color(1, 1, 1, 0.9f));
}

// Returns tips * 2 points, alternating between the outer and inner radius at steps of PI / tips.
// Five tips give ten points 36 degrees apart. The -PI / 2 puts the first tip straight up when turn
// is 0, as y grows downwards.
std::vector<Vec2> star(Vec2 center, double outer, double inner, int tips, double turn) {
    std::vector<Vec2> pts;
    for (int i = 0; i < tips * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        pts.push_back(center + Vec2::from_angle(turn - PI / 2 + i * PI / tips) * r);
    }
    return pts;
}

} // namespace

PlaceholderScene::PlaceholderScene() : Node("PlaceholderScene") {}
PlaceholderScene::~PlaceholderScene() = default;

void PlaceholderScene::ready() {
    _title_font = Font::load(TITLE_FONT);
    _text_font = Font::load(TEXT_FONT);
    _grass = tree()->platform().textures().load(GRASS_TEXTURE);
    _start_ball_tween();
}

// The second leg ends at the value where the first begins, so starting over makes no jump. Each
// leg lasts BALL_PASS_SECONDS.
void PlaceholderScene::_start_ball_tween() {
    _ball_tween = tree()->create_tween(this);
    _ball_tween
        ->tween_method([this](double t) { _ball_t = t; }, 0.0, 1.0, BALL_PASS_SECONDS,
                       Ease::SineInOut)
        .tween_method([this](double t) { _ball_t = t; }, 1.0, 0.0, BALL_PASS_SECONDS,
                      Ease::SineInOut);
}

void PlaceholderScene::update(double dt) {
    _time += dt;
    // A finished tween is replaced by a new one here, which keeps the ball moving for as long as
    // the scene is updated.
    if (_ball_tween && _ball_tween->is_finished())
        _start_ball_tween();
}

void PlaceholderScene::draw(Canvas& canvas) {
    const Vec2 view = canvas.viewport_size();
    canvas.reset_transform();
    // Filled in view pixels before the design transform is set, so the bars beside or above the
    // scaled picture get the background too.
    canvas.fill_rect({0, 0, view.x, view.y}, BACKGROUND, false);
    // Letterboxed: the design space scaled to fit and centred.
    const double scale = std::min(view.x / DESIGN_SIZE.x, view.y / DESIGN_SIZE.y);
    // The offset is half of what the scaled design leaves free. A 1920x1200 view gives scale 1.5,
    // a picture of 1920x1080 and an offset of 0/60.
    canvas.set_transform({scale, (view - DESIGN_SIZE * scale) * 0.5});

    canvas.draw_text(*_title_font, 54, {48, 84}, "Kickwire", TEXT);
    canvas.draw_text(*_text_font, 20, {52, 116},
                     "engine preview: shapes, arcs, strokes, text and tweens", TEXT_DIM);
    canvas.draw_text(*_text_font, 14, {1040, 84}, "frame " + std::to_string(tree()->frame_count()),
                     TEXT_DIM);

    // Two panels 580 wide leave 40 units at the left, between them and at the right: 40 to 620,
    // then 660 to 1240.
    _draw_panel(canvas, {40, 148, 580, 540}, true);
    _draw_panel(canvas, {660, 148, 580, 540}, false);
    canvas.reset_transform();
}

void PlaceholderScene::_draw_panel(Canvas& canvas, Rect panel, bool aa) const {
    canvas.fill_rounded_rect(panel, 18, PANEL, aa);
    canvas.stroke_rounded_rect(panel, 18, PANEL_EDGE, 2, aa);
    canvas.draw_text(*_title_font, 22, panel.position() + Vec2(22, 36),
                     aa ? "Antialiasing on" : "Antialiasing off", TEXT);
    // The three areas are placed relative to the panel: the pitch ends at 302 and the lower areas
    // start at 318. Those are 260 wide each, from 20 and from 300, so a new panel size means
    // checking these offsets.
    _draw_pitch(canvas, {panel.x + 20, panel.y + 52, panel.w - 40, 250}, aa);
    _draw_strokes(canvas, {panel.x + 20, panel.y + 318, 260, 200}, aa);
    _draw_shapes(canvas, {panel.x + 300, panel.y + 318, 260, 200}, aa);
}

void PlaceholderScene::_draw_pitch(Canvas& canvas, Rect pitch, bool aa) const {
    canvas.fill_rounded_rect(pitch, 14, GRASS, aa);
    // Mown stripes, cut to the pitch by the clip (screen space).
    canvas.push_clip(canvas.transform().apply(pitch.grown(-6)));
    // Paints every second of twelve strips. On a pitch 540 wide they are 45 wide and start at 0,
    // 90 and so on up to 450; the base green shows between them.
    for (int i = 0; i < 12; i += 2)
        canvas.fill_rect({pitch.x + i * pitch.w / 12, pitch.y, pitch.w / 12, pitch.h}, GRASS_STRIPE,
                         false);
    // The whole texture is stretched over the pitch at a quarter of its opacity, so the stripes
    // stay visible. Without a texture the pitch is simply plainer.
    if (_grass)
        canvas.draw_texture(*_grass, {0, 0, double(_grass->width()), double(_grass->height())},
                            pitch, Color(1, 1, 1, 0.25f));
    // The clip is meant for the stripes and the texture; left in place, it would also cut what is
    // drawn after them.
    canvas.pop_clip();

    const Rect field = pitch.grown(-16);
    const Vec2 c = field.center();
    canvas.stroke_rounded_rect(field, 6, LINE, 3, aa);
    canvas.draw_line({c.x, field.y}, {c.x, field.bottom()}, LINE, 3, aa);
    canvas.draw_arc(c, 42, 0, 2 * PI, 64, LINE, 3, aa);
    canvas.fill_circle(c, 4, LINE, aa);
    // Angle 0 points right and angles grow clockwise on screen. The left arc therefore bulges
    // right and the one below bulges left, both into the field.
    canvas.draw_arc({field.x, c.y}, 48, -PI / 2, PI / 2, 24, LINE, 3, aa);
    canvas.draw_arc({field.right(), c.y}, 48, PI / 2, 3 * PI / 2, 24, LINE, 3, aa);

    const Font& f = *_text_font;
    draw_player(canvas, f, {field.x + 110, c.y - 50}, RED_TEAM, "Ada", aa);
    draw_player(canvas, f, {field.x + 150, c.y + 55}, RED_TEAM, "Lin", aa);
    draw_player(canvas, f, {field.right() - 120, c.y - 30}, BLUE_TEAM, "Rui", aa);
    draw_player(canvas, f, {field.right() - 90, c.y + 60}, BLUE_TEAM, "Noor", aa);
    // The local player's reach ring.
    canvas.draw_arc({field.x + 110, c.y - 50}, 22, 0, 2 * PI, 48, Color(1, 1, 1, 0.55f), 2, aa);

    // The ball keeps 40 units from both ends of the field: with a field 508 wide it travels 428.
    // Its height follows one full sine wave, 40 below the centre at a progress of 0.25 and 40
    // above at 0.75, and is level at both ends.
    const double x = field.x + 40 + (field.w - 80) * _ball_t;
    const Vec2 ball{x, c.y + std::sin(_ball_t * 2 * PI) * 40};
    canvas.fill_circle(ball + Vec2(2, 3), 8, Color(0, 0, 0, 0.3f), aa);
    canvas.fill_circle(ball, 8, Color::black(), aa);
    canvas.fill_circle(ball, 6, BALL_FILL, aa);
}

void PlaceholderScene::_draw_strokes(Canvas& canvas, Rect area, bool aa) const {
    canvas.draw_text(*_text_font, 16, area.position() + Vec2(0, 14), "Strokes", TEXT_DIM);
    const double widths[] = {1, 2, 3, 5, 8};
    const Vec2 hub = area.position() + Vec2(10, 190);
    for (int i = 0; i < 5; ++i) {
        // The lines fan out from just right of upright (0.1 radians) to 1.3 radians, which is
        // still above the horizontal. They start 40 units from the hub, which keeps the thick ones
        // from running together there.
        const double a = -PI / 2 + 0.1 + i * 0.3;
        canvas.draw_line(hub + Vec2::from_angle(a) * 40, hub + Vec2::from_angle(a) * 165,
                         ACCENT.lerp(ACCENT_2, i / 4.0f), widths[i], aa);
    }
    std::vector<Vec2> zigzag;
    for (int i = 0; i < 6; ++i)
        zigzag.push_back(area.position() + Vec2(150 + i * 20, 40 + (i % 2) * 30));
    canvas.draw_polyline(zigzag, VIOLET, 4, aa);
    // A spinner: an arc whose start turns with time, and its faint full ring.
    const Vec2 spin = area.position() + Vec2(200, 140);
    canvas.draw_arc(spin, 34, 0, 2 * PI, 72, Color(1, 1, 1, 0.12f), 6, aa);
    // Both ends add the same _time * 3, so the arc keeps its length of 216 degrees while it turns,
    // once in about 2.1 seconds.
    canvas.draw_arc(spin, 34, _time * 3, _time * 3 + PI * 1.2, 40, ACCENT_2, 6, aa);
}

void PlaceholderScene::_draw_shapes(Canvas& canvas, Rect area, bool aa) const {
    canvas.draw_text(*_text_font, 16, area.position() + Vec2(0, 14), "Shapes", TEXT_DIM);
    canvas.fill_rect({area.x, area.y + 30, 70, 50}, BLUE_TEAM, aa);
    canvas.stroke_rect({area.x + 90, area.y + 30, 70, 50}, ACCENT, 3, aa);
    canvas.fill_rounded_rect({area.x + 180, area.y + 30, 80, 50}, 16, VIOLET, aa);
    // Swings between 0.88 and 1.12, so the outer circle's radius runs from about 31.7 to 40.3.
    // Both circles use the same factor and keep their ratio of two to one.
    const double pulse = 1.0 + 0.12 * std::sin(_time * 4);
    canvas.fill_circle({area.x + 40, area.y + 140}, 36 * pulse, RED_TEAM, aa);
    canvas.fill_circle({area.x + 40, area.y + 140}, 18 * pulse, ACCENT_2, aa);
    canvas.fill_polygon(star({area.x + 140, area.y + 140}, 44, 19, 5, _time * 0.5), ACCENT_2, aa);
    // The radius is half the width of 60, so the short ends become half circles, with 12 units of
    // straight side between them.
    canvas.fill_rounded_rect({area.x + 200, area.y + 104, 60, 72}, 30, Color(1, 1, 1, 0.85f), aa);
    canvas.draw_text(*_text_font, 12, {area.x + 208, area.y + 145}, "pill", BACKGROUND);
}

} // namespace kw
