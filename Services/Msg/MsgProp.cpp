// The per-thread message state in the property context.

#include "Services/Msg/MsgProp.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Msg/MsgPack.h"

namespace {

// Destroying this frees the heap's blocks and with them the records unpacked there; the
// connections are plain pointers and are not deleted.
struct MsgProp {
    MsgBlockHeap heap{4096};
    TArray<MsgConn*> msgConns{64};
    MsgHook hook = nullptr;
};

void* CreateProp() { return MemNew<MsgProp>(MemCategoryGetMsg()); }
void DestroyProp(void* object) { MemDelete(static_cast<MsgProp*>(object)); }

// Null when the thread has no property context; a context without the
// message state is an assertion.
MsgProp* GetProp() {
    PropContext* context = PropContextGet();
    if (!context)
        return nullptr;
    // The slot holds an untyped pointer, so the cast relies on CreateProp having filled it.
    auto* prop = static_cast<MsgProp*>(context->slots[PROP_SLOT_MSG]);
    ASSERT(prop);
    return prop;
}

// Runs the hook synchronously on the calling thread, and only the hook set in that thread's own
// context; without a context or a hook the message goes unreported.
void CallHook(uint32_t protocol, uint32_t moduleId, uint32_t msgId, int firstByte, uint32_t bytes,
              uint32_t received) {
    MsgProp* prop = GetProp();
    if (prop && prop->hook)
        prop->hook(protocol, moduleId, msgId, firstByte, bytes, received);
}

}  // namespace

void MsgPropRecvHook(uint32_t protocol, uint32_t moduleId, uint32_t msgId, int firstByte, uint32_t bytes) {
    CallHook(protocol, moduleId, msgId, firstByte, bytes, 1);
}

void MsgPropSendHook(uint32_t protocol, uint32_t moduleId, uint32_t msgId, int firstByte, uint32_t bytes) {
    CallHook(protocol, moduleId, msgId, firstByte, bytes, 0);
}

// Replaces the previous hook; null turns reporting off.
void MsgPropSetHook(MsgHook hook) {
    MsgProp* prop = GetProp();
    ASSERT(prop);
    prop->hook = hook;
}

// The pointer leads into the thread's state and is valid until DestroyProp runs.
MsgBlockHeap* MsgPropGetHeap() {
    MsgProp* prop = GetProp();
    return prop ? &prop->heap : nullptr;
}

void MsgPropSetConn(MsgConn* conn) {
    MsgProp* prop = GetProp();
    ASSERT(prop);
    // Only an empty array is resized, so the entries of other players survive a new connection in
    // entry 0.
    if (!prop->msgConns.Count())
        prop->msgConns.SetCount(1);
    prop->msgConns[0] = conn;
}

MsgConn* MsgPropGetConn() {
    MsgProp* prop = GetProp();
    ASSERT(prop);
    ASSERTMSG(prop->msgConns.Count() && prop->msgConns[0], "prop->msgConns[0]");
    return prop->msgConns.Count() ? prop->msgConns[0] : nullptr;
}

void MsgPropClearConn(MsgConn* conn, uint32_t playerId) {
    MsgProp* prop = GetProp();
    ASSERT(prop);
    ASSERTMSG(playerId < prop->msgConns.Count() && prop->msgConns[playerId] == conn,
              "prop->msgConns[playerId] == msgConn");
    // Empties the entry without shrinking the array, so other players keep their indices. Once
    // entry 0 is cleared, MsgPropGetConn asserts until MsgPropSetConn stores a connection again.
    if (playerId < prop->msgConns.Count())
        prop->msgConns[playerId] = nullptr;
}

void MsgPropStartup() {
    PropRegisterCreator(PROP_SLOT_MSG, &CreateProp);
    PropRegisterDestroyer(PROP_SLOT_MSG, &DestroyProp);
}
