# Zorbax Setup: `make run` starts the tool on a demo game folder, `make test` builds and tests
# both flavours. Both install any missing Debian packages first (as root).

NATIVE  := build/native
WINDOWS := build/windows
FUZZ    := build/fuzz
CMAKE_GEN := -G Ninja
WINE_RUN := cmake/wine-run.sh --prefix $(CURDIR)/$(WINDOWS)/wineprefix

.PHONY: all deps native windows windows-configure fuzz-build test test-native test-windows test-fuzz run fuzz bench screenshots startup-time dist clean

all: native windows

deps:
	@bash cmake/install-deps.sh

native: deps
	cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZORBAX_SANITIZE=ON
	cmake --build $(NATIVE)

windows-configure: deps
	cmake -S . -B $(WINDOWS) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

windows: windows-configure
	cmake --build $(WINDOWS)

fuzz-build: deps
	cmake -S . -B $(FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORBAX_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j2

test-fuzz: fuzz-build
	ctest --test-dir $(FUZZ) --output-on-failure

# The Wine servers and the virtual displays of the tests' prefixes are stopped afterwards,
# whatever the result (the demo run's test stops its own, this is for a test cut short).
test-windows: windows
	ctest --test-dir $(WINDOWS) --output-on-failure -j2; status=$$?; $(WINE_RUN) --stop; \
	  cmake/wine-run.sh --prefix $(CURDIR)/$(WINDOWS)/wineprefix-150 --stop; \
	  cmake/wine-run.sh --prefix $(CURDIR)/$(WINDOWS)/wineprefix-second --stop; \
	  cmake/wine-run.sh --prefix $(CURDIR)/$(WINDOWS)/wineprefix-demo-test --stop; exit $$status

test: test-native test-fuzz test-windows

# Starts setup.exe under Wine on the demo game folder build/demo; without a display, on a virtual
# display seen over VNC, until the tool ends or Ctrl+C ends it and all it started.
run: windows
	bash cmake/run-demo.sh $(WINDOWS)

# Takes a screenshot of each dialog under Wine into dialogs/screenshots/.
screenshots: windows
	bash cmake/screenshots.sh $(WINDOWS)

# Runs each fuzz target for FUZZ_SECONDS on a copy of its seed corpus (FUZZ_FLAGS passes more
# libFuzzer options, e.g. -runs=10000000); inputs that find new paths collect in
# build/fuzz/corpus-NAME, anything found in build/fuzz/findings.
FUZZ_SECONDS ?= 120
FUZZ_FLAGS ?=
FUZZ_TARGETS := ini_parse:corpus config_file:config_corpus save_merge:merge_corpus
fuzz: fuzz-build
	@for pair in $(FUZZ_TARGETS); do \
	  name=$${pair%%:*}; seeds=$${pair#*:}; \
	  mkdir -p $(FUZZ)/corpus-$$name $(FUZZ)/findings; \
	  cp -n tests/fuzz/$$seeds/* $(FUZZ)/corpus-$$name/; \
	  echo "== $${name}_fuzzer"; \
	  $(CURDIR)/$(FUZZ)/tests/fuzz/$${name}_fuzzer -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) \
	    -artifact_prefix=$(CURDIR)/$(FUZZ)/findings/ $(CURDIR)/$(FUZZ)/corpus-$$name || exit 1; \
	done

bench: deps
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/bench --target settings_benchmark
	build/bench/tests/settings/settings_benchmark

# Times setup.exe's start-up under Wine against a bare dialog program, STARTUP_RUNS starts each.
STARTUP_RUNS ?= 40
startup-time: windows-configure
	bash cmake/measure-startup.sh $(WINDOWS) $(STARTUP_RUNS)

# Builds the release a player downloads: build/dist/zorbax-setup-VERSION.zip (setup.exe,
# README.txt, SHA256SUMS) and build/dist/SHA256SUMS; only setup.exe is built for it. The same
# commit gives the same bytes wherever it is built (unsigned). SIGN_CERT and SIGN_KEY (PEM files)
# sign setup.exe first; SIGN_PASS_FILE holds the key's password, SIGN_TIMESTAMP_URL names a
# time-stamp server (see cmake/make-dist.sh).
SIGN_CERT ?=
SIGN_KEY ?=
SIGN_PASS_FILE ?=
SIGN_TIMESTAMP_URL ?=
dist: windows-configure
	cmake --build $(WINDOWS) --target setup
	SIGN_CERT="$(SIGN_CERT)" SIGN_KEY="$(SIGN_KEY)" SIGN_PASS_FILE="$(SIGN_PASS_FILE)" \
	  SIGN_TIMESTAMP_URL="$(SIGN_TIMESTAMP_URL)" bash cmake/make-dist.sh $(WINDOWS)/app/setup.exe build/dist

clean:
	rm -rf build
