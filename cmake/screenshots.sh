#!/usr/bin/env bash
# Takes a screenshot of each dialog under Wine, at 100 % and at 150 % scaling:
# screenshots.sh BUILD_DIR
# Each dialog is shown on its own by dialog_preview on a virtual display (Xvfb), in Wine's
# virtual desktop so that it has its frame and caption; the screen is captured with
# ImageMagick's import and cut to the dialog's rectangle, into dialogs/screenshots/NAME.png
# (100 %, the prefix of the tests) and dialogs/screenshots/150/NAME.png (150 %, a prefix of its
# own at 144 DPI).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR}" && pwd)
preview=$build/tests/dialogs/dialog_preview.exe

# One line per dialog: the picture's name and the dialog's template number.
dialogs=(
  "main 100"
  "sound_video 103"
  "input_devices 113"
  "advanced_mouse 122"
  "select_key 135"
  "select_function 136"
)

# One line per scaling: Wine's DPI, the prefix and the folder of the pictures.
scalings=(
  "96 $build/wineprefix $root/dialogs/screenshots"
  "144 $build/wineprefix-150 $root/dialogs/screenshots/150"
)

[ -f "$preview" ] || { echo "screenshots.sh: $preview is missing; build the Windows flavour first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY   # always the virtual display, so the pictures do not depend on a desktop's theme

for scaling in "${scalings[@]}"; do
  read -r dpi prefix out <<<"$scaling"
  mkdir -p "$out"
  for entry in "${dialogs[@]}"; do
    read -r name template <<<"$entry"
    rect=$work/$name-$dpi.rect
    "$root/cmake/wine-run.sh" --prefix "$prefix" --dpi "$dpi" "$preview" "$template" "Z:$rect" 4000 &
    shown=$!
    for _ in $(seq 1 300); do [ -s "$rect" ] && break; sleep 0.1; done
    if [ ! -s "$rect" ]; then
      echo "screenshots.sh: dialog $template ($name) did not show at $dpi DPI" >&2
      wait "$shown" || true
      exit 1
    fi
    read -r x y width height <"$rect"
    import -display "$(cat "$prefix.display")" -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${width}x${height}+${x}+${y}" +repage "$out/$name.png"
    wait "$shown" || true
    echo "wrote ${out#"$root"/}/$name.png (${width}x${height})"
  done
  "$root/cmake/wine-run.sh" --prefix "$prefix" --stop
done
