// The channel registry and the registration calls.

#include "Services/Msg/MsgChannel.h"

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"

// The registry's record for one (protocol, side) pair. Both tables are indexed directly by message
// id, with a null defArray marking a gap. The initial reference is the registry's own and each
// open adds one, so a count of 1 means no connection holds the channel and its tables may still
// change.
struct MsgChannel {
    TLink<MsgChannel> link;
    uint32_t protocol = 0;
    uint32_t side = 0;
    // Changed under the registry lock only.
    uint32_t refCount = 1;
    MsgFloodHooks flood = {};
    // Largest maxSize among the receive definitions; send definitions do not raise it.
    uint32_t maxSize = 0;
    TArray<MsgSendEntry> send{32};
    TArray<MsgRecvEntry> recv{16};

    uint32_t GetRefCount() const { return refCount; }
};

namespace {

// Guards the channel list, the reference counts and the exit flag. The lookups at the end of the
// file do not take it.
constinit CCriticalSection s_lock;
constinit TListDeclare<MsgChannel, offsetof(MsgChannel, link)> s_channels;
constinit bool s_exitRegistered = false;

// The caller holds s_lock. An unregistered channel is no longer found here, even while connections
// still hold it.
MsgChannel* Find(uint32_t protocol, uint32_t side) {
    for (MsgChannel* channel = s_channels.Head(); channel; channel = s_channels.Next(channel)) {
        if (channel->protocol == protocol && channel->side == side)
            return channel;
    }
    return nullptr;
}

// The caller holds s_lock and gets no reference of its own: a new channel's count of 1 belongs to
// the registry.
MsgChannel* FindOrCreate(uint32_t protocol, uint32_t side) {
    MsgChannel* channel = Find(protocol, side);
    if (!channel) {
        // Channels live until the exit list ends them, with or without the
        // module's start-up.
        if (!s_exitRegistered) {
            s_exitRegistered = true;
            StartupRegisterExit(MsgChannelDestroyAll);
        }
        channel = MemNew<MsgChannel>(MemCategoryGetMsg());
        channel->protocol = protocol;
        channel->side = side;
        s_channels.InsertTail(channel);
    }
    return channel;
}

// The caller holds s_lock, so no other thread can open or release the channel between the
// decrement and the delete.
void ReleaseLocked(MsgChannel* channel) {
    ASSERT(channel->refCount);
    if (--channel->refCount)
        return;
    channel->link.Unlink();
    MemDelete(channel);
}

void CheckDefinition(MsgFieldDef* def) {
    ASSERT(def);
    ASSERT(def[0].fieldType == MP_MSGID);
    // Comes before the reads of defSize and maxSize below, which rely on the cached sizes.
    MsgDefCacheSizes(def);
    const uint32_t defSize = def[0].defSize;
    const uint32_t maxSize = def[0].maxSize;
    ASSERT(defSize <= MAX_WORD);
    ASSERT(maxSize <= MAX_WORD);
    ASSERT(maxSize <= MSG_MAX_BUFFER_SIZE);
}

// Grows only, since modules add to the same table in turn: id 40 needs a length of 41, and a later
// id 7 leaves it at 41.
template <class E>
void GrowFor(TArray<E>* table, uint32_t id) {
    if (table->Count() <= id)
        table->SetCount(id + 1);
}

// The first loop brings the table to its final length, so the entry pointers taken in the second
// cannot be moved by growth.
void AddSends(MsgChannel* channel, unsigned count, MsgFieldDef* const* list, uint32_t moduleId) {
    for (unsigned i = 0; i < count; ++i)
        GrowFor(&channel->send, list[i][0].param);
    for (unsigned i = 0; i < count; ++i) {
        MsgSendEntry* ptr = &channel->send[list[i][0].param];
        ASSERT(list[i][0].fieldType == MP_MSGID);
        MsgSendEntry* target = ptr;
        // An id has one sender definition per channel; a repeat, from another module or within the
        // same list, stops here. This relies on entries added by growth starting with a null
        // defArray.
        ASSERT(!target->defArray);
        target->defArray = list[i];
        target->moduleId = moduleId;
        MsgDefCacheSizes(target->defArray);
    }
}

void AddRecvs(MsgChannel* channel, unsigned count, const MsgRecvDef* list, uint32_t moduleId, uint32_t dispatchType) {
    for (unsigned i = 0; i < count; ++i)
        GrowFor(&channel->recv, list[i].defArray[0].param);
    for (unsigned i = 0; i < count; ++i) {
        const MsgRecvDef* ptr = &list[i];
        ASSERT(ptr->dispatch);
        ASSERT(ptr->defArray[0].fieldType == MP_MSGID);
        MsgRecvEntry* target = &channel->recv[ptr->defArray[0].param];
        ASSERT(!target->defArray);
        target->defArray = ptr->defArray;
        target->moduleId = moduleId;
        target->dispatchType = dispatchType;
        target->dispatch = ptr->dispatch;
        MsgDefCacheSizes(target->defArray);
        // A running maximum over all modules' registrations: sizes 40, 200 and 120 leave 200,
        // which MsgChannelOpen reports to each connection.
        if (target->defArray[0].maxSize > channel->maxSize)
            channel->maxSize = target->defArray[0].maxSize;
        ASSERT(target->defArray[0].maxSize <= MSG_MAX_BUFFER_SIZE);
    }
}

// Shared path of the four public registration calls. Definitions are checked before the lock is
// taken and before a channel can be created; a list may be null when its count is 0.
void Register(uint32_t protocol, uint32_t side, unsigned sendCount, MsgFieldDef* const* sendList, unsigned recvCount,
              const MsgRecvDef* recvList, uint32_t moduleId, uint32_t dispatchType) {
    ASSERT(!sendCount || sendList);
    ASSERT(!recvCount || recvList);
    for (unsigned i = 0; i < sendCount; ++i)
        CheckDefinition(sendList[i]);
    for (unsigned i = 0; i < recvCount; ++i)
        CheckDefinition(recvList[i].defArray);
    CCriticalSectionScope scope(s_lock);
    MsgChannel* channel = FindOrCreate(protocol, side);
    // Connections read the tables without the lock and keep entry pointers between reads, so
    // growing a table under an open channel could leave them dangling.
    ASSERT(channel->GetRefCount() == 1);
    AddSends(channel, sendCount, sendList, moduleId);
    AddRecvs(channel, recvCount, recvList, moduleId, dispatchType);
}

}  // namespace

void MsgChannelRegister(uint32_t protocol, uint32_t side, unsigned sendCount, MsgFieldDef* const* sendList,
                        unsigned recvCount, const MsgRecvDef* recvList, uint32_t moduleId) {
    Register(protocol, side, sendCount, sendList, recvCount, recvList, moduleId, 1);
}

void MsgChannelRegisterRecv(uint32_t protocol, uint32_t side, unsigned recvCount, const MsgRecvDef* recvList,
                            uint32_t moduleId) {
    Register(protocol, side, 0, nullptr, recvCount, recvList, moduleId, 1);
}

// Differs from MsgChannelRegister only in the dispatch type stored with each receive entry; send
// entries carry none.
void MsgChannelRegisterRaw(uint32_t protocol, uint32_t side, unsigned sendCount, MsgFieldDef* const* sendList,
                           unsigned recvCount, const MsgRecvDef* recvList, uint32_t moduleId) {
    Register(protocol, side, sendCount, sendList, recvCount, recvList, moduleId, 0);
}

void MsgChannelRegisterRecvRaw(uint32_t protocol, uint32_t side, unsigned recvCount, const MsgRecvDef* recvList,
                               uint32_t moduleId) {
    Register(protocol, side, 0, nullptr, recvCount, recvList, moduleId, 0);
}

// Never creates the channel, so some registration for the pair must come first. A second call
// replaces all three hooks.
void MsgChannelSetFloodHooks(uint32_t protocol, uint32_t side, const MsgFloodHooks& hooks) {
    CCriticalSectionScope scope(s_lock);
    MsgChannel* channel = Find(protocol, side);
    ASSERT(channel);
    ASSERT(channel->GetRefCount() == 1);
    channel->flood = hooks;
}

// Lookup and increment share one lock scope, so the channel cannot be freed between them. Balance
// each non-null result with one MsgChannelRelease.
MsgChannel* MsgChannelOpen(uint32_t protocol, uint32_t side, uint32_t* outMaxSize) {
    ASSERT(outMaxSize);
    CCriticalSectionScope scope(s_lock);
    MsgChannel* channel = Find(protocol, side);
    *outMaxSize = channel ? channel->maxSize : 0;
    if (channel)
        ++channel->refCount;
    return channel;
}

void MsgChannelRelease(MsgChannel* channel) {
    ASSERT(channel);
    CCriticalSectionScope scope(s_lock);
    ReleaseLocked(channel);
}

// Does nothing for an unknown pair. Registering the pair again afterwards builds a new channel,
// while older connections stay on the old one.
void MsgChannelUnregister(uint32_t protocol, uint32_t side) {
    CCriticalSectionScope scope(s_lock);
    if (MsgChannel* channel = Find(protocol, side)) {
        channel->link.Unlink();
        ReleaseLocked(channel);
    }
}

void MsgChannelDestroyAll() {
    CCriticalSectionScope scope(s_lock);
    // Cleared so that a registration after this teardown puts the exit call in place again.
    s_exitRegistered = false;
    while (MsgChannel* channel = s_channels.Head()) {
        // Unlinking here is what ends the loop: a channel still held by a connection survives the
        // release and would otherwise stay at the head.
        channel->link.Unlink();
        ReleaseLocked(channel);
    }
}

// Takes no lock, so the caller must hold a reference to a non-null channel; the entry pointer is
// good only as long as that reference.
const MsgRecvEntry* MsgChannelGetRecv(const MsgChannel* channel, uint32_t msgId) {
    if (msgId >= channel->recv.Count())
        return nullptr;
    const MsgRecvEntry* entry = &channel->recv.Data()[msgId];
    return entry->defArray ? entry : nullptr;
}

const MsgSendEntry* MsgChannelGetSend(const MsgChannel* channel, uint32_t msgId) {
    if (msgId >= channel->send.Count())
        return nullptr;
    const MsgSendEntry* entry = &channel->send.Data()[msgId];
    return entry->defArray ? entry : nullptr;
}

uint32_t MsgChannelGetProtocol(const MsgChannel* channel) { return channel->protocol; }
// Refers into the channel itself, so it must not outlive the caller's reference.
const MsgFloodHooks& MsgChannelGetFloodHooks(const MsgChannel* channel) { return channel->flood; }
unsigned MsgChannelGetRecvCount(const MsgChannel* channel) { return channel->recv.Count(); }
