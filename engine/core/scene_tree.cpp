/*
 * Runs the node tree through its frames and hands input to it. Work that would disturb a running
 * update is only recorded while nodes run: scene changes, deferred calls and queued deletions wait
 * in members until frame() reaches them, in a fixed order after the update and the tweens. Tweens
 * and deferred calls bound to a node listen to its tree_exiting signal, which cancels them.
 */
#include "engine/core/scene_tree.h"

#include <algorithm>
#include <utility>

namespace kw {

SceneTree::SceneTree(Platform& platform)
    : _platform(platform), _root(std::make_unique<Node>("root")) {
    _input_map.add_ui_actions();
    _root->_enter(this);
    _root->_ready_pass();
}

SceneTree::~SceneTree() {
    // The root exits while the tween and deferred lists still exist, so exit hooks can reach them.
    // Plain member destruction would take those lists first.
    _pending_scene.reset();
    _root->_exit();
    _root.reset();
    _tweens.clear();
    _deferred.clear();
}

Node* SceneTree::current_scene() const {
    // The scene may have been freed or removed by hand since it was set.
    for (const auto& c : _root->children())
        if (c.get() == _current_scene)
            return _current_scene;
    return nullptr;
}

void SceneTree::change_scene(std::unique_ptr<Node> scene) {
    // A second request in the same frame destroys the scene of the first, which never entered the
    // tree.
    _pending_scene = std::move(scene);
    _scene_change_requested = true;
}

void SceneTree::set_scene(std::unique_ptr<Node> scene) {
    _pending_scene.reset();
    _scene_change_requested = false;
    _replace_scene(std::move(scene));
}

void SceneTree::_replace_scene(std::unique_ptr<Node> scene) {
    if (Node* old = current_scene())
        _root->remove_child(old).reset();
    _current_scene = _root->add_child(std::move(scene));
}

void SceneTree::_apply_scene_change() {
    if (!_scene_change_requested)
        return;
    // Cleared before the replacement, so a change requested by the hooks of either scene stays
    // recorded for the next frame.
    _scene_change_requested = false;
    _replace_scene(std::move(_pending_scene));
}

void SceneTree::frame(double dt) {
    frame_started.emit();
    _time += dt;
    ++_frames;
    _root->_update_tree(dt);
    _advance_tweens(dt);
    _run_deferred();
    // Exit hooks may queue more nodes behind the walk, so passes repeat until one ends with no new
    // request. The flag is cleared first to catch those.
    while (_free_requested) {
        _free_requested = false;
        _free_queued(*_root);
    }
    _apply_scene_change();
}

void SceneTree::_free_queued(Node& parent) {
    // Index walk: exit hooks may queue or remove further nodes while we go.
    for (size_t i = 0; i < parent._children.size();) {
        Node* c = parent._children[i].get();
        if (c->_queued) {
            // Destroys the whole subtree, so there is no descent into it. The next sibling moves
            // to index i, which therefore stays.
            parent.remove_child(c).reset();
            continue;
        }
        _free_queued(*c);
        ++i;
    }
}

void SceneTree::_advance_tweens(double dt) {
    // Tweens created by callbacks during this pass start with the next frame.
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // The copy keeps the tween alive and reachable when a callback creates another one and the
        // vector reallocates.
        std::shared_ptr<Tween> t = _tweens[i].tween;
        t->advance(dt);
    }
    std::erase_if(_tweens, [](const TweenEntry& e) { return !e.tween->is_running(); });
}

std::shared_ptr<Tween> SceneTree::create_tween(Node* bound_to) {
    TweenEntry entry{std::make_shared<Tween>(), {}};
    if (bound_to) {
        // The handler holds the tween weakly, so the node's signal does not prolong its life.
        // Erasing the entry also disconnects the handler.
        entry.bound = bound_to->tree_exiting.connect([weak = std::weak_ptr<Tween>(entry.tween)] {
            if (auto t = weak.lock())
                t->kill();
        });
    }
    _tweens.push_back(std::move(entry));
    return _tweens.back().tween;
}

void SceneTree::call_deferred(std::function<void()> fn, Node* bound_to) {
    if (bound_to && bound_to->tree() != this)
        return; // out of the tree already: dropped as it would be on leaving
    // The flag is shared because the entry moves between vectors while the handler still has to
    // reach it.
    DeferredCall call{std::move(fn), std::make_shared<bool>(false), {}};
    if (bound_to)
        call.bound = bound_to->tree_exiting.connect([dropped = call.dropped] { *dropped = true; });
    _deferred.push_back(std::move(call));
}

void SceneTree::_run_deferred() {
    // Calls deferred from here on belong to the next frame.
    std::vector<DeferredCall> due = std::exchange(_deferred, {});
    for (DeferredCall& call : due) {
        // Each call stays connected until its own turn, so an earlier call that takes a node out
        // of the tree still drops the later ones bound to it.
        call.bound.disconnect();
        if (!*call.dropped && call.fn)
            call.fn();
    }
}

void SceneTree::dispatch_input(InputEvent& e) {
    // The input map sees every event, even one that a handler later marks as handled.
    _input_map.feed(e);
    _root->_input_tree(e, Node::InputPhase::Input);
    if (e.handled)
        return;
    if (_gui_handler)
        _gui_handler(e);
    if (e.handled)
        return;
    _root->_input_tree(e, Node::InputPhase::Unhandled);
}

void SceneTree::draw(Canvas& canvas) {
    _root->draw_tree(canvas);
}

void SceneTree::set_gui_input_handler(std::function<void(InputEvent&)> handler) {
    _gui_handler = std::move(handler);
}

} // namespace kw
