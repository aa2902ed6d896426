# Source layout: in every area folder, files directly in the folder are core (Qt Core at most),
# files in its gui/ subfolder are Qt Widgets. Files are collected by glob so that adding a
# unit type means adding files, not editing build scripts.

# Source folders from the bottom layer up; scripts/check-layers says which may include which.
set(VESK_AREAS base widgets cipher audio link unitlist session controllers readers units shell firmware
    configurator program)

# vesk_glob(<out> <dir>...): the .cpp/.h/.ui files directly inside each dir.
# vesk_glob_area(<core-out> <gui-out> <dir>): every source below dir, split into core files and the
# files of gui/ folders (a unit type's folder has a gui/ of its own).
function(vesk_glob out_var)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
        list(APPEND result ${files})
    endforeach()
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()

function(vesk_glob_area core_var gui_var dir)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
    set(core ${files})
    set(gui ${files})
    list(FILTER core EXCLUDE REGEX "/gui/")
    list(FILTER gui INCLUDE REGEX "/gui/")
    set(${core_var} ${core} PARENT_SCOPE)
    set(${gui_var} ${gui} PARENT_SCOPE)
endfunction()

# One test executable per folder of tests/: tests/<area>/*.cpp (core) and tests/<area>/gui/*.cpp.
function(vesk_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(VESK_UNITY_TESTS)
        # Test files share most of their headers and test-macro instantiations: compiled a few
        # to a unit, a clean build of the tests takes a fraction of the time.
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # Fixtures are found by absolute path: __FILE__ may be relative under ccache.
    target_compile_definitions(${name} PRIVATE VESK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TIMEOUT 600)
endfunction()
