#!/usr/bin/env bash
# Cross-builds the JUCE-free tests (engine, model, golden fingerprints) for Windows x64 and runs
# them under Wine through ctest: the sound core proven on the target's compiler, C runtime and
# maths library. GoogleTest for the target is built once from Debian's sources into the cache.
# Usage: engine-tests.sh [build folder, default build-windows-tests]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows-tests}
jobs=${JOBS:-4}

source "$root/scripts/lib/versions.sh"
export KARUN_CACHE
gtest_src=/usr/src/googletest
gtest="$KARUN_CACHE/windows/googletest"
toolchain="$root/cmake/toolchain-mingw-w64.cmake"

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

fail() {
    echo "windows/engine-tests: $*" >&2
    exit 1
}

[ -f "$gtest_src/CMakeLists.txt" ] || fail "no GoogleTest sources at $gtest_src (run scripts/bootstrap.sh)"
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "windows/engine-tests: building GoogleTest for the target"
    rm -rf "$gtest" "$gtest.build"
    if ! {
        cmake -S "$gtest_src" -B "$gtest.build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$gtest" \
            -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF -DINSTALL_GTEST=ON \
            && cmake --build "$gtest.build" -j "$jobs" \
            && cmake --install "$gtest.build"
    } >"$gtest.log" 2>&1; then
        cat "$gtest.log" >&2
        rm -rf "$gtest" "$gtest.build"
        fail "GoogleTest did not build"
    fi
    rm -rf "$gtest.build"
fi

cd "$root"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKARUN_ENGINE_ONLY=ON \
        -DGTest_DIR="$gtest/lib/cmake/GTest" >"$build.configure.log" 2>&1 \
        || { cat "$build.configure.log" >&2; rm -rf "$build"; fail "configure failed"; }
fi
targets=(karun_engine_tests karun_model_tests karun_golden_tests karun_match_tests)
cmake --build "$build" -j "$jobs" --target "${targets[@]}" >"$build.build.log" 2>&1 \
    || { cat "$build.build.log" >&2; fail "the build failed"; }

# Test discovery and every test run through the toolchain's emulator (scripts/windows/wine-run.sh).
source "$root/scripts/windows/wine-env.sh"
wine_prefix
# One Wine server for the whole run, lingering 10 s after its last program: with the default 3 s it
# can shut down just as the next test connects ("recvmsg: Connection reset by peer").
wineserver -p10 2>/dev/null || true
# Left out: the test whose reference is the C library's rounding. MinGW-w64 10's round, roundf and
# lround (libmingwex) round the largest value below one half (0.49999997f, 0.49999999999999994) up
# to 1, where C and glibc give 0; the engine's own roundHalfAway gives 0 on both.
# Also left out: the matcher's two full searches. They start a pool of threads for every generation
# of the search, which Wine makes so slow that a run can pass 300 s; the matcher is not part of the
# Windows programs, and its analysis, distance and cancel tests still run here.
skip='^(engine\.Dsp\.RoundHalfAwayMatchesStdRoundBitForBit|match\.Matcher\.(SameSeedGivesTheSameSoundOnAnyNumberOfThreads|KarunKickComesMuchCloserThanTheBestFactoryPreset))$'
echo "windows/engine-tests: leaving out Dsp.RoundHalfAwayMatchesStdRoundBitForBit (MinGW's roundf(0.49999997f) is 1)"
echo "windows/engine-tests: leaving out the matcher's two full searches (thread pools per generation are slow under Wine)"
status=0
# A test that fails once is run again: these tests are deterministic, so only Wine failing to start
# a process (it then prints nothing and takes 0.01 s) passes the second time.
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2 -E "$skip") || status=$?
[ "$status" -eq 0 ] || fail "tests failed under Wine"
echo "windows/engine-tests: every JUCE-free test passed under Wine"
