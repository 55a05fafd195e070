# Every folder library picks up its .cpp files by glob, so adding a file needs no CMake edit.
# A folder that has no .cpp yet becomes an INTERFACE library, so its dependents still link.
# ALSO names further folders whose .cpp files belong to the same library.
function(kw_folder_library name dir)
    cmake_parse_arguments(ARG "RECURSE" "" "DEPS;EXCLUDE;ALSO" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    endif()
    foreach(extra IN LISTS ARG_ALSO)
        file(GLOB extra_sources CONFIGURE_DEPENDS "${extra}/*.cpp")
        list(APPEND sources ${extra_sources})
    endforeach()
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ex}")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One test executable per test folder: every *_test.cpp in it. Each case gets TIMEOUT seconds
# (KW_TEST_TIMEOUT unless given), so that a hang fails under its own name: the cases of the
# sanitized build on a loaded two-core runner take a few times their usual time, not more.
set(KW_TEST_TIMEOUT 90 CACHE STRING "Seconds a test case may run before CTest fails it")
function(kw_test_folder name dir)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;DEFS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${KW_TEST_TIMEOUT})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*_test.cpp")
    if(NOT sources)
        return()
    endif()
    file(GLOB support CONFIGURE_DEPENDS "${dir}/*_support.cpp")
    add_executable(${name} ${sources} ${support})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFS}
        KW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    include(GoogleTest)
    # Listing the cases starts the sanitized executable, which a loaded machine makes slow.
    # The discovery splits list values, so each property here holds one item.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
                   ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy"
                   TIMEOUT ${ARG_TIMEOUT})
endfunction()
