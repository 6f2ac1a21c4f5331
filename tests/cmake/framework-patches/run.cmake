# cmake -DCASE=applies|stale|foreign|chained -DWORK=<scratch folder> -P run.cmake
# Makes a module folder and a patch for the case, configures the check
# project with them and fails unless the outcome is the expected one.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/modules/juce_core" "${WORK}/patches")
file(WRITE "${WORK}/modules/juce_core/juce_core.cpp" "int original = 1;\n")
file(WRITE "${WORK}/modules/juce_core/juce_other.h" "// untouched\n")

if(CASE STREQUAL "applies")
    set(context "int original = 1;")
    set(target "juce_core/juce_core.cpp")
    set(expect "framework patches check passed")
elseif(CASE STREQUAL "stale")
    set(context "int original = 2;")   # what the framework no longer has
    set(target "juce_core/juce_core.cpp")
    set(expect "no longer applies")
elseif(CASE STREQUAL "foreign")
    set(context "int original = 1;")
    set(target "juce_core/missing.cpp")
    set(expect "not a file of the framework")
elseif(CASE STREQUAL "chained")
    # Two fixes to one file: the second is made against the first's result, so
    # it applies only after it, in the order of their names, to the same copy.
    set(context "int original = 1; // first")
    set(target "juce_core/juce_core.cpp")
    set(expect "framework patches check passed")
    file(WRITE "${WORK}/patches/1-first.patch"
"The fix the next one builds on.\n\n--- a/${target}\n+++ b/${target}\n@@ -1 +1 @@\n-int original = 1;\n+${context}\n")
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()

file(WRITE "${WORK}/patches/test.patch"
"What this made-up fix is for.\n\n--- a/${target}\n+++ b/${target}\n@@ -1 +1 @@\n-${context}\n+int original = 1; // patched\n")

execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${WORK}/build"
            "-DMODULES_DIR=${WORK}/modules" "-DPATCH_DIR=${WORK}/patches"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

# CMake wraps long messages, so any run of white space may stand for a space.
string(REPLACE " " "[ \t\r\n]+" expect_pattern "${expect}")
if(NOT output MATCHES "${expect_pattern}")
    message(FATAL_ERROR "case ${CASE}: expected '${expect}', got (exit ${result}):\n${output}")
endif()
if(CASE MATCHES "^(applies|chained)$" AND NOT result EQUAL 0)
    message(FATAL_ERROR "case ${CASE}: configuration failed:\n${output}")
endif()
if(NOT CASE MATCHES "^(applies|chained)$" AND result EQUAL 0)
    message(FATAL_ERROR "case ${CASE}: configuration succeeded but must fail:\n${output}")
endif()
