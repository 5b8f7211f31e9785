# Shared build rules: warnings as errors for our own targets, and a check that the
# Qt-free cores never link Qt.

set_property(GLOBAL PROPERTY QIM_CORE_TARGETS "")

function(qim_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
                           -Wno-error=deprecated-declarations)
endfunction()

# A library of the Qt-free core. Registered so qim_check_core_targets can prove it.
function(qim_core_library target)
    if(NOT ARGN)
        # A folder whose code is still to come builds as an empty library.
        set(ARGN ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${target} STATIC ${ARGN})
    qim_warnings(${target})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY QIM_CORE_TARGETS ${target})
endfunction()

# A GoogleTest executable registered with CTest.
function(qim_test target)
    add_executable(${target} ${ARGN})
    qim_warnings(${target})
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${target} PRIVATE QIM_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    # QIM_TEST_BUS_ADDRESS: the private session bus of tests/CMakeLists.txt. A folder sets
    # QIM_TEST_LABELS to give its tests a CTest label of their own.
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "DBUS_SESSION_BUS_ADDRESS=set:${QIM_TEST_BUS_ADDRESS}"
                   FIXTURES_REQUIRED session_bus)
    if(QIM_TEST_LABELS)
        list(APPEND properties LABELS "${QIM_TEST_LABELS}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# Every library `target` links, directly or through others: its own link libraries and the
# usage requirements of each library it reaches, INTERFACE libraries included.
function(_qim_collect_links target out)
    set(all "")
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(type ${current} TYPE)
        set(libs "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(own ${current} LINK_LIBRARIES)
            if(own)
                list(APPEND libs ${own})
            endif()
        endif()
        get_target_property(usage ${current} INTERFACE_LINK_LIBRARIES)
        if(usage)
            list(APPEND libs ${usage})
        endif()
        foreach(lib IN LISTS libs)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            list(APPEND all ${lib})
            if(TARGET ${lib} AND NOT lib MATCHES "^Qt6::")
                list(APPEND pending ${lib})
            endif()
        endforeach()
    endwhile()
    set(${out} ${all} PARENT_SCOPE)
endfunction()

function(qim_check_core_targets)
    get_property(cores GLOBAL PROPERTY QIM_CORE_TARGETS)
    foreach(core IN LISTS cores)
        _qim_collect_links(${core} links)
        foreach(lib IN LISTS links)
            if(lib MATCHES "Qt")
                message(FATAL_ERROR "core target ${core} links ${lib}: the core must stay free of Qt")
            endif()
        endforeach()
    endforeach()
endfunction()
