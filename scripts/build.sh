#!/usr/bin/env bash
# Configures and builds a preset of CMakePresets.json: QB_PRESET, by default
# dev (into build/).  Extra arguments go to the configure step, such as
# -DCMAKE_CXX_COMPILER_LAUNCHER=ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${QB_PRESET:-dev}
cmake --preset "$preset" "$@"
cmake --build --preset "$preset" --parallel "${QB_JOBS:-$(nproc)}"
