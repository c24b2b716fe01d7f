# zk_add_plugin(NAME SOURCES a.cpp ...)
# A plug-in of the family: NAME_static for the tests of the static
# configuration, and, where programs load libraries, the library the host
# loads: NAME.dll with NAME.def and the version resource made from NAME.rc.in
# (the project's version filled in, as the tool's --version) on Windows, libNAME.so exporting
# only the entry points (NAME.map) elsewhere. Both files sit in the calling folder.
function(zk_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name}_static STATIC ${ARG_SOURCES})
  target_include_directories(${name}_static PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_link_libraries(${name}_static PUBLIC tonaroframework PRIVATE zk_warnings)
  if(ZK_STATIC)
    return()
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE tonaroframework zk_warnings)
  if(WIN32)
    string(REPLACE "." "," ZK_VERSION_COMMAS "${PROJECT_VERSION}")
    configure_file(${name}.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
    target_sources(${name} PRIVATE ${name}.def ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup)
  else()
    target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/${name}.map)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.map)
  endif()
  # Installed beside the platform library it links.
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endfunction()
