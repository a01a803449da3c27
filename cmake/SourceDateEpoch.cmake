# Read by cpack before each package (from the packages' CPACK_PROJECT_CONFIG_FILE):
# every time stamp in the packages is the time of the commit they are made
# from, so two builds of one commit give the same bytes wherever and whenever
# they run. CPack's archives (the .deb's and the zip) take their file times
# from SOURCE_DATE_EPOCH; a value set by the caller wins. Outside a git
# checkout the changelog's date stands in.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_GORVALD_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE GORVALD_EPOCH RESULT_VARIABLE GORVALD_GIT_RESULT
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT GORVALD_GIT_RESULT EQUAL 0 OR NOT GORVALD_EPOCH MATCHES "^[0-9]+$")
    set(GORVALD_EPOCH ${CPACK_GORVALD_RELEASE_EPOCH})
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${GORVALD_EPOCH})
endif()
