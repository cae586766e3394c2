#!/usr/bin/env bash
# Builds the given tests (default: the decoders of untrusted input) with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them. Expects the
# packages that setup.sh installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${PELK_SANITIZE_BUILD_DIR:-$root/build-asan}"
tests=("$@")
[ ${#tests[@]} -eq 0 ] && tests=(kit_tst_lzfse kit_tst_localization_store)
# Line tables (-g1) are all a sanitizer report reads (function, file, line);
# full debug info would cost a third more compile time.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPELK_SANITIZE=address,undefined \
  -DPELK_BUILD_BENCHMARKS=OFF -DPELK_BUILD_PROBES=OFF ${PELK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${tests[@]}"
regex=$(IFS='|'; echo "^(${tests[*]})\$")
cd "$build"
ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -R "$regex"
