#pragma once

// The directory that holds the running program, as SDL finds it; empty when unknown.

#include <filesystem>

namespace kw {

std::filesystem::path executable_dir();

} // namespace kw
