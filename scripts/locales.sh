#!/usr/bin/env bash
# Makes the locales that the tests and scripts/test-locales.sh switch to
# available on this machine (Debian's locales package, compiled with
# localedef).  Idempotent: a locale that `locale -a` lists is left alone.
set -euo pipefail
wanted=(de_DE tr_TR en_US)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
have=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
for name in "${wanted[@]}"; do
    lower=$(echo "$name.utf8" | tr '[:upper:]' '[:lower:]')
    if ! grep -qx "$lower" <<<"$have"; then
        echo "locales: creating $name.UTF-8"
        # Exit status 1 only reports warnings about the source definition.
        $SUDO localedef -i "$name" -c -f UTF-8 "$name.UTF-8" || [ $? -eq 1 ]
    fi
done
