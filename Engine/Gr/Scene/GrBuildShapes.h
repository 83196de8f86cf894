#pragma once
// Ready-to-draw shapes and pictures made from a few numbers: boxes,
// cylinders, spheres and quads (alone or wrapped in a render model with one
// material), flat-coloured materials, the checkerboard, a fixed noise
// picture and the default arrow pointer. Debug geometry, light volumes and
// placeholder art use them. Every builder returns one reference for the
// caller, or null when the request cannot be built.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class GrGeoSet;
class GrMaterial;
class GrTexture;
struct GrModel;

// Box: 26 vertices, 48 indices, position | normal | tangent | bitangent |
// uv (56 bytes each). The corners must be ordered (max >= min per axis).
GrGeoSet* GrBuildBox(const Coord3f* minPoint, const Coord3f* maxPoint);
// Cylinder along z through centre from zRange[0] to zRange[1]: 4 slices + 6
// vertices, 12 slices indices, position | normal | uv. slices >= 3; counts
// that 16-bit indices cannot address are refused (null).
GrGeoSet* GrBuildCylinder(const float centre[2], const float zRange[2], float radius, unsigned slices);
// Sphere of `slices` latitude bands (>= 1) and `rings` longitude segments
// (>= 3): (slices + 1)(rings + 1) vertices; too many for 16-bit indices is
// refused (null).
GrGeoSet* GrBuildSphere(const Coord3f* centre, unsigned slices, float radius, unsigned rings);
// Quad (x0, y0, x1, y1) in the plane z facing -z; texture coordinates 0..1
// when unitTexcoords is 1, otherwise the corners' signs (-1..1).
GrGeoSet* GrBuildQuad(const float rect[4], int unitTexcoords, float z, int category);

// The same shapes as one-submodel render models; the model holds the only
// reference to its geometry.
GrModel* GrBuildBoxModel(const Coord3f* minPoint, const Coord3f* maxPoint, GrMaterial* material);
GrModel* GrBuildCylinderModel(const float centre[2], const float zRange[2], float radius, unsigned slices,
                              GrMaterial* material, uint32_t createFlags);
GrModel* GrBuildSphereModel(const Coord3f* centre, unsigned slices, float radius, unsigned rings,
                            GrMaterial* material);
GrModel* GrBuildQuadModel(const float rect[4], int unitTexcoords, float z, GrMaterial* material);
// A triangle list of the positions (position | normal | uv, each vertex's
// normal the sum of its faces' normals, uv 0) as a one-submodel model;
// null for no triangles or more vertices than 16-bit indices reach.
GrModel* GrBuildMeshModel(const Coord3f* positions, unsigned vertexCount, const uint16_t* indices,
                          unsigned indexCount, GrMaterial* material);

// The colour texture of GrBuildColorTexture made for the device's own
// defaults in the image category (never shared), and the same as a cube
// whose six faces show the colour.
GrTexture* GrBuildColorImageTexture(uint32_t argb, uint32_t textureFlags);
GrTexture* GrBuildColorCubeTexture(uint32_t argb, uint32_t textureFlags);
// A material showing one colour: built-in for opaque colours, otherwise
// one made from the colour texture.
GrMaterial* GrBuildColorMaterial(uint32_t argb, uint32_t materialFlags, uint32_t textureFlags, int category,
                                 uint8_t tag);
// The shared 512 x 512 checkerboard (ARGB 8888, full chain, 16 x 16 texel
// squares at every level); built on first use.
GrTexture* GrBuildCheckerTexture(uint32_t textureFlags, int category);
GrTexture* GrBuildCheckerTextureDefault();
// The default arrow pointer: 32 x 32 DXT1, black outline, white body, the
// rest transparent.
GrTexture* GrBuildArrowCursorTexture();
// A one-level picture of the format and size filled with a fixed random
// sequence, the same at every call; null when the size is empty or too
// large to allocate.
GrTexture* GrBuildNoiseTexture(const uint32_t size[2], uint32_t format);
// Lets go of the shared white, zero and checkerboard textures.
void GrBuildShutdown();
