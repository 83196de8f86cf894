# The client's main module. Everything but the file with main() is the library
# vara_main, so that tests can inspect and run its start-up lists.
vl_claim(Vara/Main)
file(GLOB_RECURSE VARA_MAIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Vara/Main/*.cpp)
list(REMOVE_ITEM VARA_MAIN_SOURCES ${CMAKE_SOURCE_DIR}/Vara/Main/MainExe.cpp)
add_library(vara_main STATIC ${VARA_MAIN_SOURCES})
vl_unity(vara_main)
target_link_libraries(vara_main PUBLIC vara_game vara_gfx vara_net eng_gr eng_scene eng_model_scene eng_model_fx eng_install vara_login vara_portal vara_charcli vara_world vara_social vara_lfg vara_view vara_audio vara_effect vara_ui vara_emblem vara_worldmap vara_cinematic vara_web)

# The game's content set as the content server makes it, for the programs
# that load the generated game in the process.
set(VARA_MAIN_CONTENT_SET_SOURCES
    ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSet.cpp
    ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetGame.cpp
    ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetHints.cpp
    ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetComposite.cpp
    ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetWvw.cpp
    ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetItems.cpp ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetTraits.cpp ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentSetSkills.cpp
    ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenComposite.cpp
    ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenGuild.cpp
    ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenStarter.cpp
    ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenCreateConfig.cpp
    ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenCinematics.cpp
    ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenRewards.cpp)
file(GLOB_RECURSE VARA_MAIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/Vara/Main/*.cpp)
if(VARA_MAIN_TESTS)
  add_executable(vara_main_tests ${VARA_MAIN_TESTS} ${VARA_MAIN_CONTENT_SET_SOURCES}
                 ${CMAKE_SOURCE_DIR}/tests/Engine/Video/VideoTestEncode.cpp)
  # The window tests read the launcher's pixels back through libpng's helpers
  # and close windows as a window manager does, through Xlib, in a file of
  # its own: Xlib's macros stay out of the unity batches.
  target_link_libraries(vara_main_tests PRIVATE vara_main test_support PkgConfig::PNG PkgConfig::X11)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/Vara/Main/MainTestWindowManager.cpp
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  vl_test_program(vara_main_tests)
  target_compile_definitions(vara_main_tests PRIVATE VL2_PROGRAM="$<TARGET_FILE:Vl2>"
                             VL_LAUNCHER_GOLDENS="${CMAKE_SOURCE_DIR}/tests/Vara/Launcher/Goldens"
                             VL2_LOGIN_SERVER="$<TARGET_FILE:vl2-login-server>"
                             VL_RUN_SCRIPT="${CMAKE_SOURCE_DIR}/tools/run.sh"
                             VL_MAPGEN_TOOL="$<TARGET_FILE:vl2-mapgen>" VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             VL_CINEGEN_TOOL="$<TARGET_FILE:vl2-cinegen>"
                             VL_MAIN_GOLDENS="${CMAKE_SOURCE_DIR}/tests/Vara/Main/Golden")
  # The run command's test runs the three programs it starts from this tree;
  # the play's test loads vl2-mapgen's map.
  add_dependencies(vara_main_tests Vl2 vl2-login-server vl2-content-server vl2-mapgen vl2-cinegen)
  # The launcher window's fifty launches on a busy X server, in five parts
  # that mostly wait: one entry runs the parts side by side, each in a
  # process and on a display of its own, with room for a loaded machine.
  set(VARA_MAIN_WINDOW_LOOP Parts/MainLauncherWindowLoopTest)
  # The play roads run the client against the loopback servers, several
  # times over in a suite, each a few seconds on a free machine: room for a
  # loaded one.
  vl_test_shards(vara_main_tests EXCLUDE ${VARA_MAIN_WINDOW_LOOP} TIMEOUT 900)
  add_test(NAME vara_main_tests/${VARA_MAIN_WINDOW_LOOP}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/Support/SideBySide.sh 5 $<TARGET_FILE:vara_main_tests>
                   --gtest_filter=${VARA_MAIN_WINDOW_LOOP}.*)
  set_tests_properties(vara_main_tests/${VARA_MAIN_WINDOW_LOOP} PROPERTIES TIMEOUT 900)
endif()

if(VL_FUZZ)
  file(GLOB VARA_MAIN_FUZZERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/Vara/Main/*.cpp)
  if(VARA_MAIN_FUZZERS)
    vl_fuzz_targets(vara_main ${VARA_MAIN_FUZZERS})
    # The wardrobe target's seed is the starter set vl2-datagen writes.
    target_sources(fuzz_MainWardrobeContentFuzz PRIVATE ${CMAKE_SOURCE_DIR}/tools/DataGen/DataGenStarter.cpp)
  endif()
endif()

# The world frame's pair draws vl2-mapgen's map through the client's own
# render glue.
file(GLOB VARA_MAIN_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/Vara/Main/*.cpp)
if(VARA_MAIN_BENCHES)
  add_executable(vara_main_bench ${VARA_MAIN_BENCHES})
  target_link_libraries(vara_main_bench PRIVATE vara_main bench_support)
  vl_bench_options(vara_main_bench)
  set_property(GLOBAL APPEND PROPERTY VL_BENCH_PROGRAMS vara_main_bench)
  target_compile_definitions(vara_main_bench PRIVATE VL_MAPGEN_TOOL="$<TARGET_FILE:vl2-mapgen>")
  add_dependencies(vara_main_bench vl2-mapgen)
  if(VL_SANITIZE)
    set_target_properties(vara_main_bench PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()
# The doll grid's pairs, a program of their own (one device a process): they
# dress their dolls from the game's content set.
file(GLOB VARA_MAIN_DOLL_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/Vara/Main/Doll/*.cpp)
if(VARA_MAIN_DOLL_BENCHES)
  add_executable(vara_main_doll_bench ${VARA_MAIN_DOLL_BENCHES} ${VARA_MAIN_CONTENT_SET_SOURCES}
                 ${CMAKE_SOURCE_DIR}/tests/Peers/ContentServerPeer.cpp)
  target_link_libraries(vara_main_doll_bench PRIVATE vara_main bench_support)
  vl_bench_options(vara_main_doll_bench)
  set_property(GLOBAL APPEND PROPERTY VL_BENCH_PROGRAMS vara_main_doll_bench)
  target_compile_definitions(vara_main_doll_bench PRIVATE VL_MAPGEN_TOOL="$<TARGET_FILE:vl2-mapgen>")
  add_dependencies(vara_main_doll_bench vl2-mapgen)
  if(VL_SANITIZE)
    set_target_properties(vara_main_doll_bench PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()
# The world frame on the OpenGL back end, a program of its own (one device a process).
file(GLOB VARA_MAIN_GL_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/Vara/Main/Gl/*.cpp)
if(VARA_MAIN_GL_BENCHES)
  add_executable(vara_main_gl_bench ${VARA_MAIN_GL_BENCHES})
  target_link_libraries(vara_main_gl_bench PRIVATE vara_main bench_support)
  vl_bench_options(vara_main_gl_bench)
  set_property(GLOBAL APPEND PROPERTY VL_BENCH_PROGRAMS vara_main_gl_bench)
  target_compile_definitions(vara_main_gl_bench PRIVATE VL_MAPGEN_TOOL="$<TARGET_FILE:vl2-mapgen>")
  add_dependencies(vara_main_gl_bench vl2-mapgen)
  if(VL_SANITIZE)
    set_target_properties(vara_main_gl_bench PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()

# The client program.
add_executable(Vl2 ${CMAKE_SOURCE_DIR}/Vara/Main/MainExe.cpp)
target_link_libraries(Vl2 PRIVATE vara_main)
# The page kit ships beside the program.
add_dependencies(Vl2 vl2-webkit)
# A graphics back end the program does not have is refused at start, never
# replaced by another.
if(TARGET core_tests)
  add_test(NAME Vl2.AnUnknownGraphicsBackEndIsRefused COMMAND Vl2 -gfx vulkan)
  set_tests_properties(Vl2.AnUnknownGraphicsBackEndIsRefused PROPERTIES
    TIMEOUT 60 PASS_REGULAR_EXPRESSION "-gfx takes one of: gl, null"
    ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/Testing/vl2-home;DISPLAY=;WAYLAND_DISPLAY=")
endif()

# The content server of the run command: a generated build served on
# loopback by the tests' content-server peer.
add_executable(vl2-content-server ${CMAKE_SOURCE_DIR}/tools/ContentServer/ContentServerMain.cpp
               ${VARA_MAIN_CONTENT_SET_SOURCES} ${CMAKE_SOURCE_DIR}/tests/Peers/ContentServerPeer.cpp)
target_link_libraries(vl2-content-server PRIVATE vara_main)

# The account service of the run command: the tests' portal and login-server
# peers in one program, for one account whose password it reads from a file.
add_executable(vl2-login-server ${CMAKE_SOURCE_DIR}/tools/LoginServer/LoginServerMain.cpp
               ${CMAKE_SOURCE_DIR}/tests/Peers/PortalPeer.cpp ${CMAKE_SOURCE_DIR}/tests/Peers/StsPeer.cpp
               ${CMAKE_SOURCE_DIR}/tests/Peers/TlsTestPki.cpp ${CMAKE_SOURCE_DIR}/tests/Peers/MsgPeer.cpp
               ${CMAKE_SOURCE_DIR}/tests/Peers/VaraNetPeer.cpp ${CMAKE_SOURCE_DIR}/tests/Peers/VaraCharScript.cpp
               ${CMAKE_SOURCE_DIR}/tests/Peers/VaraGamePeer.cpp ${CMAKE_SOURCE_DIR}/tests/Peers/VaraGamePlayAnswers.cpp
               ${CMAKE_SOURCE_DIR}/tests/Peers/PortalStoreAnswers.cpp ${CMAKE_SOURCE_DIR}/tests/Peers/PortalPvpAnswers.cpp
               ${CMAKE_SOURCE_DIR}/tests/Peers/PortalLadderAnswers.cpp
               ${CMAKE_SOURCE_DIR}/tests/Peers/HttpPeer.cpp)
target_link_libraries(vl2-login-server PRIVATE vara_main svc_portal pugixml::pugixml OpenSSL::SSL OpenSSL::Crypto
                      PkgConfig::LZ4)

# The pre-launcher: everything but the file with main() is the library
# prelauncher, which its tests link. Its skin goes beside the program.
vl_claim(PreLauncher)
file(GLOB_RECURSE PRE_LAUNCHER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/PreLauncher/*.cpp)
list(REMOVE_ITEM PRE_LAUNCHER_SOURCES ${CMAKE_SOURCE_DIR}/PreLauncher/PreLauncherMain.cpp)
add_library(prelauncher STATIC ${PRE_LAUNCHER_SOURCES})
target_link_libraries(prelauncher PUBLIC client_runtime PkgConfig::SDL2)
add_executable(VL2PreLauncher ${CMAKE_SOURCE_DIR}/PreLauncher/PreLauncherMain.cpp)
target_link_libraries(VL2PreLauncher PRIVATE prelauncher)
add_custom_command(TARGET VL2PreLauncher POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:VL2PreLauncher>/preskin
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/PreLauncher/preskin/vl_prelauncher.xml
          $<TARGET_FILE_DIR:VL2PreLauncher>/preskin/vl_prelauncher.xml)

file(GLOB_RECURSE PRE_LAUNCHER_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/PreLauncher/*.cpp)
if(PRE_LAUNCHER_TESTS)
  add_executable(prelauncher_tests ${PRE_LAUNCHER_TESTS})
  target_link_libraries(prelauncher_tests PRIVATE prelauncher test_support)
  vl_test_program(prelauncher_tests)
  target_compile_definitions(prelauncher_tests PRIVATE PRE_LAUNCHER_PROGRAM="$<TARGET_FILE:VL2PreLauncher>"
                             PRE_LAUNCHER_SKIN="${CMAKE_SOURCE_DIR}/PreLauncher/preskin/vl_prelauncher.xml")
  add_dependencies(prelauncher_tests VL2PreLauncher)
  vl_test_shards(prelauncher_tests)
endif()

# The set-up script asks dpkg about all its packages at once.
if(TARGET core_tests)
  add_test(NAME Setup.AllPackagesAreCheckedInOneQuery COMMAND bash ${CMAKE_SOURCE_DIR}/tests/Tools/SetupQueryTest.sh)
  set_tests_properties(Setup.AllPackagesAreCheckedInOneQuery PROPERTIES TIMEOUT 120)
endif()
