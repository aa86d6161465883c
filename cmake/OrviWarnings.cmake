# Warnings in the project's own sources fail the build. The framework is
# excepted: its module sources keep their warnings, and its headers are
# included as system headers (so a warning inside them is not reported in
# the project's files either).
include_directories(SYSTEM ${JUCE_MODULES_DIR})

function(_orvi_own_sources_fail_on_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sourceDir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        set(own "")
        foreach(source ${sources})
            if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp)$")
                continue()
            endif()
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${sourceDir})
            string(FIND "${path}" "${CMAKE_SOURCE_DIR}/" inSource)
            string(FIND "${path}" "${CMAKE_BINARY_DIR}/" inBuild)
            if(inSource EQUAL 0 AND NOT inBuild EQUAL 0)
                list(APPEND own ${path})
            endif()
        endforeach()
        if(own)
            set_source_files_properties(${own} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Werror)
        endif()
    endforeach()

    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        _orvi_own_sources_fail_on_warnings(${subdir})
    endforeach()
endfunction()

# Called once every target exists. The count is kept at zero on the product
# build; the sanitizer builds (clang among them, with other warnings) only
# report theirs.
function(orvi_own_sources_fail_on_warnings)
    if(ORVI_SANITIZER STREQUAL "")
        _orvi_own_sources_fail_on_warnings(${CMAKE_SOURCE_DIR})
    endif()
endfunction()
