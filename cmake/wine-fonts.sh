#!/usr/bin/env bash
# Gives a Wine prefix the fonts the dialogs are drawn with on Windows: wine-fonts.sh PREFIX
# (run by wine-run.sh when it makes a prefix, with WINEPREFIX set and the prefix booted).
#
# The templates ask for "Helv" 8 and "MS Sans Serif" 8. Windows maps "Helv" to "MS Sans Serif"
# through the FontSubstitutes key, and "MS Sans Serif" is its bitmap font (sserife.fon at 96
# DPI, sseriff.fon at higher DPI). Debian's fonts-wine ships Wine's own bitmap fonts with the
# same metrics, but Wine here does not find them where the package installs them; without
# them the dialogs fall back to a wider TrueType font (labels are cut, button texts touch the
# edges) and the caption buttons lack their Marlett symbols. So: copy the .fon and .ttf fonts
# into the prefix's Fonts folder and set the "Helv" substitute.
set -eu
prefix=${1:?usage: wine-fonts.sh PREFIX}
fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts"
cp -n /usr/share/wine/fonts/*.fon /usr/share/wine/fonts/*.ttf "$fonts/"
WINEPREFIX=$prefix wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v Helv /d 'MS Sans Serif' /f >/dev/null 2>&1
