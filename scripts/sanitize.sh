#!/usr/bin/env bash
# Memory and thread checking of the test suite.
#  build-asan: the whole project with AddressSanitizer (LeakSanitizer included)
#              and UndefinedBehaviorSanitizer; every ctest test runs.
#  build-tsan: ThreadSanitizer build of the call-thread, transport (anonymous
#              and verified, with the shared TLS sessions) and service tests
#              (the network layer and its workers among them) only
#              (the widget programs add nothing there and TSan slows them ten-fold).
# QB_SANITIZE_ONLY=asan or =tsan runs one half; QB_JOBS caps the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${QB_JOBS:-$(nproc)}
only=${QB_SANITIZE_ONLY:-}

export QT_QPA_PLATFORM=offscreen
# The PostgreSQL cases need a server: a throw-away one unless one is given.
if [[ -z ${QB_TEST_PG_URI:-} ]]; then
    pgdir=$(bash "$root/scripts/test-postgres.sh" start)
    trap 'bash "$root/scripts/test-postgres.sh" stop "$pgdir"' EXIT
    QB_TEST_PG_URI=$(cat "$pgdir/uri")
    export QB_TEST_PG_URI
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Fontconfig and the offscreen platform keep caches until exit; nothing of ours.
export LSAN_OPTIONS=suppressions=$root/tests/hardening/lsan.supp:print_suppressions=0

if [[ -z $only || $only == asan ]]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQB_SANITIZE=ON -DQB_BUILD_BENCH=OFF
    cmake --build build-asan --parallel "$jobs"
    (cd build-asan && ctest --output-on-failure --parallel "$jobs" --timeout 900)
    unset ASAN_OPTIONS
fi

if [[ -z $only || $only == tsan ]]; then
    tsan="-fsanitize=thread -fno-omit-frame-pointer"
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$tsan" -DCMAKE_C_FLAGS="$tsan" \
        -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
    cmake --build build-tsan --parallel "$jobs" --target xmlrpc_tests service_tests
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    build-tsan/tests/xmlrpc/xmlrpc_tests --gtest_filter='RpcCall*:Transport*:VerifiedTls*:HostLookup*:TlsSession*'
    # Qt starts programs with a vfork-style clone whose child runs our
    # instrumented code in this process's memory, which leaves ThreadSanitizer
    # with a corrupt picture of the parent; the ready screens test only runs
    # programs, so it stays out of this build.
    build-tsan/tests/service/service_tests --gtest_filter='-ReadyScreens.*'
fi
echo "sanitize: all clean"
