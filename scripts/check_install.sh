#!/bin/sh
# Installs a built corekit into a fresh folder and checks that the install is
# complete and stands on its own:
#   - the files of the layout are there (library and its links, static
#     library, headers, tools, SVG module and its registration file, schema,
#     docs, CMake package, pkg-config file);
#   - every installed header's includes resolve inside the install;
#   - no run path of an installed program or module points into the build;
#   - `pkg-config --cflags --libs corekit` works, and a program compiled
#     with what it says links and runs;
#   - tests/install, a project built with find_package(corekit) (shared and
#     static library, a module of its own made with the installed SDK),
#     builds and its tests pass;
#   - then each PROJECT given is built against the install the same way and
#     its tests (ctest) run.
#
#   scripts/check_install.sh BUILD_DIR [PROJECT...]
#
# A build with sanitizers (the asan preset) installs an instrumented
# library; programs built against it get the same -fsanitize flags. Set
# KEEP_INSTALL=1 to keep the temporary folder.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [PROJECT...]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/corekit-install.XXXXXX")
cleanup() {
  if [ "${KEEP_INSTALL:-0}" = 1 ]; then
    echo "check_install: kept $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
prefix=$work/prefix

fail() {
  echo "check_install: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# The library folder: lib, or lib/<multiarch> for a /usr install on Debian.
library=$(find "$prefix" -name 'libcorekit.so.*.*.*' -type f | head -n 1)
[ -n "$library" ] || fail "no libcorekit.so.<version> installed"
libdir=$(dirname "$library")

for file in \
  "$libdir/libcorekit.so" "$libdir/libcorekit.so.0" "$libdir/libcorekit.a" \
  "$libdir/corekit/modules/libdrawing.so" "$libdir/corekit/modules/drawing.module" \
  "$libdir/cmake/corekit/corekitConfig.cmake" "$libdir/cmake/corekit/corekitConfigVersion.cmake" \
  "$libdir/cmake/corekit/CorekitModule.cmake" "$libdir/cmake/corekit/CorekitResources.cmake" \
  "$libdir/pkgconfig/corekit.pc" \
  "$prefix/bin/xmldoc" "$prefix/bin/regwrite" "$prefix/bin/regdump" \
  "$prefix/include/corekit/xml/model/XmlObject.h" \
  "$prefix/include/corekit/platform/ResourceTable.h" \
  "$prefix/share/corekit/schemas/drawing-schema.xml" \
  "$prefix/share/doc/corekit/building-against-corekit.md"; do
  [ -e "$file" ] || fail "missing ${file#"$prefix"/}"
done
grep -qx 'Library=libdrawing.so' "$libdir/corekit/modules/drawing.module" ||
  fail "drawing.module does not name libdrawing.so"
grep -qx 'Namespace=http://www.w3.org/2000/svg' "$libdir/corekit/modules/drawing.module" ||
  fail "drawing.module does not name the SVG namespace"

cmake -DINCLUDE_DIR="$prefix/include/corekit" -P "$top/cmake/CheckInstalledHeaders.cmake"

for binary in "$library" "$prefix"/bin/* "$libdir"/corekit/modules/*.so; do
  if readelf -d "$binary" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "${binary#"$prefix"/} has a run path into the build: $(readelf -d "$binary" | grep PATH)"
  fi
done
"$prefix/bin/xmldoc" --version >/dev/null || fail "the installed xmldoc does not start"

# Programs built against an instrumented library need the same runtime, from
# the compiler that built it (GCC's runtime is a library the shared library
# needs, clang's one the program carries: both leave its symbols undefined).
flags=""
if nm -D --undefined-only "$library" | grep -q ' __asan_init'; then
  flags="-fsanitize=address,undefined"
elif nm -D --undefined-only "$library" | grep -q ' __tsan_init'; then
  flags="-fsanitize=thread"
fi
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
cxx=${cxx:-c++}

export PKG_CONFIG_PATH="$libdir/pkgconfig"
pc_flags=$(pkg-config --cflags --libs corekit) || fail "pkg-config --cflags --libs corekit failed"
pkg-config --static --libs corekit >/dev/null || fail "pkg-config --static --libs corekit failed"
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags "$top/tests/install/static_smoke.cpp" -o "$work/pc_smoke" \
  $pc_flags -Wl,-rpath,"$libdir" || fail "a program built with pkg-config's flags does not build"
[ "$("$work/pc_smoke")" = "static: 3 items" ] || fail "the program built with pkg-config fails"

build_project() {
  name=$(basename "$1")
  echo "check_install: building $1 against the install"
  cmake -S "$1" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags" >"$work/configure-$name.log" ||
    { cat "$work/configure-$name.log" >&2; fail "$1 does not configure"; }
  cmake --build "$work/build-$name" >"$work/build-$name.log" ||
    { cat "$work/build-$name.log" >&2; fail "$1 does not build"; }
  (cd "$work/build-$name" && ctest --output-on-failure) || fail "the tests of $1 fail"
}

build_project "$top/tests/install"
for project in "$@"; do
  build_project "$(cd "$project" && pwd)"
done
echo "check_install: the install in $prefix is complete and self-contained"
