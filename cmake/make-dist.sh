#!/usr/bin/env bash
# Packs the release a player downloads: make-dist.sh SETUP_EXE OUT_DIR
# Writes OUT_DIR/zorbax-setup-VERSION.zip holding setup.exe (without its symbol table),
# README.txt (dist/README.txt.in with the version, Windows line ends) and SHA256SUMS of those
# two, and OUT_DIR/SHA256SUMS of the zip. VERSION comes from the file VERSION.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
setup=${1:?usage: make-dist.sh SETUP_EXE OUT_DIR}
out=${2:?usage: make-dist.sh SETUP_EXE OUT_DIR}
version=$(head -n 1 "$root/VERSION")
name=zorbax-setup-$version

[ -f "$setup" ] || { echo "make-dist.sh: $setup is missing; build the Windows flavour first" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

x86_64-w64-mingw32-strip -o "$stage/setup.exe" "$setup"
sed "s/@ZORBAX_VERSION@/$version/g" "$root/dist/README.txt.in" | sed 's/$/\r/' >"$stage/README.txt"
(cd "$stage" && sha256sum setup.exe README.txt >SHA256SUMS)

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip"
(cd "$stage" && zip -q -X "$out/$name.zip" setup.exe README.txt SHA256SUMS)
(cd "$out" && sha256sum "$name.zip" >SHA256SUMS)
echo "wrote ${out#"$root"/}/$name.zip and ${out#"$root"/}/SHA256SUMS"
