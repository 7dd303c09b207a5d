# TRIVERT build entry points. `make test` and `make run` install what is missing first.
BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
TSAN_DIR   ?= build-tsan
CMAKE_GEN  ?= -G Ninja
CTEST_ARGS ?= --output-on-failure -j2
FUZZ_TIME  ?= 600
FUZZ_SMOKE_TIME ?= 125

PREFIX     ?= /usr/local

.PHONY: all deps build test run clean bench bench-preview float-sweep fuzz coverage screenshot install package
.PHONY: test-arm64 test-windows test-scalar check-functions check format

all: build

deps:
	@scripts/install-deps.sh core package cross
	@scripts/fetch-sources.sh

build:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR)

# The sanitizer build runs the core, command-line and writer tests under
# AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan:
	cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DTRIVERT_SANITIZE=ON -DTRIVERT_BUILD_UI=OFF
	cmake --build $(ASAN_DIR)
.PHONY: build-asan

# The same tests under ThreadSanitizer: the loader derives geometry on helper threads.
build-tsan:
	cmake -S . -B $(TSAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DTRIVERT_TSAN=ON -DTRIVERT_BUILD_UI=OFF
	cmake --build $(TSAN_DIR)
.PHONY: build-tsan

test: deps
	$(MAKE) check
	$(MAKE) build
	ctest --test-dir $(BUILD_DIR) $(CTEST_ARGS)
	scripts/package-test.sh $(BUILD_DIR)
	$(MAKE) build-asan
	ctest --test-dir $(ASAN_DIR) $(CTEST_ARGS)
	$(MAKE) build-tsan
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_DIR) $(CTEST_ARGS)
	scripts/fuzz.sh $(FUZZ_SMOKE_TIME)
	NATIVE_BUILD_DIR=$(BUILD_DIR) scripts/cross-test.sh scalar
	NATIVE_BUILD_DIR=$(BUILD_DIR) scripts/cross-test.sh arm64
	NATIVE_BUILD_DIR=$(BUILD_DIR) scripts/cross-test.sh windows

# The core tests built for Linux on ARM64 and run under QEMU, for Windows x86-64 and run
# under Wine, and here with the scalar normal code; each then converts every real scene and
# compares the files with those of the native trivert-cli.
test-arm64 test-windows test-scalar:
	@scripts/install-deps.sh core cross
	@scripts/fetch-sources.sh
	NATIVE_BUILD_DIR=$(BUILD_DIR) scripts/cross-test.sh $(@:test-%=%)

# Installs both programs, the desktop entry, icons, manual pages, documents and the CMake
# package under PREFIX (default /usr/local); DESTDIR works as usual.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package $(BUILD_DIR)/trivert_<version>_<arch>.deb, built from the Release build.
package: deps
	$(MAKE) build
	cd $(BUILD_DIR) && cpack -G DEB

run: deps
	$(MAKE) build
	./$(BUILD_DIR)/trivert

# Fuzzes every target for its share of FUZZ_TIME seconds; failing inputs land in tests/corpus/.
fuzz: deps
	scripts/fuzz.sh $(FUZZ_TIME)

# Line and branch coverage of the core from the tests and the corpora (clang source-based).
coverage: deps
	@scripts/install-deps.sh coverage
	scripts/coverage.sh

# Refreshes the README pictures (docs/screenshot.png, docs/preview.png) on a virtual display.
screenshot: deps
	@scripts/install-deps.sh screenshot
	$(MAKE) build
	scripts/screenshot.sh
	scripts/screenshot_preview.sh

# Lists the functions outside the tests over 60 lines and the classes with over 25 member
# functions; fails when there are any.
check-functions:
	@scripts/install-deps.sh check
	scripts/check-function-length.sh
	scripts/check-class-size.sh

# The source checks make test runs first: sizes, and the layout .clang-format gives.
check: check-functions
	scripts/check-format.sh

# Lays out every C and C++ file as .clang-format says.
format:
	@scripts/install-deps.sh check
	scripts/check-format.sh --fix

# Conversion benchmark against lib3ds, assimp and printf on a generated largest scene.
bench:
	scripts/bench.sh

# The preview's frame time on the largest object at scale factors 1, 1.5 and 2.
bench-preview:
	scripts/bench.sh preview

# FormatFixed6 against snprintf("%f") on every float bit pattern (long).
float-sweep:
	scripts/bench.sh float-sweep

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) build-bench build-fuzz build-coverage \
	       build-arm64 build-windows build-scalar
