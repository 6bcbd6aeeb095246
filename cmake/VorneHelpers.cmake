# Helpers shared by every folder of the project.

set(VORNE_TEST_WRAPPER ${CMAKE_CURRENT_LIST_DIR}/run-test.sh CACHE INTERNAL "")
set(VORNE_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests-bin CACHE INTERNAL "")

# vorne_add_test(NAME tst_x SOURCES a.cpp ... [LIBRARIES ...] [LABELS ...]
#                [ENVIRONMENT VAR=value ...] [TIMEOUT seconds] [ARGS ...] [NO_TEST])
#
# Builds a test executable and registers it with CTest (unless NO_TEST: the
# caller then registers its runs itself). Every run gets a fresh
# HOME and XDG folders (see run-test.sh), so settings, logs and caches never
# leak between tests or into the developer's own folders. The Qt platform is
# "offscreen" unless ENVIRONMENT sets QT_QPA_PLATFORM (tests that look at the
# pixels of shader effects need "xcb" under Xvfb and carry the label "xvfb").
function(vorne_add_test)
    cmake_parse_arguments(T "NO_TEST" "NAME;TIMEOUT" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT;ARGS" ${ARGN})
    if(NOT T_NAME)
        message(FATAL_ERROR "vorne_add_test: NAME is required")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Core Qt6::Test ${T_LIBRARIES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VORNE_TEST_BIN_DIR})
    target_compile_definitions(${T_NAME} PRIVATE
        VORNE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        VORNE_BUILD_DIR="${CMAKE_BINARY_DIR}")
    if(T_NO_TEST)
        return()
    endif()
    add_test(NAME ${T_NAME} COMMAND sh ${VORNE_TEST_WRAPPER} $<TARGET_FILE:${T_NAME}> ${T_ARGS})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_ENVIRONMENT)
        set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

set(VORNE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")
include(${CMAKE_CURRENT_LIST_DIR}/QmlTypeModules.cmake)
