/*
 * Stores the containers of script handlers and reaches them through checked handles. A scope
 * creates a container, enters it in the handle table and stamps it with the scope's id; the
 * scope's destructor frees everything it created, so containers are not freed one by one. Arrays
 * and tables accept a container only from their own scope, so what they refer to goes away
 * together with them. Dumps follow the handles from value to value down to a depth limit. The
 * handle table, the scope counter and the global scope are shared without a lock, so calls must
 * stay on one thread.
 */
#include "Engine/Audio/AuScriptValue.h"

#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// The generation counts the uses of the slot and starts at 1, so even the first handle has a
// nonzero high half.
struct HandleSlot {
    uint16_t generation = 1;
    CScriptContainer* object = nullptr;
};

// Slots are never removed, only emptied. An emptied slot's index waits in free for reuse, and live
// counts the slots that hold a container.
struct HandleTable {
    TArray<HandleSlot> slots{64};
    TArray<uint16_t> free{64};
    unsigned live = 0;
};

HandleTable& Handles() {
    static HandleTable s_table;
    return s_table;
}

// The first container gets slot 0 at generation 1, handle 0x00010001. Once it is freed, the next
// one to take that slot gets 0x00020001, so the old handle no longer matches. Returns 0 when no
// slot is left.
uint32_t HandleAdd(CScriptContainer* object) {
    HandleTable& t = Handles();
    unsigned index;
    if (t.free.Count()) {
        index = t.free.Top();
        t.free.SetCount(t.free.Count() - 1);
    } else {
        // The low half holds index + 1, so the last usable index is 0xFFFE. One slot more would
        // carry into the generation bits.
        if (t.slots.Count() >= AU_SCRIPT_CONTAINER_MAX)
            return 0;
        index = t.slots.Add(HandleSlot{});
    }
    t.slots[index].object = object;
    ++t.live;
    return (uint32_t{t.slots[index].generation} << 16) | (index + 1);
}

// The handle must be live, as it is not checked here. Only the slot is cleared; the caller deletes
// the container.
void HandleRemove(uint32_t handle) {
    HandleTable& t = Handles();
    const unsigned index = (handle & 0xFFFF) - 1;
    HandleSlot& slot = t.slots[index];
    slot.object = nullptr;
    // A stale handle must never match again: generation 0 is skipped, so a
    // handle is never 0.
    if (++slot.generation == 0)
        slot.generation = 1;
    t.free.Add(static_cast<uint16_t>(index));
    --t.live;
}

// Starts at 1, so the scope id 0 of a container not yet stamped is not that of the first scope.
uint32_t s_nextScope = 1;

void Prefix(TString<char16_t>* out, unsigned level) {
    for (unsigned i = 0; i < level; ++i)
        out->Append(u"    ");
}

// 3 prints as "3", 2.5 as "2.50" and 3000000000 as "3000000000". The limit in the first test
// rounds up to 2147483648 as a float, and the strict comparison keeps the cast to int in range.
void NumberText(float value, TString<char16_t>* out) {
    // Whole numbers print without decimals; one too large for an int keeps
    // its digits through the float format.
    if (std::isfinite(value) && value == std::ceil(value) && std::fabs(value) < 2147483647.0f)
        out->AppendPrintf(u"%d", static_cast<int>(value));
    else if (std::isfinite(value) && value == std::ceil(value))
        out->AppendPrintf(u"%.0f", value);
    else
        out->AppendPrintf(u"%.2f", value);
}

// Numbers and tokens fit any scope. A container handle must be live and of this scope, so a stale
// one is refused too.
bool SameScope(const AuScriptValue& value, uint32_t scope) {
    if (value.kind != AU_VALUE_CONTAINER)
        return true;
    const CScriptContainer* c = AuScriptContainerFind(value.container);
    return c && c->GetScope() == scope;
}

CScriptScope* s_global = nullptr;

}  // namespace

// The low half is checked against the slot count before it is used as an index. An emptied slot
// has already moved to its next generation, and its null object covers a handle that names that
// generation early.
CScriptContainer* AuScriptContainerFind(uint32_t handle) {
    HandleTable& t = Handles();
    const unsigned index = handle & 0xFFFF;
    if (index == 0 || index > t.slots.Count())
        return nullptr;
    const HandleSlot& slot = t.slots[index - 1];
    return slot.generation == (handle >> 16) ? slot.object : nullptr;
}

// The kind is checked before the cast, so the handle of a table gives null here.
CScriptArray* AuScriptArrayFind(uint32_t handle) {
    CScriptContainer* c = AuScriptContainerFind(handle);
    return c && c->GetKind() == AU_CONTAINER_ARRAY ? static_cast<CScriptArray*>(c) : nullptr;
}

CScriptTable* AuScriptTableFind(uint32_t handle) {
    CScriptContainer* c = AuScriptContainerFind(handle);
    return c && c->GetKind() == AU_CONTAINER_TABLE ? static_cast<CScriptTable*>(c) : nullptr;
}

unsigned AuScriptContainerLiveCount() { return Handles().live; }

void AuScriptValueText(const AuScriptValue& value, TString<char16_t>* out, unsigned level) {
    switch (value.kind) {
        case AU_VALUE_NUMBER: NumberText(value.number, out); break;
        case AU_VALUE_TOKEN: {
            char16_t text[16];
            Token64::ToString(text, 16, value.token);
            out->Append(text);
            break;
        }
        // Every kind other than number and token is read as a container handle, and one that finds
        // nothing prints as null.
        default: {
            const CScriptContainer* c = AuScriptContainerFind(value.container);
            if (c)
                c->Dump(out, level);
            else
                out->Append(u"null");
            break;
        }
    }
}

// ---- Containers ----

void CScriptContainer::Dump(TString<char16_t>* out, unsigned level) const {
    // In a dump begun at level 0, a table that holds itself is written at levels 0 to 8, and level
    // 9 ends it with the ellipsis.
    if (level > AU_SCRIPT_DUMP_DEPTH) {
        Prefix(out, level);
        out->Append(u"\u2026\r");
        return;
    }
    DumpBody(out, level);
}

void CScriptArray::Add(const AuScriptValue& value) {
    if (SameScope(value, m_scope))
        m_values.Add(value);
}

// The pointer leads into the array's own storage, so use it before the array changes.
const AuScriptValue* CScriptArray::Get(int index) const {
    return index >= 0 && static_cast<unsigned>(index) < m_values.Count() ? &m_values[static_cast<unsigned>(index)]
                                                                          : nullptr;
}

// Replaces an existing element only. An index at or past the end does not grow the array, and a
// refused value leaves the old one in place.
void CScriptArray::Set(int index, const AuScriptValue& value) {
    if (index >= 0 && static_cast<unsigned>(index) < m_values.Count() && SameScope(value, m_scope))
        m_values[static_cast<unsigned>(index)] = value;
}

bool CScriptArray::Pop(AuScriptValue* out) {
    if (!m_values.Count())
        return false;
    *out = m_values.Top();
    m_values.SetCount(m_values.Count() - 1);
    return true;
}

void CScriptArray::DumpBody(TString<char16_t>* out, unsigned level) const {
    Prefix(out, level);
    out->Append(u"[\r");
    for (const AuScriptValue& v : m_values) {
        Prefix(out, level);
        out->Append(u"    ");
        AuScriptValueText(v, out, level + 1);
        out->Append(u",\r");
    }
    Prefix(out, level);
    out->Append(u"]\r");
}

void CScriptTable::Set(Token64 key, const AuScriptValue& value) {
    if (SameScope(value, m_scope))
        m_table.Add(key.Bits(), value);
}

// The test for the same table must come before Clear, which would otherwise empty the source.
// Container values are copied as handles, so both tables then share the nested containers.
void CScriptTable::Copy(const CScriptTable& from) {
    if (&from == this || from.m_scope != m_scope)
        return;
    m_table.Clear();
    for (unsigned i = 0; i < from.m_table.Capacity(); ++i)
        if (from.m_table.IsUsed(i))
            m_table.Add(from.m_table.At(i).key, from.m_table.At(i).value);
}

// Counts occupied slots in storage order, not in the order keys were added. With slots 1, 4 and 6
// in use, index 1 gives slot 4. Each call scans from the start, and adding or removing keys can
// change which key an index means.
int CScriptTable::SlotOf(unsigned index) const {
    if (index >= m_table.Count())
        return -1;
    for (unsigned i = 0; i < m_table.Capacity(); ++i)
        if (m_table.IsUsed(i) && index-- == 0)
            return static_cast<int>(i);
    return -1;
}

Token64 CScriptTable::KeyAt(unsigned index) const {
    const int slot = SlotOf(index);
    return slot < 0 ? TOKEN64_INVALID : Token64(m_table.At(static_cast<unsigned>(slot)).key);
}

const AuScriptValue* CScriptTable::ValueAt(unsigned index) const {
    const int slot = SlotOf(index);
    return slot < 0 ? nullptr : &m_table.At(static_cast<unsigned>(slot)).value;
}

void CScriptTable::DumpBody(TString<char16_t>* out, unsigned level) const {
    Prefix(out, level);
    out->Append(u"{\r");
    for (unsigned i = 0; i < m_table.Capacity(); ++i) {
        if (!m_table.IsUsed(i))
            continue;
        char16_t key[16];
        Token64::ToString(key, 16, Token64(m_table.At(i).key));
        Prefix(out, level);
        out->AppendPrintf(u"    %s: ", key);
        AuScriptValueText(m_table.At(i).value, out, level + 1);
        out->Append(u",\r");
    }
    Prefix(out, level);
    out->Append(u"}\r");
}

// ---- Scopes ----

CScriptScope::CScriptScope() : m_id(s_nextScope++) {}

// The pointer is fetched before HandleRemove, which clears the slot that holds it. Afterwards no
// handle of this scope finds a container.
CScriptScope::~CScriptScope() {
    for (uint32_t handle : m_owned) {
        CScriptContainer* c = AuScriptContainerFind(handle);
        HandleRemove(handle);
        MemDelete(c);
    }
}

// An object that gets no handle could not be reached by scripts, so it is deleted and null
// returned. Otherwise the handle is recorded in m_owned, from which the destructor frees the
// object.
template <class T>
T* CScriptScope::Create() {
    T* object = MemNew<T>(MemCategoryGetAudio());
    const uint32_t handle = HandleAdd(object);
    if (!handle) {
        MemDelete(object);
        return nullptr;
    }
    object->m_scope = m_id;
    object->m_handle = handle;
    m_owned.Add(handle);
    return object;
}

CScriptArray* CScriptScope::CreateArray() { return Create<CScriptArray>(); }

CScriptTable* CScriptScope::CreateTable() { return Create<CScriptTable>(); }

// The table is remembered by handle. If creation fails nothing is stored, and the next call tries
// again.
CScriptTable* CScriptScope::GetScriptTable() {
    CScriptTable* table = AuScriptTableFind(m_scriptTable);
    if (!table && (table = CreateTable()) != nullptr)
        m_scriptTable = table->GetHandle();
    return table;
}

// A name is only a way to find a container; m_owned decides its lifetime. A stale handle or one
// from another scope is ignored.
void CScriptScope::SetNamed(Token64 name, uint32_t handle) {
    const CScriptContainer* c = AuScriptContainerFind(handle);
    if (c && c->GetScope() == m_id)
        m_named.Add(name.Bits(), handle);
}

// A name that holds a table gives null here, because the kind is checked.
CScriptArray* CScriptScope::GetArrayProperty(Token64 name) {
    const uint32_t* handle = m_named.Get(name.Bits());
    return handle ? AuScriptArrayFind(*handle) : nullptr;
}

CScriptTable* CScriptScope::GetTableProperty(Token64 name) {
    if (!name.IsValid())
        return GetScriptTable();
    const uint32_t* handle = m_named.Get(name.Bits());
    return handle ? AuScriptTableFind(*handle) : nullptr;
}

CScriptScope& AuScriptGlobalScope() {
    if (!s_global)
        s_global = MemNew<CScriptScope>(MemCategoryGetAudio());
    return *s_global;
}

// All global containers go with the scope, and the next use makes a new scope with a new id.
// References from AuScriptGlobalScope must not be kept across this call.
void AuScriptGlobalScopeReset() {
    MemDelete(s_global);
    s_global = nullptr;
}
