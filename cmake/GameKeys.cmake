# The two AES-256 keys of the game data, as build settings.
#
# ZO_SCRIPT_KEY encrypts the shipped scripts, tables and levels: data files
# must be encrypted with the key the game is built with.
# ZO_SAVE_KEY encrypts the tables saved for the player. NEVER change it once
# players have saved files: their old tables would then read as empty.
#
# The build writes each key XOR ZO_KEY_MASK into a header in the build tree;
# the program combines the two at run time, so neither key appears in one
# piece in the sources, the compile commands or the binaries. Key and mask
# still give the key: this keeps the bytes out of plain sight, no more.

set(ZO_SCRIPT_KEY "b9383b7a7e9dbbdbf5e3cd7dd56b7ea2c8926605ed98954e64a0675cfc8e13be" CACHE STRING
  "AES-256 key of the shipped data files (64 hex digits)")
set(ZO_SAVE_KEY "d272dcf3fe0546feb90faeb60c4bdad13c1c3af556d05a238520fbb483d72630" CACHE STRING
  "AES-256 key of the per-user saved tables (64 hex digits); never change it once files exist")
mark_as_advanced(ZO_SCRIPT_KEY ZO_SAVE_KEY)

set(ZO_KEY_MASK "cc08ea0e5138ec9762b198229a5556663079c543e0143a3f97ef3909e34890c5")

function(zo_check_key setting)
  string(LENGTH "${${setting}}" length)
  if(NOT "${${setting}}" MATCHES "^[0-9a-fA-F]+$" OR NOT length EQUAL 64)
    message(FATAL_ERROR "${setting} must be 64 hexadecimal digits")
  endif()
endfunction()

# zo_write_key_header(<file>): each key XOR the mask, and the mask, for the game logic to combine.
function(zo_write_key_header file)
  zo_check_key(ZO_SCRIPT_KEY)
  zo_check_key(ZO_SAVE_KEY)
  set(script "")
  set(save "")
  set(mask "")
  foreach(i RANGE 0 62 2)
    string(SUBSTRING "${ZO_KEY_MASK}" ${i} 2 m)
    string(SUBSTRING "${ZO_SCRIPT_KEY}" ${i} 2 k)
    math(EXPR b "0x${k} ^ 0x${m}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND script "${b}, ")
    string(SUBSTRING "${ZO_SAVE_KEY}" ${i} 2 k)
    math(EXPR b "0x${k} ^ 0x${m}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND save "${b}, ")
    string(APPEND mask "0x${m}, ")
  endforeach()
  # volatile: the compiler must not fold key and mask back into the key's bytes.
  file(CONFIGURE OUTPUT "${file}" CONTENT [==[
// Generated from the build settings ZO_SCRIPT_KEY and ZO_SAVE_KEY: never commit it.
static const volatile unsigned char MASKED_SCRIPT_KEY[32] = {@script@};
static const volatile unsigned char MASKED_SAVE_KEY[32] = {@save@};
static const volatile unsigned char KEY_MASK[32] = {@mask@};
]==] @ONLY)
endfunction()

# zo_encrypt_lua(<target> SOURCE <folder> DESTINATION <folder> [KEY script|save|empty])
# Encrypts every .lua file below SOURCE into the same place below DESTINATION
# (the build tree) with zo-crypt and the named key, script by default.
function(zo_encrypt_lua target)
  cmake_parse_arguments(ARG "" "SOURCE;DESTINATION;KEY" "" ${ARGN})
  if(NOT ARG_KEY)
    set(ARG_KEY script)
  endif()
  file(GLOB_RECURSE names RELATIVE ${ARG_SOURCE} CONFIGURE_DEPENDS ${ARG_SOURCE}/*.lua)
  set(outputs)
  foreach(name ${names})
    set(out ${ARG_DESTINATION}/${name})
    get_filename_component(folder ${out} DIRECTORY)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND zo-crypt enc --key ${ARG_KEY} ${ARG_SOURCE}/${name} ${out}
      DEPENDS ${ARG_SOURCE}/${name} zo-crypt
      COMMENT "Encrypting ${name}" VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
