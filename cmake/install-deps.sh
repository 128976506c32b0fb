#!/usr/bin/env bash
# Installs, as root with apt-get, every Debian package that building and testing needs and that
# is not installed yet. Does nothing when all are present.
set -eu

packages=(
  cmake ninja-build make g++ clang libclang-rt-14-dev
  libgtest-dev googletest libbenchmark-dev libsimpleini-dev libinih-dev libxxhash-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 fonts-wine xvfb xauth x11-utils x11vnc imagemagick zip unzip osslsigncode openssl
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root to install the missing packages" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
