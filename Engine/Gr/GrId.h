#pragma once
// Graphics id objects: every resource the front end names to the driver
// interface carries a kind and an id, an index into that kind's table. The
// driver finds the object again by (kind, id), under the tables' shared
// lock, and marks the ids it holds an object of its own for; unregistering a
// marked id records the release-object command at once, so the id can go to
// a new object without confusion. Ids are reused most recently freed first;
// id 0 never names an object.

#include <cstdint>

#include "Engine/Gr/GrHandle.h"

enum DdiIdKind : uint32_t {
    DDI_ID_TEXTURE_SET = 0,
    DDI_ID_DEVICE = 1,
    DDI_ID_DYNASET = 2,
    DDI_ID_MATRIX = 3,
    DDI_ID_GEOSET = 4,
    DDI_ID_5 = 5,  // no object registers this kind
    DDI_ID_VERTEX_BUFFER = 6,
    DDI_ID_LIGHTNING_LIST = 7,
    DDI_ID_LIGHTNING = 8,
    DDI_ID_MODEL = 9,
    DDI_ID_PERF_GRAPH = 10,
    DDI_ID_MATERIAL = 11,
    DDI_ID_MATERIAL_FILE = 12,
    DDI_ID_TEXTURE = 13,
    DDI_IDS = 14,
};

constexpr uint32_t DDI_INVALID_ID = 0xFFFFFFFF;

class GrIdObject : public CGrHandle {
public:
    // DDI_INVALID_ID and DDI_IDS while unregistered.
    uint32_t GetId() const { return m_ddiId; }
    uint32_t GetType() const { return m_type; }

protected:
    // Built unregistered (IGrIdRegister later).
    GrIdObject() = default;
    // Registered under kind at once.
    explicit GrIdObject(uint32_t kind);
    // Checks "(m_ddiId != DDI_INVALID_ID) == (m_type < DDI_IDS)" and
    // unregisters a registered object.
    ~GrIdObject() override;

private:
    friend void IGrIdRegister(GrIdObject* object, uint32_t kind);
    friend void IGrIdUnregister(GrIdObject* object);
    uint32_t m_ddiId = DDI_INVALID_ID;
    uint32_t m_type = DDI_IDS;
};

// Registers an unregistered object (asserts "m_ddiId == DDI_INVALID_ID" and
// "m_type == DDI_IDS").
void IGrIdRegister(GrIdObject* object, uint32_t kind);
// Asserts a registered object; releases the driver's object of the id
// first, then frees the id.
void IGrIdUnregister(GrIdObject* object);
// The object of (kind, id): a null entry logs "Dereferenced id object of
// type %u is null." and asserts "ptr"; another kind asserts "ptr->m_type == type".
GrIdObject* IGrIdDeref(uint32_t kind, uint32_t id);
// Calls visit with the object of (kind, id), or null when the id names none
// (outside the table included), while the tables are held for reading: the
// object cannot be unregistered meanwhile.
void IGrIdVisit(uint32_t kind, uint32_t id, void (*visit)(GrIdObject* object, void* context), void* context);
// The check of an object a caller holds for a kind: asserts "ptr", and a
// mismatch logs "Unexpected type on id object.  Expected %u, got %u." first.
GrIdObject* IGrIdCast(GrIdObject* object, uint32_t kind);

// Driver-object marks: set by the driver when it builds its object for an
// id, cleared when it frees it by itself. The arrays grow to cover the id.
void IGrIdMarkDdiObject(uint32_t kind, uint32_t id);
void IGrIdUnmarkDdiObject(uint32_t kind, uint32_t id);
bool IGrIdIsDdiObjectMarked(uint32_t kind, uint32_t id);
// Words in a kind's mark array (tests).
uint32_t IGrIdGetMarkWordCount(uint32_t kind);
// A marked id loses its mark and the active device records the
// release-object command, submitted at once; an unmarked id does nothing.
void IGrIdReleaseDdiObject(uint32_t kind, uint32_t id);
// Empties every mark array (the device's destruction).
void IGrIdFreeDdiMarks();

// Builds the id tables and registers their teardown; does nothing when
// they exist.
void GrIdStartup();
