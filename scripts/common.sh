# Shared by the two set-up commands: installs what the build needs (once) and
# builds the project incrementally in build/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"

korvel_install() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qttools5-dev: QUiLoader, with which a test and a tool load the forms as a designer's preview does.
build_packages=(cmake make g++ pkg-config qtbase5-dev qtbase5-dev-tools qttools5-dev libssl-dev zlib1g-dev
                libpng-dev fonts-dejavu-core ca-certificates)
# The Windows platform files are cross-compiled and their test runs under Wine.
test_packages=(g++-mingw-w64-x86-64-win32 wine64)

# The start-up benchmark and the screenshots run under a virtual X server.
bench_packages=(xvfb xauth libx11-dev libxdamage-dev)

# The test command sets this to ON: what CI builds must build without a warning.
korvel_werror=${korvel_werror:-OFF}

# The targets to build: none named builds everything (the test command); the
# client command names its own, so that no test program is built.
korvel_targets=()

korvel_build() {
    korvel_install "${build_packages[@]}" "$@"
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_WERROR="$korvel_werror" >/dev/null
    if [ ${#korvel_targets[@]} -eq 0 ]; then
        cmake --build "$build" -j"$(nproc)"
    else
        cmake --build "$build" -j"$(nproc)" --target "${korvel_targets[@]}"
    fi
}
