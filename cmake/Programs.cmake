# The client program. Its main module holds the start-up list.
file(GLOB_RECURSE VL2_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Vara/Main/*.cpp)
add_executable(Vl2 ${VL2_SOURCES})
target_link_libraries(Vl2 PRIVATE core)
