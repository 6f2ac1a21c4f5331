# Fixes to the framework's own sources, carried as patch files.
#
# We build on the framework as Debian packages it, and never edit the installed
# copy. Each file in cmake/framework-patches/ is a unified diff against the
# framework's module folder (paths a/<module>/... and b/<module>/...), with a
# header above the diff saying what it fixes and why. Patches apply in the
# order of their names, each on top of the ones before it, so fixes to one file
# that build on each other carry numbers that give their order.
#
# At configure time every module that a patch touches is mirrored into the
# build tree: a folder of symbolic links to the installed files, except that
# the patched files are real copies with the patches applied. The module's
# sources are then compiled from the mirror, and the mirror comes first on the
# include path, so every file of a patched module, whether reached through its
# own relative includes or through <module/...> includes, is the patched one.
# Modules without patches are used from the installed folder as they are.
#
# A patch that no longer applies exactly (no fuzz) stops the configuration: a
# changed framework must be looked at, not built silently without its fixes.

function(veltrano_apply_framework_patches patch_dir)
    file(GLOB patches LIST_DIRECTORIES false "${patch_dir}/*.patch")
    list(SORT patches)

    if(NOT patches)
        return()
    endif()

    find_program(VELTRANO_PATCH_PROGRAM patch)
    if(NOT VELTRANO_PATCH_PROGRAM)
        message(FATAL_ERROR "The framework patches need the 'patch' program (Debian package: patch)")
    endif()

    set(modules_dir "${JUCE_MODULES_DIR}")
    if(NOT IS_DIRECTORY "${modules_dir}/juce_core")
        message(FATAL_ERROR "Framework modules not found at '${modules_dir}'")
    endif()

    set(mirror "${CMAKE_BINARY_DIR}/framework-patched")
    set(staging "${CMAKE_BINARY_DIR}/framework-patched-staging")

    # Which files each patch changes, and so which modules need a mirror.
    set(patched_files "")
    foreach(patch IN LISTS patches)
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ ")
        if(NOT targets)
            message(FATAL_ERROR "Framework patch ${patch} changes no file")
        endif()
        foreach(line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" file "${line}")
            if(file STREQUAL line OR NOT EXISTS "${modules_dir}/${file}")
                message(FATAL_ERROR "Framework patch ${patch} names '${line}', "
                                    "which is not a file of the framework in ${modules_dir}")
            endif()
            list(APPEND patched_files "${file}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES patched_files)

    # Apply every patch to fresh copies of the files it touches, in order.
    file(REMOVE_RECURSE "${staging}")
    foreach(file IN LISTS patched_files)
        get_filename_component(dir "${staging}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${dir}")
        file(COPY_FILE "${modules_dir}/${file}" "${staging}/${file}")
    endforeach()

    foreach(patch IN LISTS patches)
        execute_process(
            COMMAND "${VELTRANO_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                    -r - -d "${staging}" -i "${patch}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR
                "Framework patch ${patch} no longer applies to the framework in ${modules_dir}.\n"
                "The framework has probably changed version: check whether the fault is still "
                "there and update or remove the patch.\n${output}")
        endif()
        message(STATUS "Framework patch applied: ${patch}")
    endforeach()

    # The mirror of each touched module: links to the installed files, the
    # patched files copied over them (only when changed, so rebuilds stay small).
    set(modules "")
    foreach(file IN LISTS patched_files)
        string(REGEX REPLACE "/.*$" "" module "${file}")
        list(APPEND modules "${module}")
    endforeach()
    list(REMOVE_DUPLICATES modules)

    foreach(module IN LISTS modules)
        file(GLOB_RECURSE originals LIST_DIRECTORIES false RELATIVE "${modules_dir}" "${modules_dir}/${module}/*")
        foreach(file IN LISTS originals)
            if(file IN_LIST patched_files)
                continue()
            endif()
            if(NOT IS_SYMLINK "${mirror}/${file}")
                get_filename_component(dir "${mirror}/${file}" DIRECTORY)
                file(MAKE_DIRECTORY "${dir}")
                file(REMOVE "${mirror}/${file}")
                file(CREATE_LINK "${modules_dir}/${file}" "${mirror}/${file}" SYMBOLIC)
            endif()
        endforeach()
    endforeach()

    foreach(file IN LISTS patched_files)
        if(IS_SYMLINK "${mirror}/${file}")
            file(REMOVE "${mirror}/${file}")
        endif()
        get_filename_component(dir "${mirror}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${dir}")
        file(COPY_FILE "${staging}/${file}" "${mirror}/${file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${staging}")

    # Compile the touched modules from the mirror. The plug-in client's sources
    # belong to one target per format.
    foreach(module IN LISTS modules)
        set(targets ${module})
        if(module STREQUAL "juce_audio_plugin_client")
            foreach(format VST3 LV2 Standalone VST AU AUv3 AAX Unity ARA)
                list(APPEND targets juce_audio_plugin_client_${format})
            endforeach()
            list(APPEND targets juce_audio_plugin_client_utils)
        endif()
        foreach(target IN LISTS targets)
            if(NOT TARGET ${target})
                continue()
            endif()
            get_target_property(sources ${target} INTERFACE_SOURCES)
            if(sources)
                string(REPLACE "${modules_dir}/${module}/" "${mirror}/${module}/" sources "${sources}")
                set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
            endif()
        endforeach()
    endforeach()

    # Ahead of the installed modules for every target defined from here on.
    include_directories(BEFORE "${mirror}")
    set(VELTRANO_FRAMEWORK_PATCHES "${patches}" PARENT_SCOPE)

    # Configure again whenever a patch changes or is added.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches} "${patch_dir}")
endfunction()
