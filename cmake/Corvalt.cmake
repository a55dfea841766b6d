# Build settings and helper functions shared by every component.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

option(CORVALT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(CORVALT_WERROR "Treat compiler warnings as errors" OFF)
option(CORVALT_UNITY "Unity build for large components" OFF)
option(CORVALT_BENCH "Build the benchmarks in bench/" ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# SQLite is Debian's shared libsqlite3: one copy in the process whichever library opens a database.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
add_library(corvalt::sqlite3 ALIAS PkgConfig::SQLITE3)

# Every library lands in lib/, every program in bin/; programs find their libraries by RPATH.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH "\$ORIGIN/../lib")
set(CMAKE_INSTALL_RPATH "\$ORIGIN/../lib")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports -Wrestrict false positives inside libstdc++ for "literal" + std::string in optimised builds.
    add_compile_options(-Wno-restrict)
endif()
if(CORVALT_WERROR)
    add_compile_options(-Werror)
endif()
if(CORVALT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

# The folder that holds the platform headers: #include "rtl/Variant.h".
set(CORVALT_PLATFORM_INCLUDE ${CMAKE_SOURCE_DIR}/platform)

# corvalt_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [INCLUDE <dir>] [UNITY])
# Makes the shared library target corvalt_<name> with the alias corvalt::<name>.
function(corvalt_library name)
    cmake_parse_arguments(ARG "UNITY;STATIC" "INCLUDE" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    set(target corvalt_${name})
    if(ARG_STATIC)
        add_library(${target} STATIC ${ARG_SOURCES})
    else()
        add_library(${target} SHARED ${ARG_SOURCES})
    endif()
    add_library(corvalt::${name} ALIAS ${target})
    if(ARG_INCLUDE)
        target_include_directories(${target} PUBLIC ${ARG_INCLUDE})
    else()
        target_include_directories(${target} PUBLIC ${CORVALT_PLATFORM_INCLUDE})
    endif()
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(ARG_UNITY AND CORVALT_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# corvalt_test(<name> SOURCES ... [DEPS ...] [TIMEOUT seconds] [SHARDS n])
# One GoogleTest binary per component, registered with CTest as one test, or with SHARDS as n tests
# (<name>_1 .. <name>_n) that each run every n-th case of the program, so that `ctest -j` spreads a long
# program over the cores and each part keeps its own time-out.
function(corvalt_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set(sanitizer_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${sanitizer_env}")
        return()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME ${name}_${number} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name}_${number} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "${sanitizer_env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()

# corvalt_program(<name> SOURCES ... [DEPS ...])
function(corvalt_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
endfunction()

# corvalt_bench(<name> SOURCES ... [DEPS ...]): a Google Benchmark program; never part of the tests.
function(corvalt_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(NOT CORVALT_BENCH)
        return()
    endif()
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        message(STATUS "Google Benchmark not found: ${name} is not built")
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

# corvalt_module(<name> SOURCES ... [DEPS ...])
# A module library "lib<name>.so" in lib/ (the module folder of the programs in bin/): its symbols are
# hidden but for the entry points marked CORVALT_MODULE_ENTRY (common/entry/ModuleEntry.h).
function(corvalt_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(target corvalt_module_${name})
    add_library(${target} SHARED ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${target} PRIVATE corvalt::common ${ARG_DEPS})
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
endfunction()

# corvalt_form_files(<target> <file.vfm>...): builds each form file (a text component stream beside the
# form's code) into the target; the form reads it by file name (vcl::ReadFormFile(*this, "Name.vfm")).
# File names are unique across the program.
set(CORVALT_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
function(corvalt_form_files target)
    foreach(file ${ARGN})
        get_filename_component(path ${file} ABSOLUTE)
        get_filename_component(name ${file} NAME)
        set(out ${CMAKE_CURRENT_BINARY_DIR}/forms/${name}.cpp)
        add_custom_command(
            OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${path} -DOUTPUT=${out} -DNAME=${name}
                    -P ${CORVALT_CMAKE_DIR}/EmbedFormFile.cmake
            DEPENDS ${path} ${CORVALT_CMAKE_DIR}/EmbedFormFile.cmake
            COMMENT "Form file ${name}"
            VERBATIM)
        target_sources(${target} PRIVATE ${out})
    endforeach()
endfunction()
