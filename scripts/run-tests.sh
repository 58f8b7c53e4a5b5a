#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs the
# whole suite through CTest; then the fuzz targets and the same suite under
# the sanitizers (scripts/checks.sh).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
korvel_werror=ON
korvel_build "${test_packages[@]}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
korvel_fuzz_suite
korvel_sanitizer_suite
