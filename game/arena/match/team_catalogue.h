#pragma once

// The catalogue of teams read from data/teams.json: short names and colours by team id.
// A file that is missing or malformed leaves the catalogue empty; every lookup then falls
// back to white and to the upper-cased id.

#include "engine/core/color.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The two sides. Home plays on the left half and defends the left goal; sides never change
// ends. The empty id marks a spectator.
inline constexpr std::string_view HOME_TEAM_ID = "gb0hZ6";
inline constexpr std::string_view AWAY_TEAM_ID = "ugl8et";

struct TeamEntry {
    std::string id;
    std::optional<std::string> short_name;
    // Index 0: primary (body, chat nick, "GOAL"); 1: text on the primary; 2: body label.
    // A string that is not "#rrggbb" reads as white so later indices keep their place.
    std::vector<Color> colors;
};

class TeamCatalogue {
  public:
    // Replaces the contents with the entries of a JSON array; false (and empty) when the text
    // is not JSON or its top level is not an array. Entries without a non-empty "id" are
    // skipped; a later entry with the same id replaces an earlier one.
    bool load_from_text(std::string_view text);
    // As load_from_text on the file's contents; false (and empty) when it cannot be read.
    bool load_file(const std::string& path);

    const TeamEntry* find(std::string_view team_id) const;
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }

    // The colour at `index` of the team's "colors"; white when the team, the array or the
    // index is missing (also for the spectator id "").
    Color get_team_color(std::string_view team_id, size_t index) const;
    Color get_team_primary_color(std::string_view team_id) const {
        return get_team_color(team_id, 0);
    }
    // The entry's short name (the id when it has none), upper-cased; the upper-cased id when
    // the team is not in the catalogue.
    std::string get_team_short_name(std::string_view team_id) const;

  private:
    std::map<std::string, TeamEntry, std::less<>> _entries;
};

} // namespace kw
