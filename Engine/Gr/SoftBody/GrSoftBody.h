#pragma once
// Soft bodies of model files as the renderer sees them: geometry copied once
// at creation and handed out unchanged whenever the device draws it. A soft
// body is a counted holder (counted on the model runtime's thread only) of
// one dynaset (counted from any thread). The object lives while either count
// is above zero: the holder's references together hold one reference of the
// dynaset, so a device still drawing the dynaset keeps it alive after the
// model runtime let go of both.

#include <cstdint>

class GrDynaset;
class GrSoftBody;

// A soft body with one holder and one dynaset reference, or null (logged)
// when the data do not hold together: a format without float positions, a
// count past 16-bit indices, an index past the vertices, a null array.
// boneSlots are the skeleton slots of the geometry's groups.
GrSoftBody* GrSoftBodyCreate(uint32_t vertexCount, uint32_t format, const void* vertices, uint32_t indexCount,
                             const uint16_t* indices, uint32_t boneCount, const uint32_t* boneSlots, uint32_t value);
void GrSoftBodyAddRef(GrSoftBody* softBody);
// Asserts "m_refCount.count".
void GrSoftBodyRelease(GrSoftBody* softBody);
uint32_t GrSoftBodyGetRefCount(GrSoftBody* softBody);
GrDynaset* GrSoftBodyGetDynaset(GrSoftBody* softBody);
// Drops one dynaset reference (asserts "m_refCount").
void GrSoftBodyReleaseDynaset(GrSoftBody* softBody);
// The holder's float (always 0) and the creation value.
float GrSoftBodyGetFloat(GrSoftBody* softBody);
uint32_t GrSoftBodyGetValue(GrSoftBody* softBody);
