#!/usr/bin/env bash
# virtual_display.sh XVFB COMMAND...: runs the command on a virtual display of its own. Xvfb picks a free
# display number itself (-displayfd), so runs that start at the same moment (other checkouts on the
# machine included) never share one, and none loses its display when another's server goes away.
set -euo pipefail
xvfb=$1
shift
fifo=$(mktemp -u "${TMPDIR:-/tmp}/quennel-display.XXXXXX")
mkfifo "$fifo"
"$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
if ! read -r display <"$fifo"; then
    echo "virtual_display.sh: $xvfb did not start" >&2
    exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
