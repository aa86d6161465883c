#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the sanitizer stage and
# the benchmarks need. Does nothing when they are all present.
# Packages go in without their recommendations, so everything used is named
# here: llvm-14 brings llvm-symbolizer, which clang only recommends; without it
# the sanitizers cannot name functions and their suppressions stop matching.
set -euo pipefail
packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev llvm-14 ccache pkg-config
    juce-modules-source zlib1g-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
    libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth libxtst-dev patch
    libasound2 libfontconfig1 libfreetype6 libpng16-16
    fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    echo "Installing: ${missing[*]}"
    $sudo_cmd apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
