/*
 * Pins down the order in which a SceneTree calls its nodes' hooks and when changes asked for
 * during a frame take effect. Probe nodes write each hook call into one shared log, and the tests
 * compare that log with the exact expected sequence. A frame walks the nodes' updates, then runs
 * tweens, deferred calls, deletions and scene changes, so a node can ask for these from inside its
 * own update. Input takes a separate route through dispatch_input, which feeds the input map and
 * then offers the event to the nodes and the GUI handler.
 */
#include "engine/core/scene_tree.h"

#include "test_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kw {
namespace {

using Log = std::vector<std::string>;

// Writes every hook it sees into a shared log; tests attach behaviour to update and input.
class Probe : public Node {
  public:
    Probe(std::string name, Log& log) : Node(std::move(name)), _log(log) {}
    // Runs before the Node base is destroyed, so name() still works. Children belong to that base
    // and go after this line, which is why a parent's "destroyed" entry comes before those of its
    // children.
    ~Probe() override { _log.push_back(name() + ".destroyed"); }

    void enter_tree() override { _log.push_back(name() + ".enter"); }
    void ready() override { _log.push_back(name() + ".ready"); }
    void exit_tree() override { _log.push_back(name() + ".exit"); }
    // The entry is written before the callback runs, so whatever the callback logs comes after it.
    void update(double) override {
        _log.push_back(name() + ".update");
        if (on_update)
            on_update();
    }
    void input(InputEvent& e) override {
        _log.push_back(name() + ".input");
        if (handle_in_input)
            e.handled = true;
    }
    void unhandled_input(InputEvent& e) override {
        _log.push_back(name() + ".unhandled");
        if (handle_in_unhandled)
            e.handled = true;
    }

    std::function<void()> on_update;
    bool handle_in_input = false;
    bool handle_in_unhandled = false;

  private:
    // A reference, so the log has to outlive every probe; the destructor still writes to it.
    Log& _log;
};

class SceneTreeTest : public ::testing::Test {
  protected:
    std::unique_ptr<Probe> probe(std::string name) {
        return std::make_unique<Probe>(std::move(name), log);
    }
    // The parent owns the new node; the returned pointer is valid only as long as the node lives.
    Probe* add(Node& parent, std::string name) { return parent.add_child(probe(std::move(name))); }
    // The log from here on.
    Log take() { return std::exchange(log, {}); }

    // Members are destroyed in reverse order, so the tree goes first. Probes still in it write to
    // the log from their destructors, and the tree was built on the platform, so both must be
    // declared before it.
    Log log;
    test::TestPlatform platform;
    SceneTree tree{platform};
};

TEST_F(SceneTreeTest, HooksRunInTreeOrder) {
    auto scene = probe("S");
    add(*scene, "A");
    Probe* b = add(*scene, "B");
    add(*b, "B1");
    EXPECT_TRUE(log.empty()); // nothing happens outside a tree
    // Entering goes from parent to child, ready from child to parent, so a node's children are
    // ready before it is.
    tree.set_scene(std::move(scene));
    EXPECT_EQ(take(), (Log{"S.enter", "A.enter", "B.enter", "B1.enter", "A.ready", "B1.ready",
                           "B.ready", "S.ready"}));

    // Leaving goes from child to parent. The returned owner keeps B alive, so b can still be used
    // below.
    auto detached = b->parent()->remove_child(b);
    EXPECT_EQ(take(), (Log{"B1.exit", "B.exit"}));
    EXPECT_FALSE(b->is_inside_tree());
    EXPECT_EQ(b->parent(), nullptr);

    // Re-entering runs enter_tree again but ready() only once.
    tree.current_scene()->add_child(std::move(detached));
    EXPECT_EQ(take(), (Log{"B.enter", "B1.enter"}));
}

TEST_F(SceneTreeTest, SceneChangeIsDeferredToTheEndOfTheFrame) {
    // Unlike change_scene, set_scene takes effect at once.
    tree.set_scene(probe("Old"));
    take();
    auto* old_scene = static_cast<Probe*>(tree.current_scene());
    old_scene->on_update = [&] {
        // The second request destroys the pending "Dropped" scene on the spot, so its entry comes
        // before "requested".
        tree.change_scene(probe("Dropped")); // superseded below: never enters
        tree.change_scene(probe("New"));
        log.push_back("requested");
    };
    // Enters a live tree, so its enter and ready entries open the log compared below.
    add(*old_scene, "OldChild");

    tree.frame(1.0 / 60);
    // The old scene finishes its frame, then leaves and is destroyed; then the new one enters.
    EXPECT_EQ(take(), (Log{"OldChild.enter", "OldChild.ready", "Old.update", "Dropped.destroyed",
                           "requested", "OldChild.update", "OldChild.exit", "Old.exit",
                           "Old.destroyed", "OldChild.destroyed", "New.enter", "New.ready"}));
    ASSERT_NE(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.current_scene()->name(), "New");

    // The new scene entered at the end of the previous frame and gets its first update only now.
    tree.frame(1.0 / 60);
    EXPECT_EQ(take(), (Log{"New.update"}));
}

TEST_F(SceneTreeTest, QueueFreeDuringUpdateSkipsTheFreedAndDestroysAtFrameEnd) {
    tree.set_scene(probe("S"));
    Node& s = *tree.current_scene();
    Probe* a = add(s, "A");
    Probe* b = add(s, "B");
    add(*b, "B1");
    Probe* c = add(s, "C");
    // A frees itself while its own callback is running, which works only because deletion waits
    // for the end of the frame.
    a->on_update = [&] {
        a->queue_free();
        b->queue_free(); // not yet updated this frame: skipped with its subtree
        EXPECT_TRUE(b->is_queued_for_deletion());
        add(s, "Late"); // added during the walk: first updated next frame
    };
    // C runs after A asked to be freed: in the first frame A is still found (1), in the second it
    // is gone (0).
    c->on_update = [&] {
        log.push_back("C sees A: " + std::to_string(s.find_child("A") != nullptr));
    };
    take();

    tree.frame(0.016);
    EXPECT_EQ(take(),
              (Log{"S.update", "A.update", "Late.enter", "Late.ready", "C.update", "C sees A: 1",
                   "A.exit", "A.destroyed", "B1.exit", "B.exit", "B.destroyed", "B1.destroyed"}));
    EXPECT_EQ(s.find_child("A"), nullptr);
    tree.frame(0.016);
    EXPECT_EQ(take(), (Log{"S.update", "C.update", "C sees A: 0", "Late.update"}));
}

// B is next in line when A's update destroys it, so the walk must notice the removal rather than
// call a node that no longer exists.
TEST_F(SceneTreeTest, ChildRemovedAndDestroyedDuringTheWalkIsSkippedSafely) {
    tree.set_scene(probe("S"));
    Node& s = *tree.current_scene();
    Probe* a = add(s, "A");
    Probe* b = add(s, "B");
    a->on_update = [&] { s.remove_child(b); }; // the returned owner destroys B at once
    take();
    tree.frame(0.016);
    EXPECT_EQ(take(), (Log{"S.update", "A.update", "B.exit", "B.destroyed"}));
}

TEST_F(SceneTreeTest, SceneThatFreesItselfLeavesNoCurrentScene) {
    tree.set_scene(probe("S"));
    static_cast<Probe*>(tree.current_scene())->on_update = [&] {
        tree.current_scene()->queue_free();
    };
    tree.frame(0.016);
    EXPECT_EQ(tree.current_scene(), nullptr);
    EXPECT_EQ(log.back(), "S.destroyed");
}

// Input runs in reverse tree order: later siblings before earlier ones and children before their
// parent. The GUI handler sits between the input phase and the unhandled phase, and an event
// marked as handled goes no further.
TEST_F(SceneTreeTest, InputPhasesRunTopmostFirstAndStopWhenHandled) {
    tree.set_scene(probe("S"));
    Node& s = *tree.current_scene();
    Probe* a = add(s, "A");
    Probe* b = add(s, "B");
    add(*b, "B1");
    tree.set_gui_input_handler([&](InputEvent& e) {
        log.push_back("gui");
        if (e.key == Key::G)
            e.handled = true;
    });
    take();

    InputEvent plain = InputEvent::key_press(Key::Space);
    tree.dispatch_input(plain);
    EXPECT_EQ(take(), (Log{"B1.input", "B.input", "A.input", "S.input", "gui", "B1.unhandled",
                           "B.unhandled", "A.unhandled", "S.unhandled"}));

    InputEvent for_gui = InputEvent::key_press(Key::G);
    tree.dispatch_input(for_gui);
    EXPECT_EQ(take(), (Log{"B1.input", "B.input", "A.input", "S.input", "gui"}));

    b->handle_in_input = true;
    // Each dispatch gets a new event, because handled stays set on the one that was taken.
    InputEvent taken_early = InputEvent::key_press(Key::Space);
    tree.dispatch_input(taken_early);
    EXPECT_TRUE(taken_early.handled);
    // B stops the event in the first phase, so A, S, the GUI handler and the whole unhandled phase
    // never see it.
    EXPECT_EQ(take(), (Log{"B1.input", "B.input"}));

    b->handle_in_input = false;
    b->handle_in_unhandled = true;
    // S has two children, so index 5 means the last place: A now comes after B and is asked before
    // B's subtree.
    s.move_child(a, 5); // now topmost (index clamped)
    InputEvent late = InputEvent::key_press(Key::Space);
    tree.dispatch_input(late);
    // B lets the event pass in the first phase and takes it in the second, so only S is left out
    // there.
    EXPECT_EQ(take(), (Log{"A.input", "B1.input", "B.input", "S.input", "gui", "A.unhandled",
                           "B1.unhandled", "B.unhandled"}));
}

TEST_F(SceneTreeTest, DispatchFeedsTheInputMapFirst) {
    tree.input_map().add_action("kick", {Key::Space});
    tree.set_scene(probe("S"));
    bool held_when_seen = false;
    // The handler runs during dispatch, so it can see the key as held only if the map was fed
    // before it was called.
    tree.set_gui_input_handler(
        [&](InputEvent&) { held_when_seen = tree.input_map().is_action_pressed("kick"); });
    InputEvent e = InputEvent::key_press(Key::Space);
    tree.dispatch_input(e);
    EXPECT_TRUE(held_when_seen);
    // The platform's accept action is there from the start.
    EXPECT_TRUE(tree.input_map().event_is_action_pressed(InputEvent::key_press(Key::KeypadEnter),
                                                         "ui_accept"));
}

// These nodes never enter a tree; searching needs only the parent and child links.
TEST_F(SceneTreeTest, FindChildByNameAtAnyDepth) {
    auto scene = std::make_unique<Node>("Arena");
    Node* host = scene->emplace_child<Node>("WindowHost");
    Node* window = host->emplace_child<Node>("TeamWindow");
    Node* deep_close = window->emplace_child<Node>("Frame")->emplace_child<Node>("CloseButton");
    // Added after WindowHost, so a search at any depth goes through the whole of WindowHost first
    // and finds the deeper button.
    Node* shallow_close = scene->emplace_child<Node>("CloseButton");

    EXPECT_EQ(scene->find_child("TeamWindow"), window);
    EXPECT_EQ(scene->find_child("CloseButton"), deep_close); // depth-first, pre-order
    EXPECT_EQ(scene->find_child("CloseButton", false), shallow_close);
    EXPECT_EQ(scene->find_child("TeamWindow", false), nullptr);
    EXPECT_EQ(scene->find_child("Missing"), nullptr);
    EXPECT_EQ(scene->find_child_as<Probe>("TeamWindow"), nullptr); // wrong type
    EXPECT_EQ(host->find_child_as<Node>("CloseButton"), deep_close);
}

TEST_F(SceneTreeTest, VisibilityIsInheritedAndFrameCountsTime) {
    tree.set_scene(std::make_unique<Node>("S"));
    Node* panel = tree.current_scene()->emplace_child<Node>("Panel");
    Node* label = panel->emplace_child<Node>("Label");
    panel->set_visible(false);
    // Hiding the panel leaves the label's own flag alone; only the check that includes its parents
    // turns false.
    EXPECT_TRUE(label->is_visible());
    EXPECT_FALSE(label->is_visible_in_tree());

    // The notification tells of changes of the node's own flag only.
    int panel_changes = 0, label_changes = 0;
    Connection pc = panel->visibility_changed.connect([&] { ++panel_changes; });
    Connection lc = label->visibility_changed.connect([&] { ++label_changes; });
    panel->set_visible(true);
    panel->set_visible(true);
    panel->set_visible(false);
    // The panel starts hidden, so the calls go hidden to shown, no change, shown to hidden: two
    // notifications for three calls.
    EXPECT_EQ(panel_changes, 2);
    EXPECT_EQ(label_changes, 0);

    int started = 0;
    Connection c = tree.frame_started.connect([&] { ++started; });
    tree.frame(0.25);
    tree.frame(0.5);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(tree.frame_count(), 2u);
    // Time is the sum of the frame steps, 0.25 + 0.5, not a reading of a clock.
    EXPECT_DOUBLE_EQ(tree.time_seconds(), 0.75);
}

TEST_F(SceneTreeTest, DeferredCallsRunAtTheEndOfTheFrameInOrder) {
    tree.set_scene(std::make_unique<Node>("S"));
    Node* scene = tree.current_scene();
    Probe* node = add(*scene, "N");
    Probe* gone = add(*scene, "Gone");
    take();

    bool asked = false;
    node->on_update = [&] {
        // exchange returns the old value, so the requests are made in the first frame only; the
        // second frame then shows just what was left over.
        if (std::exchange(asked, true))
            return;
        tree.call_deferred([&] {
            log.push_back("first");
            // Deferred by a deferred call: the end of the next frame.
            tree.call_deferred([&] { log.push_back("next frame"); });
        });
        tree.call_deferred([&] { log.push_back("second"); }, node);
        // Bound to a node that leaves before the end of the frame: dropped.
        tree.call_deferred([&] { log.push_back("dropped"); }, gone);
        // reset() destroys the node at once, while the call bound to it is still queued.
        scene->remove_child(gone).reset();
        // Although created last, the tween runs before the deferred calls of the same frame.
        tree.create_tween()->tween_callback([&] { log.push_back("tween"); });
    };
    tree.frame(0.01);
    EXPECT_EQ(take(), (Log{"N.update", "Gone.exit", "Gone.destroyed", "tween", "first", "second"}));
    tree.frame(0.01);
    EXPECT_EQ(take(), (Log{"N.update", "next frame"}));

    // Bound to a node outside the tree: dropped at once.
    Node outside("Outside");
    tree.call_deferred([&] { log.push_back("outside"); }, &outside);
    // The queue was emptied by the two frames above, so zero means the call was never stored.
    EXPECT_EQ(tree.deferred_count(), 0u);
}

} // namespace
} // namespace kw
