# The front door: `make demo` starts Kelvane on the sample board, `make test` runs every test.
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)
CMAKE_CONFIGURE = cmake -G Ninja -Wno-dev

.PHONY: demo test bench fuzz deps install package screenshots clean

deps:
	@tools/install-deps.sh

build/release/build.ninja: deps
	$(CMAKE_CONFIGURE) -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
	  -DKELVANE_TESTS=OFF -DKELVANE_WERROR=$(WERROR)

demo: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target kelvane
	@tools/run-demo.sh build/release/src/kelvane

test: deps
	$(CMAKE_CONFIGURE) -S . -B build/test -DCMAKE_BUILD_TYPE=Debug \
	  -DKELVANE_SANITIZE=ON -DKELVANE_WERROR=$(WERROR)
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS) --timeout 120

# Installs under PREFIX (and DESTDIR, for a staging root): the program, its two
# manual pages, the sample board under share/doc/kelvane/examples and the
# systemd unit.
PREFIX ?= /usr/local
install: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# The Debian package, build/package/kelvane_VERSION_ARCH.deb.
package: deps
	$(CMAKE_CONFIGURE) -S . -B build/package -DCMAKE_BUILD_TYPE=Release \
	  -DKELVANE_TESTS=OFF -DKELVANE_WERROR=$(WERROR)
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB
	@ls build/package/*.deb

# The README's pictures, doc/screenshots/*.svg, taken from the program itself.
screenshots: deps
	$(CMAKE_CONFIGURE) -S . -B build/screenshots -DCMAKE_BUILD_TYPE=Release \
	  -DKELVANE_WERROR=$(WERROR)
	cmake --build build/screenshots -j $(JOBS) --target kelvane kelvane_screenshots
	tools/make-screenshots.sh build/screenshots doc/screenshots

bench: deps
	$(CMAKE_CONFIGURE) -S . -B build/bench -DCMAKE_BUILD_TYPE=Release \
	  -DKELVANE_TESTS=OFF -DKELVANE_BENCH=ON -DKELVANE_WERROR=$(WERROR)
	cmake --build build/bench -j $(JOBS)
	@tools/run-benches.sh build/bench

# FUZZ_SECONDS per target, under AddressSanitizer and UndefinedBehaviorSanitizer.
FUZZ_SECONDS ?= 60
fuzz:
	@tools/install-deps.sh --fuzz
	CXX=clang++ $(CMAKE_CONFIGURE) -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELVANE_TESTS=OFF -DKELVANE_FUZZ=ON -DKELVANE_SANITIZE=ON
	cmake --build build/fuzz -j $(JOBS)
	@tools/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
