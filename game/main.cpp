#include "engine/core/log.h"

int main() {
    kw::log::info("kickwire starting");
    return 0;
}
