# Shared by scripts/sanitize.sh and scripts/fuzz.sh: one clang build with
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer coverage serves
# both the test suites and the fuzz targets.

configure_sanitized_build() {
    cmake --preset sanitize -B "$1"
}

# Any report fails the run; leaks are reported when a program exits.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
