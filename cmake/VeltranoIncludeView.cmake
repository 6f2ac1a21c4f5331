# An include root that shows a library only the folders and headers it may
# use, each at its usual "folder/File.h" path, as links into the source tree.
# A library whose include path is its view cannot include anything else.
#
#   veltrano_include_view(<out-var> <name> <folder-or-file>...)
function(veltrano_include_view out name)
    set(view ${CMAKE_BINARY_DIR}/include-views/${name})
    file(REMOVE_RECURSE ${view})
    foreach(entry IN LISTS ARGN)
        get_filename_component(parent ${view}/${entry} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${entry} ${view}/${entry} SYMBOLIC)
    endforeach()
    set(${out} ${view} PARENT_SCOPE)
endfunction()
