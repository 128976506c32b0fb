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
#
# With SIGN_CERT set, setup.exe is signed (Authenticode, SHA-256, osslsigncode) before it is
# packed and summed: SIGN_CERT is the certificate in PEM, followed by its chain if any, SIGN_KEY
# its private key in PEM, SIGN_PASS_FILE a file holding the key's password when it has one, and
# SIGN_TIMESTAMP_URL an RFC 3161 time-stamp server whose counter-signature keeps the signature
# valid after the certificate expires (none by default). Without SIGN_CERT the release is unsigned.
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
if [ -n "${SIGN_CERT:-}" ] && [ -z "${SIGN_KEY:-}" ]; then
  echo "make-dist.sh: SIGN_CERT is set but SIGN_KEY is not" >&2
  exit 1
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# An earlier release is removed first, so a failed run (a signature that could not be made,
# say) leaves none behind to be taken for this one.
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip" "$out/SHA256SUMS"

# Signs the unsigned program into setup.exe with the maintainer's certificate and key.
sign() {
  local options=(-h sha256 -n "Zorbax Setup" -certs "$SIGN_CERT" -key "$SIGN_KEY")
  [ -z "${SIGN_PASS_FILE:-}" ] || options+=(-readpass "$SIGN_PASS_FILE")
  [ -z "${SIGN_TIMESTAMP_URL:-}" ] || options+=(-ts "$SIGN_TIMESTAMP_URL")
  osslsigncode sign "${options[@]}" -in "$stage/unsigned.exe" -out "$stage/setup.exe" >/dev/null
}

# strip writes the time it runs into the header unless told a time: 0, as the linker leaves it.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$stage/unsigned.exe" "$setup"
if [ -n "${SIGN_CERT:-}" ]; then
  sign
  rm "$stage/unsigned.exe"
else
  mv "$stage/unsigned.exe" "$stage/setup.exe"
fi
sed "s/@ZORBAX_VERSION@/$version/g" "$root/dist/README.txt.in" | sed 's/$/\r/' >"$stage/README.txt"
(cd "$stage" && sha256sum setup.exe README.txt >SHA256SUMS)

# Fixed attributes and times; zip writes times as local time, so the zone is fixed too.
chmod 0644 "${files[@]/#/$stage/}"
touch -d "@$epoch" "${files[@]/#/$stage/}"
(cd "$stage" && TZ=UTC0 zip -q -X -D "$out/$name.zip" "${files[@]}")
(cd "$out" && sha256sum "$name.zip" >SHA256SUMS)
echo "wrote ${out#"$root"/}/$name.zip and ${out#"$root"/}/SHA256SUMS"
