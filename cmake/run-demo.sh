#!/usr/bin/env bash
# Starts setup.exe under Wine on a demo game folder: run-demo.sh BUILD_DIR [DEMO_DIR PREFIX]
# The folder, build/demo unless given, holds setup.exe, the stand-in game as zorbax.exe (it shows
# how it was started in a message box) and, unless one is there from an earlier run, a zorbax.cfg
# with game entries that the tool does not own. Remove build/demo to start over. The demo has a
# Wine prefix of its own, BUILD_DIR/wineprefix-demo unless given, so that ending it never touches
# the tests' Wine. One run at a time per folder: a second one says so and starts nothing.
# With no DISPLAY, the tool runs on a virtual display offered over VNC on the loopback address,
# behind a password made for the run and printed only here, and the run stays until the tool
# ends; Ctrl+C ends it and everything it started.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run-demo.sh BUILD_DIR [DEMO_DIR PREFIX]}" && pwd)
demo=${2:-$root/build/demo}
prefix=${3:-$build/wineprefix-demo}

# The lock is held as long as this script runs; 8>&- keeps it from every program started here,
# so that nothing left behind could hold it. It says who holds it, for a second run to tell.
lock=$demo.lock
mkdir -p "$demo"
exec 8>>"$lock"
if ! flock -n 8; then
  echo "make run is already running on $demo ($(cat "$lock")): use that one, or stop it" >&2
  echo "(Ctrl+C where it runs) before starting another." >&2
  exit 1
fi
echo "pid $$" >"$lock"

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
export WINEPREFIX=$prefix   # also marks every process of the run, Xvfb and x11vnc included
echo "Demo game folder: $demo"
if [ -n "${DISPLAY:-}" ]; then
  "$root/cmake/wine-run.sh" --prefix "$prefix" setup.exe 8>&-
  exit
fi

# No display: setup.exe runs on wine-run.sh's virtual display, in Wine's virtual desktop (frames
# and captions without a window manager). It runs in a process group of its own (not a group
# leader, setsid runs it in place: its pid is the group's), so that an end can take all of it,
# even a Wine prefix or a display still being made.
work=$(mktemp -d)
setup=""
vnc=""
cleanup() {
  set +e
  trap '' INT   # a second Ctrl+C does not cut the cleanup short
  [ -n "$setup" ] && kill -TERM -- "-$setup" 2>/dev/null
  [ -n "$vnc" ] && kill "$vnc" 2>/dev/null
  # Wine's server of the prefix with every program in it, and the virtual display it started.
  "$root/cmake/wine-run.sh" --prefix "$prefix" --stop 8>&-
  [ -n "$setup" ] && { kill -KILL -- "-$setup" 2>/dev/null; wait "$setup" 2>/dev/null; }
  [ -n "$vnc" ] && wait "$vnc" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo; echo "Stopping: setup.exe, Wine and the virtual display of this run."; exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

echo "No display (DISPLAY is not set): setup.exe runs on a virtual display, seen over VNC."
echo "Starting them (the first run also makes the demo's Wine prefix: a minute or so) ..."
rm -f "$prefix.display"
setsid "$root/cmake/wine-run.sh" --prefix "$prefix" setup.exe 8>&- &
setup=$!

# The VNC server, once wine-run.sh has the display up: loopback only, so that only this
# machine, or an SSH tunnel to it, reaches it; the first free port from 5900. Loopback is not
# private: every user of the machine reaches it too, so a viewer must give a password, new for
# each run and shown only to whoever started it. Classic VNC authentication reads 8 characters
# at most: 8 random letters and digits (none that look alike), about 47 bits. x11vnc reads it
# from a file only this user can read (mode 600 in the run's own folder, itself 700), removed
# when the run ends; the shell's own printf writes it, so it is on no command line.
while [ ! -s "$prefix.display" ] && kill -0 "$setup" 2>/dev/null; do sleep 0.2; done
if [ -s "$prefix.display" ]; then
  display=$(cat "$prefix.display")
  password=$(LC_ALL=C tr -dc 'A-HJ-NP-Za-km-z2-9' </dev/urandom | head -c 8)
  passwd=$work/vnc.passwd
  : >"$work/vnc.out"
  if (umask 077 && printf '%s\n' "$password" >"$passwd") && chmod 600 "$passwd"; then
    x11vnc -display "$display" -localhost -autoport 5900 -forever -shared -passwdfile "$passwd" \
      >"$work/vnc.out" 2>"$work/vnc.log" </dev/null 8>&- &
    vnc=$!
    for _ in $(seq 1 150); do
      grep -q '^PORT=' "$work/vnc.out" 2>/dev/null || ! kill -0 "$vnc" 2>/dev/null && break
      sleep 0.2
    done
  fi
  port=$(sed -n 's/^PORT=//p' "$work/vnc.out")
  if [ -n "$port" ]; then
    # The lock can be read by anyone: the port, never the password.
    echo "pid $$, shown over VNC on 127.0.0.1:$port" >"$lock"
    cat <<MSG
The virtual display (Xvfb $display) is shown over VNC on 127.0.0.1:$port of this machine
(loopback only). To see and use setup.exe from your own computer, keep a tunnel to it open
and point a VNC viewer at localhost:$port:
    ssh -N -L $port:127.0.0.1:$port $(id -un)@$(uname -n)
(On this machine itself, a viewer reaches 127.0.0.1:$port directly.)
VNC password for this run: $password
(A new one each run; keep it to yourself: any user of this machine can reach the port.)
This waits until setup.exe ends, and the game it starts; Ctrl+C ends it and all it started.
MSG
  else
    echo "No display, and the VNC server did not start, so the tool cannot be seen:" >&2
    tail -5 "$work/vnc.log" >&2
    echo "setup.exe runs on the virtual display $display; Ctrl+C ends it." >&2
  fi
fi

status=0
wait "$setup" || status=$?

# "Save and Run Zorbax" leaves the game running after setup.exe: wait for it too, since it is
# seen nowhere else. The run's programs are the Wine processes of the prefix that are not Wine's
# own (those run from C:\windows).
programs_running() {
  local environ dir
  for environ in $(grep -lsxzF "WINEPREFIX=$prefix" /proc/[0-9]*/environ); do
    dir=${environ%/environ}
    case $(readlink "$dir/exe") in */wine64|*/wine|*/wine64-preloader|*/wine-preloader) ;; *) continue ;; esac
    case $(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null) in 'C:\windows\'* | '') continue ;; esac
    return 0
  done
  return 1
}
if programs_running; then
  echo "setup.exe ended (exit code $status); the game it started is still open, waiting for it."
  while programs_running; do sleep 1; done
fi
echo "setup.exe ended (exit code $status)."
exit "$status"
