#!/usr/bin/env bash
# Builds the relay message-handling fuzzer with clang's libFuzzer and runs it for a while
# (FUZZ_SECONDS, default 30) over the committed seed corpus. Fails on any crash.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${FUZZ_BUILD_DIR:-$root/build/fuzz}"
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" \
    "$here/relay_hub_fuzz.cpp" \
    "$root/relay/relay_hub.cpp" "$root/relay/rate_limiter.cpp" "$root/relay/password_hash.cpp" \
    "$root/relay/peer_id.cpp" "$root/relay/message_scan.cpp" "$root/relay/ws_frame.cpp" \
    "$root/engine/core/json_read.cpp" "$root/engine/core/log.cpp" \
    "$root/engine/core/clock.cpp" "$root/engine/core/color.cpp" \
    -lcrypto -lsimdjson -o "$out/relay_hub_fuzz"
# New inputs go to the build tree; the committed seeds stay as they are.
"$out/relay_hub_fuzz" -max_total_time="${FUZZ_SECONDS:-30}" -max_len=8192 -timeout=10 \
    -print_final_stats=1 "$out/corpus" "$here/corpus"
