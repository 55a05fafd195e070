#pragma once

// One font face from a file, opened at each size on first use (SDL2_ttf) and kept per size.
// Works without a window: TTF_Init needs no video, so layout can be tested headless.

#include <map>
#include <memory>
#include <string>
#include <string_view>

struct _TTF_Font;

namespace kw {

class Font {
  public:
    // `name` is a path under the data directory, or absolute. Falls back to the default font
    // when the file does not load; never nullptr.
    static std::shared_ptr<Font> load(const std::string& name);
    // DejaVu Sans from the system when present, else the first font in assets/fonts of the
    // data directory.
    static std::shared_ptr<Font> default_font();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Metrics in pixels for the pixel size `size`.
    double ascent(int size) const;
    double descent(int size) const; // positive, below the baseline
    double line_height(int size) const;
    double string_width(std::string_view utf8, int size) const;

    bool is_fallback() const { return _fallback; }
    const std::string& path() const { return _path; } // the file actually in use
    // The size's face for rendering, nullptr when even the fallback failed.
    _TTF_Font* face(int size) const;

    explicit Font(std::string path, bool fallback); // use load()

  private:
    std::string _path;
    bool _fallback = false;
    mutable std::map<int, _TTF_Font*> _faces;
};

} // namespace kw
