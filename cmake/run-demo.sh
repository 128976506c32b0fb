#!/usr/bin/env bash
# Starts setup.exe under Wine on a demo game folder: run-demo.sh BUILD_DIR
# The folder, build/demo, holds setup.exe, the stand-in game as zorbax.exe (it shows how it was
# started in a message box) and, unless one is there from an earlier run, a zorbax.cfg with game
# entries that the tool does not own. Remove build/demo to start over.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run-demo.sh BUILD_DIR}" && pwd)
prefix=$build/wineprefix
demo=$root/build/demo

mkdir -p "$demo"
cp "$build/app/setup.exe" "$demo/setup.exe"
cp "$build/tests/fixtures/zorbax.exe" "$demo/zorbax.exe"
if [ ! -e "$demo/zorbax.cfg" ]; then
  cat >"$demo/zorbax.cfg" <<'CFG'
[Screen Setup]
Shadows = 1
Detail = 2
ScreenWidth = 800
ScreenHeight = 600

[Sound Setup]
MusicVolume = 180

[Multiplayer]
PlayerName = "Rook"
Color = 3
CFG
fi

cd "$demo"
export ZORBAX_DEMO_GAME=1
echo "Demo game folder: $demo"
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/cmake/wine-run.sh" --prefix "$prefix" setup.exe
fi
echo "No display (DISPLAY is not set): running on a virtual display (Xvfb), in Wine's virtual"
echo "desktop so that the dialogs have their frames and captions. Nothing is shown on this"
echo "screen; stop it with Ctrl+C, or see the dialogs with 'make screenshots'."
exec "$root/cmake/wine-run.sh" --prefix "$prefix" explorer /desktop=Zorbax,1280x1024 setup.exe
