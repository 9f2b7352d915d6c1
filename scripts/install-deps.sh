#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Installs, with apt-get, whichever of the named package groups is missing.
# A second run finds everything installed and changes nothing.
#   scripts/install-deps.sh build test gui benchlib run bench fuzz windows windows-package package lint
set -euo pipefail

declare -A groups=(
    [build]="make cmake ninja-build g++ pkg-config"
    # reuse: the licence check (scripts/reuse-lint.sh) is one of the tests.
    # xvfb, xauth: the window manager's ping test runs on an Xvfb of its own.
    [test]="libgtest-dev libgmock-dev valgrind reuse xvfb xauth"
    # qt6-base-private-dev: the accessibility test switches the platform's
    # accessibility on through QPA, as a listening screen reader would.
    # libxcb1-dev: the ping test speaks to the X server as a window manager.
    [gui]="qt6-base-dev qt6-base-private-dev fonts-dejavu-core libxcb1-dev"
    [run]="xvfb xauth xdotool imagemagick"
    [benchlib]="libbenchmark-dev"
    [bench]="hyperfine bfs fd-find findutils time util-linux fuse3 libfuse3-dev"
    [fuzz]="clang-14 libclang-rt-14-dev"
    # CPack's Debian package: dpkg-shlibdeps finds the dependencies, file
    # tells it which files are programs; the package's test validates its
    # desktop entry and metainfo; lintian checks the result; zsh and fish
    # load zendrel-scan's completions in their test.
    [package]="dpkg-dev file appstream desktop-file-utils zsh fish"
    [lint]="lintian"
    # The cross compiler (posix threads) with windres, GoogleTest's sources
    # to build with it, and Wine with a virtual display to run the tests.
    [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine64 xvfb xauth openbox"
    # The Windows zip (CMake's own) and MSI: wixl builds it, msitools'
    # msibuild finishes it and msiinfo lets the tests read its tables;
    # xdotool closes the installed dialog in those tests.
    [windows-package]="wixl msitools xdotool"
)

missing=()
for group in "$@"; do
    [[ -v "groups[$group]" ]] || { echo "install-deps: unknown group '$group'" >&2; exit 2; }
    for pkg in ${groups[$group]}; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: need root (or sudo) to install ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
