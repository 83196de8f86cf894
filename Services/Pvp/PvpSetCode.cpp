/*
 * Turns a PvpSetRecord into text and back in three formats. An encoder copies the record into a
 * packed message struct, and WriteCode packs that by its field definition, encodes the bytes as
 * Base64 and puts the version prefix in front. A decoder goes the other way through ReadCode,
 * which hands back the unpacked struct only after the text, size, unpacking and message id have
 * passed, so the caller's record is changed last. g_pvpSetCodeOps selects either direction by
 * version.
 */
#include "Services/Pvp/PvpSetCode.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Base64/Base64.h"
#include "Services/Msg/MsgPack.h"

#include <cstring>

namespace {

// Must stay within 64 so that each member has its own bit in the 64-bit mask; it also bounds the
// version 0 byte array.
constexpr unsigned V0_MEMBER_LIMIT = 50;
// The largest length a uint8_t count can state, so the casts of count in the encoders lose
// nothing.
constexpr unsigned LIST_LIMIT = 255;

// The records as the message framework packs them: one slot per field, no padding.
#pragma pack(push, 1)
struct SetCodeMsg0 {
    uint16_t msgId;
    uint64_t value;
    uint64_t mask;
    uint8_t count;
    const uint8_t* bytes;
};
struct SetCodeEntry1 {
    uint16_t member;
    uint16_t present;
};
struct SetCodeMsg1 {
    uint16_t msgId;
    uint64_t value;
    uint8_t count;
    const SetCodeEntry1* entries;
};
struct SetCodeMsg2 {
    uint16_t msgId;
    uint64_t value;
    uint8_t count;
    const uint32_t* words;
};
#pragma pack(pop)
// With 8-byte pointers the sizes are 2 + 8 + 8 + 1 + 8 = 27 and 2 + 8 + 1 + 8 = 19. The field
// definitions below must list the same fields in the same order.
static_assert(sizeof(SetCodeMsg0) == 27 && sizeof(SetCodeMsg1) == 19 && sizeof(SetCodeMsg2) == 19);

constinit MsgFieldDef s_entry1[] = {MsgField(MP_WORD), MsgField(MP_WORD), MsgEnd()};
constinit MsgFieldDef s_msg0[] = {MsgId(0), MsgField(MP_QWORD), MsgField(MP_QWORD),
                                  MsgField(MP_ARRAY_VAR_SMALL, V0_MEMBER_LIMIT, g_msgElemByte), MsgEnd()};
constinit MsgFieldDef s_msg1[] = {MsgId(0), MsgField(MP_QWORD),
                                  MsgField(MP_ARRAY_VAR_SMALL, LIST_LIMIT, s_entry1), MsgEnd()};
constinit MsgFieldDef s_msg2[] = {MsgId(0), MsgField(MP_QWORD),
                                  MsgField(MP_ARRAY_VAR_SMALL, LIST_LIMIT, g_msgElemDword), MsgEnd()};

bool WriteCode(MsgFieldDef* def, const void* record, uint32_t recordBytes, const char* prefix,
               TString<char>* out) {
    TArray<uint8_t> packed;
    uint32_t packedBytes = 0;
    if (!MsgPackToBuffer(&packed, def, recordBytes, record, &packedBytes))
        return false;
    TArray<char> text;
    text.SetCount(Base64EncodeSize(packedBytes));
    Base64Encode(packedBytes, packed.Data(), text.Count(), text.Data());
    // The output is first touched here, after packing has succeeded, so a failure leaves it as it
    // was.
    out->Assign(prefix);
    out->Append(text.Data());
    return true;
}

// The unpacked record of a code, or null.
const void* ReadCode(MsgFieldDef* def, const char* base64, TArray<uint8_t>* packed, TArray<uint8_t>* record) {
    DATA_CHECK(base64, nullptr, "set code: no text");
    Base64DecodeToArray(packed, base64, STR_ALL);
    DATA_CHECK(packed->Count() >= 2, nullptr, "set code: %u bytes", packed->Count());
    // Callers keep both buffers alive while they use the result, since the message and its lists
    // may point into them.
    const void* unpacked = MsgUnpackFromBuffer(record, def, packed->Count(), packed->Data());
    DATA_CHECK(unpacked, nullptr, "set code: message does not unpack");
    // The id is the first field in each of the message structs, so this check works for whichever
    // definition was passed.
    uint16_t msgId;
    std::memcpy(&msgId, unpacked, sizeof msgId);
    DATA_CHECK(msgId == 0, nullptr, "set code: message id %u", msgId);
    return unpacked;
}

}  // namespace

// Fills the mask and the list of ones in one ascending pass, so count equals the number of mask
// bits. Members 3, 10 and 60 give mask 0x408 and count 2; dropping 60 is not a failure.
bool PvpSetCodeEncode0(const PvpSetRecord& record, TString<char>* out) {
    ASSERT(out);
    SetCodeMsg0 msg = {0, record.value, 0, 0, nullptr};
    uint8_t ones[V0_MEMBER_LIMIT];
    // Members of 50 and more have no place in this version and are left out.
    for (int m = record.members.FindNextSet(0); m >= 0 && unsigned(m) < V0_MEMBER_LIMIT;
         m = record.members.FindNextSet(unsigned(m) + 1)) {
        msg.mask |= uint64_t{1} << m;
        ones[msg.count++] = 1;
    }
    msg.bytes = ones;
    return WriteCode(s_msg0, &msg, sizeof msg, "", out);
}

bool PvpSetCodeEncode1(const PvpSetRecord& record, TString<char>* out) {
    ASSERT(out);
    SetCodeEntry1 entries[LIST_LIMIT];
    unsigned count = 0;
    for (int m = record.members.FindNextSet(0); m >= 0; m = record.members.FindNextSet(unsigned(m) + 1)) {
        // Tested before the store: a 256th member would overrun entries, and a member above 65535
        // would be cut by the cast.
        if (count == LIST_LIMIT || m > 0xFFFF)
            return DATA_CHECK_OK(false, "set code: member %d past what version 1 holds", m);
        entries[count++] = {uint16_t(m), 1};
    }
    const SetCodeMsg1 msg = {0, record.value, uint8_t(count), entries};
    return WriteCode(s_msg1, &msg, sizeof msg, "$1$", out);
}

bool PvpSetCodeEncode2(const PvpSetRecord& record, TString<char>* out) {
    ASSERT(out);
    const TArray<uint32_t>& words = record.members.Words();
    unsigned count = words.Count();
    // Trailing empty words carry nothing.
    while (count && !words[count - 1])
        --count;
    // Tested after the trimming, so only the highest member matters, not the allocated length. 255
    // words reach up to member 8159.
    if (count > LIST_LIMIT)
        return DATA_CHECK_OK(false, "set code: %u words past what version 2 holds", count);
    const SetCodeMsg2 msg = {0, record.value, uint8_t(count), words.Data()};
    return WriteCode(s_msg2, &msg, sizeof msg, "$2$", out);
}

// The mask alone decides the members; count and bytes are not consulted, and mask bits from 50 up
// are ignored.
bool PvpSetCodeDecode0(const char* base64, PvpSetRecord* record) {
    ASSERT(record);
    TArray<uint8_t> packed;
    TArray<uint8_t> buffer;
    const auto* msg = static_cast<const SetCodeMsg0*>(ReadCode(s_msg0, base64, &packed, &buffer));
    if (!msg)
        return false;
    record->value = msg->value;
    for (unsigned i = 0; i < V0_MEMBER_LIMIT; ++i) {
        if (msg->mask >> i & 1)
            record->members.Set(i);
    }
    return true;
}

bool PvpSetCodeDecode1(const char* base64, PvpSetRecord* record) {
    ASSERT(record);
    TArray<uint8_t> packed;
    TArray<uint8_t> buffer;
    const auto* msg = static_cast<const SetCodeMsg1*>(ReadCode(s_msg1, base64, &packed, &buffer));
    if (!msg)
        return false;
    record->value = msg->value;
    for (unsigned i = 0; i < msg->count; ++i) {
        SetCodeEntry1 entry;
        std::memcpy(&entry, &msg->entries[i], sizeof entry);
        record->members.Set(entry.member);
    }
    return true;
}

bool PvpSetCodeDecode2(const char* base64, PvpSetRecord* record) {
    ASSERT(record);
    TArray<uint8_t> packed;
    TArray<uint8_t> buffer;
    const auto* msg = static_cast<const SetCodeMsg2*>(ReadCode(s_msg2, base64, &packed, &buffer));
    if (!msg)
        return false;
    record->value = msg->value;
    for (unsigned w = 0; w < msg->count; ++w) {
        uint32_t word;
        // Copied out because the list inside an unpacked message need not be aligned for a
        // uint32_t.
        std::memcpy(&word, &msg->words[w], sizeof word);
        // Stops once no set bits remain. Word 2 holding 0x40 yields 2 * 32 + 6, member 70.
        for (unsigned bit = 0; word; ++bit, word >>= 1) {
            if (word & 1)
                record->members.Set(w * 32 + bit);
        }
    }
    return true;
}

// The position in both arrays is the version number, so encoder and decoder of a version must
// share an index.
const PvpSetCodeOps g_pvpSetCodeOps = {{PvpSetCodeEncode0, PvpSetCodeEncode1, PvpSetCodeEncode2},
                                       {PvpSetCodeDecode0, PvpSetCodeDecode1, PvpSetCodeDecode2}};
