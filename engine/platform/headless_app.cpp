/*
 * Runs the shared frame loop's input and drawing steps without a window: queued events go into the
 * tree, then the tree draws into a recording canvas. Textures carry only a width and height, read
 * from the first bytes of the PNG file, so layout code sees real sizes while no pixels are
 * decoded. The operating system's name for facts() comes from uname.
 */
#include "engine/platform/headless_app.h"

#include "engine/core/data_dir.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"

#include <sys/utsname.h>

#include <array>
#include <fstream>
#include <optional>
#include <utility>

namespace kw {

namespace {

// Widened to 32 bits unsigned before shifting, since a byte of 0x80 or more shifted by 24 would
// overflow a signed int. The bytes 00 00 05 00 give 1280.
uint32_t read_be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Width and height from the IHDR chunk, which a valid PNG has right after its signature.
std::optional<std::pair<int, int>> png_size(const std::string& path) {
    static constexpr std::array<unsigned char, 8> SIGNATURE = {0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1a, '\n'};
    std::ifstream in(path, std::ios::binary);
    // 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each for width and height;
    // a shorter file fails the read.
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()))
        return std::nullopt;
    if (!std::equal(SIGNATURE.begin(), SIGNATURE.end(), head.begin()))
        return std::nullopt;
    if (read_be32(&head[8]) != 13 ||
        std::string_view(reinterpret_cast<const char*>(&head[12]), 4) != "IHDR")
        return std::nullopt;
    const uint32_t w = read_be32(&head[16]), h = read_be32(&head[20]);
    // The format allows up to 2^31-1; zero is invalid.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu)
        return std::nullopt;
    return std::pair{static_cast<int>(w), static_cast<int>(h)};
}

class SizeOnlyTextureLoader final : public TextureLoader {
  public:
    std::shared_ptr<Texture> load(const std::string& name) override {
        const std::string path = data_path(name);
        const auto size = png_size(path);
        if (!size) {
            log::warning("[HeadlessApp] Not a PNG texture: " + path);
            return nullptr;
        }
        return std::make_shared<SizeOnlyTexture>(size->first, size->second);
    }
    std::shared_ptr<Texture> create_streaming(int w, int h) override {
        if (w <= 0 || h <= 0)
            return nullptr;
        return std::make_shared<SizeOnlyTexture>(w, h);
    }
    void update_pixels(Texture&, const uint32_t*) override {}
};

std::string os_name() {
    utsname u{};
    if (uname(&u) != 0)
        return "Unknown";
    return u.sysname;
}

} // namespace

HeadlessApp::HeadlessApp(const Clock& clock)
    : _clock(clock), _textures(std::make_unique<SizeOnlyTextureLoader>()), _canvas(WINDOW_SIZE) {}

HeadlessApp::~HeadlessApp() = default;

PlatformFacts HeadlessApp::facts() const {
    return PlatformFacts::of_this_build(os_name());
}

void HeadlessApp::push_event(InputEvent e) {
    _pending_events.push_back(std::move(e));
}

void HeadlessApp::_deliver_input(SceneTree& tree) {
    // The queue is emptied before dispatching, so an event pushed by a handler waits for the next
    // frame and cannot disturb the vector being looped over.
    std::vector<InputEvent> events = std::move(_pending_events);
    _pending_events.clear();
    for (InputEvent& e : events)
        tree.dispatch_input(e);
}

void HeadlessApp::_draw(SceneTree& tree) {
    _canvas.clear();
    tree.draw(_canvas);
}

} // namespace kw
