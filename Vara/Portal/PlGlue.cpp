// The portal glue: pushed events to network events, model requests to the
// portal client.
#include "Vara/Portal/PlGlue.h"

#include <atomic>
#include <mutex>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Event/Evt.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/Msg/MsgConn.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhLadder.h"
#include "Services/PortalHelpers/PhPresence.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Net/NetCli.h"

namespace {

// Connects two directions of traffic between the portal client and one event context. Pushed
// callbacks arrive at the static listener, are packed into records and leave through Post.
// Requests go out through two stateless senders, which wrap the caller's tag in a counted result
// object, and that object posts the answer under the same tag. The target pointer and the portal
// user id are the shared state, both guarded by s_lock. PlGlueStart must run before anything can
// be delivered, and after PlGlueStop posts are dropped because the target is null.
constexpr uint16_t PRODUCT_CLIENT = 11;
constexpr uint16_t MODULE_PORTAL = 4;

// The target context and the account's portal user id, written by the
// portal client's threads and read by the client context thread.
std::mutex s_lock;
// Null before PlGlueStart and after PlGlueStop. Both posting functions test it under the lock and
// drop the event when it is null.
EvtContext* s_target = nullptr;
Guid s_portalUser = {};

// Sends one event made of three consecutive pieces: a header with the two lengths, the fixed
// argument, then the variable bytes. The header comes first so that the reader can tell where the
// argument ends. A 16-byte argument with 40 bytes of data gets the header {16, 40}. A record
// without an argument passes null and 0, which leaves the middle piece empty.
void Post(uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    const PlEventHeader header = {argBytes, count};
    const uint32_t sizes[3] = {sizeof header, argBytes, count};
    const void* pointers[3] = {&header, arg, bytes};
    // The lock is held across the post as well as the test, so PlGlueStop cannot clear the target
    // between the two. Once PlGlueStop has returned, no post from here still uses the old context.
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_target)
        EvtPostNetEventV(s_target, 0, kind, 3, sizes, pointers);
}

// Adapter with the signature the packers expect of their callback. Its first parameter is the
// packer's user pointer, which is passed as null throughout and ignored here because Post works on
// file-level state.
void PostRecord(void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    Post(kind, arg, argBytes, bytes, count);
}

// Builds a success value in the shape of an error. The code is 0 and the line field tells the
// receiver which kind of request finished, so a finished user lookup reads {0, 11, 4, 1550}.
NetErrorInfo Done(uint16_t line) { return {0, PRODUCT_CLIENT, MODULE_PORTAL, line}; }

// The portal's pushed events.
class CGlueListener final : public IPortalCliEventNotify {
public:
    void OnLoggedIn(const Guid& userId) override {
        std::lock_guard<std::mutex> lock(s_lock);
        s_portalUser = userId;
    }
    // Clears the id in its own scope so that s_lock is free again before the calls below.
    // PlGlueLoginForgetName takes the login lock, and keeping the two locks apart means they are
    // not nested here. The mutex is also not recursive, so a call that came back to
    // PlGlueGetPortalUserId with the lock held would block on itself.
    void OnLoggedOut() override {
        {
            std::lock_guard<std::mutex> lock(s_lock);
            s_portalUser = {};
        }
        // The account is no longer logged in, even while the login server's
        // connection is still up.
        PlGlueLoginForgetName();
        // The empty id is handed over before the login state is updated, so the update does not
        // run with the old user still set.
        NetVaraClientSetPortalUser(Guid());
        NetVaraClientUpdateLoginState();
    }
    // Both zero arguments stand where a lookup passes its request tag, because a pushed record
    // answers no request. CGlueResult::OnReply makes the same call with m_tag in both places.
    void OnPresenceUserInfo(CInetMsg*, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        PlEventPackUser(body, &buffer, 0, 0, &PostRecord, nullptr);
    }
    // The packer reports through PostRecord while it runs, so the buffer and the temporary heap
    // only need to live until this method returns. The other pushed records that use a heap follow
    // the same pattern.
    void OnChannelInfo(CInetMsg*, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        CTempHeap heap(16384);
        PlEventPackChannel(body, &buffer, &heap, 0, &PostRecord, nullptr);
    }
    void OnGroupInfo(CInetMsg*, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        CTempHeap heap(16384);
        PlEventPackGroup(body, &buffer, &heap, 0, &PostRecord, nullptr);
    }
    // The index's answer to a listing query: the listed channels (nothing
    // for index messages without a query).
    void OnIndexMessage(CInetMsg*, const IXmlNode* body) override {
        // An index message may come without a body. It then has no channels to list, so it ends
        // before the buffer and heap are set up.
        if (!body)
            return;
        TArray<uint8_t> buffer;
        CTempHeap heap(16384);
        PlEventPackChannelListing(body, &buffer, &heap, 0, &PostRecord, nullptr);
    }
    void OnLeaderInfo(CInetMsg*, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        CTempHeap heap(16384);
        PlEventPackLeader(body, &buffer, &heap, 0, &PostRecord, nullptr);
    }
    void OnWalletInfo(CInetMsg*, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        PlEventPackGemVault(body, &buffer, 0, &PostRecord, nullptr);
    }
    // The message packers return their bytes instead of calling PostRecord, so the post is made
    // here. A null return means there is nothing to deliver and no event is sent. These records
    // have no fixed argument, hence the null pointer and zero size.
    void OnChannelTalk(CInetMsg* msg, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        uint32_t count = 0;
        if (const uint8_t* bytes = PlEventPackMessage(msg, body, &buffer, &count))
            Post(PL_EVENT_MESSAGE, nullptr, 0, bytes, count);
    }
    // A whisper to the account: the chat module's record.
    void OnPresenceWhisper(CInetMsg* msg, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        uint32_t count = 0;
        if (const uint8_t* bytes = PlEventPackChatMessage(msg, body, &buffer, &count))
            Post(PL_EVENT_CHAT_MESSAGE, nullptr, 0, bytes, count);
    }
    void OnPresenceBroadcast(CInetMsg* msg, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        uint32_t count = 0;
        if (const uint8_t* bytes = PlEventPackBroadcast(msg, body, &buffer, &count))
            Post(PL_EVENT_BROADCAST, nullptr, 0, bytes, count);
    }
};
// A static object, so the address registered in PlGlueStart stays valid and PlGlueStop can pass
// the same one to unregister it.
CGlueListener s_listener;

// One request's result object: posts the answer with the request's tag.
// A reply body (a lookup's) is packed as the matching push event would be.
class CGlueResult final : public IPortalCliResultNotify {
public:
    // Decides what OnReply does with a body: USER and GROUP pack it into a record, PLAIN ignores
    // it and only reports completion.
    enum Kind { PLAIN, USER, GROUP };
    // doneLine matters only for PLAIN results and for successful answers through OnResult. In
    // OnReply the USER and GROUP kinds use their own fixed codes instead.
    CGlueResult(uint32_t tag, Kind kind, uint16_t doneLine = 0) : m_tag(tag), m_kind(kind), m_doneLine(doneLine) {}
    ~CGlueResult() = default;
    void AddRef() override { m_refs.AddRef(); }
    // The object was made with MemNew and deletes itself with MemDelete when the last reference
    // goes, so no holder may touch it after its own Release.
    void Release() override {
        if (m_refs.Release())
            MemDelete(this);
    }
    // Handles an answer that has no body. Code 0 is success and is reported with the done line.
    // For any other code the server's code and line are kept, and the client's product and module
    // numbers are filled in around them.
    void OnResult(const StsError& error) override {
        if (!error.code) {
            PlGluePostReply(m_tag, Done(m_doneLine));
            return;
        }
        PlGluePostReply(m_tag, {static_cast<uint16_t>(error.code), PRODUCT_CLIENT, MODULE_PORTAL,
                          static_cast<uint16_t>(error.line)});
    }
    // Handles an answer with a body. For lookups the record is posted first and the reply second,
    // so the data is already on its way when the request is reported as finished. A user lookup
    // with tag 7 posts its user record and then {7, {0, 11, 4, 1550}}.
    void OnReply(CInetMsg*, const IXmlNode* body) override {
        TArray<uint8_t> buffer;
        CTempHeap heap(16384);
        if (m_kind == USER) {
            PlEventPackUser(body, &buffer, m_tag, m_tag, &PostRecord, nullptr);
            PlGluePostReply(m_tag, Done(PL_GLUE_DONE_USER));
        } else if (m_kind == GROUP) {
            PlEventPackGroup(body, &buffer, &heap, m_tag, &PostRecord, nullptr);
            PlGluePostReply(m_tag, Done(PL_GLUE_DONE_GROUP));
        } else {
            PlGluePostReply(m_tag, Done(m_doneLine));
        }
    }

private:
    uint32_t m_tag;
    Kind m_kind;
    uint16_t m_doneLine;
    // Starts at zero, so the object belongs to nobody until the first AddRef. Wrap a new result in
    // a TRef at once, as NewGlueResult does.
    CRefCount m_refs{0};
};

// A new result, held for the call; the transaction takes its own reference.
TRef<CGlueResult> NewGlueResult(uint32_t tag, CGlueResult::Kind kind, uint16_t doneLine = 0) {
    return MemNew<CGlueResult>(MemCategoryGetUncategorized(), tag, kind, doneLine);
}

// Keeps no state of its own. What has to survive until the answer is the tag, and that lives in
// the result object, so one static instance can serve overlapping requests.
class CGlueSender final : public IPlCliRequestSender {
public:
    // Sent as a plain message without a result object, unlike SendWatch, so no tagged reply is
    // posted for a batch. The flags are written once, ahead of the list, and therefore apply to
    // every user in it.
    void SendUserWatchBatch(const Guid* userIds, unsigned count, uint32_t flags) override {
        // One request names every user of the batch.
        CInetMsgOut msg;
        PhPresenceSetRequestPath(&msg, PH_PRESENCE_SET_WATCH);
        PhCommonBeginRequest(&msg);
        PhWriteUInt(&msg, "Parts", flags);
        // The list element is opened and closed around the loop even for a count of 0, which keeps
        // the begin and end calls balanced.
        msg.BeginElement("Users");
        for (unsigned i = 0; i < count; ++i)
            PhWriteGuid(&msg, "UserId", userIds[i]);
        msg.EndElement();
        PhCommonEndRequest(&msg);
        PortalCliSendMessage(&msg);
    }
    // The channel counterpart of the user batch: same order of writes and no result object, but
    // entries are identified by name instead of id.
    void SendChannelWatchBatch(const char16_t* const* names, unsigned count, uint32_t flags) override {
        CInetMsgOut msg;
        PhChannelSetRequestPath(&msg, PH_CHANNEL_SET_WATCH);
        PhCommonBeginRequest(&msg);
        PhWriteUInt(&msg, "Parts", flags);
        msg.BeginElement("Channels");
        for (unsigned i = 0; i < count; ++i)
            PhWriteWideText(&msg, "Channel", names[i]);
        msg.EndElement();
        PhCommonEndRequest(&msg);
        PortalCliSendMessage(&msg);
    }
    // Each kind reads different fields of the key: users and gem vaults the id, channels the name,
    // leaders the id and type, groups the id, type and event lists. Except for groups, a case only
    // builds the message and breaks to the shared send at the end.
    void SendWatch(uint32_t transactionId, EPortalObjectType kind, const PlWatchKey& key, uint32_t flags) override {
        const TRef<CGlueResult> result = NewGlueResult(transactionId, CGlueResult::PLAIN);
        CInetMsgOut msg;
        switch (kind) {
            case PORTAL_OBJECT_TYPE_USER:
                PhPresenceBuildSetWatch(&msg, key.id, flags);
                break;
            case PORTAL_OBJECT_TYPE_CHANNEL: {
                PhChannelRef channel;
                // The reference is filled with the name alone. The set of channel types is passed
                // separately, so the watch is not tied to a single type.
                channel.SetName(key.name);
                PhChannelBuildSetWatch(&msg, channel, NET_PORTAL_CHANNEL_TYPES, flags);
                break;
            }
            case PORTAL_OBJECT_TYPE_GROUP: {
                // The event lists the group's watch asks for.
                TArray<PhGroupWatch> lists;
                // The array must have its full size before the loop, since the entries are
                // assigned by index. With no event lists the count is 0 and the loop is skipped.
                lists.SetCount(key.eventListCount);
                for (unsigned i = 0; i < key.eventListCount; ++i)
                    lists[i] = {key.eventLists[i].value, key.eventLists[i].eventMask};
                // This call takes the result and sends the request itself. The case therefore
                // returns instead of breaking, since the shared send below would transmit the
                // still empty msg.
                PortalCliGroupSetWatch(key.type, key.id, flags, lists.Count(), lists.Data(), result.Get());
                return;
            }
            case PORTAL_OBJECT_TYPE_GEM_VAULT:
                PhWalletBuildSetWatch(&msg, key.id, flags);
                break;
            case PORTAL_OBJECT_TYPE_LEADER:
                PhLadderBuildSetWatch(&msg, key.id, key.type, flags);
                break;
            default:
                // Leaderboards are not watched.
                return;
        }
        // The result is used as a pass or fail transaction, so OnResult supplies the answer under
        // the caller's tag.
        PortalCliSendTransaction(&msg, PORTAL_CLI_REPLY_PASS_FAIL, result.Get());
    }
    // The result is of kind USER, so a reply body becomes a user record that carries this
    // transaction's tag. The name and the id are both passed on, and an empty name is turned into
    // null so that a missing name has a single form.
    void SendLookupUser(uint32_t transactionId, const char16_t* name, const Guid& id, uint32_t flags) override {
        const TRef<CGlueResult> result = NewGlueResult(transactionId, CGlueResult::USER);
        PortalCliUserRefW user;
        user.name = name && *name ? name : nullptr;
        user.id = id;
        PortalCliPresenceGetUserInfo(user, flags, result.Get());
    }
    // Works as SendLookupUser does, with the GROUP kind selecting the group packer and its
    // completion code.
    void SendLookupGroup(uint32_t transactionId, const char16_t* name, const Guid& id, uint32_t flags) override {
        const TRef<CGlueResult> result = NewGlueResult(transactionId, CGlueResult::GROUP);
        PortalCliGroupRefW group;
        group.name = name && *name ? name : nullptr;
        group.id = id;
        PortalCliGroupGetInfo(group, flags, result.Get());
    }
};
CGlueSender s_sender;

// Converts the model's reference to the portal client's. The name pointer is passed through
// without copying the text, so the source string must outlive the use of the returned value.
PortalCliUserRefW UserRef(const PortalClient::PlUserRef& user) {
    PortalCliUserRefW out;
    out.name = user.name && *user.name ? user.name : nullptr;
    out.id = user.id;
    return out;
}

// Here the names are tested only for a first character and not for null, since they are taken as
// part of the channel reference. The pointers lead into that reference, so it has to stay alive
// during the call.
PortalCliChannelRefW ChannelRef(const PortalClient::PortalChannelRef& channel) {
    PortalCliChannelRefW out;
    out.user.name = channel.name[0] ? channel.name : nullptr;
    out.user.id = channel.id;
    out.channel = channel.channel[0] ? channel.channel : nullptr;
    return out;
}

class CGluePortalRequests final : public PortalClient::IPlCliPortalRequests {
public:
    void ChannelMember(uint32_t id, const PortalClient::PortalChannelRef& channel, uint32_t type,
                       const PortalClient::PlUserRef& user, uint32_t role) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN, PortalClient::PL_DONE_CHANNEL_MEMBER);
        PortalCliChannelJoin(ChannelRef(channel), type, UserRef(user), role, result.Get());
    }
    void ChannelInvite(uint32_t id, const PortalClient::PortalChannelRef& channel, uint32_t type,
                       const PortalClient::PlUserRef& sender, const PortalClient::PlUserRef& target) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN, PortalClient::PL_DONE_CHANNEL_JOIN);
        PortalCliChannelInvite(ChannelRef(channel), type, UserRef(sender), UserRef(target), result.Get(), false);
    }
    // Reports the same done line as ChannelMember, so the receiver cannot tell the two apart by
    // the code and must go by the request id.
    void ChannelJoinExisting(uint32_t id, const PortalClient::PortalChannelRef& channel, uint32_t type,
                             const PortalClient::PlUserRef& user) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN, PortalClient::PL_DONE_CHANNEL_MEMBER);
        PortalCliChannelJoinExisting(ChannelRef(channel), type, UserRef(user), result.Get());
    }
    void ChannelSetRole(uint32_t id, const char16_t* channelName, const Guid& userId, uint32_t role) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN, PortalClient::PL_DONE_CHANNEL_ROLE);
        PortalCliChannelSetRole(channelName, userId, role, result.Get());
    }
    void ChannelSetRoleFlags(uint32_t id, const char16_t* channelName, uint32_t role, uint32_t flags) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN, PortalClient::PL_DONE_CHANNEL_ROLE);
        PortalCliChannelSetRoleFlags(channelName, role, flags, result.Get());
    }
    // Differs from ChannelInvite only in the last argument, true instead of false. Both finish
    // with the same done line.
    void ChannelInviteForced(uint32_t id, const PortalClient::PortalChannelRef& channel, uint32_t type,
                             const PortalClient::PlUserRef& sender, const PortalClient::PlUserRef& target) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN, PortalClient::PL_DONE_CHANNEL_JOIN);
        PortalCliChannelInvite(ChannelRef(channel), type, UserRef(sender), UserRef(target), result.Get(), true);
    }
    void ChannelSendText(uint32_t id, const char16_t* channelName, const PortalClient::PlUserRef& sender,
                         const char16_t* text) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN);
        PortalCliChannelTalk(channelName, UserRef(sender), text, result.Get(), -1, true);
    }
    void ContactRelation(uint32_t id, const PortalClient::PlUserRef& sender, const PortalClient::PlUserRef& target,
                         uint32_t relation) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN, PL_GLUE_DONE_CONTACT);
        PortalCliPresenceSetContactRelation(UserRef(sender), UserRef(target), 0, relation, nullptr, result.Get());
    }
    void ContactData(uint32_t id, const PortalClient::PlUserRef& sender, const PortalClient::PlUserRef& target,
                     const char16_t* note) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN);
        PortalCliPresenceSetContactData(UserRef(sender), UserRef(target), 0, note, result.Get());
    }
    void GroupInvite(uint32_t id, const Guid& groupId, const PortalClient::PlUserRef& user,
                     uint32_t groupType) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN);
        // The portal client takes the id and the name as separate arguments here, so the test for
        // an empty name is repeated in place instead of going through UserRef.
        PortalCliGroupInvite(groupId, user.id, user.name && *user.name ? user.name : nullptr, groupType, nullptr,
                             nullptr, result.Get());
    }
    void GroupRoleData(uint32_t id, const Guid& groupId, const char16_t* roleName, const char16_t* newName,
                       uint32_t rank, uint32_t serviceFlags) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN);
        PortalCliGroupSetRoleData(groupId, roleName, newName, rank, serviceFlags, result.Get());
    }
    void SetStatus(uint32_t id, const Guid& userId, uint32_t netStatus) override {
        const TRef<CGlueResult> result = NewGlueResult(id, CGlueResult::PLAIN, PortalClient::PL_DONE_STATUS);
        // Only the id is set, because the caller identifies the account by id and supplies no
        // name.
        PortalCliUserRefW user;
        user.id = userId;
        PortalCliPresenceSetStatus(user, netStatus, result.Get());
    }
};
CGluePortalRequests s_portalRequests;

}  // namespace

// Both targets are set before the listener is registered. In the opposite order an event pushed
// straight after registration would find no target and be lost.
void PlGlueStart(EvtContext* target) {
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_target = target;
    }
    PlGlueLoginSetTarget(target);
    PortalCliRegisterListener(&s_listener);
}

// Undoes PlGlueStart from the other end: the source of events is removed first, then both targets
// are cleared. Results of requests still in flight may arrive afterwards, and they find the null
// target and are dropped.
void PlGlueStop() {
    PortalCliUnregisterListener(&s_listener);
    PlGlueLoginSetTarget(nullptr);
    std::lock_guard<std::mutex> lock(s_lock);
    s_target = nullptr;
}

// Sends a single block without the PlEventHeader that Post puts in front, so the receiver must
// know the layout from the sub-type. It takes s_lock itself and must not be called with that lock
// held.
void PlGluePost(uint32_t subType, const void* data, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_target)
        EvtPostNetEvent(s_target, 0, subType, data, bytes);
}

void PlGluePostReply(uint32_t tag, const NetErrorInfo& error) {
#pragma pack(push, 1)
    // Packed so that the bytes match the layout the receiver expects, with no padding: 4 bytes of
    // tag followed by 8 bytes of error make the 12 checked below.
    struct {
        uint32_t tag;
        NetErrorInfo error;
    } reply = {tag, error};
#pragma pack(pop)
    static_assert(sizeof reply == 12);
    PlGluePost(NET_EVENT_PORTAL_REPLY, &reply, sizeof reply);
}

// Returns a copy made under the lock. An id is too large to be read in one step, and without the
// lock a login or logout on another thread could leave the caller with a mix of old and new bytes.
Guid PlGlueGetPortalUserId() {
    std::lock_guard<std::mutex> lock(s_lock);
    return s_portalUser;
}

IPlCliRequestSender* PlGlueRequestSender() { return &s_sender; }

PortalClient::IPlCliPortalRequests* PlGluePortalRequests() { return &s_portalRequests; }
