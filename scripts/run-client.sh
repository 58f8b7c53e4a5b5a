#!/usr/bin/env bash
# Installs what the client needs, builds only the client (and, without a
# display, the screenshot tool) and starts it. Without a display the client
# runs inside a virtual X server, and a screenshot of its first window is
# saved where the first line says.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
headless=
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=1
fi
korvel_targets=(korvelia)
[ -n "$headless" ] && korvel_targets+=(korvel_screenshot)
korvel_build xvfb xauth
if [ -n "$headless" ]; then
    shot="$build/korvelia-window.png"
    rm -f "$shot"
    echo "No display found: running the client under xvfb-run; its first window is saved to $shot"
    # The screenshot tool waits in the same virtual X server for the window.
    exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
        '"$1" --window "$2" 2>/dev/null & shift 2; exec "$@"' sh \
        "$build/tools/korvel_screenshot" "$shot" "$build/app/korvelia" "$@"
fi
exec "$build/app/korvelia" "$@"
