# Project functions: one call per library, test or program, so adding a file is one line.
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)

# AddressSanitizer and UndefinedBehaviorSanitizer on every target: any report ends the program
# with a failure, so a test run fails on it (scripts/test.sh builds this in build-asan).
option(SORVANE_SANITIZE "Build every target with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  # GCC's instrumentation makes it warn of uninitialised members inside libstdc++ (std::regex)
  # that the ordinary build compiles without a word; the ordinary build keeps that warning.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endif()

# libFuzzer targets (tests/fuzz, scripts/fuzz.sh); needs clang. Every library is instrumented for
# coverage and built with the same sanitizers, and only the fuzz targets bring libFuzzer's main.
option(SORVANE_FUZZ "Build the libFuzzer targets of tests/fuzz (clang only)" OFF)
if(SORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SORVANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every test's time limit, in seconds: a test that hangs (a fault test waiting on a server that
# never answers) fails instead of holding up the run. The slowest take a few seconds alone (the
# headless window run about 6, the fault tests that kill or pause the server about 3), several
# times that under the sanitizers or on a busy machine.
set(SORVANE_TEST_TIMEOUT 120)
# A whole test program's, where one ctest test runs all its cases.
set(SORVANE_CROSS_TEST_TIMEOUT 900)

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
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator (Wine) each start of a program costs far more than a test: one ctest
    # test per program, whose cases Google Test reports itself (GTEST_OUTPUT).
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${SORVANE_CROSS_TEST_TIMEOUT})
    return()
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${SORVANE_TEST_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# sorvane_qt_test(NAME LABEL unit|server|gui SOURCES file... [DEPENDS target...])
# A QtTest program, run as one test on Qt's offscreen platform.
function(sorvane_qt_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPENDS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} Qt6::Test)
  sorvane_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT QT_QPA_PLATFORM=offscreen
                                           TIMEOUT ${SORVANE_TEST_TIMEOUT})
endfunction()

# sorvane_fuzz_target(NAME SOURCES file... [DEPENDS target...])
# A libFuzzer program; its seed corpus, where it has one, lies in tests/fuzz/corpus/NAME.
function(sorvane_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  sorvane_program(${name} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY SORVANE_FUZZ_TARGETS ${name})
endfunction()

# Once every fuzz target is defined: the target sorvane_fuzz_targets builds them all, and the
# build's fuzz-targets.txt names them for scripts/fuzz.sh, so a new target is fuzzed with the rest.
function(sorvane_list_fuzz_targets)
  get_property(targets GLOBAL PROPERTY SORVANE_FUZZ_TARGETS)
  add_custom_target(sorvane_fuzz_targets DEPENDS ${targets})
  list(JOIN targets "\n" lines)
  file(WRITE ${PROJECT_BINARY_DIR}/fuzz-targets.txt "${lines}\n")
endfunction()
if(SORVANE_FUZZ)
  cmake_language(DEFER CALL sorvane_list_fuzz_targets)
endif()
