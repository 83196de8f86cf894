# The layer groups, lowest first. A library may use only the ones above it here.
# ROOTS are the module folders a library builds; PLANNED lists the ones whose
# first file is not written yet (see cmake/VlLibrary.cmake). Test oracles and
# benchmark baselines are found in cmake/Peers.cmake.

# Core platform layer: memory, strings, containers, threads, files, sockets,
# errors and crash reports, the support library. The listener list, Base64 and
# the hashes and ciphers sit here too: core code itself needs them.
# The support library starts libsodium and hands libuv the program's
# allocator; crash reports and the sampling profiler walk stacks with
# libunwind; the crash dialog, shown by the reporter process, and the clipboard
# speak to the desktop through SDL2.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(UV REQUIRED IMPORTED_TARGET libuv)
pkg_check_modules(UNWIND REQUIRED IMPORTED_TARGET libunwind)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
vl_library(core
  ROOTS Core Engine/Error Services/TagList Services/Base64 Services/Crypt
  DEPS Threads::Threads ${CMAKE_DL_LIBS} PkgConfig::SODIUM PkgConfig::UV PkgConfig::UNWIND PkgConfig::SDL2
  TEST_DEPS OpenSSL::Crypto
  BENCH_DEPS OpenSSL::Crypto
  SEPARATE Core/Platform/Linux/Common/LnxEnv.cpp Core/Platform/Linux/Common/LnxFileSystem.cpp
           Core/Platform/Linux/Exe/Error/ExeError.cpp Core/Platform/Linux/Exe/ExeAddress.cpp
           Core/Platform/Linux/Exe/ExeChange.cpp Core/Platform/Linux/Exe/ExeCrashReport.cpp
           Core/Platform/Linux/Exe/ExeFile.cpp Core/Platform/Linux/Exe/ExeMemSchemeHeap.cpp
           Core/Platform/Linux/Exe/ExeMemSchemeTcMalloc.cpp Core/Platform/Linux/Exe/ExePlatform.cpp
           Core/Platform/Linux/Exe/ExePlatformPerf.cpp Core/Platform/Linux/Exe/ExeSocketListen.cpp
           Core/Platform/Linux/Exe/ExeThread.cpp Core/src/mem/CoreBlockAlloc.cpp
           Engine/Error/Linux/ErrLinuxSettings.cpp Services/TagList/TagList.cpp
           tests/Core/Platform/Common/LogTest.cpp tests/Core/Platform/Common/StartupTest.cpp
           tests/Core/Platform/Linux/Exe/Error/ExeErrorTest.cpp tests/Core/src/types/CoreFormatTest.cpp
           tests/Engine/Error/Linux/ErrLinuxCrashTest.cpp tests/Engine/Error/Linux/ErrLinuxNoHeapTest.cpp
           tests/Services/TagList/TagListTest.cpp)

# General services: job manager, temporary heaps, timers, event dispatcher,
# profiler, XML, JSON, tokens, command line, script machine and the small
# services used across the engine.
vl_library(svc_general
  ROOTS Services/Btree Services/CharClass Services/ChunkedBuffer Services/Clipboard
        Services/Cmd Services/EventDispatcher Services/FloodTimer Services/IdCache
        Services/JobManager Services/Json Services/PerfProfile Services/Random
        Services/RapidXml Services/Script Services/Space Services/SpareList
        Services/StringTable Services/StsInetError Services/TempHeap Services/Timer
        Services/Token Services/TimeParse Services/TokenTable Services/UniqueId
        Services/WorldState Services/Xml
  PLANNED Services/Broadphase Services/Dll Services/HwLighting Services/LaunchExe
          Services/Midi Services/MoppCode Services/Partition Services/RectSheet
  DEPS core
  BENCH_DEPS VlPeer::RapidJSON simdjson::simdjson pugixml::pugixml TBB::tbb
  SEPARATE Services/JobManager/JobManager.cpp Services/Script/ScriptUtil.cpp Services/Space/Space.cpp
           Services/StsInetError/StsInetError.cpp Services/TempHeap/RollingTempHeap.cpp
           Services/Timer/Timer.cpp Services/WorldState/WorldState.cpp
           tests/Services/Cmd/CmdTest.cpp tests/Services/Json/JsonTest.cpp
           tests/Services/TempHeap/TempHeapTest.cpp tests/Services/WorldState/WorldStateTest.cpp
           tests/Services/Xml/XmlTest.cpp tests/Services/Xml/XmlFileTest.cpp tests/Services/Token/TokenTest.cpp)

# The job manager's tests count every heap allocation of the program while a
# steady-state run goes on: the heap's entry points are wrapped there.
if(TARGET svc_general_tests)
  target_link_options(svc_general_tests PRIVATE
                      -Wl,--wrap=malloc -Wl,--wrap=calloc -Wl,--wrap=realloc -Wl,--wrap=posix_memalign)
endif()

# Asset streaming and the data archive: archive container, file layer and file
# ids, compression, checksums, asset loading, downloads, pack files.
vl_library(svc_asset
  ROOTS Services/Archive3 Services/Asset Services/Compress Services/Crc Services/File3
  PLANNED Services/ArchiveAsync Services/ArtCatalog Services/AssetBootstrap
          Services/FileNameTable Services/LoadHandle Services/Packfile Services/SerialLoader
  DEPS svc_general
  TEST_DEPS ZLIB::ZLIB
  BENCH_DEPS ZLIB::ZLIB PkgConfig::LZ4 PkgConfig::ISAL
  SEPARATE tests/Services/File3/FileArchiveTest.cpp)

# Client runtime: the client context thread, events, timers, input, windows,
# dialogs, the product log and small runtime services.
vl_library(client_runtime
  ROOTS Engine/Event Services/Log Services/Path Services/Url Services/DnsName
        Services/ScratchCollection Services/TlsResource Services/TimeEvent
  PLANNED Engine/Window Engine/Dialog Engine/Input Engine/DiagLib Engine/SystemInfo
          Services/MessageBox Services/Transgaming
  DEPS svc_asset
  SEPARATE Services/Log/LogQueue.cpp Services/ScratchCollection/ScContext.cpp
           Services/TimeEvent/TimeEvent.cpp)

# Game layer: start-up parameters, constants with the embedded texts, and the
# language module.
vl_library(vara_game
  ROOTS Vara/Param Vara/Const Vara/Language
  DEPS client_runtime)

# Uncommitted stand-ins a developer keeps while a dependency is still being
# written elsewhere: local/ is ignored by git and never exists in CI.
file(GLOB VL_LOCAL_STUBS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/local/*.cpp)
if(VL_LOCAL_STUBS)
  message(WARNING "Building with local stand-ins: ${VL_LOCAL_STUBS}")
  target_sources(core PRIVATE ${VL_LOCAL_STUBS})
endif()
