# Fuzz entries of the image libraries.
#
# Every build compiles each entry (a LLVMFuzzerTestOneInput function) into a
# static library that the tests link into a plain driver and run over the seed
# corpus and the findings (tests/fuzz). With clang, -DVORNE_FUZZ=ON also
# builds each entry as a libFuzzer program for long runs, and instruments our
# own image libraries with coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, so that the fuzzer sees the branches of the code
# it reaches and not only those of the entry. System libraries stay as they
# are. scripts/fuzz.sh configures such a build, builds an entry and runs it.

option(VORNE_FUZZ "Build the libFuzzer programs of the image libraries and instrument those libraries (clang only)" OFF)

if(VORNE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORNE_FUZZ needs clang (CC=clang CXX=clang++)")
endif()

# Instruments the libraries the entries reach. Whatever links them gets the
# sanitizer run-times.
function(vorne_fuzz_instrument)
    if(NOT VORNE_FUZZ)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} INTERFACE -fsanitize=address,undefined)
    endforeach()
endfunction()

# vorne_add_fuzz_entry(NAME lib PROGRAM exe SOURCES a.cpp ... LIBRARIES ...)
#
# `lib`: the entry as a static library, for the replay drivers of the tests.
# `exe`: the libFuzzer program, only with VORNE_FUZZ.
function(vorne_add_fuzz_entry)
    cmake_parse_arguments(F "" "NAME;PROGRAM" "SOURCES;LIBRARIES" ${ARGN})
    add_library(${F_NAME} STATIC ${F_SOURCES})
    target_link_libraries(${F_NAME} PUBLIC ${F_LIBRARIES})
    if(VORNE_FUZZ)
        target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
        add_executable(${F_PROGRAM} ${F_SOURCES})
        target_compile_options(${F_PROGRAM} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
        target_link_options(${F_PROGRAM} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_compile_definitions(${F_PROGRAM} PRIVATE VORNE_FUZZ_BINARY)
        target_link_libraries(${F_PROGRAM} PRIVATE ${F_LIBRARIES})
    endif()
endfunction()
