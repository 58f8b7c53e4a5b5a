#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs the
# whole suite through CTest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
korvel_build "${test_packages[@]}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
