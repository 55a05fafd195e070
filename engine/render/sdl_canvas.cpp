/*
 * Turns world-space draw calls into SDL_Renderer work. Shapes go through the current transform and
 * the frame's pixel scale, are tessellated into the shared _batch, and reach SDL when _flush runs.
 * Textures, texts and layers are copied by SDL directly, so they flush the batch first to keep the
 * painter's order. begin_frame decides whether the frame is supersampled, and that flag fixes the
 * scale used by coordinates, widths, clip and text size until end_frame; drawing therefore belongs
 * between the two. Textures hold a weak reference to the canvas's _alive token, which tells them
 * whether they may still be destroyed.
 */
#include "engine/render/sdl_canvas.h"

#include "engine/core/data_dir.h"
#include "engine/core/log.h"
#include "engine/media/font.h"
#include "engine/render/renderer_info.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kw {
namespace {

constexpr int SUPERSAMPLE = 2; // per axis: four samples per output pixel
constexpr int MAX_MIP_LEVELS = 10;

// The texture type behind every Texture this canvas makes; the drawing methods reach it by
// dynamic_cast and ignore any other kind. It owns its SDL textures. w and h are those of level 0,
// whichever level gets drawn.
struct SdlTexture : Texture {
    int w = 0, h = 0;
    std::vector<SDL_Texture*> levels; // level 0 is full size, each next one half of it
    // Observes the canvas's _alive token and expires with the canvas. After that the destructor
    // leaves the levels alone, and SDL_DestroyRenderer frees whatever a renderer still holds.
    std::weak_ptr<int> renderer_alive;

    ~SdlTexture() override {
        if (renderer_alive.expired())
            return; // the renderer took its textures with it
        for (SDL_Texture* t : levels)
            SDL_DestroyTexture(t);
    }
    int width() const override { return w; }
    int height() const override { return h; }
};

uint8_t to_byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color to_sdl(Color c) {
    return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
}

// Half size with a 2x2 box filter, weighting colour by alpha so transparent texels do not
// darken the edges of a sprite. Both surfaces are RGBA32.
SDL_Surface* half_size(SDL_Surface* src) {
    // An odd size rounds down, so 5 texels become 2 and the last column is not sampled. A side of
    // 1 stays 1 while the other goes on shrinking.
    const int w = std::max(1, src->w / 2), h = std::max(1, src->h / 2);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!dst)
        return nullptr;
    // Clamping matters when a side is 1 texel: the 2x2 box would read past the edge, and instead
    // counts the same texel twice.
    auto texel = [src](int x, int y) {
        x = std::min(x, src->w - 1);
        y = std::min(y, src->h - 1);
        return static_cast<const uint8_t*>(src->pixels) + y * src->pitch + x * 4;
    };
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(dst->pixels) + y * dst->pitch;
        for (int x = 0; x < w; ++x) {
            double rgb[3] = {0, 0, 0};
            double alpha = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = texel(2 * x + dx, 2 * y + dy);
                    // With one opaque red texel and three transparent ones the sum is 255 * 255
                    // and alpha is 255: the colour stays 255 red and only the alpha drops, to 64.
                    for (int k = 0; k < 3; ++k)
                        rgb[k] += p[k] * double(p[3]);
                    alpha += p[3];
                }
            }
            uint8_t* out = row + x * 4;
            // A fully transparent box has no weight to divide by, so its colour is set to black.
            for (int k = 0; k < 3; ++k)
                out[k] = alpha > 0 ? static_cast<uint8_t>(std::lround(rgb[k] / alpha)) : 0;
            out[3] = static_cast<uint8_t>(std::lround(alpha / 4));
        }
    }
    return dst;
}

// Uploads a copy of the surface; the surface stays the caller's to free. Null when SDL cannot make
// the texture.
SDL_Texture* linear_texture(SDL_Renderer* r, SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    if (t) {
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    return t;
}

// The SDL settings in which layers and streaming textures differ, passed together to
// single_level_texture.
struct TextureKind {
    Uint32 format;
    int access;
    SDL_ScaleMode scale;
    SDL_BlendMode blend;
};

// A texture without mip levels; nothing when SDL cannot make it.
std::shared_ptr<SdlTexture> single_level_texture(SDL_Renderer* r,
                                                 const std::shared_ptr<int>& renderer_alive,
                                                 const TextureKind& kind, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(r, kind.format, kind.access, w, h);
    if (!t)
        return nullptr;
    SDL_SetTextureScaleMode(t, kind.scale);
    SDL_SetTextureBlendMode(t, kind.blend);
    auto tex = std::make_shared<SdlTexture>();
    tex->w = w;
    tex->h = h;
    tex->levels.push_back(t);
    tex->renderer_alive = renderer_alive;
    return tex;
}

// Maps a world rectangle to pixels of the current render target. The pixel scale multiplies
// position and size alike, since a supersampled target is larger in both directions from the same
// origin.
Rect target_rect(const Transform2D& t, double pixel_scale, Rect r) {
    const Rect s = t.apply(r);
    return {s.x * pixel_scale, s.y * pixel_scale, s.w * pixel_scale, s.h * pixel_scale};
}

} // namespace

// One cached text. The texture is a raw pointer without a destructor behind it, so whoever erases
// an entry must destroy the texture first. lru points at this entry's key in _text_lru, which lets
// a hit move it to the front without a search.
struct SdlCanvas::TextEntry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::list<TextKey>::iterator lru;
};

// Covers all four fields that equality compares. The shifts feed the running hash back in, so the
// result depends on the order of the fields and not only on their values.
size_t SdlCanvas::TextKeyHash::operator()(const TextKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>()(k.font_path));
    mix(static_cast<size_t>(k.pixel_size));
    mix(k.rgb);
    return h;
}

SdlCanvas::SdlCanvas(SDL_Renderer* renderer)
    : _renderer(renderer), _alive(std::make_shared<int>(0)) {
    // Asked now, while an OpenGL renderer's context is still current from its creation.
    _supersampling_affordable = !draws_on_cpu(_renderer);
    // The hint applies to textures created after it is set, so it comes before any of the canvas's
    // own.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Untextured geometry takes its blending from the renderer's draw mode; without this the
    // transparent outer edge of feathered shapes would not fade into the background.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG))
        log::warning(std::string("IMG_Init: ") + IMG_GetError());
}

// Runs while the renderer still exists, as the header demands. _alive is released only after this
// body, and from then on textures still held elsewhere skip their own cleanup.
SdlCanvas::~SdlCanvas() {
    for (auto& [key, entry] : _texts)
        SDL_DestroyTexture(entry->texture);
    if (_target)
        SDL_DestroyTexture(_target);
}

void SdlCanvas::set_text_cache_capacity(size_t entries) {
    // At least one entry stays allowed, because _text_texture calls this right after an insert and
    // then returns the new texture, which sits at the front and must survive.
    _text_capacity = std::max<size_t>(entries, 1);
    while (_text_lru.size() > _text_capacity) {
        // The map entry goes before the list node, because the list supplies the key for the
        // lookup. The map and the list hold the same keys, so the find succeeds.
        auto it = _texts.find(_text_lru.back());
        SDL_DestroyTexture(it->second->texture);
        _texts.erase(it);
        _text_lru.pop_back();
    }
}

Vec2 SdlCanvas::viewport_size() const {
    // SDL reports the size of a bound render target as the output size, which would be twice the
    // real one here. Dividing brings it back: a 1600x1200 target gives 800x600.
    if (_frame_multisampled)
        return {double(_target_w / SUPERSAMPLE), double(_target_h / SUPERSAMPLE)};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return {double(w), double(h)};
}

void SdlCanvas::begin_frame(Color background) {
    // Shapes left from before this frame are dropped, not drawn.
    _batch.clear();
    _in_layer = false;
    _frame_multisampled = false;
    // The target is unbound before the size is asked for, so the answer is that of the real output
    // and not of a texture still bound.
    SDL_SetRenderTarget(_renderer, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    if (_multisample && _supersampling_affordable && w > 0 && h > 0) {
        // The target is kept between frames and rebuilt only when the output size changes. An
        // 800x600 output needs 1600x1200.
        if (!_target || _target_w != w * SUPERSAMPLE || _target_h != h * SUPERSAMPLE) {
            if (_target)
                SDL_DestroyTexture(_target);
            _target_w = w * SUPERSAMPLE;
            _target_h = h * SUPERSAMPLE;
            _target = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, _target_w, _target_h);
            if (_target)
                SDL_SetTextureScaleMode(_target, SDL_ScaleModeLinear);
            else
                log::warning(std::string("no supersampling target: ") + SDL_GetError());
        }
        // If the target is missing or cannot be bound, the frame is drawn straight to the output
        // at scale 1. A failed creation leaves _target null, so the next frame tries again.
        _frame_multisampled = _target && SDL_SetRenderTarget(_renderer, _target) == 0;
    }
    const SDL_Color bg = to_sdl(background);
    SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_RenderClear(_renderer);
    // Must follow the decision on supersampling, as the clip is converted with the scale that
    // decision sets.
    _apply_clip();
}

void SdlCanvas::end_frame() {
    // Comes before the target changes, so the last shapes still land in the supersampled image.
    _flush();
    if (!_frame_multisampled)
        return;
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    // Replaces the output's pixels instead of blending over them. At exactly half size each output
    // pixel's centre lies between four samples, so linear filtering averages those four.
    SDL_SetTextureBlendMode(_target, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_renderer, _target, nullptr, nullptr);
    _frame_multisampled = false;
}

std::shared_ptr<Texture> SdlCanvas::make_layer(int w, int h) {
    // A maximum of 0 in the info is taken as no stated limit; a larger request than a stated limit
    // gives null, as does an empty size.
    SDL_RendererInfo info{};
    if (w <= 0 || h <= 0 || SDL_GetRendererInfo(_renderer, &info) != 0)
        return nullptr;
    if ((info.max_texture_width > 0 && w > info.max_texture_width) ||
        (info.max_texture_height > 0 && h > info.max_texture_height))
        return nullptr;
    // Shown 1:1 and opaque, so the copy is a plain one.
    return single_level_texture(_renderer, _alive,
                                {SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 SDL_ScaleModeNearest, SDL_BLENDMODE_NONE},
                                w, h);
}

// Redirects drawing into a layer until end_layer. Returns false, with the output still the target,
// when the texture is of another kind, the frame is supersampled or a layer is already open;
// layers do not nest.
bool SdlCanvas::begin_layer(Texture& layer, Color clear) {
    auto* t = dynamic_cast<SdlTexture*>(&layer);
    if (!t || t->levels.empty() || !layers_available())
        return false;
    // Shapes batched so far belong to the output and must be drawn before the target switches.
    _flush();
    if (SDL_SetRenderTarget(_renderer, t->levels[0]) != 0) {
        log::warning(std::string("layer: ") + SDL_GetError());
        SDL_SetRenderTarget(_renderer, nullptr);
        return false;
    }
    _in_layer = true;
    const SDL_Color c = to_sdl(clear);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_RenderClear(_renderer);
    // The clip is in force inside the layer too, in the layer's own pixels. The scale is 1 here,
    // because layers are refused in supersampled frames.
    _apply_clip();
    return true;
}

void SdlCanvas::end_layer() {
    if (!_in_layer)
        return;
    _flush();
    // Null is the right target to go back to: a layer opens only in a frame that draws directly to
    // the output.
    SDL_SetRenderTarget(_renderer, nullptr);
    _in_layer = false;
    _apply_clip();
}

void SdlCanvas::draw_layer(const Texture& layer, Vec2 top_left) {
    const auto* t = dynamic_cast<const SdlTexture*>(&layer);
    if (!t || t->levels.empty() || !layers_available())
        return;
    _flush();
    // Position is rounded to whole pixels and the size is the layer's own, so texels map one to
    // one. The canvas transform is not applied: top_left is already in output pixels.
    const SDL_Rect dst{int(std::lround(top_left.x)), int(std::lround(top_left.y)), t->w, t->h};
    SDL_RenderCopy(_renderer, t->levels[0], nullptr, &dst);
}

double SdlCanvas::_pixel_scale() const {
    return _frame_multisampled ? SUPERSAMPLE : 1.0;
}

Vec2 SdlCanvas::_to_target(Vec2 world) const {
    return transform().apply(world) * _pixel_scale();
}

std::vector<Vec2> SdlCanvas::_to_target(const std::vector<Vec2>& world) const {
    std::vector<Vec2> out;
    out.reserve(world.size());
    for (Vec2 p : world)
        out.push_back(_to_target(p));
    return out;
}

// Lengths take the scale but no translation. A width of 3 at a transform scale of 1.5 in a
// supersampled frame becomes 9 target pixels.
double SdlCanvas::_to_target_width(double world_width) const {
    return world_width * transform().scale * _pixel_scale();
}

Color SdlCanvas::_modulated(Color c) const {
    return c * modulate();
}

// Draws the batched shapes in one call and empties the batch. Positions are already in target
// pixels, so this must run before the render target or the clip changes. A failed draw is logged
// and its shapes are lost, not retried.
void SdlCanvas::_flush() {
    if (_batch.indices.empty()) {
        _batch.clear();
        return;
    }
    std::vector<SDL_Vertex> v;
    v.reserve(_batch.vertices.size());
    for (const Vertex& x : _batch.vertices) {
        v.push_back({{float(x.position.x), float(x.position.y)},
                     to_sdl(x.color),
                     {float(x.uv.x), float(x.uv.y)}});
    }
    if (SDL_RenderGeometry(_renderer, nullptr, v.data(), int(v.size()), _batch.indices.data(),
                           int(_batch.indices.size())) != 0) {
        log::warning(std::string("SDL_RenderGeometry: ") + SDL_GetError());
    }
    _batch.clear();
}

void SdlCanvas::clip_changed() {
    // The shapes waiting in the batch were added under the old clip, which SDL still holds at this
    // point; drawing them after _apply_clip would cut them by the new one.
    _flush();
    _apply_clip();
}

void SdlCanvas::_apply_clip() {
    const auto c = clip();
    if (!c) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    const double s = _pixel_scale();
    // Rounds outwards so a partly covered pixel stays visible: a clip from 10.3 to 20.2 becomes
    // pixels 10 to 21, a width of 11.
    const int x0 = int(std::floor(c->x * s)), y0 = int(std::floor(c->y * s));
    const int x1 = int(std::ceil(c->right() * s)), y1 = int(std::ceil(c->bottom() * s));
    // An empty clip must hide everything; SDL treats a zero-size rect that way.
    const SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    SDL_RenderSetClipRect(_renderer, &r);
}

void SdlCanvas::fill_rect(Rect r, Color c, bool aa) {
    tessellate::rect(_batch, target_rect(transform(), _pixel_scale(), r), _modulated(c),
                     Antialias(aa));
}

// Strokes the four corners as a closed path, so the line is centred on the rectangle's edge, half
// its width on either side, with mitred corners.
void SdlCanvas::stroke_rect(Rect r, Color c, double width, bool aa) {
    const Rect t = target_rect(transform(), _pixel_scale(), r);
    tessellate::polyline(_batch, tessellate::rounded_rect_points(t, 0), _to_target_width(width),
                         _modulated(c), Antialias(aa), true);
}

void SdlCanvas::fill_rounded_rect(Rect r, double radius, Color c, bool aa) {
    tessellate::rounded_rect(_batch, target_rect(transform(), _pixel_scale(), r),
                             _to_target_width(radius), _modulated(c), Antialias(aa));
}

void SdlCanvas::stroke_rounded_rect(Rect r, double radius, Color c, double width, bool aa) {
    const Rect t = target_rect(transform(), _pixel_scale(), r);
    tessellate::polyline(_batch, tessellate::rounded_rect_points(t, _to_target_width(radius)),
                         _to_target_width(width), _modulated(c), Antialias(aa), true);
}

void SdlCanvas::draw_line(Vec2 a, Vec2 b, Color c, double width, bool aa) {
    tessellate::line(_batch, _to_target(a), _to_target(b), _to_target_width(width), _modulated(c),
                     Antialias(aa));
}

void SdlCanvas::draw_polyline(const std::vector<Vec2>& points, Color c, double width, bool aa) {
    tessellate::polyline(_batch, _to_target(points), _to_target_width(width), _modulated(c),
                         Antialias(aa));
}

void SdlCanvas::draw_arc(Vec2 center, double radius, double start_angle, double end_angle,
                         int point_count, Color c, double width, bool aa) {
    tessellate::arc(_batch, _to_target(center), _to_target_width(radius), start_angle, end_angle,
                    point_count, _to_target_width(width), _modulated(c), Antialias(aa));
}

void SdlCanvas::fill_circle(Vec2 center, double radius, Color c, bool aa) {
    tessellate::disc(_batch, _to_target(center), _to_target_width(radius), _modulated(c),
                     Antialias(aa));
}

void SdlCanvas::fill_polygon(const std::vector<Vec2>& points, Color c, bool aa) {
    tessellate::polygon_fill(_batch, _to_target(points), _modulated(c), Antialias(aa));
}

void SdlCanvas::draw_texture(const Texture& tex, Rect src, Rect dst, Color mod) {
    const auto* t = dynamic_cast<const SdlTexture*>(&tex);
    if (!t || t->levels.empty() || src.w <= 0 || src.h <= 0)
        return;
    // Comes after the checks, so a call that draws nothing leaves the batch whole.
    _flush();
    const Rect d = target_rect(transform(), _pixel_scale(), dst);
    // Nearest mip level for the minification; the filtering within it stays linear.
    const double shrink = std::min(d.w / src.w, d.h / src.h);
    int level = 0;
    if (shrink > 0 && shrink < 1)
        level = std::min(int(std::floor(std::log2(1.0 / shrink))), int(t->levels.size()) - 1);
    SDL_Texture* sdl = t->levels[size_t(level)];
    int lw = t->w, lh = t->h;
    SDL_QueryTexture(sdl, nullptr, nullptr, &lw, &lh);
    // src is given in full-size texels and has to be converted to the chosen level. The level's
    // real size is asked for because halving rounds down: a width of 5 has a level 1 of 2, a
    // factor of 0.4 and not 0.5.
    const double sx = double(lw) / t->w, sy = double(lh) / t->h;
    const SDL_Rect s{int(std::lround(src.x * sx)), int(std::lround(src.y * sy)),
                     std::max(1, int(std::lround(src.w * sx))),
                     std::max(1, int(std::lround(src.h * sy)))};
    const SDL_FRect f{float(d.x), float(d.y), float(d.w), float(d.h)};
    const SDL_Color c = to_sdl(_modulated(mod));
    // The modulation stays on the SDL texture after the draw, so it is set anew for each one,
    // white included.
    SDL_SetTextureColorMod(sdl, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(sdl, c.a);
    SDL_RenderCopyF(_renderer, sdl, &s, &f);
}

// Returns the cached texture of a text, or renders and caches it. The cache keeps ownership, and a
// later call may evict the texture, so callers use it at once. Failures are not cached and are
// tried again on the next draw.
SDL_Texture* SdlCanvas::_text_texture(const Font& font, const TextKey& key, int& w, int& h) {
    if (auto it = _texts.find(key); it != _texts.end()) {
        // Splicing moves the list node itself, so the iterator stored in the entry stays valid.
        _text_lru.splice(_text_lru.begin(), _text_lru, it->second->lru);
        w = it->second->w;
        h = it->second->h;
        return it->second->texture;
    }
    _TTF_Font* face = font.face(key.pixel_size);
    if (!face)
        return nullptr;
    // Rendered fully opaque; draw_text applies the alpha to the finished texture.
    const SDL_Color fg{uint8_t(key.rgb >> 16), uint8_t(key.rgb >> 8), uint8_t(key.rgb), 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(face, key.text.c_str(), fg);
    if (!surface)
        return nullptr;
    SDL_Texture* texture = linear_texture(_renderer, surface);
    w = surface->w;
    h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture)
        return nullptr;
    // The key enters the list first, because the entry stores an iterator to it.
    _text_lru.push_front(key);
    _texts.emplace(key, std::make_unique<TextEntry>(TextEntry{texture, w, h, _text_lru.begin()}));
    set_text_cache_capacity(_text_capacity); // evicts the least recent beyond the bound
    return texture;
}

void SdlCanvas::draw_text(const Font& font, int size, Vec2 baseline_left, std::string_view utf8,
                          Color c) {
    // The text reaches SDL2_ttf as a C string, which would end at an embedded NUL, so such a text
    // is not drawn at all.
    if (utf8.empty() || utf8.find('\0') != std::string_view::npos)
        return;
    // Glyphs are rasterised at their final size in the target instead of being stretched. Size 14
    // at a transform scale of 1.5 in a supersampled frame renders at 42.
    const int pixel_size = int(std::lround(size * transform().scale * _pixel_scale()));
    if (pixel_size < 1)
        return;
    const Color m = _modulated(c);
    if (m.a <= 0)
        return;
    // Colour is part of the key; alpha is applied per draw so fades do not fill the cache.
    const SDL_Color rgb = to_sdl(m);
    // Packs the modulated colour as 0xRRGGBB, the layout _text_texture unpacks; (255, 128, 0)
    // becomes 0xFF8000.
    const TextKey key{font.path(), pixel_size, uint32_t(rgb.r) << 16 | uint32_t(rgb.g) << 8 | rgb.b,
                      std::string(utf8)};
    _flush();
    int w = 0, h = 0;
    SDL_Texture* texture = _text_texture(font, key, w, h);
    if (!texture)
        return;
    const Vec2 p = _to_target(baseline_left);
    const double ascent = font.ascent(pixel_size);
    // SDL places the texture by its top left, so the ascent is taken off the baseline. Rounding to
    // whole pixels keeps glyph texels aligned with the target and the text sharp.
    const SDL_FRect dst{float(std::round(p.x)), float(std::round(p.y - ascent)), float(w),
                        float(h)};
    SDL_SetTextureAlphaMod(texture, rgb.a);
    SDL_RenderCopyF(_renderer, texture, nullptr, &dst);
}

std::shared_ptr<Texture> SdlCanvas::load(const std::string& name) {
    const std::string path = data_path(name);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        log::warning("image \"" + path + "\" failed to load: " + IMG_GetError());
        return nullptr;
    }
    // half_size reads four bytes per texel in R, G, B, A order, so every image is brought to that
    // layout whatever the file held.
    SDL_Surface* level = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!level)
        return nullptr;
    auto tex = std::make_shared<SdlTexture>();
    tex->w = level->w;
    tex->h = level->h;
    tex->renderer_alive = _alive;
    // Each pass uploads one level, then replaces the surface by its half. A 16x4 image gives 16x4,
    // 8x2, 4x1, 2x1 and 1x1. If a later upload or halving fails, the shorter chain is still
    // usable, as draw_texture caps its choice at the levels present.
    while (level) {
        SDL_Texture* t = linear_texture(_renderer, level);
        if (!t)
            break;
        tex->levels.push_back(t);
        const bool last =
            (level->w == 1 && level->h == 1) || int(tex->levels.size()) == MAX_MIP_LEVELS;
        SDL_Surface* next = last ? nullptr : half_size(level);
        SDL_FreeSurface(level);
        level = next;
    }
    // Only a failed upload leaves the loop with a surface still held.
    if (level)
        SDL_FreeSurface(level);
    if (tex->levels.empty())
        return nullptr;
    return tex;
}

// A texture whose pixels the CPU replaces through update_pixels. It has a single level, so a
// strongly reduced draw samples the full-size image.
std::shared_ptr<Texture> SdlCanvas::create_streaming(int w, int h) {
    if (w <= 0 || h <= 0)
        return nullptr;
    return single_level_texture(_renderer, _alive,
                                {SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STREAMING,
                                 SDL_ScaleModeLinear, SDL_BLENDMODE_BLEND},
                                w, h);
}

// Replaces the whole of level 0. The caller must supply width times height words, row after row
// without padding, since the pitch passed on is exactly four bytes per texel.
void SdlCanvas::update_pixels(Texture& t, const uint32_t* rgba) {
    auto* tex = dynamic_cast<SdlTexture*>(&t);
    if (!tex || tex->levels.empty() || !rgba)
        return;
    // Packed 0xRRGGBBAA words are SDL's RGBA8888 on either byte order.
    SDL_UpdateTexture(tex->levels[0], nullptr, rgba, tex->w * 4);
}

} // namespace kw
