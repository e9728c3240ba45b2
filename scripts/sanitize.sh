#!/usr/bin/env bash
# Memory and thread checking of the test suite, through the presets asan and
# tsan of CMakePresets.json (which hold the flags and the sanitizers' options).
#  build-asan: the whole project with AddressSanitizer (LeakSanitizer included)
#              and UndefinedBehaviorSanitizer; every ctest test runs.
#  build-tsan: ThreadSanitizer build of the XML-RPC tests (the call thread, the
#              anonymous and verified transports with the shared TLS sessions)
#              and the service tests (the network layer and its workers among
#              them) only: the widget programs add nothing there and TSan
#              slows them ten-fold.  The ready screens tests stay out of it
#              (the preset's filter): Qt starts programs with a vfork-style
#              clone whose child runs our instrumented code in this process's
#              memory, which leaves ThreadSanitizer with a corrupt picture of
#              the parent; those tests only run programs.
# QB_SANITIZE_ONLY=asan or =tsan runs one half; QB_JOBS caps the parallelism.
# Extra arguments go to both configure steps, such as
# -DCMAKE_CXX_COMPILER_LAUNCHER=ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${QB_JOBS:-$(nproc)}
only=${QB_SANITIZE_ONLY:-}

# The PostgreSQL cases need a server: a throw-away one unless one is given.
if [[ -z ${QB_TEST_PG_URI:-} ]]; then
    pgdir=$(bash "$root/scripts/test-postgres.sh" start)
    trap 'bash "$root/scripts/test-postgres.sh" stop "$pgdir"' EXIT
    QB_TEST_PG_URI=$(cat "$pgdir/uri")
    export QB_TEST_PG_URI
fi

for half in asan tsan; do
    [[ -z $only || $only == "$half" ]] || continue
    cmake --preset "$half" "$@"
    cmake --build --preset "$half" --parallel "$jobs"
    ctest --preset "$half" --parallel "$jobs"
done
echo "sanitize: all clean"
