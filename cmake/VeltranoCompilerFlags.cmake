# Strict IEEE single-precision arithmetic for the whole project.
# -ffp-contract=off keeps a*b+c as two rounded operations; fast-math is never on.
add_compile_options(-ffp-contract=off -fno-fast-math)

# Link only the shared libraries a binary really uses (keeps the plug-in free of
# the audio codec libraries that only the render tool needs).
add_link_options(-Wl,--as-needed)

# On Windows every binary carries its own C and C++ runtime and thread library,
# so the module needs nothing beyond Windows' own DLLs and the test programs
# run under Wine as they are.
if(WIN32)
    add_link_options(-static -static-libgcc -static-libstdc++)
    # GCC cannot align the Win64 stack to 32 bytes, yet may spill a 256-bit
    # value there with an aligned move (vmovaps, vmovdqa), which faults
    # whenever the frame happens to sit off a 32-byte boundary. Debian's
    # mingw-w64 GCC is patched to write unaligned moves already; the
    # assembler option makes sure of it whichever GCC builds this, turning
    # every aligned vector move into its unaligned twin (as fast on aligned
    # data), so no AVX code here can meet that fault.
    add_compile_options(-Wa,-muse-unaligned-vector-move)
endif()

option(VELTRANO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELTRANO_SANITIZE)
    # Every finding stops the run, except shifts of negative values: those may
    # continue so that tests/sanitizers/ubsan.supp can name the one in the
    # framework's FLAC reader (defined behaviour from C++20 on).
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -fsanitize-recover=shift-base)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the concurrency suite; cannot be combined with the above.
option(VELTRANO_TSAN "Build with ThreadSanitizer" OFF)
if(VELTRANO_TSAN)
    if(VELTRANO_SANITIZE)
        message(FATAL_ERROR "VELTRANO_TSAN and VELTRANO_SANITIZE exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Coverage instrumentation for libFuzzer in every object (clang only); the
# fuzz targets themselves link the fuzzer's main.
option(VELTRANO_FUZZ "Instrument everything for libFuzzer and build the fuzz targets" OFF)
if(VELTRANO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELTRANO_FUZZ needs clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
