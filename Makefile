# Entry points; see README.md.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
export CCACHE_BASEDIR := $(abspath $(CURDIR)/..)
export CCACHE_NOHASHDIR := 1

.PHONY: all bootstrap configure build test run bench artwork screenshot clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

configure: bootstrap
	@cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) > $(BUILD).configure.log 2>&1 \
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

# Redraws every picture of the editor into resources/ (commit the result).
artwork: configure
	@cmake --build $(BUILD) --target karun-artwork
	@$(BUILD)/tools/karun-artwork_artefacts/Release/karun-artwork resources

# Renders the editor into docs/screenshot.png for the README (commit the result).
screenshot: build
	@mkdir -p docs
	@bash scripts/screenshot.sh $(BUILD) docs/screenshot.png

clean:
	rm -rf $(BUILD) $(BUILD).configure.log
