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

# The build cache, set for every build of the project whoever starts it (docs/building.md, "The build
# cache"): paths below the clone's top are hashed relative to it and the working folder is not hashed, so
# a fresh clone elsewhere on the machine gets the objects another clone built. A changed source, header,
# flag or compiler still misses.
option(CORVALT_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
find_program(CORVALT_ENV_PROGRAM env)
if(CORVALT_CCACHE AND CCACHE_PROGRAM AND CORVALT_ENV_PROGRAM)
    set(launcher ${CORVALT_ENV_PROGRAM} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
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
    # Line tables only: the sanitizers' stack traces keep their functions, files and lines; the
    # descriptions of types and local variables, which only a debugger reads, cost a tenth of the compile
    # time and a third of the objects' size. A debugging session configures with CORVALT_FULL_DEBUG_INFO=ON.
    option(CORVALT_FULL_DEBUG_INFO "Full debug information in the sanitizer build" OFF)
    if(NOT CORVALT_FULL_DEBUG_INFO)
        add_compile_options($<$<CONFIG:Debug>:-g1>)
    endif()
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
    # The platform's and the server's tests run in the optimised build too (scripts/test.sh): label
    # "optimised", built by the target corvalt_optimised_tests.
    set(labels)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder MATCHES "^(platform|server)(/|$)")
        set(labels optimised)
        set_property(GLOBAL APPEND PROPERTY CORVALT_OPTIMISED_TESTS ${name})
    endif()
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${sanitizer_env}"
            LABELS "${labels}")
        return()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME ${name}_${number} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name}_${number} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "${sanitizer_env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
            LABELS "${labels}")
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

# ---------------------------------------------------------------------------------------------------------
# Settings applied to every target once all components are read (docs/building.md).

# The targets of `dir` and of every folder below it.
function(corvalt_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        corvalt_collect_targets(${sub} sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A definition whose value names a place in this clone or its build (a test's data folder, a built
# program) is given only to the sources that use it: on a target's command line it would make every
# object of the target differ from clone to clone, and the build cache could share none of them.
function(corvalt_narrow_path_definitions target)
    get_target_property(defs ${target} COMPILE_DEFINITIONS)
    if(NOT defs)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    # a definition a header of the target's folder uses (a test fixture's) goes to the sources that
    # include that header
    file(GLOB_RECURSE headers ${source_dir}/*.h)
    set(kept)
    foreach(def IN LISTS defs)
        set(narrowed FALSE)
        if(def MATCHES "^([A-Za-z_][A-Za-z_0-9]*)=(.*)$")
            set(name ${CMAKE_MATCH_1})
            set(value "${CMAKE_MATCH_2}")
            string(FIND "${value}" "${CMAKE_SOURCE_DIR}" in_source)
            string(FIND "${value}" "${CMAKE_BINARY_DIR}" in_build)
            string(FIND "${value}" "$<TARGET_FILE" built)
            if(NOT in_source EQUAL -1 OR NOT in_build EQUAL -1 OR NOT built EQUAL -1)
                set(users)
                foreach(src IN LISTS sources)
                    if(src MATCHES "\\$<")
                        continue()
                    endif()
                    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
                    if(NOT EXISTS ${path})
                        continue()
                    endif()
                    file(STRINGS ${path} lines REGEX "(^|[^A-Za-z_0-9])${name}([^A-Za-z_0-9]|$)")
                    if(lines)
                        list(APPEND users ${path})
                    endif()
                endforeach()
                # the folder's headers that use it, and those that include such a header
                set(user_headers)
                foreach(header IN LISTS headers)
                    file(STRINGS ${header} lines REGEX "(^|[^A-Za-z_0-9])${name}([^A-Za-z_0-9]|$)")
                    if(lines)
                        list(APPEND user_headers ${header})
                    endif()
                endforeach()
                set(grown TRUE)
                while(grown AND user_headers)
                    set(grown FALSE)
                    foreach(header IN LISTS headers)
                        if(header IN_LIST user_headers)
                            continue()
                        endif()
                        foreach(used IN LISTS user_headers)
                            get_filename_component(used_name ${used} NAME)
                            string(REPLACE "." "\\." used_pattern "${used_name}")
                            file(STRINGS ${header} includes REGEX "#include [\"<]([^\">]*/)?${used_pattern}[\">]")
                            if(includes)
                                list(APPEND user_headers ${header})
                                set(grown TRUE)
                                break()
                            endif()
                        endforeach()
                    endforeach()
                endwhile()
                foreach(header IN LISTS user_headers)
                    get_filename_component(header_name ${header} NAME)
                    string(REPLACE "." "\\." header_pattern "${header_name}")
                    foreach(src IN LISTS sources)
                        if(src MATCHES "\\$<")
                            continue()
                        endif()
                        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
                        if(NOT EXISTS ${path})
                            continue()
                        endif()
                        file(STRINGS ${path} includes REGEX "#include [\"<]([^\">]*/)?${header_pattern}[\">]")
                        if(includes)
                            list(APPEND users ${path})
                        endif()
                    endforeach()
                endforeach()
                list(REMOVE_DUPLICATES users)
                if(users)
                    set_property(SOURCE ${users} TARGET_DIRECTORY ${target} APPEND PROPERTY
                        COMPILE_DEFINITIONS "${def}")
                    set(narrowed TRUE)
                endif()
            endif()
        endif()
        if(NOT narrowed)
            list(APPEND kept "${def}")
        endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
endfunction()

function(corvalt_finish_targets)
    get_property(optimised_tests GLOBAL PROPERTY CORVALT_OPTIMISED_TESTS)
    add_custom_target(corvalt_optimised_tests)
    if(optimised_tests)
        add_dependencies(corvalt_optimised_tests ${optimised_tests})
    endif()
    corvalt_collect_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        corvalt_narrow_path_definitions(${target})
    endforeach()
endfunction()
cmake_language(DEFER CALL corvalt_finish_targets)
