/*
 * Picks the directory that holds the game's files and turns names into paths under it. The search
 * builds an ordered list of candidates and takes the first that passes the content check. It does
 * not store its result: the caller has to hand that to the setter before names resolve against it.
 * The stored directory is one value shared by the whole process.
 */
#include "engine/core/data_dir.h"

#include <algorithm>

namespace kw {

namespace fs = std::filesystem;

namespace {

// Starts empty, which data_path() reads as "not set". Being a local static, it is constructed on
// first use, whichever file asks first.
fs::path& current_data_dir() {
    static fs::path dir;
    return dir;
}

std::string joined(const std::vector<fs::path>& dirs) {
    std::string out;
    for (const fs::path& d : dirs) {
        if (!out.empty())
            out += ", ";
        out += d.string();
    }
    return out;
}

} // namespace

std::vector<fs::path> data_dir_candidates(const DataDirSearch& search) {
    if (!search.explicit_dir.empty())
        return {search.explicit_dir};
    std::vector<fs::path> out;
    // A directory that turns up twice keeps its earlier place, so it is tried once and named once
    // in the error text.
    const auto add = [&out](const fs::path& p) {
        if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    };
    fs::path exe = search.executable_dir;
    // SDL gives the directory with a trailing separator; the parent of "bin/" must be the prefix.
    if (!exe.empty() && !exe.has_filename())
        exe = exe.parent_path();
    add(exe);
    // An executable_dir of "/opt/kw/bin/" has become "/opt/kw/bin" by now, so this adds
    // "/opt/kw/share/kickwire". With the trailing separator left on, filename() would be empty and
    // the test would fail.
    if (exe.filename() == "bin")
        add(exe.parent_path() / "share" / "kickwire");
    add(search.install_dir);
    return out;
}

bool holds_game_data(const fs::path& dir) {
    // The error_code overloads make a path that cannot be examined count as not holding the data,
    // where the others would throw and end the search.
    std::error_code ec;
    return fs::is_directory(dir / "assets", ec) &&
           fs::is_regular_file(dir / "data" / "teams.json", ec);
}

DataDirFound find_data_dir(const DataDirSearch& search) {
    const std::vector<fs::path> candidates = data_dir_candidates(search);
    for (const fs::path& dir : candidates) {
        if (holds_game_data(dir))
            return {dir, {}};
    }
    DataDirFound none;
    if (!search.explicit_dir.empty()) {
        none.error = "The data directory " + search.explicit_dir.string() +
                     " has no assets/ and data/teams.json.";
    } else {
        none.error =
            "Kickwire's data (assets/ and data/teams.json) is in none of: " + joined(candidates) +
            ". Reinstall the game, or name the folder with --data-dir or KICKWIRE_DATA_DIR.";
    }
    return none;
}

void set_data_dir(const fs::path& dir) {
    current_data_dir() = dir;
}

const fs::path& data_dir() {
    return current_data_dir();
}

std::string data_path(std::string_view name) {
    const fs::path p(name);
    if (p.is_absolute() || current_data_dir().empty())
        return std::string(name);
    return (current_data_dir() / p).string();
}

} // namespace kw
