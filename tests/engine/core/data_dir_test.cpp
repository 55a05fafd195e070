/*
 * Checks where the search for the game's data looks, which place wins when several hold data, and
 * how relative names resolve once a directory is set. Each test works on real directories under a
 * fresh temporary root, so results depend on what is on disk when the search runs. The set
 * directory is state shared by the whole process, and the fixture clears it after each test.
 */
#include "engine/core/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kw {
namespace {

namespace fs = std::filesystem;

class DataDirTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template must be a writable array and root is
        // taken from it afterwards.
        char tmpl[] = "/tmp/kw-data-dir-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override {
        // Without this a directory set in one test would carry over into the next, and the unset
        // case below would fail.
        set_data_dir({});
        fs::remove_all(root);
    }
    // A directory with the game's data in it.
    fs::path with_data(const fs::path& dir) {
        fs::create_directories(dir / "assets");
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "teams.json") << "[]";
        return dir;
    }
    fs::path root;
};

TEST_F(DataDirTest, LooksBesideTheProgramThenInItsPrefixThenInTheInstall) {
    // The trailing slash matters: parent_path() of "prefix/bin/" is "prefix/bin", not "prefix",
    // yet the expected candidates are "prefix/bin" and "prefix/share/kickwire".
    const DataDirSearch search{{}, root / "prefix" / "bin/", root / "usr" / "share" / "kickwire"};
    EXPECT_EQ(
        data_dir_candidates(search),
        (std::vector<fs::path>{root / "prefix" / "bin", root / "prefix" / "share" / "kickwire",
                               root / "usr" / "share" / "kickwire"}));

    // Nothing anywhere: the error names every place looked at.
    DataDirFound found = find_data_dir(search);
    EXPECT_FALSE(found.dir);
    for (const fs::path& p : data_dir_candidates(search))
        EXPECT_NE(found.error.find(p.string()), std::string::npos) << found.error;

    // Data is added from the last candidate to the first, so each new result must win over the
    // directories already filled.
    with_data(root / "usr" / "share" / "kickwire");
    EXPECT_EQ(find_data_dir(search).dir, root / "usr" / "share" / "kickwire");
    with_data(root / "prefix" / "share" / "kickwire");
    EXPECT_EQ(find_data_dir(search).dir, root / "prefix" / "share" / "kickwire");
    with_data(root / "prefix" / "bin");
    EXPECT_EQ(find_data_dir(search).dir, root / "prefix" / "bin");

    // Half the data is no data.
    fs::remove(root / "prefix" / "bin" / "data" / "teams.json");
    EXPECT_EQ(find_data_dir(search).dir, root / "prefix" / "share" / "kickwire");
}

TEST_F(DataDirTest, AnExplicitDirectoryIsTheOnlyPlaceLookedAt) {
    const fs::path installed = with_data(root / "share" / "kickwire");
    // The install directory holds complete data, so the failure below proves there is no fallback
    // from an explicit directory.
    const DataDirSearch search{root / "elsewhere", root / "bin", installed};
    EXPECT_EQ(data_dir_candidates(search), std::vector<fs::path>{root / "elsewhere"});
    const DataDirFound found = find_data_dir(search);
    EXPECT_FALSE(found.dir);
    EXPECT_EQ(found.error, "The data directory " + (root / "elsewhere").string() +
                               " has no assets/ and data/teams.json.");
    with_data(root / "elsewhere");
    EXPECT_EQ(find_data_dir(search).dir, root / "elsewhere");
}

TEST_F(DataDirTest, NamesResolveUnderTheDataDirectoryOnceItIsSet) {
    // With no directory set the name comes back unchanged, which leaves it relative to the working
    // directory.
    EXPECT_EQ(data_path("assets/grass/circle.png"), "assets/grass/circle.png");
    set_data_dir(root);
    EXPECT_EQ(data_path("assets/grass/circle.png"), (root / "assets/grass/circle.png").string());
    EXPECT_EQ(data_path("/abs/teams.json"), "/abs/teams.json");
}

} // namespace
} // namespace kw
