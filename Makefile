# The README's commands. Every target installs what is missing first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build

# Debian packages the build and the tests need.
PACKAGES := cmake make g++ python3 libgtest-dev googletest libbenchmark-dev \
	g++-i686-linux-gnu qemu-user g++-mingw-w64-i686 binutils-mingw-w64-i686 \
	libpugixml-dev libzip-dev libxml2-utils zip unzip clang musescore3

# The few the demo needs: the compiler, the MusicXML libraries, and (below) the preview's engraver.
DEMO_PACKAGES := cmake make g++ libpugixml-dev libzip-dev

.PHONY: deps demo-deps demo test configure-% build-% test-native test-asan test-i686 test-windows format

# Installs the Debian packages of $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	else echo "all packages present"; fi
endef

deps:
	$(call install_missing,$(PACKAGES))
demo-deps:
	$(call install_missing,$(DEMO_PACKAGES))

$(BUILD)/native/CMakeCache.txt:
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_BUILD_BENCH=ON
$(BUILD)/asan/CMakeCache.txt:
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON
$(BUILD)/i686/CMakeCache.txt:
	cmake -S . -B $(BUILD)/i686 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
$(BUILD)/windows/CMakeCache.txt:
	cmake -S . -B $(BUILD)/windows -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake

build-%: deps $(BUILD)/%/CMakeCache.txt
	cmake --build $(BUILD)/$* -j $(JOBS)

test-native: build-native
	cd $(BUILD)/native && ctest --output-on-failure -j $(JOBS)
test-asan: build-asan
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
test-i686: build-i686
	cd $(BUILD)/i686 && ctest --output-on-failure -j $(JOBS)
test-windows: build-windows
	tests/windows/check_dll.sh $(BUILD)/windows/bin/zkexplodelayers.dll
	tests/windows/check_dll.sh $(BUILD)/windows/bin/zkimplodelayers.dll

test: test-native test-asan test-i686 test-windows
	@echo "all configurations passed"

# The demo builds only the plug-in and the tool (no tests, no benchmarks) in a
# configuration of its own, and runs the tool on its built-in score with a preview page.
$(BUILD)/demo/CMakeCache.txt:
	cmake -S . -B $(BUILD)/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_BUILD_TESTS=OFF -DZK_BUILD_BENCH=OFF
demo: demo-deps $(BUILD)/demo/CMakeCache.txt
	cmake --build $(BUILD)/demo --target explode-layers -j $(JOBS)
	$(BUILD)/demo/bin/explode-layers --demo --print -o $(BUILD)/demo.musicxml --preview $(BUILD)/demo.html
	@echo "The exploded score is $(BUILD)/demo.musicxml; open $(BUILD)/demo.html to see the staves before and after."

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# The tool's tests read its JSON report back with this parser.
PACKAGES += nlohmann-json3-dev

# The preview's engraver: Node.js and the verovio package, pinned by
# tools/preview/package-lock.json and installed into tools/preview/node_modules
# when missing or not the pinned version; the preview's test opens the page in chromium.
PACKAGES += nodejs chromium
deps: preview-deps
demo-deps: preview-deps
.PHONY: preview-deps
preview-deps:
	@command -v node >/dev/null && command -v npm >/dev/null || { \
	  echo "installing: nodejs npm"; apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm; }
	@cd tools/preview && node -e "const lock = require('./package-lock.json').packages['node_modules/verovio']; \
	  process.exit(require('./node_modules/verovio/package.json').version === lock.version ? 0 : 1)" 2>/dev/null || \
	  { echo "installing the preview's npm packages"; npm ci --no-audit --no-fund; }

# The page of --serve: Debian's cpp-httplib; its browser test drives chromium
# with puppeteer-core, pinned by tools/page/package-lock.json and installed into
# tools/page/node_modules when missing (it never downloads a browser of its own).
PACKAGES += libcpp-httplib-dev pkgconf
# The tool serves the page, so the demo builds with the server library too.
DEMO_PACKAGES += libcpp-httplib-dev pkgconf
deps: page-deps
.PHONY: page-deps
page-deps: preview-deps
	@cd tools/page && node -e "const lock = require('./package-lock.json').packages['node_modules/puppeteer-core']; \
	  process.exit(require('./node_modules/puppeteer-core/package.json').version === lock.version ? 0 : 1)" 2>/dev/null || \
	  { echo "installing the page test's npm packages"; PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund; }
