#!/usr/bin/env bash
# The same sources give the same release, byte for byte, wherever and whenever they are built:
# reproducible_test.sh SOURCE_ROOT BUILD_DIR [BUILD_TYPE]
# Packs the release from BUILD_DIR's setup.exe (built as BUILD_TYPE, Release by default), then
# copies the sources (without .git and build/) into a folder of another name, builds setup.exe
# there in a build folder of another name, later, under another umask and time zone, packs it
# too, and compares setup.exe (as built and as released), the zip and its checksum file; the
# zip's entries must carry no extra fields, which would hold the packing user's ids.
set -u
root=$(cd "${1:?usage: reproducible_test.sh SOURCE_ROOT BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: reproducible_test.sh SOURCE_ROOT BUILD_DIR}" && pwd)
build_type=${3:-Release}
work=$(mktemp -d /tmp/zorbax-rebuild.XXXXXX)
trap 'rm -rf "$work"' EXIT
copy=$work/another-checkout
# The first release takes its time from the sources as make dist does; the copy has no git
# history, so the second is told the same time through SOURCE_DATE_EPOCH.
epoch=$(env -u SOURCE_DATE_EPOCH bash "$root/cmake/source-date-epoch.sh" "$root")

failed=0
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

env -u SOURCE_DATE_EPOCH bash "$root/cmake/make-dist.sh" "$build/app/setup.exe" "$work/first" >/dev/null ||
  fail "packing the first release"

# The copy's files get the time of the copy (-m), not the time they had.
mkdir -p "$copy"
tar -C "$root" --exclude=./.git --exclude=./build -cf - . | tar -C "$copy" -xmf -
(
  umask 077
  export TZ=Pacific/Kiritimati
  cmake -S "$copy" -B "$copy/out/win64" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-w64.cmake" >"$work/configure.log" 2>&1 &&
    nice cmake --build "$copy/out/win64" --target setup >"$work/build.log" 2>&1 &&
    SOURCE_DATE_EPOCH=$epoch bash "$copy/cmake/make-dist.sh" "$copy/out/win64/app/setup.exe" "$work/second" >/dev/null
) || { cat "$work/configure.log" "$work/build.log" 2>/dev/null | tail -30; fail "building or packing the second release"; }

zip=$(cd "$work/first" && ls ./*.zip 2>/dev/null | head -n 1)
zip=${zip#./}
same() {
  if cmp -s "$1" "$2"; then echo "ok   $3 the same: $(sha256sum <"$1" | cut -d' ' -f1)"; else fail "$3 differs: $(cmp "$1" "$2" 2>&1)"; fi
}
same "$build/app/setup.exe" "$copy/out/win64/app/setup.exe" "setup.exe as built"
unzip -p "$work/first/$zip" setup.exe >"$work/first-setup.exe" 2>/dev/null
unzip -p "$work/second/$zip" setup.exe >"$work/second-setup.exe" 2>/dev/null
same "$work/first-setup.exe" "$work/second-setup.exe" "setup.exe as released"
same "$work/first/$zip" "$work/second/$zip" "$zip"
same "$work/first/SHA256SUMS" "$work/second/SHA256SUMS" "SHA256SUMS"

# The zip's entries carry nothing of the machine or the user that packed them: no extra field
# after their names (the packer's user and group ids, the files' times in Unix form).
extras=$(zipinfo -v "$work/first/$zip" 2>/dev/null | grep "length of extra field:")
if [ -n "$extras" ] && ! grep -qv ":  *0 bytes$" <<<"$extras"; then
  echo "ok   no extra fields in the zip's entries"
else
  fail "the zip's entries carry extra fields: $(zipinfo -v "$work/first/$zip" 2>&1 | grep -E "length of extra field|subfield")"
fi

# No folder the sources or the builds were in is named inside the program.
for folder in "$root" "$build" "$copy"; do
  if grep -qaF "$folder" "$build/app/setup.exe" "$copy/out/win64/app/setup.exe"; then
    fail "setup.exe names the folder $folder"
  fi
done

[ "$failed" = 0 ] && echo "the same release from $root and $copy"
echo "$((failed == 0 ? 1 : 0)) passed, $((failed == 0 ? 0 : 1)) failed"
[ "$failed" = 0 ]
