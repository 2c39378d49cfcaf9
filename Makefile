# Front door for people: `make demo` and `make test`.
JOBS     ?= $(shell nproc)
BUILD    := build
ASAN     := build-asan
FUZZ     := build-fuzz
TSAN     := build-tsan
BENCHDIR := build-bench
FUZZ_SECONDS ?= 120
FUZZ_RUNS    ?= 2000
SHUFFLE_SEED ?=
CMAKE_GEN := -G Ninja
# The builds that `make test` runs fail on any warning.
WERROR    := -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

.PHONY: all deps build asan fuzz-build tsan tsan-test format-check test unit demo fuzz bench clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) $(WERROR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

asan: deps
	@CXX=clang++ cmake -S . -B $(ASAN) $(CMAKE_GEN) $(WERROR) -DCMAKE_BUILD_TYPE=Debug -DIMG_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS) --target unit_tests

fuzz-build: deps
	@CXX=clang++ cmake -S . -B $(FUZZ) $(CMAKE_GEN) $(WERROR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIMG_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)

# The tests that start threads, built apart with ThreadSanitizer: a race fails them.
tsan: deps
	@CXX=clang++ cmake -S . -B $(TSAN) $(CMAKE_GEN) $(WERROR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIMG_TSAN=ON >/dev/null
	@cmake --build $(TSAN) -j $(JOBS) --target thread_tests

tsan-test: tsan
	@echo "== tests that start threads, under ThreadSanitizer"
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir $(TSAN) -j $(JOBS) --output-on-failure

# Every source file is as the committed clang-format style lays it out.
format-check: deps
	@echo "== formatting"
	@find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

test: format-check build asan fuzz-build
	@echo "== tests"
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	@bash scripts/run_shuffled.sh $(BUILD) $(SHUFFLE_SEED)
	@echo "== unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) -j $(JOBS) --output-on-failure
	@echo "== fuzz targets, $(FUZZ_RUNS) fixed-seed runs each"
	@bash scripts/run_fuzz.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_RUNS)
	@$(MAKE) --no-print-directory tsan-test

fuzz: fuzz-build
	@bash scripts/run_fuzz.sh $(FUZZ) 300

demo: build
	@bash scripts/demo.sh $(BUILD)

bench: deps
	@cmake -S . -B $(BENCHDIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DIMG_BENCH=ON >/dev/null
	@cmake --build $(BENCHDIR) -j $(JOBS)
	@if [ -f bench/run.sh ]; then bash bench/run.sh $(BENCHDIR); else echo "no benchmarks yet"; fi

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(TSAN) $(BENCHDIR)
