#!/bin/sh
# Writes a manual page for a program from its own --help text, so the page
# says what the program says:
#
#     help_to_man.sh PROGRAM NAME VERSION OUTPUT
#
# The help is read in paragraphs (blank-line separated). "Usage: ..." becomes
# SYNOPSIS; a paragraph headed "Label:" on a line of its own becomes section
# LABEL with its lines kept as they are (option and command tables);
# "Label: text" becomes section LABEL with the text; other paragraphs make
# the DESCRIPTION, whose first sentence (which may span lines) also names the
# page.
set -eu
program=$1 name=$2 version=$3 output=$4

"$program" --help | awk -v name="$name" -v version="$version" '
function esc(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.\047]/) s = "\\&" s
    return s
}
function add(line) { body = body line "\n" }
# Adds lines from..NF of the paragraph; strip < 0 drops their leading
# blanks, strip > 0 at most that many spaces.
function lines(from, strip,    i, l, n) {
    for (i = from; i <= NF; i++) {
        l = $i
        if (strip < 0) sub(/^[ \t]+/, "", l)
        for (n = 0; n < strip && substr(l, 1, 1) == " "; n++) l = substr(l, 2)
        add(esc(l))
    }
}
BEGIN { RS = ""; FS = "\n" }
{
    label = ""; rest = ""
    if (match($1, /^[A-Z][A-Za-z ]*:/)) {
        label = substr($1, 1, RLENGTH - 1)
        indent = RLENGTH + 1
        rest = substr($1, RLENGTH + 1)
        sub(/^[ \t]+/, "", rest)
    }
    if (label == "Usage") {
        # Later lines keep their indentation beyond the width of "Usage: ".
        add(".SH SYNOPSIS"); add(".nf"); add(esc(rest)); lines(2, indent); add(".fi")
    } else if (label != "" && rest == "") {
        add(".SH " toupper(label)); add(".nf"); lines(2, 0); add(".fi")
    } else if (label != "") {
        add(".SH " toupper(label)); add(esc(rest)); lines(2, -1)
    } else {
        if (summary == "") {
            summary = $0
            gsub(/\n/, " ", summary)
            sub(/\. .*$/, "", summary)
            sub(/\.$/, "", summary)
            summary = tolower(substr(summary, 1, 1)) substr(summary, 2)
            add(".SH DESCRIPTION")
        } else {
            add(".PP")
        }
        lines(1, -1)
    }
}
END {
    if (summary == "") summary = name
    printf ".TH %s 1 \"\" \"%s %s\" \"User Commands\"\n", esc(toupper(name)), esc(name), esc(version)
    printf ".SH NAME\n%s \\- %s\n", esc(name), esc(summary)
    printf "%s", body
}' > "$output.tmp"
mv "$output.tmp" "$output"
