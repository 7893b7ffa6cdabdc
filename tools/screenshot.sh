#!/usr/bin/env bash
# Runs the game on a virtual display (Xvfb, software OpenGL) and saves its last frame as PNG.
#
#   tools/screenshot.sh PETSHOP OUT.png [petshop options...]
#
# Without options it shows the render test scene for 60 frames at 1280x720.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 PETSHOP OUT.png [petshop options...]" >&2
  exit 2
fi
bin=$1
out=$2
shift 2
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--scene RenderTest --frames 60)

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "screenshot: Xvfb is not installed (run: bash tools/install-deps.sh)" >&2
  exit 3
fi

tmp=$(mktemp -d)
cleanup() {
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the pipe, so parallel runs do
# not race for one.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xpid=$!
display=""
if ! read -r -t 10 display <"$tmp/display" || [ -z "$display" ]; then
  echo "screenshot: Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 3
fi

DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 \
  "$bin" "${args[@]}" --screenshot "$out"
