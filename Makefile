# The two everyday commands:
#   make play   installs what is missing, builds the game alone, and plays it in a window
#   make test   installs what is missing, builds, and runs the whole test suite
# PRESET=debug|asan picks another build (default: optimised with debug info).
#   make fuzz SECONDS=N builds the fuzz targets with clang and runs each for N seconds
#   make soak HOURS=N   N simulated hours of autoplay under the sanitizers, then the checks
PRESET ?= default
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: play test build deps configure bench screenshot soak clean format check-format fuzz

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Only the game itself: the tests and benchmarks are built by `make test` and `make bench`.
play: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target petshop
	./build/$(PRESET)/app/petshop $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash tools/fuzz.sh build/fuzz $(or $(SECONDS),60)

bench: build
	@for b in build/$(PRESET)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

HOURS ?= 1
soak:
	@$(MAKE) --no-print-directory build PRESET=asan JOBS=$(JOBS)
	bash tools/soak.sh build/asan/app/petshop $(HOURS) build/asan/soak

screenshot: build
	bash tools/screenshot.sh build/$(PRESET)/app/petshop screenshot.png $(ARGS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Also refuses a direct call of the JSON parser outside the guarded reader (one line each).
check-format:
	@status=0; git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror || status=1; \
	bash tools/check-json-readers.sh || status=1; exit $$status

clean:
	rm -rf build
