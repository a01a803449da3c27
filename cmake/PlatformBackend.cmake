# Picks the platform backend for the target system and adds its sources and
# libraries to gorvald_platform: sdl/ (SDL2 and cairo) on Linux and any other
# system SDL runs on.
set(GORVALD_BACKEND sdl)
file(GLOB GORVALD_BACKEND_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/platform/${GORVALD_BACKEND}/*.cpp)
target_sources(gorvald_platform PRIVATE ${GORVALD_BACKEND_SOURCES})

if(GORVALD_BACKEND STREQUAL sdl)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  # The splash's title line is set in a system font, found through fontconfig.
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  target_link_libraries(gorvald_platform PUBLIC PkgConfig::SDL2 PkgConfig::CAIRO
                                                PkgConfig::FONTCONFIG)
endif()
