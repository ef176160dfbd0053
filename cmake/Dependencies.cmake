# Lua and Box2D come from tools/setup's cache (built from Debian's source packages with
# the project's settings); everything else from Debian's -dev packages.

set(ZO_DEPS_PREFIX "" CACHE STRING
  "Folders holding tools/setup's Lua and Box2D builds (a list); empty asks tools/setup")

set(zo_deps_prefix "${ZO_DEPS_PREFIX}")
if(NOT zo_deps_prefix)
  execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/tools/setup" --print-prefix
    OUTPUT_VARIABLE zo_deps_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

# zo_import_static(<target> <library file name> <header below include/>)
# Imports the first prefix holding both the library and the header; plain variables,
# not find_library's cache, so a new tools/setup build is picked up on reconfigure.
function(zo_import_static target library header)
  foreach(prefix IN LISTS zo_deps_prefix)
    if(EXISTS "${prefix}/lib/${library}" AND EXISTS "${prefix}/include/${header}")
      add_library(${target} STATIC IMPORTED)
      set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION "${prefix}/lib/${library}"
        INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include")
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${library} not found in ZO_DEPS_PREFIX (${zo_deps_prefix}): run tools/setup")
endfunction()

zo_import_static(zo::lua liblua.a lua.h)
set_property(TARGET zo::lua PROPERTY INTERFACE_LINK_LIBRARIES m)
zo_import_static(zo::box2d libbox2d.a box2d/box2d.h)

find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(X11 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZO_OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(ZO_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(ZO_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
add_library(zo::openal INTERFACE IMPORTED)
target_link_libraries(zo::openal INTERFACE PkgConfig::ZO_OPENAL)
# OpenAL Soft loads libasound at run time and shares the instance a program links.
add_library(zo::alsa INTERFACE IMPORTED)
target_link_libraries(zo::alsa INTERFACE PkgConfig::ZO_ALSA)
add_library(zo::mpg123 INTERFACE IMPORTED)
target_link_libraries(zo::mpg123 INTERFACE PkgConfig::ZO_MPG123)
