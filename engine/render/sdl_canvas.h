#pragma once

// The SDL_Renderer backend of Canvas, and the loader of its textures.
//
// Shapes are tessellated on the CPU (tessellation.h) and batched into SDL_RenderGeometry
// calls; a texture, a text or a clip change flushes the batch, so the drawing order holds.
// Images load through SDL2_image with linear filtering; SDL_Renderer has no mipmaps, so the
// loader builds a box-filtered chain itself and a minified draw picks the nearest level.
// Texts render with SDL2_ttf (blended) into textures kept in a bounded LRU cache.
//
// "Multisample 4x": SDL_Renderer offers no MSAA, so with it on the frame is drawn into a
// target twice the output size in each direction (4 samples per pixel) and scaled down
// with linear filtering at the end of the frame. Only a GPU affords that: where the CPU
// rasterises (SDL's software renderer, an OpenGL on llvmpipe) the switch costs nothing and
// the shapes keep their feathered edges, which already antialias them.
//
// Layers are render-target textures in the output's pixels, shown with a plain copy; a
// supersampled frame has none (its pixels are not the layer's).

#include "engine/render/canvas.h"
#include "engine/render/tessellation.h"
#include "engine/render/texture.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace kw {

class SdlCanvas : public Canvas, public TextureLoader {
  public:
    // The renderer stays owned by the caller and must outlive the canvas.
    explicit SdlCanvas(SDL_Renderer* renderer);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    void set_multisample(bool on) { _multisample = on; } // takes effect at the next frame
    bool multisample() const { return _multisample; }
    // False where the CPU rasterises: there the multisample switch changes nothing. Judged
    // from the renderer at construction; a caller that knows better may say so.
    bool supersampling_affordable() const { return _supersampling_affordable; }
    void set_supersampling_affordable(bool on) { _supersampling_affordable = on; }

    // A frame: begin clears (to `background`), end flushes and resolves onto the output.
    void begin_frame(Color background);
    void end_frame();

    void set_text_cache_capacity(size_t entries);
    size_t text_cache_size() const { return _text_lru.size(); }

    // Canvas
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
    // The size is in world units like everything else: it follows the transform's scale.
    void draw_text(const Font& font, int size, Vec2 baseline_left, std::string_view utf8,
                   Color c) override;
    Vec2 viewport_size() const override;
    std::shared_ptr<Texture> make_layer(int w, int h) override;
    bool layers_available() const override { return !_frame_multisampled && !_in_layer; }
    bool begin_layer(Texture& layer, Color clear) override;
    void end_layer() override;
    void draw_layer(const Texture& layer, Vec2 top_left) override;

    // TextureLoader
    std::shared_ptr<Texture> load(const std::string& path) override;
    std::shared_ptr<Texture> create_streaming(int w, int h) override;
    void update_pixels(Texture& t, const uint32_t* rgba) override;

  protected:
    void clip_changed() override;

  private:
    struct TextEntry;
    struct TextKey {
        std::string font_path; // the same file is the same face: entries outlive Font objects
        int pixel_size;
        uint32_t rgb;
        std::string text;
        bool operator==(const TextKey&) const = default;
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& k) const;
    };

    double _pixel_scale() const; // supersampling factor of the frame in progress
    Vec2 _to_target(Vec2 world) const;
    std::vector<Vec2> _to_target(const std::vector<Vec2>& world) const;
    double _to_target_width(double world_width) const;
    Color _modulated(Color c) const;
    void _flush();
    void _apply_clip();
    SDL_Texture* _text_texture(const Font& font, const TextKey& key, int& w, int& h);

    SDL_Renderer* _renderer;
    std::shared_ptr<int> _alive; // textures check it so they never outlive the renderer's reach
    Mesh _batch;
    bool _multisample = false;
    bool _supersampling_affordable = true;
    bool _frame_multisampled = false;
    bool _in_layer = false;
    SDL_Texture* _target = nullptr;
    int _target_w = 0, _target_h = 0;

    size_t _text_capacity = 512;
    std::list<TextKey> _text_lru; // most recent first
    std::unordered_map<TextKey, std::unique_ptr<TextEntry>, TextKeyHash> _texts;
};

} // namespace kw
