#!/usr/bin/env bash
# Builds the Debian package in BUILD (build/package/kelvane_VERSION-REVISION_ARCH.deb):
# a release build of the program with the flags Debian builds its own packages
# with (dpkg-buildflags, every hardening feature on), packed by CPack.
# The maintainer is KELVANE_PACKAGE_MAINTAINER, else DEBFULLNAME and DEBEMAIL
# as Debian's own tools take them.
#   tools/make-package.sh BUILD JOBS [WERROR]
set -euo pipefail
build=$1
jobs=$2
werror=${3:-OFF}
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

maintainer=${KELVANE_PACKAGE_MAINTAINER:-}
if [ -z "$maintainer" ] && [ -n "${DEBEMAIL:-}" ]; then
  if [[ $DEBEMAIL == *"<"* ]]; then
    maintainer=$DEBEMAIL
  elif [ -n "${DEBFULLNAME:-}" ]; then
    maintainer="$DEBFULLNAME <$DEBEMAIL>"
  fi
fi
if [ -z "$maintainer" ]; then
  echo "make package: who maintains the package? Give KELVANE_PACKAGE_MAINTAINER='Name <address>'" >&2
  echo "(make package KELVANE_PACKAGE_MAINTAINER=...), or set DEBFULLNAME and DEBEMAIL." >&2
  exit 2
fi

# dpkg-buildflags maps the source folder to "." in the debugging information,
# so it runs from there.
cd "$source"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The build folder is mapped too, so the program (its build ID) does not depend
# on where it was built.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cxxflags+=" -ffile-prefix-map=$(realpath -m "$build")=build"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -G Ninja -Wno-dev -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DKELVANE_TESTS=OFF -DKELVANE_WERROR="$werror" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DKELVANE_PACKAGE_MAINTAINER="$maintainer"
# The package's files get the time of the changelog's last entry, not the
# build's, so two builds of one commit are the same bytes (a SOURCE_DATE_EPOCH
# given from outside is kept, as Debian's own tools keep it).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$build/debian/changelog.Debian" -STimestamp)
fi
export SOURCE_DATE_EPOCH
cmake --build "$build" -j "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
