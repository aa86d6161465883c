#!/usr/bin/env bash
# editor_screenshot.sh HOST BUNDLE OUT.png [HOST OPTIONS...]: starts a private Xvfb server, has
# the host open the plug-in's editor in a window and save a picture of it, and
# checks that a real PNG of a plausible size came out.
set -euo pipefail
host=$1 bundle=$2 png=$3
shift 3
work=$(mktemp -d)
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# JUCE programs without DISPLAY fall back to ":0", so a private server there would
# capture every GUI test running at the same time (and kill it when it stops).
# Take the first free display from 90 up; the lock file names the server that won it.
display=""
for n in $(seq 90 189); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -S "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ "$(tr -d ' \n' < "/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
        display=":$n"
        break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
done
if [ -z "$display" ]; then echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; fi
export DISPLAY="$display"

rm -f "$png"
"$host" "$bundle" --screenshot "$png" "$@" | tee "$work/host.txt"

# A window the plug-in never painted comes out in one or two flat colours.
colours=$(sed -n 's/.* \([0-9]*\) colours).*/\1/p' "$work/host.txt")
[ -n "$colours" ] && [ "$colours" -ge 8 ] || { echo "FAIL: the editor picture has ${colours:-no} colours"; exit 1; }

# A PNG starts with its 8-byte signature; the IHDR chunk then gives width and height.
signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
[ "$signature" = "89504e470d0a1a0a" ] || { echo "FAIL: $png is not a PNG"; exit 1; }
width=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
height=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
echo "editor picture: ${width} x ${height}"
[ "$width" -ge 100 ] && [ "$height" -ge 50 ] || { echo "FAIL: implausible editor size"; exit 1; }
