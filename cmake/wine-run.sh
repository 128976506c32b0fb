#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh --prefix DIR [--dpi N] PROGRAM [ARGS...]
# wine-run.sh --prefix DIR --stop ends the Wine server and the virtual display of that prefix.
# Uses a private Wine prefix (made on first use, with the dialog fonts of cmake/wine-fonts.sh),
# keeps Wine quiet and quick to start, and starts a virtual X display when there is no DISPLAY.
# --dpi sets the prefix's display scaling (Wine's LogPixels: 96 is 100 %, 144 is 150 %); a
# prefix keeps the scaling it was last given, 96 when never given. The program's exit code is
# passed on.
set -u

prefix=""
dpi=""
if [ "${1:-}" = "--prefix" ]; then prefix=$2; shift 2; fi
if [ "${1:-}" = "--dpi" ]; then dpi=$2; shift 2; fi
[ -n "$prefix" ] || { echo "wine-run.sh: --prefix DIR is required" >&2; exit 2; }
[ $# -ge 1 ] || { echo "wine-run.sh: no program given" >&2; exit 2; }

if [ "$1" = "--stop" ]; then
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  if [ -f "$prefix.xvfb-pid" ]; then kill "$(cat "$prefix.xvfb-pid")" 2>/dev/null || true; rm -f "$prefix.xvfb-pid"; fi
  rm -f "$prefix.display"
  exit 0
fi

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# ZORBAX_WINE_DLL_OVERRIDES adds a caller's own overrides, e.g. "winmm=n,b" to load a library
# found on disk before Wine's own, as Windows does; programs the program starts inherit them.
export WINEDLLOVERRIDES="mscoree,mshtml=${ZORBAX_WINE_DLL_OVERRIDES:+;$ZORBAX_WINE_DLL_OVERRIDES}"
mkdir -p "$(dirname "$prefix")"

# One virtual display per build folder, shared by every test program; started once.
start_virtual_display() {
  local number=${ZORBAX_XVFB_DISPLAY:-}
  if [ -z "$number" ]; then
    number=$(( 50 + $(printf '%s' "$prefix" | cksum | cut -d' ' -f1) % 400 ))
  fi
  export DISPLAY=":$number"
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    # 9>&-: the display must not hold the prefix lock, or the next program would wait forever.
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 9>&- &
    echo $! > "$prefix.xvfb-pid"
    for _ in $(seq 1 100); do
      xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break
      sleep 0.1
    done
  fi
}

{
  flock 9
  virtual=0
  if [ -z "${DISPLAY:-}" ]; then start_virtual_display; virtual=1; fi
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # The template font mapped as Windows maps it; once per prefix (also for older prefixes).
  if [ ! -f "$prefix/.dialog-fonts" ]; then
    "$(dirname "$0")/wine-fonts.sh" "$prefix" 9>&-
    touch "$prefix/.dialog-fonts"
  fi
  if [ -n "$dpi" ] && [ "$(cat "$prefix/.dpi" 2>/dev/null || echo 96)" != "$dpi" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 9>&-
    echo "$dpi" > "$prefix/.dpi"
  fi
  # On the virtual display, windows open in Wine's virtual desktop: they get frames and captions
  # without a window manager, and showing or ending a dialog does not wait for one (about 2 s
  # each without). On a real display they are windows of the desktop itself.
  if [ $virtual = 1 ] && [ ! -f "$prefix/.virtual-desktop" ]; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Zorbax /f >/dev/null 2>&1 9>&-
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Zorbax /d 1280x1024 /f >/dev/null 2>&1 9>&-
    touch "$prefix/.virtual-desktop"
  elif [ $virtual = 0 ] && [ -f "$prefix/.virtual-desktop" ]; then
    wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 9>&-
    rm -f "$prefix/.virtual-desktop"
  fi
  echo "${DISPLAY}" > "$prefix.display"
} 9>"$prefix.lock"
export DISPLAY=$(cat "$prefix.display")

# Keep the Wine server alive between test programs so that each starts quickly.
wineserver -p 30 >/dev/null 2>&1 || true
# The first program of a server session starts Wine's services, which outlive it holding its
# output; start them here with no output, so that a caller reading ours (ctest) is not held up.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
if [ -t 1 ]; then exec wine "$@"; fi

# Output read by another program (ctest) goes through a file, so that no Wine process that
# outlives the program can keep that reader waiting for the end of its output.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$@" >"$output" 2>&1
status=$?
cat "$output"
exit $status
