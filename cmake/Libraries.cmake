# The layer groups, lowest first. A library may use only the ones above it here.

# Core platform layer: memory, strings, containers, threads, files, sockets,
# errors and crash reports, the support library.
vl_library(core
  ROOTS Core Engine/Error
  DEPS Threads::Threads ${CMAKE_DL_LIBS})
