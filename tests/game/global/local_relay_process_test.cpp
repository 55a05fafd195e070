// Where the game finds kickwire-relay to run as its local relay.

#include "game/global/local_relay_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

void make_program(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, fs::perms::owner_all);
}

TEST(LocalRelayProcessTest, FindsTheProgramBesideTheGameOrInTheBuildTree) {
    const fs::path root =
        fs::temp_directory_path() / ("kw-local-relay-" + std::to_string(getpid()));
    fs::remove_all(root);
    // An install: both programs in bin/.
    make_program(root / "usr/bin/kickwire-relay");
    EXPECT_EQ(find_local_relay_program(root / "usr/bin"),
              (root / "usr/bin/kickwire-relay").string());
    EXPECT_EQ(find_local_relay_program(root / "usr/bin/"),
              (root / "usr/bin/kickwire-relay").string());
    // A build tree: game/kickwire and relay/kickwire-relay.
    make_program(root / "build/relay/kickwire-relay");
    fs::create_directories(root / "build/game");
    EXPECT_EQ(find_local_relay_program(root / "build/game/"),
              (root / "build/relay/kickwire-relay").string());
    // Not a program, or nothing there.
    fs::create_directories(root / "plain");
    std::ofstream(root / "plain/kickwire-relay") << "";
    EXPECT_EQ(find_local_relay_program(root / "plain"), "");
    EXPECT_EQ(find_local_relay_program(root / "nowhere"), "");
    EXPECT_EQ(find_local_relay_program({}), "");
    fs::remove_all(root);
}

} // namespace
} // namespace kw
