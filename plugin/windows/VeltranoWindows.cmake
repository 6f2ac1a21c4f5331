# The Windows module file: fixed export ordinals and module name, a version
# resource and an embedded manifest. JUCE gives a resource file only to the
# Standalone, so the VST3 module gets its own here.
set(veltrano_windows_dir ${CMAKE_CURRENT_LIST_DIR})
set(VELTRANO_MANIFEST ${veltrano_windows_dir}/Veltrano.manifest)
configure_file(${veltrano_windows_dir}/Veltrano.rc.in ${CMAKE_CURRENT_BINARY_DIR}/Veltrano.rc @ONLY)

target_sources(Veltrano_VST3 PRIVATE
    ${veltrano_windows_dir}/Veltrano.def
    ${CMAKE_CURRENT_BINARY_DIR}/Veltrano.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/Veltrano.rc PROPERTIES
    OBJECT_DEPENDS ${VELTRANO_MANIFEST})

# Header shims in front of the system libraries' headers (see each header).
target_include_directories(Veltrano BEFORE PRIVATE ${veltrano_windows_dir}/include)

# A release module carries no symbol table (it would almost double the file).
target_link_options(Veltrano_VST3 PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
