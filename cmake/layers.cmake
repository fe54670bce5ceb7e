# One static library per layer folder under src/. Sources are picked up by
# glob so that a new file needs no edit here; headers are included as
# "layer/file.h" from the src/ root.

include(${CMAKE_CURRENT_LIST_DIR}/pch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/unity.cmake)

function(lorgis_layer name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(_srcs)
    add_library(lorgis_${name} STATIC ${_srcs})
    target_include_directories(lorgis_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(lorgis_${name} PRIVATE ${LORGIS_FUZZ_COVERAGE})
    if(name IN_LIST LORGIS_NO_OPT)
      target_compile_options(lorgis_${name} PRIVATE -O0)
    endif()
    lorgis_precompile(lorgis_${name})
    lorgis_unity(lorgis_${name})
    foreach(dep IN LISTS ARGN)
      target_link_libraries(lorgis_${name} PUBLIC lorgis_${dep})
    endforeach()
  else()
    add_library(lorgis_${name} INTERFACE)
    target_include_directories(lorgis_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    foreach(dep IN LISTS ARGN)
      target_link_libraries(lorgis_${name} INTERFACE lorgis_${dep})
    endforeach()
  endif()
endfunction()

# One GoogleTest executable per folder under tests/, linked with the layer of
# the same name (and everything below it).
function(lorgis_test_folder name)
  file(GLOB_RECURSE _tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(_tsrcs)
    add_executable(test_${name} ${_tsrcs})
    target_link_libraries(test_${name} PRIVATE lorgis_${name} GTest::gtest_main GTest::gmock Threads::Threads)
    target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    if("tests" IN_LIST LORGIS_NO_OPT)
      target_compile_options(test_${name} PRIVATE -O0)
    endif()
    lorgis_precompile(test_${name})
    lorgis_unity(test_${name})
    target_compile_definitions(test_${name} PRIVATE
      LORGIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}" LORGIS_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(LORGIS_TEST_SHARDS)
      lorgis_test_shards(test_${name} "${_tsrcs}")
    else()
      gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    endif()
  endif()
endfunction()

# LORGIS_TEST_SHARDS: a test program runs as a few processes, each taking
# its share of the tests (GoogleTest's own sharding), instead of one
# process a test. A process of the sanitizer build costs more to start and
# end than most tests cost to run. Each share holds about eight tests, as
# counted in the sources (a parameterised test counts once), and it takes
# the name of the program and its number: `ctest -R import` still finds it,
# and a failing share names its failed tests at the end of its output.
function(lorgis_test_shards target sources)
  set(_count 0)
  foreach(src IN LISTS sources)
    file(STRINGS ${src} _tests REGEX "^(TEST|TEST_F|TEST_P)\\(")
    list(LENGTH _tests _n)
    math(EXPR _count "${_count} + ${_n}")
  endforeach()
  math(EXPR _shards "(${_count} + 7) / 8")
  if(_shards LESS 1)
    set(_shards 1)
  endif()
  math(EXPR _last "${_shards} - 1")
  string(REPLACE "test_" "" _name ${target})
  foreach(i RANGE ${_last})
    add_test(NAME ${_name}.tests.${i} COMMAND ${target})
    set_tests_properties(${_name}.tests.${i} PROPERTIES TIMEOUT 900
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
