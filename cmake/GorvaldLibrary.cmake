# gorvald_library(NAME FOLDER DEPS...): the sources of src/FOLDER as one library.
function(gorvald_library NAME FOLDER)
  file(GLOB SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${FOLDER}/*.cpp)
  list(FILTER SOURCES EXCLUDE REGEX "/Main\\.cpp$") # the program entry is the executable's
  add_library(${NAME} STATIC ${SOURCES})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PUBLIC ${ARGN})
endfunction()
