#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers
#
# check-package.sh BUILD_DIR APP_ID VERSION: builds the Debian package with CPack into a
# temporary folder and checks what it holds: the program, the desktop entry, the metainfo,
# the icons and the manual page under /usr, the copyright file and changelog, library
# dependencies read off the program, one version everywhere, a program that starts, and
# lintian's verdict (no error, no warning) where lintian is installed.
# Skipped (77) where the Debian packaging tools are missing.
set -euo pipefail
build_dir=$1
app_id=$2
version=$3

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack -G DEB -B "$work" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
debs=("$work"/tarvenold_*.deb)
[[ -f "${debs[0]}" ]] || { echo "no tarvenold_*.deb was made"; cat "$work/cpack.log"; exit 1; }
deb=${debs[0]}
echo "made $(basename "$deb")"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libqt5core5a libqt5gui5 libqt5widgets5 zlib1g; do
    [[ ",$depends" == *", $library "* || ",$depends" == *", $library,"* || ",$depends" == *",$library "* ]] ||
        fail "Depends lacks $library"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/tarvenold \
    "./usr/share/applications/$app_id.desktop" \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    ./usr/share/man/man1/tarvenold.1.gz \
    ./usr/share/doc/tarvenold/copyright \
    ./usr/share/doc/tarvenold/changelog.gz; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256 512; do
    path="./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
unexpected=$(grep -vE '^\./usr/(bin/tarvenold|share/(applications|metainfo|icons|doc/tarvenold|man/man1)(/.*)?)?/?$|^\./$|^\./usr/(bin|share|share/doc|share/man)/$' <<<"$contents" || true)
[[ -z "$unexpected" ]] || fail "the package holds more than the program needs: $unexpected"

dpkg-deb --extract "$deb" "$work/root"

# The entry, the metainfo and the icon as they lie in the package find each other.
entry=$work/root/usr/share/applications/$app_id.desktop
[[ "$(grep -m1 '^Exec=' "$entry")" == "Exec=tarvenold" ]] || fail "the entry does not start tarvenold"
icon=$(grep -m1 '^Icon=' "$entry" | cut -d= -f2)
[[ -f "$work/root/usr/share/icons/hicolor/48x48/apps/$icon.png" ]] ||
    fail "the entry's icon $icon is not in the package"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$work/root/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not launch $app_id.desktop"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net "$work/root" >/dev/null || fail "appstreamcli validate-tree"
fi

# One version, set in CMakeLists.txt's project(), in the package, the metainfo's release,
# the manual page and the changelog (the window's texts take it from the same place).
[[ "$(dpkg-deb --field "$deb" Version)" == "$version" ]] || fail "the package is not version $version"
grep -qF "<release version=\"$version\"" "$work/root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo's release is not $version"
zcat "$work/root/usr/share/man/man1/tarvenold.1.gz" | grep -q "^\.TH .*\"Tarvenold $version\"" ||
    fail "the manual page is not of version $version"
[[ "$(zcat "$work/root/usr/share/doc/tarvenold/changelog.gz" | head -1)" == "tarvenold ($version) "* ]] ||
    fail "the changelog's newest entry is not $version"

# The manual page reads cleanly: no warning from man or groff.
if command -v man >/dev/null && command -v groff >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man1/tarvenold.1.gz" 2>&1 >/dev/null || true)
    [[ -z "$warnings" ]] || fail "man --warnings: $warnings"
fi

# Debian policy, as lintian sees it: no error and no warning (information tags are listed).
if command -v lintian >/dev/null; then
    findings=$(lintian --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' || true)
    [[ -z "$findings" ]] || echo "lintian: $findings"
    grep -qE '^[EW]: ' <<<"$findings" && fail "lintian reports errors or warnings"
fi

# The packaged program starts and keeps running (it runs until its window is closed).
mkdir "$work/home"
status=0
(cd "$work/home" && QT_QPA_PLATFORM=offscreen timeout 3 "$work/root/usr/bin/tarvenold") || status=$?
[[ $status -eq 124 ]] || fail "the packaged program ended with status $status instead of running"

exit $((failures > 0))
