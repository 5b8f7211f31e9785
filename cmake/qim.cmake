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

function(_qim_collect_links target out)
    get_target_property(libs ${target} LINK_LIBRARIES)
    set(all "")
    if(libs)
        foreach(lib IN LISTS libs)
            list(APPEND all ${lib})
            if(TARGET ${lib})
                get_target_property(type ${lib} TYPE)
                if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT lib MATCHES "^Qt6::")
                    _qim_collect_links(${lib} sub)
                    list(APPEND all ${sub})
                endif()
            endif()
        endforeach()
    endif()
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
