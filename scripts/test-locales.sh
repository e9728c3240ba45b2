#!/usr/bin/env bash
# Runs the whole test suite of an existing build again under German and
# Turkish settings: a decimal comma, other date formats, and the dotted and
# dotless i, whose case mapping differs from English.  Nothing is rebuilt.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/locales.sh
cd "${QB_BUILD_DIR:-build}"
for locale in de_DE.UTF-8 tr_TR.UTF-8; do
    echo "== test suite under $locale"
    LANG=$locale LC_ALL=$locale LANGUAGE= QT_QPA_PLATFORM=offscreen \
        ctest --output-on-failure --parallel "$(nproc)" --timeout 600
done
