#!/usr/bin/env bash
# make run without a display: headless_run_test.sh SOURCE_ROOT BUILD_DIR
# Starts cmake/run-demo.sh with DISPLAY unset, in a demo folder of its own and the prefix
# BUILD_DIR/wineprefix-demo-test, in a process group of its own as a terminal runs a command.
# While it runs, its VNC server answers on the loopback address only and asks a viewer for VNC
# authentication: the password the run printed lets it see the virtual display, a wrong one is
# turned away; the file x11vnc reads it from is the user's alone, and a second run on the folder
# refuses. Ctrl+C (SIGINT to the group) ends it, the password file goes with it; a run started
# again after that has a password of its own and ends when setup.exe ends, with its exit code.
# Each time, nothing of the prefix is left running: setup.exe, Wine's server and services, Xvfb,
# x11vnc (every process of the run has the prefix in its environment).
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
  password=$(sed -n 's/^VNC password for this run: \(.*\)$/\1/p' "$work/$1.log" | head -1)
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

# The answer to a VNC challenge: the 16 bytes encrypted with DES, the password (8 characters at
# most, padded with zeros) as the key with the bits of each byte in reverse order.
vnc_response() {
  local challenge=$1 key="" i byte reversed bit
  for i in 0 1 2 3 4 5 6 7; do
    byte=0
    [ "$i" -lt "${#2}" ] && printf -v byte '%d' "'${2:i:1}"
    reversed=0
    for bit in 0 1 2 3 4 5 6 7; do reversed=$(( (reversed << 1) | ((byte >> bit) & 1) )); done
    key+=$(printf '%02x' "$reversed")
  done
  printf "$(printf '\\x%02x' $challenge)" |
    openssl enc -des-ecb -nopad -K "$key" -provider legacy -provider default
}

# The handshake of a VNC viewer giving PASSWORD: version 3.8, VNC authentication (type 2) as the
# only security type offered, the answer to its challenge, and then either the server's first
# message, which begins with the screen's width and height (1280x1024: 5 0 4 0), or, with
# "refused" as the second argument, the server's refusal.
vnc_answers() {
  local banner types challenge result screen
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  read -r -t 10 banner <&3
  printf 'RFB 003.008\n' >&3
  types=$(vnc_bytes 2)
  [ "$types" = "1 2" ] || { echo "$banner: security types '$types' (count, types), not 1 2"; exec 3<&-; return 1; }
  printf '\002' >&3
  challenge=$(vnc_bytes 16)
  [ "$(wc -w <<<"$challenge")" = 16 ] || { echo "challenge: $challenge"; exec 3<&-; return 1; }
  vnc_response "$challenge" "$1" >&3 || { exec 3<&-; return 1; }
  result=$(vnc_bytes 4)
  if [ "${2:-}" = refused ]; then
    exec 3<&-
    [ "$result" = "0 0 0 1" ] || { echo "a wrong password: result $result"; return 1; }
    return 0
  fi
  [ "$result" = "0 0 0 0" ] || { echo "the password was refused: $result"; exec 3<&-; return 1; }
  printf '\001' >&3
  screen=$(vnc_bytes 4)
  exec 3<&-
  [ "$screen" = "5 0 4 0" ] || { echo "screen: $screen"; return 1; }
}

# The file the VNC server reads the password from (its -passwdfile argument).
passwd_file() {
  local pid
  for pid in $(prefix_pids); do
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -A1 -x -- -passwdfile | tail -n +2
  done | head -1
}

# Only the user reads the password file, in a folder of the run that only the user enters.
passwd_private() {
  local file
  file=$(passwd_file)
  [ -n "$file" ] || { echo "the VNC server reads no password file (-passwdfile)"; return 1; }
  echo "password file and its folder (mode, owner): $(stat -c '%a %U' "$file" "$(dirname "$file")" 2>&1 | xargs)"
  [ "$(stat -c '%a %u' "$file")" = "600 $(id -u)" ] &&
    [ "$(stat -c '%a %u' "$(dirname "$file")")" = "700 $(id -u)" ]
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
first_password=$password
first_passwd_file=$(passwd_file)
[ ${#password} = 8 ] && ok "the run prints a VNC password of 8 characters" || fail "password: '$password'"
check "the VNC server asks for the password and shows the 1280x1024 display with it" vnc_answers "$password"
check "the VNC server turns a wrong password away" vnc_answers "x$password" refused
check "the password file is the user's alone" passwd_private
grep -qF "$password" "$demo.lock" && fail "the lock, which anyone can read, holds the password" ||
  ok "the lock does not hold the password"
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
[ -n "$first_passwd_file" ] && [ ! -e "$first_passwd_file" ] && ok "the password file is removed" ||
  fail "the password file after the run: '$first_passwd_file' ($(ls -l "$first_passwd_file" 2>&1))"

# ---- A run that ends with setup.exe ----
start_run again
if [ -n "$password" ] && [ "$password" != "$first_password" ]; then
  check "the next run has a password of its own, and it is the one asked for" vnc_answers "$password"
else
  fail "the next run's password: '$password' (the first run's: '$first_password')"
fi
setup=$(setup_pids | head -1)
[ -n "$setup" ] && kill -KILL "$setup"
end_of_run
status=$?
[ $status = 137 ] && ok "the run ends with setup.exe, with its exit code" || { fail "setup.exe's end: exit $status"; cat "$work/again.log"; }
nothing_left "setup.exe's end"

[ $failed = 0 ] && echo "all checks passed" || exit 1
