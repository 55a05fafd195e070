#pragma once

// SceneTree: the root node, the current scene under it, the frame loop's per-frame work and
// input dispatch.
//
// A frame: frame_started, update() over the tree (pre-order), the tweens, then the deferred
// work: the calls deferred to the end of the frame run, nodes queued for deletion are removed
// and destroyed, and a requested scene change takes effect (the old scene exits and is
// destroyed, the new one enters and gets ready()).
//
// Input runs in three phases, each stopping as soon as a handler sets `handled`:
//   1. input() on every node, topmost first (reverse draw order);
//   2. the gui handler (engine/ui installs it: the controls);
//   3. unhandled_input() on every node, topmost first.

#include "engine/core/input_map.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kw {

class Canvas;
class Platform;

class SceneTree {
  public:
    explicit SceneTree(Platform& platform);
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Platform& platform() { return _platform; }
    // Starts with the platform's ui actions (InputMap::add_ui_actions).
    InputMap& input_map() { return _input_map; }
    const InputMap& input_map() const { return _input_map; }
    Node& root() { return *_root; }

    // The scene under the root; nullptr before the first one or once it was freed.
    Node* current_scene() const;
    // Deferred to the end of the frame; a later request in the same frame wins.
    void change_scene(std::unique_ptr<Node> scene);
    // Replaces the current scene at once. For the app before its first frame, not for handlers.
    void set_scene(std::unique_ptr<Node> scene);

    void frame(double dt);
    void dispatch_input(InputEvent& e);
    void draw(Canvas& canvas);
    void set_gui_input_handler(std::function<void(InputEvent&)> handler);

    // Advanced every frame after update(). A tween bound to a node is killed when the node
    // leaves the tree.
    std::shared_ptr<Tween> create_tween(Node* bound_to = nullptr);
    size_t tween_count() const { return _tweens.size(); }

    // Runs `fn` at the end of the current frame, after the update and the tweens, in the order
    // of the requests; asked for between frames (by input, which comes first in a frame), at
    // the end of the next one. A call deferred by a deferred call waits for the frame after.
    // Bound to a node, the call is dropped when the node is not in this tree or leaves it
    // before the call runs.
    void call_deferred(std::function<void()> fn, Node* bound_to = nullptr);
    size_t deferred_count() const { return _deferred.size(); }

    // Sum of the frame times, seconds.
    double time_seconds() const { return _time; }
    uint64_t frame_count() const { return _frames; }

    Signal<> frame_started;

  private:
    friend class Node;
    struct TweenEntry {
        std::shared_ptr<Tween> tween;
        Connection bound;
    };
    struct DeferredCall {
        std::function<void()> fn;
        std::shared_ptr<bool> dropped; // set when the node it is bound to leaves the tree
        Connection bound;
    };

    void _note_free_requested() { _free_requested = true; }
    void _advance_tweens(double dt);
    void _run_deferred();
    void _free_queued(Node& parent);
    void _apply_scene_change();
    void _replace_scene(std::unique_ptr<Node> scene);

    Platform& _platform;
    InputMap _input_map;
    std::unique_ptr<Node> _root;
    Node* _current_scene = nullptr;
    std::unique_ptr<Node> _pending_scene;
    bool _scene_change_requested = false;
    bool _free_requested = false;
    std::function<void(InputEvent&)> _gui_handler;
    std::vector<TweenEntry> _tweens;
    std::vector<DeferredCall> _deferred;
    double _time = 0.0;
    uint64_t _frames = 0;
};

} // namespace kw
