/*
 * Models a drawing as a flat, ordered list of typed values that can be queried afterwards. The
 * drawing overrides build a command struct from the current state and their own arguments and
 * append it; count(), of() and texts() then pick commands from that list by type. The list grows
 * until clear(), so a test that checks one frame out of several has to clear between them.
 */
#pragma once

// A canvas that draws nothing and remembers every call, for tests that assert what a node
// drew. Each command keeps its arguments as given (world coordinates, colours before
// modulation) plus the transform, modulate and clip in force at the call.

#include "engine/render/canvas.h"

#include <string>
#include <variant>
#include <vector>

namespace kw {

namespace recorded {

// Base of every command, filled first when one is built, as in FillRect{_state(), r, c, aa}. That
// is positional initialisation, so reordering fields here or in a command can silently put values
// in the wrong place wherever the types still fit.
struct State {
    Transform2D transform;
    Color modulate;
    // Empty when no clip was in force, which differs from a clip whose area is zero.
    std::optional<Rect> clip;
};

struct FillRect : State {
    Rect rect;
    Color color;
    bool antialiased;
};
struct StrokeRect : State {
    Rect rect;
    Color color;
    double width;
    bool antialiased;
};
struct FillRoundedRect : State {
    Rect rect;
    double radius;
    Color color;
    bool antialiased;
};
struct StrokeRoundedRect : State {
    Rect rect;
    double radius;
    Color color;
    double width;
    bool antialiased;
};
struct DrawTexture : State {
    const Texture* texture;
    Rect src;
    Rect dst;
    // The call's own modulate argument; the stack's product is in State::modulate, and the two are
    // not combined.
    Color color;
};
struct DrawLine : State {
    Vec2 a;
    Vec2 b;
    Color color;
    double width;
    bool antialiased;
};
struct DrawPolyline : State {
    std::vector<Vec2> points;
    Color color;
    double width;
    bool antialiased;
};
struct DrawArc : State {
    Vec2 center;
    double radius;
    double start_angle;
    double end_angle;
    int point_count;
    Color color;
    double width;
    bool antialiased;
};
struct FillCircle : State {
    Vec2 center;
    double radius;
    Color color;
    bool antialiased;
};
struct FillPolygon : State {
    std::vector<Vec2> points;
    Color color;
    bool antialiased;
};
struct DrawText : State {
    const Font* font;
    int size;
    Vec2 baseline_left;
    std::string text;
    Color color;
};

struct BeginLayer : State {
    const Texture* layer;
    Color clear;
};
// Carries no data beyond the state, so its position in the list is the information it adds.
struct EndLayer : State {};
struct DrawLayer : State {
    const Texture* layer;
    Vec2 top_left;
};

using Command = std::variant<FillRect, StrokeRect, FillRoundedRect, StrokeRoundedRect, DrawTexture,
                             DrawLine, DrawPolyline, DrawArc, FillCircle, FillPolygon, DrawText,
                             BeginLayer, EndLayer, DrawLayer>;

} // namespace recorded

class RecordingCanvas : public Canvas {
  public:
    explicit RecordingCanvas(Vec2 viewport = {1280, 720}) : _viewport(viewport) {}

    const std::vector<recorded::Command>& commands() const { return _commands; }
    // Empties only the list; transform, stacks, viewport and the layer switch carry over.
    void clear() { _commands.clear(); }

    // T has to be one of Command's alternatives or the call does not compile. After two fill_rect
    // calls and one draw_line, count<FillRect>() gives 2.
    template <class T> size_t count() const {
        size_t n = 0;
        for (const auto& c : _commands)
            n += std::holds_alternative<T>(c) ? 1 : 0;
        return n;
    }
    // The commands of one kind, in call order.
    template <class T> std::vector<T> of() const {
        // Holds copies, so the result outlives clear() and further drawing, unlike references into
        // commands(), which a growing vector may invalidate.
        std::vector<T> out;
        for (const auto& c : _commands) {
            if (const T* t = std::get_if<T>(&c))
                out.push_back(*t);
        }
        return out;
    }
    // Texts drawn, in order: the usual question of a layout test.
    std::vector<std::string> texts() const;

    void set_viewport_size(Vec2 size) { _viewport = size; }
    // Layers are size-only textures; switched off, the canvas has none (as a frame that
    // cannot afford them).
    void set_layers_available(bool on) { _layers = on; }

    void fill_rect(Rect r, Color c, bool antialiased = true) override;
    void stroke_rect(Rect r, Color c, double width, bool antialiased = true) override;
    void fill_rounded_rect(Rect r, double radius, Color c, bool antialiased = true) override;
    void stroke_rounded_rect(Rect r, double radius, Color c, double width,
                             bool antialiased = true) override;
    void draw_texture(const Texture& tex, Rect src, Rect dst,
                      Color modulate = Color::white()) override;
    void draw_line(Vec2 a, Vec2 b, Color c, double width, bool antialiased = true) override;
    void draw_polyline(const std::vector<Vec2>& points, Color c, double width,
                       bool antialiased = true) override;
    void draw_arc(Vec2 center, double radius, double start_angle, double end_angle, int point_count,
                  Color c, double width, bool antialiased = true) override;
    void fill_circle(Vec2 center, double radius, Color c, bool antialiased = true) override;
    void fill_polygon(const std::vector<Vec2>& points, Color c, bool antialiased = true) override;
    void draw_text(const Font& font, int size, Vec2 baseline_left, std::string_view utf8,
                   Color c) override;
    Vec2 viewport_size() const override { return _viewport; }
    std::shared_ptr<Texture> make_layer(int w, int h) override;
    bool layers_available() const override { return _layers; }
    bool begin_layer(Texture& layer, Color clear) override;
    void end_layer() override;
    void draw_layer(const Texture& layer, Vec2 top_left) override;

  private:
    // Brace order follows State's fields. modulate() and clip() give the combined top of each
    // stack, so one value covers all nested pushes.
    recorded::State _state() const { return {transform(), modulate(), clip()}; }

    Vec2 _viewport;
    bool _layers = true;
    std::vector<recorded::Command> _commands;
};

} // namespace kw
