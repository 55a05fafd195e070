/*
 * Turns drawing calls into commands appended to one list, each stamped with the transform,
 * modulate and clip in force at that moment. Later pushes, pops or transform changes therefore
 * leave earlier commands as they were. Points and text are copied into the command, while
 * textures, fonts and layers are kept as addresses, so those objects must still exist when a
 * reader follows the pointer.
 */
#include "engine/render/recording_canvas.h"

#include "engine/render/texture.h"

namespace kw {

using namespace recorded;

std::vector<std::string> RecordingCanvas::texts() const {
    std::vector<std::string> out;
    for (const auto& t : of<DrawText>())
        out.push_back(t.text);
    return out;
}

void RecordingCanvas::fill_rect(Rect r, Color c, bool aa) {
    _commands.push_back(FillRect{_state(), r, c, aa});
}

void RecordingCanvas::stroke_rect(Rect r, Color c, double width, bool aa) {
    _commands.push_back(StrokeRect{_state(), r, c, width, aa});
}

void RecordingCanvas::fill_rounded_rect(Rect r, double radius, Color c, bool aa) {
    _commands.push_back(FillRoundedRect{_state(), r, radius, c, aa});
}

void RecordingCanvas::stroke_rounded_rect(Rect r, double radius, Color c, double width, bool aa) {
    _commands.push_back(StrokeRoundedRect{_state(), r, radius, c, width, aa});
}

void RecordingCanvas::draw_texture(const Texture& tex, Rect src, Rect dst, Color mod) {
    _commands.push_back(DrawTexture{_state(), &tex, src, dst, mod});
}

void RecordingCanvas::draw_line(Vec2 a, Vec2 b, Color c, double width, bool aa) {
    _commands.push_back(DrawLine{_state(), a, b, c, width, aa});
}

void RecordingCanvas::draw_polyline(const std::vector<Vec2>& points, Color c, double width,
                                    bool aa) {
    _commands.push_back(DrawPolyline{_state(), points, c, width, aa});
}

void RecordingCanvas::draw_arc(Vec2 center, double radius, double start_angle, double end_angle,
                               int point_count, Color c, double width, bool aa) {
    _commands.push_back(
        DrawArc{_state(), center, radius, start_angle, end_angle, point_count, c, width, aa});
}

void RecordingCanvas::fill_circle(Vec2 center, double radius, Color c, bool aa) {
    _commands.push_back(FillCircle{_state(), center, radius, c, aa});
}

void RecordingCanvas::fill_polygon(const std::vector<Vec2>& points, Color c, bool aa) {
    _commands.push_back(FillPolygon{_state(), points, c, aa});
}

void RecordingCanvas::draw_text(const Font& font, int size, Vec2 baseline_left,
                                std::string_view utf8, Color c) {
    // The view is turned into an owned string, because the caller's characters may be gone by the
    // time the command is read.
    _commands.push_back(DrawText{_state(), &font, size, baseline_left, std::string(utf8), c});
}

std::shared_ptr<Texture> RecordingCanvas::make_layer(int w, int h) {
    // A width or height of zero or less gets no texture even with layers on, so callers take their
    // no-layer path.
    if (!_layers || w <= 0 || h <= 0)
        return nullptr;
    return std::make_shared<SizeOnlyTexture>(w, h);
}

bool RecordingCanvas::begin_layer(Texture& layer, Color clear) {
    if (!_layers)
        return false;
    // The list stays flat: what belongs to the layer is whatever follows until the EndLayer
    // command. With layers off nothing is recorded here, so the caller's direct drawing stands
    // alone.
    _commands.push_back(BeginLayer{_state(), &layer, clear});
    return true;
}

void RecordingCanvas::end_layer() {
    _commands.push_back(EndLayer{_state()});
}

void RecordingCanvas::draw_layer(const Texture& layer, Vec2 top_left) {
    _commands.push_back(DrawLayer{_state(), &layer, top_left});
}

} // namespace kw
