#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a packager would, and checks
# what lands there:
#
#     install_test.sh BUILD_DIR "PROGRAM;PROGRAM..."
#
# - every program in bin/, and the installed rookvale-mods runs;
# - the editor's desktop entry passes desktop-file-validate, starts a program
#   that was installed and names an icon that the hicolor theme holds at the
#   usual sizes, each PNG as large as its folder says;
# - each program's gzipped manual page renders without warnings; those of
#   rookvale-mods and rookvale-workshop list every option and command that
#   the installed program's --help lists.
set -euo pipefail
build=$1
IFS=';' read -r -a programs <<<"$2"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in "${programs[@]}"; do
  [ -f "$prefix/bin/$program" ] && [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
"$prefix/bin/rookvale-mods" --version >/dev/null || fail "the installed rookvale-mods does not run"

# A PNG's width and height, from its header.
png_size() {
  local bytes
  read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

if [[ " ${programs[*]} " == *" rookvale-editor "* ]]; then
  entry="$prefix/share/applications/rookvale-editor.desktop"
  if [ ! -f "$entry" ]; then
    fail "no desktop entry in share/applications"
  else
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the entry: $report"
    [ -z "$report" ] || fail "desktop-file-validate warns: $report"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line names no installed program"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -n "$icon" ] || fail "the entry names no icon"
    for size in 16 24 32 48 64 128 256; do
      [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}x${size} icon"
    done
    shopt -s nullglob
    for png in "$prefix"/share/icons/hicolor/*/apps/"$icon".png; do
      folder=$(basename "$(dirname "$(dirname "$png")")")
      [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
      [ "$(png_size "$png")" = "$folder" ] || fail "$png is $(png_size "$png") pixels, not $folder"
    done
  fi
fi

# Every program has a gzipped manual page; those of the command-line
# programs are made from their --help and must list all it lists.
for program in "${programs[@]}"; do
  page="$prefix/share/man/man1/$program.1.gz"
  if [ ! -f "$page" ]; then
    fail "no manual page share/man/man1/$program.1.gz"
    continue
  fi
  warnings=$(zcat "$page" | groff -man -Tascii -ww -z 2>&1)
  [ -z "$warnings" ] || fail "the manual page of $program renders with warnings: $warnings"
  rendered=$(zcat "$page" | groff -man -Tascii -P-cbou 2>/dev/null | tr -s ' ')
  grep -q '^NAME$' <<<"$rendered" || fail "the manual page of $program has no NAME section"
  [ "$program" != rookvale-editor ] || continue
  # Each option and command line of --help (the indented lines).
  while IFS= read -r line; do
    squeezed=$(tr -s ' ' <<<"$line")
    grep -qF -- "$squeezed" <<<"$rendered" || fail "the manual page of $program lacks: $line"
  done < <("$prefix/bin/$program" --help | grep '^  ')
done

# Bash completes the commands, the keys of set and the mods' names of rookvale-mods.
completion="$prefix/share/bash-completion/completions/rookvale-mods"
if [ ! -f "$completion" ]; then
  fail "no bash completion share/bash-completion/completions/rookvale-mods"
elif [ -x "$prefix/bin/rookvale-mods" ]; then
  complete_words() {
    PATH="$prefix/bin:$PATH" bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
                                     _rookvale_mods; echo "${COMPREPLY[*]}"' _ "$completion" "$@"
  }
  mods=$(mktemp -d)
  mkdir "$mods/Plume"
  [ "$(complete_words rookvale-mods li)" = list ] || fail "bash completes 'li' as '$(complete_words rookvale-mods li)'"
  [ "$(complete_words rookvale-mods set Plume mp_sp)" = mp_speed= ] ||
    fail "bash completes the key 'mp_sp' as '$(complete_words rookvale-mods set Plume mp_sp)'"
  [ "$(complete_words rookvale-mods --mods-dir "$mods" show Pl)" = Plume ] ||
    fail "bash completes the mod name 'Pl' as '$(complete_words rookvale-mods --mods-dir "$mods" show Pl)'"
  rm -rf "$mods"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed and checked in $prefix"
