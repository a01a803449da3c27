# Read by cpack for each generator in turn (CPACK_PROJECT_CONFIG_FILE): the
# zip unpacks into a folder named after it, while the installer picks its
# folder itself and must not nest another one inside.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
# Both take their file times from the commit.
include(${CPACK_GORVALD_SOURCE_DIR}/cmake/SourceDateEpoch.cmake)
