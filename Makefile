# The front door: `make demo` starts Kelvane on the sample board, `make test` runs every test.
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)
CMAKE_CONFIGURE = cmake -G Ninja -Wno-dev

.PHONY: demo test bench fuzz install uninstall package screenshots clean

# Each target installs the Debian packages it needs (tools/install-deps.sh).
build/release/build.ninja:
	@tools/install-deps.sh build
	$(CMAKE_CONFIGURE) -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
	  -DKELVANE_TESTS=OFF -DKELVANE_WERROR=$(WERROR)

demo: build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target kelvane
	@tools/run-demo.sh build/release/src/kelvane

test:
	@tools/install-deps.sh test
	$(CMAKE_CONFIGURE) -S . -B build/test -DCMAKE_BUILD_TYPE=Debug \
	  -DKELVANE_SANITIZE=ON -DKELVANE_WERROR=$(WERROR)
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS) --timeout 120

# Installs under PREFIX (and DESTDIR, for a staging root): the program, its
# manual pages, the copyright and changelog, the sample board under
# share/doc/kelvane/examples, the systemd unit and its user. `make uninstall`
# removes what the last install put, as its manifest lists it.
PREFIX ?= /usr/local
install: build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" tools/uninstall.sh build/release/install_manifest.txt

# The Debian package, build/package/kelvane_VERSION-REVISION_ARCH.deb, with
# KELVANE_PACKAGE_MAINTAINER (or DEBFULLNAME and DEBEMAIL) as its maintainer.
package:
	@tools/install-deps.sh package
	KELVANE_PACKAGE_MAINTAINER="$(KELVANE_PACKAGE_MAINTAINER)" \
	  tools/make-package.sh build/package $(JOBS) $(WERROR)
	@ls build/package/*.deb

# The README's pictures, doc/screenshots/*.svg, taken from the program itself.
screenshots:
	@tools/install-deps.sh test
	$(CMAKE_CONFIGURE) -S . -B build/screenshots -DCMAKE_BUILD_TYPE=Release \
	  -DKELVANE_WERROR=$(WERROR)
	cmake --build build/screenshots -j $(JOBS) --target kelvane kelvane_screenshots
	tools/make-screenshots.sh build/screenshots doc/screenshots

bench:
	@tools/install-deps.sh bench
	$(CMAKE_CONFIGURE) -S . -B build/bench -DCMAKE_BUILD_TYPE=Release \
	  -DKELVANE_TESTS=OFF -DKELVANE_BENCH=ON -DKELVANE_WERROR=$(WERROR)
	cmake --build build/bench -j $(JOBS)
	@tools/run-benches.sh build/bench

# FUZZ_SECONDS per target, under AddressSanitizer and UndefinedBehaviorSanitizer.
FUZZ_SECONDS ?= 60
fuzz:
	@tools/install-deps.sh fuzz
	CXX=clang++ $(CMAKE_CONFIGURE) -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELVANE_TESTS=OFF -DKELVANE_FUZZ=ON -DKELVANE_SANITIZE=ON
	cmake --build build/fuzz -j $(JOBS)
	@tools/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
