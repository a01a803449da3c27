# What the Windows program ships as, included from Install.cmake in a
# Windows build: gorvald.exe with a read-me and the licence, as
# gorvald-VERSION-win64.zip and as an NSIS installer (per user, no
# administrator rights; packaging/windows/NSIS.template.in).
#
# Run with -P, it is one of the checks behind the tests instead:
#   cmake -DACTION=imports -DOBJDUMP=... -DPROGRAM=gorvald.exe -P PackageWindows.cmake
#     the program imports only DLLs that are part of Windows
#   cmake -DACTION=packages -DBUILD_DIR=... -DOUT=... -DWINE=... -DVERSION=... -P PackageWindows.cmake
#     make both packages into OUT, check the zip's contents, install with the
#     installer under Wine (in WINEPREFIX), find the Start-menu entry, uninstall

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  function(fail MESSAGE)
    message(FATAL_ERROR "windows packages: ${MESSAGE}")
  endfunction()

  if(ACTION STREQUAL imports)
    execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE DUMP RESULT_VARIABLE RESULT)
    if(NOT RESULT EQUAL 0)
      fail("${OBJDUMP} -p ${PROGRAM} failed")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" LINES "${DUMP}")
    # Libraries every Windows since 7 has in its system folder; the C runtime
    # msvcrt.dll among them. Anything else would have to ship beside the program.
    set(SYSTEM kernel32 user32 gdi32 winmm ole32 oleaut32 windowscodecs msvcrt advapi32 shell32
               shcore dwmapi imm32 uxtheme comctl32 ntdll)
    set(NAMES)
    foreach(LINE ${LINES})
      string(REGEX REPLACE "DLL Name: ([^ \r]+).*" "\\1" NAME "${LINE}")
      string(TOLOWER "${NAME}" LOWER)
      string(REGEX REPLACE "\\.dll$" "" BASE "${LOWER}")
      if(NOT BASE IN_LIST SYSTEM AND NOT BASE MATCHES "^api-ms-win-")
        fail("${PROGRAM} needs ${NAME}, which is not part of Windows")
      endif()
      list(APPEND NAMES ${NAME})
    endforeach()
    if(NOT NAMES)
      fail("no imports found in ${PROGRAM}")
    endif()
    list(JOIN NAMES " " NAMES)
    message(STATUS "windows packages: ${PROGRAM} imports only system DLLs: ${NAMES}")
    return()
  endif()

  file(REMOVE_RECURSE ${OUT})
  execute_process(COMMAND cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT}
                  RESULT_VARIABLE RESULT OUTPUT_VARIABLE OUTPUT ERROR_VARIABLE OUTPUT)
  if(NOT RESULT EQUAL 0)
    fail("cpack failed: ${OUTPUT}")
  endif()
  set(BASE gorvald-${VERSION}-win64)

  # The zip: one folder with the program, the read-me and the licence.
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${OUT}/${BASE}.zip
                  OUTPUT_VARIABLE LISTING RESULT_VARIABLE RESULT)
  if(NOT RESULT EQUAL 0)
    fail("cannot list ${OUT}/${BASE}.zip")
  endif()
  string(REGEX REPLACE "\n$" "" LISTING "${LISTING}")
  string(REPLACE "\n" ";" LISTING "${LISTING}")
  list(FILTER LISTING EXCLUDE REGEX "/$") # folders
  list(SORT LISTING)
  set(EXPECTED ${BASE}/LICENSE.txt ${BASE}/README.txt ${BASE}/gorvald.exe)
  if(NOT LISTING STREQUAL EXPECTED)
    fail("${BASE}.zip holds '${LISTING}', not '${EXPECTED}'")
  endif()

  # The installer, silently, as an ordinary user would run it.
  if(NOT EXISTS ${OUT}/${BASE}.exe)
    fail("no installer ${OUT}/${BASE}.exe")
  endif()
  set(ENV{WINEDEBUG} -all)
  set(USERS $ENV{WINEPREFIX}/drive_c/users)
  set(KEY "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Gorvald")
  execute_process(COMMAND ${WINE} ${OUT}/${BASE}.exe /S RESULT_VARIABLE RESULT)
  if(NOT RESULT EQUAL 0)
    fail("the installer failed (${RESULT})")
  endif()
  file(GLOB INSTALLED ${USERS}/*/AppData/Local/Programs/Gorvald)
  if(NOT INSTALLED)
    fail("nothing installed in %LOCALAPPDATA%\\Programs\\Gorvald")
  endif()
  foreach(FILE gorvald.exe README.txt LICENSE.txt Uninstall.exe)
    if(NOT EXISTS ${INSTALLED}/${FILE})
      fail("${FILE} is not installed in ${INSTALLED}")
    endif()
  endforeach()
  file(GLOB SHORTCUT "${USERS}/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Gorvald.lnk")
  if(NOT SHORTCUT)
    fail("no Start-menu entry Gorvald.lnk in the user's Start menu")
  endif()
  execute_process(COMMAND ${WINE} reg query ${KEY} /v UninstallString
                  RESULT_VARIABLE RESULT OUTPUT_QUIET ERROR_QUIET)
  if(NOT RESULT EQUAL 0)
    fail("the installer wrote no uninstall entry ${KEY}")
  endif()

  # The uninstaller, waiting for it (_?= keeps it from copying itself away).
  string(REPLACE "/" "\\" NATIVE "Z:${INSTALLED}") # Wine's drive Z: is the Unix root
  execute_process(COMMAND ${WINE} ${INSTALLED}/Uninstall.exe /S "_?=${NATIVE}"
                  RESULT_VARIABLE RESULT)
  if(NOT RESULT EQUAL 0)
    fail("the uninstaller failed (${RESULT})")
  endif()
  foreach(FILE gorvald.exe README.txt LICENSE.txt)
    if(EXISTS ${INSTALLED}/${FILE})
      fail("the uninstaller left ${FILE}")
    endif()
  endforeach()
  if(EXISTS "${SHORTCUT}")
    fail("the uninstaller left the Start-menu entry")
  endif()
  execute_process(COMMAND ${WINE} reg query ${KEY} RESULT_VARIABLE RESULT OUTPUT_QUIET ERROR_QUIET)
  if(RESULT EQUAL 0)
    fail("the uninstaller left ${KEY}")
  endif()
  message(STATUS "windows packages: ${BASE}.zip and ${BASE}.exe install and uninstall")
  return()
endif()

install(TARGETS gorvald RUNTIME DESTINATION .)
if(NOT GORVALD_EMBED_SPLASH)
  install(FILES assets/splash.png DESTINATION .)
endif()
# Windows line ends, so that any editor shows them as lines.
configure_file(packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME gorvald)
set(CPACK_PACKAGE_VENDOR "The Gorvald Team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME gorvald-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Gorvald)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Gorvald)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt)
set(CPACK_STRIP_FILES ON)
# The zip unpacks into a folder of its own name, the installer into its own.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/CPackOptions.cmake)
# The installer's script is our own template: CPack's asks for administrator
# rights and installs for all users.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
set(CPACK_NSIS_DISPLAY_NAME Gorvald)
set(CPACK_NSIS_PACKAGE_NAME Gorvald)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/assets/gorvald.ico)
include(CPack)

if(GORVALD_TESTS)
  add_test(NAME windows_program_imports
           COMMAND ${CMAKE_COMMAND} -DACTION=imports -DOBJDUMP=${CMAKE_OBJDUMP}
                   -DPROGRAM=$<TARGET_FILE:gorvald> -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(windows_program_imports PROPERTIES LABELS install)
  find_program(GORVALD_MAKENSIS makensis)
  if(CMAKE_CROSSCOMPILING_EMULATOR AND GORVALD_MAKENSIS)
    gorvald_wine_test(
      windows_packages ${CMAKE_COMMAND} -DACTION=packages -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -DOUT=${CMAKE_BINARY_DIR}/package-check -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}
      -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_FILE})
    set_property(TEST windows_packages APPEND PROPERTY LABELS install)
  endif()
endif()
