/*
 * Exercises the settings file through real files in a temporary directory. Values go in by save(),
 * singly or as a batch, and come out by load() in their own kind or by the typed loaders, which
 * fall back to a default. Several tests write the file directly to see how damaged or odd content
 * is read. Others block the temporary file beside it, to show that a failed save leaves the old
 * settings whole. The last test covers where the file is placed, using the environment and the
 * profile name.
 */
#include "game/global/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace kw {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsStoreTest : public testing::Test {
  protected:
    // mkdtemp writes the chosen name over the X characters, so the template must be a writable
    // array and not a pointer to a literal. Each test gets a directory of its own.
    void SetUp() override {
        char tmpl[] = "/tmp/kw-settings-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        _dir = tmpl;
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path _dir;
    // The "kickwire" directory does not exist at first. A save creates it, but a test that writes
    // the file by itself must create it before.
    fs::path path() const { return _dir / "kickwire" / "settings.cfg"; }
    SettingsStore store() const { return SettingsStore(path()); }
};

TEST_F(SettingsStoreTest, EveryKindSurvivesSaveAndLoad) {
    const SettingsStore s = store();
    EXPECT_TRUE(s.save("camera_base_zoom", 1.0)); // a whole-number float stays a float
    EXPECT_TRUE(s.save("camera_focus_mode", int64_t{2}));
    EXPECT_TRUE(s.save("enable_antialiasing", false));
    // The # and the quotes would start a comment or end the text early if they were written
    // without escaping.
    EXPECT_TRUE(s.save("name", std::string("Ana # \"Q\"")));
    EXPECT_TRUE(s.save("touch_joy_pos", Vec2{0.25, 0.75}));

    // Loaded with no default, each value comes back in its own kind.
    EXPECT_EQ(s.load("camera_base_zoom"), SettingValue(1.0));
    EXPECT_EQ(s.load("camera_focus_mode"), SettingValue(int64_t{2}));
    EXPECT_EQ(s.load("enable_antialiasing"), SettingValue(false));
    EXPECT_EQ(s.load("name"), SettingValue(std::string("Ana # \"Q\"")));
    EXPECT_EQ(s.load("touch_joy_pos"), SettingValue(Vec2{0.25, 0.75}));

    // A bool saved false is not mistaken for absent.
    EXPECT_FALSE(s.load_bool("enable_antialiasing", true));
    // Everything lives in the one section.
    const std::string text = read_text(path());
    EXPECT_NE(text.find("[player]"), std::string::npos) << text;
    // The ".0" in the text is what keeps a whole-number float apart from an integer when the file
    // is read again.
    EXPECT_NE(text.find("camera_base_zoom = 1.0"), std::string::npos) << text;
}

TEST_F(SettingsStoreTest, DefaultsWhereNothingUsableIsStored) {
    const SettingsStore s = store();
    // No file at all.
    EXPECT_DOUBLE_EQ(s.load_float("sfx_volume", 1.0), 1.0);
    // With no default, an absent key gives the empty value, the same one that removes a key when
    // saved.
    EXPECT_EQ(s.load("anything"), SettingValue{});
    ASSERT_TRUE(s.save("name", std::string("Bo")));
    // The file exists, the key does not.
    EXPECT_EQ(s.load_vec2("touch_kick_pos", {0.4, 0.5}), (Vec2{0.4, 0.5}));
    // Numbers convert between integer and float; other kinds give the default.
    ASSERT_TRUE(s.save("camera_base_zoom", 3.0));
    ASSERT_TRUE(s.save("joystick_mode", int64_t{1}));
    EXPECT_DOUBLE_EQ(s.load_float("joystick_mode", 0.0), 1.0);
    EXPECT_EQ(s.load_int("camera_base_zoom", 0), 3);
    EXPECT_DOUBLE_EQ(s.load_float("camera_base_zoom", 1.5), 3.0); // kept as stored, not limited
    // A stored number is not turned into text: the result is "x", not "3.0". In the same way the
    // text "Bo" is not read as a bool.
    EXPECT_EQ(s.load_string("camera_base_zoom", "x"), "x");
    EXPECT_TRUE(s.load_bool("name", true));
    // Saving monostate removes the key.
    ASSERT_TRUE(s.save("name", SettingValue{}));
    EXPECT_EQ(s.load_string("name", "none"), "none");
}

TEST_F(SettingsStoreTest, PairsOtherThanTwoNumbersCountAsAbsent) {
    // Wrong length, wrong element kind, a lone number and a table all give the default whole; a
    // pair is never filled up or cut to fit.
    const std::string cases[] = {"[0.1, 0.2, 0.3]", "[0.1]", "[]",
                                 "[\"a\", 0.2]",    "0.5",   "{ x = 0.1, y = 0.2 }"};
    for (const std::string& value : cases) {
        SCOPED_TRACE(value);
        // An output stream creates the file but not its directory. The stream below is a temporary
        // that closes at the end of its statement, so the text is written before load_vec2() reads
        // it.
        fs::create_directories(path().parent_path());
        std::ofstream(path()) << "[player]\ntouch_joy_pos = " << value << "\n";
        EXPECT_EQ(store().load_vec2("touch_joy_pos", {0.2, 0.5}), (Vec2{0.2, 0.5}));
    }
    std::ofstream(path()) << "[player]\ntouch_joy_pos = [1, 0.5]\n";
    // The integer 1 is accepted as a coordinate and becomes 1.0.
    EXPECT_EQ(store().load_vec2("touch_joy_pos", {0.2, 0.5}), (Vec2{1.0, 0.5}));
}

TEST_F(SettingsStoreTest, CorruptFileReadsAsEmptyAndTheNextSaveReplacesIt) {
    fs::create_directories(path().parent_path());
    // The section header and the text are both left unclosed, so the file cannot be parsed at all.
    std::ofstream(path()) << "[player\nname = \"broken\n\x01\x02";
    const SettingsStore s = store();
    EXPECT_EQ(s.load_string("name", "fallback"), "fallback");
    ASSERT_TRUE(s.save("label", std::string("7")));
    EXPECT_EQ(s.load_string("label", ""), "7");
    // Nothing of the broken file is rescued: the save starts from empty settings and "name" stays
    // absent.
    EXPECT_EQ(s.load_string("name", "fallback"), "fallback");

    // A "player" that is not a table is replaced by one.
    std::ofstream(path()) << "player = 3\n";
    ASSERT_TRUE(s.save("label", std::string("8")));
    EXPECT_EQ(s.load_string("label", ""), "8");
}

TEST_F(SettingsStoreTest, FailedSaveLeavesTheOldFileWhole) {
    const SettingsStore s = store();
    ASSERT_TRUE(s.save("name", std::string("Old")));
    const std::string before = read_text(path());
    // Something the temporary file cannot replace stands where it would be written.
    const fs::path temp = path().string() + ".tmp";
    // A directory with something in it cannot be opened as a file or replaced by one, so the save
    // must fail. This also works for a user whom file permissions would not stop.
    fs::create_directories(temp / "blocker");
    EXPECT_FALSE(s.save("name", std::string("New")));
    // Compares the whole text, so even a reordered or shortened file would be noticed.
    EXPECT_EQ(read_text(path()), before);
    EXPECT_EQ(s.load_string("name", ""), "Old");
    fs::remove_all(temp);

    // A stale temporary file from a crash does not block the next save, and none is left.
    std::ofstream(temp) << "half a fi";
    EXPECT_TRUE(s.save("name", std::string("New")));
    EXPECT_EQ(s.load_string("name", ""), "New");
    EXPECT_FALSE(fs::exists(temp));
}

// A batch is many keys in one save(): it must succeed or fail as a whole, and it must keep the
// keys it does not name.
TEST_F(SettingsStoreTest, ABatchSetsAllItsKeysWithOneWriteOrNoneOnFailure) {
    const SettingsStore s = store();
    ASSERT_TRUE(s.save("name", std::string("Ana")));
    ASSERT_TRUE(s.save("sfx_volume", 0.3));
    // The preferences window's seven keys in one batch; a later entry for a key wins.
    const std::vector<SettingEntry> preferences = {{"camera_base_zoom", 1.2},
                                                   {"camera_focus_mode", int64_t{1}},
                                                   {"enable_3d_ball", true},
                                                   {"enable_antialiasing", false},
                                                   {"sfx_volume", 0.5},
                                                   {"joystick_mode", int64_t{2}},
                                                   {"camera_shake_enabled", false},
                                                   {"sfx_volume", 0.7}};
    EXPECT_TRUE(s.save(preferences));
    // Each default here differs from the value in the batch, so a key that was not stored would
    // show up as its default.
    EXPECT_DOUBLE_EQ(s.load_float("camera_base_zoom", 1.5), 1.2);
    EXPECT_EQ(s.load_int("camera_focus_mode", 0), 1);
    EXPECT_TRUE(s.load_bool("enable_3d_ball", false));
    EXPECT_FALSE(s.load_bool("enable_antialiasing", true));
    // Stored as 0.3 before, then named twice in the batch as 0.5 and 0.7; the last entry is the
    // one that counts.
    EXPECT_DOUBLE_EQ(s.load_float("sfx_volume", 1.0), 0.7);
    EXPECT_EQ(s.load_int("joystick_mode", 0), 2);
    EXPECT_FALSE(s.load_bool("camera_shake_enabled", true));
    EXPECT_EQ(s.load_string("name", ""), "Ana") << "keys outside the batch stay";

    // A batch that cannot be written changes nothing: the old file stays whole.
    const std::string before = read_text(path());
    const fs::path temp = path().string() + ".tmp";
    fs::create_directories(temp / "blocker");
    EXPECT_FALSE(s.save({{"touch_joy_pos", Vec2{0.1, 0.2}}, {"touch_kick_pos", Vec2{0.3, 0.4}}}));
    EXPECT_EQ(read_text(path()), before);
    // Gets the default and not {0.1, 0.2}, so no part of the failed batch was stored.
    EXPECT_EQ(s.load_vec2("touch_joy_pos", {0.2, 0.5}), (Vec2{0.2, 0.5}));
    fs::remove_all(temp);

    // A monostate in a batch removes its key, as a single save does.
    EXPECT_TRUE(s.save({{"touch_joy_pos", Vec2{0.1, 0.2}}, {"name", SettingValue{}}}));
    EXPECT_EQ(s.load_vec2("touch_joy_pos", {0.2, 0.5}), (Vec2{0.1, 0.2}));
    EXPECT_EQ(s.load_string("name", "none"), "none");
}

TEST_F(SettingsStoreTest, PathFollowsXdgHomeAndProfile) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv calls below may overwrite or free the text that getenv
    // points to. Afterwards the pointers are tested only for null.
    const std::string saved_xdg = old_xdg ? old_xdg : "";
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    setenv("XDG_DATA_HOME", _dir.c_str(), 1);
    EXPECT_EQ(default_settings_path(), _dir / "kickwire" / "settings.cfg");
    EXPECT_EQ(default_settings_path("two"), _dir / "kickwire" / "settings-two.cfg");
    // Each dot and slash becomes an underscore, so "../x/y" turns into "___x_y" and a profile name
    // cannot lead out of the directory.
    EXPECT_EQ(default_settings_path("../x/y"), _dir / "kickwire" / "settings-___x_y.cfg");
    // The XDG rules accept only absolute paths, so a relative one is ignored and the path comes
    // from HOME, just as when the variable is unset.
    setenv("XDG_DATA_HOME", "relative/dir", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(default_settings_path(),
              fs::path("/home/someone/.local/share/kickwire/settings.cfg"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_settings_path(),
              fs::path("/home/someone/.local/share/kickwire/settings.cfg"));
    // If the variable was not set at the start, nothing is needed here: the unsetenv above already
    // left it that way.
    if (old_xdg)
        setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    if (old_home)
        setenv("HOME", saved_home.c_str(), 1);
}

} // namespace
} // namespace kw
