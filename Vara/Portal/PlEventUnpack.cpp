// Unpacking of portal event payloads on the client context thread. The
// payload is outside data as far as this code knows (events can be recorded
// and replayed), so every length and every byte-sized enumeration is checked.
#include "Vara/Portal/PlEvent.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Portal/PortalConst.h"

namespace {

// Builds and takes apart event payloads, which are laid out as a header with two lengths, the
// first argument and the record bytes. The event kind decides both the form of the argument and
// the definition the record unpacks by. PlEventUnpack checks the kind, then the lengths, then the
// argument, then unpacks the record and checks its values; each step relies on the ones before it.
// The result points into the payload and into the caller's message heap, so both must outlive its
// use.
enum ArgKind { ARG_VALUE, ARG_CHANNEL, ARG_GROUP, ARG_GROUP_ROLE, ARG_NONE, ARG_INVALID };

// A new kind has to be entered here as well, or PlEventUnpack refuses it as ARG_INVALID.
ArgKind GetArgKind(uint32_t kind) {
    switch (kind) {
        case PL_EVENT_USER_INFO:
        case PL_EVENT_USER_CHANNEL:
        case PL_EVENT_USER_CONTACT:
        case PL_EVENT_USER_GROUP:
        case PL_EVENT_USER_END:
        case PL_EVENT_LEADER_BOARD:
        case PL_EVENT_LEADER:
        case PL_EVENT_LEADER_END:
        case PL_EVENT_BOARD_ENTRY:
        case PL_EVENT_BOARD_ENTRY_APPDATA:
        case PL_EVENT_BOARD_WINDOWS:
        case PL_EVENT_BOARD_END:
        case PL_EVENT_CHANNEL_LISTING:
        case PL_EVENT_GEM_VAULT: return ARG_VALUE;
        case PL_EVENT_CHANNEL_APPDATA:
        case PL_EVENT_CHANNEL:
        case PL_EVENT_CHANNEL_VALUE:
        case PL_EVENT_CHANNEL_MEMBER_APPDATA:
        case PL_EVENT_SESSION_TEXT: return ARG_CHANNEL;
        case PL_EVENT_GROUP_APPDATA:
        case PL_EVENT_GROUP_APPDATA_KEYS:
        case PL_EVENT_GROUP_EVENTS:
        case PL_EVENT_GROUP:
        case PL_EVENT_GROUP_VALUE:
        case PL_EVENT_GROUP_MEMBER_APPDATA:
        case PL_EVENT_GROUP_MEMBERS: return ARG_GROUP;
        case PL_EVENT_GROUP_ROLE_APPDATA_KEYS: return ARG_GROUP_ROLE;
        case PL_EVENT_BROADCAST:
        case PL_EVENT_LOGIN_INFO:
        case PL_EVENT_STORE_ITEM:
        case PL_EVENT_CHAT_MESSAGE:
        case PL_EVENT_MESSAGE: return ARG_NONE;
        default: return ARG_INVALID;
    }
}

// UTF-16 text with its terminator in [bytes, bytes + count), copied into out.
bool CopyWide(const uint8_t* bytes, uint32_t count, char16_t* out, unsigned outChars) {
    // The limit outChars counts the terminator. The text "ab" arrives as 3 characters in 6 bytes;
    // 5 bytes fail as a broken character, and 0 bytes fail because even the empty text has its
    // terminator.
    if (count < sizeof(char16_t) || count % sizeof(char16_t) || count / sizeof(char16_t) > outChars)
        return false;
    std::memcpy(out, bytes, count);
    const unsigned chars = count / sizeof(char16_t);
    // The last character received must be the terminator, or later readers would run past the
    // text. By then out has been overwritten, so its content means nothing after a false.
    if (out[chars - 1] != 0)
        return false;
    return true;
}

// Fills only the field that belongs to argKind; the other argument fields of out keep what they
// held.
bool ReadArg(ArgKind argKind, const uint8_t* arg, uint32_t argBytes, PlEventUnpacked* out) {
    switch (argKind) {
        case ARG_VALUE:
            if (argBytes != sizeof out->value)
                return false;
            std::memcpy(&out->value, arg, sizeof out->value);
            return true;
        case ARG_CHANNEL: return CopyWide(arg, argBytes, out->channelName, PL_CHANNEL_NAME_CHARS);
        case ARG_GROUP:
            if (argBytes != sizeof(Guid))
                return false;
            std::memcpy(&out->groupId, arg, sizeof(Guid));
            return true;
        case ARG_GROUP_ROLE:
            // The group id comes first and the role name takes the rest. Refusing anything not
            // longer than the id keeps the subtraction below from wrapping around.
            if (argBytes <= sizeof(Guid))
                return false;
            std::memcpy(&out->groupId, arg, sizeof(Guid));
            return CopyWide(arg + sizeof(Guid), argBytes - sizeof(Guid), out->roleName, PL_ROLE_NAME_CHARS);
        // These kinds carry no argument, so stray bytes mean a malformed payload.
        case ARG_NONE: return argBytes == 0;
        default: return false;
    }
}

// A vote is optional: null passes, and only a vote that is present has its role checked.
bool VoteOk(const PlVote* vote) { return !vote || vote->role < NET_PORTAL_CHANNEL_ROLES; }

// The byte-sized enumerations of a record are within their ranges.
bool RecordOk(uint32_t kind, const void* record) {
    switch (kind) {
        case PL_EVENT_USER_INFO:
            return static_cast<const PlEvUserInfo*>(record)->status <= NET_PORTAL_STATUSES;
        case PL_EVENT_USER_CHANNEL: {
            const auto* r = static_cast<const PlEvUserChannel*>(record);
            return r->channelType < NET_PORTAL_CHANNEL_TYPES && r->role < NET_PORTAL_CHANNEL_ROLES && VoteOk(r->vote);
        }
        case PL_EVENT_USER_GROUP: return static_cast<const PlEvUserGroup*>(record)->groupType < PORTAL_GROUP_TYPES;
        case PL_EVENT_CHANNEL: {
            const auto* r = static_cast<const PlEvChannel*>(record);
            if (r->channelType >= NET_PORTAL_CHANNEL_TYPES)
                return false;
            // One member with a bad role or vote refuses the whole channel record, not just that
            // member.
            for (unsigned i = 0; i < r->memberCount; ++i) {
                if (r->members[i].role >= NET_PORTAL_CHANNEL_ROLES || !VoteOk(r->members[i].vote))
                    return false;
            }
            return true;
        }
        case PL_EVENT_GROUP: return static_cast<const PlEvGroup*>(record)->groupType < PORTAL_GROUP_TYPES;
        case PL_EVENT_LEADER: return static_cast<const PlEvLeader*>(record)->leaderType < PORTAL_LEADER_TYPES;
        case PL_EVENT_BOARD_ENTRY: {
            const PlLeaderInfo* leader = static_cast<const PlEvBoardEntry*>(record)->leader;
            // The leader is optional here, so its type is checked only when it is present.
            return !leader || leader->leaderType < PORTAL_LEADER_TYPES;
        }
        default: return true;
    }
}

}  // namespace

// Replaces the content of out. An argument of 4 bytes and a record of 20 give the header, the
// argument right behind it and the record at sizeof header + 4, with no padding between them.
void PlEventMakePayload(const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count,
                        TArray<uint8_t>* out) {
    const PlEventHeader header = {argBytes, count};
    out->SetCount(static_cast<unsigned>(sizeof header) + argBytes + count);
    uint8_t* at = out->Data();
    std::memcpy(at, &header, sizeof header);
    // With a length of 0 the pointer is not touched, so a payload without argument or record may
    // pass null for it.
    if (argBytes)
        std::memcpy(at + sizeof header, arg, argBytes);
    if (count)
        std::memcpy(at + sizeof header + argBytes, bytes, count);
}

// The record and what it points to live on the heap, so each call ends the life of the record
// unpacked before it on the same heap. Null means the bytes did not unpack.
const void* PlUnpackRecord(MsgFieldDef* def, const uint8_t* bytes, uint32_t count, MsgBlockHeap* heap) {
    // Freed rather than reset: a reset heap reuses only its first free block,
    // so records of changing sizes would make it grow without end.
    heap->Free();
    const uint32_t recordBytes = MsgDefGetSize(def);
    auto* record = static_cast<uint8_t*>(heap->Alloc(recordBytes));
    const uint8_t* source = bytes;
    bool invalid = false;
    return MsgUnpack(def, &source, bytes + count, record, record + recordBytes, heap, &invalid, nullptr);
}

// On false, out may be partly filled and must not be used.
bool PlEventUnpack(uint32_t kind, const void* payload, uint32_t payloadBytes, MsgBlockHeap* heap,
                   PlEventUnpacked* out) {
    const ArgKind argKind = GetArgKind(kind);
    DATA_CHECK(argKind != ARG_INVALID, false, "portal event: kind %u is not a portal record", kind);
    DATA_CHECK(payload && payloadBytes >= sizeof(PlEventHeader), false, "portal event %u: %u bytes, no header", kind,
               payloadBytes);
    PlEventHeader header;
    // Copied out because the payload is plain bytes and need not be aligned for the header.
    std::memcpy(&header, payload, sizeof header);
    const uint32_t rest = payloadBytes - static_cast<uint32_t>(sizeof header);
    // The first test keeps the subtraction from wrapping: with 24 bytes left, an argument of 4
    // requires a record of exactly 20, while an argument of 30 is refused at once. Comparing this
    // way also avoids adding two outside lengths, a sum that could overflow.
    DATA_CHECK(header.argBytes <= rest && header.recordBytes == rest - header.argBytes, false,
               "portal event %u: lengths %u + %u do not match %u bytes", kind, header.argBytes, header.recordBytes,
               rest);
    const auto* arg = static_cast<const uint8_t*>(payload) + sizeof header;
    const uint8_t* record = arg + header.argBytes;
    out->kind = kind;
    DATA_CHECK(ReadArg(argKind, arg, header.argBytes, out), false, "portal event %u: bad first argument", kind);
    // The raw bytes are a view into the payload, not a copy.
    out->bytes = record;
    out->byteCount = header.recordBytes;
    out->record = nullptr;
    MsgFieldDef* def = PlEventGetDef(kind);
    if (!def)
        return true;  // bytes of a registered packer: its reader checks them
    out->record = PlUnpackRecord(def, record, header.recordBytes, heap);
    DATA_CHECK(out->record, false, "portal event %u: record does not unpack", kind);
    // Unpacking follows the definition but does not know the enumeration limits, so they are
    // checked before the caller can use a value as an index.
    DATA_CHECK(RecordOk(kind, out->record), false, "portal event %u: value out of range", kind);
    return true;
}
