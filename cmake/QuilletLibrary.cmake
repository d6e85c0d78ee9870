# quillet_library(NAME [FOLDERS folder...] DEPENDS lib...): a static library of every .cpp in
# the calling folder and in the subfolders FOLDERS names (other subfolders not included).
# Headers sit beside the sources.
function(quillet_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder IN LISTS ARG_FOLDERS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# quillet_test(NAME [POSTGRESQL] DEPENDS lib...): one GoogleTest program of every .cpp in the
# calling folder. With POSTGRESQL its tests use the PostgreSQL server of the run
# (tests/support/pg_server.h), which CTest starts before them and stops after them.
function(quillet_test name)
  cmake_parse_arguments(ARG "POSTGRESQL" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(server)
  if(ARG_POSTGRESQL)
    target_link_libraries(${name} PRIVATE quillet_pg_test_server)
    set(server FIXTURES_REQUIRED pg_server)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "QUILLET_BIN_DIR=set:${CMAKE_BINARY_DIR}/bin"
               ${server})
endfunction()
