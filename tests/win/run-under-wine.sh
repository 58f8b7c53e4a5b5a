#!/bin/sh
# run-under-wine.sh WINE WINESERVER PREFIX PROGRAM
#
# Runs a Windows test program under the emulator in a prefix of its own inside
# the build folder. The prefix is made once (the first start takes a while)
# and reused; a prefix whose set-up did not finish is made again.
set -u
wine=$1 server=$2 prefix=$3 program=$4
state=$(dirname "$prefix")
case "$prefix" in
/*/wine/prefix) ;;
*) echo "run-under-wine.sh: unexpected prefix $prefix"; exit 1 ;;
esac

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
# No installers for add-ons the tests do not use, and no display.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The emulator links the user's folders into the prefix: keep them here.
export HOME="$state/home"
mkdir -p "$HOME"

if [ ! -f "$prefix/.korvel-ready" ]; then
    echo "Making the emulator's prefix in $prefix (once)."
    rm -rf "$prefix"
    "$wine" wineboot --init || { echo "wineboot failed"; exit 1; }
    "$server" -w
    touch "$prefix/.korvel-ready"
fi

# Links put at a path as another program could plant them; the emulated
# system cannot make them itself.
links="$prefix/drive_c/korvel-links"
rm -rf "$links"
mkdir -p "$links"
printf 'keep me\n' >"$links/target.txt"
ln -s "$links/absent-target" "$links/dangling (1)"
ln -s "$links/target.txt" "$links/to-file (2)"
export KORVEL_DANGLING_LINK='C:\korvel-links\dangling (1)'
export KORVEL_LINK_TO_FILE='C:\korvel-links\to-file (2)'
export KORVEL_LINK_TARGET='C:\korvel-links\target.txt'

# The server ends as soon as the last program has, not seconds later.
"$server" -p0
"$wine" "$program"
rc=$?
[ -e "$links/absent-target" ] && { echo "FAIL: a dangling link was followed"; rc=1; }
rm -rf "$links"
# Leave nothing running: the server ends a few seconds after its last client.
"$server" -w
exit $rc
