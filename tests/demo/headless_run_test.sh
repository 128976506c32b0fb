#!/usr/bin/env bash
# make run without a display: headless_run_test.sh SOURCE_ROOT BUILD_DIR
# Starts cmake/run-demo.sh with DISPLAY unset, in a demo folder of its own and the prefix
# BUILD_DIR/wineprefix-demo-test, in a process group of its own as a terminal runs a command.
# While it runs, its VNC server answers on the loopback address only, without a password, with
# the virtual display, and a second run on the folder refuses. Ctrl+C (SIGINT to the group) ends
# it; a run started again after that ends when setup.exe ends, with its exit code. Each time,
# nothing of the prefix is left running: setup.exe, Wine's server and services, Xvfb, x11vnc
# (every process of the run has the prefix in its environment).
set -u
set -m   # each background run in a process group of its own
root=$(cd "${1:?usage: headless_run_test.sh SOURCE_ROOT BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: headless_run_test.sh SOURCE_ROOT BUILD_DIR}" && pwd)
prefix=$build/wineprefix-demo-test
work=$(mktemp -d /tmp/zorbax-demo-run.XXXXXX)
demo=$work/demo
unset DISPLAY ZORBAX_XVFB_DISPLAY
run=""

prefix_pids() { grep -lsxzF "WINEPREFIX=$prefix" /proc/[0-9]*/environ | cut -d/ -f3; }
setup_pids() {
  local pid
  for pid in $(prefix_pids); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q '^setup\.exe' && echo "$pid"
  done
}

# Whatever happens, this test leaves nothing of its own prefix behind (and touches nothing else).
cleanup() {
  [ -n "$run" ] && kill -KILL -- "-$run" 2>/dev/null
  "$root/cmake/wine-run.sh" --prefix "$prefix" --stop
  for pid in $(prefix_pids); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
fail() { echo "FAIL $*"; failed=1; }
ok() { echo "ok   $*"; }

# Starts a run in the background and waits for its VNC port and setup.exe (a fresh prefix takes
# a while).
start_run() {
  bash "$root/cmake/run-demo.sh" "$build" "$demo" "$prefix" >"$work/$1.log" 2>&1 &
  run=$!
  port=""
  for _ in $(seq 1 600); do
    port=$(sed -n 's/^.*over VNC on 127\.0\.0\.1:\([0-9]*\).*$/\1/p' "$work/$1.log" | head -1)
    [ -n "$port" ] || ! kill -0 "$run" 2>/dev/null && break
    sleep 0.5
  done
  [ -n "$port" ] || { echo "FAIL $1: no VNC port"; cat "$work/$1.log"; exit 1; }
  for _ in $(seq 1 600); do [ -n "$(setup_pids)" ] && break; sleep 0.2; done
  [ -n "$(setup_pids)" ] || { echo "FAIL $1: no setup.exe"; cat "$work/$1.log"; exit 1; }
  echo "$1: VNC on port $port"
}

# Waits for the run to end (at most a minute) and gives its exit code.
end_of_run() {
  local status
  for _ in $(seq 1 600); do kill -0 "$run" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$run" 2>/dev/null && { echo "the run is still going after a minute"; return 255; }
  wait "$run"
  status=$?
  run=""
  return "$status"
}

# Nothing of the prefix is left, after a grace for the killed to be reaped.
nothing_left() {
  local left
  for _ in $(seq 1 100); do
    left=$(prefix_pids)
    [ -z "$left" ] && { ok "$1: nothing of the run is left"; return; }
    sleep 0.2
  done
  fail "$1: still running: $(ps -o pid=,args= -p "$(echo $left | tr ' ' ,)")"
}

# Reads N bytes of the VNC connection as decimal numbers.
vnc_bytes() { timeout 10 dd bs=1 count="$1" <&3 2>/dev/null | od -An -tu1 | xargs; }

# The handshake of a VNC viewer: version 3.8, security "None" as the only type, and the server's
# first message, which begins with the screen's width and height (1280x1024: 5 0 4 0).
vnc_answers() {
  local banner screen
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  read -r -t 10 banner <&3
  printf 'RFB 003.008\n' >&3
  [ "$(vnc_bytes 2)" = "1 1" ] || { echo "version: $banner, not the single type None"; exec 3<&-; return 1; }
  printf '\001' >&3
  [ "$(vnc_bytes 4)" = "0 0 0 0" ] || { echo "security refused"; exec 3<&-; return 1; }
  printf '\001' >&3
  screen=$(vnc_bytes 4)
  exec 3<&-
  [ "$screen" = "5 0 4 0" ] || { echo "screen: $screen"; return 1; }
}

# Every socket listening on the port is bound to the loopback address (127.0.0.1 or ::1).
loopback_only() {
  local addresses
  addresses=$(awk -v port="$(printf '%04X' "$port")" '$4 == "0A" && $2 ~ (":" port "$") { print $2 }' \
    /proc/net/tcp /proc/net/tcp6)
  echo "listening on: $addresses"
  [ -n "$addresses" ] && ! grep -Ev '^(0100007F|0{24}01000000):' <<<"$addresses"
}

check() {
  local what=$1 output
  shift
  if output=$("$@" 2>&1); then ok "$what"; else fail "$what"; printf '%s\n' "$output" | tail -20; fi
}

# ---- A run ended with Ctrl+C ----
start_run first
check "the VNC server answers without a password with the 1280x1024 display" vnc_answers
check "the VNC server listens on the loopback address only" loopback_only
[ "$(setup_pids | wc -l)" = 1 ] && ok "one setup.exe runs" || fail "setup.exe: pids $(setup_pids | xargs)"
kill -0 "$run" 2>/dev/null && ok "the run stays while setup.exe runs" || fail "the run returned"

timeout 60 bash "$root/cmake/run-demo.sh" "$build" "$demo" "$prefix" >"$work/second.log" 2>&1 </dev/null
status=$?
if [ $status -ne 0 ] && grep -q "already running" "$work/second.log" && [ "$(setup_pids | wc -l)" = 1 ]; then
  ok "a second run says it is already running and starts nothing"
else
  fail "second run (exit $status, setup.exe pids $(setup_pids | xargs)):"; cat "$work/second.log"
fi

kill -INT -- "-$run"
end_of_run
status=$?
[ $status = 130 ] && ok "Ctrl+C ends the run (exit 130)" || { fail "Ctrl+C: exit $status"; cat "$work/first.log"; }
nothing_left "Ctrl+C"

# ---- A run that ends with setup.exe ----
start_run again
setup=$(setup_pids | head -1)
[ -n "$setup" ] && kill -KILL "$setup"
end_of_run
status=$?
[ $status = 137 ] && ok "the run ends with setup.exe, with its exit code" || { fail "setup.exe's end: exit $status"; cat "$work/again.log"; }
nothing_left "setup.exe's end"

[ $failed = 0 ] && echo "all checks passed" || exit 1
