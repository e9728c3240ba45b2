#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite (the preset
# QB_PRESET of CMakePresets.json, by default dev).  The PostgreSQL cases run
# on a throw-away cluster started here (unless QB_TEST_PG_URI already names a
# server) and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh
if [[ -z ${QB_TEST_PG_URI:-} ]]; then
    pgdir=$(bash "$root/scripts/test-postgres.sh" start)
    trap 'bash "$root/scripts/test-postgres.sh" stop "$pgdir"' EXIT
    QB_TEST_PG_URI=$(cat "$pgdir/uri")
    export QB_TEST_PG_URI
fi
ctest --preset "${QB_PRESET:-dev}" --parallel "${QB_JOBS:-$(nproc)}"
