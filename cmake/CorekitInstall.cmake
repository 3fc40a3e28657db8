# What `cmake --install` puts under the prefix (docs/building-against-corekit.md):
#
#   include/corekit/{modules,xml,services,platform}/...   public headers
#   lib/libcorekit.so.<version>, .so.<major>, .so, libcorekit.a
#   lib/corekit/modules/                                 namespace modules and
#                                                        their registration files
#   lib/cmake/corekit/                                   the CMake package
#   lib/pkgconfig/corekit.pc
#   bin/xmldoc, bin/regwrite, bin/regdump
#   share/corekit/schemas/                               schema documents
#   share/doc/corekit/                                   the docs
#
# (lib is CMAKE_INSTALL_LIBDIR: lib/<multiarch> for a /usr prefix on Debian.)
include(CMakePackageConfigHelpers)

# The public headers: every header of the layers above the platform, the
# platform headers they include (followed through their own includes) and
# the platform headers of the API that programs use directly. Headers keep
# their repository paths below include/corekit.
set(COREKIT_PUBLIC_PLATFORM_HEADERS
  platform/ModuleResources.h
  platform/ProcessorInfo.h
  platform/ResourceTable.h
  platform/SystemError.h
  platform/Utf8.h
  platform/com/ClassTable.h
  platform/com/ComError.h
  platform/com/FileStream.h
  platform/com/MemoryStream.h
  platform/com/OutputFile.h
  platform/com/Stream.h
  platform/xml/DefaultContentHandler.h
  platform/xml/ParserClasses.h)

function(corekit_public_headers out)
  file(GLOB_RECURSE layer_headers RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/modules/*.h
    ${PROJECT_SOURCE_DIR}/xml/*.h
    ${PROJECT_SOURCE_DIR}/services/*.h)
  set(headers ${layer_headers} ${COREKIT_PUBLIC_PLATFORM_HEADERS})
  set(queue ${headers})
  while(queue)
    list(POP_FRONT queue header)
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(EXISTS ${PROJECT_SOURCE_DIR}/${included} AND NOT included IN_LIST headers)
        list(APPEND headers ${included})
        list(APPEND queue ${included})
      endif()
    endforeach()
  endwhile()
  list(SORT headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

corekit_public_headers(COREKIT_PUBLIC_HEADERS)
foreach(header IN LISTS COREKIT_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
    DESTINATION ${COREKIT_INSTALL_INCLUDEDIR}/${folder} COMPONENT headers)
endforeach()

# The include folder comes with the targets (INSTALL_INTERFACE).
install(TARGETS corekit corekit_static EXPORT corekitTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT corekitTargets NAMESPACE corekit:: DESTINATION ${COREKIT_INSTALL_CMAKEDIR})

# The CMake package: find_package(corekit) gives corekit::corekit,
# corekit::static, corekit_add_resources and corekit_add_namespace_module.
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/corekitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/corekitConfig.cmake
  INSTALL_DESTINATION ${COREKIT_INSTALL_CMAKEDIR}
  PATH_VARS COREKIT_INSTALL_INCLUDEDIR COREKIT_INSTALL_MODULEDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/corekitConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/corekitConfig.cmake
  ${PROJECT_BINARY_DIR}/corekitConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/CorekitDependencies.cmake
  ${PROJECT_SOURCE_DIR}/cmake/CorekitResources.cmake
  ${PROJECT_SOURCE_DIR}/cmake/CorekitModule.cmake
  DESTINATION ${COREKIT_INSTALL_CMAKEDIR})

# pkg-config: the prefix is taken from where the file lies, so the install
# can move.
file(RELATIVE_PATH COREKIT_PC_TO_PREFIX
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" COREKIT_PC_TO_PREFIX "${COREKIT_PC_TO_PREFIX}")
set(COREKIT_PC_DL "")
foreach(library IN LISTS CMAKE_DL_LIBS)
  string(APPEND COREKIT_PC_DL " -l${library}")
endforeach()
string(STRIP "${COREKIT_PC_DL}" COREKIT_PC_DL)
configure_file(${PROJECT_SOURCE_DIR}/cmake/corekit.pc.in ${PROJECT_BINARY_DIR}/corekit.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/corekit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

file(GLOB COREKIT_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${COREKIT_DOCS} ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The example project docs/writing-a-module.md walks through, to copy from.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/consumer DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
