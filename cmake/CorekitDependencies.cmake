# corekit_find_system_libraries(<REQUIRED|QUIET>)
#
# Finds the system libraries corekit links (libxml2, SQLite, zlib through
# pkg-config; threads; the dynamic loader) and sets
# COREKIT_SYSTEM_LIBRARIES to what links them. (libcurl is not linked: it is
# loaded when an HTTP transfer needs it.) With QUIET, a library that
# is missing is named in COREKIT_SYSTEM_LIBRARIES_MISSING instead of
# stopping the configuration.
#
# corekit's own build links them into libcorekit.so and libcorekit.a; the
# installed package finds them again for programs that link corekit::static
# (a shared corekit brings its own).
include_guard(GLOBAL)

macro(corekit_find_system_libraries mode)
  if(NOT "${mode}" MATCHES "^(REQUIRED|QUIET)$")
    message(FATAL_ERROR "corekit_find_system_libraries: REQUIRED or QUIET, not '${mode}'")
  endif()
  set(COREKIT_SYSTEM_LIBRARIES_MISSING "")
  find_package(PkgConfig ${mode})
  find_package(Threads ${mode})
  if(NOT Threads_FOUND)
    list(APPEND COREKIT_SYSTEM_LIBRARIES_MISSING Threads)
  endif()
  # Prefixed names: a project that looks for the same modules itself keeps
  # its own variables and targets.
  foreach(_corekit_module IN ITEMS libxml-2.0 sqlite3 zlib)
    string(MAKE_C_IDENTIFIER "corekit_${_corekit_module}" _corekit_prefix)
    if(NOT TARGET PkgConfig::${_corekit_prefix})
      if(PKG_CONFIG_FOUND)
        pkg_check_modules(${_corekit_prefix} ${mode} IMPORTED_TARGET ${_corekit_module})
      endif()
      if(NOT TARGET PkgConfig::${_corekit_prefix})
        list(APPEND COREKIT_SYSTEM_LIBRARIES_MISSING ${_corekit_module})
      endif()
    endif()
  endforeach()
  set(COREKIT_SYSTEM_LIBRARIES
    PkgConfig::corekit_libxml_2_0 PkgConfig::corekit_sqlite3 PkgConfig::corekit_zlib
    Threads::Threads ${CMAKE_DL_LIBS})
  unset(_corekit_module)
  unset(_corekit_prefix)
endmacro()
