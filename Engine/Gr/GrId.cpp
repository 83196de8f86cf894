/*
 * Gives graphics objects their ids from one table per kind and finds them again by kind and id. An
 * object enters a table in its constructor or through IGrIdRegister, and its slot is reused once
 * it is unregistered. Separate bit arrays record which ids have a driver object, and unregistering
 * consults them before it frees the slot. GrIdStartup has to run first, since the tables are
 * shared by all of these calls.
 */
#include "Engine/Gr/GrId.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/Dev/GrDevInt.h"

namespace {

constexpr unsigned ID_GROW = 64;

// One id manager per kind: the object of each id, the freed ids (the most
// recently freed is reused first) and the driver-object marks.
struct IdKindTable {
    TArray<GrIdObject*> refs{ID_GROW};
    TArray<uint32_t> freeList{ID_GROW};
    // One bit per id, 32 to a word: id 70 is bit 6 of word 2.
    TArray<uint32_t> marks{ID_GROW};
};

struct IdTables {
    // Registration takes it exclusively, lookups shared: the render thread
    // and the main thread look ids up side by side.
    CLock lock;
    // The marks are set by the thread that builds a driver object (the
    // render thread for buffers and materials, the main thread for
    // textures), so they have a lock of their own.
    CCriticalSection markLock;
    IdKindTable kinds[DDI_IDS];
};

constinit IdTables* s_tables = nullptr;

IdTables& Tables() {
    ASSERTMSG(s_tables, "GrIdStartup");
    return *s_tables;
}

void Shutdown() {
    MemDelete(s_tables);
    s_tables = nullptr;
}

// The caller holds the lock exclusively. If ids 5 and then 9 were freed, the next object gets 9;
// with none free, the table grows by one.
uint32_t Add(IdKindTable& table, GrIdObject* object) {
    ASSERT(object);
    if (table.freeList.Count()) {
        const uint32_t index = table.freeList.Pop();
        table.refs[index] = object;
        return index;
    }
    return table.refs.Add(object);
}

void Remove(IdKindTable& table, uint32_t index) {
    ASSERT(index < table.refs.Count());
    ASSERT(table.refs[index]);
    // The slot is emptied but kept, because ids are indices and closing the gap would renumber
    // other objects.
    table.refs[index] = nullptr;
    table.freeList.Add(index);
}

GrIdObject* Lookup(const IdKindTable& table, uint32_t index) {
    ASSERT(index < table.refs.Count());
    // Index 0 may be looked up and yields null; any other empty slot asserts.
    ASSERT(!index || table.refs[index]);
    return table.refs[index];
}

void GrowMarks(TArray<uint32_t>& marks, uint32_t id) {
    // The word count has to include the id's own word: id 64 needs 3.
    const uint32_t words = id / 32 + 1;
    if (marks.Count() < words)
        marks.SetCount(words);
}

}  // namespace

void GrIdStartup() {
    // A repeated call keeps the registered objects and does not register Shutdown twice.
    if (s_tables)
        return;
    s_tables = MemNew<IdTables>(MemCategoryGetGr());
    // Index 0 never names an object.
    for (IdKindTable& table : s_tables->kinds)
        table.refs.Add(nullptr);
    StartupRegisterExit(&Shutdown);
}

GrIdObject::GrIdObject(uint32_t kind) : m_type(kind) {
    ASSERT(kind < DDI_IDS);
    IdTables& tables = Tables();
    CLockWriteScope scope(tables.lock);
    m_ddiId = Add(tables.kinds[kind], this);
}

GrIdObject::~GrIdObject() {
    ASSERT((m_ddiId != DDI_INVALID_ID) == (m_type < DDI_IDS));
    // An object that was unregistered earlier, or never registered, has no slot to give back.
    if (m_ddiId != DDI_INVALID_ID)
        IGrIdUnregister(this);
}

void IGrIdRegister(GrIdObject* object, uint32_t kind) {
    ASSERT(object->m_ddiId == DDI_INVALID_ID);
    ASSERT(object->m_type == DDI_IDS);
    ASSERT(kind < DDI_IDS);
    IdTables& tables = Tables();
    {
        CLockWriteScope scope(tables.lock);
        object->m_ddiId = Add(tables.kinds[kind], object);
    }
    object->m_type = kind;
}

void IGrIdUnregister(GrIdObject* object) {
    ASSERT(object->m_ddiId != DDI_INVALID_ID);
    ASSERT(object->m_type < DDI_IDS);
    // Comes before Remove, while the id still belongs to this object. Once the slot is free,
    // another object could take the id and have its own driver object marked, and this call would
    // release that one.
    IGrIdReleaseDdiObject(object->m_type, object->m_ddiId);
    IdTables& tables = Tables();
    {
        CLockWriteScope scope(tables.lock);
        Remove(tables.kinds[object->m_type], object->m_ddiId);
    }
    // Both fields go back to their unregistered values, so the destructor does not unregister
    // again and the object can be registered anew.
    object->m_ddiId = DDI_INVALID_ID;
    object->m_type = DDI_IDS;
}

void IGrIdVisit(uint32_t kind, uint32_t id, void (*visit)(GrIdObject* object, void* context), void* context) {
    ASSERTMSG(kind < DDI_IDS, "type < DDI_IDS");
    IdTables& tables = Tables();
    CLockReadScope scope(tables.lock);
    const IdKindTable& table = tables.kinds[kind];
    // Runs under the shared lock, so visit must not register or unregister objects, which takes
    // the same lock exclusively.
    visit(id < table.refs.Count() ? table.refs[id] : nullptr, context);
}

GrIdObject* IGrIdDeref(uint32_t kind, uint32_t id) {
    ASSERTMSG(kind < DDI_IDS, "type < DDI_IDS");
    IdTables& tables = Tables();
    GrIdObject* ptr;
    {
        CLockReadScope scope(tables.lock);
        ptr = Lookup(tables.kinds[kind], id);
    }
    // The lock is already released here, so it no longer keeps the object registered; the caller
    // needs its own hold on it.
    if (!ptr) {
        LogPrintfA(LOG_ERROR, "Dereferenced id object of type %u is null.\n", kind);
        ASSERT(ptr);
        return nullptr;
    }
    ASSERTMSG(ptr->GetType() == kind, "ptr->m_type == type");
    return ptr;
}

GrIdObject* IGrIdCast(GrIdObject* ptr, uint32_t kind) {
    ASSERT(ptr);
    if (ptr && ptr->GetType() != kind) {
        LogPrintfA(LOG_ERROR, "Unexpected type on id object.  Expected %u, got %u.\n", kind, ptr->GetType());
        ASSERTMSG(ptr->GetType() == kind, "ptr->m_type == type");
    }
    // A mismatch is reported, but the pointer is still returned as it came.
    return ptr;
}

void IGrIdMarkDdiObject(uint32_t kind, uint32_t id) {
    ASSERTMSG(kind < DDI_IDS, "type < DDI_IDS");
    IdTables& tables = Tables();
    CCriticalSectionScope scope(tables.markLock);
    TArray<uint32_t>& marks = tables.kinds[kind].marks;
    GrowMarks(marks, id);
    marks[id / 32] |= 1u << (id % 32);
}

void IGrIdUnmarkDdiObject(uint32_t kind, uint32_t id) {
    ASSERTMSG(kind < DDI_IDS, "type < DDI_IDS");
    IdTables& tables = Tables();
    CCriticalSectionScope scope(tables.markLock);
    TArray<uint32_t>& marks = tables.kinds[kind].marks;
    GrowMarks(marks, id);
    marks[id / 32] &= ~(1u << (id % 32));
}

bool IGrIdIsDdiObjectMarked(uint32_t kind, uint32_t id) {
    ASSERTMSG(kind < DDI_IDS, "type < DDI_IDS");
    IdTables& tables = Tables();
    CCriticalSectionScope scope(tables.markLock);
    const TArray<uint32_t>& marks = tables.kinds[kind].marks;
    // An id past the end of the array reads as unmarked, and the array does not grow for the
    // question.
    return id / 32 < marks.Count() && (marks[id / 32] >> (id % 32) & 1);
}

uint32_t IGrIdGetMarkWordCount(uint32_t kind) {
    ASSERTMSG(kind < DDI_IDS, "type < DDI_IDS");
    IdTables& tables = Tables();
    CCriticalSectionScope scope(tables.markLock);
    return tables.kinds[kind].marks.Count();
}

void IGrIdReleaseDdiObject(uint32_t kind, uint32_t id) {
    ASSERTMSG(kind < DDI_IDS, "type < DDI_IDS");
    IdTables& tables = Tables();
    {
        CCriticalSectionScope scope(tables.markLock);
        TArray<uint32_t>& marks = tables.kinds[kind].marks;
        const uint32_t bit = 1u << (id % 32);
        // The test and the clearing share one hold of the lock, so when two threads release the
        // same mark only one goes on to the device.
        if (id / 32 >= marks.Count() || !(marks[id / 32] & bit))
            return;
        marks[id / 32] &= ~bit;
    }
    // Called after the scope has closed, so the device does not run under markLock.
    IGrDeviceReleaseDdiObject(kind, id);
}

void IGrIdFreeDdiMarks() {
    IdTables& tables = Tables();
    CCriticalSectionScope scope(tables.markLock);
    // The test decrements before the body runs, so the kinds go from DDI_IDS − 1 down to 0 without
    // the unsigned counter being used after it wraps.
    for (unsigned kind = DDI_IDS; kind-- > 0;)
    {
        tables.kinds[kind].marks.Clear();
        tables.kinds[kind].marks.SetAlloc(0);
    }
}
