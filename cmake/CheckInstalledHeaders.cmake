# cmake -DINCLUDE_DIR=<prefix>/include/corekit -P CheckInstalledHeaders.cmake
# cmake -DSTAGE_FROM=<build folder> -DPREFIX=<empty folder>
#       -DINCLUDE_DIR=<that folder>/include/corekit -P CheckInstalledHeaders.cmake
#
# Checks that the installed headers stand on their own: every quoted
# include of every header under INCLUDE_DIR names a header that is there
# too (include paths are taken from INCLUDE_DIR, as programs compile with
# -I<prefix>/include/corekit, or from the including header's folder), and no
# header includes a system library's headers (libxml2, SQLite, libcurl,
# zlib), which only the library itself builds against. Prints each fault
# and fails when there is one.
#
# With STAGE_FROM, the headers of that build are installed into PREFIX
# first (the install component "headers" alone; PREFIX is emptied), so the
# test suite checks what an install would carry without installing the rest.
if(STAGE_FROM)
  file(REMOVE_RECURSE "${PREFIX}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${STAGE_FROM}" --component headers --prefix "${PREFIX}"
    OUTPUT_QUIET RESULT_VARIABLE staged)
  if(NOT staged EQUAL 0)
    message(FATAL_ERROR "CheckInstalledHeaders: installing the headers of ${STAGE_FROM} failed")
  endif()
endif()
if(NOT INCLUDE_DIR OR NOT IS_DIRECTORY "${INCLUDE_DIR}")
  message(FATAL_ERROR "CheckInstalledHeaders: INCLUDE_DIR '${INCLUDE_DIR}' is no folder")
endif()

file(GLOB_RECURSE headers RELATIVE "${INCLUDE_DIR}" "${INCLUDE_DIR}/*.h")
if(NOT headers)
  message(FATAL_ERROR "CheckInstalledHeaders: no headers under ${INCLUDE_DIR}")
endif()

set(faults 0)
foreach(header IN LISTS headers)
  get_filename_component(folder "${INCLUDE_DIR}/${header}" DIRECTORY)
  file(STRINGS "${INCLUDE_DIR}/${header}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(included "${CMAKE_MATCH_1}")
      if(NOT EXISTS "${INCLUDE_DIR}/${included}" AND NOT EXISTS "${folder}/${included}")
        message(SEND_ERROR "${header}: includes \"${included}\", which is not installed")
        math(EXPR faults "${faults} + 1")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<((libxml|curl)/[^>]*|sqlite3\\.h|zlib\\.h)>")
      message(SEND_ERROR "${header}: includes <${CMAKE_MATCH_1}>, a system library's header")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH headers count)
if(faults)
  message(FATAL_ERROR "CheckInstalledHeaders: ${faults} faults in ${count} headers")
endif()
message(STATUS "CheckInstalledHeaders: ${count} headers, every include resolves")
