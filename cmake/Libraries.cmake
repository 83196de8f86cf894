# The layer groups, lowest first. A library may use only the ones above it here.
# ROOTS are the module folders a library builds; PLANNED lists the ones whose
# first file is not written yet (see cmake/VlLibrary.cmake). Test oracles and
# benchmark baselines are found in cmake/Peers.cmake.

# Core platform layer: memory, strings, containers, threads, files, sockets,
# errors and crash reports, the support library. The listener list, Base64 and
# the hashes and ciphers sit here too: core code itself needs them.
# The support library starts libsodium and hands libuv the program's
# allocator; crash reports and the sampling profiler walk stacks with
# libunwind. SDL2 is found once here; the windows layer (client_runtime) links
# it, and the crash reporter draws its dialog through that layer's owner-drawn
# dialogs; the clipboard's test opens a display of its own.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(UV REQUIRED IMPORTED_TARGET libuv)
pkg_check_modules(UNWIND REQUIRED IMPORTED_TARGET libunwind)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
vl_library(core
  ROOTS Core Engine/Error Services/TagList Services/Base64 Services/Crypt
  DEPS Threads::Threads ${CMAKE_DL_LIBS} PkgConfig::SODIUM PkgConfig::UV PkgConfig::UNWIND
  TEST_DEPS OpenSSL::Crypto
  BENCH_DEPS OpenSSL::Crypto
  SEPARATE Core/Platform/Linux/Common/LnxEnv.cpp Core/Platform/Linux/Common/LnxFileSystem.cpp
           Core/Platform/Linux/Exe/Error/ExeError.cpp Core/Platform/Linux/Exe/ExeAddress.cpp
           Core/Platform/Linux/Exe/ExeChange.cpp Core/Platform/Linux/Exe/ExeCrashReport.cpp
           Core/Platform/Linux/Exe/ExeFile.cpp Core/Platform/Linux/Exe/ExeMemSchemeHeap.cpp
           Core/Platform/Linux/Exe/ExeMemSchemeTcMalloc.cpp Core/Platform/Linux/Exe/ExePlatform.cpp
           Core/Platform/Linux/Exe/ExePlatformPerf.cpp Core/Platform/Linux/Exe/ExeSocketListen.cpp
           Core/Platform/Linux/Exe/ExeThread.cpp Core/src/mem/CoreBlockAlloc.cpp
           Engine/Error/Linux/ErrLinuxSettings.cpp
           Core/Platform/Linux/Common/LnxSocketBlocking.cpp Services/Crypt/CptAesSoft.cpp
           Services/TagList/TagList.cpp tests/Engine/Error/Linux/ErrLinuxFormatsTest.cpp
           tests/Core/Platform/Common/LogTest.cpp tests/Core/Platform/Common/StartupTest.cpp
           tests/Core/Platform/Linux/Exe/Error/ExeErrorTest.cpp tests/Core/src/types/CoreFormatTest.cpp
           tests/Engine/Error/Linux/ErrLinuxCrashTest.cpp tests/Engine/Error/Linux/ErrLinuxNoHeapTest.cpp
           tests/Services/TagList/TagListTest.cpp
           Services/Crypt/CptSha.cpp Services/Crypt/CptSha256.cpp tests/Services/Crypt/CptCipherTest.cpp)
# vl2-crash-report is the core's crash reporter alone, without the game's
# dialogs: the core's crash tests start it as the reporter of a crashed child
# (Vl2's own reporter is tested with the program).
add_executable(vl2-crash-report tools/CrashReport/CrashReportMain.cpp)
target_link_libraries(vl2-crash-report PRIVATE core)
if(TARGET core_tests)
  target_compile_definitions(core_tests PRIVATE VL_CRASH_REPORTER="$<TARGET_FILE:vl2-crash-report>")
  add_dependencies(core_tests vl2-crash-report)
endif()

# SHA-512's 64-bit rounds gain a fifth from the full optimiser.
set_source_files_properties(${CMAKE_SOURCE_DIR}/Services/Crypt/CptSha512.cpp PROPERTIES COMPILE_OPTIONS -O3)

# The graphics stand-in for Direct3D 9: the interface the graphics
# back end calls in place of the system's Direct3D 9, with its factory and
# null device, and the shader-token library, which need nothing above the
# core. The back end that drives it, the device, is Engine/Gr/Dx9 in eng_gr.
vl_library(eng_d3d9
  ROOTS Engine/Gr/D3d9/Null Engine/Gr/D3d9/Tok
  FLAT Engine/Gr/D3d9
  DEPS core
  SEPARATE Engine/Gr/D3d9/Null/NullState.cpp Engine/Gr/D3d9/Tok/TokDisasm.cpp)
# The built-in shaders are assembly text; a small host tool made of the token
# library assembles and validates them into constexpr arrays at build time.
file(GLOB D3D9_TOK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Engine/Gr/D3d9/Tok/*.cpp)
add_executable(d3d9asm tools/D3d9Asm/D3d9AsmMain.cpp ${D3D9_TOK_SOURCES})
target_link_libraries(d3d9asm PRIVATE core)
# A library's own shaders: the NAME=FILE pairs assembled into the header
# (under the build's gen/ folder) as PREFIX_<NAME> with the table PREFIX_TABLE.
function(vl_assemble_shaders target prefix header comment)
  set(files ${ARGN})
  list(TRANSFORM files REPLACE "^[A-Z_]+=" "")
  set(out ${CMAKE_BINARY_DIR}/gen/${header})
  get_filename_component(folder ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND d3d9asm --prefix ${prefix} ${out} ${ARGN}
    DEPENDS d3d9asm ${files}
    COMMENT "${comment}")
  # A target of its own: as a source of the library the header would wait
  # for everything the library links (ninja gives a target's custom
  # commands its dependencies as order-only inputs).
  string(MAKE_C_IDENTIFIER "gen_${header}" generator)
  add_custom_target(${generator} DEPENDS ${out})
  add_dependencies(${target} ${generator})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/gen)
endfunction()
set(D3D9_BUILTIN_DIR ${CMAKE_SOURCE_DIR}/Engine/Gr/D3d9/Tok/Builtin)
set(D3D9_BUILTIN_SHADERS
    DEPTH_ONLY_PS=${D3D9_BUILTIN_DIR}/DepthOnlyPs.psh
    TRANSFORM_VS=${D3D9_BUILTIN_DIR}/TransformVs.vsh
    LINE_PS=${D3D9_BUILTIN_DIR}/LinePs.psh
    LINE_VS=${D3D9_BUILTIN_DIR}/LineVs.vsh
    DEPTH_COPY_PS=${D3D9_BUILTIN_DIR}/DepthCopyPs.psh
    LINEAR_DEPTH_PS=${D3D9_BUILTIN_DIR}/LinearDepthPs.psh
    LINEAR_DEPTH_RAWZ_PS=${D3D9_BUILTIN_DIR}/LinearDepthRawzPs.psh
    FULL_SCREEN_VS=${D3D9_BUILTIN_DIR}/FullScreenVs.vsh)
set(D3D9_BUILTIN_FILES ${D3D9_BUILTIN_SHADERS})
list(TRANSFORM D3D9_BUILTIN_FILES REPLACE "^[A-Z_]+=" "")
set(D3D9_BUILTIN_HEADER ${CMAKE_BINARY_DIR}/gen/Engine/Gr/D3d9/Tok/TokBuiltinData.h)
add_custom_command(OUTPUT ${D3D9_BUILTIN_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gen/Engine/Gr/D3d9/Tok
  COMMAND d3d9asm ${D3D9_BUILTIN_HEADER} ${D3D9_BUILTIN_SHADERS}
  DEPENDS d3d9asm ${D3D9_BUILTIN_FILES}
  COMMENT "Assembling the built-in shaders")
target_sources(eng_d3d9 PRIVATE ${D3D9_BUILTIN_HEADER})
target_include_directories(eng_d3d9 PUBLIC ${CMAKE_BINARY_DIR}/gen)
# MojoShader, when installed, is only a second parser of the shader tokens
# for the tests and the decoder benchmark.
pkg_check_modules(MOJOSHADER IMPORTED_TARGET mojoshader)
foreach(target eng_d3d9_tests eng_d3d9_bench)
  if(MOJOSHADER_FOUND AND TARGET ${target})
    target_link_libraries(${target} PRIVATE PkgConfig::MOJOSHADER)
    target_compile_definitions(${target} PRIVATE VL_HAVE_MOJOSHADER=1)
  endif()
endforeach()

# The OpenGL 3.3 back end of the Direct3D 9 stand-in: contexts (EGL
# surfaceless for tests and off-screen work, SDL2 windows for players), the
# entry-point table, the GL thread, resources and draws, and the translator
# of shader tokens to GLSL. It registers itself with the factory at start-up.
# Its tests draw on Mesa's llvmpipe; their suites (named Gl...) carry the
# ctest label gl and the environment in VL_GL_TEST_ENVIRONMENT.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
vl_library(eng_d3d9_gl
  ROOTS Engine/Gr/D3d9/Gl
  DEPS eng_d3d9 PkgConfig::EGL PkgConfig::SDL2)
# The translator's benchmark sets it against MojoShader's GLSL output.
if(MOJOSHADER_FOUND AND TARGET eng_d3d9_gl_bench)
  target_link_libraries(eng_d3d9_gl_bench PRIVATE PkgConfig::MOJOSHADER)
  target_compile_definitions(eng_d3d9_gl_bench PRIVATE VL_HAVE_MOJOSHADER=1)
endif()

# General services: job manager, temporary heaps, timers, event dispatcher,
# profiler, XML, JSON, tokens, command line, script machine and the small
# services used across the engine. MIDI input reads the ALSA sequencer.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
vl_library(svc_general
  ROOTS Services/ArtRoot Services/Broadphase Services/Btree Services/CharClass
        Services/ChunkedBuffer Services/Clipboard Services/Cmd Services/Color Services/Curve
        Services/Dll Services/EventDispatcher Services/FloodTimer Services/HwLighting
        Services/IdCache Services/IdMgr Services/JobManager Services/Json Services/LaunchExe Services/Mesh
        Services/Midi Services/MoppCode Services/OwnerRing Services/Partition
        Services/PerfProfile Services/Random Services/RapidXml Services/RectSheet
        Services/Script Services/Space Services/SpareList Services/StringTable
        Services/StsInetError Services/TempHeap Services/Timer Services/Token
        Services/TimeParse Services/TokenTable Services/UniqueId Services/WorldState Services/Xml
  DEPS core PkgConfig::ALSA
  TEST_DEPS PkgConfig::SDL2
  BENCH_DEPS VlPeer::RapidJSON simdjson::simdjson pugixml::pugixml TBB::tbb PkgConfig::BULLET PkgConfig::LUA
  SEPARATE Services/Dll/Linux/DllDeploy.cpp Services/Midi/Midi.cpp
           Services/JobManager/JobManager.cpp Services/Script/ScriptUtil.cpp Services/Space/Space.cpp
           Services/StsInetError/StsInetError.cpp Services/TempHeap/RollingTempHeap.cpp
           Services/Timer/Timer.cpp Services/WorldState/WorldState.cpp
           tests/Services/Cmd/CmdTest.cpp tests/Services/Json/JsonTest.cpp
           tests/Services/TempHeap/TempHeapTest.cpp tests/Services/WorldState/WorldStateTest.cpp
           tests/Services/Xml/XmlTest.cpp tests/Services/Xml/XmlFileTest.cpp tests/Services/Token/TokenTest.cpp)

# Signatures of deployed libraries and launched programs are checked against
# this Ed25519 public key (hex). The default is the tests' key, whose secret
# half is public: a release build must set its own.
set(VL_SIGNING_PUBLIC_KEY "d572f09cc77b57281481242c6a892e609e55a5da360af086a2320f28a6e8e416"
    CACHE STRING "Ed25519 public key that signed libraries and programs must match")
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithAsserts)$" AND
   VL_SIGNING_PUBLIC_KEY STREQUAL "d572f09cc77b57281481242c6a892e609e55a5da360af086a2320f28a6e8e416")
  message(WARNING "VL_SIGNING_PUBLIC_KEY is the tests' key: set the release signing key")
endif()
set_source_files_properties(${CMAKE_SOURCE_DIR}/Services/LaunchExe/LaunchSignature.cpp PROPERTIES
                            COMPILE_DEFINITIONS "VL_SIGNING_PUBLIC_KEY=\"${VL_SIGNING_PUBLIC_KEY}\"")
# The library the deploy tests sign, deploy, load and call.
if(TARGET svc_general_tests)
  add_library(vl_test_module MODULE tests/Services/Dll/TestModule.c)
  add_dependencies(svc_general_tests vl_test_module)
  target_compile_definitions(svc_general_tests PRIVATE VL_TEST_MODULE="$<TARGET_FILE:vl_test_module>")
endif()

# The job manager's tests count every heap allocation of the program while a
# steady-state run goes on: the heap's entry points are wrapped there.
if(TARGET svc_general_tests)
  target_link_options(svc_general_tests PRIVATE
                      -Wl,--wrap=malloc -Wl,--wrap=calloc -Wl,--wrap=realloc -Wl,--wrap=posix_memalign)
endif()

# Network transport: the binary message framework of the login and game
# servers (definitions, packing, channels, connections with the key exchange
# and RC4, the send queue), its IO layer (addresses, socket records, timers),
# the notifying socket, big numbers, client error reports and the agent
# message behaviours; the configuration-file reader and the STS library of
# the platform service (application stages, server configuration, watches,
# address resolution, the task timer, socket managers, port tuning and
# counters); the platform service's security: the TLS client with its RSA
# key exchange and certificate check, and the SRP credential computations;
# the internet messages of HTTP and STS, the HTTP client and the STS
# transport. The servers' compressed records are LZ4 blocks.
# OpenSSL is the key exchange's big numbers in the loopback server peers and
# the SHA-1 and modular exponentiation baseline of the benchmarks; its TLS
# server is the real peer of the TLS client tests, and its client the
# baseline of the TLS benchmarks; it also makes the tests' certificates and
# is the oracle of the RSA, SRP and record checks.
vl_library(svc_net
  ROOTS Services/Msg Services/IoAddress Services/IoSocket Services/IoTimer Services/TolmSocket
        Services/BigNum Services/ClientErrorCli Protocols/Cli2Vara Services/Config Services/StsLib
        Services/Tls Services/TlsRsa Services/Srp Services/Srp2 Services/TlsSrp
        Services/InetMsg Services/HttpRequest Services/StsInetSocket
  DEPS svc_general PkgConfig::LZ4
  TEST_DEPS OpenSSL::Crypto
  BENCH_DEPS OpenSSL::SSL OpenSSL::Crypto PkgConfig::CURL ${VL_HTTP_PARSER_LIBRARY}
  SEPARATE Services/IoAddress/IoAddress.cpp Services/IoSocket/IoSocket.cpp Services/IoTimer/IoTimer.cpp
           Services/Msg/MsgPack.cpp Services/Msg/MsgPerf.cpp tests/Services/TolmSocket/TolmSocketTest.cpp)
# Modular exponentiation is the key exchanges' hot loop: full optimiser.
set_source_files_properties(${CMAKE_SOURCE_DIR}/Services/BigNum/BigNumExp.cpp
                            ${CMAKE_SOURCE_DIR}/Services/BigNum/BigNumMontAdx.cpp
                            ${CMAKE_SOURCE_DIR}/Services/BigNum/BigNumMontPortable.cpp
                            PROPERTIES COMPILE_OPTIONS -O3)
# The TLS benchmarks make their certificates with the tests' helper; the
# download benchmark serves its files with the tests' HTTP peer.
if(TARGET svc_net_bench)
  target_sources(svc_net_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/Peers/TlsTestPki.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/Peers/HttpPeer.cpp)
endif()
# The trust-anchor and certificate readers' fuzz seeds are certificates the
# tests' helper makes.
foreach(target fuzz_TrPemFuzz fuzz_TrDerFuzz)
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/Peers/TlsTestPki.cpp)
    target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
  endif()
endforeach()

# Platform service records and helpers above the transport: the portal
# client with its request helpers (the gate's DNS names are the client
# runtime's), the app-data store, name validation with its ideograph classes, guild team records, the
# PvP records, enumerations, set codes and request writers, the PvP
# statistics protocol, and tag matching. ICU's character properties, scripts
# and converter sets are only the name validation benchmark's baseline;
# pugixml checks request bodies in the tests and is the statistics reader's
# baseline.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
vl_library(svc_portal
  ROOTS Services/VaraLib Services/RapidAppData Services/Guild Services/Pvp Services/TagMatching
        Services/PortalHelpers Services/PortalCli
        Protocols/Srv2PvpStat Protocols/Srv2Pvp Protocols/Srv2PvpQuery Protocols/TrnSrch
  DEPS svc_net client_runtime
  TEST_DEPS pugixml::pugixml
  BENCH_DEPS PkgConfig::ICU pugixml::pugixml
  SEPARATE Services/VaraLib/IdeographTable.cpp)
# The ideograph table is generated from glibc's iconv converters; its test
# regenerates it and compares with the committed source.
add_executable(VlIdeographGen ${CMAKE_SOURCE_DIR}/tools/IdeographGen/IdeographGenMain.cpp
               ${CMAKE_SOURCE_DIR}/tools/IdeographGen/IdeographClassify.cpp
               ${CMAKE_SOURCE_DIR}/tools/IdeographGen/IdeographSource.cpp)
set_target_properties(VlIdeographGen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
# The transaction benchmark runs against the loopback portal peer, which
# speaks TLS after StartTls with the tests' certificates.
if(TARGET svc_portal_bench)
  target_sources(svc_portal_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/Peers/PortalPeer.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/Peers/StsPeer.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/Peers/TlsTestPki.cpp)
  target_link_libraries(svc_portal_bench PRIVATE OpenSSL::SSL OpenSSL::Crypto)
endif()
if(TARGET svc_portal_tests)
  target_sources(svc_portal_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/IdeographGen/IdeographClassify.cpp
                 ${CMAKE_SOURCE_DIR}/tools/IdeographGen/IdeographSource.cpp)
  target_compile_definitions(svc_portal_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
file(GLOB VL_NAME_CHECK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/NameCheck/*.cpp)
if(VL_NAME_CHECK_SOURCES)
  add_executable(VlNameCheck ${VL_NAME_CHECK_SOURCES})
  target_link_libraries(VlNameCheck PRIVATE svc_portal)
  set_target_properties(VlNameCheck PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()
# The portal demo runs the client against the loopback portal peer of the
# tests in its own process.
file(GLOB VL_PORTAL_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/VlPortalDemo/*.cpp)
if(VL_PORTAL_DEMO_SOURCES)
  add_executable(VlPortalDemo ${VL_PORTAL_DEMO_SOURCES})
  target_link_libraries(VlPortalDemo PRIVATE svc_portal test_support pugixml::pugixml)
  set_target_properties(VlPortalDemo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  # A code, prompt inputs and an approval elsewhere; no credential of the demo may reach its output.
  foreach(factor totp prompt smartphone)
    add_test(NAME VlPortalDemo.${factor} COMMAND VlPortalDemo ${factor})
    set_tests_properties(VlPortalDemo.${factor} PROPERTIES TIMEOUT 120
      FAIL_REGULAR_EXPRESSION "correct horse;Y29ycmVjdCBob3JzZQ;493817;>Rex<;AQID\\+g==;11111111-2222-3333")
  endforeach()
endif()
file(GLOB VL_PVP_STAT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/PvpStat/*.cpp)
if(VL_PVP_STAT_SOURCES)
  add_executable(VlPvpStat ${VL_PVP_STAT_SOURCES})
  target_link_libraries(VlPvpStat PRIVATE svc_portal)
  set_target_properties(VlPvpStat PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()

# Asset streaming and the data archive: archive container, file layer and file
# ids, compression, checksums, asset loading, downloads, pack files. Downloads
# from the content servers go through the network library's HTTP client.
vl_library(svc_asset
  ROOTS Services/Archive3 Services/ArchiveAsync Services/ArtCatalog Services/Asset
        Services/AssetBootstrap Services/Compress Services/Crc Services/File3
        Services/FileNameTable Services/LoadHandle Services/Packfile Services/SerialLoader
        Services/CurlNoise Services/FadingKeySet Services/BoxTree
  DEPS svc_general svc_net
  TEST_DEPS ZLIB::ZLIB
  BENCH_DEPS ZLIB::ZLIB PkgConfig::LZ4 PkgConfig::ISAL PkgConfig::CURL PkgConfig::BULLET
  SEPARATE tests/Services/File3/FileArchiveTest.cpp)
# The killed-writer archive test in rounds of its own: each round's kills meet
# commits and gathered writes at other moments.
if(TARGET svc_asset_tests)
  add_test(NAME FileArchiveKill.Rounds
           COMMAND svc_asset_tests --gtest_filter=KillPoints/FileArchiveKill.* --gtest_repeat=5)
  # Five rounds of ten kills take about five minutes under ThreadSanitizer
  # alone on a free machine.
  if(VL_SANITIZE)
    set_tests_properties(FileArchiveKill.Rounds PROPERTIES TIMEOUT 1500)
  else()
    set_tests_properties(FileArchiveKill.Rounds PROPERTIES TIMEOUT 300)
  endif()
endif()
# The content-download benchmark fetches from the tests' content server.
if(TARGET svc_asset_bench)
  target_sources(svc_asset_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/Peers/ContentServerPeer.cpp)
endif()
# Widening every chunk of a 32-bit pack file as it loads walks each pointer
# field: built optimised where the rest of the tree is not.
set_source_files_properties(${CMAKE_SOURCE_DIR}/Services/Packfile/PfConvert.cpp
                            ${CMAKE_SOURCE_DIR}/Services/Packfile/PfCheck.cpp PROPERTIES COMPILE_OPTIONS -O2)

# Xlib: on an X display the window thread waits on the X connection itself
# (the window tests also close windows through it, as a window manager does).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# Client runtime: the client context thread, events, timers, input, windows,
# dialogs, the product log and small runtime services. The program's windows,
# input and owner-drawn dialogs stand on SDL2; their text is drawn with
# SDL2_ttf in a font that fontconfig finds.
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
vl_library(client_runtime
  ROOTS Engine/Event Engine/Window Engine/Dialog Engine/Input Engine/DiagLib
        Engine/SystemInfo Services/Log Services/Path Services/Url Services/MessageBox
        Services/DnsName Services/ScratchCollection Services/TlsResource
        Services/Transgaming Services/TimeEvent
  DEPS svc_asset PkgConfig::SDL2 PkgConfig::SDL2_TTF PkgConfig::FONTCONFIG PkgConfig::X11
  BENCH_DEPS spdlog::spdlog
  SEPARATE Engine/DiagLib/DiagDialog.cpp Engine/Input/InputSdl.cpp Engine/Input/InputSdlX11.cpp Engine/Input/InputPadSdl.cpp
           Services/Log/LogQueue.cpp Services/ScratchCollection/ScContext.cpp
           Services/TimeEvent/TimeEvent.cpp Services/TlsResource/TlsResource.cpp
           tests/Engine/Dialog/DialogTest.cpp tests/Services/MessageBox/MbDlgTest.cpp
           tests/Engine/Window/WinX11Test.cpp)
# The hardware self-test's table of expected words is written by this tool
# and committed; the self-test's test recomputes it and compares.
add_executable(vl2-hwtestgen tools/HwTestGen/HwTestGenMain.cpp Engine/SystemInfo/SysInfoHwWork.cpp)

# Image library: pixel formats, image memory, the DXT block codec, the
# decoding front with the TTEX and DDS readers and writers, the blits and
# mipmaps, flips, colour adjustment, scaling, normal maps, compositing and
# the common image files. PNG goes through libpng, JPEG reading through
# libjpeg-turbo and JPEG writing through stb_image_write (compiled into the
# library). libsquish, stb_dxt, stb_image, stb_image_resize, libtiff and
# giflib are only oracles, peers and baselines of the tests, the benchmarks
# and the image tool. Debian's libsquish.pc has an empty prefix, and giflib
# ships no pkg-config file: both are found directly.
find_library(VL_SQUISH_LIBRARY squish REQUIRED)
find_library(VL_GIF_LIBRARY gif REQUIRED)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
vl_library(eng_img
  ROOTS Engine/Gr/Img
  DEPS svc_general
  TEST_DEPS ${VL_SQUISH_LIBRARY} PkgConfig::PNG PkgConfig::TIFF PkgConfig::JPEG ${VL_GIF_LIBRARY}
  BENCH_DEPS ${VL_SQUISH_LIBRARY} PkgConfig::PNG PkgConfig::JPEG ${VL_GIF_LIBRARY}
  SEPARATE Engine/Gr/Img/ImgBltEncode.cpp Engine/Gr/Img/ImgMem.cpp Engine/Gr/Img/ImgMip.cpp
           Engine/Gr/Img/ImgTestCard.cpp Engine/Gr/Img/ImgTtexRead.cpp Engine/Gr/Img/ImgBltDecode.cpp
           Engine/Gr/Img/ImgFile.cpp Engine/Gr/Img/ImgFlip.cpp Engine/Gr/Img/ImgNormalMap.cpp
           Engine/Gr/Img/ImgScale.cpp tests/Engine/Gr/Img/ImgNormalMapTest.cpp
           tests/Engine/Gr/Img/ImgPngTest.cpp tests/Engine/Gr/Img/ImgScaleTest.cpp
           tests/Engine/Gr/Img/ImgTestPeers.cpp tests/Engine/Gr/Img/ImgTgaPcxTest.cpp)
target_link_libraries(eng_img PRIVATE PkgConfig::PNG PkgConfig::JPEG)
# libsquish is also the oracle of the GL back end's decoder of compressed
# volume textures.
if(TARGET eng_d3d9_gl_tests)
  target_link_libraries(eng_d3d9_gl_tests PRIVATE ${VL_SQUISH_LIBRARY})
endif()
if(TARGET eng_img_tests)
  target_compile_definitions(eng_img_tests PRIVATE VL_IMG_SAMPLES="${CMAKE_SOURCE_DIR}/tests/Engine/Gr/Img/Samples")
endif()
# The DXT benchmark times the tests' plainly written colour search as its floor.
if(TARGET eng_img_bench)
  target_sources(eng_img_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/Engine/Gr/Img/ImgDxtPlainEncoder.cpp)
endif()
file(GLOB VL_IMG_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/ImgTool/*.cpp)
if(VL_IMG_TOOL_SOURCES)
  add_executable(vl-img ${VL_IMG_TOOL_SOURCES})
  target_link_libraries(vl-img PRIVATE eng_img ${VL_SQUISH_LIBRARY} PkgConfig::PNG)
endif()

# The glyph files of the fonts are the client's own: vl2-fontgen rasterises
# DejaVu Sans with FreeType into them, and the built-in font is generated the
# same way at build time and compiled in. The debug font rasterises with
# FreeType at run time.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# The graphics device and resources (they call each other): the front end
# with its modes and metrics, the driver interface with its render thread and
# command ring, the Direct3D 9 back end (binding, adapters, device, frame
# commands, textures), id objects, texture handles, performance counters and
# the fonts (glyph data, text bands, the debug font).
# The files directly in Engine/Gr are its own; Img and D3d9 below it are not.
# oneTBB's bounded queue is only the command ring benchmark's baseline. The
# binding registers the OpenGL back end with the factory, and the device
# window is made for GL when that back end is chosen.
vl_library(eng_gr
  ROOTS Engine/Gr/Dev Engine/Gr/Dx9 Engine/Gr/Fnt
  FLAT Engine/Gr
  DEPS eng_d3d9 eng_d3d9_gl eng_img client_runtime PkgConfig::FREETYPE
  BENCH_DEPS TBB::tbb
  SEPARATE Engine/Gr/Dx9/Dx9Enum.cpp Engine/Gr/GrPerfCounters.cpp tests/Engine/Gr/Dx9/Dx9EnumTest.cpp
           tests/Engine/Gr/Dx9/GlDrawGoldenTest.cpp)
# The built-in materials' shaders, assembled like the device's own.
set(GR_MAT_BUILTIN_SHADERS MATERIAL_TEXTURE_PS=${D3D9_BUILTIN_DIR}/MaterialTexturePs.psh
    NOISE_FILL_PS=${D3D9_BUILTIN_DIR}/NoiseFillPs.psh NOISE_SUM_PS=${D3D9_BUILTIN_DIR}/NoiseSumPs.psh NOISE_CHAIN_PS=${D3D9_BUILTIN_DIR}/NoiseChainPs.psh)
set(GR_MAT_BUILTIN_FILES ${GR_MAT_BUILTIN_SHADERS})
list(TRANSFORM GR_MAT_BUILTIN_FILES REPLACE "^[A-Z_]+=" "")
set(GR_MAT_BUILTIN_HEADER ${CMAKE_BINARY_DIR}/gen/Engine/Gr/GrMatBuiltinData.h)
add_custom_command(OUTPUT ${GR_MAT_BUILTIN_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gen/Engine/Gr
  COMMAND d3d9asm --prefix GR_MAT_BUILTIN ${GR_MAT_BUILTIN_HEADER} ${GR_MAT_BUILTIN_SHADERS}
  DEPENDS d3d9asm ${GR_MAT_BUILTIN_FILES}
  COMMENT "Assembling the built-in materials' shaders")
target_sources(eng_gr PRIVATE ${GR_MAT_BUILTIN_HEADER})
set(VL_FONTGEN_SOURCES ${CMAKE_SOURCE_DIR}/tools/FontGen/FontGenRaster.cpp)
add_executable(vl2-fontgen ${CMAKE_SOURCE_DIR}/tools/FontGen/FontGenMain.cpp ${VL_FONTGEN_SOURCES}
               ${CMAKE_SOURCE_DIR}/Engine/Gr/Fnt/FntRle.cpp)
target_link_libraries(vl2-fontgen PRIVATE svc_asset PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
set(GR_FNT_BUILTIN_HEADER ${CMAKE_BINARY_DIR}/gen/Engine/Gr/Fnt/FntBuiltinData.h)
add_custom_command(OUTPUT ${GR_FNT_BUILTIN_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gen/Engine/Gr/Fnt
  COMMAND vl2-fontgen --builtin ${GR_FNT_BUILTIN_HEADER}
  DEPENDS vl2-fontgen
  COMMENT "Rasterising the built-in font")
target_sources(eng_gr PRIVATE ${GR_FNT_BUILTIN_HEADER})
# vl2-text-render draws a line of text through the fonts and text models and
# composes it on the CPU into a PNG; it prints the quads and the 2D
# renderer's draw batches on the null device.
set(VL_TEXT_RENDER_SOURCES ${CMAKE_SOURCE_DIR}/tools/TextRender/TextRenderCompose.cpp
                           ${CMAKE_SOURCE_DIR}/tools/TextRender/TextRenderDraws.cpp)
add_executable(vl2-text-render ${CMAKE_SOURCE_DIR}/tools/TextRender/TextRenderMain.cpp ${VL_TEXT_RENDER_SOURCES}
               ${VL_FONTGEN_SOURCES})
target_link_libraries(vl2-text-render PRIVATE eng_gr PkgConfig::PNG)
# The generator's rasteriser is tested against FreeType's own bitmaps, and
# the composed text against a PNG golden.
if(TARGET eng_gr_tests)
  target_sources(eng_gr_tests PRIVATE ${VL_FONTGEN_SOURCES} ${VL_TEXT_RENDER_SOURCES})
  target_link_libraries(eng_gr_tests PRIVATE PkgConfig::FONTCONFIG PkgConfig::PNG)
  add_dependencies(eng_gr_tests vl2-fontgen vl2-text-render)
  target_compile_definitions(eng_gr_tests PRIVATE VL_FONTGEN="$<TARGET_FILE:vl2-fontgen>"
                             VL_TEXT_RENDER="$<TARGET_FILE:vl2-text-render>")
endif()
# The generator's golden streams are a text file in the source tree; the
# second parser, when installed, reads every generated stream too.
target_compile_definitions(eng_gr_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
if(MOJOSHADER_FOUND)
  target_link_libraries(eng_gr_tests PRIVATE PkgConfig::MOJOSHADER)
  target_compile_definitions(eng_gr_tests PRIVATE VL_HAVE_MOJOSHADER=1)
endif()

# The render scene: render models in their chunk store, their submodels'
# render data, the bounds calculation and the gather of a pass; scenes and
# cameras; the per-frame effect dynasets (application geometry, particle
# clouds, streaks) and the lightning platform record. It sits above the
# device, whose scene hooks it fills at start-up.
# Lightning and Streak hold the platform records and the streak builder
# here; their Fx folders are the render extras' effects (eng_fx).
vl_library(eng_scene
  ROOTS Engine/Gr/Model Engine/Gr/BoundsCalc Engine/Gr/Scene Engine/Gr/AppDynaset Engine/Gr/Cloud
  FLAT Engine/Gr/Lightning Engine/Gr/Streak
  DEPS eng_gr
  BENCH_DEPS VlPeer::xsimd)
# The light accumulator's shader programs, assembled like the device's own.
# Each pass that reads the scene's depth comes twice: as written, for a
# depth texture that samples as (d, d, d, d), and for a RAWZ texture, whose
# bytes are decoded in place of the line "// depth decode".
set(GR_LIGHT_SHADER_DIR ${CMAKE_SOURCE_DIR}/Engine/Gr/Scene/Shaders)
set(GR_LIGHT_RAWZ_DIR ${CMAKE_BINARY_DIR}/gen/Engine/Gr/Scene/Shaders)
set(GR_LIGHT_RAWZ_DECODE "mad r1, r1, c29.x, c29.y\nfrc r6, r1\nadd r1, r1, -r6\nmul r6.x, r1.w, c28.x\nmad r6.x, r1.x, c28.y, r6.x\nmad r1.x, r1.y, c28.z, r6.x")
set(GR_LIGHT_SHADERS
    CLIP_VS=${GR_LIGHT_SHADER_DIR}/GrLightClipVs.vsh
    SCREEN_VS=${GR_LIGHT_SHADER_DIR}/GrLightScreenVs.vsh
    POINT_VS=${GR_LIGHT_SHADER_DIR}/GrLightPointVs.vsh
    SPOT_VS=${GR_LIGHT_SHADER_DIR}/GrLightSpotVs.vsh
    VOLUME_VS=${GR_LIGHT_SHADER_DIR}/GrLightVolumeVs.vsh
    COMBINED_PS=${GR_LIGHT_SHADER_DIR}/GrLightCombinedPs.psh
    PICKUP_PS=${GR_LIGHT_SHADER_DIR}/GrLightPickupPs.psh)
foreach(pass SUN:Sun POINT:Point SPOT:Spot SPOT_SHADOW:SpotShadow VOLUME:Volume)
  string(REPLACE ":" ";" pass ${pass})
  list(GET pass 0 name)
  list(GET pass 1 file)
  set(source ${GR_LIGHT_SHADER_DIR}/GrLight${file}Ps.psh)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "// depth decode" "${GR_LIGHT_RAWZ_DECODE}" text "${text}")
  file(CONFIGURE OUTPUT ${GR_LIGHT_RAWZ_DIR}/GrLight${file}RawzPs.psh CONTENT "${text}" @ONLY)
  list(APPEND GR_LIGHT_SHADERS ${name}_PS=${source} ${name}_RAWZ_PS=${GR_LIGHT_RAWZ_DIR}/GrLight${file}RawzPs.psh)
endforeach()
set(GR_LIGHT_SHADER_FILES ${GR_LIGHT_SHADERS})
list(TRANSFORM GR_LIGHT_SHADER_FILES REPLACE "^[A-Z_]+=" "")
set(GR_LIGHT_SHADER_HEADER ${CMAKE_BINARY_DIR}/gen/Engine/Gr/Scene/GrLightShaderData.h)
add_custom_command(OUTPUT ${GR_LIGHT_SHADER_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gen/Engine/Gr/Scene
  COMMAND d3d9asm --prefix GR_LIGHT_SHADER ${GR_LIGHT_SHADER_HEADER} ${GR_LIGHT_SHADERS}
  DEPENDS d3d9asm ${GR_LIGHT_SHADER_FILES}
  COMMENT "Assembling the light accumulator's shaders")
target_sources(eng_scene PRIVATE ${GR_LIGHT_SHADER_HEADER})
# The light accumulator's frame is compared with a PNG golden on the GL back end.
if(TARGET eng_scene_tests)
  target_link_libraries(eng_scene_tests PRIVATE PkgConfig::PNG)
  target_compile_definitions(eng_scene_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# scene-demo: 1,000 render models in a scene on the null device for 100
# frames, printing what was gathered, culled and picked; its test runs it.
add_executable(scene-demo tools/SceneDemo/SceneDemo.cpp)
target_link_libraries(scene-demo PRIVATE eng_scene)
add_test(NAME scene-demo COMMAND scene-demo)
set_tests_properties(scene-demo PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;DISPLAY=;WAYLAND_DISPLAY="
                     PASS_REGULAR_EXPRESSION "1000 models, 100 frames: [1-9][0-9]* gathered, [1-9][0-9]* culled, [1-9][0-9]* picked")

# The render extras: render services, decals, the texture pool, the font
# context, the event layer's device binding, soft bodies, cloth, the model
# effects' geometry (obstacles, lightning, streaks,
# lens flares), the GPU compute start-up and the post-processing chain. The
# render services are material data, polygon utilities and the polygon
# rasterizer, paged images and their textures, texture projection and the
# tile window; cloth collides with the scene's obstacles; the compute driver
# library is opened by name at run time.
# Cairo (region masks) and Clipper (point in polygon) are only the
# benchmarks' baselines, with ICU's line breaks and Bullet's soft bodies.
pkg_check_modules(FX_CAIRO IMPORTED_TARGET cairo)
find_library(FX_CLIPPER polyclipping)
vl_library(eng_fx
  ROOTS Engine/Services Engine/Gr/Pool Engine/Gr/EvtGr Engine/Font Engine/Decal Engine/Gr/Cloth
        Engine/Gr/SoftBody Engine/Gr/Obstacle Engine/Gr/Lightning/Fx Engine/Gr/Streak/Fx Engine/Gr/LensFlare
        Engine/Compute Engine/PostProc
  DEPS eng_scene svc_asset
  BENCH_DEPS PkgConfig::ICU PkgConfig::BULLET)
# The post-processing passes' pixel shaders are the program's own assembly,
# assembled and validated at build time like the device's built-in shaders.
set(POSTPROC_SHADER_DIR ${CMAKE_SOURCE_DIR}/Engine/PostProc/Shaders)
set(POSTPROC_SHADERS
    COPY=${POSTPROC_SHADER_DIR}/CopyPs.psh
    DOWN_SAMPLE=${POSTPROC_SHADER_DIR}/DownSamplePs.psh
    DOWN_SAMPLE_INTENSITY=${POSTPROC_SHADER_DIR}/DownSampleIntensityPs.psh
    BLUR=${POSTPROC_SHADER_DIR}/BlurPs.psh
    BLEND_SCALED=${POSTPROC_SHADER_DIR}/BlendScaledPs.psh
    DEPTH_BLUR=${POSTPROC_SHADER_DIR}/DepthBlurPs.psh
    DOF_SPLIT=${POSTPROC_SHADER_DIR}/DofSplitPs.psh
    DOF_MERGE=${POSTPROC_SHADER_DIR}/DofMergePs.psh
    LIGHT_RAYS_PREPARE=${POSTPROC_SHADER_DIR}/LightRaysPreparePs.psh
    LIGHT_RAYS=${POSTPROC_SHADER_DIR}/LightRaysPs.psh
    LUMINANCE=${POSTPROC_SHADER_DIR}/LuminancePs.psh
    TONE_MAP=${POSTPROC_SHADER_DIR}/ToneMapPs.psh
    SELECTION=${POSTPROC_SHADER_DIR}/SelectionPs.psh
    SELECTION_COPY=${POSTPROC_SHADER_DIR}/SelectionCopyPs.psh
    COMBINE=${POSTPROC_SHADER_DIR}/CombinePs.psh
    FXAA=${POSTPROC_SHADER_DIR}/FxaaPs.psh
    SMAA_EDGES=${POSTPROC_SHADER_DIR}/SmaaEdgesPs.psh
    SMAA_WEIGHTS=${POSTPROC_SHADER_DIR}/SmaaWeightsPs.psh
    SMAA_BLEND=${POSTPROC_SHADER_DIR}/SmaaBlendPs.psh
    SSAO=${POSTPROC_SHADER_DIR}/SsaoPs.psh
    SSAO_COMPOSITE=${POSTPROC_SHADER_DIR}/SsaoCompositePs.psh
    FILL=${POSTPROC_SHADER_DIR}/FillPs.psh)
set(POSTPROC_SHADER_FILES ${POSTPROC_SHADERS})
list(TRANSFORM POSTPROC_SHADER_FILES REPLACE "^[A-Z_]+=" "")
set(POSTPROC_SHADER_HEADER ${CMAKE_BINARY_DIR}/gen/Engine/PostProc/PostProcShaderData.h)
add_custom_command(OUTPUT ${POSTPROC_SHADER_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gen/Engine/PostProc
  COMMAND d3d9asm --prefix POSTPROC_SHADER ${POSTPROC_SHADER_HEADER} ${POSTPROC_SHADERS}
  DEPENDS d3d9asm ${POSTPROC_SHADER_FILES}
  COMMENT "Assembling the post-processing passes' shaders")
target_sources(eng_fx PRIVATE ${POSTPROC_SHADER_HEADER})
# The SMAA lookup tables are data of the program, computed at build time by
# the generator the library itself holds.
add_executable(vl2-smaagen tools/SmaaGen/SmaaGenMain.cpp Engine/PostProc/PostProcSmaa.cpp)
set(POSTPROC_SMAA_HEADER ${CMAKE_BINARY_DIR}/gen/Engine/PostProc/PostProcSmaaData.h)
add_custom_command(OUTPUT ${POSTPROC_SMAA_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gen/Engine/PostProc
  COMMAND vl2-smaagen ${POSTPROC_SMAA_HEADER}
  DEPENDS vl2-smaagen
  COMMENT "Computing the SMAA lookup tables")
target_sources(eng_fx PRIVATE ${POSTPROC_SMAA_HEADER})
# The post-processing's GL goldens are PNG files in the source tree.
if(TARGET eng_fx_tests)
  target_compile_definitions(eng_fx_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
# postproc-demo renders one lit frame per anti-aliasing mode on the null
# device and prints the passes of each; its test runs it.
add_executable(postproc-demo tools/PostProcDemo/PostProcDemo.cpp)
target_link_libraries(postproc-demo PRIVATE eng_fx)
add_test(NAME postproc-demo COMMAND postproc-demo)
set_tests_properties(postproc-demo PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;DISPLAY=;WAYLAND_DISPLAY="
                     PASS_REGULAR_EXPRESSION "mode 3 \\(SMAA high\\):.*SMAA")
if(TARGET eng_fx_bench)
  if(FX_CAIRO_FOUND)
    target_link_libraries(eng_fx_bench PRIVATE PkgConfig::FX_CAIRO)
    target_compile_definitions(eng_fx_bench PRIVATE VL_HAVE_CAIRO=1)
  endif()
  if(FX_CLIPPER)
    target_link_libraries(eng_fx_bench PRIVATE ${FX_CLIPPER})
    target_compile_definitions(eng_fx_bench PRIVATE VL_HAVE_CLIPPER=1)
  endif()
endif()
# decal-demo: 200 decals on test terrain on the null device, printing the
# visible cells, groups and vertices as a viewer walks; its test runs it.
add_executable(decal-demo tools/DecalDemo/DecalDemo.cpp)
target_link_libraries(decal-demo PRIVATE eng_fx)
add_test(NAME decal-demo COMMAND decal-demo)
set_tests_properties(decal-demo PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;DISPLAY=;WAYLAND_DISPLAY="
                     PASS_REGULAR_EXPRESSION "200 decals, 13 stops: [1-9][0-9]* groups, [1-9][0-9]* vertices, [1-9][0-9]* visible cells")

# effects-demo: the model effects (clouds, streaks, lightning, lens flares,
# obstacles, cloth, soft bodies) on the null device for 300 frames,
# printing what was drawn; its test runs it and fails when a dynaset outlives
# the demo.
add_executable(effects-demo tools/EffectsDemo/EffectsDemo.cpp)
target_link_libraries(effects-demo PRIVATE eng_fx)
add_test(NAME effects-demo COMMAND effects-demo)
set_tests_properties(effects-demo PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;DISPLAY=;WAYLAND_DISPLAY="
                     PASS_REGULAR_EXPRESSION "300 frames, 6 of 6 effects drawn, obstacles in 300 frames"
                     FAIL_REGULAR_EXPRESSION "outlived their effects")

# The text engine: coded text with its scratch buffers, the parser, the
# fix-ups, string records and string files, decoding, the string cache over
# the file layer and the tables of the text pack files.
vl_library(eng_text
  ROOTS Engine/Text
  DEPS svc_asset
  BENCH_DEPS PkgConfig::ICU)
# Every text the interface shows passes the parser, the decoder and the
# fix-ups, many times a frame: they are built optimised.
foreach(file TextDecode TextEncode TextFixup TextParser TextRecord)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Engine/Text/${file}.cpp PROPERTIES COMPILE_OPTIONS -O2)
endforeach()
# vl2-datagen writes data of the project's own kinds into an archive folder
# (a command per kind: text, ...).
file(GLOB VL_DATAGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/DataGen/*.cpp)
add_executable(vl2-datagen ${VL_DATAGEN_SOURCES})
target_link_libraries(vl2-datagen PRIVATE eng_text)
# vl2-text decodes coded strings, written in the text notation, with the
# text data of an archive folder.
file(GLOB VL_TEXT_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/TextTool/*.cpp)
add_executable(vl2-text ${VL_TEXT_TOOL_SOURCES})
target_link_libraries(vl2-text PRIVATE eng_text)
# vl2-datagen links the game's content records too (below): the text tools'
# test is vara_content's.

# The frame system: the interface's frames on integer ids with class-chain
# dispatch, their relations, pop-ups, placement, the per-frame update and
# their input (mouse, keyboard focus and the modal stack, gamepad, cursors,
# drag and tooltip frames, moving and resizing), their content models with
# opacity, the cached draw list and text layout; the controls built on frames
# join it in Engine/Controls.
vl_library(eng_frame
  ROOTS Engine/Frame Engine/Controls
  SEPARATE Engine/Frame/FrameMouse.cpp Engine/Frame/FrameKeyboard.cpp Engine/Frame/FramePad.cpp
           Engine/Frame/FrameCursor.cpp Engine/Frame/FrameMove.cpp
           Engine/Controls/CtlFrameList.cpp Engine/Controls/CtlScroll.cpp Engine/Controls/CtlSlider.cpp
           Engine/Controls/CtlImg.cpp Engine/Controls/CtlImgList.cpp Engine/Controls/CtlBtn.cpp
           Engine/Controls/CtlView.cpp Engine/Controls/CtlDropList.cpp Engine/Controls/CtlMessageBox.cpp
  DEPS eng_scene eng_text eng_fx client_runtime
  BENCH_DEPS PkgConfig::ICU)
# vl2-ui-dump builds a sample interface on the null device, plays a script
# of events and prints the frame tree, the messages and the draw list after
# each step; with --controls it does the same for a form of every standard
# control, with --root the game's interface from start-up to shutdown and
# with --game-controls a tabbed gallery of the game's controls and with
# --pre-play the scenes before play and with --gameplay the gameplay scene
# played by script and with --services the shared panel helpers on one page
# and with --dialogs dialogs saved and brought back through the dialog
# manager and with --widgets the common widgets on one page (vara_ui,
# declared below). vara_ui's tests compare each
# output with a golden text.
add_executable(vl2-ui-dump tools/UiDump/UiDump.cpp tools/UiDump/UiDumpShared.cpp tools/UiDump/UiDumpControls.cpp
               tools/UiDump/UiDumpControlsText.cpp tools/UiDump/UiDumpRoot.cpp tools/UiDump/UiDumpGallery.cpp
               tools/UiDump/UiDumpPrePlay.cpp tools/UiDump/UiDumpGameplay.cpp tools/UiDump/UiDumpServices.cpp
               tools/UiDump/UiDumpServicesPop.cpp tools/UiDump/UiDumpServicesScene.cpp tools/UiDump/UiDumpDialogs.cpp
               tools/UiDump/UiDumpDialogsScene.cpp tools/UiDump/UiDumpWidgets.cpp tools/UiDump/UiDumpWidgetsScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpMenus.cpp tools/UiDump/UiDumpMenusScene.cpp
               tools/UiDump/UiDumpConversation.cpp tools/UiDump/UiDumpContacts.cpp tools/UiDump/UiDumpHud.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpCommonWidgetsScene.cpp tools/UiDump/UiDumpHudProfessions.cpp
               tools/UiDump/UiDumpWorldMap.cpp tools/UiDump/UiDumpSkillbar.cpp tools/UiDump/UiDumpSkillbarScene.cpp
               tools/UiDump/UiDumpOptions.cpp tools/UiDump/UiDumpOptionsScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpDialogsII.cpp tools/UiDump/UiDumpDialogsIIScene.cpp
               tools/UiDump/UiDumpHudFloaters.cpp tools/UiDump/UiDumpHudTray.cpp tools/UiDump/UiDumpWidgetsAccount.cpp
               tools/UiDump/UiDumpWidgetsAccountScene.cpp tools/DataGen/DataGenRewards.cpp
               tools/ContentServer/ContentSetItems.cpp tools/ContentServer/ContentSetTraits.cpp
               tools/ContentServer/ContentSetSkills.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpAlerts.cpp tools/UiDump/UiDumpAlertsScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpDialogsI.cpp tools/UiDump/UiDumpDialogsIScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpDelvanes.cpp tools/UiDump/UiDumpDelvanesScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpHudPanels.cpp tools/UiDump/UiDumpHudPanelsScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpChat.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpTray.cpp tools/UiDump/UiDumpTrayScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpKennel.cpp tools/UiDump/UiDumpKennelScene.cpp)
# The appearance pages' dolls draw the game's composited characters: their
# files as the content server makes them (the composite data generator and
# the character art's, with the world material writer compiled in).
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpAppearance.cpp tools/UiDump/UiDumpAppearanceScene.cpp
               tools/DataGen/DataGenStarter.cpp
               tools/ContentServer/ContentSetComposite.cpp tools/DataGen/DataGenComposite.cpp
               Vara/Main/MainWorldMaterial.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpTooltips.cpp tools/UiDump/UiDumpTooltipsScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpWeb.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpWorldMapPanels.cpp tools/ContentServer/ContentSetWvw.cpp)
add_dependencies(vl2-ui-dump vl2-webkit)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpWidgetsRowsScene.cpp tools/UiDump/UiDumpWidgetsListsScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpMail.cpp tools/UiDump/UiDumpMailScene.cpp)
target_sources(vl2-ui-dump PRIVATE tools/UiDump/UiDumpLfg.cpp tools/UiDump/UiDumpLfgScene.cpp)
# The HUD form's characters come from the game peer's messages over a local
# game connection.
target_link_libraries(vl2-ui-dump PRIVATE eng_frame vara_ui test_support eng_model_scene eng_model_fx)
# The frame and control goldens are read from the tree.
if(TARGET eng_frame_tests)
  target_compile_definitions(eng_frame_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Model files and model instances: the chunk schemas of model files with their old versions and
# the upgrades from them, the kit's data trees with their pointer-width
# conversion and vertex layouts, validation, the model file writer, the
# shared model files with their pack data, load stages, manager and preloads,
# the geosets made from their meshes, and merged model files made from parts;
# the skeletal layer (poses, sampling, blending, controls, solves) and the
# model instances loaded from the files over it. Textures, materials, cached
# geosets and the device check go through a render port that the graphics
# layer fills; render models, their compute objects and skinning matrices
# through a scene port; effect lights and winds (two pools that share the
# scene's lights and winds), material overrides and morph buffers through an
# effect port.
vl_library(eng_model
  ROOTS Engine/ModelFileFormat Engine/Model/Kit
  FLAT Engine/Model
  DEPS svc_asset eng_gr)
# The skeletal pose benchmark compares with plain loops over glm and Eigen
# (header-only).
if(TARGET eng_model_bench)
  target_include_directories(eng_model_bench SYSTEM PRIVATE /usr/include/eigen3)
endif()
# VlModelTool writes a sample model file (or a part of a sample character),
# prints what the manager loads, merges parts, plays animations and runs the
# linked, foot-placed and constrained scene.
file(GLOB VL_MODEL_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/ModelTool/*.cpp)
if(VL_MODEL_TOOL_SOURCES)
  add_executable(VlModelTool ${VL_MODEL_TOOL_SOURCES})
  target_link_libraries(VlModelTool PRIVATE eng_model test_support)
  set_target_properties(VlModelTool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  if(TARGET eng_model_tests)
    add_dependencies(eng_model_tests VlModelTool)
    target_compile_definitions(eng_model_tests PRIVATE VL_MODEL_TOOL="$<TARGET_FILE:VlModelTool>")
  endif()
endif()

# The model effects over the render scene and the render extras: the
# adapter behind the model module's effect port (scene lights and winds,
# soft bodies, cloth, particle clouds, streaks, lightning and obstacle
# shapes made from model files' records), which neither side may include.
vl_library(eng_model_fx
  ROOTS Engine/Model/Fx
  DEPS eng_model eng_fx)

# The model runtime over the render scene: the adapter behind the model
# files' render port (textures, materials, geosets) and the model runtime's
# scene port (render models in scenes, their transforms, looks and compute
# objects), which neither side may include.
vl_library(eng_model_scene
  ROOTS Engine/Model/Scene
  DEPS eng_model eng_scene)

# Maps: the map object, registry and thunk, the loader, the file format and
# its upgrades, the data modules (parameters, blocks, areas,
# layers, surfaces, interest points, obstacles), the terrain with its queries,
# the portal loader, the environments (Engine/Map/Env), the sky
# objects they draw (Engine/Map/Sky), the sea (Engine/Map/Water), the
# map's audio regions and ambience (Engine/Map/Audio), the reflection cube
# maps blended from the map's probes (Engine/Map/CubeMap, on the image
# library's cube images), the carried occlusion data (Engine/Map/Occlusion)
# and its decals (Engine/Map/Decal).
vl_library(eng_map
  ROOTS Engine/Map/Area Engine/Map/Block Engine/Map/Format Engine/Map/Layers Engine/Map/Obstacle
        Engine/Map/PortalLoader Engine/Map/Surface Engine/Map/Terrain Engine/Map/TerrainClient Engine/Map/Zones
        Engine/Map/Env Engine/Map/Light Engine/Map/Shape Engine/Map/Sky Engine/Map/Water Engine/Map/River
        Engine/Map/Audio Engine/Map/CubeMap Engine/Map/Occlusion Engine/Map/Decal Engine/Map/Shadow Engine/Map/Prop
  FLAT Engine/Map
  DEPS svc_asset eng_img eng_gr
  TEST_DEPS eng_img eng_d3d9_gl)
# (The morph region's test decodes its brush with the image library; the
# sky's pixel test draws on the OpenGL back end and compares a PNG golden.)
if(TARGET eng_map_tests)
  target_link_libraries(eng_map_tests PRIVATE PkgConfig::PNG)
  target_compile_definitions(eng_map_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# FFTW is only the baseline of the water transforms' benchmark.
if(TARGET eng_map_bench)
  pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
  target_link_libraries(eng_map_bench PRIVATE PkgConfig::FFTW3F)
endif()

# The map's collision scene on Bullet: the kit's set-up and memory, the scene
# stepped at 25 Hz, the geometry store of the collision chunk, the static
# models of terrain tiles, obstacles, props and zones, and the queries. The
# only library that links Bullet; its headers stay in this library's sources.
vl_library(eng_map_collide
  ROOTS Engine/Map/Collide
  DEPS eng_map PkgConfig::BULLET)
# The agent world: the thread's agents by agent id, stepped by the collision
# scene, with its timers, commands and the agent messages of the game server.
vl_library(eng_agent
  ROOTS Engine/Agent
  DEPS eng_map_collide svc_net)
# vl2-mapgen writes the test map and its project-1 twin with a block file;
# vl2-map loads a map as the client does and walks a camera over it,
# printing load steps, frame times and queries, or casts rays through its
# collision scene against a brute-force walk.
# Its sound content is encoded with the audio demo's tones (libvorbisenc, a
# tool-only link).
# Its interface font is rasterised by vl2-fontgen's rasteriser (FreeType,
# fontconfig). Its material files are written by the client's own material
# writer, compiled in, and so are the characters' animation pack writer and
# the character states' names: the engine and game tests that make maps with
# it build nothing of the programs' layer.
add_executable(vl2-mapgen tools/MapGen/MapGenMain.cpp tools/AuDemo/AuDemoTone.cpp
                          tools/MapGen/MapGenPagedTable.cpp
                          tests/Engine/Audio/AuVorbisEncode.cpp ${VL_FONTGEN_SOURCES}
                          Vara/Main/MainWorldMaterial.cpp Vara/Animation/AnimPackWriter.cpp Vara/AgentView/AvConst.cpp)
target_link_libraries(vl2-mapgen PRIVATE eng_map eng_audio eng_model test_support PkgConfig::AU_ORACLES
                      PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
# Of the two game files only what the generator calls is linked.
target_compile_options(vl2-mapgen PRIVATE -ffunction-sections -fdata-sections)
target_link_options(vl2-mapgen PRIVATE -Wl,--gc-sections)
add_executable(vl2-map tools/MapRun/MapRunMain.cpp)
target_link_libraries(vl2-map PRIVATE eng_map_collide test_support)
set_target_properties(vl2-mapgen vl2-map PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
# The map-load pair loads the map vl2-mapgen writes.
if(TARGET eng_map_bench)
  target_compile_definitions(eng_map_bench PRIVATE VL_MAPGEN_TOOL="$<TARGET_FILE:vl2-mapgen>")
  add_dependencies(eng_map_bench vl2-mapgen)
endif()
# The built-in ground-cover materials' shaders, assembled like the device's own.
set(MAP_ZONE_SHADER_DIR ${CMAKE_SOURCE_DIR}/Engine/Map/Zones/Shaders)
vl_assemble_shaders(eng_map MAP_ZONE_SHADER Engine/Map/Zones/ZnShaderData.h "Assembling the ground-cover shaders"
    VS=${MAP_ZONE_SHADER_DIR}/GroundCoverVs.vsh
    ANIM_VS=${MAP_ZONE_SHADER_DIR}/GroundCoverAnimVs.vsh
    INTERACT_VS=${MAP_ZONE_SHADER_DIR}/GroundCoverInteractVs.vsh
    PS=${MAP_ZONE_SHADER_DIR}/GroundCoverPs.psh
    NORMAL_PS=${MAP_ZONE_SHADER_DIR}/GroundCoverNormalPs.psh
    NORMAL_ALT_PS=${MAP_ZONE_SHADER_DIR}/GroundCoverNormalAltPs.psh
    NO_ALPHA_PS=${MAP_ZONE_SHADER_DIR}/GroundCoverNoAlphaPs.psh
    NO_ALPHA_NORMAL_PS=${MAP_ZONE_SHADER_DIR}/GroundCoverNoAlphaNormalPs.psh
    NO_ALPHA_NORMAL_ALT_PS=${MAP_ZONE_SHADER_DIR}/GroundCoverNoAlphaNormalAltPs.psh)
# The built-in sky materials' shaders (sky box, stars, clouds, sky cards,
# particle fields).
set(MAP_SKY_SHADER_DIR ${CMAKE_SOURCE_DIR}/Engine/Map/Sky/Shaders)
vl_assemble_shaders(eng_map MAP_SKY_SHADER Engine/Map/Sky/SkyShaderData.h "Assembling the sky shaders"
    BOX_VS=${MAP_SKY_SHADER_DIR}/SkyBoxVs.vsh
    STAR_VS=${MAP_SKY_SHADER_DIR}/SkyStarVs.vsh
    CLOUD_VS=${MAP_SKY_SHADER_DIR}/SkyCloudVs.vsh
    CARD_VS=${MAP_SKY_SHADER_DIR}/SkyCardVs.vsh
    PARTICLE_VS=${MAP_SKY_SHADER_DIR}/SkyParticleVs.vsh
    TEX_PS=${MAP_SKY_SHADER_DIR}/SkyTexPs.psh
    BOX_FADE_PS=${MAP_SKY_SHADER_DIR}/SkyBoxFadePs.psh
    CARD_NIGHT_PS=${MAP_SKY_SHADER_DIR}/SkyCardNightPs.psh
    CARD_BLEND_PS=${MAP_SKY_SHADER_DIR}/SkyCardBlendPs.psh)
# The sea's built-in materials.
set(MAP_WATER_SHADER_DIR ${CMAKE_SOURCE_DIR}/Engine/Map/Water/Shaders)
vl_assemble_shaders(eng_map MAP_WATER_SHADER Engine/Map/Water/WaterShaderData.h "Assembling the water shaders"
    VS=${MAP_WATER_SHADER_DIR}/WaterVs.vsh
    ABOVE_PS=${MAP_WATER_SHADER_DIR}/WaterAbovePs.psh
    BELOW_PS=${MAP_WATER_SHADER_DIR}/WaterBelowPs.psh)

# The content database: content packs loaded into one arena of 32-bit
# offsets, with their indexes, the per-thread content context and the pack
# writer that tools and tests use; and the small game services over it.
vl_library(vara_content
  ROOTS Vara/Content Vara/Services
  DEPS eng_text svc_asset
  # One test loads the common set with the key the login peer hands out.
  TEST_DEPS vara_net)
# Loading walks every fix-up and indexes every record of 32 packs.
foreach(file CnLoad CnIndex)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Vara/Content/${file}.cpp PROPERTIES COMPILE_OPTIONS -O2)
endforeach()
target_link_libraries(vl2-datagen PRIVATE vara_content)
# vl2-content finds and lists content records of an archive folder.
file(GLOB VL_CONTENT_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/ContentTool/*.cpp)
add_executable(vl2-content ${VL_CONTENT_TOOL_SOURCES})
target_link_libraries(vl2-content PRIVATE vara_content)
# The tools' tests run the programs as a user does: vl2-content and
# vl2-datagen, and vl2-text over vl2-datagen's texts.
if(TARGET vara_content_tests)
  add_dependencies(vara_content_tests vl2-content vl2-datagen vl2-text)
  target_compile_definitions(vara_content_tests PRIVATE VL_CONTENT_TOOLS="$<TARGET_FILE_DIR:vl2-content>"
                             VL_TEXT_TOOLS="$<TARGET_FILE_DIR:vl2-text>")
endif()

# The composite data: the race tables of character appearance (components,
# head-part lists, dye palettes, variants, bone scales), the colour records
# that shift dyes, and the painting of components into the atlas regions.
# The hide rules say which pieces show; the texture pool lends the scratch
# textures; the manager advances the composites each frame and shares the
# textures of like variants.
vl_library(vara_composite
  ROOTS Vara/Composite
  DEPS svc_asset eng_gr eng_fx eng_model
  TEST_DEPS PkgConfig::PNG)
# The painted textures' goldens are PNG files in the source tree.
if(TARGET vara_composite_tests)
  target_compile_definitions(vara_composite_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The web layer: the script values that pass between game code and pages,
# their conversions and text form, coui:// files and the loader of the page
# kit. RapidJSON's value trees are the benchmark's baseline.
vl_library(eng_web
  FLAT Engine/TolmWeb
  DEPS svc_general svc_asset eng_gr
  # The views' tests load pages from a test archive.
  TEST_DEPS ZLIB::ZLIB PkgConfig::PNG
  BENCH_DEPS VlPeer::RapidJSON)
# The page kit over WPE WebKit: a module of its own beside the program, the
# only target that sees GLib, libwpe or WebKit. The program loads it at run
# time and runs the stub without it. Never unloaded: the engine's GLib types
# outlive any unload.
pkg_check_modules(WPEKIT REQUIRED IMPORTED_TARGET wpe-webkit-1.1 wpebackend-fdo-1.0 wayland-server)
vl_claim(Engine/TolmWeb/Wpe)
add_library(vl2-webkit MODULE Engine/TolmWeb/Wpe/TwWpeKit.cpp)
set_target_properties(vl2-webkit PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                      CXX_VISIBILITY_PRESET hidden)
target_include_directories(vl2-webkit PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(vl2-webkit PRIVATE PkgConfig::WPEKIT)
target_link_options(vl2-webkit PRIVATE -Wl,-z,nodelete)
if(TARGET eng_web_tests)
  add_dependencies(eng_web_tests vl2-webkit)
  target_compile_definitions(eng_web_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Pages allowed a loopback origin reach the tests' HTTP server.
  target_sources(eng_web_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/Peers/HttpPeer.cpp)
endif()
# The view benchmarks run pages through the kit beside them.
if(TARGET eng_web_bench)
  add_dependencies(eng_web_bench vl2-webkit)
endif()

# The game client's network client: the login and game server connections,
# their transactions and network events, posted to the client context.
vl_library(vara_net
  ROOTS Vara/Net
  DEPS svc_net client_runtime
  # The agents' reports go to the loopback game peer through the connection.
  TEST_DEPS OpenSSL::Crypto eng_agent
  SEPARATE Vara/Net/NetConn.cpp Vara/Net/NetTrans.cpp Vara/Net/NetVara.cpp)

# The asset decryption client's request for a missing key on the game server.
vl_library(vara_assetenc_cli
  ROOTS Vara/AssetEncryption
  DEPS vara_net)

# The portal model: the portal vocabulary, the packing of portal events into
# records for the client context, app-data keys and watch counters, and the
# portal transaction manager. It runs over the platform service's client and
# posts through the network client's events.
vl_library(vara_portal
  ROOTS Vara/Portal
  DEPS svc_portal vara_net vara_charcli eng_text
  TEST_DEPS pugixml::pugixml)

# Game layer: start-up parameters, preferences, constants with the embedded
# and time texts, and the language module, which tells the text engine and
# the login connection of a language change.
vl_library(vara_game
  ROOTS Vara/Param Vara/Pref Vara/Const Vara/Language
  DEPS client_runtime eng_text vara_net)
# The graphics settings: the player's display and quality options, their
# preference chunk, the automatic choice from the hardware, the device's
# creation from them, and the vendor's game-settings file (read with the
# program's rapidxml reader; pugixml is the benchmark's baseline).
vl_library(vara_gfx
  ROOTS Vara/GraphicSettings
  DEPS vara_game eng_gr
  BENCH_DEPS pugixml::pugixml)

# The shared character rules: constants, VIP levels and tables, equipment,
# profession and rotation helpers over the content database, and the
# recharges, which run on the agent world's timers.
vl_library(vara_char
  FLAT Vara/Char
  DEPS vara_content vara_game vara_composite eng_agent)
# vl2-datagen writes the appearance records and the composite data too.
target_link_libraries(vl2-datagen PRIVATE vara_char)

# Guild emblems: textures built from a guild's background and foreground
# parts in the palette's dye colours, cached and purged, put on models'
# "emblem" slot (at once, or by a loader once the model's geometry is in).
vl_library(vara_emblem
  ROOTS Vara/Emblem
  DEPS vara_char vara_content eng_gr eng_model
  # The tests draw their part textures with the composite sources; the
  # emblem's golden is a PNG file in the source tree.
  TEST_DEPS vara_composite PkgConfig::PNG)
if(TARGET vara_emblem_tests)
  target_compile_definitions(vara_emblem_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The client character model: the character context, players, characters and
# their components, and the character message table with its handlers and
# requests. Its characters are the listeners of the engine's character agents.
vl_library(vara_charcli
  ROOTS Vara/Char/Cli
  DEPS vara_char vara_net eng_agent)

# vl2-charplay plays a character script against the loopback game peer and
# prints what the character model notifies. Its session and steps are a
# library of their own: vl2-webplay plays a store page's sales in it.
file(GLOB VL_CHARPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/CharPlay/*.cpp)
list(REMOVE_ITEM VL_CHARPLAY_SOURCES ${CMAKE_SOURCE_DIR}/tools/CharPlay/CharPlayMain.cpp)
add_library(charplay_session OBJECT ${VL_CHARPLAY_SOURCES})
add_executable(vl2-charplay tools/CharPlay/CharPlayMain.cpp)
target_link_libraries(vl2-charplay PRIVATE charplay_session)
target_link_libraries(charplay_session PUBLIC vara_charcli vara_world vara_ui test_support)
# The chat steps play the portal over the loopback portal peer, which reads
# the requests with pugixml.
target_link_libraries(charplay_session PUBLIC pugixml::pugixml)
# The music steps start the game's sound on the null sink, its data from memory.
target_link_libraries(charplay_session PUBLIC vara_audio)
target_sources(charplay_session PRIVATE ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuPackFiles.cpp)
if(TARGET vara_charcli_tests)
  add_dependencies(vara_charcli_tests vl2-charplay)
  target_compile_definitions(vara_charcli_tests PRIVATE VL_CHARPLAY="$<TARGET_FILE:vl2-charplay>"
                                                        VL_CHARPLAY_SCRIPTS="${CMAKE_SOURCE_DIR}/tools/CharPlay"
                                                        VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The order steps need nothing of the tool but the order manager: their
  # test calls them directly.
  target_sources(vara_charcli_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/CharPlay/CharPlayOrders.cpp)
endif()

# The world contexts: one folder per context (the game session and its
# character record, sectors, configuration values, the world clock, the item
# rules, the developer switches, ...) over the frame they share: the
# property-slot holder, the listener lists and the registration of their
# game-server messages.
vl_library(vara_world
  # The guild client (Vara/Guild) answers the world contexts' guild questions
  # and starts with them.
  ROOTS Vara/World Vara/Guild
  DEPS vara_charcli vara_net vara_game eng_install svc_portal vara_portal eng_frame eng_map_collide eng_model
  # The content keys' context sends the key request.
  vara_assetenc_cli
  # The gadget messages hand the server's words to the gadget's view.
  vara_agentview
  # The collision scene's header brings the map modules' names, which the
  # mission's map types share.
  SEPARATE Vara/World/Combat/CombatScene.cpp
           Vara/World/MapEffect/MapEffectCli.cpp
           # The special-event directives' test stands on the character
           # model's fixture, whose helpers share names with the guild tests'.
           tests/Vara/World/SpecialEvent/SeCliDirectivesTest.cpp
           tests/Vara/World/Alert/AlertAchievementTest.cpp
  # The loopback portal peer reads the requests with pugixml (the PvP
  # service's answers and the leaderboards), which is also the statistics
  # conversion benchmark's peer.
  TEST_DEPS pugixml::pugixml
  BENCH_DEPS pugixml::pugixml)
# The movement frame's vectors arrive from the camera and the agent one
# component at a time; loading two of them at once, as the vectoriser pairs
# them, waits until those writes have left the store buffer.
set_source_files_properties(${CMAKE_SOURCE_DIR}/Vara/World/Move/MvCliUpdate.cpp PROPERTIES COMPILE_OPTIONS
                            -fno-tree-slp-vectorize)
target_link_libraries(charplay_session PUBLIC vara_world)

# The game's web contexts: the one page-kit context the launcher, the game's
# web views and the web UI share, with its cache record and folder.
vl_library(vara_web
  ROOTS Vara/WebBrowser
  DEPS eng_web vara_game svc_asset svc_portal
  TEST_DEPS ZLIB::ZLIB)
if(TARGET vara_web_tests)
  add_dependencies(vara_web_tests vl2-webkit)
endif()
if(TARGET vara_world_tests)
  add_dependencies(vara_world_tests vl2-charplay)
  # The guild's content tables read the guild records vl2-datagen writes.
  target_sources(vara_world_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenGuild.cpp
                                          ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenStarter.cpp)
  target_compile_definitions(vara_world_tests PRIVATE VL_CHARPLAY="$<TARGET_FILE:vl2-charplay>"
                                                      VL_CHARPLAY_SCRIPTS="${CMAKE_SOURCE_DIR}/tools/CharPlay"
                                                      VL_WORLD_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/World/Golden")
endif()
# The lighting tests' library: two lighting devices and a third plugged in
# later, loaded from the path the tests give.
if(TARGET vara_world_tests)
  add_library(vl_fake_hwl MODULE tests/Vara/World/HwLighting/FakeHwlLibrary.c)
  add_dependencies(vara_world_tests vl_fake_hwl)
  target_compile_definitions(vara_world_tests PRIVATE VL_FAKE_HWL="$<TARGET_FILE:vl_fake_hwl>")
endif()

# The player's social contexts over the world's game connection: link codes
# written and read back (Vara/DataLink), the chat channels' constants
# (Vara/Chat) and the mailbox (parcels, the trading-post pickup box and the
# mail requests).
vl_library(vara_social
  ROOTS Vara/Chat Vara/DataLink Vara/Mail Vara/Emote
  DEPS vara_world vara_portal vara_charcli vara_content vara_game eng_text
  TEST_DEPS pugixml::pugixml
  SEPARATE tests/Vara/Chat/Cli/CtCliSquadTest.cpp)
target_link_libraries(charplay_session PUBLIC vara_social)
if(TARGET vara_social_tests)
  add_dependencies(vara_social_tests vl2-charplay)
  target_compile_definitions(vara_social_tests PRIVATE VL_CHARPLAY="$<TARGET_FILE:vl2-charplay>"
                                                       VL_CHARPLAY_SCRIPTS="${CMAKE_SOURCE_DIR}/tools/CharPlay"
                                                       VL_WORLD_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Mail/Golden")
endif()

# The agent views: the agent-view context and its view registry, the
# character view with its model, level of detail, shadows and selection
# marks, over the agent world, the model runtime and the character model;
# and the animation pack with its machines, the character's animation
# state machine, its motion and its animation slots (Vara/Animation).
vl_library(vara_agentview
  ROOTS Vara/AgentView Vara/Animation
  DEPS eng_agent eng_model eng_scene eng_audio vara_content vara_charcli vara_emblem vara_gfx)

# The world-map model: the items the world map, the minimap and the map
# panels show (character arrows, pings, the trail, strokes, camera points,
# highlights), kept in step with the game contexts, with their icon quads and
# opacities per renderer.
vl_library(vara_worldmap
  ROOTS Vara/WorldMapModel
  DEPS vara_world vara_agentview vara_charcli eng_fx eng_text)
# The world-map models' GL golden reads its PNG from the source tree.
if(TARGET vara_worldmap_tests)
  target_compile_definitions(vara_worldmap_tests PRIVATE VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The views: the client's top-level state machine over the game contexts'
# slots (the view ids and their screens, the per-frame advance in its fixed
# order, the frame render and pacing; Vara/View), the map loader with its
# fourteen states (Vara/View/Load), the world view context that owns the
# renderer in force, its cinema and game renderers and the screen tint
# (Vara/WorldView); the world camera (Vara/WorldView/Camera): the camera tweaker and blended settings, the
# camera manager with its modes, controllers and shakes, the camera states
# with their collision probes through the map's collision scene, and the
# debug cameras.
vl_library(vara_view ROOTS Vara/View Vara/WorldView Vara/DynamicCamera Vara/DynamicCameraUtils Vara/DynamicCameraAdapter DEPS vara_agentview vara_world vara_login eng_map_collide eng_audio eng_frame eng_cinema)
# The effect layer (Vara/Effect/Cli): the effect context of the client
# thread with its server messages and tracked effects, the effect base with
# its hosts, and one file per effect kind.
vl_library(vara_effect ROOTS Vara/Effect/Cli
  DEPS vara_agentview vara_world vara_view vara_composite eng_fx eng_model_fx eng_audio)
# vl2-datagen writes the effect records with the layer's own writer;
# vl2-charplay plays the effects, and the effect tests run its script.
target_link_libraries(vl2-datagen PRIVATE vara_effect)
target_link_libraries(charplay_session PUBLIC vara_effect)
if(TARGET vara_effect_tests)
  add_dependencies(vara_effect_tests vl2-charplay)
  target_compile_definitions(vara_effect_tests PRIVATE VL_CHARPLAY="$<TARGET_FILE:vl2-charplay>"
                                                       VL_CHARPLAY_SCRIPTS="${CMAKE_SOURCE_DIR}/tools/CharPlay"
                                                       VL_WORLD_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Effect/Cli/Golden")
  # The screen and camera effect records vl2-datagen writes, read back by the
  # kinds' tests.
  target_sources(vara_effect_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenScreenEffects.cpp)
  # The sounds through the real engine on the null sink, with the engine
  # tests' helpers.
  target_sources(vara_effect_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuFakes.cpp
                                           ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuPackFiles.cpp)
  # The model effect's GL golden draws through the model runtime's render scene.
  target_link_libraries(vara_effect_tests PRIVATE eng_model_scene PkgConfig::PNG)
endif()
# The game's side of the sound (Vara/Audio): the bridge to the audio engine,
# the audio test console with its MIDI and DSP words (over the MIDI service)
# and the DSP presets file (over the first-generation JSON reader). Its tests
# run the engine on the manual null sink with the engine tests' helpers.
vl_library(vara_audio ROOTS Vara/Audio DEPS eng_audio vara_view vara_world vara_charcli
  TEST_DEPS PkgConfig::AU_ORACLES mp3lame stb)
if(TARGET vara_audio_tests)
  target_sources(vara_audio_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuFakes.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuTestSupport.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuVorbisEncode.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuPackFiles.cpp)
  # The instrument's sound is heard from vl2-mapgen's own lute, written with its writer.
  target_sources(vara_audio_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/AuDemo/AuDemoTone.cpp)
endif()
if(TARGET vara_audio_bench)
  # The sound step's benchmark serves the data from memory with the tests' helper.
  target_sources(vara_audio_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuPackFiles.cpp)
endif()
# The game's cinematics (Vara/Cinematic/Cli): the cinematic context with
# its server messages, and each cinematic as the host of its engine scene.
# Its tests play real scenes of the engine cinema.
vl_library(vara_cinematic ROOTS Vara/Cinematic/Cli DEPS eng_cinema vara_view vara_world vara_content)
# Its record tests and its message fuzz target read the records vl2-datagen
# writes.
foreach(target vara_cinematic_tests fuzz_CinCliMsgFuzz)
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenCinematics.cpp)
  endif()
endforeach()
# vl2-charplay plays the cinematic messages, and the cinematic tests run
# its script.
target_link_libraries(charplay_session PUBLIC vara_cinematic)
if(TARGET vara_cinematic_tests)
  add_dependencies(vara_cinematic_tests vl2-charplay)
  target_compile_definitions(vara_cinematic_tests PRIVATE VL_CHARPLAY="$<TARGET_FILE:vl2-charplay>"
                                                          VL_CHARPLAY_SCRIPTS="${CMAKE_SOURCE_DIR}/tools/CharPlay"
                                                          VL_WORLD_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Cinematic/Cli/Golden")
endif()
# The loader's tests stream vl2-mapgen's map through the real loader.
if(TARGET vara_view_tests)
  add_dependencies(vara_view_tests vl2-mapgen)
  target_compile_definitions(vara_view_tests PRIVATE VL_MAPGEN_TOOL="$<TARGET_FILE:vl2-mapgen>")
endif()

# The view's tests and fuzz targets build the cameras vl2-datagen writes.
foreach(target vara_view_tests fuzz_DynamicCameraRecordFuzz)
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenCameras.cpp)
  endif()
endforeach()

# The interface: the UI context with its flags, options and preference
# chunks, the interface's start-up and shutdown, and the root frame that
# shows one scene per view (Vara/Ui); the game dialog with its chrome,
# wipes and saved layouts, the game's buttons, tooltips, status icons,
# message boxes and prompts (Vara/Ui/Controls), and the scene dialog
# manager that hosts a scene's dialogs (Vara/Ui/Scenes).
vl_library(vara_ui ROOTS Vara/Ui DEPS eng_frame vara_view vara_game eng_cinema vara_social eng_web vara_web vara_gfx vara_audio vara_worldmap
  vara_lfg
  # The guild error's test plays the portal on the loopback portal peer,
  # which reads the requests with pugixml.
  TEST_DEPS pugixml::pugixml
  # The bindings' GetStats is measured against RapidJSON building the same tree.
  BENCH_DEPS PkgConfig::ICU VlPeer::RapidJSON
  SEPARATE Vara/Ui/Controls/CtlGameHooks.cpp Vara/Ui/Controls/CtlTextDataLink.cpp
  Vara/Ui/Widgets/InteractButton/InteractButton.cpp
  Vara/Ui/Controls/CtlModel.cpp Vara/Ui/Scenes/ScnCharSelect.cpp Vara/Ui/Scenes/ScnCharCreate.cpp
  Vara/Ui/Scenes/ScnCharCreateDoll.cpp Vara/Ui/Services/AnimController/AcController.cpp
  tests/Vara/Ui/Controls/CtlModelTest.cpp tests/Vara/Ui/Scenes/ScnCharSelectTest.cpp
  tests/Vara/Ui/Scenes/ScnCharCreateTest.cpp tests/Vara/Ui/GlUiCharSelectGoldenTest.cpp
  tests/Vara/Ui/Scenes/ScnCharCreateLoopbackTest.cpp
  Vara/Ui/Controls/CtlVideoText.cpp Vara/Ui/Controls/CtlGameScroll.cpp Vara/Ui/Controls/CtlProgress.cpp
  Vara/Ui/Controls/CtlGameDropList.cpp
  tests/Vara/Ui/Controls/CtlProgressTest.cpp tests/Vara/Ui/Controls/CtlVideoTextTest.cpp
  tests/Vara/Ui/Controls/CtlGameDropListTest.cpp
  Vara/Ui/Controls/CtlCollapsible.cpp tests/Vara/Ui/Controls/CtlCollapsibleTest.cpp
  Vara/Ui/Controls/CtlBtnIcon.cpp tests/Vara/Ui/Controls/CtlBtnIconTest.cpp
  Vara/Ui/Controls/CtlDialogTabs.cpp tests/Vara/Ui/Controls/CtlDialogTabsTest.cpp
  Vara/Ui/Controls/CtlEditBox.cpp tests/Vara/Ui/Controls/CtlEditBoxTest.cpp
  tests/Vara/Ui/Controls/CtlTextDataLinkTest.cpp tests/Vara/Ui/Controls/CtlGameScrollTest.cpp)
# The interface's built-in shaders (the material cache's families).
set(VARA_UI_SHADER_DIR ${CMAKE_SOURCE_DIR}/Vara/Ui/Controls/Shaders)
vl_assemble_shaders(vara_ui UI_SHADER Vara/Ui/Controls/CtlShaderData.h "Assembling the interface's shaders"
    PLAIN_PS=${VARA_UI_SHADER_DIR}/UiPlainPs.psh
    TINT_PS=${VARA_UI_SHADER_DIR}/UiTintPs.psh
    FILL_PS=${VARA_UI_SHADER_DIR}/UiFillPs.psh
    MASK_PS=${VARA_UI_SHADER_DIR}/UiMaskPs.psh
    FADE_PS=${VARA_UI_SHADER_DIR}/UiFadePs.psh
    MASK_GREY_PS=${VARA_UI_SHADER_DIR}/UiMaskGreyPs.psh
    MASK_WIPE_PS=${VARA_UI_SHADER_DIR}/UiMaskWipePs.psh
    OVERLAY_WIPE_PS=${VARA_UI_SHADER_DIR}/UiOverlayWipePs.psh
    MASKS_WIPE_PS=${VARA_UI_SHADER_DIR}/UiMasksWipePs.psh
    REVEAL_PS=${VARA_UI_SHADER_DIR}/UiRevealPs.psh
    LEVEL_PS=${VARA_UI_SHADER_DIR}/UiLevelPs.psh)
# Every form of vl2-ui-dump against its golden text; the team colour
# tests read the records vl2-datagen writes.
if(TARGET vara_ui_tests)
  # The web UI's page test draws the shipped add-ons' pages with the kit.
  add_dependencies(vara_ui_tests vl2-webkit)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenRewards.cpp
                                       ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetItems.cpp ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetTraits.cpp ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetSkills.cpp
                                       ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpWidgetsAccountScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenTeams.cpp
                 ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpServicesScene.cpp
                 ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpDialogsScene.cpp
                 ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpWidgetsScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpMenusScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpCommonWidgetsScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpDialogsIIScene.cpp
                 ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpSkillbarScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpAlertsScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpDialogsIScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpDelvanesScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpHudPanelsScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpTrayScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpKennelScene.cpp)
  target_link_libraries(vara_ui_tests PRIVATE eng_model_fx)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpAppearanceScene.cpp
                 ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetComposite.cpp
                 ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenComposite.cpp
                 ${CMAKE_SOURCE_DIR}/Vara/Main/MainWorldMaterial.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpTooltipsScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpWidgetsRowsScene.cpp
                 ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpWidgetsListsScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpMailScene.cpp)
  # The character-select dressing finds the starter skins vl2-datagen writes.
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenStarter.cpp)
  target_compile_definitions(vara_ui_tests PRIVATE
                             VL_UI_DUMP_APPEARANCE_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-appearance.txt")
  target_compile_definitions(vara_ui_tests PRIVATE
                             VL_UI_DUMP_KENNEL_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-kennel.txt")
  target_compile_definitions(vara_ui_tests PRIVATE
                             VL_UI_DUMP_TOOLTIPS_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-tooltips.txt")
  target_compile_definitions(vara_ui_tests PRIVATE
                             VL_UI_DUMP_WEB_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-web.txt")
  target_compile_definitions(vara_ui_tests PRIVATE
                             VL_UI_DUMP_TRAY_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-tray.txt")
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpOptionsScene.cpp)
  target_sources(vara_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/UiDump/UiDumpLfgScene.cpp)
  target_compile_definitions(vara_ui_tests PRIVATE
                             VL_UI_DUMP_MENUS_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-menus.txt"
                             VL_UI_DUMP_CONVERSATION_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-conversation.txt"
                             VL_UI_DUMP_HUD_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-hud.txt"
                             VL_UI_DUMP_SKILLBAR_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-skillbar.txt"
                             VL_UI_DUMP_WORLD_MAP_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-world-map.txt"
                             VL_UI_DUMP_DIALOGS_I_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-dialogs-i.txt"
                             VL_UI_DUMP_DIALOGS_II_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-dialogs-ii.txt"
                             VL_UI_DUMP_ALERTS_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-alerts.txt"
                             VL_UI_DUMP_OPTIONS_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-options.txt"
                             VL_UI_DUMP_DELVANES_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-delvanes.txt")
  # The model control's tests run the model runtime over the render scene.
  target_link_libraries(vara_ui_tests PRIVATE eng_model_scene)
  # The HUD's ornament golden draws the models vl2-mapgen writes.
  add_dependencies(vara_ui_tests vl2-mapgen)
  target_compile_definitions(vara_ui_tests PRIVATE VL_MAPGEN_TOOL="$<TARGET_FILE:vl2-mapgen>")
  add_dependencies(vara_ui_tests vl2-ui-dump)
  target_compile_definitions(vara_ui_tests PRIVATE VL_UI_DUMP="$<TARGET_FILE:vl2-ui-dump>"
                             VL_UI_DUMP_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump.txt"
                             VL_UI_DUMP_CONTROLS_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-controls.txt"
                             VL_UI_DUMP_ROOT_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-root.txt"
                             VL_UI_DUMP_GALLERY_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-game-controls.txt"
                             VL_UI_DUMP_PRE_PLAY_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-pre-play.txt"
                             VL_UI_DUMP_GAMEPLAY_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-gameplay.txt"
                             VL_UI_DUMP_SERVICES_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-services.txt"
                             VL_UI_DUMP_WIDGETS_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Ui/Golden/ui-dump-widgets.txt"
                             VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# vl2-webplay plays a store page's calls into the browser bindings over the
# loopback portal peer and prints what the page gets; the web UI tests
# compare its transcript.
add_executable(vl2-webplay tools/WebPlay/WebPlay.cpp tools/WebPlay/WebPlayPage.cpp)
# The page play runs a real view through the kit beside the program.
add_dependencies(vl2-webplay vl2-webkit)
target_link_libraries(vl2-webplay PRIVATE vara_ui test_support pugixml::pugixml)
# Its sales play in vl2-charplay's game session: the game peer answers them.
target_link_libraries(vl2-webplay PRIVATE charplay_session)
if(TARGET vara_ui_tests)
  add_dependencies(vara_ui_tests vl2-webplay)
  target_compile_definitions(vara_ui_tests PRIVATE VL_WEBPLAY="$<TARGET_FILE:vl2-webplay>"
                                                   VL_WEBPLAY_SCRIPTS="${CMAKE_SOURCE_DIR}/tools/WebPlay")
endif()

# vl2-cinegen writes the cinema files of the screens before play (the
# character-select and character-create sequences and a cinematic with its
# video) into a folder's content/, named by file id as the content server
# serves them; the video is encoded with FFmpeg, as the tests' videos are.
add_executable(vl2-cinegen tools/CinemaGen/CinemaGenMain.cpp tests/Engine/Video/VideoTestEncode.cpp)
target_link_libraries(vl2-cinegen PRIVATE eng_cinema)
set_target_properties(vl2-cinegen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
if(TARGET vara_ui_tests)
  add_dependencies(vara_ui_tests vl2-cinegen)
  target_compile_definitions(vara_ui_tests PRIVATE VL_CINEGEN_TOOL="$<TARGET_FILE:vl2-cinegen>")
endif()

# vl2-agents walks characters over a generated map and prints what their
# views show; the library's test runs it on vl2-mapgen's map.
add_executable(vl2-agents tools/AgentsRun/AgentsRunMain.cpp tools/AgentsRun/AgentsFight.cpp)
target_link_libraries(vl2-agents PRIVATE vara_agentview test_support)
set_target_properties(vl2-agents PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
if(TARGET vara_agentview_tests)
  add_dependencies(vara_agentview_tests vl2-agents vl2-mapgen)
  # The engine model maker's test runs the model runtime over the render scene.
  # Its GL golden compares the frame with a PNG of the tree.
  target_link_libraries(vara_agentview_tests PRIVATE eng_model_scene PkgConfig::PNG)
  target_compile_definitions(vara_agentview_tests PRIVATE VL_AGENTS_TOOL="$<TARGET_FILE:vl2-agents>"
                                                          VL_MAPGEN_TOOL="$<TARGET_FILE:vl2-mapgen>"
                                                          VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# Cinematics: the scene files and the scenes that play them, the cinema
# context and the cinematic helpers; and video over the data archive. A
# scene's sequences evaluate their tracks and contents by kind, with a camera
# manager and the screen's framing; the context holds the scenes, the log and
# the script functions; the helpers wrap text and set volumes. Video: the
# stream and the decoder's file I/O that reads videos out of the archive,
# with a background ring ahead of playback. The text wrap's benchmark
# compares with ICU's line breaks, the curve tracks' with a plain Hermite
# loop.
# The renderer's files stand alone: the model runtime's headers see the
# render scene as opaque objects, which the render scene's own headers
# define, and its music is the audio engine's scripts.
# The video kit decodes over FFmpeg: libavformat reads the container,
# libavcodec decodes, libswresample brings the sound to the mixer's rate.
pkg_check_modules(VIDEO_KIT REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
vl_library(eng_cinema
  ROOTS Engine/Cinema Engine/Video
  SEPARATE Engine/Cinema/Render/CinRenderer.cpp Engine/Cinema/Render/CinRendererModels.cpp
           Engine/Cinema/Render/CinRendererAudio.cpp tests/Engine/Cinema/CinRendererModelTest.cpp
  DEPS eng_fx svc_asset eng_gr eng_scene eng_model eng_audio PkgConfig::VIDEO_KIT
  BENCH_DEPS PkgConfig::ICU)

# The video kit's fuzz target and benchmark make their videos with the
# tests' encoder.
foreach(target fuzz_VideoKitFuzz eng_cinema_bench)
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/Engine/Video/VideoTestEncode.cpp)
  endif()
endforeach()

# vl2-cinema writes one scene at versions 0, 17 and 36, plays each on the
# null device and prints the camera pose, the bars and the triggers of every
# frame; the library's test runs it and compares the three.
add_executable(vl2-cinema tools/CinemaPlay/CinemaPlayMain.cpp)
target_link_libraries(vl2-cinema PRIVATE eng_cinema test_support)
set_target_properties(vl2-cinema PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
if(TARGET eng_cinema_tests)
  add_dependencies(eng_cinema_tests vl2-cinema)
  target_compile_definitions(eng_cinema_tests PRIVATE VL_CINEMA_TOOL="$<TARGET_FILE:vl2-cinema>"
                                                      VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # A cinema frame is compared with a PNG golden on the GL back end.
  target_link_libraries(eng_cinema_tests PRIVATE PkgConfig::PNG eng_d3d9_gl eng_model_scene)
endif()

# Group finding on the client: the listings of advertised groups.
vl_library(vara_lfg
  ROOTS Vara/Lfg
  DEPS vara_social vara_portal vara_content vara_world)
target_link_libraries(charplay_session PUBLIC vara_lfg)
if(TARGET vara_lfg_tests)
  add_dependencies(vara_lfg_tests vl2-charplay)
  target_compile_definitions(vara_lfg_tests PRIVATE VL_CHARPLAY="$<TARGET_FILE:vl2-charplay>"
                                                    VL_CHARPLAY_SCRIPTS="${CMAKE_SOURCE_DIR}/tools/CharPlay"
                                                    VL_WORLD_GOLDEN="${CMAKE_SOURCE_DIR}/tests/Vara/Lfg/Golden")
endif()

# The login context (the account login, its notifications and the
# remembered login sealed by the user's data protection) and the launcher
# that drives it: the page logic over a view, and its native window.
# The native launcher's tests write its pictures and read their goldens with
# libpng.
vl_library(vara_login
  ROOTS Vara/Login Vara/Launcher
  DEPS vara_game eng_web svc_portal eng_install
  TEST_DEPS PkgConfig::PNG pugixml::pugixml)
if(TARGET vara_login_tests)
  target_compile_definitions(vara_login_tests PRIVATE
                             VL_LAUNCHER_GOLDENS="${CMAKE_SOURCE_DIR}/tests/Vara/Launcher/Goldens")
endif()

# The installer and the executable's self-update: the install actions with
# their undo, the settings the install records, the desktop entries, the
# folder checks, the disc install copy, and the signed replacement of the
# running executable.
vl_library(eng_install
  ROOTS Engine/Install Engine/Patch
  DEPS client_runtime)

# Audio engine: the audio context and its thread, message queues, property
# sets, the platform layer, the sound-output device (its own mixer over SDL2
# audio, with a null sink), the audio scripts with their metasounds, the
# emitters with their scans and the reverb.
# Codecs: libvorbisfile (Ogg Vorbis) and libmpg123 (MP3). The tests and
# benchmarks also use LAME (MP3 encoding and hip decoding), libvorbisenc,
# stb_vorbis, libsamplerate and OpenAL Soft as oracles and baselines.
pkg_check_modules(AU_CODECS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg libmpg123)
pkg_check_modules(AU_ORACLES REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg samplerate openal)
find_library(AU_LAME mp3lame REQUIRED)
find_library(AU_STB stb REQUIRED)
vl_library(eng_audio
  ROOTS Engine/Audio
  DEPS client_runtime eng_model PkgConfig::AU_CODECS PkgConfig::SDL2
  TEST_DEPS PkgConfig::AU_ORACLES ${AU_LAME} ${AU_STB} ZLIB::ZLIB
  BENCH_DEPS PkgConfig::AU_ORACLES ${AU_LAME} ${AU_STB} GTest::gtest
  SEPARATE tests/Engine/Audio/AuMessageTest.cpp tests/Engine/Audio/AuPeerTest.cpp
           tests/Engine/Audio/AuUtilTest.cpp)
# The render path runs for every voice every 10 ms: it is built optimised even
# where the rest of the tree is not.
set_source_files_properties(${CMAKE_SOURCE_DIR}/Engine/Audio/Mix/AuMixRender.cpp
                            ${CMAKE_SOURCE_DIR}/Engine/Audio/Mix/AuMixDsp.cpp PROPERTIES COMPILE_OPTIONS -O2)
if(TARGET eng_audio_bench)
  # The benchmarks encode their inputs and write their files with the tests' helpers.
  target_sources(eng_audio_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuTestSupport.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuVorbisEncode.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuPackFiles.cpp)
endif()
if(TARGET fuzz_AuCodecFuzz)
  # The codec target encodes its seeds with the tests' helpers.
  target_sources(fuzz_AuCodecFuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuTestSupport.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/Engine/Audio/AuVorbisEncode.cpp)
  target_link_libraries(fuzz_AuCodecFuzz PRIVATE PkgConfig::AU_ORACLES ${AU_LAME} ${AU_STB} GTest::gtest)
endif()
if(TARGET fuzz_DyeSessionFuzz)
  # The dye session runs in the dye tests' world: the character client over
  # a local connection with a written content set.
  target_link_libraries(fuzz_DyeSessionFuzz PRIVATE test_support GTest::gtest)
endif()
if(TARGET fuzz_AsBuffSkillFuzz)
  # The buff skill target's seeds are the buff skills the content server writes.
  target_sources(fuzz_AsBuffSkillFuzz PRIVATE ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetItems.cpp
                                              ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetTraits.cpp)
endif()
if(TARGET fuzz_HintContentFuzz)
  # The hint record target's seeds are the hints the content server writes.
  target_sources(fuzz_HintContentFuzz PRIVATE ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetHints.cpp)
endif()
# The audio demo: generated tones to a device or to a WAV file; with --bank a
# settings and bank set it encodes itself (libvorbisenc, a tool-only link,
# through the tests' encoder); with --script a script on an emitter that
# passes behind a wall.
add_executable(AuDemo tools/AuDemo/AuDemo.cpp tools/AuDemo/AuDemoBank.cpp tools/AuDemo/AuDemoScript.cpp
                      tools/AuDemo/AuDemoTone.cpp tests/Engine/Audio/AuVorbisEncode.cpp)
target_link_libraries(AuDemo PRIVATE eng_audio PkgConfig::AU_ORACLES)

# Uncommitted stand-ins a developer keeps while a dependency is still being
# written elsewhere: local/ is ignored by git and never exists in CI.
file(GLOB VL_LOCAL_STUBS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/local/*.cpp)
if(VL_LOCAL_STUBS)
  message(WARNING "Building with local stand-ins: ${VL_LOCAL_STUBS}")
  target_sources(core PRIVATE ${VL_LOCAL_STUBS})
endif()
