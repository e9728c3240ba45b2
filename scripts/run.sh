#!/usr/bin/env bash
# Installs what is needed, builds, starts the reference stock service with
# its demo data (created on first use) on a free loopback port, and starts
# Quillbrook with a settings file pointing at it.  The service stops when
# Quillbrook exits.  Quillbrook opens one of the ready screens, or what the
# arguments name (for example another .qbk file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
trap 'bash scripts/demo.sh stop' EXIT
bash scripts/demo.sh start
settings="$(bash scripts/demo.sh settings)"
build="${QB_BUILD_DIR:-build}"
program="$build/src/app/quillbrook"
# The copy of data/screens beside the built program, so that a save of the
# screen leaves the checked-in file alone.
[ $# -gt 0 ] || set -- "$(dirname "$program")/screens/Low PE value.qbk"
"$program" --settings "$settings" "$@"
