#!/usr/bin/env bash
# A signed release, made with a throwaway certificate: signing_test.sh SOURCE_ROOT BUILD_DIR RUN_TEST_EXE
# Packs BUILD_DIR's setup.exe unsigned and signed (the key kept under a password), then checks
# that the signature verifies with the certificate as the trusted root, that the signed program
# without its signature is the unsigned release byte for byte, that both SHA256SUMS files match,
# that an earlier release in the folder is removed first (packing over it gives the new release
# alone; a failed run leaves none), that a time stamp that cannot be had stops the release, and
# that the signed program still runs under Wine: RUN_TEST_EXE (the planted-library test) takes it
# through a whole run.
set -u
root=$(cd "${1:?usage: signing_test.sh SOURCE_ROOT BUILD_DIR RUN_TEST_EXE}" && pwd)
build=$(cd "${2:?usage: signing_test.sh SOURCE_ROOT BUILD_DIR RUN_TEST_EXE}" && pwd)
run_test=${3:?usage: signing_test.sh SOURCE_ROOT BUILD_DIR RUN_TEST_EXE}
run_test=$(cd "$(dirname "$run_test")" && pwd)/$(basename "$run_test")
work=$(mktemp -d /tmp/zorbax-signing.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
# Runs a check: its description, then the command; a failing command's output is shown.
check() {
  local what=$1 output
  shift
  if output=$("$@" 2>&1); then
    echo "ok   $what"
    passed=$((passed + 1))
  else
    echo "FAIL $what"
    printf '%s\n' "$output" | tail -20
    failed=$((failed + 1))
  fi
}

# The throwaway signer: a self-signed code-signing certificate, its key encrypted.
printf 'throwaway password\n' >password
openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -subj "/CN=Zorbax Setup test signer" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout key.pem -passout file:password -out cert.pem >openssl.log 2>&1 || { cat openssl.log; exit 1; }
# Another root, which must not vouch for the signature.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=Someone else" \
  -keyout other-key.pem -out other.pem >>openssl.log 2>&1 || { cat openssl.log; exit 1; }

dist() { bash "$root/cmake/make-dist.sh" "$build/app/setup.exe" "$1" >/dev/null; }
signed_dist() { SIGN_CERT=cert.pem SIGN_KEY=key.pem SIGN_PASS_FILE=password dist "$1"; }
unpack() { mkdir -p "$1-files" && (cd "$1-files" && unzip -q ../"$1"/*.zip); }

# ---- The checks ----
unsigned_has_no_signature() { ! osslsigncode verify -in unsigned-files/setup.exe; }
signature_verifies() { osslsigncode verify -CAfile cert.pem -in signed-files/setup.exe; }
digest_is_sha256() { signature_verifies | grep -Eq "Message digest algorithm *: SHA256"; }
other_root_refused() { ! osslsigncode verify -CAfile other.pem -in signed-files/setup.exe; }
signature_removed_is_unsigned() {
  osslsigncode remove-signature -in signed-files/setup.exe -out removed.exe && cmp removed.exe unsigned-files/setup.exe
}
inner_sums_match() { (cd signed-files && sha256sum -c SHA256SUMS); }
outer_sums_match() { (cd signed && sha256sum -c SHA256SUMS); }
# Lays the unsigned release in that folder, as an earlier run would have left it.
earlier_release_in() { mkdir -p "$1" && cp unsigned/* "$1"/; }
# The earlier release is removed first: a zip packed over it would keep its other entries.
packed_over_earlier_release() {
  earlier_release_in over && (cd over && printf 'stale\n' >stale.txt && zip -q ./*.zip stale.txt && rm stale.txt) &&
    dist over && cmp over/*.zip unsigned/*.zip && cmp over/SHA256SUMS unsigned/SHA256SUMS
}
# The loopback's discard port: no time-stamp server answers there. Nothing is left that could be
# taken for this release, not even an earlier one.
missing_time_stamp_stops_release() {
  earlier_release_in stamped && ! SIGN_TIMESTAMP_URL=http://127.0.0.1:9/ signed_dist stamped &&
    ! ls stamped/*.zip && [ ! -e stamped/SHA256SUMS ]
}
signed_program_runs() {
  ZORBAX_WINE_DLL_OVERRIDES=winmm=n,b "$root/cmake/wine-run.sh" --prefix "$build/wineprefix" "$run_test" \
    "--setup=Z:$work/signed-files/setup.exe" --gtest_filter='*SetupNever*'
}

check "unsigned release packed" dist unsigned
check "signed release packed" signed_dist signed
unpack unsigned
unpack signed
check "the unsigned release has no signature" unsigned_has_no_signature
check "the signature verifies with the certificate as the trusted root" signature_verifies
check "the signature's digest is SHA-256" digest_is_sha256
check "the signature does not verify with another root" other_root_refused
check "without its signature the signed program is the unsigned release, byte for byte" signature_removed_is_unsigned
check "SHA256SUMS in the signed zip matches" inner_sums_match
check "SHA256SUMS of the signed zip matches" outer_sums_match
check "a release packed where an earlier one lies is the new release alone, byte for byte" packed_over_earlier_release
check "a time stamp that cannot be had stops the release and leaves no earlier one" missing_time_stamp_stops_release
check "the signed program runs under Wine, a planted winmm.dll beside it" signed_program_runs

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
