# The web build: gorvald.js and gorvald.wasm with the page that starts them,
# all in the build folder, which is then a static site. Nothing is fetched
# from elsewhere; the splash picture is built into gorvald.wasm, as on the
# desktop, so the page needs no second request before its first picture.
target_link_libraries(gorvald PRIVATE gorvald_web)
target_link_options(gorvald PRIVATE "-sASYNCIFY_REMOVE=[${GORVALD_ASYNCIFY_REMOVE}]")
# The page, its style, its script and the audio worklet are files of the
# site, so a host's policy may forbid inline scripts, styles and blob: URLs.
foreach(PAIR index.html:index.html Page.css:gorvald.css Page.js:gorvald-page.js
             AudioWorklet.js:gorvald-worklet.js)
  string(REPLACE ":" ";" PAIR ${PAIR})
  list(GET PAIR 0 FROM)
  list(GET PAIR 1 TO)
  configure_file(${PROJECT_SOURCE_DIR}/src/platform/web/${FROM} ${CMAKE_BINARY_DIR}/${TO} COPYONLY)
endforeach()

if(GORVALD_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
if(GORVALD_BENCH)
  add_subdirectory(bench/web)
endif()
