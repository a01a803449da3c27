# Read by cpack for the Debian package (CPACK_PROJECT_CONFIG_FILE).
include(${CPACK_GORVALD_SOURCE_DIR}/cmake/SourceDateEpoch.cmake)
