# Framework modules compiled from patched copies of some of their files.
#
#   orvi_patch_juce_modules(PATCHES <file> ... FILES <module>/<path> ...)
#
# copies the named files of the framework's modules (paths below
# JUCE_MODULES_DIR) into the build tree, applies the patches to them in the
# order given (FrameworkPatch.cmake; file names "a/<module>/<path>"), and
# compiles each module concerned from a copy of its unity source that includes
# the patched copies in place of the framework's files. Every target that links the module
# gets the patched code. Include after find_package(JUCE).
include(${CMAKE_CURRENT_LIST_DIR}/FrameworkPatch.cmake)

function(orvi_patch_juce_modules)
    cmake_parse_arguments(arg "" "" "PATCHES;FILES" ${ARGN})
    set(stage_dir ${CMAKE_BINARY_DIR}/juce_patched_stage/modules)
    set(copy_dir ${CMAKE_BINARY_DIR}/juce_patched/modules)

    file(REMOVE_RECURSE ${stage_dir})
    set(modules "")
    foreach(file ${arg_FILES})
        get_filename_component(dir ${file} DIRECTORY)
        file(COPY ${JUCE_MODULES_DIR}/${file} DESTINATION ${stage_dir}/${dir})
        string(REGEX MATCH "^[^/]+" module ${file})
        list(APPEND modules ${module})
    endforeach()
    list(REMOVE_DUPLICATES modules)

    foreach(patch ${arg_PATCHES})
        orvi_apply_framework_patch(${patch} ${stage_dir} "the framework's modules in ${JUCE_MODULES_DIR}")
    endforeach()

    # configure_file touches a copy only when its content changes, so a
    # reconfigure does not rebuild the modules.
    foreach(file ${arg_FILES})
        configure_file(${stage_dir}/${file} ${copy_dir}/${file} COPYONLY)
    endforeach()

    foreach(module ${modules})
        set(unity ${JUCE_MODULES_DIR}/${module}/${module}.cpp)
        file(READ ${unity} text)
        # Every file the unity source includes by a relative path is the
        # framework's, by its full path, except the patched ones.
        string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"${JUCE_MODULES_DIR}/${module}/\\1\"" text "${text}")
        foreach(file ${arg_FILES})
            if(file MATCHES "^${module}/")
                string(FIND "${text}" "#include \"${JUCE_MODULES_DIR}/${file}\"" at)
                if(at LESS 0)
                    message(FATAL_ERROR "${unity} does not include ${file}: the patches cannot replace it")
                endif()
                string(REPLACE "#include \"${JUCE_MODULES_DIR}/${file}\"" "#include \"${copy_dir}/${file}\"" text "${text}")
            endif()
        endforeach()
        file(WRITE ${stage_dir}/${module}/${module}.cpp "${text}")
        configure_file(${stage_dir}/${module}/${module}.cpp ${copy_dir}/${module}/${module}.cpp COPYONLY)

        orvi_replace_module_source(${module} ${unity} ${copy_dir}/${module}/${module}.cpp)
    endforeach()

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_PATCHES})
endfunction()
