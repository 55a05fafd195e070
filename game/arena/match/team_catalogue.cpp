/*
 * Parses a JSON array of teams into a map by id and answers colour and name lookups from it.
 * Loading a file reads its whole contents and hands them to the text loader, which checks the
 * entries one by one. Colour and name lookups go through find and substitute a fallback, so their
 * callers need no check for an unknown team.
 */
#include "game/arena/match/team_catalogue.h"

#include "engine/core/json_read.h"
#include "engine/core/text.h"

#include <fstream>
#include <sstream>

namespace kw {

namespace {

// Only "#rrggbb": Color::from_hex also takes an alpha pair, which could hide a body.
std::optional<Color> read_catalogue_color(const Json& value) {
    const std::optional<std::string_view> text = as_string(value);
    // The length test runs first, so longer forms never reach from_hex.
    return text && text->size() == 7 ? Color::from_hex(*text) : std::nullopt;
}

std::optional<TeamEntry> read_entry(const Json& obj) {
    if (!obj.is_object())
        return std::nullopt;
    TeamEntry entry;
    entry.id = read_string(obj, "id", "");
    if (entry.id.empty())
        return std::nullopt;
    std::optional<std::string> name = optional_string(obj, "short_name");
    // An empty name counts as absent, so the id is shown instead of a blank.
    if (name && !name->empty())
        entry.short_name = std::move(name);
    for (const Json& value : read_array(obj, "colors"))
        entry.colors.push_back(read_catalogue_color(value).value_or(Color::white()));
    return entry;
}

} // namespace

bool TeamCatalogue::load_from_text(std::string_view text) {
    // Cleared before parsing, so a failed load keeps nothing of the previous catalogue.
    _entries.clear();
    const std::optional<Json> root = parse_json(text);
    if (!root || !root->is_array())
        return false;
    for (const Json& item : *root) {
        if (std::optional<TeamEntry> entry = read_entry(item)) {
            // Copied, since the entry keeps its own id when it is moved into the map.
            std::string id = entry->id;
            _entries.insert_or_assign(std::move(id), std::move(*entry));
        }
    }
    return true;
}

bool TeamCatalogue::load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        _entries.clear();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return load_from_text(text.str());
}

const TeamEntry* TeamCatalogue::find(std::string_view team_id) const {
    auto it = _entries.find(team_id);
    return it == _entries.end() ? nullptr : &it->second;
}

Color TeamCatalogue::get_team_color(std::string_view team_id, size_t index) const {
    const TeamEntry* entry = find(team_id);
    // With two colours listed, index 2 gives white.
    if (!entry || index >= entry->colors.size())
        return Color::white();
    return entry->colors[index];
}

std::string TeamCatalogue::get_team_short_name(std::string_view team_id) const {
    const TeamEntry* entry = find(team_id);
    if (entry && entry->short_name)
        return ascii_upper(*entry->short_name);
    return ascii_upper(team_id);
}

} // namespace kw
