# The two set-up commands of the README: `make run` and `make test`.
BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
BENCH_BUILD:= build-bench
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 4

# Warnings are errors in CI and in every developer target; the user's build, run, install and
# package targets leave them warnings, so a newer compiler cannot stop a user's build. Each
# configure passes the choice, so the build folder shared by `make run` and `make test-main`
# never keeps the other's. `make run VELKORA_WERROR=ON` overrides.
VELKORA_WERROR ?= OFF
test test-main test-asan fuzz-build fuzz-smoke fuzz bench-build bench lint: VELKORA_WERROR = ON

.PHONY: deps build run install package screenshots-file-managers test test-main test-asan fuzz-build fuzz-smoke fuzz bench-build bench format \
	format-check lint clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKORA_WERROR=$(VELKORA_WERROR)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/start-workbench.sh $(BUILD)

# `make install PREFIX=/usr/local DESTDIR=/tmp/stage`: the installed layout, stripped.
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package of the same tree, in $(BUILD)/.
package: build
	cmake --build $(BUILD) --target package

# Dolphin's and Nemo's context menus with Velkora's actions installed, photographed under Xvfb
# into $(BUILD)/screenshots/file-managers/. Installs both file managers when missing: they are
# too large for every CI run, so `make test` leaves them out.
screenshots-file-managers: build
	@scripts/install-deps.sh dolphin nemo
	scripts/file-manager-screenshots.sh $(BUILD) $(BUILD)/screenshots/file-managers

test: test-main test-asan fuzz-smoke

test-main: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 600

# The library tests again, under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKORA_SANITIZE=ON -DVELKORA_GUI=OFF \
		-DVELKORA_WERROR=$(VELKORA_WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --timeout 900

fuzz-build: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELKORA_FUZZ=ON -DVELKORA_GUI=OFF -DVELKORA_TESTS=OFF -DVELKORA_WERROR=$(VELKORA_WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# A short run of every fuzzer on its seeds; `make fuzz` runs them longer.
fuzz-smoke: fuzz-build
	@scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz: fuzz-build
	@scripts/run-fuzzers.sh $(FUZZ_BUILD) 120

# Each pair's figures are the best of interleaved repetitions (see bench/PairReporter.h).
BENCH_REPEAT ?= --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

# The library benchmarks' release build (CI builds it so that it keeps compiling).
bench-build: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKORA_BENCH=ON \
		-DVELKORA_TESTS=OFF -DVELKORA_GUI=OFF -DVELKORA_WERROR=$(VELKORA_WERROR)
	cmake --build $(BENCH_BUILD) -j $(JOBS)

# Library benchmarks in a release build, veltool beside the standard tools, then the
# workbench's file-hashing job and the window's lateness during a file job (Qt programs).
bench: build bench-build
	@for b in $(BENCH_BUILD)/bin/bench_*; do echo "== $$b"; $$b $(BENCH_REPEAT) || exit 1; done
	bench/veltool-vs-references.sh $(BENCH_BUILD)/bin/veltool
	bench/age-vs-reference.sh $(BENCH_BUILD)/bin/veltool
	cmake --build $(BUILD) -j $(JOBS) --target bench_file_hash_job
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/bench_file_hash_job
	cmake --build $(BUILD) -j $(JOBS) --target bench_file_job_latency
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/bench_file_job_latency

# Our C++ sources: the folders hold no third-party code, and generated files stay in the build
# folders.
CODE_DIRS  := age app bench cipher cli fuzz help keymanager platform sign tests ui workbench
CODE_FILES  = $(shell git ls-files -- $(foreach d,$(CODE_DIRS),'$(d)/*.cpp' '$(d)/*.h'))

format:
	@clang-format -i $(CODE_FILES)

# Fails, naming each place, where a source differs from the layout of .clang-format.
format-check: deps
	clang-format --dry-run --Werror $(CODE_FILES)

# clang-tidy with the checks of .clang-tidy over the sources of the build's compilation database
# (bench/ and fuzz/ have builds of their own); LINT_FILES narrows it (a regular expression of
# paths), as CI does.
LINT_FILES ?= $(CURDIR)/($(subst $() ,|,$(filter-out bench fuzz,$(CODE_DIRS))))/
lint: build
	run-clang-tidy -p $(BUILD) -quiet -j $(JOBS) '$(LINT_FILES)'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
