#pragma once

// Images the canvas can draw. The SDL canvas makes real GPU textures; the headless app makes
// textures that only know their size.

#include <cstdint>
#include <memory>
#include <string>

namespace kw {

class Texture {
  public:
    virtual ~Texture() = default;
    virtual int width() const = 0;  // pixels
    virtual int height() const = 0; // pixels
};

// A texture that has a size and no pixels: headless runs and tests draw with it.
class SizeOnlyTexture final : public Texture {
  public:
    SizeOnlyTexture(int w, int h) : _w(w), _h(h) {}
    int width() const override { return _w; }
    int height() const override { return _h; }

  private:
    int _w, _h;
};

class TextureLoader {
  public:
    virtual ~TextureLoader() = default;
    // `path` is under the data directory, or absolute. Nothing when the file fails to load.
    virtual std::shared_ptr<Texture> load(const std::string& path) = 0;
    // RGBA texture whose pixels the caller replaces each frame (the software-rendered ball).
    virtual std::shared_ptr<Texture> create_streaming(int w, int h) = 0;
    // `rgba` holds width*height pixels, 0xRRGGBBAA, row by row from the top.
    virtual void update_pixels(Texture& t, const uint32_t* rgba) = 0;
};

} // namespace kw
