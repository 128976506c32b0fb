#!/usr/bin/env bash
# Reads the header, sections, imports and symbols of a built setup.exe and fails when any of the
# protections a Windows program is expected to have is missing: hardening_test.sh SETUP_EXE
# The program must still have its symbol table (the build's setup.exe, not the release's).
set -u
exe=${1:?usage: hardening_test.sh SETUP_EXE}
objdump=x86_64-w64-mingw32-objdump
nm=x86_64-w64-mingw32-nm

# The only libraries setup.exe may import: the system's core libraries, which Windows always
# loads from the system folder (known libraries), and the common controls, which the manifest
# binds to the system's version 6. Anything else would be looked for in the program's folder
# first, where a download could have left a file of its name.
allowed_imports="kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll comctl32.dll"

header=$("$objdump" -p "$exe") || { echo "hardening_test: cannot read $exe" >&2; exit 1; }
sections=$("$objdump" -h "$exe")
symbols=$("$nm" "$exe" 2>/dev/null)

# A 32-bit little-endian number at a byte offset of the file.
read_u32() { od -An -tu4 -j "$1" -N4 "$exe" | tr -d ' '; }
pe=$(read_u32 60)          # offset of the "PE\0\0" signature
checksum_at=$((pe + 88))   # the checksum field of the optional header

# The PE checksum of the file: its 16-bit words added with end-around carry, the checksum field
# itself left out, plus the file's length.
computed_checksum() {
  od -An -v -tu2 -w2 "$exe" | awk -v skip=$((checksum_at / 2)) -v size="$(stat -c %s "$exe")" '
    NR - 1 != skip && NR - 1 != skip + 1 { sum += $1; sum = sum % 65536 + int(sum / 65536) }
    END { sum = sum % 65536 + int(sum / 65536); print sum + size }'
}

# ---- The checks: each prints nothing and succeeds, or prints why it fails. ----

has_dll_characteristic() {
  grep -qx "[[:space:]]*$1" <<<"$header" || echo "DllCharacteristics lacks $1"
}
relocations_kept() {
  # Without them the loader cannot move the image, whatever DYNAMIC_BASE says.
  grep -q "relocations stripped" <<<"$header" && { echo "relocations stripped"; return; }
  grep -Eq "Entry 5 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Base Relocation Directory" <<<"$header" ||
    echo "no base relocations"
}
large_address_aware() {
  grep -qx "[[:space:]]*large address aware" <<<"$header" || echo "not large address aware"
}
image_base_above_4gb() {
  local base
  base=$(awk '$1 == "ImageBase" { print $2 }' <<<"$header")
  [ $((16#$base)) -ge $((16#100000000)) ] || echo "image base 0x$base is below 4 GB"
}
no_writable_code() {
  # objdump -h prints each section's flags on the line after its name.
  local bad
  bad=$(awk '/^ *[0-9]+ / { name = $2; next } /CODE/ && !/READONLY/ { print name }' <<<"$sections")
  [ -z "$bad" ] || echo "sections both writable and executable: $bad"
}
stack_protector() {
  # The program's own functions check their frames: the support library alone (linked in for the
  # checked functions too) does not show that they were compiled with the protector.
  local callers
  callers=$("$objdump" -d "$exe" | awk '/^[0-9a-f]+ <.*>:$/ { name = $2 }
    /call .*<__stack_chk_fail>/ && name !~ /__stack_chk/ { print name }' | sort -u | wc -l)
  [ "$callers" -gt 0 ] && grep -Eq " [BD] __stack_chk_guard$" <<<"$symbols" ||
    echo "no function of the program checks its stack frame (__stack_chk_fail)"
}
guard_without_crypto_provider() {
  # The support library's own guard set-up acquires a crypto provider, which loads libraries
  # before WinMain limits where they come from; setup.exe sets its guard up itself.
  ! grep -q "CryptAcquireContext" <<<"$header" || echo "the stack guard is set up through a crypto provider"
}
checked_functions() {
  grep -Ev "__stack_chk|__chk_fail" <<<"$symbols" | grep -Eq " T __[a-z0-9_]+_chk$" ||
    echo "no checked string or memory functions (__*_chk)"
}
system_imports_only() {
  local dll bad=""
  for dll in $(awk '/DLL Name:/ { print tolower($3) }' <<<"$header"); do
    [[ " $allowed_imports " == *" $dll "* ]] || bad="$bad $dll"
  done
  [ -z "$bad" ] || echo "imports libraries outside the system's known ones:$bad"
}
no_time_stamp() {
  local stamp
  stamp=$(read_u32 $((pe + 8)))
  [ "$stamp" = 0 ] || echo "header time stamp $stamp instead of 0"
}
checksum_matches() {
  local stored computed
  stored=$(read_u32 "$checksum_at")
  computed=$(computed_checksum)
  [ "$stored" = "$computed" ] || echo "header checksum $stored, the file's is $computed"
}

# One line per protection: the check and what it stands for.
checks=(
  "has_dll_characteristic DYNAMIC_BASE|address space layout randomisation (dynamic base)"
  "has_dll_characteristic HIGH_ENTROPY_VA|high-entropy 64-bit addresses"
  "has_dll_characteristic NX_COMPAT|data execution prevention (NX compatible)"
  "relocations_kept|relocations kept, so the image can be moved"
  "large_address_aware|large address aware"
  "image_base_above_4gb|image base above 4 GB"
  "no_writable_code|no section both writable and executable"
  "stack_protector|stack protector"
  "guard_without_crypto_provider|stack guard set up without loading libraries before WinMain"
  "checked_functions|checked string and memory functions"
  "system_imports_only|imports only system libraries (no WINMM)"
  "no_time_stamp|no link time stamp"
  "checksum_matches|header checksum matches the file"
)

passed=0
failed=0
for entry in "${checks[@]}"; do
  check=${entry%%|*}
  what=${entry#*|}
  problem=$($check)
  if [ -z "$problem" ]; then
    echo "ok   $what"
    passed=$((passed + 1))
  else
    echo "FAIL $what: $problem"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
