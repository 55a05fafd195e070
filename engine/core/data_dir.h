#pragma once

// The data directory: where the program's read-only files live, the folders assets/ and
// data/. The program asks for them by their names under it ("assets/fonts/...",
// "data/teams.json"); every loader turns such a name into a file with data_path().
//
// main finds the directory once at start (find_data_dir) and sets it for the whole run.
// Until then, and in tests, names stay as given: relative to the working directory.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The places to look, in the order they are tried.
struct DataDirSearch {
    // --data-dir or KICKWIRE_DATA_DIR; when set, the only place.
    std::filesystem::path explicit_dir;
    // The program's own directory; a build tree links assets/ and data/ there.
    std::filesystem::path executable_dir;
    // The data directory of the install, fixed at build time.
    std::filesystem::path install_dir;
};

// The candidates for `search`: the explicit directory alone when there is one; otherwise
// the executable's directory, PREFIX/share/kickwire for an executable in PREFIX/bin (an
// installed tree moved elsewhere), then the install directory. Empty entries are skipped.
std::vector<std::filesystem::path> data_dir_candidates(const DataDirSearch& search);

// True when `dir` has assets/ and data/teams.json.
bool holds_game_data(const std::filesystem::path& dir);

struct DataDirFound {
    std::optional<std::filesystem::path> dir; // the first candidate that holds the data
    std::string error;                        // without a directory: what was looked at
};

DataDirFound find_data_dir(const DataDirSearch& search);

// For the rest of the run.
void set_data_dir(const std::filesystem::path& dir);
const std::filesystem::path& data_dir();

// `name` under the data directory. An absolute name, or any name while no data directory
// is set, comes back as given.
std::string data_path(std::string_view name);

} // namespace kw
