#!/usr/bin/env bash
# Measures setup.exe's start-up under Wine against a bare dialog program: measure-startup.sh BUILD_DIR [RUNS]
# Builds setup.exe, the bare dialog program (plain, and importing the multimedia library as
# setup.exe once did) and the timer (tests/startup), then starts each RUNS times (default 40) in
# turns in one run, and prints the times until the dialog shows and until the program has ended
# after being told to close, each against the plain bare program.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: measure-startup.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-40}

cmake --build "$build" --target setup bare_dialog bare_dialog_winmm startup_timer >/dev/null
"$root/cmake/wine-run.sh" --prefix "$build/wineprefix" "$build/tests/startup/startup_timer.exe" "$runs" \
  "Z:$build/app/setup.exe" "Z:$build/tests/startup/bare_dialog_winmm.exe" "Z:$build/tests/startup/bare_dialog.exe" |
  grep -v '^ALSA lib'
