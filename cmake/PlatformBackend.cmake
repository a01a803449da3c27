# Picks the platform backend for the target system and adds its sources and
# libraries to gorvald_platform: web/ (the browser's own canvas, Web Audio and
# key events, through emscripten) when building with emscripten; win32/ (GDI,
# waveOut, WIC) on Windows; sdl/ (SDL2 and cairo) on Linux and any other
# system SDL runs on.
if(EMSCRIPTEN)
  set(GORVALD_BACKEND web)
elseif(CMAKE_SYSTEM_NAME STREQUAL Windows)
  set(GORVALD_BACKEND win32)
else()
  set(GORVALD_BACKEND sdl)
endif()
file(GLOB_RECURSE GORVALD_BACKEND_SOURCES CONFIGURE_DEPENDS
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
  # Asking the X server whether it offers direct rendering tells a machine
  # without a graphics card before OpenGL is loaded (src/platform/sdl/x11/Probe.cpp);
  # the keyboard's state is asked of it too (src/platform/sdl/x11/Keys.cpp).
  pkg_check_modules(X11 IMPORTED_TARGET x11)
  if(X11_FOUND)
    target_link_libraries(gorvald_platform PRIVATE PkgConfig::X11)
    target_compile_definitions(gorvald_platform PRIVATE GORVALD_X11)
  endif()
  # On Wayland the game's own shared-memory buffers show the picture where
  # no graphics card draws (src/platform/sdl/wayland/OwnSurface.cpp).
  pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
  if(WAYLAND_CLIENT_FOUND)
    target_link_libraries(gorvald_platform PRIVATE PkgConfig::WAYLAND_CLIENT)
    target_compile_definitions(gorvald_platform PRIVATE GORVALD_WAYLAND)
  endif()
elseif(GORVALD_BACKEND STREQUAL web)
  # Chromium, Firefox and Safari have run WebAssembly's vector instructions
  # and bulk memory operations since 2021: the loops of the rasteriser and
  # the synthesiser vectorise as they do natively, and clearing the picture
  # is one memory.fill.
  add_compile_options(-msimd128 -mbulk-memory)
  add_link_options(-msimd128 -mbulk-memory)
  # Made before this.
  target_compile_options(gorvald_platform PRIVATE -msimd128 -mbulk-memory)
  target_compile_options(gorvald_presentation PRIVATE -msimd128 -mbulk-memory)
  # The play picture is drawn in the byte order of the page's canvas, which
  # then takes only the bands that changed, with no copy between.
  target_compile_definitions(gorvald_presentation PRIVATE GORVALD_PIXELS_RGBA=1)
  # The page's side of the backend, one library file for each concern:
  # the shell (windows, listeners, waits, fullscreen), input with the touch
  # controls, sound, and pictures.
  set(GORVALD_WEB_LIBRARY)
  foreach(PART PageShell Input Sound Pictures)
    list(APPEND GORVALD_WEB_LIBRARY ${PROJECT_SOURCE_DIR}/src/platform/web/${PART}.js)
  endforeach()
  list(TRANSFORM GORVALD_WEB_LIBRARY PREPEND --js-library= OUTPUT_VARIABLE GORVALD_WEB_LIBRARY_OPTIONS)
  # Asyncify lets the program wait for the browser (the next animation frame,
  # a decoded picture, the audio worklet) in the middle of its own loops, so
  # the frame loop stays the desktop's. The page starts main() itself
  # (gorvaldRun in PageShell.js) to learn when it has returned.
  add_library(gorvald_web INTERFACE)
  target_link_options(gorvald_web INTERFACE
    ${GORVALD_WEB_LIBRARY_OPTIONS}
    -sASYNCIFY
    "-sASYNCIFY_IMPORTS=[gorvald_wait,gorvald_audio_open,gorvald_png_decode]"
    -sMODULARIZE=1
    -sEXPORT_NAME=Gorvald
    -sINVOKE_RUN=0
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=[callMain]")
  # Asyncify instruments every function that makes an indirect call, in case
  # the call waits: the drawing (through TCanvas), the synthesiser (through
  # its gate) and the presentation never do. Each program names those it holds,
  # as they are after binaryen's inlining (the synthesiser's fill is then
  # inside TAudioStream::Refill); a name that matches no function fails the
  # link (cmake/web-link.sh), so the lists follow renamed code.
  set(GORVALD_ASYNCIFY_REMOVE
      "Draw*,TAudioStream::Refill*,GorvaldAudioFill,TWindow::Present*,TForm1::PresentFrame*,TForm1::Paint*")
  set(CMAKE_CXX_LINKER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/web-link.sh)
  set_property(TARGET gorvald_web APPEND PROPERTY INTERFACE_LINK_DEPENDS ${GORVALD_WEB_LIBRARY})
  # Every program that opens a window or a sound links gorvald_web; the rooms
  # themselves do not need it.
elseif(GORVALD_BACKEND STREQUAL win32)
  # Only libraries of Windows itself: GDI for the window and the text,
  # winmm for waveOut and the timer resolution, COM and WIC for PNG decoding.
  # XInput is loaded at run time, so a system without it still starts.
  target_link_libraries(gorvald_platform PUBLIC gdi32 winmm ole32 windowscodecs uuid)
  target_compile_definitions(gorvald_platform PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                                                      NOMINMAX)
endif()
