# The instrumented runs of the test suite, used by run-tests.sh after the
# normal suite: the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (g++, build-asan/), and every reader of outside
# bytes under libFuzzer for a bounded time (clang, build-fuzz/). Each build
# is incremental and lives beside build/.
check_packages=(clang libclang-rt-14-dev)

korvel_sanitizer_suite() {
    local asan="$here/build-asan"
    cmake -S "$here" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=ON >/dev/null
    cmake --build "$asan" -j"$(nproc)"
    ctest --test-dir "$asan" --output-on-failure -j"$(nproc)"
}

# Seconds per fuzz target; the targets run side by side.
korvel_fuzz_suite() {
    local fuzz="$here/build-fuzz" seconds=${KORVEL_FUZZ_SECONDS:-60}
    korvel_install "${check_packages[@]}"
    cmake -S "$here" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DKORVEL_FUZZ=ON -DKORVEL_BUILD_TESTS=OFF \
        -DKORVEL_FUZZ_SECONDS="$seconds" >/dev/null
    cmake --build "$fuzz" --target korvel_fuzzers -j"$(nproc)"
    ctest --test-dir "$fuzz" --output-on-failure -j"$(nproc)"
    cat "$fuzz"/fuzz/*/summary
}
