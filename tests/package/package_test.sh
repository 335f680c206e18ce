#!/usr/bin/env bash
# Makes the Debian package of a build and checks it, leaving the machine's
# installed packages as they are:
#
#     package_test.sh BUILD_DIR VERSION "PROGRAM;PROGRAM..." "ICON_SIZE;..."
#
# - cpack makes rookvale-editor_VERSION_ARCH.deb; its control fields name the
#   version, a maintainer and a description, and its dependencies include the
#   package of every library that a program links;
# - dpkg-deb -c lists the programs, the desktop entry, the AppStream
#   metadata, the icons, the manual pages and Debian's copyright and
#   changelog, and nothing outside /usr;
# - lintian finds no error and no warning;
# - apt-get install --simulate resolves every dependency;
# - unpacked with dpkg -x: the metadata passes appstreamcli validate-tree and
#   holds a summary, a description, the launchable desktop entry, a
#   screenshot, the content rating and this release; the programs run.
set -euo pipefail
build=$1 version=$2
IFS=';' read -r -a programs <<<"$3"
IFS=';' read -r -a icon_sizes <<<"$4"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb="$work/out/rookvale-editor_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: cpack made no $(basename "$deb"): $(ls "$work/out")" >&2; exit 1; }

# Control fields.
[ "$(dpkg-deb -f "$deb" Package)" = rookvale-editor ] || fail "the package is not named rookvale-editor"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[[ "$(dpkg-deb -f "$deb" Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "no maintainer with an address"
description=$(dpkg-deb -f "$deb" Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description: $description"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')

# Files.
listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
expected=(/usr/share/applications/rookvale-editor.desktop
          /usr/share/doc/rookvale-editor/copyright /usr/share/doc/rookvale-editor/changelog.gz
          /usr/share/bash-completion/completions/rookvale-mods)
for program in "${programs[@]}"; do
  expected+=("/usr/bin/$program" "/usr/share/man/man1/$program.1.gz")
done
for size in "${icon_sizes[@]}"; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/rookvale-editor.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$listing" || fail "the package lacks $file"
done
metainfo=$(grep -x '/usr/share/metainfo/[^/]*\.metainfo\.xml' <<<"$listing" || true)
[ "$(wc -w <<<"$metainfo")" -eq 1 ] || fail "not one AppStream metadata file in share/metainfo: $metainfo"
outside=$(grep -v '^/usr/' <<<"$listing" | grep -vx '/' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# lintian, as Debian's archive checks a package.
if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
  fail "lintian: $report"
fi

# The dependencies resolve, in a simulation only.
if ! report=$(apt-get install --simulate "$deb" 2>&1); then
  fail "apt-get cannot install the package: $report"
elif ! grep -q '^Inst rookvale-editor \|rookvale-editor is already the newest version' <<<"$report"; then
  fail "apt-get would not install the package: $report"
fi

# Unpacked.
root="$work/root"
dpkg -x "$deb" "$root"
# The package holding a file, under any of its names (/lib is /usr/lib).
owner_of() {
  local name found
  for name in "$1" "/usr$1" "${1#/usr}" "$(realpath "$1")"; do
    if found=$(dpkg -S "$name" 2>/dev/null); then
      found=${found%%$'\n'*}
      echo "${found%%:*}"
      return
    fi
  done
}
for program in "${programs[@]}"; do
  # Each library a program links comes from a package that the package
  # depends on (the C library's loader aside).
  while read -r library; do
    path=$(ldd "$root/usr/bin/$program" | awk -v lib="$library" '$1 == lib { print $3 }')
    [ -n "$path" ] && [ "$path" != "not" ] || { fail "$program: $library not found"; continue; }
    owner=$(owner_of "$path")
    [ -n "$owner" ] || { fail "$program: no package holds $path"; continue; }
    grep -qx "$owner" <<<"$depends" || fail "$program links $library of $owner, which the package does not depend on"
  done < <(readelf -d "$root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux')
done

if [ -n "$metainfo" ]; then
  report=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $report"
  xml=$(cat "$root$metainfo")
  for element in '<summary>[^<]' '<description>' '<p>[^<]' \
                 '<launchable type="desktop-id">rookvale-editor.desktop</launchable>' \
                 '<screenshot type="default">' '<image>https://[^<]*</image>' '<content_rating type="oars-1.1"' \
                 "<release version=\"$version\" date=\"[0-9-]*\""; do
    grep -q -- "$element" <<<"$xml" || fail "the metadata lacks $element"
  done
fi

# The programs run from where dpkg put them, each in a home of its own.
home="$work/home"
mkdir -m 700 "$home"
run() { env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" "$@"; }
for program in rookvale-mods rookvale-workshop; do
  [[ " ${programs[*]} " == *" $program "* ]] || continue
  answer=$(run "$root/usr/bin/$program" --version 2>&1) || fail "$program --version fails: $answer"
  [ "$answer" = "$program $version" ] || fail "$program --version says \"$answer\", not \"$program $version\""
done
name=$(run "$root/usr/bin/rookvale-mods" new 2>"$work/new.log") || fail "rookvale-mods new fails: $(cat "$work/new.log")"
run "$root/usr/bin/rookvale-mods" list | grep -qF "$name" || fail "rookvale-mods list lacks the new mod $name"
# The editor keeps its window open until it is closed: still running after
# a few seconds means that it started.
status=0
run QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/rookvale-editor" >"$work/editor.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "rookvale-editor ended with status $status: $(cat "$work/editor.log")"

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb") made and checked"
