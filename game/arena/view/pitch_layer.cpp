/*
 * Shows the pitch from a layer when the layer fits the frame, and otherwise paints it directly.
 * Each draw compares the frame's key with the one the layer was painted for, and repaints the
 * layer only after the zoom has rested long enough. Both ways return the transform that was really
 * used, on whole pixels; the caller has to draw the rest of the world with it, or it would slip
 * against the pitch.
 */
#include "game/arena/view/pitch_layer.h"

#include "engine/render/texture.h"
#include "game/arena/view/arena_drawer.h"

#include <algorithm>
#include <cmath>

namespace kw {
namespace {

// The same world point at the viewport's centre, at another zoom.
Transform2D rezoomed(const Transform2D& world, double zoom, Vec2 viewport) {
    const Vec2 centre = viewport * 0.5;
    const Vec2 seen = world.inverse_apply(centre);
    return {zoom, centre - seen * zoom};
}

Transform2D on_whole_pixels(Transform2D t) {
    t.offset = {std::round(t.offset.x), std::round(t.offset.y)};
    return t;
}

} // namespace

double PitchLayer::_apart(double zoom_a, double zoom_b, const FieldGeometry& field) {
    // Zooms 1.5 and 1.5004 on a world 2000 long are 0.8 pixels apart: near enough to show the
    // layer, too far to count as rest.
    return std::abs(zoom_a - zoom_b) * std::max(field.world_w, field.world_h);
}

bool PitchLayer::_shows(const Key& want) const {
    return _layer && _drawn && _drawn->field == want.field && _drawn->viewport == want.viewport &&
           _drawn->antialiasing == want.antialiasing &&
           _apart(_drawn->zoom, want.zoom, want.field) <= SHOW_PIXELS;
}

Transform2D PitchLayer::draw(Canvas& canvas, const ArenaDrawer& drawer, const ArenaDrawState& state,
                             const Transform2D& world) {
    const Key want{state.field, world.scale, canvas.viewport_size(), state.antialiasing};
    _rest_frames =
        _apart(world.scale, _last_zoom, state.field) <= REST_PIXELS ? _rest_frames + 1 : 0;
    _last_zoom = world.scale;

    bool layered = canvas.layers_available() && _shows(want);
    if (!layered && canvas.layers_available() && _rest_frames >= REST_FRAMES)
        layered = _redraw(canvas, drawer, state, want);

    if (!layered) {
        const Transform2D t = on_whole_pixels(world);
        canvas.set_transform(t);
        drawer.draw_pitch(canvas, state);
        return t;
    }
    // The layer is copied unscaled, so the world takes the zoom it was painted at. Its first pixel
    // lies MARGIN outside the world's corner, hence the shift.
    const Transform2D t = on_whole_pixels(rezoomed(world, _drawn->zoom, want.viewport));
    canvas.reset_transform();
    canvas.draw_layer(*_layer, t.offset - Vec2{double(MARGIN), double(MARGIN)});
    return t;
}

bool PitchLayer::_redraw(Canvas& canvas, const ArenaDrawer& drawer, const ArenaDrawState& state,
                         const Key& want) {
    const int w = int(std::ceil(want.field.world_w * want.zoom)) + 2 * MARGIN;
    const int h = int(std::ceil(want.field.world_h * want.zoom)) + 2 * MARGIN;
    if (!_layer || _layer->width() != w || _layer->height() != h) {
        // The key is dropped with the old layer, so a failed make_layer cannot leave _shows
        // matching a picture that is gone.
        _drawn.reset();
        _layer = canvas.make_layer(w, h);
        if (!_layer)
            return false;
    }
    // Transparent black around the world: shown opaque, it reads as the black behind the
    // world, which is the arena's background.
    if (!canvas.begin_layer(*_layer, Color{0.0f, 0.0f, 0.0f, 0.0f}))
        return false;
    canvas.set_transform({want.zoom, {double(MARGIN), double(MARGIN)}});
    drawer.draw_pitch(canvas, state);
    canvas.end_layer();
    _drawn = want;
    ++_redraws;
    return true;
}

} // namespace kw
