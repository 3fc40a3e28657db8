# `cpack` (in a configured build folder) makes corekit_<version>_<arch>.deb
# from everything `cmake --install` puts under the prefix. The package's
# dependencies on the system libraries come from dpkg-shlibdeps (dpkg-dev);
# the development files that libcorekit.a and corekit.pc need are
# recommended, not required, so that the tools install on their own.
#
#   cmake --preset release && cmake --build --preset release
#   cd build/release && cpack
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corekit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR corekit)
set(CPACK_PACKAGE_CONTACT "corekit maintainers <maintainers@users.noreply.c-seed-db7c68cb.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "C++20 foundation library for document-processing programs, its tools and SVG module")
set(CPACK_PACKAGE_DESCRIPTION
  "libcorekit.so loads XML documents into trees of typed element objects and writes them back. \
The package holds the shared and static library, the headers, the CMake package and corekit.pc, \
the SVG namespace module, the tools xmldoc, regwrite and regdump, the schema documents and the \
documentation.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file, so that packages built against libcorekit.so.0 depend on
# this version or a later one (the same SONAME keeps the ABI). Written here
# rather than generated: CPack's generator would also look at the namespace
# modules, plugins without a SONAME. (CPack adds the ldconfig calls.)
file(WRITE ${PROJECT_BINARY_DIR}/deb/shlibs
  "libcorekit ${PROJECT_VERSION_MAJOR} corekit (>= ${PROJECT_VERSION})\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/shlibs)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "pkg-config, libxml2-dev, libsqlite3-dev, zlib1g-dev")
# Loaded with dlopen when an HTTP transfer needs it, so dpkg-shlibdeps does
# not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.80.0)")
include(CPack)
