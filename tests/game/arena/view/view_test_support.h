#pragma once

// Helpers shared by the arena view tests.

#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace kw::view_test {

// A texture that only has a size: enough for the drawer's region maths and the recording
// canvas.
using kw::SizeOnlyTexture;

// A file of the source tree: assets, fonts, the catalogue of teams.
inline std::string source_path(const std::string& relative) {
    return std::string(KW_SOURCE_DIR) + "/" + relative;
}

// Where a picture test writes `name`: into KW_PICTURES_DIR when it is set (docs/ keeps the
// pictures), else into the test's temporary directory. That directory is shared with every
// other test run on the machine: the process id keeps the pictures of parallel runs apart.
inline std::string picture_path(const std::string& name) {
    const char* dir = std::getenv("KW_PICTURES_DIR");
    if (dir && *dir)
        return std::string(dir) + "/" + name;
    return ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" + name;
}

} // namespace kw::view_test
