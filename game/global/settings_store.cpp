/*
 * Reads and rewrites the settings file and works out where it lives. A load parses the file, picks
 * the key out of the section and converts the value to the kind of the default. A save parses the
 * same file, changes the given keys in the table and hands the printed whole to
 * write_file_replacing(). The store holds nothing but the path, so calls share no state except the
 * file itself.
 */
#include "game/global/settings_store.h"

#include <toml++/toml.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace kw {

namespace {

namespace fs = std::filesystem;

// The whole file, or an empty table when it is missing or does not parse.
toml::table read_table(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    try {
        // The path is only a label for toml++ here; the text has already been read.
        return toml::parse(text.str(), path.string());
    } catch (const toml::parse_error&) {
        return {};
    }
}

// Takes both TOML number kinds, so a hand-written pair such as [3, 4.5] reads as 3.0 and 4.5.
std::optional<double> number_of(const toml::node* n) {
    if (!n)
        return std::nullopt;
    if (auto f = n->as_floating_point())
        return f->get();
    if (auto i = n->as_integer())
        return static_cast<double>(i->get());
    return std::nullopt;
}

// The stored value in its own kind; monostate when absent or of a kind we do not keep.
SettingValue stored_value(const toml::table& root, std::string_view key) {
    // Null when the section is absent and also when that name holds something other than a table.
    const toml::table* section = root[SettingsStore::SECTION].as_table();
    if (!section)
        return {};
    const toml::node* node = section->get(key);
    if (!node)
        return {};
    if (auto v = node->as_floating_point())
        return v->get();
    if (auto v = node->as_integer())
        return v->get();
    if (auto v = node->as_boolean())
        return v->get();
    if (auto v = node->as_string())
        return v->get();
    // The size test comes first, so both elements exist when they are read. A pair such as [1,
    // "a"] fails in number_of() and ends as monostate.
    if (auto arr = node->as_array(); arr && arr->size() == 2) {
        const auto x = number_of(arr->get(0));
        const auto y = number_of(arr->get(1));
        if (x && y)
            return Vec2{*x, *y};
    }
    return {};
}

// Rounds toward zero: 2.9 gives 2 and -2.9 gives -2. A value such as 1e19, beyond what int64_t
// holds, gives nothing.
std::optional<int64_t> truncate_to_int(double v) {
    // The range check keeps the conversion defined; NaN fails it too.
    if (!(v > -9.2e18 && v < 9.2e18))
        return std::nullopt;
    return static_cast<int64_t>(std::trunc(v));
}

// `stored` in the kind of `wanted`, or `wanted` itself when it cannot be.
SettingValue convert_like(const SettingValue& stored, const SettingValue& wanted) {
    if (std::holds_alternative<std::monostate>(wanted))
        return stored;
    // Equal indexes mean the same kind. Booleans, strings and pairs can only pass here, as no
    // conversion below produces them.
    if (stored.index() == wanted.index())
        return stored;
    // A stored 3 with a wanted 0.5 gives 3.0, and a stored 2.7 with a wanted 10 gives 2. A stored
    // true with a wanted 10 matches no branch and gives 10.
    if (std::holds_alternative<double>(wanted)) {
        if (auto i = std::get_if<int64_t>(&stored))
            return static_cast<double>(*i);
    } else if (std::holds_alternative<int64_t>(wanted)) {
        if (auto f = std::get_if<double>(&stored))
            if (auto i = truncate_to_int(*f))
                return *i;
    }
    return wanted;
}

void put(toml::table& section, std::string_view key, const SettingValue& value) {
    // A monostate has no TOML form, so it erases the key instead. A Vec2 becomes an array of two
    // floats, the shape stored_value() reads back as a pair.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                section.erase(key);
            } else if constexpr (std::is_same_v<T, Vec2>) {
                section.insert_or_assign(key, toml::array{v.x, v.y});
            } else {
                section.insert_or_assign(key, v);
            }
        },
        value);
}

std::string profile_file_name(std::string_view profile) {
    if (profile.empty())
        return "settings.cfg";
    std::string safe(profile);
    // Works byte by byte: "a/b" gives settings-a_b.cfg, and a letter that takes two bytes in UTF-8
    // becomes two underscores.
    for (char& c : safe) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            c = '_';
    }
    return "settings-" + safe + ".cfg";
}

// write() may take only part of the data, so each round drops what was written and goes on with
// the rest. Empty data succeeds without a call.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since repeating a write that makes no progress could loop
        // forever.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

SettingsStore::SettingsStore(std::filesystem::path path) : _path(std::move(path)) {}

bool SettingsStore::save(std::string_view key, const SettingValue& value) const {
    const SettingEntry entry{std::string(key), value};
    // A batch of one, so the single and the batched save share one path. The span points at the
    // local entry, which outlives the call.
    return save(std::span(&entry, 1));
}

bool SettingsStore::save(std::initializer_list<SettingEntry> entries) const {
    return save(std::span(entries.begin(), entries.size()));
}

bool SettingsStore::save(std::span<const SettingEntry> entries) const {
    // Starting from the parsed file keeps the keys and sections that `entries` does not mention.
    toml::table root = read_table(_path);
    // Anything but a table under the section name is replaced, so the pointer dereferenced below
    // is not null.
    if (!root[SECTION].is_table())
        root.insert_or_assign(SECTION, toml::table{});
    toml::table& section = *root[SECTION].as_table();
    for (const SettingEntry& e : entries)
        put(section, e.key, e.value);
    std::ostringstream text;
    text << root << '\n';
    return write_file_replacing(_path, text.str());
}

SettingValue SettingsStore::load(std::string_view key, const SettingValue& default_value) const {
    const SettingValue stored = stored_value(read_table(_path), key);
    if (std::holds_alternative<std::monostate>(stored))
        return default_value;
    return convert_like(stored, default_value);
}

double SettingsStore::load_float(std::string_view key, double fallback) const {
    // std::get cannot throw here: the default is a double, and load() returns either that default
    // or a value converted to its kind. The typed loads below rest on the same rule.
    return std::get<double>(load(key, fallback));
}

int64_t SettingsStore::load_int(std::string_view key, int64_t fallback) const {
    return std::get<int64_t>(load(key, fallback));
}

bool SettingsStore::load_bool(std::string_view key, bool fallback) const {
    return std::get<bool>(load(key, fallback));
}

std::string SettingsStore::load_string(std::string_view key, std::string_view fallback) const {
    // The conversion is spelled out because a string_view does not turn into the variant's
    // std::string implicitly.
    return std::get<std::string>(load(key, std::string(fallback)));
}

Vec2 SettingsStore::load_vec2(std::string_view key, Vec2 fallback) const {
    return std::get<Vec2>(load(key, fallback));
}

std::filesystem::path default_settings_path(std::string_view profile) {
    fs::path base;
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
        base = fs::path(home) / ".local" / "share";
    } else {
        // With neither variable usable, the settings go under the working directory.
        base = fs::current_path();
    }
    return base / "kickwire" / profile_file_name(profile);
}

// The order matters: write, fsync, close, rename, then fsync the directory. The data must reach
// the disk before the rename makes it the live file, or a crash could leave the real name on
// incomplete contents.
bool write_file_replacing(const std::filesystem::path& path, std::string_view contents) {
    std::error_code ec;
    // The error code is not looked at: a folder that could not be made shows up as a failing open
    // below.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    // In the same folder as the target, because rename() cannot move a file across file systems.
    const fs::path temp = path.string() + ".tmp";
    // A stale temporary file from a crash is removed first; O_EXCL then refuses anything
    // that still stands in the way.
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write_all(fd, contents) && ::fsync(fd) == 0;
    // Closed on its own line so that the descriptor is released even when writing failed. A close
    // that reports an error also counts as a failed save.
    const bool closed = ::close(fd) == 0;
    // The rename is tried only when both earlier steps succeeded; after any failure the temporary
    // file is removed and `path` has not been touched.
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Best effort: the new contents are already in place, so a failure here does not change the
    // result.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace kw
