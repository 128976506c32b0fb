#!/usr/bin/env bash
# Puts Wine's own fonts (Debian's fonts-wine) into the Fonts folder of a Wine prefix:
# wine-fonts.sh PREFIX. Wine here does not find them where the package installs them; without
# them the caption buttons lack their Marlett symbols and the dialog fonts fall back to others.
# Makes the prefix first when it does not exist yet.
set -eu
prefix=${1:?usage: wine-fonts.sh PREFIX}
fonts=$prefix/drive_c/windows/Fonts
if [ ! -d "$fonts" ]; then
  (unset DISPLAY; "$(dirname "$0")/wine-run.sh" --prefix "$prefix" cmd.exe /c exit) >/dev/null 2>&1 || true
fi
mkdir -p "$fonts"
cp -n /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
