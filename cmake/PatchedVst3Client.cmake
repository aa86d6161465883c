# The VST3 client is compiled from a patched copy of the framework's source.
# Debian's JUCE 7.0.5 client, when a view closes, erases its host run loop
# from a multiset by value, which drops the registrations of every other open
# view on the same run loop; in hosts that give all views one run loop the
# other instances' editors then stop repainting and take no clicks. The first
# patch (cmake/patches/) erases that view's registration only. The client also
# trusts the sizes and counts of the private data it appends to the state; the
# second patch refuses a state whose private data does not fit its bytes.
# The patches apply in this order. Include after juce_add_plugin; needs GNU patch.
set(ORVI_VST3_CLIENT_PATCHES
    ${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst3-client-shared-run-loop.patch
    ${CMAKE_CURRENT_LIST_DIR}/patches/juce-vst3-client-private-data-bounds.patch)
set(orvi_client_source_dir ${JUCE_MODULES_DIR}/juce_audio_plugin_client)
set(orvi_client_stage_dir ${CMAKE_BINARY_DIR}/juce_vst3_client_stage)
set(orvi_client_copy_dir ${CMAKE_BINARY_DIR}/juce_vst3_client)
include(${CMAKE_CURRENT_LIST_DIR}/FrameworkPatch.cmake)

file(REMOVE_RECURSE ${orvi_client_stage_dir})
file(COPY ${orvi_client_source_dir}/VST3 DESTINATION ${orvi_client_stage_dir})
foreach(orvi_client_patch ${ORVI_VST3_CLIENT_PATCHES})
    orvi_apply_framework_patch(${orvi_client_patch} ${orvi_client_stage_dir} ${orvi_client_source_dir})
endforeach()

# configure_file touches the copies only when their content changes, so a
# reconfigure does not rebuild the client.
configure_file(${orvi_client_source_dir}/juce_audio_plugin_client_VST3.cpp
               ${orvi_client_copy_dir}/juce_audio_plugin_client_VST3.cpp COPYONLY)
configure_file(${orvi_client_stage_dir}/VST3/juce_VST3_Wrapper.cpp
               ${orvi_client_copy_dir}/VST3/juce_VST3_Wrapper.cpp COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVI_VST3_CLIENT_PATCHES})

# The copy's "../utility/..." includes find no folder beside it and fall back to
# this include path, so they resolve to the framework's own headers (which
# the module header includes as well; copies would be defined twice).
target_include_directories(Orvi_VST3 PRIVATE ${orvi_client_source_dir}/VST3)

orvi_replace_module_source(juce_audio_plugin_client_VST3
    ${orvi_client_source_dir}/juce_audio_plugin_client_VST3.cpp
    ${orvi_client_copy_dir}/juce_audio_plugin_client_VST3.cpp)
