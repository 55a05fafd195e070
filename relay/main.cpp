#include "engine/core/log.h"

int main() {
    kw::log::info("kickwire-relay starting");
    return 0;
}
