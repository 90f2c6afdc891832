# Project functions: one call per library, test or program, so adding a file is one line.
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)

function(sorvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(SORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# sorvane_library(NAME SOURCES file... [DEPENDS target...])
function(sorvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  sorvane_warnings(${name})
endfunction()

# sorvane_program(NAME SOURCES file... [DEPENDS target...])
function(sorvane_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  sorvane_warnings(${name})
endfunction()

# sorvane_test(NAME LABEL unit|server|gui SOURCES file... [DEPENDS target...])
# Tests labelled "server" need the sandbox server (scripts/sandbox-server.sh).
function(sorvane_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  sorvane_warnings(${name})
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_TIMEOUT 60)
endfunction()
