#pragma once

// Node: one element of the scene tree. A node owns its children, has a name by which it is
// found at any depth, is updated every frame (parents before children) and drawn in tree
// order (a parent before its children, siblings in order, draw_over after the children).
//
// Lifetime: remove_child() detaches at once and hands the child back; queue_free() removes
// and destroys the node at the end of the frame, so a handler may free itself or others
// while the tree is being walked. Walks (update, input) visit a snapshot of the children and
// skip any that were removed or queued for deletion in the meantime.

#include "engine/core/input_event.h"
#include "engine/core/signal.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kw {

class Canvas;
class SceneTree;

class Node {
  public:
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }

    Node* parent() const { return _parent; }
    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }

    // Adds at the end (drawn last, first to see input). When this node is inside a tree the
    // child enters it now and gets ready(). Returns the raw pointer; nullptr for nullptr.
    template <class T> T* add_child(std::unique_ptr<T> child) {
        static_assert(std::is_base_of_v<Node, T>, "children are nodes");
        T* raw = child.get();
        _add_child_node(std::unique_ptr<Node>(std::move(child)));
        return raw;
    }
    template <class T, class... A> T* emplace_child(A&&... args) {
        return add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Detaches at once (the child exits the tree first); nullptr when it is not a child.
    std::unique_ptr<Node> remove_child(Node* child);
    // Removed and destroyed at the end of the current frame of the tree it is in.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued; }

    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    size_t child_count() const { return _children.size(); }
    // Moves a child to `index` (clamped), changing draw and dispatch order.
    void move_child(Node* child, size_t index);
    // The first descendant with this name, depth-first, pre-order; only direct children when
    // not recursive.
    Node* find_child(std::string_view name, bool recursive = true) const;
    template <class T> T* find_child_as(std::string_view name, bool recursive = true) const {
        return dynamic_cast<T*>(find_child(name, recursive));
    }

    // A hidden node's subtree is not drawn (and its controls take no input).
    bool is_visible() const { return _visible; }
    // Emits visibility_changed when the value changes.
    void set_visible(bool v);
    bool is_visible_in_tree() const;

    // About to leave the tree (children have already left).
    Signal<> tree_exiting;
    // This node was shown or hidden (its own flag, not an ancestor's).
    Signal<> visibility_changed;

    // Now inside a tree; parents before children.
    virtual void enter_tree() {}
    // Once, after the first enter_tree of the node and all its children; children first.
    virtual void ready() {}
    // Leaving the tree; children before parents.
    virtual void exit_tree() {}
    // Every frame, dt in seconds; parents before children.
    virtual void update(double dt) { (void)dt; }
    // Every frame, before the children.
    virtual void draw(Canvas& canvas) { (void)canvas; }
    // After the children.
    virtual void draw_over(Canvas& canvas) { (void)canvas; }
    // visible ? draw, the children's draw_tree, draw_over : nothing.
    virtual void draw_tree(Canvas& canvas);
    // Phase 1 of input dispatch: before the controls.
    virtual void input(InputEvent& e) { (void)e; }
    // Phase 3: what the controls did not take.
    virtual void unhandled_input(InputEvent& e) { (void)e; }

  private:
    friend class SceneTree;
    enum class InputPhase { Input, Unhandled };

    void _add_child_node(std::unique_ptr<Node> child);
    void _enter(SceneTree* tree);
    void _ready_pass();
    void _exit();
    void _leave_silently();
    void _update_tree(double dt);
    void _input_tree(InputEvent& e, InputPhase phase);
    // Calls fn on each child of a snapshot taken now, skipping those removed or queued since.
    template <class Fn> void _for_each_live_child(bool reverse, Fn&& fn);

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    bool _visible = true;
    bool _queued = false;
    bool _ready_done = false;
};

} // namespace kw
