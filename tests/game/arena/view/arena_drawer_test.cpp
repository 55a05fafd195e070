/*
 * Draws a small hosted match through ArenaDrawer onto a canvas that records commands, then checks
 * the recorded list: what was drawn, where, in which colour and in what order. The fixture builds
 * the match and loads the fonts; a test changes the match, the assets or the drawing switches,
 * calls draw(), and searches the commands by disc position or by text. Indexes into the command
 * list stand for paint order, so a larger index lies on top. The canvas gathers commands across
 * draws, so a test that draws twice clears it in between.
 */
#include "game/arena/view/arena_drawer.h"

#include "engine/media/font.h"
#include "engine/render/recording_canvas.h"
#include "engine/render/texture.h"
#include "game/arena/match/match.h"
#include "game/arena/match/render_positions.h"
#include "tests/game/arena/view/view_test_support.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kw {
namespace {

using namespace recorded;
constexpr double PI = std::numbers::pi;

using view_test::SizeOnlyTexture;
using view_test::source_path;

// A hosted "mini" match: the local player "me" at home, "bob" away, "cat" at home with a
// label, and "spy" in the grandstand.
class ArenaDrawerTest : public ::testing::Test {
  protected:
    ArenaDrawerTest() {
        // "10" is given only here and never set on the player's record by the fixture; the label
        // test later expects it on the own body.
        match.identity = {"me", true, "Me", "10"};
        match.load_teams_data(source_path("data/teams.json"));
        match.setup_field();
        match.reset_ball_and_realign();
        // Players have to be added before the lines below, which dereference find() without a
        // check. "spy" gets no team assignment and so stays a spectator, but still has a name, a
        // label and a position, so that a drawer that failed to skip it would leave something to
        // find.
        for (const char* id : {"me", "bob", "cat", "spy"})
            match.add_player(id);
        match.host_apply_team_assign("me", HOME_TEAM_ID);
        match.host_apply_team_assign("bob", AWAY_TEAM_ID);
        match.host_apply_team_assign("cat", HOME_TEAM_ID);
        match.players.find("me")->name = "Me";
        match.players.find("bob")->name = "Bob";
        match.players.find("cat")->name = "Cat";
        match.players.find("cat")->label = "7";
        match.players.find("spy")->name = "Spy";
        match.players.find("spy")->label = "SP";
        match.players.find("spy")->pos = {700, 300};
        // Off the centre (670, 450) on purpose: the centre spot and the ball's inner disc both
        // have radius 6, so at the same point discs_at() could not tell them apart.
        match.ball.pos = {600, 420};

        assets.nick_font = Font::load(source_path(NICK_FONT_PATH));
        assets.label_font = Font::load(source_path(LABEL_FONT_PATH));
        assets.countdown_font = Font::load(source_path(COUNTDOWN_FONT_PATH));
    }

    // Built anew on each call, so changes a test makes to the match or to the switches between two
    // draws reach the next one.
    ArenaDrawState state() const {
        return {
            .field = match.field,
            .players = match.players,
            .teams = match.teams,
            .my_id = "me",
            .match_stopped = match.flow.stopped,
            .countdown_active = match.flow.countdown_active,
            .countdown_number = match.countdown_number(),
            .local_input = local_input,
            .enable_3d_ball = enable_3d_ball,
            .antialiasing = antialiasing,
        };
    }

    // The positions come straight from the match records, which lets tests look for discs at
    // exactly pos_of(). A new drawer is made each time, so assets changed by the test body are
    // picked up.
    void draw() {
        const ArenaDrawer drawer(assets);
        const RecordRenderPositions positions(match.players, match.ball.pos);
        drawer.draw(canvas, state(), positions);
    }

    // Sets the flags directly instead of calling start_match(), so play is on without a countdown
    // and the positions laid out by the constructor stay as they are.
    void start_playing() {
        match.flow.stopped = false;
        match.flow.countdown_active = false;
    }

    Vec2 pos_of(const char* id) const { return match.players.find(id)->pos; }

    // Indexes of the discs of `radius` drawn at `at`.
    std::vector<size_t> discs_at(Vec2 at, double radius) const {
        // Centre and radius are compared with ==, without a tolerance. The indexes come out
        // ascending, so the first element is the earliest disc painted there.
        std::vector<size_t> found;
        const auto& cmds = canvas.commands();
        for (size_t i = 0; i < cmds.size(); ++i) {
            if (const auto* c = std::get_if<FillCircle>(&cmds[i])) {
                if (c->center == at && c->radius == radius)
                    found.push_back(i);
            }
        }
        return found;
    }
    // A name yields two indexes, its shadow and then its text, while a label yields one.
    std::vector<size_t> texts_equal(const std::string& text) const {
        std::vector<size_t> found;
        const auto& cmds = canvas.commands();
        for (size_t i = 0; i < cmds.size(); ++i) {
            if (const auto* t = std::get_if<DrawText>(&cmds[i]); t && t->text == text) {
                found.push_back(i);
            }
        }
        return found;
    }

    Match match;
    ArenaAssets assets;
    RecordingCanvas canvas;
    // The three members from here on are inputs that a test sets before draw(); state() hands them
    // to the drawer.
    Vec2 local_input;
    bool antialiasing = true;
    bool enable_3d_ball = false;
};

TEST_F(ArenaDrawerTest, StoppedDrawsFieldGoalsAndTheBallButNoPlayer) {
    draw();
    EXPECT_TRUE(canvas.texts().empty());
    for (const char* id : {"me", "bob", "cat"}) {
        EXPECT_TRUE(discs_at(pos_of(id), PLAYER_RADIUS).empty()) << id;
    }
    EXPECT_EQ(canvas.count<DrawArc>(), 1u + 4u); // centre circle and the nets' corners
    // The ball comes last: black disc, then the yellow one.
    const auto circles = canvas.of<FillCircle>();
    // Ends the test here when there are too few discs, since size() - 2 is unsigned and would wrap
    // around.
    ASSERT_GE(circles.size(), 2u);
    EXPECT_EQ(circles[circles.size() - 2].radius, 8.0);
    EXPECT_EQ(circles.back().radius, 6.0);
    EXPECT_EQ(circles.back().center, match.ball.pos);
    EXPECT_EQ(circles.back().color, BALL_FILL);
    EXPECT_EQ(discs_at(match.field.center(), 6.0).size(), 1u); // centre spot

    // With the 3D ball on, no ball at all while stopped.
    canvas.clear();
    enable_3d_ball = true;
    draw();
    EXPECT_TRUE(discs_at(match.ball.pos, BALL_RADIUS).empty());
}

TEST_F(ArenaDrawerTest, CountdownShowsTheNumberInsteadOfBallAndCentreSpot) {
    match.start_match();
    ASSERT_TRUE(match.flow.countdown_active);
    // Moved away from the centre so that the missing ball and the missing centre spot are checked
    // at two separate points.
    match.ball.pos = {640, 430};
    draw();
    EXPECT_TRUE(discs_at(match.ball.pos, BALL_RADIUS).empty());
    EXPECT_TRUE(discs_at(match.field.center(), 6.0).empty());
    EXPECT_FALSE(discs_at(pos_of("bob"), PLAYER_RADIUS).empty());

    const auto five = texts_equal("5");
    ASSERT_EQ(five.size(), 1u);
    const auto& text = std::get<DrawText>(canvas.commands()[five[0]]);
    const Font& font = *assets.countdown_font;
    EXPECT_EQ(text.font, &font);
    EXPECT_EQ(text.size, 80);
    EXPECT_EQ(text.color, COLOR_LINE);
    // The field spans x 250 to 1090 and y 250 to 650, so its centre is (670, 450). Half the string
    // width is taken off x; y is shifted by half of ascent minus descent, because text is placed
    // by its baseline and not by its middle.
    EXPECT_DOUBLE_EQ(text.baseline_left.x, 670.0 - font.string_width("5", 80) / 2);
    EXPECT_DOUBLE_EQ(text.baseline_left.y, 450.0 + (font.ascent(80) - font.descent(80)) / 2);

    // The last moment of a countdown shows "0": not drawn.
    canvas.clear();
    // countdown_active stays true, so only the number reaching 0 can suppress the text.
    match.flow.countdown_time = 0.0;
    draw();
    EXPECT_TRUE(texts_equal("0").empty());
}

TEST_F(ArenaDrawerTest, NamesThenOwnBodyThenOthersThenTheBall) {
    start_playing();
    draw();
    const auto& cmds = canvas.commands();
    const auto bob_name = texts_equal("Bob");
    const auto cat_name = texts_equal("Cat");
    ASSERT_EQ(bob_name.size(), 2u); // shadow, then text
    ASSERT_EQ(cat_name.size(), 2u);
    const auto& shadow = std::get<DrawText>(cmds[bob_name[0]]);
    const auto& name = std::get<DrawText>(cmds[bob_name[1]]);
    EXPECT_EQ(shadow.color, NICK_SHADOW_COLOR);
    EXPECT_EQ(name.color, NICK_COLOR);
    EXPECT_EQ(shadow.baseline_left, name.baseline_left + Vec2(1, 1));
    EXPECT_EQ(name.size, 10);
    const double width = assets.nick_font->string_width("Bob", 10);
    // Centred under the body, with the baseline 36 below its centre.
    EXPECT_EQ(name.baseline_left, pos_of("bob") + Vec2(-width / 2, 36.0));

    EXPECT_TRUE(texts_equal("Me").empty()) << "the own name is never drawn";

    const auto own_border = discs_at(pos_of("me"), PLAYER_RADIUS);
    const auto bob_border = discs_at(pos_of("bob"), PLAYER_RADIUS);
    const auto cat_border = discs_at(pos_of("cat"), PLAYER_RADIUS);
    ASSERT_EQ(own_border.size(), 1u);
    ASSERT_EQ(bob_border.size(), 1u);
    ASSERT_EQ(cat_border.size(), 1u);
    // The later of the two name texts still precedes the first body, so no name covers a body. The
    // own body comes before the others, which are therefore painted over it where they overlap.
    EXPECT_LT(std::max(bob_name[1], cat_name[1]), own_border[0]);
    EXPECT_LT(own_border[0], bob_border[0]);
    EXPECT_LT(bob_border[0], cat_border[0]); // table order: bob was added before cat

    const auto ball = discs_at(match.ball.pos, BALL_RADIUS);
    ASSERT_EQ(ball.size(), 1u);
    // The ball is two discs, black and then yellow, so its outer disc is the last command but one.
    EXPECT_EQ(ball[0], cmds.size() - 2);
}

TEST_F(ArenaDrawerTest, SpectatorsAreNotDrawn) {
    start_playing();
    draw();
    EXPECT_TRUE(texts_equal("Spy").empty());
    EXPECT_TRUE(texts_equal("SP").empty());
    EXPECT_TRUE(discs_at({700, 300}, PLAYER_RADIUS).empty());

    // A local spectator: no body, no reach ring.
    canvas.clear();
    match.host_apply_team_assign("me", "");
    draw();
    EXPECT_TRUE(discs_at(pos_of("me"), PLAYER_RADIUS).empty());
    // 22 is the radius of the reach ring. The arcs that remain are the centre circle (60) and the
    // net corners (18).
    for (const auto& arc : canvas.of<DrawArc>())
        EXPECT_NE(arc.radius, 22.0);
}

TEST_F(ArenaDrawerTest, AntialiasingOffReachesEveryPrimitive) {
    start_playing();
    antialiasing = false;
    // A deflected stick adds the facing arc, so that shape is checked as well.
    local_input = {1, 0};
    draw();
    size_t shapes = 0;
    for (const auto& cmd : canvas.commands()) {
        std::visit(
            [&](const auto& c) {
                // Command types without an antialiased member are skipped at compile time, so a
                // new shape that has the flag is covered without touching this test.
                if constexpr (requires { c.antialiased; }) {
                    EXPECT_FALSE(c.antialiased);
                    ++shapes;
                }
            },
            cmd);
    }
    // Keeps the test from passing merely because few or no shapes were recorded.
    EXPECT_GT(shapes, 30u);
}

TEST_F(ArenaDrawerTest, FieldAndGoalsOfTheMiniField) {
    ArenaDrawer drawer(assets);
    drawer.draw_field(canvas, state());
    drawer.draw_goals(canvas, state());
    const auto& cmds = canvas.commands();
    // The two direct calls leave only pitch commands, at fixed indexes: background, outline,
    // centre spot, two halves of the halfway line and centre circle at 0 to 5, the left net at 6
    // to 10, the right net at 11 to 15, and four posts of two discs each at 16 to 23. An added or
    // reordered command shifts every index after it.
    ASSERT_EQ(cmds.size(), 1u + 1u + 1u + 2u + 1u + 10u + 8u);

    EXPECT_EQ(std::get<FillRect>(cmds[0]).rect, Rect(0, 0, 1340, 900));
    EXPECT_EQ(std::get<FillRect>(cmds[0]).color, WORLD_BACKGROUND);
    const auto& outline = std::get<StrokeRect>(cmds[1]);
    EXPECT_EQ(outline.rect, Rect(250, 250, 840, 400));
    EXPECT_EQ(outline.width, 4.0);
    EXPECT_EQ(outline.color, COLOR_LINE);
    EXPECT_EQ(std::get<FillCircle>(cmds[2]).center, Vec2(670, 450));
    const auto& upper = std::get<DrawLine>(cmds[3]);
    const auto& lower = std::get<DrawLine>(cmds[4]);
    EXPECT_EQ(upper.a, Vec2(670, 250));
    EXPECT_EQ(upper.b, Vec2(670, 390));
    // The halfway line leaves out the centre circle: 450 - 60 = 390 and 450 + 60 = 510.
    EXPECT_EQ(lower.a, Vec2(670, 510));
    EXPECT_EQ(lower.b, Vec2(670, 650));
    const auto& circle = std::get<DrawArc>(cmds[5]);
    EXPECT_EQ(circle.radius, 60.0);
    EXPECT_EQ(circle.point_count, 128);
    EXPECT_DOUBLE_EQ(circle.end_angle, 2 * PI);

    // Left net: back, two sides, two quarter arcs of radius 18.
    const auto& back = std::get<DrawLine>(cmds[6]);
    // The goal is 30 deep, so the back stands at 250 - 30 = 220. The mouth runs from y 380 to 520,
    // and the corner radius of 18 shortens the back to 398 to 502 and starts the sides at x 238.
    EXPECT_EQ(back.a, Vec2(220, 398));
    EXPECT_EQ(back.b, Vec2(220, 502));
    EXPECT_EQ(back.color, Color::black());
    EXPECT_EQ(back.width, 2.0);
    EXPECT_EQ(std::get<DrawLine>(cmds[7]).a, Vec2(238, 380));
    EXPECT_EQ(std::get<DrawLine>(cmds[7]).b, Vec2(250, 380));
    const auto& top_corner = std::get<DrawArc>(cmds[9]);
    EXPECT_EQ(top_corner.center, Vec2(238, 398));
    EXPECT_EQ(top_corner.radius, 18.0);
    // With y pointing down, PI is the arc's left end (220, 398), where the back line starts, and
    // 1.5 PI is its top end (238, 380), where the upper side starts. The arc thus closes the gap
    // between the two lines.
    EXPECT_DOUBLE_EQ(top_corner.start_angle, PI);
    EXPECT_DOUBLE_EQ(top_corner.end_angle, 1.5 * PI);
    EXPECT_EQ(top_corner.point_count, 32);
    // Right net mirrored.
    EXPECT_EQ(std::get<DrawLine>(cmds[11]).a, Vec2(1120, 398));
    EXPECT_EQ(std::get<DrawLine>(cmds[12]).b, Vec2(1102, 380));
    const auto& right_bottom = std::get<DrawArc>(cmds[15]);
    EXPECT_EQ(right_bottom.center, Vec2(1102, 502));
    EXPECT_DOUBLE_EQ(right_bottom.start_angle, 0.0);
    EXPECT_DOUBLE_EQ(right_bottom.end_angle, 0.5 * PI);
    // Posts: black 6 under white 4.
    const auto& post = std::get<FillCircle>(cmds[16]);
    const auto& cap = std::get<FillCircle>(cmds[17]);
    EXPECT_EQ(post.center, Vec2(250, 380));
    EXPECT_EQ(post.radius, 6.0);
    EXPECT_EQ(post.color, Color::black());
    EXPECT_EQ(cap.radius, 4.0);
    EXPECT_EQ(cap.color, Color::white());
}

TEST(ArenaDrawerNetTest, CornerRadiusStaysWithinTheNetsDepthAndMouth) {
    for (const FieldMode& mode : FIELD_MODES) {
        EXPECT_EQ(ArenaDrawer::net_corner_radius(make_field_geometry(mode)), 18.0) << mode.name;
    }
    // Small goals shrink the corner below 18. With a mouth of 140, depth 10 gives 8; with the
    // usual depth of 30, a mouth of 40 is what limits it to 14. A negative depth gives 0 and not a
    // negative radius.
    const struct {
        double depth, mouth, radius;
    } cases[] = {{10.0, 140.0, 8.0}, {30.0, 40.0, 14.0}, {5.0, 20.0, 4.0}, {-4.0, 140.0, 0.0}};
    for (const auto& c : cases) {
        FieldGeometry f = make_field_geometry(FIELD_MODES[0]);
        f.goalDepth = c.depth;
        f.goalBottomY = f.goalTopY + c.mouth;
        EXPECT_DOUBLE_EQ(ArenaDrawer::net_corner_radius(f), c.radius) << c.depth << " " << c.mouth;
    }
}

TEST_F(ArenaDrawerTest, GrassIsTheLargestCentredRegionWithTheFieldsShape) {
    assets.grass = std::make_shared<SizeOnlyTexture>(1024, 1024);
    ArenaDrawer drawer(assets);
    drawer.draw_field(canvas, state());
    const auto tex = canvas.of<DrawTexture>();
    ASSERT_EQ(tex.size(), 1u);
    // The field is 840 by 400, wider than the square texture, so the full width is used and the
    // height is cut to about 487.6, leaving about 268.2 above and below.
    const double h = 400.0 * 1024.0 / 840.0;
    EXPECT_EQ(tex[0].dst, Rect(250, 250, 840, 400));
    EXPECT_DOUBLE_EQ(tex[0].src.y, (1024 - h) / 2);
    EXPECT_DOUBLE_EQ(tex[0].src.h, h);
    EXPECT_DOUBLE_EQ(tex[0].src.w, 1024);

    canvas.clear();
    ArenaAssets wide_grass;
    wide_grass.grass = std::make_shared<SizeOnlyTexture>(4000, 1000);
    ArenaDrawer wide(wide_grass);
    wide.draw_field(canvas, state());
    const auto src = canvas.of<DrawTexture>().at(0).src;
    // Here the texture is wider than the field, so the full height is kept and the width is cut:
    // 840 * 1000 / 400 = 2100, starting at x (4000 - 2100) / 2 = 950.
    EXPECT_DOUBLE_EQ(src.w, 840.0 * 1000.0 / 400.0);
    EXPECT_DOUBLE_EQ(src.x, (4000 - src.w) / 2);
}

TEST_F(ArenaDrawerTest, BodiesSkinsColoursLabelsRingAndFacing) {
    auto skin = std::make_shared<SizeOnlyTexture>(64, 64);
    assets.skins.emplace(std::string(HOME_TEAM_ID), skin);
    start_playing();
    match.players.find("me")->facing = {0, 1};
    match.players.find("bob")->kick_pressed = true;
    // This also takes Cat out of the home side, so the home skin is drawn just once, for the own
    // body.
    match.players.find("cat")->team = "nosuch";
    // A deflection as small as 0.05 counts as a stick at rest.
    local_input = {0, 0.05};
    draw();

    // Own body: the reach ring, no facing arc while the stick is at rest, the skin.
    auto arcs = canvas.of<DrawArc>();
    // Five arcs belong to the pitch, the centre circle and four net corners, so the ring is at
    // index 5 and a facing arc would follow at 6.
    ASSERT_EQ(arcs.size(), 6u);
    EXPECT_EQ(arcs[5].radius, 22.0);
    EXPECT_EQ(arcs[5].point_count, 64);
    EXPECT_EQ(arcs[5].color, REACH_RING_COLOR);
    EXPECT_EQ(arcs[5].width, 2.5);
    const auto textures = canvas.of<DrawTexture>();
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].texture, skin.get());
    // The 28 by 28 square takes the place of the inner disc of radius 14, which leaves the border
    // disc of radius 16 showing 2 wide around it.
    EXPECT_EQ(textures[0].dst, Rect(pos_of("me") - Vec2(14, 14), {28, 28}));

    // Bob holds kick: white border; away has no skin: its primary colour.
    const auto& cmds = canvas.commands();
    const auto bob = pos_of("bob");
    EXPECT_EQ(std::get<FillCircle>(cmds[discs_at(bob, 16)[0]]).color, Color::white());
    EXPECT_EQ(std::get<FillCircle>(cmds[discs_at(bob, 14)[0]]).color,
              match.teams.get_team_primary_color(AWAY_TEAM_ID));
    // Cat's team is not in the catalogue: white, and its label in white centred on the body.
    EXPECT_EQ(std::get<FillCircle>(cmds[discs_at(pos_of("cat"), 14)[0]]).color, Color::white());
    const auto& label = std::get<DrawText>(cmds[texts_equal("7").at(0)]);
    const Font& font = *assets.label_font;
    EXPECT_EQ(label.size, 16);
    EXPECT_EQ(label.color, Color::white());
    EXPECT_EQ(label.baseline_left, pos_of("cat") + Vec2(-font.string_width("7", 16) / 2,
                                                        (font.ascent(16) - font.descent(16)) / 2));
    // The own label in the side's colour 2.
    const auto& own_label = std::get<DrawText>(cmds[texts_equal("10").at(0)]);
    EXPECT_EQ(own_label.color, match.teams.get_team_color(HOME_TEAM_ID, 2));

    // Steering: the facing arc, 36 degrees about the facing, 16 points, white.
    canvas.clear();
    local_input = {0, 1};
    draw();
    arcs = canvas.of<DrawArc>();
    ASSERT_EQ(arcs.size(), 7u);
    // Facing (0, 1) is the angle PI / 2, and PI / 10 is 18 degrees to each side.
    EXPECT_DOUBLE_EQ(arcs[6].start_angle, PI / 2 - PI / 10);
    EXPECT_DOUBLE_EQ(arcs[6].end_angle, PI / 2 + PI / 10);
    EXPECT_EQ(arcs[6].point_count, 16);
    EXPECT_EQ(arcs[6].color, Color::white());
}

} // namespace
} // namespace kw
