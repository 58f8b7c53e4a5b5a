#!/usr/bin/env bash
# Installs what the client needs, builds it and starts it. Without a display
# the client runs inside a virtual X server.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
korvel_build xvfb xauth
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running the client under xvfb-run."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/app/korvelia" "$@"
fi
exec "$build/app/korvelia" "$@"
