#!/usr/bin/env bash
# Packs the release a player downloads: make-dist.sh SETUP_EXE OUT_DIR
# Writes OUT_DIR/zorbax-setup-VERSION.zip holding setup.exe (without its symbol table),
# README.txt (dist/README.txt.in with the version, Windows line ends) and SHA256SUMS of those
# two, and OUT_DIR/SHA256SUMS of the zip. VERSION comes from the file VERSION.
#
# The same sources give the same zip, byte for byte, wherever and whenever it is made: setup.exe
# keeps no time stamp in its header (its checksum is written anew), and the zip's entries are in
# a fixed order, with fixed attributes, no extra fields and the release's time
# (cmake/source-date-epoch.sh: SOURCE_DATE_EPOCH, else the last commit's time).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
setup=${1:?usage: make-dist.sh SETUP_EXE OUT_DIR}
out=${2:?usage: make-dist.sh SETUP_EXE OUT_DIR}
version=$(head -n 1 "$root/VERSION")
name=zorbax-setup-$version
epoch=$(bash "$root/cmake/source-date-epoch.sh" "$root")
[ "$epoch" -ge 315532800 ] || epoch=315532800   # a zip holds no time before 1980
files=(setup.exe README.txt SHA256SUMS)

[ -f "$setup" ] || { echo "make-dist.sh: $setup is missing; build the Windows flavour first" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# An earlier release is removed first, so a failed run leaves none behind to be taken for this one.
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip" "$out/SHA256SUMS"

# strip writes the time it runs into the header unless told a time: 0, as the linker leaves it.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$stage/setup.exe" "$setup"
sed "s/@ZORBAX_VERSION@/$version/g" "$root/dist/README.txt.in" | sed 's/$/\r/' >"$stage/README.txt"
(cd "$stage" && sha256sum setup.exe README.txt >SHA256SUMS)

# Fixed attributes and times; zip writes times as local time, so the zone is fixed too.
chmod 0644 "${files[@]/#/$stage/}"
touch -d "@$epoch" "${files[@]/#/$stage/}"
(cd "$stage" && TZ=UTC0 zip -q -X -D "$out/$name.zip" "${files[@]}")
(cd "$out" && sha256sum "$name.zip" >SHA256SUMS)
echo "wrote ${out#"$root"/}/$name.zip and ${out#"$root"/}/SHA256SUMS"
