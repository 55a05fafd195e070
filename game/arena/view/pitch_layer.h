#pragma once

// The pitch (background, grass, lines, goals: what play never moves) drawn once into a
// canvas layer at the camera's zoom and shown with one copy a frame. It is drawn again only
// when the zoom, the viewport size, the field or the antialiasing preference changes. While
// the zoom glides, and on a canvas (or frame) without layers, the pitch is drawn straight
// onto the screen instead: a new layer is drawn only once the zoom has come to rest, so a
// glide's slow end does not draw one layer after another.
//
// The layer covers the whole world, one pixel more on each side for the feathered edge of
// the background, so the camera may move freely over it; its copy lands on whole pixels, so
// the world's transform is put on whole pixels too, and the rest of the world lines up.

#include "engine/core/vec2.h"
#include "engine/render/canvas.h"
#include "game/arena/match/field_geometry.h"

#include <memory>
#include <optional>

namespace kw {

class ArenaDrawer;
class Texture;
struct ArenaDrawState;

class PitchLayer {
  public:
    // Screen pixels of the layer beyond the world on each side.
    static constexpr int MARGIN = 1;
    // The zoom is at rest after this many frames in a row in which it moved the world's far
    // edge by at most REST_PIXELS; a layer is shown while its zoom is within SHOW_PIXELS.
    static constexpr int REST_FRAMES = 10;
    static constexpr double REST_PIXELS = 0.05;
    static constexpr double SHOW_PIXELS = 1.0;

    // Draws the pitch of a frame whose world transform is `world` and returns the transform
    // for the rest of the world: `world` with its offset on whole pixels and, while the layer
    // is shown, the layer's zoom (at most SHOW_PIXELS off across the world), about the same
    // point at the viewport's centre.
    Transform2D draw(Canvas& canvas, const ArenaDrawer& drawer, const ArenaDrawState& state,
                     const Transform2D& world);

    int redraw_count() const { return _redraws; } // how often the layer was drawn

  private:
    struct Key {
        FieldGeometry field;
        double zoom = 0.0;
        Vec2 viewport;
        bool antialiasing = true;
    };
    bool _shows(const Key& want) const;
    bool _redraw(Canvas& canvas, const ArenaDrawer& drawer, const ArenaDrawState& state,
                 const Key& want);
    // How far apart two zooms put the world's far edge, in screen pixels.
    static double _apart(double zoom_a, double zoom_b, const FieldGeometry& field);

    std::shared_ptr<Texture> _layer;
    std::optional<Key> _drawn; // what the layer holds
    double _last_zoom = 0.0;   // the previous frame's, to tell a glide from a zoom at rest
    int _rest_frames = 0;      // frames in a row the zoom has been at rest
    int _redraws = 0;
};

} // namespace kw
