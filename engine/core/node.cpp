/*
 * Keeps parent links, ownership and tree membership in step while nodes are added, removed,
 * reordered and walked. A child added to a node inside a tree goes through _enter() and then
 * _ready_pass(); a removed one goes through _exit() before the caller gets it back. Hooks and
 * signals may change the tree during a walk, so these passes, update and input use
 * _for_each_live_child(). queue_free() only marks the node and notifies its tree.
 */
#include "engine/core/node.h"

#include "engine/core/scene_tree.h"

#include <algorithm>

namespace kw {

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
    // A node taken out by remove_child() has no tree by now; this is for one destroyed in place.
    if (_tree)
        _leave_silently();
}

void Node::_leave_silently() {
    // Destroyed while still inside a tree: whatever is bound to the subtree (tweens) must let
    // go, but the virtual hooks cannot run from a destructor.
    for (auto& c : _children)
        if (c->_tree)
            c->_leave_silently();
    tree_exiting.emit();
    // With _tree cleared, the children's own destructors do not emit the signal a second time.
    _tree = nullptr;
}

void Node::_add_child_node(std::unique_ptr<Node> child) {
    if (!child)
        return;
    Node* raw = child.get();
    // The parent link and ownership are set before the hooks run, so enter_tree() and ready() can
    // already use parent() and find siblings.
    raw->_parent = this;
    _children.push_back(std::move(child));
    if (_tree) {
        raw->_enter(_tree);
        raw->_ready_pass();
    }
}

void Node::_enter(SceneTree* tree) {
    _tree = tree;
    // A queue_free() made outside a tree had nobody to notify, so the request is passed on now.
    if (_queued)
        tree->_note_free_requested();
    enter_tree();
    // Children added by enter_tree() above have already entered through _add_child_node(); the
    // test keeps them from entering twice.
    _for_each_live_child(false, [tree](Node& c) {
        if (c._tree != tree)
            c._enter(tree);
    });
}

void Node::_ready_pass() {
    if (!_tree)
        return;
    _for_each_live_child(false, [](Node& c) { c._ready_pass(); });
    // _tree is tested again because a child's ready() may have taken this node out. The flag is
    // never reset, so a node that is removed and added again gets no second ready().
    if (!_ready_done && _tree) {
        _ready_done = true;
        ready();
    }
}

void Node::_exit() {
    _for_each_live_child(true, [](Node& c) {
        if (c._tree)
            c._exit();
    });
    tree_exiting.emit();
    exit_tree();
    // Cleared last, so that signal handlers and exit_tree() can still reach the tree.
    _tree = nullptr;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (!child || it == _children.end())
        return nullptr;
    // The slot is erased before _exit() runs, so hooks no longer find the node among the children,
    // though its parent() still answers.
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    if (owned->_tree)
        owned->_exit();
    owned->_parent = nullptr;
    return owned;
}

void Node::queue_free() {
    _queued = true;
    if (_tree)
        _tree->_note_free_requested();
}

void Node::move_child(Node* child, size_t index) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == _children.end())
        return;
    // Rotating just the range between the two places shifts the siblings there by one and keeps
    // their order: in A B C D, moving A to 2 gives B C A D, and moving D to 1 gives A D B C.
    const size_t from = static_cast<size_t>(it - _children.begin());
    const size_t to = std::min(index, _children.size() - 1);
    if (from < to)
        std::rotate(it, it + 1, _children.begin() + to + 1);
    else if (to < from)
        std::rotate(_children.begin() + to, it, it + 1);
}

Node* Node::find_child(std::string_view name, bool recursive) const {
    for (const auto& c : _children) {
        if (c->_name == name)
            return c.get();
        if (recursive)
            if (Node* found = c->find_child(name, true))
                return found;
    }
    return nullptr;
}

void Node::set_visible(bool v) {
    if (_visible == v)
        return;
    _visible = v;
    visibility_changed.emit();
}

bool Node::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_visible)
            return false;
    return true;
}

void Node::draw_tree(Canvas& canvas) {
    if (!_visible)
        return;
    draw(canvas);
    // An index stays usable if a draw call adds a child and the vector reallocates; iterators
    // would not.
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->draw_tree(canvas);
    draw_over(canvas);
}

template <class Fn> void Node::_for_each_live_child(bool reverse, Fn&& fn) {
    if (_children.empty())
        return;
    std::vector<Node*> snapshot;
    snapshot.reserve(_children.size());
    for (const auto& c : _children)
        snapshot.push_back(c.get());
    if (reverse)
        std::reverse(snapshot.begin(), snapshot.end());
    const size_t n = snapshot.size();
    for (size_t i = 0; i < n; ++i) {
        Node* c = snapshot[i];
        // A handler may have removed (and destroyed) a child: only pointers still held count.
        const size_t hint = reverse ? n - 1 - i : i;
        // The hint is the child's slot when the snapshot was taken (of three children in reverse,
        // the first visited has hint 2), so an unchanged list needs one comparison per child and
        // no search.
        const bool held = (hint < _children.size() && _children[hint].get() == c) ||
                          std::any_of(_children.begin(), _children.end(),
                                      [c](const auto& o) { return o.get() == c; });
        // `held` must be tested first, as a child no longer held may be destroyed and cannot be
        // read.
        if (!held || c->_queued)
            continue;
        fn(*c);
    }
}

void Node::_update_tree(double dt) {
    // The snapshot is taken after update(), so children added there are updated in the same frame.
    update(dt);
    _for_each_live_child(false, [dt](Node& c) { c._update_tree(dt); });
}

void Node::_input_tree(InputEvent& e, InputPhase phase) {
    _for_each_live_child(true, [&e, phase](Node& c) {
        if (!e.handled)
            c._input_tree(e, phase);
    });
    // The node comes after its children and gets nothing once one of them handled the event, or if
    // a handler queued this node for deletion.
    if (e.handled || _queued)
        return;
    if (phase == InputPhase::Input)
        input(e);
    else
        unhandled_input(e);
}

} // namespace kw
