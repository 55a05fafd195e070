#include "ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"

#include <string>
#include <vector>

namespace kw::test {
namespace {

using Requester = ModalLayer::Requester;
using Outcome = ModalLayer::Outcome;

// A layer over the 800x600 window with a backdrop and two 200x100 windows in the middle
// (300..500 x 250..350); "A" holds a close button two levels down, "B" an image as its close
// control. Beneath the layer lies a button that must never see a press while it is shown.
class ModalLayerTest : public UiFixture {
  protected:
    ModalLayerTest() {
        beneath = add<Button>("Beneath", "Beneath");
        beneath->set_rect({0, 0, 800, 600});
        beneath_presses = beneath->pressed.connect([this] { log.push_back("beneath pressed"); });

        // Built whole before it enters the tree, as a scene builds it.
        auto built = std::make_unique<ModalLayer>("Layer", "[Layer] Not found: ");
        layer = built.get();
        backdrop = layer->emplace_child<ColorRect>("Background", Color(0, 0, 0, 0));
        backdrop->set_preset(LayoutPreset::FullRect);
        a = layer->emplace_child<Panel>("A");
        a->set_preset(LayoutPreset::Center, {200, 100});
        close_a = a->emplace_child<Control>("Frame")->emplace_child<Button>("x", "CloseButton");
        close_a->set_rect({170, 0, 30, 30}); // 470..500 x 250..280
        b = layer->emplace_child<Panel>("B");
        b->set_preset(LayoutPreset::Center, {200, 100});
        auto* image =
            b->emplace_child<Control>("Header")->emplace_child<TextureRect>("CloseButton");
        image->set_rect({170, 0, 30, 30});
        scene->add_child(std::move(built));

        connections += layer->closed.connect([this] { log.push_back("closed"); });
        connections += layer->user_closed.connect([this] { log.push_back("user_closed"); });
        connections +=
            layer->opened.connect([this](const std::string& n) { log.push_back("opened " + n); });
        frame(); // ready: everything hidden
    }

    std::vector<std::string> take() { return std::exchange(log, {}); }
    // Ends any animation: a little more than the longer one.
    void settle() {
        frame(0.1);
        frame(0.1);
    }

    Button* beneath = nullptr;
    ModalLayer* layer = nullptr;
    ColorRect* backdrop = nullptr;
    Panel* a = nullptr;
    Panel* b = nullptr;
    Button* close_a = nullptr;
    std::vector<std::string> log;
    Connection beneath_presses;
    ConnectionBag connections;
};

TEST_F(ModalLayerTest, OpensWithItsAnimationAndSwitchesWithoutClosing) {
    EXPECT_FALSE(layer->is_visible());
    EXPECT_FALSE(backdrop->is_visible());
    EXPECT_FALSE(layer->is_open());

    EXPECT_EQ(layer->open("A"), Outcome::Done);
    EXPECT_TRUE(layer->is_visible());
    EXPECT_TRUE(layer->is_transitioning());
    EXPECT_TRUE(layer->is_open("A"));
    EXPECT_TRUE(layer->is_open());
    EXPECT_FALSE(layer->is_open("B"));
    EXPECT_DOUBLE_EQ(a->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(a->scale(), ModalLayer::START_SCALE);
    EXPECT_FALSE(b->is_visible());

    frame(0.08); // half way: sine out is past half, back out past the middle of its range
    EXPECT_GT(a->opacity(), 0.5);
    EXPECT_LT(a->opacity(), 1.0);
    EXPECT_GT(a->scale(), 0.97);
    EXPECT_GT(backdrop->color().a, 0.3f);
    EXPECT_TRUE(take().empty());

    frame(0.08);
    EXPECT_FALSE(layer->is_transitioning());
    EXPECT_DOUBLE_EQ(a->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(a->scale(), 1.0);
    EXPECT_FLOAT_EQ(backdrop->color().a, ModalLayer::BACKDROP_ALPHA);
    EXPECT_EQ(take(), (std::vector<std::string>{"opened A"}));

    // A switch: A goes at once, B animates in over a backdrop that stays dim; no `closed`.
    EXPECT_EQ(layer->open("B"), Outcome::Done);
    EXPECT_FALSE(a->is_visible());
    EXPECT_TRUE(b->is_visible());
    frame(0.02);
    EXPECT_FLOAT_EQ(backdrop->color().a, ModalLayer::BACKDROP_ALPHA);
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"opened B"}));
    EXPECT_EQ(layer->current_window(), "B");

    // Unknown names change nothing; the backdrop is never a window.
    EXPECT_EQ(layer->open("Nowhere"), Outcome::NotFound);
    EXPECT_EQ(layer->open("Background"), Outcome::NotFound);
    EXPECT_EQ(layer->current_window(), "B");
    EXPECT_FALSE(layer->is_transitioning());
}

TEST_F(ModalLayerTest, ClosingEndsWithEverythingHiddenAndResetThenClosed) {
    layer->open("A");
    settle();
    take();
    EXPECT_EQ(layer->close(), Outcome::Done);
    EXPECT_TRUE(layer->is_transitioning());
    frame(0.06);
    EXPECT_LT(a->opacity(), 1.0);
    EXPECT_LT(a->scale(), 1.0);
    EXPECT_TRUE(take().empty());
    frame(0.07);
    EXPECT_EQ(take(), (std::vector<std::string>{"closed"})); // the program's own close
    EXPECT_FALSE(layer->is_visible());
    EXPECT_FALSE(a->is_visible());
    EXPECT_FALSE(backdrop->is_visible());
    EXPECT_FLOAT_EQ(backdrop->color().a, 0.0f);
    EXPECT_DOUBLE_EQ(a->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(a->scale(), 1.0);
    EXPECT_EQ(layer->current_window(), "");

    // Nothing shown: `closed` comes at once.
    EXPECT_EQ(layer->close(), Outcome::Done);
    EXPECT_EQ(take(), (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(layer->is_transitioning());
}

TEST_F(ModalLayerTest, ThePlayersRequestsDuringAnAnimationAreDroppedTheOwnersCarriedOver) {
    layer->open("A");
    frame(0.05);
    EXPECT_EQ(layer->open("B"), Outcome::Dropped);
    EXPECT_EQ(layer->close(), Outcome::Dropped);
    settle();
    EXPECT_EQ(layer->current_window(), "A");
    EXPECT_TRUE(layer->is_open("A"));
    EXPECT_EQ(take(), (std::vector<std::string>{"opened A"})); // and no close followed

    // The owner's close during an opening waits for its end; the latest owner's request
    // takes the one slot.
    layer->open("B");
    frame(0.05);
    EXPECT_EQ(layer->open("A", Requester::Owner), Outcome::Deferred);
    EXPECT_EQ(layer->close(Requester::Owner), Outcome::Deferred);
    EXPECT_TRUE(layer->has_deferred_request());
    frame(0.12); // the opening ends; the close starts in the same step
    EXPECT_EQ(take(), (std::vector<std::string>{"opened B"}));
    EXPECT_TRUE(layer->is_transitioning());
    EXPECT_FALSE(layer->has_deferred_request());
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(layer->is_visible());

    // An owner's open during a closing opens once the closing is over.
    layer->open("A");
    settle();
    layer->close();
    frame(0.05);
    EXPECT_EQ(layer->open("B", Requester::Owner), Outcome::Deferred);
    settle();
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"opened A", "closed", "opened B"}));
    EXPECT_TRUE(layer->is_open("B"));
}

TEST_F(ModalLayerTest, TheOwnersKeptRequestWaitsForAnAnimationThatTheEndsHandlerStarted) {
    // A handler of `closed` opens at once (the arena's "reopen the home window"); the kept
    // close then follows that opening instead of being lost in it.
    Connection reopen = layer->closed.connect([this] { layer->open("A", Requester::Owner); });
    layer->open("B");
    settle();
    layer->close();
    frame(0.05);
    layer->close(Requester::Owner);
    settle();
    EXPECT_TRUE(layer->is_open("A"));
    EXPECT_TRUE(layer->is_transitioning()); // the kept close runs after "A" has opened
    reopen.disconnect();
    settle();
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"opened B", "closed", "opened A", "closed"}));
    EXPECT_FALSE(layer->is_visible());
}

TEST_F(ModalLayerTest, ThePlayerClosesWithCloseButtonsAtAnyDepthOrByClickingBeside) {
    struct Case {
        const char* window;
        Vec2 press;
        bool closes;
    };
    const Case cases[] = {
        {"A", {485, 265}, true},  // the push button deep inside A
        {"B", {485, 265}, true},  // the image named CloseButton inside B
        {"A", {100, 100}, true},  // on the backdrop beside the window
        {"A", {320, 320}, false}, // inside the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " at " + std::to_string(c.press.x));
        layer->open(c.window);
        // During the opening a close by the player is ignored.
        click({100, 100});
        click({485, 265});
        settle();
        EXPECT_TRUE(layer->is_open(c.window));
        take();

        click(c.press);
        settle();
        if (c.closes) {
            EXPECT_EQ(take(), (std::vector<std::string>{"closed", "user_closed"}));
            EXPECT_FALSE(layer->is_visible());
        } else {
            EXPECT_TRUE(take().empty());
            EXPECT_TRUE(layer->is_open(c.window));
            layer->close();
            settle();
            take();
        }
    }
    // Nothing reached the button beneath the layer, and hidden the layer lets it be pressed.
    EXPECT_TRUE(log.empty());
    click({100, 100});
    EXPECT_EQ(take(), (std::vector<std::string>{"beneath pressed"}));
}

TEST_F(ModalLayerTest, WindowsAddedLaterAreHiddenAndTheirCloseButtonWired) {
    auto late = std::make_unique<Panel>("Late");
    late->set_preset(LayoutPreset::Center, {200, 100});
    late->emplace_child<Button>("x", "CloseButton")->set_rect({0, 0, 30, 30}); // 300..330
    Panel* raw = layer->add_window(std::move(late));
    EXPECT_FALSE(raw->is_visible());
    EXPECT_EQ(layer->window("Late"), raw);
    EXPECT_EQ(layer->windows().size(), 3u);

    layer->open("Late");
    settle();
    take();
    click({315, 265});
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"closed", "user_closed"}));
}

} // namespace
} // namespace kw::test
