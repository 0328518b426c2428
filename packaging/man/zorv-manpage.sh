#!/bin/sh
# Writes the zorv(1) man page from the tool's own usage texts: help2man turns
# `zorv --help` and `zorv --version` into the page, and each command's
# `zorv COMMAND --help`, as printed, becomes a section of its own.
#   zorv-manpage.sh TOOL OUT.1
set -eu
tool=$1
out=$2
include="$out.h2m"

# roff needs backslashes doubled and no control character at a line start.
roff_text() {
  sed -e 's/\\/\\e/g' -e 's/^\([.'\'']\)/\\\&\1/'
}

commands=$("$tool" --help | sed -n '/^Commands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
{
  echo "[COMMANDS]"
  for command in $commands; do
    echo ".SS \"zorv $command\""
    echo ".nf"
    "$tool" "$command" --help | roff_text
    echo ".fi"
  done
  echo "[SEE ALSO]"
  echo "The README of the Zorv sources, and python3 \\-m zorv.report \\-\\-help."
} >"$include"

help2man --no-info --no-discard-stderr --section=1 \
  --name="quality measures for 8-bit grayscale fingerprint images" \
  --include="$include" --output="$out" "$tool"
rm -f "$include"
