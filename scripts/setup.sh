#!/usr/bin/env bash
# Installs the Debian packages Tallomir needs: "run" for building and running
# the program, "package" for building its Debian package, "windows" for
# building the Windows program and its installer, "test" for the whole test
# suite as well (Windows included), "bench" for the benchmarks. Installs only
# what is missing; needs root or sudo.
set -euo pipefail

run_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev portaudio19-dev libasound2-dev
    libebur128-dev          # loudness measured the EBU R128 way
    libxcb1-dev             # the window manager's close, caught while a box stands
    fonts-dejavu-core       # without a font every label is boxes
    libasound2-plugins      # ALSA's pulse plugin, for PulseAudio and PipeWire desktops
    libpulse-dev            # the sound server's outputs by name, as they come and go
)
test_packages=(
    libgtest-dev libgmock-dev
    clang libclang-rt-14-dev        # the fuzzer
    alsa-utils sox espeak-ng        # test recordings, aplay
    ffmpeg                          # its ebur128 filter judges the loudness a sink heard
    pulseaudio pulseaudio-utils     # the paced playback test's private sound server
    xvfb xdotool imagemagick libx11-dev  # the real window under a virtual X server
    x11-utils                            # xprop: a window's hints
    dbus playerctl libglib2.0-bin        # the media controls on a private session bus; gdbus introspects them
    python3-gi                           # the tray test's own StatusNotifierWatcher (Gio)
    at-spi2-core python3-pyatspi         # the log read as a screen reader reads it
)
bench_packages=(libbenchmark-dev libsndfile1-dev valgrind heaptrack python3)  # python3: bench/soak/tails-heard.py
package_packages=(dpkg-dev)     # dpkg-shlibdeps and dpkg-buildflags for scripts/package.sh
windows_packages=(
    g++-mingw-w64-x86-64-posix      # the cross compiler, posix threads for std::thread
    dpkg-dev                        # apt-get source unpacks PortAudio's Debian source with it
    make                            # PortAudio's own build (its tarball ships configure)
    libgtest-dev                    # GoogleTest's sources, built for Windows
    imagemagick                     # the .ico from the PNGs
    nsis zip                        # the installer and the zip
    icoutils                        # wrestool: the manifests and version read from the built .exe files
    wine wine64                     # the Windows tests
    python3                         # tests/windows/heard.py, what the sink heard
)
install_test_packages=(
    lintian desktop-file-utils appstream   # the package's checks
    pipewire pipewire-pulse wireplumber dbus  # the PipeWire test's private sound server
)

packages=("${run_packages[@]}")
case "${1:-run}" in
    run) ;;
    package) packages+=("${package_packages[@]}") ;;
    windows) packages+=("${windows_packages[@]}") ;;
    test) packages+=("${test_packages[@]}" "${package_packages[@]}" "${install_test_packages[@]}"
                     "${windows_packages[@]}") ;;
    bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
    *) echo "usage: $0 [run|package|windows|test|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
