#!/usr/bin/env bash
# Runs the whole test suite of an existing build (the preset QB_PRESET, by
# default dev) again under German and Turkish settings: a decimal comma,
# other date formats, and the dotted and dotless i, whose case mapping
# differs from English.  Nothing is rebuilt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/locales.sh
for locale in de_DE.UTF-8 tr_TR.UTF-8; do
    echo "== test suite under $locale"
    LANG=$locale LC_ALL=$locale LANGUAGE= \
        ctest --preset "${QB_PRESET:-dev}" --parallel "${QB_JOBS:-$(nproc)}"
done
