# The web build: gorvald.js and gorvald.wasm with the page that starts them,
# all in the build folder, which is then a static site. Nothing is fetched
# from elsewhere; the splash picture is built into gorvald.wasm, as on the
# desktop, so the page needs no second request before its first picture.
target_link_libraries(gorvald PRIVATE gorvald_web)
target_link_options(gorvald PRIVATE "-sASYNCIFY_REMOVE=[${GORVALD_ASYNCIFY_REMOVE}]")
configure_file(${PROJECT_SOURCE_DIR}/src/platform/web/index.html ${CMAKE_BINARY_DIR}/index.html
               COPYONLY)

if(GORVALD_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
if(GORVALD_BENCH)
  add_subdirectory(bench/web)
endif()
