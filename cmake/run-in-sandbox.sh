#!/bin/sh
# Runs one test executable with a HOME and TMPDIR of its own and the
# offscreen platform, and removes them afterwards.
set -u
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/korvel-test.XXXXXX") || exit 1
mkdir -p "$sandbox/home" "$sandbox/tmp" && chmod 700 "$sandbox/tmp"
HOME="$sandbox/home" TMPDIR="$sandbox/tmp" QT_QPA_PLATFORM=offscreen \
  XDG_RUNTIME_DIR="$sandbox/tmp" XDG_CONFIG_HOME="$sandbox/home/.config" \
  XDG_DATA_HOME="$sandbox/home/.local/share" \
  "$@"
rc=$?
rm -rf "$sandbox"
exit $rc
