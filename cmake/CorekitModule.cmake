# corekit_add_namespace_module(NAME <name>
#                              URI <uri> [<uri>...]
#                              SOURCES <file>...
#                              [SCHEMA <file.xml>...]
#                              [OUTPUT_DIRECTORY <dir>]
#                              [INSTALL_DESTINATION <dir> | NO_INSTALL])
#
# Builds the namespace module lib<name>.so: the element classes of the
# namespaces <uri>..., loaded with dlopen the first time a document meets
# one of them. The module links the shared corekit library (so its
# references bind to the program's namespace registry and application
# object), is built with hidden visibility (it exports nothing but its
# resource table) and linked with -z defs (a reference the library does not
# export fails the build, not the first load).
#
# Each SCHEMA file is embedded as the module's "XML" resource 103, 104, ...
# (at most six, up to 108): the schema documents of its namespaces.
#
# Next to the module, the registration file <name>.module names the library
# and the namespaces it serves:
#
#     # corekit namespace module
#     Library=lib<name>.so
#     Namespace=<uri>
#
# Both go to OUTPUT_DIRECTORY, by default ${COREKIT_MODULE_OUTPUT_DIRECTORY}
# when the project sets it, else the calling folder's binary folder; and
# are installed into INSTALL_DESTINATION, by default
# ${CMAKE_INSTALL_LIBDIR}/corekit/modules (not at all with NO_INSTALL: a
# module for tests). The module's run path finds the
# library two folders up ($ORIGIN/../.., lib/corekit/modules -> lib) and, in
# the build tree, in the folder of the corekit library it was linked with.
#
#   corekit_add_namespace_module(NAME drawing URI http://www.w3.org/2000/svg
#                                SOURCES SvgRect.cpp SvgNamespace.cpp
#                                SCHEMA drawing-schema.xml)
include_guard(GLOBAL)
include(GNUInstallDirs)
include("${CMAKE_CURRENT_LIST_DIR}/CorekitResources.cmake")

function(corekit_add_namespace_module)
  cmake_parse_arguments(PARSE_ARGV 0 arg "NO_INSTALL"
    "NAME;OUTPUT_DIRECTORY;INSTALL_DESTINATION" "URI;SOURCES;SCHEMA")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "corekit_add_namespace_module: unexpected '${arg_UNPARSED_ARGUMENTS}'")
  endif()
  if(NOT arg_NAME OR NOT arg_NAME MATCHES "^[A-Za-z0-9_.+-]+$")
    message(FATAL_ERROR "corekit_add_namespace_module: NAME '${arg_NAME}' is missing or is "
                        "not a plain file name")
  endif()
  if(NOT arg_URI)
    message(FATAL_ERROR "corekit_add_namespace_module: ${arg_NAME} serves no URI")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "corekit_add_namespace_module: ${arg_NAME} has no SOURCES")
  endif()
  foreach(uri IN LISTS arg_URI)
    # One line each in the registration file.
    if(uri MATCHES "[\r\n]" OR uri STREQUAL "")
      message(FATAL_ERROR "corekit_add_namespace_module: URI '${uri}' of ${arg_NAME} is empty "
                          "or spans lines")
    endif()
  endforeach()
  if(NOT TARGET corekit::corekit)
    message(FATAL_ERROR "corekit_add_namespace_module: no corekit::corekit target "
                        "(find_package(corekit) first)")
  endif()

  set(output "${arg_OUTPUT_DIRECTORY}")
  if(NOT output)
    if(COREKIT_MODULE_OUTPUT_DIRECTORY)
      set(output "${COREKIT_MODULE_OUTPUT_DIRECTORY}")
    else()
      set(output "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
  endif()
  if(arg_NO_INSTALL AND arg_INSTALL_DESTINATION)
    message(FATAL_ERROR "corekit_add_namespace_module: ${arg_NAME} has NO_INSTALL and an "
                        "INSTALL_DESTINATION")
  endif()
  set(destination "${arg_INSTALL_DESTINATION}")
  if(NOT destination)
    set(destination "${CMAKE_INSTALL_LIBDIR}/corekit/modules")
  endif()

  set(name ${arg_NAME})
  add_library(${name} MODULE ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE corekit::corekit)
  target_link_options(${name} PRIVATE "LINKER:--enable-new-dtags")
  # Not with clang's sanitizers: their runtime is the program's, and a
  # module leaves its symbols to it.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize="))
    target_link_options(${name} PRIVATE "LINKER:-z,defs")
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${output}"
    BUILD_RPATH "$ORIGIN/../..;$<TARGET_FILE_DIR:corekit::corekit>"
    INSTALL_RPATH "$ORIGIN/../..")

  if(arg_SCHEMA)
    list(LENGTH arg_SCHEMA count)
    if(count GREATER 6)
      message(FATAL_ERROR "corekit_add_namespace_module: ${name} has ${count} schema files; "
                          "resources 103 to 108 hold six")
    endif()
    set(resources TYPE XML)
    set(id 103)
    foreach(schema IN LISTS arg_SCHEMA)
      list(APPEND resources ID ${id} FILE "${schema}")
      math(EXPR id "${id} + 1")
    endforeach()
    corekit_add_resources(${name} ${resources})
  endif()

  set(registration "# corekit namespace module\nLibrary=lib${name}.so\n")
  foreach(uri IN LISTS arg_URI)
    string(APPEND registration "Namespace=${uri}\n")
  endforeach()
  # Written as given (no @VAR@ or ${VAR} replacement in the URIs), and only
  # when its text changes.
  file(GENERATE OUTPUT "${output}/${name}.module" CONTENT "${registration}")

  if(NOT arg_NO_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION "${destination}")
    install(FILES "${output}/${name}.module" DESTINATION "${destination}")
  endif()
endfunction()
