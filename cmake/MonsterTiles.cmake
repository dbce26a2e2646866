# Shared build helpers: warnings, sanitizers, one library per folder, one test binary per folder.

add_library(mt_options INTERFACE)
target_compile_options(mt_options INTERFACE -Wall -Wextra -Wshadow)
target_include_directories(mt_options INTERFACE ${PROJECT_SOURCE_DIR})
if(MT_WERROR)
  target_compile_options(mt_options INTERFACE -Werror)
endif()
# lld links in a fraction of the default linker's time, and each test binary is linked in every
# CI pass.
option(MT_FAST_LINKER "Link with lld when it is installed" ON)
if(MT_FAST_LINKER)
  find_program(MT_LLD ld.lld)
  if(MT_LLD)
    target_link_options(mt_options INTERFACE -fuse-ld=lld)
  endif()
endif()
if(MT_SANITIZE)
  target_compile_options(mt_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(mt_options INTERFACE -fsanitize=address,undefined)
endif()
if(MT_TSAN)
  if(MT_SANITIZE)
    message(FATAL_ERROR "MT_TSAN and MT_SANITIZE cannot be on in one build")
  endif()
  # GCC warns of every fence it cannot model, which Asio puts around each handler; the threads'
  # hand-overs also go through Asio's locked queues, which it does model.
  target_compile_options(mt_options INTERFACE -fsanitize=thread $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  target_link_options(mt_options INTERFACE -fsanitize=thread)
endif()

# Adds each listed folder that exists, so a folder arrives by creating it.
function(mt_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# mt_library(<target> [DEPS <targets...>])
# A static library made of every .cpp in the calling folder (not recursive).
function(mt_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC mt_options ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE mt_options ${ARG_DEPS})
  endif()
endfunction()

# A test binary's files compile together in batches: the test framework's headers and the
# tree's are read once a batch instead of once a file. Two files of one binary must then not
# define the same name at file level (in an anonymous namespace or static); a binary whose
# files must, says NO_UNITY.
option(MT_UNITY_TESTS "Compile the files of each test binary together in batches" ON)
# Only the binaries CI's no-drawing pass runs (label unit); the others are left out of its build.
option(MT_UNIT_TESTS_ONLY "Build and register only the test binaries labelled unit" OFF)

# mt_test(<target> [NO_UNITY] [LABELS <labels...>] [DEPS <targets...>] [SOURCES <files...>])
# One GoogleTest binary, by default made of every *_test.cpp in the calling folder.
# Tests never touch the user's own cache, config or data folders: they default to the build's.
function(mt_test target)
  cmake_parse_arguments(ARG "NO_UNITY" "TIMEOUT" "DEPS;SOURCES;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The entry every test binary shares, compiled once.
  if(NOT TARGET mt_test_main)
    add_library(mt_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
    target_compile_definitions(mt_test_main PRIVATE MT_TEST_HOME="${CMAKE_BINARY_DIR}/test-home"
                                                    MT_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_link_libraries(mt_test_main PUBLIC mt_options GTest::gtest GTest::gmock)
  endif()
  set(_unit_only_skip OFF)
  if(MT_UNIT_TESTS_ONLY AND NOT "unit" IN_LIST ARG_LABELS)
    set(_unit_only_skip ON)
  endif()
  if(_unit_only_skip)
    add_executable(${target} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    add_executable(${target} ${ARG_SOURCES})
  endif()
  if(MT_UNITY_TESTS AND NOT ARG_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_compile_definitions(${target} PRIVATE MT_TEST_HOME="${CMAKE_BINARY_DIR}/test-home"
                                               MT_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE mt_options ${ARG_DEPS} mt_test_main GTest::gtest GTest::gmock)
  if(_unit_only_skip)
    return()
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "MT_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# mt_bench(<target> [DEPS <targets...>] SOURCES <files...>)
function(mt_bench target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE mt_options ${ARG_DEPS} benchmark::benchmark)
endfunction()
