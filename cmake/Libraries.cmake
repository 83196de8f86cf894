# The layer groups, lowest first. A library may use only the ones above it here.

# Core platform layer: memory, strings, containers, threads, files, sockets,
# errors and crash reports, the support library. The listener list, Base64 and
# the hashes and ciphers sit here too: core code itself needs them.
vl_library(core
  ROOTS Core Engine/Error Services/TagList Services/Base64 Services/Crypt
  DEPS Threads::Threads ${CMAKE_DL_LIBS})
