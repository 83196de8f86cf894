// The dynamic prop client context and the handlers of module 16.

#include "Vara/World/DynamicProp/DpContext.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/World/Account/AcctContext.h"

namespace DynamicProp {

namespace {

// Keeps the server's props in one of two lists that share a single record pool: before the map is
// loaded they wait in m_deferred, afterwards they stand in m_props and in the world. OnMapLoaded
// moves the waiting ones over, and Reset empties both lists and the pool. The handlers below check
// a message, copy it into plain arrays and pass it to AddProps or RemoveProps of the thread's
// context. Both lists hold bare pointers into the pool, so a record must leave its list before it
// is released.
IWorld* s_world = nullptr;

// Asked anew on each call, so the flag may come on while props are already held; Reset allows for
// that.
bool PropsOff() { return AccountCliTestConfigFlag(ACCOUNT_FLAG_NO_DYNAMIC_PROPS); }

bool Finite(const Coord3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Shared by every context. Collider and model handles belong to the world that made them, so
// change it only while no prop is in the world.
void CContext::SetWorld(IWorld* world) { s_world = world; }

// Reset runs here while s_world can still take back colliders and models; the pool's own
// destructor passes no world.
CContext::~CContext() {
    Reset();
    ASSERTMSG(m_props.Count() == 0, "m_count == 0");
}

// Finds only props that are in the world; one still waiting for the map is found by FindDeferred.
CRecord* CContext::FindProp(uint32_t propId) const {
    CRecord* const* prop = m_props.Get(propId);
    return prop ? *prop : nullptr;
}

// The first deferred record whose id is not below the id.
unsigned CContext::DeferredPlace(uint32_t propId) const {
    // Plain lower bound. With waiting ids 3, 5, 5, 9 the place of 5 is 1, that of 6 is 3, and that
    // of 10 is 4, the count; callers must therefore test the result before they index with it.
    unsigned low = 0, high = m_deferred.Count();
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        if (m_deferred[mid]->GetId() < propId)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Of a repeated id this gives the record received first, as the place found is the start of the
// run.
CRecord* CContext::FindDeferred(uint32_t propId) const {
    const unsigned at = DeferredPlace(propId);
    return at < m_deferred.Count() && m_deferred[at]->GetId() == propId ? m_deferred[at] : nullptr;
}

void CContext::AddProps(const PropDesc* props, unsigned count) {
    if (PropsOff())
        return;
    for (unsigned i = 0; i < count; ++i) {
        const PropDesc& desc = props[i];
        // A refused entry is skipped and the rest of the message still counts. Refusing
        // PROP_ID_NONE also keeps propId + 1 below from wrapping to 0.
        if (!DATA_CHECK_OK(desc.propId != PROP_ID_NONE, "propId != MAX_UNSIGNED") ||
            !DATA_CHECK_OK(std::isfinite(desc.scale) && Finite(desc.position) && Finite(desc.rotation),
                           "dynamic prop %u: scale, position and rotation finite", desc.propId))
            continue;
        // Tested before Allocate, so that a refused prop takes no record from the pool. The limit
        // holds only for waiting props.
        if (!m_loaded && !DATA_CHECK_OK(m_deferred.Count() < DEFERRED_MAX, "m_deferredProps.Count() < %u",
                                        DEFERRED_MAX))
            continue;
        CRecord* record = m_pool.Allocate();
        ASSERTMSG(record && record->IsInitialized() && record->IsCleared(), "newRecord");
        record->Set(desc);
        if (m_loaded) {
            AddProp(record);
            continue;
        }
        // The check only reports a repeated id; the record is inserted either way. With 3, 5, 9
        // waiting, a second 5 asks for the place of 6, which is 2, and lands behind the first.
        DATA_CHECK_OK(!FindDeferred(desc.propId), "m_deferredProps.Find(newRecord->GetId()) == nullptr");
        // After any of the same id, so that the order received holds among them.
        m_deferred.InsertAt(DeferredPlace(desc.propId + 1)) = record;  // the id is below 0xFFFFFFFF
    }
}

void CContext::AddProp(CRecord* prop) {
    ASSERTMSG(prop && prop->IsInitialized() && !prop->IsCleared() && !prop->AddedToWorld(), "prop");
    ASSERTMSG(m_loaded, "m_flags.TestBits(FLAG_LOADED)");
    // A repeated id: the new prop takes the id; the one before stays in the
    // world, no longer reachable by id, until the next reset.
    DATA_CHECK_OK(!m_props.Get(prop->GetId()), "!m_props.Contains(prop->GetId())");
    prop->AddToWorld(s_world);
    m_props.Add(prop->GetId(), prop);
}

// Ids that are not found are passed over without a report.
void CContext::RemoveProps(const uint32_t* ids, unsigned count) {
    if (PropsOff())
        return;
    for (unsigned i = 0; i < count; ++i) {
        if (m_loaded) {
            CRecord* prop = FindProp(ids[i]);
            if (!prop)
                continue;
            ASSERTMSG(prop->AddedToWorld(), "prop->AddedToWorld()");
            // Out of the dictionary first: Release clears the record, and its slot may go to
            // another prop at the next Allocate.
            m_props.Remove(ids[i]);
            m_pool.Release(prop, s_world);
            continue;
        }
        const unsigned at = DeferredPlace(ids[i]);
        if (at >= m_deferred.Count() || m_deferred[at]->GetId() != ids[i])
            continue;
        CRecord* deferred = m_deferred[at];
        ASSERTMSG(!deferred->AddedToWorld(), "!deferredProp->AddedToWorld()");
        // Must precede Release, which sets the record's id to PROP_ID_NONE; left in the array, it
        // would break the order the binary search relies on.
        m_deferred.RemoveAt(at);
        m_pool.Release(deferred, s_world);
    }
}

void CContext::OnMapLoaded() {
    if (PropsOff() || m_loaded)
        return;
    // Set before the loop because AddProp asserts it. AddProp leaves m_deferred alone, so the
    // array can be walked meanwhile.
    m_loaded = true;
    for (CRecord* record : m_deferred)
        AddProp(record);
    // Drops the pointers only; the records live on in the pool and are now reached through
    // m_props.
    m_deferred.Free();
}

void CContext::Reset() {
    // Even with props switched off the work is done if a map is loaded or props wait, so that
    // props taken in before the flag came on are still removed.
    if (PropsOff() && !m_loaded && !m_deferred.Count())
        return;
    m_loaded = false;
    m_props.Clear();
    m_deferred.Free();
    // Last, since it frees the records both lists point to. It needs the world to destroy their
    // colliders and release their models.
    m_pool.Destroy(s_world);
}

void CContext::Advance(uint32_t) {
    Coord3f camera;
    // The camera is asked for last, after s_world is known not to be null; without a camera
    // neither views nor highlights are updated this frame.
    if (PropsOff() || !m_loaded || !s_world || !s_world->GetCameraPosition(&camera))
        return;
    for (auto& entry : m_props) {
        CRecord* prop = entry.value;
        // A prop whose model did not load has only its collider, and UpdateHighlight asserts a
        // model.
        if (!prop->GetModel())
            continue;
        s_world->UpdateModelView(prop->GetModel(), camera);
        prop->UpdateHighlight(s_world);
    }
}

// Bits set on a waiting prop stay in its record and show as a highlight in the first Advance after
// it has entered the world with a model.
void CContext::SetPropStateBits(uint32_t propId, uint8_t bits) {
    if (PropsOff())
        return;
    if (CRecord* prop = m_loaded ? FindProp(propId) : FindDeferred(propId))
        prop->SetStateBits(bits);
}

void CContext::ClearPropStateBits(uint32_t propId, uint8_t bits) {
    if (PropsOff())
        return;
    if (CRecord* prop = m_loaded ? FindProp(propId) : FindDeferred(propId))
        prop->ClearStateBits(bits);
}

bool CContext::FindPropsInRadius(const Coord3f& p, float r, TArray<uint32_t>* out) {
    if (PropsOff())
        return false;
    // No world is not a refusal: the answer is true with nothing appended. False is kept for props
    // being switched off.
    if (!s_world)
        return true;
    TArray<CRecord*> found;
    // A cube, not a sphere: with p = (10, 0, 0) and r = 2 it spans 8 to 12 in x and -2 to 2 in y
    // and z, so a prop near a corner can lie farther away than r.
    s_world->QueryBox({p.x - r, p.y - r, p.z - r}, {p.x + r, p.y + r, p.z + r}, &found);
    for (const CRecord* record : found)
        if (record && record->GetCollider())
            out->Add(record->GetId());
    return true;
}

}  // namespace DynamicProp

namespace {

DynamicPropReceivedSink s_propSink = nullptr;

// Text beyond 255 characters is cut off. The line lives on this stack frame, so a sink that wants
// to keep it must copy it. The attribute lets the compiler check the arguments against the format.
[[gnu::format(printf, 1, 2)]] void PropSay(const char* format, ...) {
    if (!s_propSink)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s_propSink(line);
}

void RecvProp573(const void* record) {
    const auto* msg = static_cast<const DynamicPropMsg573*>(record);
    DynamicProp::CContext* context = DynamicPropClientContext();
    // A null array is accepted only with a count of zero, when the loop below never reads it.
    if (!WLD_MSG_CHECK(context, msg->msgId, "DynamicPropClientContext()") ||
        !WLD_MSG_CHECK(msg->entries || !msg->count, msg->msgId, "message.entries"))
        return;
    DynamicProp::PropDesc props[DYNAMIC_PROP_ADD_MAX];
    // Bounds the copy to the local array, whatever count the message carries.
    const unsigned count = msg->count < DYNAMIC_PROP_ADD_MAX ? msg->count : DYNAMIC_PROP_ADD_MAX;
    for (unsigned i = 0; i < count; ++i) {
        const DynamicPropMsgEntry& e = msg->entries[i];
        props[i] = {e.propId,
                    e.modelFileId,
                    e.animationFileId,
                    e.collisionFlags,
                    WldMsgFloat(e.scale),
                    e.permutation,
                    e.animation,
                    {WldMsgFloat(e.position[0]), WldMsgFloat(e.position[1]), WldMsgFloat(e.position[2])},
                    {WldMsgFloat(e.rotation[0]), WldMsgFloat(e.rotation[1]), WldMsgFloat(e.rotation[2])}};
        PropSay("dynamic prop 573: prop %u, model %u at (%.1f, %.1f, %.1f), %s", e.propId, e.modelFileId,
                static_cast<double>(props[i].position.x), static_cast<double>(props[i].position.y),
                static_cast<double>(props[i].position.z), context->IsLoaded() ? "into the world" : "waits for the map");
    }
    context->AddProps(props, count);
}

void RecvProp574(const void* record) {
    const auto* msg = static_cast<const DynamicPropMsg574*>(record);
    DynamicProp::CContext* context = DynamicPropClientContext();
    if (!WLD_MSG_CHECK(context, msg->msgId, "DynamicPropClientContext()") ||
        !WLD_MSG_CHECK(msg->ids || !msg->count, msg->msgId, "message.ids"))
        return;
    uint32_t ids[DYNAMIC_PROP_REMOVE_MAX];
    const unsigned count = msg->count < DYNAMIC_PROP_REMOVE_MAX ? msg->count : DYNAMIC_PROP_REMOVE_MAX;
    for (unsigned i = 0; i < count; ++i)
        ids[i] = msg->ids[i].id;
    // Said before the removal, so the two counts are those from before it; count is the number of
    // ids asked for, found or not.
    PropSay("dynamic prop 574: %u prop%s removed (%u in the world, %u waiting before)", count, count == 1 ? "" : "s",
            context->PropCount(), context->DeferredCount());
    context->RemoveProps(ids, count);
}

constexpr MsgFieldDef DP_VP = MsgField(MP_DWORD_PACKED);
constexpr MsgFieldDef DP_F = MsgField(MP_DWORD);
constexpr MsgFieldDef DP_Q = MsgField(MP_QWORD);
// The order and widths must follow DynamicPropMsgEntry: four packed dwords (16 bytes), the scale
// (4), two qwords (16) and six floats (24) make the 60 bytes its static_assert demands.
constinit MsgFieldDef s_propEntry[] = {DP_VP, DP_VP, DP_VP, DP_VP, DP_F, DP_Q, DP_Q,
                                       DP_F,  DP_F,  DP_F,  DP_F,  DP_F, DP_F, MsgEnd()};
constinit MsgFieldDef s_propDef573[] = {MsgId(573), MsgField(MP_ARRAY_VAR_SMALL, DYNAMIC_PROP_ADD_MAX, s_propEntry),
                                        MsgEnd()};
constinit MsgFieldDef s_propId[] = {DP_VP, MsgEnd()};
constinit MsgFieldDef s_propDef574[] = {MsgId(574), MsgField(MP_ARRAY_VAR_LARGE, DYNAMIC_PROP_REMOVE_MAX, s_propId),
                                        MsgEnd()};

constexpr WldMsgEntry DYNAMIC_PROP_MESSAGES[] = {
    {573, s_propDef573, sizeof(DynamicPropMsg573), &RecvProp573},
    {574, s_propDef574, sizeof(DynamicPropMsg574), &RecvProp574},
};

}  // namespace

void DynamicPropSetReceivedSink(DynamicPropReceivedSink sink) { s_propSink = sink; }

void DynamicPropCliContextStartup() { CDynamicPropSlot::Register(); }

// The 2 is the number of entries in DYNAMIC_PROP_MESSAGES and must grow with the table.
void DynamicPropCliMsgStartup() { WldMsgRegister(DYNAMIC_PROP_MSG_MODULE, DYNAMIC_PROP_MESSAGES, 2); }
