#!/bin/sh
# Runs one test executable with a HOME, TMPDIR and runtime folder of its own
# and the offscreen platform, and removes them afterwards. Where the system
# allows it the test also gets an IPC namespace of its own, so that nothing
# it leaves in System V IPC outlives it or meets another test's.
set -u
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/korvel-test.XXXXXX") || exit 1
mkdir -p "$sandbox/home" "$sandbox/tmp" "$sandbox/run" &&
  chmod 700 "$sandbox/tmp" "$sandbox/run"
apart=
if unshare --ipc true >/dev/null 2>&1; then
  apart="unshare --ipc"
fi
HOME="$sandbox/home" TMPDIR="$sandbox/tmp" QT_QPA_PLATFORM=offscreen \
  XDG_RUNTIME_DIR="$sandbox/run" XDG_CONFIG_HOME="$sandbox/home/.config" \
  XDG_DATA_HOME="$sandbox/home/.local/share" \
  $apart "$@"
rc=$?
rm -rf "$sandbox"
exit $rc
