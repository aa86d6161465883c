#!/usr/bin/env bash
# editor_screenshot.sh HOST BUNDLE OUT.png: starts a private Xvfb server, has
# the host open the plug-in's editor in a window and save a picture of it, and
# checks that a real PNG of a plausible size came out.
set -euo pipefail
host=$1 bundle=$2 png=$3
work=$(mktemp -d)
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# -displayfd lets the server pick a free display number, so parallel runs never clash.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; fi
export DISPLAY=":$(head -n1 "$work/display")"

rm -f "$png"
"$host" "$bundle" --screenshot "$png"

# A PNG starts with its 8-byte signature; the IHDR chunk then gives width and height.
signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
[ "$signature" = "89504e470d0a1a0a" ] || { echo "FAIL: $png is not a PNG"; exit 1; }
width=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
height=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
echo "editor picture: ${width} x ${height}"
[ "$width" -ge 100 ] && [ "$height" -ge 50 ] || { echo "FAIL: implausible editor size"; exit 1; }
