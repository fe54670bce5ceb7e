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
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
