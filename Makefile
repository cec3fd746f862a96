# Entry points; see README.md.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
export CCACHE_BASEDIR := $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR := 1

.PHONY: all bootstrap configure build test run bench bench-match artwork screenshot golden clean install uninstall deb

all: build

# `make install` bootstraps and builds only the product; every other target the whole developer set.
BOOTSTRAP_ARGS ?=
BUILD_TESTS ?= ON

bootstrap:
	@bash scripts/bootstrap.sh $(BOOTSTRAP_ARGS)

configure: bootstrap
	@cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DKARUN_BUILD_TESTS=$(BUILD_TESTS) $(CMAKE_ARGS) > $(BUILD).configure.log 2>&1 \
		|| { cat $(BUILD).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Tests that need a display run under a private Xvfb started here.
test: build
	@bash scripts/run-tests.sh $(BUILD)

run: build
	@bash scripts/run-standalone.sh $(BUILD)

bench: build
	@bash scripts/run-bench.sh $(BUILD)

# The sound matcher against its corpus; installs hydrogen-drumkits (about 140 MB) for the real kicks.
bench-match: build
	@bash scripts/bench-match.sh $(BUILD)

# Rewrites the golden sound fingerprints (tests/golden/fingerprints.txt). Only for an intended
# change of sound: say so in the commit message; the diff shows which cases moved.
golden: configure
	@cmake --build $(BUILD) --target karun-golden
	@$(BUILD)/tests/karun-golden --out tests/golden/fingerprints.txt

# Redraws every picture of the editor into resources/ (commit the result).
artwork: configure
	@cmake --build $(BUILD) --target karun-artwork
	@$(BUILD)/tools/karun-artwork_artefacts/Release/karun-artwork resources

# Renders every picture the README shows into docs/, as scripts/pictures.txt lists them (commit the result).
screenshot: build
	@bash scripts/pictures.sh $(BUILD) docs

clean:
	rm -rf $(BUILD) $(BUILD).configure.log

# For the current user: ~/.vst3, ~/.lv2 and the app with its desktop entry and icon in ~/.local.
# Needs no test, benchmark or packaging-check package, and no vst3sdk sources.
install: BOOTSTRAP_ARGS = --product
install: BUILD_TESTS = OFF
install: build
	@bash scripts/install-user.sh install $(BUILD)

# Removes exactly what `make install` put in place.
uninstall:
	@bash scripts/install-user.sh uninstall $(BUILD)

# The Debian package, in $(BUILD)/package/.
deb: build
	@cd $(BUILD) && cpack --config CPackConfig.cmake

# ---- Windows x64, cross-built with mingw-w64 (see README.md) ----
WINDOWS_BUILD ?= build-windows
# The cache folder as the scripts compute it (scripts/lib/versions.sh).
KARUN_CACHE ?= $(shell source scripts/lib/versions.sh && echo "$$KARUN_CACHE")
WINDOWS_JUCE_DIR ?= $(KARUN_CACHE)/windows/juce-mingw
WINDOWS_ARTEFACTS = $(WINDOWS_BUILD)/KARUN_artefacts/Release

.PHONY: windows windows-dist

# The Windows build always compiles the patched copy of the pinned tree (scripts/windows/prepare-juce.sh)
# or WINDOWS_JUCE_DIR, never the Linux build's KARUN_JUCE_DIR: another tree would lack the MinGW patches.
windows:
	$(if $(findstring KARUN_JUCE_DIR,$(CMAKE_ARGS))$(KARUN_JUCE_DIR),@echo "windows: KARUN_JUCE_DIR is for the Linux build; using $(WINDOWS_JUCE_DIR) (set WINDOWS_JUCE_DIR for another patched tree)")
	@bash scripts/windows/bootstrap.sh
	@bash scripts/windows/prepare-juce.sh
	@cmake -S . -B $(WINDOWS_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-mingw-w64.cmake -DKARUN_JUCE_DIR=$(WINDOWS_JUCE_DIR) \
		$(WINDOWS_CMAKE_ARGS) > $(WINDOWS_BUILD).configure.log 2>&1 || { cat $(WINDOWS_BUILD).configure.log; exit 1; }
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target KARUN_VST3 KARUN_Standalone
	@bash scripts/windows/check-imports.sh $(WINDOWS_ARTEFACTS)/VST3/KARUN.vst3/Contents/x86_64-win/KARUN.vst3 \
		$(WINDOWS_ARTEFACTS)/Standalone/KARUN.exe

# The zip to hand out: both programs and the install notes.
windows-dist: windows
	@bash scripts/windows/dist.sh $(WINDOWS_BUILD)

# The Windows build under Wine on a private Xvfb: Steinberg's validator on the VST3, the app's
# editor against the Linux app's, and the JUCE-free tests cross-built for Windows.
.PHONY: windows-check
windows-check: build
	@$(MAKE) --no-print-directory windows
	@bash scripts/windows/check.sh $(WINDOWS_BUILD) $(BUILD)

# ---- Checks beyond the test suite: sanitizers, fuzzing, soak (see README.md) ----
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
MINUTES ?= 2
STRESS_SECONDS ?= 5

.PHONY: asan tsan fuzz soak pluginval

# The whole suite with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails it.
asan: bootstrap
	@cmake -S . -B $(ASAN_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARUN_SANITIZE=ON \
		$(CMAKE_ARGS) > $(ASAN_BUILD).configure.log 2>&1 || { cat $(ASAN_BUILD).configure.log; exit 1; }
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp bash scripts/run-tests.sh $(ASAN_BUILD)

# The thread stress tests under ThreadSanitizer, on a private display (two open the editor); any report
# fails it.
tsan: bootstrap
	@cmake -S . -B $(TSAN_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARUN_TSAN=ON \
		$(CMAKE_ARGS) > $(TSAN_BUILD).configure.log 2>&1 || { cat $(TSAN_BUILD).configure.log; exit 1; }
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target karun_stress_tests
	@source scripts/lib/temp-home.sh && \
		KARUN_STRESS_SECONDS=$(STRESS_SECONDS) TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		"$${headless[@]}" $(TSAN_BUILD)/tests/karun_stress_tests

# Every libFuzzer target for FUZZ_SECONDS each; failing inputs land in tests/fuzz/regressions/.
fuzz: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKARUN_FUZZ=ON $(CMAKE_ARGS) > $(FUZZ_BUILD).configure.log 2>&1 || { cat $(FUZZ_BUILD).configure.log; exit 1; }
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target karun_fuzz_state_blob karun_fuzz_preset_file \
		karun_fuzz_bank_file karun_fuzz_value_attributes
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz.sh $(FUZZ_BUILD)

# MINUTES of audio through processBlock under random host behaviour.
soak: configure
	@cmake --build $(BUILD) -j $(JOBS) --target karun_soak
	@$(BUILD)/tests/karun_soak --minutes $(MINUTES)

# pluginval at strictness 10 on the built VST3: plainly, over rates and block sizes, and in
# shuffled orders under fixed seeds and one fresh seed (tests/conformance/pluginval.sh).
pluginval: build
	@bash tests/conformance/pluginval.sh $(BUILD)
