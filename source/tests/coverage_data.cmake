# Mirrors the built data folder FROM into TO with LOADLIST in place of its
# scripts/loadlist.lua, writing only the files whose bytes differ: the tests of a
# tree read TO while a build of that tree (a tree's own test) may run again.
#   cmake -DFROM=<data> -DTO=<folder> -DLOADLIST=<file> -P coverage_data.cmake
cmake_minimum_required(VERSION 3.21)

file(GLOB_RECURSE names RELATIVE ${FROM} ${FROM}/*)
foreach(name ${names})
  set(source ${FROM}/${name})
  if(name STREQUAL "scripts/loadlist.lua")
    set(source ${LOADLIST})
  endif()
  get_filename_component(folder ${TO}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${source} ${TO}/${name} ONLY_IF_DIFFERENT)
endforeach()
