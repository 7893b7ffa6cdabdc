# The two everyday commands:
#   make play   installs what is missing, builds the game alone, and plays it in a window
#   make test   installs what is missing, builds, and runs the whole test suite
# PRESET=debug|asan picks another build (default: optimised with debug info).
#   make fuzz SECONDS=N builds the fuzz targets with clang and runs each for N seconds
#   make soak HOURS=N   N simulated hours of autoplay under the sanitizers, then the checks
#   make web            the game for a browser: build/web/petshop.html (+ .js, .wasm, .data)
#   make web-serve      serves it on http://127.0.0.1:8080 (PORT=N for another port)
#   make web-test       the browser build's checks: headless autoplay in node, the page in Chromium
PRESET ?= default
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: play test build deps configure bench screenshot soak clean format check-format fuzz \
        web web-serve web-test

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

# The browser build: its libraries come from Debian's source packages (tools/web-deps.sh).
web: deps
	@bash tools/web-deps.sh
	@NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)

PORT ?= 8080
web-serve: web
	node tests/web/serve.mjs build/web $(PORT)

web-test: web
	@cd tests/web && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
	node --test tests/web/autoplay.test.mjs tests/web/page.test.mjs

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Also refuses a direct call of the JSON parser outside the guarded reader (one line each).
check-format:
	@status=0; git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror || status=1; \
	bash tools/check-json-readers.sh || status=1; exit $$status

clean:
	rm -rf build
