#pragma once

// One metric in the Prometheus text exposition format: its help, its type and its value.

#include <cstdint>
#include <string>

namespace kw::relay {

inline void append_metric(std::string& out, const char* name, const char* type, const char* help,
                          int64_t value) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
    out.append(name).append(" ").append(std::to_string(value)).append("\n");
}

} // namespace kw::relay
