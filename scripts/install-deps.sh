#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: packages already present are left alone, and the package
# index is refreshed only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # the fuzz build (scripts/fuzz.sh): clang with its sanitizer and fuzzer runtimes
  clang libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-svg-dev qt6-5compat-dev qt6-shadertools-dev libqt6opengl6-dev qt6-qpa-plugins
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qt-labs-settings qml6-module-qt-labs-platform
  qml6-module-qt5compat-graphicaleffects qml6-module-qttest qml6-module-qtcore
  # the file dialog's folder model; WebP reading for Qt; img2webp for our
  # own animated carousel images
  qml6-module-qt-labs-folderlistmodel qt6-image-formats-plugins webp
  # credentials, crypto
  qtkeychain-qt6-dev libssl-dev
  # imaging and processing
  libopencv-dev libopencv-contrib-dev libopenimageio-dev openimageio-tools
  libtbb-dev libraw-dev libtiff-dev libjpeg-dev libheif-dev libwebp-dev libboost-dev liblcms2-dev zlib1g-dev
  # lens database and its data (lens correction)
  liblensfun-dev liblensfun-data-v1
  # Haar/LBP cascades for face detection; peers for the engine benchmark;
  # sample photographs (faces, text) for calibrating the analysis
  opencv-doc
  opencv-data libvips-tools
  # fonts, display for GUI tests, image tools for fixtures
  fonts-inter xvfb xauth libgl1-mesa-dri imagemagick
  # a window manager and pointer input for the frameless-window test
  openbox xdotool
  # a private session bus for the theme listener's test
  dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
