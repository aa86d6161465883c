#!/usr/bin/env bash
# with_private_xvfb.sh COMMAND...: runs COMMAND with DISPLAY set to a private
# Xvfb server on a display number the server picks itself (-displayfd: the
# first free one, never a fixed number), and stops the server afterwards.
set -euo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

# The server writes its display number once it accepts connections.
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
display=$(tr -d ' \n' < "$work/display")
[ -n "$display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }

DISPLAY=":$display" "$@"
