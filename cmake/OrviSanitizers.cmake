# Compiler and linker flags of the sanitizer builds (ORVI_SANITIZER), applied
# to every target of the project, the JUCE modules included, so that a plug-in
# loaded by the host is instrumented like the host itself.
# clang links the sanitizer runtime into executables only: the plug-in module
# takes its runtime symbols from the host that loads it.
function(orvi_sanitizer_module_options target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT ORVI_SANITIZER STREQUAL "")
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
endfunction()

if(ORVI_SANITIZER STREQUAL "")
    return()
endif()

if(ORVI_SANITIZER STREQUAL "address")
    set(ORVI_SANITIZER_FLAGS -fsanitize=address,undefined)
elseif(ORVI_SANITIZER STREQUAL "fuzz")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ORVI_SANITIZER=fuzz needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    # Big-number arithmetic gains nothing from coverage feedback and would
    # dominate the run time when traced; it stays under the address sanitizer.
    set(ignorelist ${CMAKE_CURRENT_LIST_DIR}/../tests/sanitize/coverage_ignorelist.txt)
    # ccache does not hash the list itself: its digest on the command line
    # keeps an edited list from taking objects made with the old one.
    file(SHA1 ${ignorelist} ignorelist_digest)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ignorelist})
    add_compile_definitions(ORVI_COVERAGE_IGNORELIST=${ignorelist_digest})
    set(ORVI_SANITIZER_FLAGS -fsanitize=address,undefined,fuzzer-no-link
        -fsanitize-coverage-ignorelist=${ignorelist})
elseif(ORVI_SANITIZER STREQUAL "thread")
    set(ORVI_SANITIZER_FLAGS -fsanitize=thread)
else()
    message(FATAL_ERROR "ORVI_SANITIZER must be address, fuzz, thread or empty")
endif()

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
if(ORVI_SANITIZER STREQUAL "fuzz")
    # The fuzz targets run as fast as the sanitizers let them: optimised, and
    # without the framework's debug checks (about six times the cost per
    # input); the suite's build (address) keeps those on.
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -gline-tables-only")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -gline-tables-only")
else()
    # Optimised enough to run the suite in reasonable time, with JUCE's
    # assertions and leak detector on as in a debug build (_DEBUG turns on
    # JUCE_DEBUG whatever the build type).
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g")
    add_compile_definitions(_DEBUG=1)
endif()

add_compile_options(${ORVI_SANITIZER_FLAGS} -fno-omit-frame-pointer)
add_link_options(${ORVI_SANITIZER_FLAGS})
