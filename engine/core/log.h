#pragma once

#include <string_view>

namespace kw::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Silent = 4 };

// Lines below this level are not written. Default: Info (KW_LOG_LEVEL=debug|info|warning|error).
void set_level(Level level);
Level level();

// One line to stderr: "LEVEL message". Thread-safe: the embedded relay logs from its thread.
void write(Level level, std::string_view message);

inline void debug(std::string_view m) {
    write(Level::Debug, m);
}
inline void info(std::string_view m) {
    write(Level::Info, m);
}
inline void warning(std::string_view m) {
    write(Level::Warning, m);
}
inline void error(std::string_view m) {
    write(Level::Error, m);
}

// Tests capture what was logged.
using Sink = void (*)(Level, std::string_view, void* user);
void set_sink(Sink sink, void* user);

} // namespace kw::log
