# Desktop integration: where `cmake --install` puts the program, its menu
# entry, its icons and its AppStream description (the standard places of
# GNUInstallDirs), and the Debian package CPack makes of them.
#
# Run with -P, it is the check behind the install test instead: install the
# build into a scratch prefix and validate what lands there.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DPROGRAM_DIR=games -DICON_SIZES=16,32 \
#         -P Install.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  function(fail MESSAGE)
    message(FATAL_ERROR "install check: ${MESSAGE}")
  endfunction()

  # Warnings and hints fail the check as well as errors, so none creeps in
  # unnoticed, with two exceptions. The project has no homepage, and AppStream
  # 1.0 warns of that (and fails the file for it). AppStream 0.16 (Debian 12)
  # predates the <developer> element that 1.0 asks for, and says it does not
  # know it.
  function(validate_metainfo FILE)
    execute_process(COMMAND appstreamcli --version OUTPUT_VARIABLE VERSION)
    string(REGEX MATCH "[0-9]+\\.[0-9]+" VERSION "${VERSION}")
    string(REPLACE "." "\\." ID "${APP_ID}")
    set(ACCEPTED "^W: ${ID}:~: url-homepage-missing$")
    if(VERSION VERSION_LESS 1.0)
      list(APPEND ACCEPTED "^I: ${ID}:[0-9]+: unknown-tag developer$")
    endif()
    execute_process(COMMAND appstreamcli validate --no-net --no-color ${FILE}
                    RESULT_VARIABLE RESULT OUTPUT_VARIABLE OUTPUT ERROR_VARIABLE OUTPUT)
    string(STRIP "${OUTPUT}" OUTPUT)
    string(REPLACE "\n" ";" LINES "${OUTPUT}")
    set(VERDICT FALSE)
    set(HOMEPAGE_WARNED FALSE)
    foreach(LINE IN LISTS LINES)
      if(LINE STREQUAL "")
        continue()
      elseif(LINE MATCHES "Validation (was successful|failed)")
        set(VERDICT TRUE)
        continue()
      endif()
      set(KNOWN FALSE)
      foreach(PATTERN IN LISTS ACCEPTED)
        if(LINE MATCHES "${PATTERN}")
          set(KNOWN TRUE)
        endif()
      endforeach()
      if(NOT KNOWN)
        fail("appstreamcli validate: ${OUTPUT}")
      endif()
      if(LINE MATCHES "url-homepage-missing")
        set(HOMEPAGE_WARNED TRUE)
      endif()
    endforeach()
    if(NOT VERDICT OR NOT (RESULT EQUAL 0 OR HOMEPAGE_WARNED))
      fail("appstreamcli validate (${RESULT}): ${OUTPUT}")
    endif()
  endfunction()

  # The check's own test: the installed metainfo with one issue more (a
  # summary that ends in a full stop, which both versions point out) fails.
  if(DEFINED SPOIL_METAINFO)
    file(READ ${SPOIL_METAINFO} TEXT)
    string(REPLACE "</summary>" ".</summary>" TEXT "${TEXT}")
    file(WRITE ${PREFIX}/${APP_ID}.metainfo.xml "${TEXT}")
    validate_metainfo(${PREFIX}/${APP_ID}.metainfo.xml)
    message(STATUS "install check: the spoilt metainfo passed")
    return()
  endif()

  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                  RESULT_VARIABLE RESULT OUTPUT_QUIET)
  if(NOT RESULT EQUAL 0)
    fail("cmake --install failed (${RESULT})")
  endif()

  set(DESKTOP ${PREFIX}/share/applications/${APP_ID}.desktop)
  set(METAINFO ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml)
  foreach(FILE ${PREFIX}/${PROGRAM_DIR}/gorvald ${DESKTOP} ${METAINFO} ${PREFIX}/share/doc/gorvald/copyright
               ${PREFIX}/share/doc/gorvald/changelog.gz ${PREFIX}/share/man/man6/gorvald.6.gz)
    if(NOT EXISTS ${FILE})
      fail("${FILE} was not installed")
    endif()
  endforeach()

  # Each icon must be a PNG of its directory's size: the IHDR chunk holds the
  # width and the height as 32-bit big-endian numbers from byte 16 on.
  string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")
  foreach(SIZE ${ICON_SIZES})
    set(ICON ${PREFIX}/share/icons/hicolor/${SIZE}x${SIZE}/apps/${APP_ID}.png)
    if(NOT EXISTS ${ICON})
      fail("${ICON} was not installed")
    endif()
    file(READ ${ICON} SIGNATURE LIMIT 8 HEX)
    file(READ ${ICON} DIMENSIONS OFFSET 16 LIMIT 8 HEX)
    math(EXPR EXPECTED "${SIZE}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${DIMENSIONS}" 0 8 WIDTH_HEX)
    string(SUBSTRING "${DIMENSIONS}" 8 8 HEIGHT_HEX)
    math(EXPR WIDTH "0x${WIDTH_HEX}")
    math(EXPR HEIGHT "0x${HEIGHT_HEX}")
    if(NOT SIGNATURE STREQUAL "89504e470d0a1a0a" OR NOT WIDTH EQUAL SIZE OR NOT HEIGHT EQUAL SIZE)
      fail("${ICON} is not a ${SIZE} x ${SIZE} PNG (${WIDTH} x ${HEIGHT})")
    endif()
  endforeach()

  # desktop-file-validate prints nothing for a clean file.
  execute_process(COMMAND desktop-file-validate ${DESKTOP} RESULT_VARIABLE RESULT
                  OUTPUT_VARIABLE OUTPUT ERROR_VARIABLE OUTPUT)
  if(NOT RESULT EQUAL 0 OR NOT OUTPUT STREQUAL "")
    fail("desktop-file-validate: ${OUTPUT}")
  endif()
  validate_metainfo(${METAINFO})
  message(STATUS "install check: ${PREFIX} holds a valid desktop installation")
  return()
endif()

# What cmake/SourceDateEpoch.cmake needs when cpack runs: where the commit's
# time is found, and the changelog's time where it is not.
set(CPACK_GORVALD_SOURCE_DIR ${PROJECT_SOURCE_DIR})
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog GORVALD_CHANGELOG_SIGNATURE REGEX "^ -- ")
string(REGEX REPLACE ".*>  (.*)$" "\\1" GORVALD_CHANGELOG_DATE "${GORVALD_CHANGELOG_SIGNATURE}")
execute_process(COMMAND date -u -d "${GORVALD_CHANGELOG_DATE}" +%s
                OUTPUT_VARIABLE CPACK_GORVALD_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PackageWindows.cmake)
  return()
endif()

include(GNUInstallDirs)

# The reverse-DNS name the desktop knows the game by: the .desktop file, the
# icon and the AppStream component all carry it.
set(GORVALD_APP_ID org.gorvald.Gorvald)
set(GORVALD_RELEASE_DATE 2026-12-18)
set(GORVALD_ICON_SIZES 16 32 48 64 128 256)
string(TOLOWER ${PROJECT_NAME} PROJECT_NAME_LOWER)

# Debian keeps games in /usr/games (and /usr/local/games), both on its users'
# PATH; a home folder's install may want bin instead.
set(GORVALD_INSTALL_PROGRAM_DIR games CACHE STRING
    "Where the program goes under the install prefix (games, or bin)")
install(TARGETS gorvald RUNTIME DESTINATION ${GORVALD_INSTALL_PROGRAM_DIR})
if(NOT GORVALD_EMBED_SPLASH)
  # The program then looks for its splash beside itself.
  install(FILES assets/splash.png DESTINATION ${GORVALD_INSTALL_PROGRAM_DIR})
endif()

# The manual page and the package's changelog, compressed as Debian keeps
# them: gzip -9 -n, so that no name or time stamp goes into the file.
find_program(GORVALD_GZIP gzip REQUIRED)
file(STRINGS packaging/changelog GORVALD_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT GORVALD_CHANGELOG_HEAD MATCHES "^gorvald \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${GORVALD_CHANGELOG_HEAD}', "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
foreach(NAME gorvald.6 changelog)
  execute_process(COMMAND ${GORVALD_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/${NAME}
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/${NAME}.gz COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                         ${PROJECT_SOURCE_DIR}/packaging/${NAME})
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/gorvald.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

configure_file(packaging/gorvald.desktop.in ${CMAKE_BINARY_DIR}/packaging/${GORVALD_APP_ID}.desktop
               @ONLY)
configure_file(packaging/gorvald.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${GORVALD_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GORVALD_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GORVALD_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The licence, where Debian keeps every package's: the machine-readable
# copyright file in the package's doc folder.
file(READ LICENSE GORVALD_LICENSE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" GORVALD_LICENSE_TEXT "${GORVALD_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" GORVALD_LICENSE_TEXT "${GORVALD_LICENSE_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" GORVALD_LICENSE_TEXT "${GORVALD_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " GORVALD_LICENSE_TEXT " ${GORVALD_LICENSE_TEXT}")
configure_file(packaging/debian-copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME_LOWER})

# Where lintian validates the AppStream file with AppStream 1.0 or later, it
# fails it for want of a homepage; the override says why that is known.
# Installed only there, since an override nothing uses is a remark of its own.
find_program(GORVALD_APPSTREAMCLI appstreamcli)
if(GORVALD_APPSTREAMCLI)
  execute_process(COMMAND ${GORVALD_APPSTREAMCLI} --version OUTPUT_VARIABLE GORVALD_APPSTREAM_VERSION)
  string(REGEX MATCH "[0-9]+\\.[0-9]+" GORVALD_APPSTREAM_VERSION "${GORVALD_APPSTREAM_VERSION}")
  if(GORVALD_APPSTREAM_VERSION VERSION_GREATER_EQUAL 1.0)
    install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME ${PROJECT_NAME_LOWER})
  endif()
endif()

foreach(SIZE ${GORVALD_ICON_SIZES})
  install(FILES assets/icon-${SIZE}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${SIZE}x${SIZE}/apps
          RENAME ${GORVALD_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gorvald)
set(CPACK_PACKAGE_VENDOR "The Gorvald Team")
set(CPACK_PACKAGE_CONTACT "The Gorvald Team <team@gorvald.invalid>")
# Debian's form: a synopsis with no article, lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade platform game of girders, ladders and barrels")
set(CPACK_PACKAGE_DESCRIPTION
    "Climb a stage of girders and ladders past rolling barrels, bouncing springs
and fireballs to the captive at the top. Four stage layouts in loops that get
faster, a bonus that counts down, hammers that smash, and rivets to pull.
Played with the keyboard or a game pad, in a window or fullscreen.")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The title line of the splash is drawn in the system's sans-serif.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# On Wayland desktops that leave a window's title bar to the program (GNOME,
# weston), SDL draws it through libdecor, and libdecor only with a plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libdecor-0-plugin-1-cairo)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/CPackOptions.cmake)
include(CPack)

if(GORVALD_TESTS)
  string(JOIN "," ICON_SIZES ${GORVALD_ICON_SIZES})
  add_test(NAME install_desktop_files
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check -DAPP_ID=${GORVALD_APP_ID}
                   -DPROGRAM_DIR=${GORVALD_INSTALL_PROGRAM_DIR}
                   -DICON_SIZES=${ICON_SIZES} -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(install_desktop_files PROPERTIES LABELS install)
  add_test(NAME install_metainfo_check_refuses_any_other_issue
           COMMAND ${CMAKE_COMMAND} -DPREFIX=${CMAKE_BINARY_DIR}/metainfo-check
                   -DAPP_ID=${GORVALD_APP_ID}
                   -DSPOIL_METAINFO=${CMAKE_BINARY_DIR}/packaging/${GORVALD_APP_ID}.metainfo.xml
                   -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(install_metainfo_check_refuses_any_other_issue PROPERTIES
    LABELS install
    PASS_REGULAR_EXPRESSION "install check: appstreamcli validate.*summary-has-dot-suffix")
endif()
