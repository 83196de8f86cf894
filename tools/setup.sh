#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config ccache mold git ca-certificates
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the program links
  libgoogle-perftools-dev librapidxml-dev libsodium-dev libuv1-dev liblz4-dev
  libstb-dev libsdl2-dev libpng-dev libunwind-dev
  # MIDI input over the ALSA sequencer
  libasound2-dev
  # audio codecs: Ogg Vorbis and MP3
  libvorbis-dev libmpg123-dev
  # the video kit: FFmpeg reads, decodes and resamples the game's videos
  # (and the content generator encodes the test videos with it)
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  # audio test oracles and benchmark baselines: LAME for MP3 encoding and
  # decoding, libsamplerate for resampling, OpenAL Soft for mixing
  libmp3lame-dev libsamplerate0-dev libopenal-dev
  # the program's own windows and dialogs: text through SDL2_ttf in a font
  # found by fontconfig; the window tests run under a virtual X server,
  # whose keyboard layout a test switches
  libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core xvfb xauth x11-xkb-utils
  # the graphics fonts: FreeType rasterises DejaVu Sans (found by fontconfig)
  # into the client's glyph files at build time, and the debug font at run time
  libfreetype-dev
  # the pre-launcher's tests find, hide and press its window as a user's
  # desktop would (xdotool drives the virtual X server)
  xdotool
  # xwd captures the X server for the message box tests' screenshots
  x11-apps
  # and netpbm turns those captures into PNG files
  netpbm
  # Xlib: the window thread waits on the X connection itself, and the window
  # tests close the client's windows as a window manager does (libsdl2-dev
  # brings it too, but the program and the tests use it themselves)
  libx11-dev
  # faketime sets a client's wall clock back for the test of a wrong clock
  faketime
  # test peers and oracles
  libssl-dev zlib1g-dev
  # benchmark baselines: oneTBB for the job manager, pugixml for the XML
  # reader, RapidJSON and simdjson for the JSON reader, Bullet's sweep and
  # prune for the broadphase and its dynamic AABB tree for the box tree,
  # ISA-L for CRC-32C, mimalloc (and tcmalloc, above) for the memory API,
  # Lua for the script machine, spdlog for the log
  libtbb-dev libpugixml-dev rapidjson-dev libsimdjson-dev libbullet-dev libisal-dev libmimalloc-dev
  liblua5.4-dev libspdlog-dev
  # glm: only the transform, matrix, bounds and skeletal pose benchmarks' baseline
  libglm-dev
  # xsimd: only the particle advance benchmark's structure-of-arrays baseline
  libxsimd-dev
  # Eigen: only the skeletal pose benchmark's second baseline
  libeigen3-dev
  # the DXT codec's oracle and baseline (stb_dxt, from libstb-dev, is the other)
  libsquish-dev
  # a second parser of Direct3D 9 shader tokens, only for the graphics tests
  # and the token benchmark (both build without it)
  libmojoshader-dev
  # the OpenGL back end: EGL and the GL headers, and Mesa's drivers with its
  # software rasteriser (llvmpipe), on which the GL tests draw without a GPU
  libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  # ICU's MessageFormat: the baseline of the text decoding benchmark
  libicu-dev
  # JPEG reading in the image library (libjpeg-turbo); float TIFF and GIF
  # readers and writers as peers of its tests and baselines of its benchmarks
  libjpeg62-turbo-dev libtiff-dev libgif-dev
  # a real HTTP server for the HTTP client's tests (python3's http.server);
  # libcurl and http-parser are only the HTTP benchmarks' baselines
  python3 libcurl4-openssl-dev libhttp-parser-dev
  # Cairo and Clipper: only the polygon rasterizer's and winding number's
  # benchmark baselines
  libcairo2-dev libpolyclipping-dev
  # ICU: only the name validation benchmark's baseline
  libicu-dev
  # FFTW: only the baseline of the water's wave transforms benchmark
  libfftw3-dev
  # the HTML page kit: WPE WebKit and its FDO backend, drawing pages off
  # screen into shared memory (no display needed)
  libwpewebkit-1.1-dev libwpebackend-fdo-1.0-dev
  # GNU time: the run command's summary of the client's time, disk writes
  # and peak memory
  time
)

# One query for every package: a query per package costs seconds on each run.
# Packages dpkg has never heard of are left out of its answer, and so count as
# missing like the ones not installed.
declare -A installed=()
while read -r name state; do
  [ "$state" = "install ok installed" ] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
