/*
 * Passes each message to an optional sink and then, if its level is high enough, to stderr. One
 * mutex covers both steps and the sink's two fields, while the threshold is an atomic that is read
 * and set without the lock.
 */
#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kw::log {

namespace {

Level level_from_env() {
    const char* v = std::getenv("KW_LOG_LEVEL");
    if (!v)
        return Level::Info;
    const std::string s = v;
    if (s == "debug")
        return Level::Debug;
    if (s == "warning")
        return Level::Warning;
    if (s == "error")
        return Level::Error;
    if (s == "silent")
        return Level::Silent;
    // Names match exactly, in lower case; anything else gives Info.
    return Level::Info;
}

std::atomic<Level> g_level{level_from_env()};
std::mutex g_mutex;
Sink g_sink = nullptr;
void* g_sink_user = nullptr;

const char* level_name(Level l) {
    switch (l) {
    case Level::Debug:
        return "DEBUG";
    case Level::Info:
        return "INFO";
    case Level::Warning:
        return "WARNING";
    case Level::Error:
        return "ERROR";
    case Level::Silent:
        break;
    }
    return "";
}

} // namespace

void set_level(Level l) {
    g_level = l;
}
Level level() {
    return g_level;
}

void write(Level l, std::string_view message) {
    std::lock_guard lock(g_mutex);
    // The sink comes before the filter, so it also gets messages below the threshold. It runs with
    // the mutex held and must not call write() or set_sink().
    if (g_sink)
        g_sink(l, message, g_sink_user);
    if (l < g_level || l == Level::Silent)
        return;
    // A string_view need not end in a null character, so the precision bounds the read.
    std::fprintf(stderr, "%s %.*s\n", level_name(l), static_cast<int>(message.size()),
                 message.data());
}

void set_sink(Sink sink, void* user) {
    std::lock_guard lock(g_mutex);
    g_sink = sink;
    g_sink_user = user;
}

} // namespace kw::log
