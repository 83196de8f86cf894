# Test oracles, test peers' libraries and benchmark baselines, found once.
# Libraries list them as TEST_DEPS or BENCH_DEPS (cmake/Libraries.cmake);
# tools/setup.sh installs every one.

# OpenSSL's libcrypto for the hashes, the big numbers of the loopback server
# peers and the network benchmarks; zlib for CRC-32 and deflate. LZ4 is the
# codec benchmarks' baseline of another format, the loopback peers' record
# codec, and the one of them the program links too (the network transport's
# compressed records).
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)

# Benchmark baselines: pugixml and rapidxml for XML, RapidJSON and simdjson for
# JSON, oneTBB for the job manager, Bullet's sweep and prune for the
# broadphase and its dynamic AABB tree for the box tree, ISA-L for CRC-32C,
# Lua for the script machine, spdlog for the log.
find_package(pugixml REQUIRED)
find_package(TBB REQUIRED)
find_package(simdjson REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
find_package(spdlog REQUIRED)
# xsimd (header-only): the particle advance benchmark's structure-of-arrays
# baseline. Its package file names xtl, which the batches do not need.
find_path(VL_XSIMD_INCLUDE_DIR xsimd/xsimd.hpp REQUIRED)
add_library(VlPeer::xsimd INTERFACE IMPORTED)
target_include_directories(VlPeer::xsimd INTERFACE ${VL_XSIMD_INCLUDE_DIR})
# ICU's MessageFormat: the baseline of the text decoding benchmark.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
# RapidJSON and rapidxml are header-only, under /usr/include; RapidJSON's own
# package file sets variables only, so it gets a target here.
find_package(RapidJSON REQUIRED)
add_library(VlPeer::RapidJSON INTERFACE IMPORTED)
target_include_directories(VlPeer::RapidJSON INTERFACE ${RAPIDJSON_INCLUDE_DIRS})

# Heap baselines: mimalloc and tcmalloc replace malloc for a whole program when
# linked, so the memory benchmark loads them privately at run time; here they
# are only required to be installed.
find_package(mimalloc REQUIRED)
find_library(VL_TCMALLOC_MINIMAL NAMES libtcmalloc_minimal.so.4 REQUIRED)

# libcurl and http-parser are the HTTP benchmarks' baselines: the download
# against the HTTP client, the parse against the message reader. Debian's
# http-parser ships a static library without a package file.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_library(VL_HTTP_PARSER_LIBRARY NAMES libhttp_parser.a http_parser REQUIRED)
