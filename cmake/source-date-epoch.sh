#!/usr/bin/env bash
# Prints the release's time, in seconds since 1970, for a source tree: source-date-epoch.sh ROOT
# SOURCE_DATE_EPOCH when it is set; else the time of the last commit when ROOT is a git checkout;
# else 315532800 (1980-01-01 00:00 UTC, the earliest time a zip entry can hold), so that a tree
# without git still gives the same release every time.
set -eu
root=${1:?usage: source-date-epoch.sh ROOT}
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "$SOURCE_DATE_EPOCH"
elif commit_time=$(git -C "$root" log -1 --format=%ct 2>/dev/null) && [ -n "$commit_time" ]; then
  echo "$commit_time"
else
  echo 315532800
fi
