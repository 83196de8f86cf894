// The frame table, the class chain and message delivery, notifications and
// broadcast subscriptions.

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Frame/FrameInt.h"

namespace {

// A slot between a frame's destruction and the next update.
Frame* const RELEASED = reinterpret_cast<Frame*>(~uintptr_t{0});

struct FrameSubscription {
    FrameSubscription() { list.SetLinkOffset(offsetof(FrameSubscriber, idLink)); }
    TList<FrameSubscriber> list;
};

// A frame's slot holds its user data beside it: a sort handler reads the
// user data of two frames for every comparison, from this array rather than
// from two frames scattered through memory.
struct FrameTableSlot {
    Frame* frame;
    void* userData;
};

TArray<FrameTableSlot> s_table;
TArray<uint32_t> s_free;      // reused last in, first out
TArray<uint32_t> s_released;  // ids freed at the next update
unsigned s_liveCount;
TArray<FrameProc> s_procs;    // sorted by address
TDictionary<uint32_t, FrameSubscription*> s_subscriptions;
// Broadcasts ask for the same few messages every frame (the update above
// all, and some that nobody subscribed to): the answers found last, by the
// message's low bits, in front of the dictionary. A record lives until
// FrameTableReset, which empties these too; the first subscription to a
// message writes its new record here, over a kept "nobody".
constexpr uint32_t RECENT_SUBSCRIPTIONS = 16;
struct RecentSubscription {
    uint32_t msgId;
    bool known;
    FrameSubscription* record;  // null: nobody subscribed
};
RecentSubscription s_recentSubscriptions[RECENT_SUBSCRIPTIONS];
// A subscriber node lives as long as its frame's subscription: frames made
// by the many (floaters, list rows) take one each and give it back when
// they go.
constinit TSpareList<FrameSubscriber> s_subscriberPool("FrameSubscriber");

RecentSubscription& RecentSlot(uint32_t msgId) { return s_recentSubscriptions[msgId % RECENT_SUBSCRIPTIONS]; }

FrameSubscription* FindSubscription(uint32_t msgId) {
    RecentSubscription& recent = RecentSlot(msgId);
    if (recent.known && recent.msgId == msgId)
        return recent.record;
    FrameSubscription** record = s_subscriptions.Get(msgId);
    recent = RecentSubscription{msgId, true, record ? *record : nullptr};
    return recent.record;
}

uintptr_t ProcKey(FrameProc proc) { return reinterpret_cast<uintptr_t>(proc); }

unsigned ProcLowerBound(FrameProc proc) {
    unsigned lo = 0, hi = s_procs.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (ProcKey(s_procs[mid]) < ProcKey(proc))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

FrameMsgHeader ClassHeader(uint32_t msgId) { return FrameMsgHeader{0, msgId, nullptr, 0, 0, 0}; }

void RegisterProc(FrameProc proc) {
    const unsigned at = ProcLowerBound(proc);
    if (at < s_procs.Count() && s_procs[at] == proc)
        return;
    s_procs.InsertAt(at) = proc;
    const FrameMsgHeader hdr = ClassHeader(FRAME_MSG_CLASS_REGISTER);
    proc(&hdr, nullptr, nullptr);
}

void ReleaseProcs() {
    TArray<FrameProc> procs = std::move(s_procs);
    const FrameMsgHeader hdr = ClassHeader(FRAME_MSG_CLASS_RELEASE);
    for (unsigned i = procs.Count(); i-- > 0;)
        procs[i](&hdr, nullptr, nullptr);
}

FrameSubscriber* FindSubscriber(Frame* frame, uint32_t msgId) {
    for (FrameSubscriber* node = frame->subscriptions.Head(); node; node = frame->subscriptions.Next(node))
        if (node->msgId == msgId)
            return node;
    return nullptr;
}

}  // namespace

// ---- frame table ----

Frame* FrameFromIdOrNull(uint32_t frameId) {
    if (frameId >= s_table.Count())
        return nullptr;
    Frame* frame = s_table[frameId].frame;
    return frame == RELEASED ? nullptr : frame;
}

void FrameSetUserData(uint32_t frameId, void* data) {
    (void)FrameFromId(frameId);
    s_table[frameId].userData = data;
}

void* FrameGetUserData(uint32_t frameId) {
    if (frameId < s_table.Count()) {
        const FrameTableSlot& slot = s_table.Data()[frameId];
        if (slot.frame && slot.frame != RELEASED)
            return slot.userData;
    }
    ASSERT(frameId);
    ASSERTMSG(false, "Validate(id)");
    return nullptr;
}

bool FrameIsValid(uint32_t frameId) { return FrameFromIdOrNull(frameId) != nullptr; }

Frame* FrameFromId(uint32_t frameId) {
    ASSERT(frameId);
    Frame* frame = FrameFromIdOrNull(frameId);
    ASSERTMSG(frame, "Validate(id)");
    return frame;
}

uint32_t FrameTableAdd(Frame* frame) {
    if (!s_table.Count())
        s_table.Add(FrameTableSlot{nullptr, nullptr});  // 0 is never a frame id
    uint32_t id;
    if (s_free.Count()) {
        id = s_free.Pop();
        s_table[id] = FrameTableSlot{frame, nullptr};
    } else {
        id = s_table.Add(FrameTableSlot{frame, nullptr});
    }
    frame->frameId = id;
    ++s_liveCount;
    return id;
}

void FrameTableRelease(Frame* frame) {
    if (!frame->frameId)
        return;
    s_table[frame->frameId] = FrameTableSlot{RELEASED, nullptr};
    s_released.Add(frame->frameId);
}

void FrameTableFreeReleased() {
    for (uint32_t id : s_released) {
        s_table[id].frame = nullptr;
        s_free.Push(id);
    }
    s_released.Clear();
}

void FrameTableReset() {
    s_table.Free();
    s_free.Free();
    s_released.Free();
    s_liveCount = 0;
    for (auto& entry : s_subscriptions)
        MemDelete(entry.value);
    s_subscriptions.Free();
    for (RecentSubscription& recent : s_recentSubscriptions)
        recent = RecentSubscription{};
}

bool FrameMsgAlive(const Frame* frame) {
    return frame->frameId < s_table.Count() && s_table[frame->frameId].frame == frame;
}

// ---- class chain ----

void FrameMsgSend(Frame* frame, uint32_t msgId, void* in, void* out) { FrameMsgSendInline(frame, msgId, in, out); }

void FrameInitParts(Frame* frame);  // FrameApi.cpp

void FrameMsgBuildClasses(Frame* frame, FrameProc proc, void* createParam) {
    void* createParams[MAX_CLASSES] = {};
    void* param = createParam;
    uint32_t baseFlags = 0;
    const uint32_t parentId = frame->parent ? frame->parent->frameId : 0;
    while (proc) {
        RegisterProc(proc);
        ASSERTMSG(frame->numClasses < MAX_CLASSES, "m_numClasses < MAX_CLASSES");
        createParams[frame->numClasses] = param;
        frame->classes[frame->numClasses++] = FrameClassEntry{proc, nullptr, baseFlags};
        FrameProc baseProc = nullptr;
        uint32_t nextFlags = 0;
        void* baseParam = param;
        FrameClassQuery query{parentId, &frame->styles, param, &baseProc, &nextFlags, &baseParam};
        const FrameMsgHeader hdr = ClassHeader(FRAME_MSG_CLASS_QUERY);
        proc(&hdr, &query, nullptr);
        ASSERTMSG(!(nextFlags & CLASS_FLAG_DISPATCHABLE), "!(baseFlags & CLASS_FLAG_DISPATCHABLE)");
        ASSERTMSG(baseProc != proc, "baseProc != proc");
        proc = baseProc;
        param = baseParam;
        baseFlags = nextFlags;
    }
    const unsigned count = frame->numClasses;
    for (unsigned i = 0; i < count / 2; ++i) {
        std::swap(frame->classes[i], frame->classes[count - 1 - i]);
        std::swap(createParams[i], createParams[count - 1 - i]);
    }
    FrameInitParts(frame);
    for (unsigned i = 0; i < count && FrameMsgAlive(frame); ++i) {
        FrameClassEntry& entry = frame->classes[i];
        const uint32_t flags = entry.flags;
        entry.flags |= CLASS_FLAG_DISPATCHABLE;
        const FrameMsgHeader hdr{frame->frameId, FRAME_MSG_CREATE, &entry.param, frame->styles, flags, 0};
        entry.proc(&hdr, &createParams[i], nullptr);
    }
}

void FrameMsgDestroyClasses(Frame* frame) {
    for (unsigned i = frame->numClasses; i-- > 0;) {
        FrameClassEntry& entry = frame->classes[i];
        if (!entry.proc)
            continue;
        const FrameMsgHeader hdr{frame->frameId, FRAME_MSG_DESTROY, &entry.param, frame->styles,
                                 entry.flags & ~CLASS_FLAG_DISPATCHABLE, 0};
        entry.proc(&hdr, nullptr, nullptr);
        entry.flags &= ~CLASS_FLAG_DISPATCHABLE;
    }
    frame->numClasses = 0;
}

unsigned FrameAddClass(uint32_t frameId, FrameProc proc, uint32_t classFlags) {
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(frame->numClasses < MAX_CLASSES, "m_numClasses < MAX_CLASSES");
    const unsigned index = frame->numClasses++;
    FrameClassEntry& entry = frame->classes[index];
    entry = FrameClassEntry{nullptr, nullptr, 0};
    entry.flags = classFlags | CLASS_FLAG_DISPATCHABLE;
    entry.proc = proc;
    if (proc) {
        RegisterProc(proc);
        void* zero = nullptr;
        const FrameMsgHeader hdr{frame->frameId, FRAME_MSG_CREATE, &entry.param, frame->styles, classFlags, 0};
        proc(&hdr, &zero, nullptr);
        if (FrameMsgAlive(frame))
            frame->classes[index].flags |= CLASS_FLAG_DISPATCHABLE;
    }
    return index;
}

namespace {

// The message goes on to the nearest class below the one that passed it.
[[gnu::noinline]] void FrameMsgPassDown(const FrameMsgHeader* hdr, void* in, void* out) {
    Frame* frame = FrameFromIdOrNull(hdr->frameId);
    if (!frame)
        return;
    ASSERTMSG(hdr->reserved < frame->numClasses, "hdr.reserved < frame->msg.m_numClasses");
    for (unsigned i = hdr->reserved; i-- > 0;) {
        FrameClassEntry& entry = frame->classes[i];
        if (!entry.proc)
            continue;
        FrameMsgHeader next = *hdr;
        next.param = &entry.param;
        next.classFlags = entry.flags;
        next.reserved = i;
        entry.proc(&next, in, out);
        return;
    }
}

}  // namespace

// Most messages a class leaves to the default reach it from the chain's
// first class, which has none below it: that answer comes first and costs
// no more than the test.
void FrameDefaultProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->reserved || !hdr->frameId || hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY)
        return;
    FrameMsgPassDown(hdr, in, out);
}

bool FrameHasClass(uint32_t frameId, FrameProc proc) {
    const Frame* frame = FrameFromId(frameId);
    for (unsigned i = 0; i < frame->numClasses; ++i)
        if (frame->classes[i].proc == proc)
            return true;
    return false;
}

// ---- notifications ----

void FrameMsgNotify(Frame* frame, uint32_t notifyId, uint32_t value, void* data) {
    if (!frame->parent)
        return;
    FrameNotifyRecord record{frame->frameId, frame->childCode, notifyId, value, data, 0};
    FrameMsgSend(frame, FRAME_MSG_NOTIFY_SELF, &record, &record.handled);
    if (!FrameMsgAlive(frame) || record.handled)
        return;
    FrameMsgSend(frame->parent, FRAME_MSG_NOTIFY, &record, nullptr);
}

// ---- subscriptions ----

void FrameSubscribeMsg(uint32_t frameId, uint32_t msgId) {
    Frame* frame = FrameFromId(frameId);
    if (FindSubscriber(frame, msgId))
        return;
    // Frames made by the many (floaters, list rows) subscribe to the same
    // message one after another: its record is the recent one.
    FrameSubscription* record = FindSubscription(msgId);
    if (!record) {
        record = MemNew<FrameSubscription>(MemCategoryGetUI());
        s_subscriptions[msgId] = record;
        RecentSlot(msgId) = RecentSubscription{msgId, true, record};
    }
    FrameSubscriber* node = s_subscriberPool.New();
    node->frame = frame;
    node->msgId = msgId;
    record->list.InsertTail(node);
    frame->subscriptions.InsertTail(node);
}

void FrameUnsubscribeMsg(uint32_t frameId, uint32_t msgId) {
    s_subscriberPool.Delete(FindSubscriber(FrameFromId(frameId), msgId));
}

void FrameMsgBroadcast(uint32_t msgId, void* in, void* out) {
    FrameSubscription* record = FindSubscription(msgId);
    if (!record || record->list.IsEmpty())
        return;
    TList<FrameSubscriber>& list = record->list;
    ASSERTMSG(msgId != FRAME_MSG_CREATE, "msgId != FRAME_MSG_CREATE");
    ASSERTMSG(msgId != FRAME_MSG_DESTROY, "msgId != FRAME_MSG_DESTROY");
    // A lone subscriber is where the walk below would put it back: it is
    // sent the message where it stands. What its handler subscribes comes
    // after it and is not sent this one; what it unsubscribes is gone.
    if (FrameSubscriber* only = list.Head(); only == list.Tail()) {
        ASSERTMSG(only->msgId == msgId, "node->id == GetValue()");
        FrameMsgSend(only->frame, msgId, in, out);
        return;
    }
    TList<FrameSubscriber> pending(list.LinkOffset());
    pending.LinkRange(&list, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    while (FrameSubscriber* node = list.MoveHeadToTail(&pending)) {
        ASSERTMSG(node->msgId == msgId, "node->id == GetValue()");
        FrameMsgSend(node->frame, msgId, in, out);
    }
}

void FrameMsgRelease(Frame* frame) {
    FrameTableRelease(frame);
    while (FrameSubscriber* node = frame->subscriptions.Head())
        s_subscriberPool.Delete(node);
    ASSERT(s_liveCount);
    if (--s_liveCount == 0)
        ReleaseProcs();
}
