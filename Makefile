# The front door: `make demo` starts Kelvane on the sample board, `make test` runs every test,
# plain `make` builds the program.
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)
CMAKE_CONFIGURE = cmake -G Ninja -Wno-dev
# Where the release program is built (the tests point it at a scratch folder).
RELEASE_BUILD ?= build/release
# Where `make demo` copies the sample board to run on.
DEMO_BOARD ?= .demo

.DEFAULT_GOAL := all
.PHONY: all demo test boot-test bench fuzz install uninstall package screenshots clean

# Each target installs the Debian packages it needs (tools/install-deps.sh).
$(RELEASE_BUILD)/build.ninja:
	@tools/install-deps.sh build
	$(CMAKE_CONFIGURE) -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DKELVANE_TESTS=OFF -DKELVANE_WERROR=$(WERROR)

# The release program and what the install puts beside it (the compressed pages).
all: $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@echo "Built $(RELEASE_BUILD)/src/kelvane: make demo runs it on the sample board, make install installs it."

demo: $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target kelvane
	@tools/run-demo.sh $(RELEASE_BUILD)/src/kelvane $(DEMO_BOARD)

test:
	@tools/install-deps.sh test
	$(CMAKE_CONFIGURE) -S . -B build/test -DCMAKE_BUILD_TYPE=Debug \
	  -DKELVANE_SANITIZE=ON -DKELVANE_WERROR=$(WERROR)
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS) --timeout 120

# Installs under prefix (GNU's name; PREFIX is taken too) and DESTDIR, for a
# staging root: the program, its manual pages, the copyright and changelog, the
# sample board under share/kelvane/examples, the systemd units and their user.
# The other GNU folder variables (bindir, mandir, ...) are refused rather than
# ignored: the folders follow from the prefix. `make uninstall` removes what the
# last install put, as its manifest lists it, under the DESTDIR given to it.
given = $(if $(filter command line environment,$(origin $(1))),$($(1)))
INSTALL_PREFIX = $(or $(call given,prefix),$(call given,PREFIX),/usr/local)
GNU_FOLDERS = exec_prefix bindir sbindir libexecdir datarootdir datadir sysconfdir \
  localstatedir runstatedir libdir includedir docdir mandir man1dir man5dir
install: $(RELEASE_BUILD)/build.ninja
	@tools/check-install-folders.sh "$(call given,prefix)" "$(call given,PREFIX)" \
	  $(foreach v,$(GNU_FOLDERS),$(if $(filter command line,$(origin $(v))),$(v)))
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(INSTALL_PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" tools/uninstall.sh $(RELEASE_BUILD)/install_manifest.txt

# The Debian package, build/package/kelvane_VERSION-REVISION_ARCH.deb, with
# KELVANE_PACKAGE_MAINTAINER (or DEBFULLNAME and DEBEMAIL) as its maintainer.
package:
	@tools/install-deps.sh package
	KELVANE_PACKAGE_MAINTAINER="$(KELVANE_PACKAGE_MAINTAINER)" \
	  tools/make-package.sh build/package $(JOBS) $(WERROR)
	@ls build/package/*.deb

# The package on a Debian 12 machine that qemu boots (not part of `make test`:
# it takes some minutes, and the first run a debootstrap): README's steps for
# the console at boot, then every way Kelvane ends on tty1 and on a serial
# line, each followed by a check of who has the terminal. The machine is kept
# in build/boot-test/ (its base system is made once).
boot-test:
	@tools/install-deps.sh boot-test
	KELVANE_PACKAGE_MAINTAINER="Kelvane boot test <boot-test@kelvane.example.org>" \
	  tools/make-package.sh build/boot-test/package $(JOBS) $(WERROR)
	tests/packaging/machine/make-machine.sh build/boot-test build/boot-test/package/kelvane_*.deb
	python3 tests/packaging/machine/boot_test.py build/boot-test README.md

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
