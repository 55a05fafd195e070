/*
 * Tests pruning, listing and naming of replay files on real files in a scratch folder. The pruning
 * test writes files of known size and age, prunes the folder, then lists it again, so the
 * newest-first order of the listing is checked along with what was deleted. The naming test works
 * from a fixed time and leaves a file under the first name to force a second one.
 */
#include "game/arena/replay/replay_library.h"

#include "tests/game/arena/replay/replay_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kw {
namespace {

namespace fs = std::filesystem;

// A replay file of `bytes` bytes written `age` seconds ago.
fs::path make_replay(const fs::path& dir, const std::string& name, size_t bytes, int age) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    // The write time is set back so that files made in the same moment still differ in age.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    return path;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const ReplayListEntry& e : list_replays(dir))
        names.push_back(e.path.filename().string());
    return names;
}

TEST(ReplayLibrary, TheCapDeletesTheOldestReplaysByCountAndBySize) {
    struct Case {
        const char* what;
        ReplayRetention retention;
        std::vector<std::string> left; // newest first
    };
    // The retention is a count, then a total in bytes. With a limit of 10 bytes even the 100 bytes
    // of e are too many, yet e stays.
    const Case cases[] = {
        {"keep three", {3, 1u << 20}, {"e.kwreplay", "d.kwreplay", "c.kwreplay"}},
        {"keep all",
         {20, 1u << 20},
         {"e.kwreplay", "d.kwreplay", "c.kwreplay", "b.kwreplay", "a.kwreplay"}},
        // 100 + 200 + 300 fit in 650; the 400 of b does not, and a, older still, goes too.
        {"650 bytes", {20, 650}, {"e.kwreplay", "d.kwreplay", "c.kwreplay"}},
        {"nothing fits", {20, 10}, {"e.kwreplay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ReplayScratch scratch("cap");
        make_replay(scratch.dir, "a.kwreplay", 50, 50);
        make_replay(scratch.dir, "b.kwreplay", 400, 40);
        make_replay(scratch.dir, "c.kwreplay", 300, 30);
        make_replay(scratch.dir, "d.kwreplay", 200, 20);
        const fs::path newest = make_replay(scratch.dir, "e.kwreplay", 100, 10);
        make_replay(scratch.dir, "notes.txt", 5000, 60); // not a replay: never touched

        const auto deleted = prune_replays(scratch.dir, c.retention, newest);
        EXPECT_EQ(names_in(scratch.dir), c.left);
        // Five replays are written, so keeping three must report two deletions; notes.txt counts
        // in neither number.
        EXPECT_EQ(deleted.size(), 5 - c.left.size());
        EXPECT_TRUE(fs::exists(scratch.dir / "notes.txt"));
    }
}

TEST(ReplayLibrary, NewNamesCarryTheUtcTimeAndNeverReplaceAFile) {
    test::ReplayScratch scratch("names");
    const int64_t when = 1798632182; // 2026-12-30 12:03:02 UTC
    EXPECT_EQ(utc_date_text(when), "2026-12-30T12:03:02Z");
    const fs::path first = new_replay_path(scratch.dir, when);
    EXPECT_EQ(first.filename(), "2026-12-30_12-03-02.kwreplay");
    // The file has to exist before the next call: the same second gives the same name, and finding
    // it taken leads to the suffix -2.
    std::ofstream(first) << "taken";
    EXPECT_EQ(new_replay_path(scratch.dir, when).filename(), "2026-12-30_12-03-02-2.kwreplay");
    EXPECT_EQ(replays_dir("/home/p/.local/share/kickwire/settings.cfg"),
              "/home/p/.local/share/kickwire/replays");
}

} // namespace
} // namespace kw
