# Applies one patch to staged copies of framework files, in `dir`, with GNU
# patch. No fuzz: a context line that differs means the framework's source is
# not the one the patch was made for, which must stop the build, not be
# patched by guess; configuring then stops with patch's own message.
include_guard(GLOBAL)
find_program(ORVI_PATCH_PROGRAM patch REQUIRED)

function(orvi_apply_framework_patch patch dir what)
    execute_process(
        COMMAND ${ORVI_PATCH_PROGRAM} --forward --batch --fuzz=0 --no-backup-if-mismatch -p1 -i ${patch}
        WORKING_DIRECTORY ${dir}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${patch} does not apply to ${what}:\n${output}")
    endif()
endfunction()

# Makes every target that links the framework's `module` compile `copy` in
# place of the module's source `original`.
function(orvi_replace_module_source module original copy)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(FIND sources ${original} index)
    if(index LESS 0)
        message(FATAL_ERROR "The framework's module ${module} is not compiled from ${original}")
    endif()
    list(REMOVE_AT sources ${index})
    list(APPEND sources ${copy})
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES ${sources})
endfunction()
