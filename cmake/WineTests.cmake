# Tests of a cross build that run under Wine (CMAKE_CROSSCOMPILING_EMULATOR),
# all in one Wine session per test run (cmake/wine-session.sh): the fixture
# wine_session makes it first and ends it last.
#
# gorvald_wine_test(NAME COMMAND...) adds a test whose COMMAND runs inside the
# session; a target's name as COMMAND's first word runs that program under
# Wine, one run of Wine per test program.
set(GORVALD_WINE_SESSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/wine-session.sh)
set(GORVALD_WINE_SESSION ${CMAKE_BINARY_DIR}/wine-session)
get_filename_component(GORVALD_WINE_DIR ${CMAKE_CROSSCOMPILING_EMULATOR} DIRECTORY)
find_program(GORVALD_WINESERVER NAMES wineserver64 wineserver HINTS ${GORVALD_WINE_DIR}
             REQUIRED)
find_program(GORVALD_XVFB Xvfb REQUIRED)

add_test(NAME wine_session_start COMMAND ${GORVALD_WINE_SESSION_SCRIPT} start
                                         ${GORVALD_WINE_SESSION} ${CMAKE_CROSSCOMPILING_EMULATOR})
add_test(NAME wine_session_stop COMMAND ${GORVALD_WINE_SESSION_SCRIPT} stop ${GORVALD_WINE_SESSION}
                                        ${GORVALD_WINESERVER})
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine_session TIMEOUT 120
                                                   LABELS wine)
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine_session LABELS wine)

function(gorvald_wine_test NAME FIRST)
  if(TARGET ${FIRST})
    set(FIRST ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${FIRST}>)
  endif()
  # Paths spelled out: the function is called from other directories too.
  add_test(NAME ${NAME} COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-session.sh run
                                ${CMAKE_BINARY_DIR}/wine-session ${FIRST} ${ARGN})
  set_tests_properties(${NAME} PROPERTIES FIXTURES_REQUIRED wine_session LABELS wine TIMEOUT 300)
endfunction()
