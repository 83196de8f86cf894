# The layer groups, lowest first. A library may use only the ones above it here.

# Core platform layer: memory, strings, containers, threads, files, sockets,
# errors and crash reports, the support library. The listener list, Base64 and
# the hashes and ciphers sit here too: core code itself needs them.
vl_library(core
  ROOTS Core Engine/Error Services/TagList Services/Base64 Services/Crypt
  DEPS Threads::Threads ${CMAKE_DL_LIBS})

# Uncommitted stand-ins a developer keeps while a dependency is still being
# written elsewhere: local/ is ignored by git and never exists in CI.
file(GLOB VL_LOCAL_STUBS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/local/*.cpp)
if(VL_LOCAL_STUBS)
  message(WARNING "Building with local stand-ins: ${VL_LOCAL_STUBS}")
  target_sources(core PRIVATE ${VL_LOCAL_STUBS})
endif()
