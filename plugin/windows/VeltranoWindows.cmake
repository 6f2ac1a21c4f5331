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

# The Standalone program declares itself per-monitor DPI aware in its
# manifest, so Windows never stretches its window; the framework then draws it
# at the monitor's scale.
set(VELTRANO_STANDALONE_MANIFEST ${veltrano_windows_dir}/VeltranoStandalone.manifest)
configure_file(${veltrano_windows_dir}/VeltranoStandalone.rc.in ${CMAKE_CURRENT_BINARY_DIR}/VeltranoStandalone.rc @ONLY)
target_sources(Veltrano_Standalone PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/VeltranoStandalone.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/VeltranoStandalone.rc PROPERTIES
    OBJECT_DEPENDS ${VELTRANO_STANDALONE_MANIFEST})

# Header shims in front of the system libraries' headers (see each header).
target_include_directories(Veltrano BEFORE PRIVATE ${veltrano_windows_dir}/include)

# A release module carries no symbol table (it would almost double the file).
target_link_options(Veltrano_VST3 PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
