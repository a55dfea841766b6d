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
option(CORVALT_UNITY "Compile each component's sources in batches (unity builds: docs/building.md)" ON)
# Sources a unity batch (docs/building.md, "Unity builds"). A build folder configured before keeps a size
# set by hand; one that holds an earlier default takes the current one, so that every folder a developer or
# CI configures compiles the same batches and the build cache shares their objects.
set(corvalt_unity_batch_default 24)
if(DEFINED CACHE{CORVALT_UNITY_BATCH_SIZE})
    # the default of the run that configured the folder last: 8 before it was kept (a folder configured
    # before has the launcher's env program in its cache; a first run with -DCORVALT_UNITY_BATCH_SIZE has not)
    set(corvalt_unity_batch_earlier)
    if(DEFINED CACHE{CORVALT_UNITY_BATCH_DEFAULT})
        set(corvalt_unity_batch_earlier ${CORVALT_UNITY_BATCH_DEFAULT})
    elseif(DEFINED CACHE{CORVALT_ENV_PROGRAM})
        set(corvalt_unity_batch_earlier 8)
    endif()
    if(corvalt_unity_batch_earlier AND CORVALT_UNITY_BATCH_SIZE EQUAL corvalt_unity_batch_earlier)
        set_property(CACHE CORVALT_UNITY_BATCH_SIZE PROPERTY VALUE ${corvalt_unity_batch_default})
    endif()
endif()
set(CORVALT_UNITY_BATCH_SIZE ${corvalt_unity_batch_default} CACHE STRING "Sources compiled together in one unity batch")
set(CORVALT_UNITY_BATCH_DEFAULT ${corvalt_unity_batch_default} CACHE INTERNAL "The batch size's default when the folder was configured")
option(CORVALT_BENCH "Build the benchmarks in bench/" ON)

# The build cache, set for every build of the project whoever starts it (docs/building.md, "The build
# cache"): paths below the clone's top are hashed relative to it and the working folder is not hashed, so
# a fresh clone elsewhere on the machine gets the objects another clone built. A changed source, header,
# flag or compiler still misses.
option(CORVALT_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
find_program(CORVALT_ENV_PROGRAM env)
if(CORVALT_CCACHE AND CCACHE_PROGRAM AND CORVALT_ENV_PROGRAM)
    # depend mode: the headers a source read come from the compiler's own dependency file (-MD, which
    # Ninja asks for anyway), so a miss compiles once instead of running the preprocessor first
    set(launcher ${CORVALT_ENV_PROGRAM} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# The linker: lld where it is installed (scripts/deps.sh installs it). It links a test program in less
# than half the processor time of the default linker (server_tests: 0.9 s against 2.2 s), and a build whose
# objects all come from the cache is mostly links. Linking never touches the cached objects.
option(CORVALT_LLD "Link with lld when it is installed" ON)
find_program(CORVALT_LLD_PROGRAM ld.lld)
if(CORVALT_LLD AND CORVALT_LLD_PROGRAM AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    add_link_options(-fuse-ld=lld)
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
# Line tables only, in the sanitizer build (Debug) and in the optimised one (RelWithDebInfo, scripts/run.sh's):
# the sanitizers' stack traces and a crash's backtrace keep their functions, files and lines; the
# descriptions of types and local variables, which only a debugger reads, cost a tenth of the compile time
# and a third of the objects' size. A debugging session configures with CORVALT_FULL_DEBUG_INFO=ON.
option(CORVALT_FULL_DEBUG_INFO "Full debug information (-g) in the Debug and RelWithDebInfo builds" OFF)
if(NOT CORVALT_FULL_DEBUG_INFO AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gline-tables-only>)
elseif(NOT CORVALT_FULL_DEBUG_INFO)
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()
if(CORVALT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # With CORVALT_SANITIZE_OPTIMISE the libraries (the product's code, where the tests spend their time) are compiled with -O1, the
    # sanitizers' usual level; the programs (the tests' own sources) stay at -O0. Frame pointers and line
    # tables are kept, so the sanitizers' stack traces keep their files and lines. A debugging session
    # configures with CORVALT_SANITIZE_OPTIMISE=OFF. At -O1 under the sanitizers GCC warns of values
    # "maybe used uninitialized" inside the standard library (std::regex's states, std::function's
    # moves), false alarms whose rate the sanitizers raise, as GCC's manual notes. That one warning is
    # off in those libraries only (at -O0 GCC never looks for such values, so nothing is lost against
    # before); the optimised build (-O2, no sanitizers, -Werror too) keeps it.
    # Off by default for now: it makes a cold build about 1 000 s of processor time dearer (a file at -O1
    # costs about 57 % more) against about 150 s saved in the suite, and a cold run is the one closest to
    # CI's limit (docs/building.md, "The sanitizer build's libraries at -O1").
    option(CORVALT_SANITIZE_OPTIMISE "Compile the libraries of the sanitizer build with -O1" OFF)
endif()

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

# The folder that holds the platform headers: #include "rtl/Variant.h".
set(CORVALT_PLATFORM_INCLUDE ${CMAKE_SOURCE_DIR}/platform)

# corvalt_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [INCLUDE <dir>] [STATIC])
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
endfunction()

# The folder for the tests' temporary files: /dev/shm when it is a writable folder with at least 2 GiB
# free when the build is configured (a container's default of 64 MiB is not enough for the suite run in
# parallel), else none (the system's temporary folder).
set(corvalt_test_tmpdir "")
if(IS_DIRECTORY /dev/shm)
    execute_process(COMMAND sh -c "test -w /dev/shm && df -Pk /dev/shm | awk 'NR == 2 { print $4 }'"
                    OUTPUT_VARIABLE corvalt_shm_free_kb OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(corvalt_shm_free_kb MATCHES "^[0-9]+$" AND corvalt_shm_free_kb GREATER_EQUAL 2097152)
        set(corvalt_test_tmpdir /dev/shm)
    endif()
endif()

# corvalt_test(<name> SOURCES ... [DEPS ...] [TIMEOUT seconds] [SHARDS n])
# One GoogleTest binary per component, registered with CTest as one test, or with SHARDS as n tests
# (<name>_1 .. <name>_n) that each run every n-th case of the program, so that `ctest -j` spreads a long
# program over the cores and each part keeps its own time-out.
function(corvalt_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    # In the optimised build the product's libraries and programs are compiled at -O2, as users run them;
    # a test program's own sources (the cases, their fixtures and mocks) at -O0, which costs a fraction of
    # the compile and leaves the product's code what it is. Its line tables are kept.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set(sanitizer_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:malloc_context_size=15;UBSAN_OPTIONS=print_stacktrace=1")
    # the tests' temporary files (their databases, the registers' files) in memory where the machine has
    # room for them (corvalt_test_tmpdir): their every commit is flushed to disk otherwise, and the
    # flushes, not the processor, set the time
    if(corvalt_test_tmpdir)
        list(APPEND sanitizer_env "TMPDIR=${corvalt_test_tmpdir}")
    endif()
    # The platform's and the server's tests run in the optimised build too (scripts/test.sh): label
    # "optimised", built by the target corvalt_optimised_tests.
    set(labels)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder MATCHES "^(platform|server)(/|$)")
        set(labels optimised)
        set_property(GLOBAL APPEND PROPERTY CORVALT_OPTIMISED_TESTS ${name})
    endif()
    # ctest starts the costliest tests first (in a fresh clone it has no times of its own yet): a program's
    # cost is its number of sources, a shard's its share, so that the long programs do not run last on a
    # few cores while the others wait
    list(LENGTH ARG_SOURCES cost)
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${sanitizer_env}"
            LABELS "${labels}" COST ${cost})
        return()
    endif()
    math(EXPR cost "${cost} / ${ARG_SHARDS} + 1")
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        add_test(NAME ${name}_${number} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name}_${number} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "${sanitizer_env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
            LABELS "${labels}" COST ${cost})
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
    # every symbol of the module resolved when it links; not in clang's sanitizer build, whose sanitizers'
    # runtime is linked into the programs only and lends its symbols to the libraries when they load (the
    # GCC build, scripts/run.sh's, keeps the check)
    if(NOT (CORVALT_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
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
# program: NAME="/clone/db/data", NAME="$<TARGET_FILE:x>") would make every object of its target differ from
# clone to clone, and the build cache could share none of them. Its value is rewritten into the same place
# relative to the build folder, found when the program runs: NAME=(corvalt_build_path("../../db/data"))
# (cmake/buildpath/BuildPath.h, given to every source of the target with -include). The macro is then a
# `const char*` known at run time, not a literal: it cannot be pasted to another literal or used in a
# constant expression.
set(CORVALT_BUILDPATH_DIR ${CMAKE_CURRENT_LIST_DIR}/buildpath)
function(corvalt_relocate_path_definitions target)
    get_target_property(defs ${target} COMPILE_DEFINITIONS)
    if(NOT defs)
        return()
    endif()
    set(kept)
    set(relocated FALSE)
    foreach(def IN LISTS defs)
        if(def MATCHES "^([A-Za-z_][A-Za-z_0-9]*)=\"(.*)\"$")
            set(name ${CMAKE_MATCH_1})
            set(value "${CMAKE_MATCH_2}")
            string(FIND "${value}" "$<TARGET_FILE" built)
            cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${value}" NORMALIZE in_source)
            cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${value}" NORMALIZE in_build)
            if(NOT built EQUAL -1)
                list(APPEND kept "${name}=(corvalt_build_path(\"$<PATH:RELATIVE_PATH,${value},${CMAKE_BINARY_DIR}>\"))")
                set(relocated TRUE)
                continue()
            elseif(in_source OR in_build)
                file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} "${value}")
                list(APPEND kept "${name}=(corvalt_build_path(\"${relative}\"))")
                set(relocated TRUE)
                continue()
            endif()
        endif()
        list(APPEND kept "${def}")
    endforeach()
    set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
    if(relocated)
        if(NOT TARGET corvalt_buildpath)
            add_library(corvalt_buildpath STATIC ${CORVALT_BUILDPATH_DIR}/BuildPath.cpp)
        endif()
        target_compile_options(${target} PRIVATE -include ${CORVALT_BUILDPATH_DIR}/BuildPath.h)
        target_link_libraries(${target} PRIVATE corvalt_buildpath)
    endif()
endfunction()

# Unity builds: the sources of every library and program of the project are compiled CORVALT_UNITY_BATCH_SIZE at a
# time, each batch one generated source that includes them in their listed order, so that the headers they
# share are read and their templates instantiated once a batch instead of once a file (docs/building.md,
# "Unity builds"). CMake's own UNITY_BUILD is not used: its batches include the sources by absolute path,
# which would make every object differ from clone to clone. Here a batch names its sources relative to
# itself, the same in every clone whose build folder has the same place.
# Left out of the batches, each compiled alone as before: a source with SKIP_UNITY_BUILD_INCLUSION (for a
# file whose file-local names or macros clash with another's), one with definitions or options of its own,
# one listed by more than one target, and anything but C++. Generated sources (the form files') are
# batched too.
# The names a source defines at its top level (lines that start in the first column: the unnamed
# namespace's helpers, fixtures and constants, file-static functions, type aliases; class and function
# bodies are indented), which would clash with another source's in one batch. A name that is not
# file-local, or a line of a long text, only makes the batches smaller.
function(corvalt_local_names path out)
    file(STRINGS ${path} lines REGEX "^[A-Za-z_]")
    set(names)
    foreach(line IN LISTS lines)
        if(line MATCHES "^(namespace|using namespace|return|TEST|TYPED_TEST|INSTANTIATE_|REGISTER_|friend|public|private|protected|case|default)[^A-Za-z_0-9]")
            continue()
        endif()
        # a line of an SQL text
        if(line MATCHES "^([Cc]reate|CREATE|[Ii]nsert|INSERT|[Ss]elect|SELECT|[Uu]pdate|UPDATE|[Dd]elete|DELETE|[Aa]lter|ALTER|[Ee]xec|EXEC|[Dd]eclare|DECLARE|[Ss]et|SET|[Vv]alues|VALUES|[Ff]rom|FROM|[Ww]here|WHERE|[Ii]f|IF|[Bb]egin|BEGIN|[Ee]nd|END|[Dd]rop|DROP|[Ww]ith|WITH|[Jj]oin|JOIN|[Ii]nto|INTO|[Oo]rder|ORDER|[Gg]roup|GROUP|[Rr]eturns|RETURNS|[Aa]nd|AND|[Oo]r|OR|UNION|[Ll]eft|LEFT|[Ii]nner|INNER|[Oo]n|ON|[Ww]hen|WHEN|[Tt]hen|THEN|[Ee]lse|ELSE|[Cc]ase|CASE)[^A-Za-z_0-9]")
            continue()
        endif()
        if(line MATCHES "^(template *<.*> *)?(class|struct|union|enum|enum class|enum struct) +([A-Za-z_][A-Za-z_0-9]*)[^;]*$")
            list(APPEND names ${CMAKE_MATCH_3})
        elseif(line MATCHES "^using +([A-Za-z_][A-Za-z_0-9]*) *=")
            list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^[A-Za-z_][^=(;\"]*[ *&>]([A-Za-z_][A-Za-z_0-9]*) *(\\(|\\[|=|;|\\{)")
            list(APPEND names ${CMAKE_MATCH_1})
            # the further names of a declaration of several: constexpr int kEnter = 13, kDelete = 46;
            if(CMAKE_MATCH_2 STREQUAL "=" AND line MATCHES ", *[A-Za-z_][A-Za-z_0-9]* *=")
                string(REGEX MATCHALL ", *[A-Za-z_][A-Za-z_0-9]* *=" further "${line}")
                foreach(item IN LISTS further)
                    string(REGEX REPLACE "^, *([A-Za-z_][A-Za-z_0-9]*) *=$" "\\1" item "${item}")
                    list(APPEND names ${item})
                endforeach()
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# The first-column names of the project's headers that a source includes directly (#include "..." found
# beside the source, under the clone's top or under platform/): a file-local name of one source must not
# meet them in another source of its batch, where it would hide the header's function or clash with it.
# Each header is read once.
function(corvalt_included_names path out)
    file(STRINGS ${path} includes REGEX "^#include \"")
    get_filename_component(folder ${path} DIRECTORY)
    set(names)
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "^#include \"([^\"]+)\"")
            continue()
        endif()
        set(included ${CMAKE_MATCH_1})
        foreach(base ${folder} ${CMAKE_SOURCE_DIR} ${CORVALT_PLATFORM_INCLUDE})
            set(header ${base}/${included})
            if(EXISTS ${header})
                get_property(known GLOBAL PROPERTY "CORVALT_HEADER_NAMES_${header}" SET)
                if(NOT known)
                    corvalt_local_names(${header} header_names)
                    set_property(GLOBAL PROPERTY "CORVALT_HEADER_NAMES_${header}" "${header_names}")
                endif()
                get_property(header_names GLOBAL PROPERTY "CORVALT_HEADER_NAMES_${header}")
                list(APPEND names ${header_names})
                break()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${out} ${names} PARENT_SCOPE)
endfunction()

function(corvalt_unity_batches target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batchable)
    foreach(src IN LISTS sources)
        if(src MATCHES "\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
        # a generated source (a form file's) must be in the build folder and made by the build
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
        get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
        if(in_build AND NOT generated)
            continue()
        elseif(NOT in_build AND NOT EXISTS ${path})
            continue()
        endif()
        set(alone FALSE)
        foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_DEFINITIONS
                COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
            if(value)
                set(alone TRUE)
            endif()
        endforeach()
        get_property(users GLOBAL PROPERTY "CORVALT_SOURCE_USERS_${path}")
        list(LENGTH users user_count)
        if(alone OR user_count GREATER 1)
            continue()
        endif()
        list(APPEND batchable ${path})
    endforeach()
    list(LENGTH batchable count)
    if(count LESS 2)
        return()
    endif()
    # Each source goes into the first batch that has room and where none of its file-local names (see
    # corvalt_local_names) is a file-local name of another source or a name of a header another source
    # includes, and none of the names of its headers is another source's file-local name: two helpers or
    # fixtures of the same name never meet, nor a helper and a header's function of its name. A name that
    # a header the source includes declares is not file-local (the source defines the header's function),
    # and sources that share a header's names share the header.
    set(batches 0)
    foreach(path IN LISTS batchable)
        set(names)
        set(provided)
        if(EXISTS ${path})
            corvalt_local_names(${path} names)
            corvalt_included_names(${path} provided)
            if(names AND provided)
                list(REMOVE_ITEM names ${provided})
            endif()
        endif()
        set(placed -1)
        set(index 0)
        while(index LESS batches)
            list(LENGTH batch_${index}_members size)
            if(size LESS CORVALT_UNITY_BATCH_SIZE)
                set(clash FALSE)
                # a file-local name of the batch among this source's names or its headers' names
                if(batch_${index}_names AND (names OR provided))
                    set(rest ${batch_${index}_names})
                    list(LENGTH rest before)
                    list(REMOVE_ITEM rest ${names} ${provided})
                    list(LENGTH rest after)
                    if(NOT before EQUAL after)
                        set(clash TRUE)
                    endif()
                endif()
                # a file-local name of this source among the names of the batch's headers
                if(NOT clash AND names AND batch_${index}_provided)
                    set(rest ${names})
                    list(LENGTH rest before)
                    list(REMOVE_ITEM rest ${batch_${index}_provided})
                    list(LENGTH rest after)
                    if(NOT before EQUAL after)
                        set(clash TRUE)
                    endif()
                endif()
                if(NOT clash)
                    set(placed ${index})
                    break()
                endif()
            endif()
            math(EXPR index "${index} + 1")
        endwhile()
        if(placed EQUAL -1)
            set(placed ${batches})
            set(batch_${placed}_members)
            set(batch_${placed}_names)
            set(batch_${placed}_provided)
            math(EXPR batches "${batches} + 1")
        endif()
        list(APPEND batch_${placed}_members ${path})
        list(APPEND batch_${placed}_names ${names})
        list(APPEND batch_${placed}_provided ${provided})
        list(REMOVE_DUPLICATES batch_${placed}_provided)
    endforeach()
    set(batch_dir ${binary_dir}/unity)
    set(made)
    set(number 0)
    set(index 0)
    while(index LESS batches)
        set(members ${batch_${index}_members})
        list(LENGTH members size)
        if(size GREATER 1)
            # GCC takes every included source for a header and would warn of a class that uses a type of the
            # source's unnamed namespace, which is right in a source of its own (clang has no such warning)
            set(content "// Made by cmake/Corvalt.cmake: sources of ${target} compiled together.\n")
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                string(APPEND content "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n")
            endif()
            foreach(path IN LISTS members)
                file(RELATIVE_PATH relative ${batch_dir} ${path})
                string(APPEND content "#include \"${relative}\"\n")
            endforeach()
            set(file ${batch_dir}/${target}_${number}.cpp)
            file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
            list(APPEND made ${file})
            # a generated member is made before the batch compiles
            set(made_first)
            foreach(path IN LISTS members)
                cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
                if(in_build)
                    list(APPEND made_first ${path})
                endif()
            endforeach()
            if(made_first)
                set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${made_first}")
            endif()
            set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
            math(EXPR number "${number} + 1")
        endif()
        math(EXPR index "${index} + 1")
    endwhile()
    if(made)
        target_sources(${target} PRIVATE ${made})
    endif()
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
        corvalt_relocate_path_definitions(${target})
        if(CORVALT_SANITIZE AND CORVALT_SANITIZE_OPTIMISE
                AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O1>)
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-Wno-maybe-uninitialized>)
            endif()
        endif()
        # which targets list each source (a source of two targets is compiled alone in each)
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(src IN LISTS sources)
            if(NOT src MATCHES "\\$<")
                cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
                set_property(GLOBAL APPEND PROPERTY "CORVALT_SOURCE_USERS_${path}" ${target})
            endif()
        endforeach()
    endforeach()
    # every library and program of the project, whether made by a helper or by add_library (a module's
    # internal libraries)
    if(CORVALT_UNITY)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
                corvalt_unity_batches(${target})
            endif()
        endforeach()
    endif()
endfunction()
cmake_language(DEFER CALL corvalt_finish_targets)
