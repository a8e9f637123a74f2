#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers
#
# check-desktop-files.sh DESKTOP_FILE METAINFO_FILE: the desktop entry and the AppStream
# metainfo as the desktop's own validators see them. Any error or warning fails; a
# validator that is not installed is passed over, and with neither the test is skipped (77).
set -uo pipefail
desktop_file=$1
metainfo_file=$2
ran=0
failed=0

if command -v desktop-file-validate >/dev/null; then
    ran=1
    # It prints nothing for a sound entry, and warnings without failing.
    report=$(desktop-file-validate "$desktop_file" 2>&1)
    if [[ $? -ne 0 || -n "$report" ]]; then
        echo "desktop-file-validate $desktop_file:"$'\n'"$report"
        failed=1
    fi
fi
if command -v appstreamcli >/dev/null; then
    ran=1
    # --no-net: the check must not depend on reaching the web; warnings fail it.
    appstreamcli validate --no-net "$metainfo_file" || failed=1
fi

[[ $ran -eq 1 ]] || { echo "neither desktop-file-validate nor appstreamcli is installed"; exit 77; }
exit $failed
