/*
 * Keeps the modulate and clip stacks as running results: each entry already includes those beneath
 * it, so reading the state takes only the top one and a pop brings back the previous state.
 */
#include "engine/render/canvas.h"

#include "engine/core/log.h"

namespace kw {

std::shared_ptr<Texture> Canvas::make_layer(int, int) {
    return nullptr;
}

bool Canvas::begin_layer(Texture&, Color) {
    return false;
}

void Canvas::draw_layer(const Texture&, Vec2) {}

void Canvas::push_modulate(Color c) {
    _modulates.push_back(modulate() * c);
}

void Canvas::pop_modulate() {
    if (_modulates.empty()) {
        log::warning("Canvas::pop_modulate without a matching push");
        return;
    }
    _modulates.pop_back();
}

Color Canvas::modulate() const {
    return _modulates.empty() ? Color::white() : _modulates.back();
}

void Canvas::push_clip(Rect screen_rect) {
    // With a 100x100 clip at (0, 0) in force, pushing the same size at (50, 50) stores 50x50 at
    // (50, 50).
    _clips.push_back(_clips.empty() ? screen_rect : _clips.back().intersection(screen_rect));
    clip_changed();
}

void Canvas::pop_clip() {
    if (_clips.empty()) {
        log::warning("Canvas::pop_clip without a matching push");
        return;
    }
    _clips.pop_back();
    clip_changed();
}

std::optional<Rect> Canvas::clip() const {
    if (_clips.empty())
        return std::nullopt;
    return _clips.back();
}

} // namespace kw
