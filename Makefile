# Thin wrapper over CMake: `make example`, `make check`, `make bench`.
JOBS ?= $(shell nproc)
# ON turns warnings into errors; `make check` and CI build with it.
WERROR ?= OFF
BUILD := build
EXAMPLE_BUILD := build-example
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_TARGETS := fuzz_free_format fuzz_time_series_file fuzz_numeric_field fuzz_spectra_table \
  fuzz_zelbor_tabulation fuzz_ulvane_dialogue fuzz_pendrix_dialogue

.PHONY: all deps build check test sanitize fuzz example bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIBFILE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Built with clang (its ASan and UBSan), so the tests also meet a second compiler.
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DLIBFILE_SANITIZE=ON -DLIBFILE_WERROR=$(WERROR)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLIBFILE_FUZZ=ON -DLIBFILE_TESTS=OFF -DLIBFILE_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

check: WERROR = ON
check: test sanitize fuzz

# The library, the programs and the example generator only: no tests, and only
# the packages that build them.
example:
	@scripts/install-deps.sh --example
	cmake -S . -B $(EXAMPLE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIBFILE_TESTS=OFF -DLIBFILE_WERROR=$(WERROR)
	cmake --build $(EXAMPLE_BUILD) -j $(JOBS)
	examples/run_example.sh $(EXAMPLE_BUILD)

bench:
	@scripts/install-deps.sh --bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIBFILE_BENCH=ON -DLIBFILE_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do if [ -x "$$b" ]; then "$$b" || exit 1; fi; done
	bench/zelbor/run.sh build-bench 1000000
	SERIES=2 WINDOW=2097152 SHIFT=2097152 GOAL_RATIO=3 GOAL_PEAK_MB=141 bench/zelbor/run.sh build-bench 2097152
	bench/ulvane_pendrix/run.sh build-bench

clean:
	rm -rf $(BUILD) $(EXAMPLE_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) build-bench
