#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers
#
# check-licence-headers.sh SOURCE_DIR: every source file, CMake file and script of ours opens
# with its licence and copyright lines (after a #! line and, in a manual page, its title):
#   SPDX-License-Identifier: GPL-3.0-or-later
#   SPDX-FileCopyrightText: <year> The Tarvenold developers
# Files that come from elsewhere never enter the repository, so every one is ours.
set -euo pipefail
cd "$1"

if [[ -d .git ]] && command -v git >/dev/null; then
    files=$(git ls-files)
else
    files=$(find . -type f -not -path './.git/*' -not -path './build*' | sed 's|^\./||')
fi

is_ours_to_mark() {
    case $1 in
        *.cpp | *.h | *.h.in | *.py | *.cmake | *.sh | *.scd | *.nsi | *.rc.in) return 0 ;;
        CMakeLists.txt | */CMakeLists.txt) return 0 ;;
        scripts/* | tools/* | bench/run | .ci/run | cmake/wine-run) return 0 ;;
    esac
    return 1
}

missing=0
while IFS= read -r file; do
    [[ -f "$file" ]] || continue
    is_ours_to_mark "$file" || continue
    case $file in *.png | *.ico | *.svg) continue ;; esac
    head=$(head -n 4 "$file")
    if ! grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' <<<"$head" ||
        ! grep -qE 'SPDX-FileCopyrightText: [0-9]{4}(-[0-9]{4})? The Tarvenold developers' <<<"$head"; then
        echo "no licence header: $file"
        missing=$((missing + 1))
    fi
done <<<"$files"
[[ $missing -eq 0 ]] || { echo "$missing files lack the licence header"; exit 1; }
echo "every source file, CMake file and script carries the licence header"
