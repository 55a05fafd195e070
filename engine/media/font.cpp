/*
 * Opens font files through SDL_ttf and answers layout questions about them in pixels. load() tests
 * a named file and, when it will not open, hands back one process-wide default that is searched
 * for once. Every metric goes through face(), which opens a size on demand and remembers the
 * outcome in _faces until the destructor closes it. When no usable file is found, there is still a
 * Font object, and its metrics come out as zero.
 */
#include "engine/media/font.h"

#include "engine/core/data_dir.h"
#include "engine/core/log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kw {
namespace {

constexpr const char* SYSTEM_DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int MIN_SIZE = 1;
constexpr int MAX_SIZE = 1000;

// The static runs its initialiser once, so a failed TTF_Init is logged once and stays failed for
// the rest of the process.
bool ttf_ready() {
    static const bool ready = [] {
        if (TTF_WasInit() || TTF_Init() == 0)
            return true;
        log::error(std::string("TTF_Init failed: ") + TTF_GetError());
        return false;
    }();
    return ready;
}

// Opening the face at a size proves the file is a usable font, not just present.
bool font_file_opens(const std::string& path) {
    if (!ttf_ready() || path.empty())
        return false;
    TTF_Font* f = TTF_OpenFont(path.c_str(), 12);
    if (!f)
        return false;
    TTF_CloseFont(f);
    return true;
}

// The game's own fonts, in the data directory.
std::vector<std::filesystem::path> asset_font_dirs() {
    return {data_path("assets/fonts")};
}

std::string find_default_font_path() {
    if (font_file_opens(SYSTEM_DEFAULT_FONT))
        return SYSTEM_DEFAULT_FONT;
    std::vector<std::string> candidates;
    for (const auto& dir : asset_font_dirs()) {
        std::error_code ec;
        // With `ec`, a missing directory gives no entries instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            const auto ext = entry.path().extension().string();
            if (ext == ".ttf" || ext == ".otf")
                candidates.push_back(entry.path().string());
        }
        if (!candidates.empty())
            break;
    }
    // Directory iteration has no defined order, so sorting makes the same file win on each run.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& c : candidates) {
        if (font_file_opens(c))
            return c;
    }
    return {};
}

} // namespace

Font::Font(std::string path, bool fallback) : _path(std::move(path)), _fallback(fallback) {}

Font::~Font() {
    for (auto& [size, face] : _faces) {
        if (face)
            TTF_CloseFont(face);
    }
}

std::shared_ptr<Font> Font::default_font() {
    static const std::shared_ptr<Font> font = [] {
        std::string path = find_default_font_path();
        if (path.empty())
            log::error("no default font found: texts will not be drawn");
        return std::make_shared<Font>(std::move(path), true);
    }();
    return font;
}

std::shared_ptr<Font> Font::load(const std::string& name) {
    const std::string path = data_path(name);
    if (font_file_opens(path))
        return std::make_shared<Font>(path, false);
    log::warning("font \"" + path + "\" failed to load; using the default font");
    return default_font();
}

// A failed open is stored as nullptr too, so a broken size is not retried on each call. Sizes
// outside 1 to 1000 share the entry of the nearest limit: 0 uses the face for 1.
_TTF_Font* Font::face(int size) const {
    size = std::clamp(size, MIN_SIZE, MAX_SIZE);
    auto it = _faces.find(size);
    if (it != _faces.end())
        return it->second;
    TTF_Font* f = (!_path.empty() && ttf_ready()) ? TTF_OpenFont(_path.c_str(), size) : nullptr;
    _faces.emplace(size, f);
    return f;
}

double Font::ascent(int size) const {
    TTF_Font* f = face(size);
    return f ? TTF_FontAscent(f) : 0.0;
}

// SDL_ttf reports descent as a negative offset from the baseline, so -4 becomes 4 here.
double Font::descent(int size) const {
    TTF_Font* f = face(size);
    return f ? -TTF_FontDescent(f) : 0.0;
}

double Font::line_height(int size) const {
    TTF_Font* f = face(size);
    return f ? TTF_FontLineSkip(f) : 0.0;
}

double Font::string_width(std::string_view utf8, int size) const {
    TTF_Font* f = face(size);
    if (!f || utf8.empty())
        return 0.0;
    int w = 0, h = 0;
    // A string_view need not end in a NUL, which TTF_SizeUTF8 relies on, so the text is copied.
    const std::string text(utf8);
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0)
        return 0.0;
    return w;
}

} // namespace kw
