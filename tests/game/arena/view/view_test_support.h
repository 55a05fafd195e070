#pragma once

// Helpers shared by the arena view tests.

#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <string>

namespace kw::view_test {

// A texture that only has a size: enough for the drawer's region maths and the recording
// canvas.
using kw::SizeOnlyTexture;

// A file of the source tree: assets, fonts, the catalogue of teams.
inline std::string source_path(const std::string& relative) {
    return std::string(KW_SOURCE_DIR) + "/" + relative;
}

} // namespace kw::view_test
