# gorvald_library(NAME FOLDER DEPS...): the sources of src/FOLDER as one library.
# A room that has no sources yet is a header-only INTERFACE library.
function(gorvald_library NAME FOLDER)
  file(GLOB SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${FOLDER}/*.cpp)
  list(FILTER SOURCES EXCLUDE REGEX "/Main\\.cpp$") # the program entry is the executable's
  if(SOURCES)
    add_library(${NAME} STATIC ${SOURCES})
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${NAME} PUBLIC ${ARGN})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${NAME} INTERFACE ${ARGN})
  endif()
endfunction()
