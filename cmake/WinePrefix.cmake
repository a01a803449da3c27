# Tests of a cross build that run under Wine (CMAKE_CROSSCOMPILING_EMULATOR).
#
# Included from the tests, it defines the fixture wine_prefix: a Wine prefix
# in the build tree, made afresh once per test run (about 5 s) and its
# wineserver stopped at the end, and gorvald_wine_test(TEST), which puts a
# test into that prefix.
#
# Run with -P, it is the fixture's work instead:
#   cmake -DWINE=loader -DWINESERVER=server -DPREFIX=dir -DACTION=make|stop -P WinePrefix.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(ENV{WINEPREFIX} ${PREFIX})
  set(ENV{WINEDEBUG} -all)
  # No dialogs about missing Mono or Gecko: the tests need neither.
  set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
  if(ACTION STREQUAL make)
    file(REMOVE_RECURSE ${PREFIX})
    execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE RESULT
                    OUTPUT_VARIABLE OUTPUT ERROR_VARIABLE OUTPUT)
    if(NOT RESULT EQUAL 0 OR NOT EXISTS ${PREFIX}/drive_c/windows)
      message(FATAL_ERROR "wine prefix: wineboot failed (${RESULT}): ${OUTPUT}")
    endif()
    message(STATUS "wine prefix: ${PREFIX}")
  else()
    execute_process(COMMAND ${WINESERVER} --kill)
  endif()
  return()
endif()

set(GORVALD_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# A home whose ALSA configuration makes the default device one that plays into
# nothing, so waveOut opens and the sound stream really runs, as SDL's dummy
# driver lets it on Linux; without it, a machine with no sound card has no
# device at all. A test of that case points HOME elsewhere.
file(WRITE ${CMAKE_BINARY_DIR}/wine-home/.asoundrc "pcm.!default {\n  type null\n}\n")
get_filename_component(GORVALD_WINE_DIR ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
find_program(GORVALD_WINESERVER NAMES wineserver64 wineserver HINTS ${GORVALD_WINE_DIR}
             REQUIRED)
set(GORVALD_WINE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

add_test(NAME wine_prefix
         COMMAND ${CMAKE_COMMAND} -E env HOME=${CMAKE_BINARY_DIR}/wine-home ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}
                 -DWINESERVER=${GORVALD_WINESERVER} -DPREFIX=${GORVALD_WINE_PREFIX} -DACTION=make
                 -P ${GORVALD_WINE_SCRIPT})
add_test(NAME wine_prefix_stop
         COMMAND ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}
                 -DWINESERVER=${GORVALD_WINESERVER} -DPREFIX=${GORVALD_WINE_PREFIX} -DACTION=stop
                 -P ${GORVALD_WINE_SCRIPT})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 120 LABELS wine)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS wine)

# Any test directory may call it: the prefix's path depends on nothing local.
function(gorvald_wine_test TEST)
  set_tests_properties(
    ${TEST}
    PROPERTIES FIXTURES_REQUIRED wine_prefix
               ENVIRONMENT
               "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;HOME=${CMAKE_BINARY_DIR}/wine-home;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml="
               LABELS wine
               TIMEOUT 300)
endfunction()
