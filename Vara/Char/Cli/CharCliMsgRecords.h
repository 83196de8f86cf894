/*
 * Fixes the byte layouts in which character messages pass between the message framework and the
 * code on either side of it; the one behavior here is copying 16-byte keys in and out. One-byte
 * packing holds from the push to the pop, so a field's offset is the sum of the sizes before it
 * and may be misaligned. The static_assert after a message or element record pins its size,
 * counting a pointer as 8 bytes, so the header compiles for 64-bit targets only. An array of
 * varying length is a count slot directly followed by its pointer; a pointer without a count
 * leaves its length to the field list. Pointers borrow memory, so a handler that keeps data past
 * its call must copy what they point to, not just the record. A change of width or order has to be
 * made in the matching field list too.
 */
#pragma once
// The character messages of the game connection as packed records: one
// struct per message the game server sends (CharMsgSrvN) and per request the
// client sends (CharMsgCliN), laid out as the message framework unpacks and
// packs them (the id first, then one slot per field in wire order, no
// padding; strings, optionals and arrays as pointers into memory the
// connection owns for the length of a handler call). Element records of
// optionals and arrays are named after their message and field.
//
// Written from the field tables of the protocol; CharCliMsgDefs.cpp holds the
// matching field lists, and a test checks every record size against them.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

#pragma pack(push, 1)

// Two floats make 8 bytes. Records embed this by value, so a member added here would shift the
// fields behind it and fail the size asserts of CharMsgSrv260, CharMsgSrv335 and the point
// elements.
struct CharMsgVec2 {
    float x, y;
};
// Twelve bytes, embedded by value: CharMsgCli101 is 2 + 12 = 14. It has no section number, which
// is what separates it from CharMsgPos.
struct CharMsgVec3 {
    float x, y, z;
};
// A 16-byte key as it lies in a record, at any address; Get copies it out.
struct CharMsgGuid {
    // Kept as raw bytes because the key can start at an offset that suits no wider type; in
    // CharMsgSrv281 it begins at 2 + 4 = 6.
    uint8_t bytes[16];
    // The result is a separate value, so it stays usable after the connection has reused the
    // record's memory.
    Guid Get() const {
        Guid guid;
        // Without this check a larger Guid would make the copy below read past the 16 bytes, and a
        // smaller one would silently drop part of the key.
        static_assert(sizeof guid == sizeof bytes);
        // A byte copy works at any address. Casting the bytes to a Guid pointer and reading
        // through it would be undefined where the record places the key misaligned.
        __builtin_memcpy(&guid, bytes, sizeof guid);
        return guid;
    }
    // The inverse of Get, for filling a request's key field. It copies 16 bytes out of guid, and
    // the assert inside Get, which is checked even if Get is never called, guarantees that a Guid
    // has exactly that many.
    static CharMsgGuid From(const Guid& guid) {
        CharMsgGuid out;
        __builtin_memcpy(out.bytes, &guid, sizeof out.bytes);
        return out;
    }
};
// A position within a map section: three floats and the section number.
struct CharMsgPos {
    float x, y, z;
    // Coming after three floats, the section completes a 16-byte position. CharMsgSrv388 shows the
    // sum: a 6-byte head and two positions give 6 + 16 + 16 = 38.
    uint32_t section;
};

// Carries nothing but its id, so the arrival of the message is all it tells; a handler has no
// bytes to read after the first two.
struct CharMsgSrv17 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv17) == 2);

// 2 + 1 = 3 bytes. With default alignment the compiler would round this up to 4 and the assert
// would fail, which is the quickest sign that the packing has been lost.
struct CharMsgSrv18 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv18) == 3);

struct CharMsgSrv19 {
    uint16_t msgId;
    uint32_t leaderboardId;
};
static_assert(sizeof(CharMsgSrv19) == 6);

struct CharMsgSrv20 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv20) == 2);

struct CharMsgSrv21 {
    uint16_t msgId;
    uint32_t objectiveId;
};
static_assert(sizeof(CharMsgSrv21) == 6);

struct CharMsgSrv22 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv22) == 3);

// a sits at offset 2 and b at 6, giving 10 bytes; default alignment would put two bytes of padding
// after msgId and make it 12. Reading the fields by name is fine, but taking a plain uint32_t
// pointer to them yields a misaligned pointer.
struct CharMsgSrv23 {
    uint16_t msgId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv23) == 10);

struct CharMsgSrv75 {
    uint16_t msgId;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv75) == 3);

struct CharMsgSrv76 {
    uint16_t msgId;
    uint32_t value;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv76) == 7);

struct CharMsgSrv77 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv77) == 3);

struct CharMsgSrv78 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv78) == 10);

struct CharMsgSrv79 {
    uint16_t msgId;
    uint16_t value;
};
static_assert(sizeof(CharMsgSrv79) == 4);

// Two time and value pairs, interleaved rather than grouped: time1 at 2, value1 at 6, time2 at 10,
// value2 at 14. All four slots are 32 bits, so exchanging two of them would still pass the size
// check.
struct CharMsgSrv80 {
    uint16_t msgId;
    uint32_t time1;
    uint32_t value1;
    uint32_t time2;
    uint32_t value2;
};
static_assert(sizeof(CharMsgSrv80) == 18);

struct CharMsgSrv81_scores {
    uint32_t id;
    float value;
};
static_assert(sizeof(CharMsgSrv81_scores) == 8);

// The one-byte scoresCount limits the array to 255 elements. The pointer follows it at offset 7,
// and 2 + 4 + 1 + 8 = 15.
struct CharMsgSrv81 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t scoresCount;
    const CharMsgSrv81_scores* scores;
};
static_assert(sizeof(CharMsgSrv81) == 15);

// b starts at 2 + 4 + 2 = 8. The total of 16 looks naturally aligned but is not: without packing,
// padding before playerId and b would bring it to 24.
struct CharMsgSrv82 {
    uint16_t msgId;
    uint32_t playerId;
    uint16_t a;
    uint64_t b;
};
static_assert(sizeof(CharMsgSrv82) == 16);

struct CharMsgSrv83 {
    uint16_t msgId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv83) == 6);

// playerId, points and seconds are all 32 bits wide, so the assert checks only their number; their
// order has to be compared with the field list by hand.
struct CharMsgSrv84 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t points;
    uint32_t seconds;
};
static_assert(sizeof(CharMsgSrv84) == 14);

struct CharMsgSrv85 {
    uint16_t msgId;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv85) == 3);

struct CharMsgSrv86 {
    uint16_t msgId;
    uint32_t minutes;
};
static_assert(sizeof(CharMsgSrv86) == 6);

struct CharMsgSrv87 {
    uint16_t msgId;
    uint32_t points;
};
static_assert(sizeof(CharMsgSrv87) == 6);

struct CharMsgSrv88 {
    uint16_t msgId;
    uint16_t skill;
};
static_assert(sizeof(CharMsgSrv88) == 4);

struct CharMsgSrv89_vipCooldowns {
    uint32_t seconds;
};
static_assert(sizeof(CharMsgSrv89_vipCooldowns) == 4);

// No count goes with vipCooldowns, so the number of elements behind the pointer cannot be learned
// from the record; it has to come from the field list before anyone loops over it.
struct CharMsgSrv89 {
    uint16_t msgId;
    const CharMsgSrv89_vipCooldowns* vipCooldowns;
};
static_assert(sizeof(CharMsgSrv89) == 10);

struct CharMsgSrv90 {
    uint16_t msgId;
    uint32_t seconds;
};
static_assert(sizeof(CharMsgSrv90) == 6);

struct CharMsgSrv91 {
    uint16_t msgId;
    uint8_t type;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv91) == 4);

// achievementId is 16 bits here but 32 bits in CharMsgSrv95 and CharMsgSrv98. An id above 65535
// cannot be expressed in this slot, and the records cannot share code that assumes one width.
struct CharMsgSrv92 {
    uint16_t msgId;
    uint16_t achievementId;
    uint8_t type;
};
static_assert(sizeof(CharMsgSrv92) == 5);

struct CharMsgSrv93 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv93) == 2);

struct CharMsgSrv94 {
    uint16_t msgId;
    uint32_t coins;
};
static_assert(sizeof(CharMsgSrv94) == 6);

// tier follows a 32-bit achievementId at offset 6 and extra at 7, for 8 bytes in all.
struct CharMsgSrv95 {
    uint16_t msgId;
    uint32_t achievementId;
    uint8_t tier;
    uint8_t extra;
};
static_assert(sizeof(CharMsgSrv95) == 8);

struct CharMsgSrv96_ids {
    uint32_t id;
};
static_assert(sizeof(CharMsgSrv96_ids) == 4);

// Elements are one byte apart while the neighbouring ids are four bytes apart, so the two arrays
// must be indexed through their own types and not with a common stride.
struct CharMsgSrv96_tiers {
    uint8_t tier;
};
static_assert(sizeof(CharMsgSrv96_tiers) == 1);

// An element is a 32-bit word and not a single bit: a doneBitsCount of 3 means 3 words, or 96
// bits.
struct CharMsgSrv96_doneBits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv96_doneBits) == 4);

// ids and tiers come without counts and only doneBits has one, which covers doneBits alone and
// must not be used to walk the other two. The size is 2 + 4 + 8 + 8 + 1 + 8 = 31.
struct CharMsgSrv96 {
    uint16_t msgId;
    uint32_t playerId;
    const CharMsgSrv96_ids* ids;
    const CharMsgSrv96_tiers* tiers;
    uint8_t doneBitsCount;
    const CharMsgSrv96_doneBits* doneBits;
};
static_assert(sizeof(CharMsgSrv96) == 31);

// Three unnamed 32-bit values follow the player at offsets 6, 10 and 14. Since they have one type,
// mixing them up is caught neither by the compiler nor by the size check.
struct CharMsgSrv97 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint32_t b;
    uint32_t c;
};
static_assert(sizeof(CharMsgSrv97) == 18);

struct CharMsgSrv98 {
    uint16_t msgId;
    uint32_t achievementId;
};
static_assert(sizeof(CharMsgSrv98) == 6);

// The 16-bit and the 8-bit key end at offset 9, so the three durations lie at 9, 13 and 17. At
// such odd offsets they must be read as members or copied, never through an ordinary uint32_t
// pointer. The sum is 9 + 12 + 2 = 23.
struct CharMsgSrv99 {
    uint16_t msgId;
    uint32_t playerId;
    uint16_t firstKey;
    uint8_t secondKey;
    uint32_t duration1;
    uint32_t duration2;
    uint32_t duration3;
    uint8_t level1;
    uint8_t level2;
};
static_assert(sizeof(CharMsgSrv99) == 23);

struct CharMsgSrv100 {
    uint16_t msgId;
    uint32_t value;
    uint32_t milliseconds;
};
static_assert(sizeof(CharMsgSrv100) == 10);

struct CharMsgSrv101 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv101) == 6);

// recordId comes before playerId, the reverse of CharMsgSrv110. Both are 32 bits, so code carried
// over from one to the other with the order swapped would compile and read the wrong id.
struct CharMsgSrv102 {
    uint16_t msgId;
    uint32_t recordId;
    uint32_t playerId;
    uint8_t a;
    uint8_t b;
    uint8_t c;
    uint8_t d;
};
static_assert(sizeof(CharMsgSrv102) == 14);

struct CharMsgSrv103 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv103) == 14);

struct CharMsgSrv104 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv104) == 7);

struct CharMsgSrv105 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv105) == 7);

struct CharMsgSrv106 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv106) == 6);

// value: one of the list's words, handed on as received.
struct CharMsgSrv107_list {
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv107_list) == 4);

// Four single bytes, the last of them listCount, lie between a and the pointer, which therefore
// starts at offset 14: 2 + 4 + 4 + 4 + 8 = 22. The list may hold up to 255 words.
struct CharMsgSrv107 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint8_t b;
    uint8_t c;
    uint8_t d;
    uint8_t listCount;
    const CharMsgSrv107_list* list;
};
static_assert(sizeof(CharMsgSrv107) == 22);

// The same start as CharMsgSrv109 but with one more byte at the end, 12 bytes against 11. A record
// of the shorter kind must not be read through this type, as c would lie beyond it.
struct CharMsgSrv108 {
    uint16_t msgId;
    uint32_t playerId;
    float a;
    uint8_t b;
    uint8_t c;
};
static_assert(sizeof(CharMsgSrv108) == 12);

struct CharMsgSrv109 {
    uint16_t msgId;
    uint32_t playerId;
    float a;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv109) == 11);

// playerId first, then recordId; CharMsgSrv102 has them the other way round.
struct CharMsgSrv110 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgSrv110) == 10);

struct CharMsgSrv111 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv111) == 6);

struct CharMsgSrv112 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv112) == 6);

struct CharMsgSrv113 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv113) == 6);

struct CharMsgSrv114 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv114) == 6);

struct CharMsgSrv115 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv115) == 6);

struct CharMsgSrv116 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv116) == 10);

struct CharMsgSrv117 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv117) == 10);

struct CharMsgSrv118 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv118) == 6);

// Lays out the same two ids in the same order and widths as CharMsgSrv110, so nothing but msgId
// distinguishes the bytes of the two.
struct CharMsgSrv119 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgSrv119) == 10);

// An entry of three values no handler reads (carried as received).
struct CharMsgSrv120_entries {
    uint32_t a;
    uint32_t b;
    uint8_t c;
};
// 4 + 4 + 1 = 9 bytes with no padding at the end, so the array steps by 9 and entry 1 starts at
// byte 9. Rounding the element up to 12 would misread everything after entry 0.
static_assert(sizeof(CharMsgSrv120_entries) == 9);

// entries: each of three values no handler reads (carried as received).
struct CharMsgSrv120 {
    uint16_t msgId;
    uint32_t a;
    // The player is the second 32-bit slot, at offset 6, and a takes offset 2, where the
    // neighbouring player messages have their playerId.
    uint32_t playerId;
    uint32_t b;
    uint8_t entriesCount;
    const CharMsgSrv120_entries* entries;
};
// 2 + 4 + 4 + 4 + 1 + 8 = 23, with the entries pointer starting at the odd offset 15.
static_assert(sizeof(CharMsgSrv120) == 23);

// Has no agent or player id: the first 64-bit value begins directly after msgId at offset 2, the
// second at 10 and the milliseconds at 18.
struct CharMsgSrv122 {
    uint16_t msgId;
    uint64_t a;
    uint64_t b;
    uint32_t milliseconds;
};
static_assert(sizeof(CharMsgSrv122) == 22);

// Differs from CharMsgSrv122 only in the last slot, a float in place of an integer. Both are 22
// bytes, so a cast to the wrong record passes unnoticed and turns the float's bits into a number.
struct CharMsgSrv123 {
    uint16_t msgId;
    uint64_t a;
    uint64_t b;
    float value;
};
static_assert(sizeof(CharMsgSrv123) == 22);

struct CharMsgSrv124 {
    uint16_t msgId;
    uint64_t a;
    uint64_t b;
    uint64_t c;
};
static_assert(sizeof(CharMsgSrv124) == 26);

// The 64-bit value starts at offset 6, which is misaligned for its type; default alignment would
// have moved it to 8.
struct CharMsgSrv125 {
    uint16_t msgId;
    uint32_t agentId;
    uint64_t value;
};
static_assert(sizeof(CharMsgSrv125) == 14);

struct CharMsgSrv126 {
    uint16_t msgId;
    uint32_t agentId;
    uint64_t value;
};
static_assert(sizeof(CharMsgSrv126) == 14);

struct CharMsgSrv127 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t attitude;
};
static_assert(sizeof(CharMsgSrv127) == 10);

// c is a 32-bit integer here, 64 bits in CharMsgSrv129 and a float in CharMsgSrv130, although the
// fields before it match. This record and CharMsgSrv130 are both 26 bytes, so their size does not
// reveal a mix-up.
struct CharMsgSrv128 {
    uint16_t msgId;
    uint32_t agentId;
    uint64_t a;
    uint64_t b;
    uint32_t c;
};
static_assert(sizeof(CharMsgSrv128) == 26);

// The widest of the three similar layouts, since c is 64 bits: 2 + 4 + 8 + 8 + 8 = 30.
struct CharMsgSrv129 {
    uint16_t msgId;
    uint32_t agentId;
    uint64_t a;
    uint64_t b;
    uint64_t c;
};
static_assert(sizeof(CharMsgSrv129) == 30);

struct CharMsgSrv130 {
    uint16_t msgId;
    uint32_t agentId;
    uint64_t a;
    uint64_t b;
    float c;
};
static_assert(sizeof(CharMsgSrv130) == 26);

struct CharMsgSrv131 {
    uint16_t msgId;
    uint32_t agentId;
    uint64_t a;
};
static_assert(sizeof(CharMsgSrv131) == 14);

// agentId is at offset 2 and agentId2 at 6. They have the same type, so passing them on in the
// wrong order is not caught at compile time.
struct CharMsgSrv132 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t agentId2;
};
static_assert(sizeof(CharMsgSrv132) == 10);

// The single byte kind separates the float from state and leaves state at offset 11: 2 + 4 + 4 + 1
// + 4 = 15.
struct CharMsgSrv133 {
    uint16_t msgId;
    uint32_t agentId;
    float value;
    uint8_t kind;
    uint32_t state;
};
static_assert(sizeof(CharMsgSrv133) == 15);

struct CharMsgSrv134 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv134) == 7);

struct CharMsgSrv135 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv135) == 7);

struct CharMsgSrv136 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv136) == 6);

struct CharMsgSrv137 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv137) == 7);

// All four fields are 16 bits, so this record has the same 8 bytes with or without packing.
struct CharMsgSrv138 {
    uint16_t msgId;
    uint16_t collectionId;
    uint16_t a;
    uint16_t b;
};
static_assert(sizeof(CharMsgSrv138) == 8);

struct CharMsgSrv139_bits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv139_bits) == 4);

struct CharMsgSrv139_collectibles {
    uint16_t collectibleId;
};
static_assert(sizeof(CharMsgSrv139_collectibles) == 2);

// The two arrays have counts of different widths, 8 bits for the words and 16 bits for the
// collectibles, so a collectiblesCount kept in a byte would lose everything above 255. The size is
// 2 + 2 + 1 + 8 + 2 + 8 = 23.
struct CharMsgSrv139 {
    uint16_t msgId;
    uint16_t collectionId;
    uint8_t bitsCount;
    const CharMsgSrv139_bits* bits;
    uint16_t collectiblesCount;
    const CharMsgSrv139_collectibles* collectibles;
};
static_assert(sizeof(CharMsgSrv139) == 23);

// The position is embedded by value with its section number, while tag is only a pointer at offset
// 22. Copying the record therefore keeps the position but not the text. 2 + 4 + 16 + 8 + 1 = 31.
struct CharMsgSrv140 {
    uint16_t msgId;
    uint32_t a;
    CharMsgPos position;
    const char16_t* tag;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv140) == 31);

struct CharMsgSrv141 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv141) == 2);

struct CharMsgSrv142 {
    uint16_t msgId;
    uint32_t recordId;
    float value;
};
static_assert(sizeof(CharMsgSrv142) == 10);

struct CharMsgSrv143 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv143) == 7);

struct CharMsgSrv144 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv144) == 7);

struct CharMsgSrv146_appearance {
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv146_appearance) == 1);

// Three 16-bit values per attribute, 6 bytes apart. CharMsgSrv153 brings effective and value for
// one attribute without earned, so the two cannot be copied over each other as blocks.
struct CharMsgSrv146_attributes {
    uint16_t effective;
    uint16_t earned;
    uint16_t value;
};
static_assert(sizeof(CharMsgSrv146_attributes) == 6);

// The first 17 bytes are laid out like CharMsgSrv147; experience, the attributes and three floats
// follow. Neither pointer has a count, so both lengths come from the field list. 2 + 4 + 8 + 3 + 4
// + 8 + 12 = 41.
struct CharMsgSrv146 {
    uint16_t msgId;
    uint32_t agentId;
    const CharMsgSrv146_appearance* appearance;
    uint8_t level;
    uint8_t sidekickLevel;
    uint8_t profession;
    uint32_t experience;
    const CharMsgSrv146_attributes* attributes;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv146) == 41);

struct CharMsgSrv147_appearance {
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv147_appearance) == 1);

// Ends after profession, where CharMsgSrv146 goes on to experience. Code shared by the two may use
// the fields up to there and nothing further.
struct CharMsgSrv147 {
    uint16_t msgId;
    uint32_t agentId;
    const CharMsgSrv147_appearance* appearance;
    uint8_t level;
    uint8_t sidekickLevel;
    uint8_t profession;
};
static_assert(sizeof(CharMsgSrv147) == 17);

struct CharMsgSrv148 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv148) == 6);

struct CharMsgSrv149_appearance {
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv149_appearance) == 1);

// appearance has no count and points to one-byte elements, the same form in which CharMsgSrv146
// and CharMsgSrv147 carry theirs.
struct CharMsgSrv149 {
    uint16_t msgId;
    uint32_t agentId;
    const CharMsgSrv149_appearance* appearance;
};
static_assert(sizeof(CharMsgSrv149) == 14);

struct CharMsgSrv150 {
    uint16_t msgId;
    uint32_t agentId;
    float bonusExperience;
};
static_assert(sizeof(CharMsgSrv150) == 10);

// attribute is one byte, which puts the 16-bit value at the odd offset 7.
struct CharMsgSrv151 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t attribute;
    uint16_t value;
};
static_assert(sizeof(CharMsgSrv151) == 9);

struct CharMsgSrv152 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t level;
};
static_assert(sizeof(CharMsgSrv152) == 7);

// Two 16-bit numbers follow the attribute, effective first at offset 7 and value at 9; there is no
// slot for the earned part that CharMsgSrv146_attributes has.
struct CharMsgSrv153 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t attribute;
    uint16_t effective;
    uint16_t value;
};
static_assert(sizeof(CharMsgSrv153) == 11);

struct CharMsgSrv154 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t sidekickLevel;
};
static_assert(sizeof(CharMsgSrv154) == 7);

// experience and bonusPart are separate unsigned slots at offsets 6 and 10, and the record does
// not say whether the one includes the other. 2 + 4 + 4 + 4 + 1 = 15.
struct CharMsgSrv155 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t experience;
    uint32_t bonusPart;
    uint8_t reason;
};
static_assert(sizeof(CharMsgSrv155) == 15);

struct CharMsgSrv156 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv156) == 18);

struct CharMsgSrv157 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t profession;
};
static_assert(sizeof(CharMsgSrv157) == 7);

struct CharMsgSrv158 {
    uint16_t msgId;
    uint32_t playerId;
    uint16_t count;
};
static_assert(sizeof(CharMsgSrv158) == 8);

struct CharMsgSrv159 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv159) == 6);

// recipeId is 32 bits in this list and 16 bits in CharMsgSrv161, so code that matches the two has
// to widen the shorter one.
struct CharMsgSrv160_recipes {
    uint32_t recipeId;
};
static_assert(sizeof(CharMsgSrv160_recipes) == 4);

// Up to 255 recipes fit one message because recipesCount is a byte; the pointer behind it starts
// at offset 7.
struct CharMsgSrv160 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t recipesCount;
    const CharMsgSrv160_recipes* recipes;
};
static_assert(sizeof(CharMsgSrv160) == 15);

// The recipe id has only 16 bits here, so the record is 2 + 4 + 2 = 8 bytes.
struct CharMsgSrv161 {
    uint16_t msgId;
    uint32_t playerId;
    uint16_t recipeId;
};
static_assert(sizeof(CharMsgSrv161) == 8);

struct CharMsgSrv162_recipes {
    uint32_t recipeId;
};
static_assert(sizeof(CharMsgSrv162_recipes) == 4);

struct CharMsgSrv162_bits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv162_bits) == 4);

// Two counted arrays in a row with recipes at offset 7 and bits at 16. The counts are independent:
// bitsCount is a number of 32-bit words and need not equal recipesCount.
struct CharMsgSrv162 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t recipesCount;
    const CharMsgSrv162_recipes* recipes;
    uint8_t bitsCount;
    const CharMsgSrv162_bits* bits;
};
static_assert(sizeof(CharMsgSrv162) == 24);

struct CharMsgSrv163 {
    uint16_t msgId;
    uint32_t playerId;
    uint16_t value;
};
static_assert(sizeof(CharMsgSrv163) == 8);

// The one-byte discipline leaves a at offset 7 and b at 11, for 2 + 4 + 1 + 4 + 4 = 15 bytes.
struct CharMsgSrv164 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t discipline;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv164) == 15);

struct CharMsgSrv165 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv165) == 6);

struct CharMsgSrv166 {
    uint16_t msgId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv166) == 10);

struct CharMsgSrv167 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv167) == 7);

struct CharMsgSrv168 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv168) == 7);

struct CharMsgSrv169 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv169) == 7);

struct CharMsgSrv170 {
    uint16_t msgId;
    uint16_t bit;
};
static_assert(sizeof(CharMsgSrv170) == 4);

struct CharMsgSrv171_bits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv171_bits) == 4);

// The count is of words, so the largest value, 255, stands for 255 × 32 = 8160 bits. The message
// has no agent or player id, and the count follows msgId directly.
struct CharMsgSrv171 {
    uint16_t msgId;
    uint8_t bitsCount;
    const CharMsgSrv171_bits* bits;
};
static_assert(sizeof(CharMsgSrv171) == 11);

struct CharMsgSrv172 {
    uint16_t msgId;
    uint16_t bit;
};
static_assert(sizeof(CharMsgSrv172) == 4);

struct CharMsgSrv173 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t b;
    uint32_t c;
};
static_assert(sizeof(CharMsgSrv173) == 18);

struct CharMsgSrv174 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv174) == 6);

struct CharMsgSrv175 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t points;
};
static_assert(sizeof(CharMsgSrv175) == 10);

// a comes before maximum and both are 32-bit unsigned, so only the order tells them apart.
struct CharMsgSrv176 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t maximum;
};
static_assert(sizeof(CharMsgSrv176) == 14);

// Two agents and a value in three equal slots at offsets 2, 6 and 10; a handler that swaps agentId
// and otherAgentId still compiles.
struct CharMsgSrv177 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t otherAgentId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv177) == 14);

struct CharMsgSrv178 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv178) == 7);

struct CharMsgSrv179 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t id;
};
static_assert(sizeof(CharMsgSrv179) == 8);

// Four separate 16-bit slots rather than an array, so no pointer is involved and copying the
// record keeps all the data. CharMsgSrv294 has the same layout.
struct CharMsgSrv180 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t a;
    uint16_t b;
    uint16_t c;
    uint16_t d;
};
static_assert(sizeof(CharMsgSrv180) == 14);

struct CharMsgSrv181 {
    uint16_t msgId;
    uint16_t gliderId;
};
static_assert(sizeof(CharMsgSrv181) == 4);

struct CharMsgSrv182_unlockBits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv182_unlockBits) == 4);

// unlockBitsCount is 16 bits here, while CharMsgSrv228 and CharMsgSrv298 use one byte for fields
// of the same name. Keep it in at least 16 bits: a count of 300 words would turn into 44 in a
// byte.
struct CharMsgSrv182 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t unlockBitsCount;
    const CharMsgSrv182_unlockBits* unlockBits;
};
static_assert(sizeof(CharMsgSrv182) == 16);

struct CharMsgSrv183 {
    uint16_t msgId;
    uint32_t agentId;
    float scale;
};
static_assert(sizeof(CharMsgSrv183) == 10);

struct CharMsgSrv185 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv185) == 10);

// The deltas are floats and can be negative, while value is an unsigned 16-bit number. The 2-byte
// and 1-byte slots put skillId at 17 and sourceAgentId at 21, for 25 bytes.
struct CharMsgSrv186 {
    uint16_t msgId;
    uint32_t agentId;
    float healthDelta;
    float decayingDelta;
    uint16_t value;
    uint8_t kind;
    uint32_t skillId;
    uint32_t sourceAgentId;
};
static_assert(sizeof(CharMsgSrv186) == 25);

// Seven floats follow the one-byte lifeState, starting at offset 7: 7 + 7 × 4 = 35. Their order is
// all that identifies them, so an insertion in the middle would silently shift the meaning of the
// rest.
struct CharMsgSrv187 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t lifeState;
    float health;
    float maxHealth;
    float regen;
    float decaying;
    float decayElapsed;
    float decayAmount;
    float decayingMax;
};
static_assert(sizeof(CharMsgSrv187) == 35);

// decaying follows health directly here, whereas CharMsgSrv187 has maxHealth and regen between
// them. The four floats can therefore not be copied as a block into the longer record.
struct CharMsgSrv188 {
    uint16_t msgId;
    uint32_t agentId;
    float health;
    float decaying;
    float elapsed;
    float amount;
};
static_assert(sizeof(CharMsgSrv188) == 22);

struct CharMsgSrv189 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv189) == 6);

// Two floats at offsets 6 and 10 carry the maxima alone, without the current amounts.
struct CharMsgSrv190 {
    uint16_t msgId;
    uint32_t agentId;
    float maximum;
    float decayingMaximum;
};
static_assert(sizeof(CharMsgSrv190) == 14);

struct CharMsgSrv191 {
    uint16_t msgId;
    uint32_t agentId;
    float rate;
};
static_assert(sizeof(CharMsgSrv191) == 10);

struct CharMsgSrv192 {
    uint16_t msgId;
    uint32_t achievementId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv192) == 7);

struct CharMsgSrv193 {
    uint16_t msgId;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgSrv193) == 6);

struct CharMsgSrv194 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv194) == 2);

struct CharMsgSrv195_firstSetBits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv195_firstSetBits) == 4);

// Has the same layout as CharMsgSrv488, whose array is named secondSetBits. Only msgId separates
// the two, so a handler registered for the wrong id would fill the wrong set without any error.
struct CharMsgSrv195 {
    uint16_t msgId;
    uint8_t firstSetBitsCount;
    const CharMsgSrv195_firstSetBits* firstSetBits;
};
static_assert(sizeof(CharMsgSrv195) == 11);

struct CharMsgSrv196 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv196) == 2);

struct CharMsgSrv197 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv197) == 3);

struct CharMsgSrv198 {
    uint16_t msgId;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgSrv198) == 6);

// The text pointer lies in the middle, at offset 6, and the two integers and two bytes follow it
// from 14 on: 2 + 4 + 8 + 4 + 4 + 1 + 1 = 24.
struct CharMsgSrv200 {
    uint16_t msgId;
    uint32_t agentId;
    const char16_t* text;
    uint32_t a;
    uint32_t b;
    uint8_t c;
    uint8_t d;
};
static_assert(sizeof(CharMsgSrv200) == 24);

// Each element holds a pointer of its own, so keeping the entries means copying the array and then
// every text as well. Elements are 12 bytes apart, which puts the text pointer of entry 1 at byte
// 12, misaligned for a pointer.
struct CharMsgSrv201_entries {
    const char16_t* entryText;
    float entryValue;
};
static_assert(sizeof(CharMsgSrv201_entries) == 12);

// Borrows at three places: the text, the entries and the text inside an entry. The sum is 2 + 4 +
// 4 + 4 + 4 + 8 + 4 + 1 + 1 + 8 = 40, an even-looking total although text starts at offset 18.
struct CharMsgSrv201 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    uint32_t c;
    const char16_t* text;
    uint32_t d;
    uint8_t e;
    uint8_t entriesCount;
    const CharMsgSrv201_entries* entries;
};
static_assert(sizeof(CharMsgSrv201) == 40);

// slotIndex is 32 bits here and one byte in CharMsgSrv204, behind otherwise equal fields. Reading
// the shorter record through this type would take three bytes from beyond its end.
struct CharMsgSrv202 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t quiet;
    uint32_t slotIndex;
};
static_assert(sizeof(CharMsgSrv202) == 15);

struct CharMsgSrv203 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgSrv203) == 6);

// Matches CharMsgSrv202 up to quiet, then holds slotIndex in a single byte: 2 + 4 + 4 + 1 + 1 =
// 12.
struct CharMsgSrv204 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t quiet;
    uint8_t slotIndex;
};
static_assert(sizeof(CharMsgSrv204) == 12);

// Ends at quiet and names no slot. It has the size of CharMsgSrv206, whose last byte is a count,
// so equal length says nothing about what the last byte means.
struct CharMsgSrv205 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t quiet;
};
static_assert(sizeof(CharMsgSrv205) == 11);

struct CharMsgSrv206 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv206) == 11);

// A 5-byte element: a 32-bit definition id and a one-byte count. Entry 1 starts at byte 5, so its
// itemDefId is misaligned.
struct CharMsgSrv207_entries {
    uint32_t itemDefId;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv207_entries) == 5);

// entriesCount follows msgId directly, with no agent id in between. Two fields come after the
// pointer, kind at offset 11 and value at 12, so the record goes on past its array.
struct CharMsgSrv207 {
    uint16_t msgId;
    uint8_t entriesCount;
    const CharMsgSrv207_entries* entries;
    uint8_t kind;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv207) == 16);

struct CharMsgSrv208 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv208) == 6);

struct CharMsgSrv209 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv209) == 6);

struct CharMsgSrv210 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv210) == 6);

struct CharMsgSrv211 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t bagItemId;
};
static_assert(sizeof(CharMsgSrv211) == 10);

struct CharMsgSrv212_itemDefs {
    uint32_t itemDefId;
};
static_assert(sizeof(CharMsgSrv212_itemDefs) == 4);

// value and itemDefsCount are neighbouring bytes at offsets 6 and 7; the second is the one that
// limits the array. 2 + 4 + 1 + 1 + 8 = 16.
struct CharMsgSrv212 {
    uint16_t msgId;
    uint32_t containerDefId;
    uint8_t value;
    uint8_t itemDefsCount;
    const CharMsgSrv212_itemDefs* itemDefs;
};
static_assert(sizeof(CharMsgSrv212) == 16);

struct CharMsgSrv213 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv213) == 6);

// The slot is one byte at offset 10, while the agent and item ids before it take 32 bits each.
struct CharMsgSrv214 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t equipSlot;
};
static_assert(sizeof(CharMsgSrv214) == 11);

// The destination is a pair: the one-byte destType comes first and destSlot follows at offset 11.
// A slot number says nothing without its type, so the two should be handed on together.
struct CharMsgSrv215 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t destType;
    uint32_t destSlot;
};
static_assert(sizeof(CharMsgSrv215) == 15);

struct CharMsgSrv216 {
    uint16_t msgId;
    uint32_t agentId;
    float value;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv216) == 11);

struct CharMsgSrv217 {
    uint16_t msgId;
    uint32_t agentId;
    float value;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv217) == 11);

struct CharMsgSrv218 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t a;
    uint16_t b;
};
static_assert(sizeof(CharMsgSrv218) == 9);

struct CharMsgSrv219 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv219) == 7);

struct CharMsgSrv220 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv220) == 7);

// agentId and itemId are equal in width, and the order agent first, then item, is the one that the
// neighbouring item messages use as well.
struct CharMsgSrv221 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgSrv221) == 10);

struct CharMsgSrv222 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t count;
};
static_assert(sizeof(CharMsgSrv222) == 10);

struct CharMsgSrv223 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t outfit;
};
static_assert(sizeof(CharMsgSrv223) == 7);

struct CharMsgSrv224 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t gatherSlot;
};
static_assert(sizeof(CharMsgSrv224) == 7);

struct CharMsgSrv225 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t weaponSet;
};
static_assert(sizeof(CharMsgSrv225) == 7);

// Laid out exactly like CharMsgSrv234, so only msgId tells a handler which of the two it has been
// given.
struct CharMsgSrv226 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t bagIndex;
    uint32_t bagItemId;
};
static_assert(sizeof(CharMsgSrv226) == 14);

struct CharMsgSrv227 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv227) == 7);

struct CharMsgSrv228_unlockBits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv228_unlockBits) == 4);

// The count is a single byte and the pointer starts at offset 7: 2 + 4 + 1 + 8 = 15. At most 255
// words, or 8160 bits, can arrive in one message.
struct CharMsgSrv228 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t unlockBitsCount;
    const CharMsgSrv228_unlockBits* unlockBits;
};
static_assert(sizeof(CharMsgSrv228) == 15);

// Two single bytes end the record, locale before weaponSet. CharMsgSrv225 carries a weaponSet
// alone at offset 6, where this one has locale.
struct CharMsgSrv229 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t locale;
    uint8_t weaponSet;
};
static_assert(sizeof(CharMsgSrv229) == 8);

struct CharMsgSrv230 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t count;
};
static_assert(sizeof(CharMsgSrv230) == 10);

struct CharMsgSrv231 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t count;
};
static_assert(sizeof(CharMsgSrv231) == 10);

struct CharMsgSrv232 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv232) == 7);

struct CharMsgSrv233 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgSrv233) == 10);

struct CharMsgSrv234 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t bagIndex;
    uint32_t bagItemId;
};
static_assert(sizeof(CharMsgSrv234) == 14);

// The source item comes first, at offset 6, and the destination at 10. Both are 32-bit ids, so
// exchanging them would not be noticed by the compiler.
struct CharMsgSrv235 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t sourceItemId;
    uint32_t destItemId;
};
static_assert(sizeof(CharMsgSrv235) == 14);

struct CharMsgSrv236 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgSrv236) == 10);

// Has the same sizes as CharMsgSrv215, but the 32-bit slot at offset 6 is a bag index and not an
// item id. The two may share code for the destination, not for the source.
struct CharMsgSrv237 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t bagIndex;
    uint8_t destType;
    uint32_t destSlot;
};
static_assert(sizeof(CharMsgSrv237) == 15);

struct CharMsgSrv238 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemDefId;
};
static_assert(sizeof(CharMsgSrv238) == 10);

struct CharMsgSrv239_bits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv239_bits) == 4);

// Of the three bytes before the pointer, only the last, bitsCount at offset 8, gives the number of
// words. 2 + 4 + 3 + 8 = 17.
struct CharMsgSrv239 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t a;
    uint8_t b;
    uint8_t bitsCount;
    const CharMsgSrv239_bits* bits;
};
static_assert(sizeof(CharMsgSrv239) == 17);

struct CharMsgSrv240 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv240) == 6);

struct CharMsgSrv241 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv241) == 6);

struct CharMsgSrv242 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv242) == 7);

struct CharMsgSrv243 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv243) == 2);

// petAgentId follows the one-byte slot at offset 7 and is an agent id of the same width as the
// owner's at offset 2.
struct CharMsgSrv244 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t equipSlot;
    uint32_t petAgentId;
};
static_assert(sizeof(CharMsgSrv244) == 11);

// name is borrowed text at offset 7, with the two ids behind it. companionId is 32 bits here and
// 16 bits in CharMsgSrv249. 2 + 4 + 1 + 8 + 4 + 4 = 23.
struct CharMsgSrv245 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t equipSlot;
    const char16_t* name;
    uint32_t companionId;
    uint32_t sectorId;
};
static_assert(sizeof(CharMsgSrv245) == 23);

struct CharMsgSrv246 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint8_t mode;
};
static_assert(sizeof(CharMsgSrv246) == 11);

struct CharMsgSrv247 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t milliseconds;
};
static_assert(sizeof(CharMsgSrv247) == 10);

struct CharMsgSrv248 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t turretAgentId;
};
static_assert(sizeof(CharMsgSrv248) == 10);

// The 16-bit companionId has to be widened before it is compared with the 32-bit one of
// CharMsgSrv245.
struct CharMsgSrv249 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t companionId;
};
static_assert(sizeof(CharMsgSrv249) == 8);

struct CharMsgSrv250 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t seasonId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv250) == 18);

struct CharMsgSrv251 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv251) == 2);

struct CharMsgSrv252 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv252) == 2);

struct CharMsgSrv253 {
    uint16_t msgId;
    uint8_t flags;
};
static_assert(sizeof(CharMsgSrv253) == 3);

struct CharMsgSrv254 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t targetAgentId;
};
static_assert(sizeof(CharMsgSrv254) == 10);

struct CharMsgSrv255_answers {
    uint8_t answer;
};
static_assert(sizeof(CharMsgSrv255_answers) == 1);

// The answers are single bytes, so a count of 5 means 5 bytes behind the pointer. No agent or
// player is named in the record.
struct CharMsgSrv255 {
    uint16_t msgId;
    uint8_t answersCount;
    const CharMsgSrv255_answers* answers;
};
static_assert(sizeof(CharMsgSrv255) == 11);

struct CharMsgSrv256 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t carrierId;
};
static_assert(sizeof(CharMsgSrv256) == 8);

struct CharMsgSrv257 {
    uint16_t msgId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv257) == 10);

// Wraps one embedded vector, so the array steps by 8 bytes and point 3 starts at byte 24.
struct CharMsgSrv258_points {
    CharMsgVec2 point;
};
static_assert(sizeof(CharMsgSrv258_points) == 8);

// value comes after the pointer, at offset 11. The layout is the same as that of the request
// CharMsgCli91: 2 + 1 + 8 + 4 = 15.
struct CharMsgSrv258 {
    uint16_t msgId;
    uint8_t pointsCount;
    const CharMsgSrv258_points* points;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv258) == 15);

struct CharMsgSrv259_points {
    CharMsgVec2 point;
};
static_assert(sizeof(CharMsgSrv259_points) == 8);

// b and pointsCount are adjacent bytes at offsets 6 and 7, and only the second bounds the array.
// CharMsgCli92 has the same tail but no 32-bit slot before it, so it is 16 bytes against the 20
// here.
struct CharMsgSrv259 {
    uint16_t msgId;
    uint32_t a;
    uint8_t b;
    uint8_t pointsCount;
    const CharMsgSrv259_points* points;
    uint32_t c;
};
static_assert(sizeof(CharMsgSrv259) == 20);

// Holds its one point by value, so unlike CharMsgSrv258 it needs no count and no borrowed memory.
struct CharMsgSrv260 {
    uint16_t msgId;
    CharMsgVec2 point;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv260) == 14);

struct CharMsgSrv261 {
    uint16_t msgId;
    float value;
};
static_assert(sizeof(CharMsgSrv261) == 6);

struct CharMsgSrv262 {
    uint16_t msgId;
    uint32_t seconds;
};
static_assert(sizeof(CharMsgSrv262) == 6);

struct CharMsgSrv264 {
    uint16_t msgId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv264) == 3);

// minipetId is 16 bits in this message and in CharMsgSrv270, but 32 bits in the request
// CharMsgCli98.
struct CharMsgSrv265 {
    uint16_t msgId;
    uint16_t minipetId;
};
static_assert(sizeof(CharMsgSrv265) == 4);

struct CharMsgSrv266 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv266) == 3);

struct CharMsgSrv267 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv267) == 3);

struct CharMsgSrv268 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv268) == 3);

struct CharMsgSrv269 {
    uint16_t msgId;
    uint32_t a;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv269) == 7);

struct CharMsgSrv270 {
    uint16_t msgId;
    uint16_t minipetId;
};
static_assert(sizeof(CharMsgSrv270) == 4);

struct CharMsgSrv271_unlockBits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv271_unlockBits) == 4);

// A 16-bit count directly after msgId, then the pointer at offset 4: 2 + 2 + 8 = 12.
struct CharMsgSrv271 {
    uint16_t msgId;
    uint16_t unlockBitsCount;
    const CharMsgSrv271_unlockBits* unlockBits;
};
static_assert(sizeof(CharMsgSrv271) == 12);

struct CharMsgSrv272 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv272) == 6);

// The composite data: its six words as three 64-bit values, words 0 and 1 first.
struct CharMsgSrv273_composite {
    uint64_t words01;
    uint64_t words23;
    uint64_t words45;
};
// Six 32-bit words and three 64-bit values are the same 24 bytes, so nothing is lost or added by
// the wider fields.
static_assert(sizeof(CharMsgSrv273_composite) == 24);

// The id and the scale sit between unnamed slots, in the order float, integer, integer, float. As
// all are 4 bytes, the assert of 16 cannot detect a change of order.
struct CharMsgSrv273_body {
    float a;
    uint32_t speciesId;
    uint32_t b;
    float scale;
};
static_assert(sizeof(CharMsgSrv273_body) == 16);

// name, composite and body are all borrowed and lie at offsets 6, 15 and 23. To keep the data,
// copy the two records and the text, not the pointers. 2 + 4 + 8 + 1 + 8 + 8 = 31.
struct CharMsgSrv273 {
    uint16_t msgId;
    uint32_t agentId;
    const char16_t* name;
    uint8_t bits;
    const CharMsgSrv273_composite* composite;
    const CharMsgSrv273_body* body;
};
static_assert(sizeof(CharMsgSrv273) == 31);

// The two flags are separate bytes at offsets 6 and 7, not bits of one byte, so each is tested by
// itself.
struct CharMsgSrv274 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flagA;
    uint8_t flagB;
};
static_assert(sizeof(CharMsgSrv274) == 8);

struct CharMsgSrv275 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv275) == 7);

struct CharMsgSrv276 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv276) == 7);

struct CharMsgSrv277 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv277) == 6);

struct CharMsgSrv278 {
    uint16_t msgId;
    uint32_t agentId;
    const char16_t* text;
};
static_assert(sizeof(CharMsgSrv278) == 14);

struct CharMsgSrv279 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv279) == 6);

struct CharMsgSrv280 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t subRegionId;
};
static_assert(sizeof(CharMsgSrv280) == 10);

struct CharMsgSrv281 {
    uint16_t msgId;
    uint32_t agentId;
    // Despite its name this is a whole 16-byte key and no bit number. It is read with Get, because
    // it starts at offset 6.
    CharMsgGuid bit;
};
static_assert(sizeof(CharMsgSrv281) == 22);

struct CharMsgSrv282 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv282) == 6);

struct CharMsgSrv283 {
    uint16_t msgId;
    uint32_t agentId;
    uint64_t value;
};
static_assert(sizeof(CharMsgSrv283) == 14);

struct CharMsgSrv284 {
    uint16_t msgId;
    uint32_t agentId;
    const char16_t* name;
};
static_assert(sizeof(CharMsgSrv284) == 14);

struct CharMsgSrv285 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t value;
};
static_assert(sizeof(CharMsgSrv285) == 8);

struct CharMsgSrv286 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t modifiersId;
};
static_assert(sizeof(CharMsgSrv286) == 10);

struct CharMsgSrv287 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t modifiersId;
};
static_assert(sizeof(CharMsgSrv287) == 10);

struct CharMsgSrv288 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv288) == 6);

// The three coordinates are plain members in place of a CharMsgVec3, with the same 12 bytes. No
// section number comes with them, so they cannot be read as a CharMsgPos.
struct CharMsgSrv289 {
    uint16_t msgId;
    uint32_t agentId;
    float x;
    float y;
    float z;
};
static_assert(sizeof(CharMsgSrv289) == 18);

struct CharMsgSrv290 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t settingsId;
};
static_assert(sizeof(CharMsgSrv290) == 10);

struct CharMsgSrv291 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv291) == 6);

struct CharMsgSrv292 {
    uint16_t msgId;
    uint32_t agentId;
    const char16_t* name;
};
static_assert(sizeof(CharMsgSrv292) == 14);

// Two borrowed texts at offsets 6 and 14, of one type; swapping them in a call would compile.
struct CharMsgSrv293 {
    uint16_t msgId;
    uint32_t agentId;
    const char16_t* first;
    const char16_t* name;
};
static_assert(sizeof(CharMsgSrv293) == 22);

struct CharMsgSrv294 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t a;
    uint16_t b;
    uint16_t c;
    uint16_t d;
};
static_assert(sizeof(CharMsgSrv294) == 14);

struct CharMsgSrv295 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv295) == 6);

struct CharMsgSrv296 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t outfitId;
};
static_assert(sizeof(CharMsgSrv296) == 8);

struct CharMsgSrv297 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv297) == 6);

struct CharMsgSrv298_unlockBits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv298_unlockBits) == 4);

// Same shape as CharMsgSrv228: a one-byte count of 32-bit words and then the pointer, 15 bytes in
// all.
struct CharMsgSrv298 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t unlockBitsCount;
    const CharMsgSrv298_unlockBits* unlockBits;
};
static_assert(sizeof(CharMsgSrv298) == 15);

struct CharMsgSrv299 {
    uint16_t msgId;
    uint16_t outfitId;
};
static_assert(sizeof(CharMsgSrv299) == 4);

struct CharMsgSrv300 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv300) == 7);

// flag is a full 32-bit slot here, where the other fields of that name in this header are single
// bytes. Reading it as one byte would miss a value set in the upper bits. 2 + 4 + 1 + 4 = 11.
struct CharMsgSrv301 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t status;
    uint32_t flag;
};
static_assert(sizeof(CharMsgSrv301) == 11);

struct CharMsgSrv303 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv303) == 3);

// The text pointer at offset 10 is followed by the 32-bit keyId at 18 and the 64-bit key at 22: 2
// + 4 + 4 + 8 + 4 + 8 = 30.
struct CharMsgSrv304 {
    uint16_t msgId;
    uint32_t a;
    uint32_t b;
    const char16_t* text;
    uint32_t keyId;
    uint64_t key;
};
static_assert(sizeof(CharMsgSrv304) == 30);

// The element is itself a pointer, so a text is two steps away from the message, and copying the
// array keeps only addresses that expire with the handler call.
struct CharMsgSrv305_texts {
    const char16_t* text;
};
static_assert(sizeof(CharMsgSrv305_texts) == 8);

// textsCount bounds the array and says nothing about the length of a text. The pointer starts at
// offset 7, for 15 bytes.
struct CharMsgSrv305 {
    uint16_t msgId;
    uint32_t textId;
    uint8_t textsCount;
    const CharMsgSrv305_texts* texts;
};
static_assert(sizeof(CharMsgSrv305) == 15);

struct CharMsgSrv306 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv306) == 2);

struct CharMsgSrv307 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv307) == 2);

// enable and mode fill two bytes, so the four floats start at offset 4 and the total is 4 + 16 =
// 20. The floats are there whatever enable holds, because the layout is fixed.
struct CharMsgSrv308 {
    uint16_t msgId;
    uint8_t enable;
    uint8_t mode;
    float a;
    float b;
    float c;
    float d;
};
static_assert(sizeof(CharMsgSrv308) == 20);

struct CharMsgSrv309 {
    uint16_t msgId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv309) == 6);

struct CharMsgSrv310 {
    uint16_t msgId;
    uint32_t contentId;
};
static_assert(sizeof(CharMsgSrv310) == 6);

struct CharMsgSrv311 {
    uint16_t msgId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv311) == 3);

struct CharMsgSrv312 {
    uint16_t msgId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv312) == 10);

// Mixes borrowed and embedded data: name is only a pointer at offset 6, while the 16-byte
// accountKey lies in the record at 14 and is read with Get. userId follows at 30, which makes 34
// bytes.
struct CharMsgSrv313 {
    uint16_t msgId;
    uint32_t playerId;
    const char16_t* name;
    CharMsgGuid accountKey;
    uint32_t userId;
};
static_assert(sizeof(CharMsgSrv313) == 34);

struct CharMsgSrv314 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint32_t b;
    uint32_t c;
};
static_assert(sizeof(CharMsgSrv314) == 18);

struct CharMsgSrv315 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv315) == 6);

struct CharMsgSrv316 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv316) == 2);

// Two texts and no id to say whom they concern. The first pointer lies at offset 2, the second at
// 10.
struct CharMsgSrv317 {
    uint16_t msgId;
    const char16_t* first;
    const char16_t* second;
};
static_assert(sizeof(CharMsgSrv317) == 18);

// id is an embedded 16-byte key at offset 6, quite apart from the 32-bit playerId before it.
struct CharMsgSrv318 {
    uint16_t msgId;
    uint32_t playerId;
    CharMsgGuid id;
};
static_assert(sizeof(CharMsgSrv318) == 22);

// Byte for byte the layout of CharMsgSrv320, so the meaning depends on msgId alone.
struct CharMsgSrv319 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv319) == 10);

struct CharMsgSrv320 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv320) == 10);

struct CharMsgSrv321 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t duration;
};
static_assert(sizeof(CharMsgSrv321) == 10);

struct CharMsgSrv322 {
    uint16_t msgId;
    uint32_t playerId;
    CharMsgGuid key;
};
static_assert(sizeof(CharMsgSrv322) == 22);

struct CharMsgSrv323 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv323) == 3);

struct CharMsgSrv324 {
    uint16_t msgId;
    uint32_t playerId;
    const char16_t* name;
};
static_assert(sizeof(CharMsgSrv324) == 14);

struct CharMsgSrv325 {
    uint16_t msgId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv325) == 3);

struct CharMsgSrv326 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv326) == 10);

struct CharMsgSrv327 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv327) == 7);

struct CharMsgSrv328 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv328) == 7);

// agentId, mapId and state fill three equal 32-bit slots, so the assert of 14 does not notice a
// reordering.
struct CharMsgSrv329 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t mapId;
    uint32_t state;
};
static_assert(sizeof(CharMsgSrv329) == 14);

struct CharMsgSrv330 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv330) == 2);

// Offset 2 holds playerId2, followed by agentId. That is the place where CharMsgSrv319 and
// CharMsgSrv320 have their playerId.
struct CharMsgSrv332 {
    uint16_t msgId;
    uint32_t playerId2;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv332) == 10);

struct CharMsgSrv333 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv333) == 7);

struct CharMsgSrv334 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv334) == 2);

struct CharMsgSrv335 {
    uint16_t msgId;
    uint32_t playerId;
    CharMsgVec2 value;
};
static_assert(sizeof(CharMsgSrv335) == 14);

// A raw block whose length is a number of bytes, not of elements, up to 65535. The data has no
// record type here, so whoever reads it must check each access against dataBytes. CharMsgCli120
// has the same layout for sending.
struct CharMsgSrv336 {
    uint16_t msgId;
    uint16_t dataBytes;
    const uint8_t* data;
};
static_assert(sizeof(CharMsgSrv336) == 12);

struct CharMsgSrv337 {
    uint16_t msgId;
    uint32_t a;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv337) == 7);

// One agent and two unnamed integers, 14 bytes. CharMsgSrv340, CharMsgSrv341 and CharMsgSrv343
// look the same, so a handler has to be bound to the right id and cannot check by size.
struct CharMsgSrv338 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv338) == 14);

struct CharMsgSrv339 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv339) == 6);

struct CharMsgSrv340 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv340) == 14);

struct CharMsgSrv341 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv341) == 14);

struct CharMsgSrv342 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv342) == 6);

struct CharMsgSrv343 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv343) == 14);

// One agent and three floats, 18 bytes. CharMsgSrv346, CharMsgSrv353, CharMsgSrv355 and others
// repeat this layout, so a cast to the wrong one of them yields plausible numbers instead of an
// error.
struct CharMsgSrv344 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv344) == 18);

struct CharMsgSrv345 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv345) == 6);

struct CharMsgSrv346 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv346) == 18);

// The two values are bytes at offsets 6 and 7, in contrast to the 32-bit values and floats of the
// messages around it.
struct CharMsgSrv347 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t a;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv347) == 8);

struct CharMsgSrv348 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv348) == 6);

struct CharMsgSrv349 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t a;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv349) == 8);

// Two floats after the agent, one fewer than in CharMsgSrv344. Reading a third would run past the
// 14 bytes.
struct CharMsgSrv350 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
};
static_assert(sizeof(CharMsgSrv350) == 14);

struct CharMsgSrv351 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv351) == 6);

struct CharMsgSrv352 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
};
static_assert(sizeof(CharMsgSrv352) == 14);

struct CharMsgSrv353 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv353) == 18);

struct CharMsgSrv354 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv354) == 6);

struct CharMsgSrv355 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv355) == 18);

struct CharMsgSrv356_legends {
    uint8_t legend;
};
static_assert(sizeof(CharMsgSrv356_legends) == 1);

// Legends are single bytes and legendsCount gives their number: 2 + 4 + 1 + 8 = 15.
struct CharMsgSrv356 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t legendsCount;
    const CharMsgSrv356_legends* legends;
};
static_assert(sizeof(CharMsgSrv356) == 15);

struct CharMsgSrv357 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv357) == 6);

struct CharMsgSrv358_legends {
    uint8_t legend;
};
static_assert(sizeof(CharMsgSrv358_legends) == 1);

// The extra 32-bit a before the count moves legendsCount to offset 10, where CharMsgSrv356 has it
// at 6. The two need separate access even though their arrays look alike.
struct CharMsgSrv358 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint8_t legendsCount;
    const CharMsgSrv358_legends* legends;
};
static_assert(sizeof(CharMsgSrv358) == 19);

struct CharMsgSrv359 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv359) == 18);

struct CharMsgSrv360 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t newState;
};
static_assert(sizeof(CharMsgSrv360) == 10);

struct CharMsgSrv361 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv361) == 18);

struct CharMsgSrv362 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv362) == 6);

struct CharMsgSrv363 {
    uint16_t msgId;
    uint32_t agentId;
    float a;
    float b;
    float c;
};
static_assert(sizeof(CharMsgSrv363) == 18);

struct CharMsgSrv364 {
    uint16_t msgId;
    uint32_t recordId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv364) == 7);

struct CharMsgSrv365 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv365) == 14);

struct CharMsgSrv366 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv366) == 6);

// value is unsigned and negate is a separate byte behind it at offset 10, so a handler that passes
// value on by itself drops what negate says.
struct CharMsgSrv367 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t value;
    uint8_t negate;
};
static_assert(sizeof(CharMsgSrv367) == 11);

struct CharMsgSrv368 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv368) == 14);

// The bits are held in the record as one 16-bit number, so no memory is borrowed; CharMsgSrv371
// brings 32-bit words by pointer for its progressId instead.
struct CharMsgSrv370 {
    uint16_t msgId;
    uint32_t progressId;
    uint16_t bits;
};
static_assert(sizeof(CharMsgSrv370) == 8);

struct CharMsgSrv371_words {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv371_words) == 4);

// wordsCount is in units of 32 bits, and the words are borrowed. Both this record and
// CharMsgSrv370 put progressId at offset 2.
struct CharMsgSrv371 {
    uint16_t msgId;
    uint32_t progressId;
    uint8_t wordsCount;
    const CharMsgSrv371_words* words;
};
static_assert(sizeof(CharMsgSrv371) == 15);

struct CharMsgSrv372_counts {
    uint32_t count;
};
static_assert(sizeof(CharMsgSrv372_counts) == 4);

// countsCount is the number of elements, and the counts themselves are the 32-bit values behind
// the pointer. The layout equals that of CharMsgSrv371, so only msgId says whether the elements
// are words or counts.
struct CharMsgSrv372 {
    uint16_t msgId;
    uint32_t progressId;
    uint8_t countsCount;
    const CharMsgSrv372_counts* counts;
};
static_assert(sizeof(CharMsgSrv372) == 15);

struct CharMsgSrv373 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgSrv373) == 10);

struct CharMsgSrv374 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgSrv374) == 10);

// A 32-bit record id per element. Since CharMsgSrv375 gives no count for them, the array's length
// is fixed outside the record.
struct CharMsgSrv375_upgrades {
    uint32_t recordId;
};
static_assert(sizeof(CharMsgSrv375_upgrades) == 4);

// Starts with the same 15 bytes as CharMsgSrv378, then adds two record ids and the upgrades
// pointer: 15 + 4 + 4 + 8 = 31. recordA begins at the odd offset 15.
struct CharMsgSrv375 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint32_t b;
    uint8_t c;
    uint32_t recordA;
    uint32_t recordB;
    const CharMsgSrv375_upgrades* upgrades;
};
static_assert(sizeof(CharMsgSrv375) == 31);

struct CharMsgSrv376 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv376) == 6);

struct CharMsgSrv377 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv377) == 10);

// Its fields are the first five of CharMsgSrv375 in the same order and widths. There is nothing
// behind c, so the record ids of the longer message must not be looked for here.
struct CharMsgSrv378 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint32_t b;
    uint8_t c;
};
static_assert(sizeof(CharMsgSrv378) == 15);

struct CharMsgSrv379_ratings {
    uint32_t rating;
};
static_assert(sizeof(CharMsgSrv379_ratings) == 4);

// ratings: the five PvP ratings the player's PvP manager takes.
struct CharMsgSrv379 {
    uint16_t msgId;
    uint32_t playerId;
    // With five ratings the valid indices are 0 to 4. No count in the record enforces that, so a
    // loop has to bring the limit itself.
    const CharMsgSrv379_ratings* ratings;
};
static_assert(sizeof(CharMsgSrv379) == 14);

struct CharMsgSrv380 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv380) == 2);

// The one-byte index separates the two ids, which puts recordId at offset 7.
struct CharMsgSrv381 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t index;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgSrv381) == 11);

struct CharMsgSrv382 {
    uint16_t msgId;
    uint32_t heroId;
};
static_assert(sizeof(CharMsgSrv382) == 6);

struct CharMsgSrv383_heroes {
    uint32_t heroId;
};
static_assert(sizeof(CharMsgSrv383_heroes) == 4);

// The 16-bit count allows up to 65535 heroes, and the pointer starts at offset 4: 2 + 2 + 8 = 12.
struct CharMsgSrv383 {
    uint16_t msgId;
    uint16_t heroesCount;
    const CharMsgSrv383_heroes* heroes;
};
static_assert(sizeof(CharMsgSrv383) == 12);

struct CharMsgSrv384 {
    uint16_t msgId;
    uint32_t heroId;
};
static_assert(sizeof(CharMsgSrv384) == 6);

// questId takes 32 bits here, in CharMsgSrv386 and in CharMsgSrv389, but 16 bits in CharMsgSrv398
// and in the quest lists.
struct CharMsgSrv385 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t questId;
};
static_assert(sizeof(CharMsgSrv385) == 10);

struct CharMsgSrv386 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t questId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv386) == 11);

struct CharMsgSrv387 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv387) == 6);

// Two full positions by value, at offsets 6 and 22. Each has its own section number, so the two
// may lie in different sections.
struct CharMsgSrv388 {
    uint16_t msgId;
    uint32_t playerId;
    CharMsgPos a;
    CharMsgPos b;
};
static_assert(sizeof(CharMsgSrv388) == 38);

struct CharMsgSrv389 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t questId;
};
static_assert(sizeof(CharMsgSrv389) == 10);

// successorQuestId has its slot at offset 7 whatever isAvailable says, because a packed record has
// no fields that come and go.
struct CharMsgSrv390 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t isAvailable;
    uint32_t successorQuestId;
};
static_assert(sizeof(CharMsgSrv390) == 11);

struct CharMsgSrv391 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv391) == 10);

struct CharMsgSrv392 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t storylineId;
};
static_assert(sizeof(CharMsgSrv392) == 10);

// Two bytes per quest, so the array steps by 2; reading it as 32-bit ids would join two
// neighbouring quests into one number.
struct CharMsgSrv393_quests {
    uint16_t questId;
};
static_assert(sizeof(CharMsgSrv393_quests) == 2);

struct CharMsgSrv393 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t questsCount;
    const CharMsgSrv393_quests* quests;
};
static_assert(sizeof(CharMsgSrv393) == 15);

struct CharMsgSrv394_quests {
    uint16_t questId;
};
static_assert(sizeof(CharMsgSrv394_quests) == 2);

// Identical in layout to CharMsgSrv393, each with its own element type. The message id decides
// which list has arrived.
struct CharMsgSrv394 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t questsCount;
    const CharMsgSrv394_quests* quests;
};
static_assert(sizeof(CharMsgSrv394) == 15);

struct CharMsgSrv395 {
    uint16_t msgId;
    uint32_t a;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv395) == 7);

struct CharMsgSrv396 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv396) == 6);

struct CharMsgSrv397 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv397) == 2);

// The id has 16 bits and there is no player: 2 + 2 = 4 bytes.
struct CharMsgSrv398 {
    uint16_t msgId;
    uint16_t questId;
};
static_assert(sizeof(CharMsgSrv398) == 4);

struct CharMsgSrv399 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv399) == 6);

struct CharMsgSrv400 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t stepId;
};
static_assert(sizeof(CharMsgSrv400) == 10);

struct CharMsgSrv401 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv401) == 11);

// Repeats CharMsgSrv401 for its first 11 bytes and adds a 32-bit c at offset 11. That slot does
// not exist in the shorter record.
struct CharMsgSrv402 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint8_t b;
    uint32_t c;
};
static_assert(sizeof(CharMsgSrv402) == 15);

struct CharMsgSrv403 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t a;
    uint32_t b;
};
static_assert(sizeof(CharMsgSrv403) == 14);

struct CharMsgSrv404 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t stepId;
};
static_assert(sizeof(CharMsgSrv404) == 10);

struct CharMsgSrv405 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t storylineId;
};
static_assert(sizeof(CharMsgSrv405) == 10);

struct CharMsgSrv406 {
    uint16_t msgId;
    uint32_t storylineId;
};
static_assert(sizeof(CharMsgSrv406) == 6);

struct CharMsgSrv407 {
    uint16_t msgId;
    uint32_t storylineId;
};
static_assert(sizeof(CharMsgSrv407) == 6);

// The two agents lie apart, agentId at offset 2 and agentId2 at 11, with the item and a byte
// between them. 2 + 4 + 4 + 1 + 4 = 15.
struct CharMsgSrv408 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t itemId;
    uint8_t value;
    uint32_t agentId2;
};
static_assert(sizeof(CharMsgSrv408) == 15);

struct CharMsgSrv409 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv409) == 3);

// Currency amounts are 32 bits, unlike the one-byte counts of the item elements that follow, so
// the three lists of CharMsgSrv410 cannot be treated by one piece of code that assumes equal
// elements.
struct CharMsgSrv410_currencies {
    uint32_t currencyId;
    uint32_t amount;
};
static_assert(sizeof(CharMsgSrv410_currencies) == 8);

// 4 + 1 = 5 bytes per item and at most 255 of it in one entry.
struct CharMsgSrv410_items {
    uint32_t itemId;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv410_items) == 5);

// The same 5-byte form as CharMsgSrv410_items but a type of its own, which keeps the two lists
// from being passed for each other by accident.
struct CharMsgSrv410_selectableItems {
    uint32_t itemId;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv410_selectableItems) == 5);

struct CharMsgSrv410_achievementPoints {
    uint32_t id;
};
static_assert(sizeof(CharMsgSrv410_achievementPoints) == 4);

// A record with one id, reached by pointer. It has the same shape as the achievement points
// element, so the types are what prevents exchanging the two pointers.
struct CharMsgSrv410_achievement {
    uint32_t id;
};
static_assert(sizeof(CharMsgSrv410_achievement) == 4);

// value: the record's optional byte after the achievement, carried as received.
struct CharMsgSrv410_byteValue {
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv410_byteValue) == 1);

struct CharMsgSrv410_typeGenericDataId {
    uint32_t id;
};
static_assert(sizeof(CharMsgSrv410_typeGenericDataId) == 4);

struct CharMsgSrv410_guildMission {
    uint8_t missionKind;
};
static_assert(sizeof(CharMsgSrv410_guildMission) == 1);

// Names its subject by a 16-byte key, where CharMsgSrv410_guildMission has a single byte. The key
// is read with Get.
struct CharMsgSrv410_guildMissionOp {
    CharMsgGuid guid;
};
static_assert(sizeof(CharMsgSrv410_guildMissionOp) == 16);

// Three 32-bit numbers with the ladder id last, at offset 8, and not first as one might expect
// from the other records.
struct CharMsgSrv410_typeLadder {
    uint32_t value;
    uint32_t rewardDefId;
    uint32_t ladderId;
};
static_assert(sizeof(CharMsgSrv410_typeLadder) == 12);

struct CharMsgSrv410_typeLeaderboard {
    CharMsgGuid guid;
};
static_assert(sizeof(CharMsgSrv410_typeLeaderboard) == 16);

struct CharMsgSrv410_typeLevelUp {
    uint8_t level;
};
static_assert(sizeof(CharMsgSrv410_typeLevelUp) == 1);

struct CharMsgSrv410_typeMap {
    uint32_t mapId;
};
static_assert(sizeof(CharMsgSrv410_typeMap) == 4);

struct CharMsgSrv410_typeMonthly {
    uint8_t month;
};
static_assert(sizeof(CharMsgSrv410_typeMonthly) == 1);

// value1, value2, wideValue: the reward's second and third values and its
// 64-bit value (after the placing), carried as received.
struct CharMsgSrv410_typeTourn {
    CharMsgGuid id;
    uint8_t placing;
    uint32_t value1;
    uint32_t value2;
    // Lies at 16 + 1 + 4 + 4 = 25, an odd offset for a 64-bit number, so it should be read as a
    // member and not through a pointer.
    uint64_t wideValue;
};
static_assert(sizeof(CharMsgSrv410_typeTourn) == 33);

struct CharMsgSrv410_typeRankUp {
    uint32_t rank;
};
static_assert(sizeof(CharMsgSrv410_typeRankUp) == 4);

// a: carried as received; value: the coordinator reward's number.
struct CharMsgSrv410_typeRewardCoordinator {
    uint32_t a;
    uint32_t coordinatorId;
    // The only float among the fields, at offset 8; the one-byte entryIndex after it brings the
    // record to 4 + 4 + 4 + 1 = 13.
    float value;
    uint8_t entryIndex;
};
static_assert(sizeof(CharMsgSrv410_typeRewardCoordinator) == 13);

// The track is a 32-bit id and the tier a byte at offset 4, which makes 5 bytes.
struct CharMsgSrv410_typePvpTrackTier {
    uint32_t trackId;
    uint8_t tier;
};
static_assert(sizeof(CharMsgSrv410_typePvpTrackTier) == 5);

struct CharMsgSrv410_typeTaskSubRegion {
    uint32_t id;
};
static_assert(sizeof(CharMsgSrv410_typeTaskSubRegion) == 4);

struct CharMsgSrv410_typeTrait {
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv410_typeTrait) == 4);

struct CharMsgSrv410_typeDefault_items {
    uint32_t itemId;
    uint8_t count;
};
static_assert(sizeof(CharMsgSrv410_typeDefault_items) == 5);

// An array within a pointed-to record: items is borrowed as well, so keeping this record takes a
// second copy of itemsCount elements of 5 bytes. Its size is 4 + 4 × 1 + 8 = 16.
struct CharMsgSrv410_typeDefault {
    uint32_t rewardDefId;
    uint8_t chestArtOverride;
    uint8_t presentation;
    uint8_t titleVariant;
    uint8_t itemsCount;
    const CharMsgSrv410_typeDefault_items* items;
};
static_assert(sizeof(CharMsgSrv410_typeDefault) == 16);

// Has one byte more than CharMsgSrv410_typeRankUp, whose 4 bytes it otherwise repeats; reading the
// flag from the shorter record would go past its end.
struct CharMsgSrv410_typeWvwRankUp {
    uint32_t rank;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv410_typeWvwRankUp) == 5);

// byteValue: the optional byte after the achievement, carried as received.
struct CharMsgSrv410 {
    uint16_t msgId;
    uint32_t rewardId;
    // One byte at offset 6, which leaves amount misaligned at 7. The layout is the same for any
    // reward type: all the pointers below have their slots in each message.
    uint8_t rewardType;
    uint32_t amount;
    // The three counted arrays take 1 + 8 = 9 bytes each, from offset 11 to 38. A count belongs to
    // the pointer right after it and to no other.
    uint8_t currenciesCount;
    const CharMsgSrv410_currencies* currencies;
    uint8_t itemsCount;
    const CharMsgSrv410_items* items;
    uint8_t selectableItemsCount;
    const CharMsgSrv410_selectableItems* selectableItems;
    // From here on come 19 pointers without counts, starting at offset 38: 38 + 19 × 8 = 190. They
    // all have one size, so the assert catches a missing or added slot but not two that have
    // changed places.
    const CharMsgSrv410_achievementPoints* achievementPoints;
    const CharMsgSrv410_achievement* achievement;
    const CharMsgSrv410_byteValue* byteValue;
    const CharMsgSrv410_typeGenericDataId* typeGenericDataId;
    const CharMsgSrv410_guildMission* guildMission;
    const CharMsgSrv410_guildMissionOp* guildMissionOp;
    const CharMsgSrv410_typeLadder* typeLadder;
    const CharMsgSrv410_typeLeaderboard* typeLeaderboard;
    const CharMsgSrv410_typeLevelUp* typeLevelUp;
    const CharMsgSrv410_typeMap* typeMap;
    const CharMsgSrv410_typeMonthly* typeMonthly;
    const CharMsgSrv410_typeTourn* typeTourn;
    const CharMsgSrv410_typeRankUp* typeRankUp;
    const CharMsgSrv410_typeRewardCoordinator* typeRewardCoordinator;
    const CharMsgSrv410_typePvpTrackTier* typePvpTrackTier;
    const CharMsgSrv410_typeTaskSubRegion* typeTaskSubRegion;
    const CharMsgSrv410_typeTrait* typeTrait;
    const CharMsgSrv410_typeDefault* typeDefault;
    const CharMsgSrv410_typeWvwRankUp* typeWvwRankUp;
};
static_assert(sizeof(CharMsgSrv410) == 190);

// rewardsId is a single byte, not the 32-bit rewardId of CharMsgSrv410 and CharMsgSrv416, so the
// two kinds of id should not be compared. The float starts at offset 3.
struct CharMsgSrv411 {
    uint16_t msgId;
    uint8_t rewardsId;
    float value;
};
static_assert(sizeof(CharMsgSrv411) == 7);

struct CharMsgSrv412_itemIds {
    uint32_t itemId;
};
static_assert(sizeof(CharMsgSrv412_itemIds) == 4);

// The 16-bit count allows more than 255 items in one message; storing it in a byte would cut a
// list of 256 down to 0.
struct CharMsgSrv412 {
    uint16_t msgId;
    uint16_t itemIdsCount;
    const CharMsgSrv412_itemIds* itemIds;
};
static_assert(sizeof(CharMsgSrv412) == 12);

// Type and count share the first two bytes and the 32-bit value starts at offset 2, so elements
// are 6 bytes apart.
struct CharMsgSrv413_ingredients {
    uint8_t type;
    uint8_t count;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv413_ingredients) == 6);

// value and ingredientsCount are adjacent bytes at 6 and 7. Taking the first for the count would
// give a wrong array length without any complaint from the compiler. 2 + 4 + 1 + 1 + 8 = 16.
struct CharMsgSrv413 {
    uint16_t msgId;
    uint32_t entryId;
    uint8_t value;
    uint8_t ingredientsCount;
    const CharMsgSrv413_ingredients* ingredients;
};
static_assert(sizeof(CharMsgSrv413) == 16);

struct CharMsgSrv414 {
    uint16_t msgId;
    uint32_t itemDefId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv414) == 7);

// rewardId has the same 32-bit width as in CharMsgSrv410, and the same as in the requests
// CharMsgCli137 and CharMsgCli138, so it can be stored and passed on without narrowing.
struct CharMsgSrv416 {
    uint16_t msgId;
    uint32_t rewardId;
};
static_assert(sizeof(CharMsgSrv416) == 6);

struct CharMsgSrv417 {
    uint16_t msgId;
    float seconds;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv417) == 10);

// The slot comes before trackId, at offset 2; CharMsgSrv422 and CharMsgCli141 put it after.
// trackId therefore starts at the odd offset 3 here.
struct CharMsgSrv418 {
    uint16_t msgId;
    uint8_t slot;
    uint32_t trackId;
    uint8_t reason;
};
static_assert(sizeof(CharMsgSrv418) == 8);

struct CharMsgSrv419_tracks {
    uint32_t trackId;
};
static_assert(sizeof(CharMsgSrv419_tracks) == 4);

// tracks has no count: 2 + 4 + 8 = 14 bytes say where the list begins but not where it ends.
struct CharMsgSrv419 {
    uint16_t msgId;
    uint32_t playerId;
    const CharMsgSrv419_tracks* tracks;
};
static_assert(sizeof(CharMsgSrv419) == 14);

// trackIndex is a one-byte position, not the 32-bit trackId that the neighbouring track messages
// use, so it needs a lookup of its own.
struct CharMsgSrv420 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t mapId;
    uint8_t trackIndex;
};
static_assert(sizeof(CharMsgSrv420) == 11);

// The single byte value pushes expiry to offset 11: 2 + 4 + 4 + 1 + 4 = 15.
struct CharMsgSrv421 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t trackId;
    uint8_t value;
    uint32_t expiry;
};
static_assert(sizeof(CharMsgSrv421) == 15);

struct CharMsgSrv422 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t trackId;
    uint8_t slot;
};
static_assert(sizeof(CharMsgSrv422) == 11);

struct CharMsgSrv423 {
    uint16_t msgId;
    uint32_t creditsId;
};
static_assert(sizeof(CharMsgSrv423) == 6);

struct CharMsgSrv424 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv424) == 7);

struct CharMsgSrv425 {
    uint16_t msgId;
    uint16_t a;
    uint8_t b;
    uint8_t c;
};
static_assert(sizeof(CharMsgSrv425) == 6);

struct CharMsgSrv426 {
    uint16_t msgId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv426) == 3);

// distance is an integer and factor a float, side by side at offsets 8 and 12. Both are 4 bytes,
// so exchanging their types would pass the assert of 20 and corrupt both numbers.
struct CharMsgSrv428 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t kind;
    uint32_t distance;
    float factor;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv428) == 20);

struct CharMsgSrv429 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv429) == 7);

// The agent comes first and the 16-byte record key second, at offset 6. CharMsgSrv434 has them in
// the opposite order.
struct CharMsgSrv430 {
    uint16_t msgId;
    uint32_t agentId;
    CharMsgGuid record;
};
static_assert(sizeof(CharMsgSrv430) == 22);

struct CharMsgSrv431 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv431) == 7);

struct CharMsgSrv432 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv432) == 7);

struct CharMsgSrv433 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t agentId2;
    uint64_t value;
};
static_assert(sizeof(CharMsgSrv433) == 18);

// The key directly follows msgId, so agentId is found only at offset 18 and masterAgentId at 22.
// Code that expects the agent at offset 2 would read the first four bytes of the key. 2 + 16 + 4 +
// 4 + 1 + 1 = 28.
struct CharMsgSrv434 {
    uint16_t msgId;
    CharMsgGuid record;
    uint32_t agentId;
    uint32_t masterAgentId;
    uint8_t a;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv434) == 28);

struct CharMsgSrv435 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgSrv435) == 7);

struct CharMsgSrv436 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t contentId;
};
static_assert(sizeof(CharMsgSrv436) == 10);

struct CharMsgSrv437 {
    uint16_t msgId;
    uint32_t agentId;
    float scale;
};
static_assert(sizeof(CharMsgSrv437) == 10);

struct CharMsgSrv438 {
    uint16_t msgId;
    uint32_t itemDefId;
};
static_assert(sizeof(CharMsgSrv438) == 6);

struct CharMsgSrv439 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv439) == 2);

// Here the player is the last field, at offset 10. The skill messages below likewise put playerId
// after what they report, not at offset 2.
struct CharMsgSrv440 {
    uint16_t msgId;
    uint32_t points;
    uint32_t second;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv440) == 14);

struct CharMsgSrv441 {
    uint16_t msgId;
    CharMsgGuid challenge;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv441) == 22);

// skillId at 2, playerId at 6. CharMsgSrv443 in contrast has the player at offset 2, so a common
// reader for the group would confuse skill and player.
struct CharMsgSrv442 {
    uint16_t msgId;
    uint32_t skillId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv442) == 10);

struct CharMsgSrv443 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv443) == 6);

// Extends the layout of CharMsgSrv442 by a 16-bit progress at offset 10, for 12 bytes.
struct CharMsgSrv444 {
    uint16_t msgId;
    uint32_t skillId;
    uint32_t playerId;
    uint16_t progress;
};
static_assert(sizeof(CharMsgSrv444) == 12);

struct CharMsgSrv445 {
    uint16_t msgId;
    uint32_t skillId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv445) == 10);

struct CharMsgSrv446 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv446) == 7);

// skillId, slot and locale stand in the order of the request CharMsgCli144, and playerId is added
// behind them at offset 8.
struct CharMsgSrv447 {
    uint16_t msgId;
    uint32_t skillId;
    uint8_t slot;
    uint8_t locale;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv447) == 12);

// Only one byte lies between skill and player, so playerId is at offset 7 here and not at 8 as in
// CharMsgSrv447.
struct CharMsgSrv448 {
    uint16_t msgId;
    uint32_t skillId;
    uint8_t bits;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv448) == 11);

struct CharMsgSrv449 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv449) == 6);

struct CharMsgSrv450 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv450) == 6);

struct CharMsgSrv451 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t skillId;
    uint8_t kind;
};
static_assert(sizeof(CharMsgSrv451) == 11);

struct CharMsgSrv452 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv452) == 6);

struct CharMsgSrv453 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv453) == 6);

struct CharMsgSrv454 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgSrv454) == 6);

struct CharMsgSrv455 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t slot;
};
static_assert(sizeof(CharMsgSrv455) == 7);

struct CharMsgSrv456 {
    uint16_t msgId;
    uint32_t agentId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv456) == 7);

// Two agents with the skill between them: agentId at 2, skillId at 6, agentId2 at 10, all equally
// wide.
struct CharMsgSrv457 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t skillId;
    uint32_t agentId2;
};
static_assert(sizeof(CharMsgSrv457) == 14);

struct CharMsgSrv458 {
    uint16_t msgId;
    uint32_t agentId;
    float scale;
};
static_assert(sizeof(CharMsgSrv458) == 10);

struct CharMsgSrv459 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t skillId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv459) == 11);

// Both times are unsigned 32-bit milliseconds at offsets 11 and 15. An elapsed time computed as
// totalMs - remainingMs wraps to a huge number if the remainder is ever the larger. 2 + 4 + 4 + 1
// + 4 + 4 + 2 = 21.
struct CharMsgSrv461 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t skillId;
    uint8_t kind;
    uint32_t remainingMs;
    uint32_t totalMs;
    uint16_t value;
};
static_assert(sizeof(CharMsgSrv461) == 21);

struct CharMsgSrv462 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t durationMs;
};
static_assert(sizeof(CharMsgSrv462) == 10);

struct CharMsgSrv463 {
    uint16_t msgId;
    uint16_t id;
};
static_assert(sizeof(CharMsgSrv463) == 4);

struct CharMsgSrv464_unlockBits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv464_unlockBits) == 4);

// As in CharMsgSrv182 the word count has 16 bits, so up to 65535 words can follow.
struct CharMsgSrv464 {
    uint16_t msgId;
    uint32_t agentId;
    uint16_t unlockBitsCount;
    const CharMsgSrv464_unlockBits* unlockBits;
};
static_assert(sizeof(CharMsgSrv464) == 16);

struct CharMsgSrv465 {
    uint16_t msgId;
    uint32_t skillId;
};
static_assert(sizeof(CharMsgSrv465) == 6);

struct CharMsgSrv466 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv466) == 2);

struct CharMsgSrv467 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t specializationId;
    uint8_t slot;
};
static_assert(sizeof(CharMsgSrv467) == 11);

// Two one-byte slots end the record, slot at offset 10 and traitSlot at 11. They number different
// things but have one type, so their order needs care when they are passed on.
struct CharMsgSrv468 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t traitId;
    uint8_t slot;
    uint8_t traitSlot;
};
static_assert(sizeof(CharMsgSrv468) == 12);

struct CharMsgSrv469_specializations {
    uint32_t specializationId;
};
static_assert(sizeof(CharMsgSrv469_specializations) == 4);

struct CharMsgSrv469_traits {
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv469_traits) == 4);

// Both lists come without counts, so their lengths are a matter of the field list. The pointers
// lie at offsets 6 and 14, and 2 + 4 + 8 + 8 = 22.
struct CharMsgSrv469 {
    uint16_t msgId;
    uint32_t playerId;
    const CharMsgSrv469_specializations* specializations;
    const CharMsgSrv469_traits* traits;
};
static_assert(sizeof(CharMsgSrv469) == 22);

struct CharMsgSrv470 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t slotOne;
    uint8_t slotTwo;
};
static_assert(sizeof(CharMsgSrv470) == 8);

struct CharMsgSrv471 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t bits;
};
static_assert(sizeof(CharMsgSrv471) == 7);

struct CharMsgSrv472 {
    uint16_t msgId;
    uint32_t a;
    uint32_t b;
    const char16_t* text;
};
static_assert(sizeof(CharMsgSrv472) == 18);

// The 16-bit dataId lies between two 32-bit fields and moves value to offset 12. CharMsgSrv480
// carries the same three names in another order.
struct CharMsgSrv473 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t regionId;
    uint16_t dataId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv473) == 16);

struct CharMsgSrv474_words {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv474_words) == 4);

// Three bytes precede the pointer, and the last of them, at offset 8, is the word count. 2 + 4 + 3
// + 8 = 17.
struct CharMsgSrv474 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t first;
    uint8_t completed;
    uint8_t wordsCount;
    const CharMsgSrv474_words* words;
};
static_assert(sizeof(CharMsgSrv474) == 17);

struct CharMsgSrv475_knownSubRegions {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv475_knownSubRegions) == 4);

// The known subregions arrive as 32-bit words, so knownSubRegionsCount is a number of words: 2 of
// them hold 64 bits.
struct CharMsgSrv475 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t knownSubRegionsCount;
    const CharMsgSrv475_knownSubRegions* knownSubRegions;
};
static_assert(sizeof(CharMsgSrv475) == 15);

struct CharMsgSrv476 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv476) == 6);

struct CharMsgSrv477 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t regionId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv477) == 11);

struct CharMsgSrv478 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv478) == 6);

struct CharMsgSrv479 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv479) == 6);

// value comes first here, then regionId at offset 8 and dataId at 12. In CharMsgSrv473 the region
// and data ids come first and value, 32 bits wide there, comes last.
struct CharMsgSrv480 {
    uint16_t msgId;
    uint32_t playerId;
    uint16_t value;
    uint32_t regionId;
    uint16_t dataId;
};
static_assert(sizeof(CharMsgSrv480) == 14);

struct CharMsgSrv481 {
    uint16_t msgId;
    uint32_t playerId;
    uint16_t commonId;
};
static_assert(sizeof(CharMsgSrv481) == 8);

struct CharMsgSrv482 {
    uint16_t msgId;
    uint32_t playerId;
    uint16_t commonId;
};
static_assert(sizeof(CharMsgSrv482) == 8);

struct CharMsgSrv483_ids {
    uint32_t id;
};
static_assert(sizeof(CharMsgSrv483_ids) == 4);

// A counted id list and two texts are borrowed. The 16-bit commonId follows all the pointers at
// offset 39, whereas CharMsgSrv481 and CharMsgSrv482 have it at 6. 2 + 4 + 4 + 4 + 1 + 8 + 8 + 8 +
// 2 = 41.
struct CharMsgSrv483 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t regionId;
    uint32_t value;
    uint8_t idsCount;
    const CharMsgSrv483_ids* ids;
    const char16_t* first;
    const char16_t* second;
    uint16_t commonId;
};
static_assert(sizeof(CharMsgSrv483) == 41);

struct CharMsgSrv484 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t recordId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv484) == 14);

// The position brings its section number but the direction does not, so they take 16 and 12 bytes:
// 2 + 16 + 12 = 30. Both are embedded, and copying the record keeps them.
struct CharMsgSrv485 {
    uint16_t msgId;
    CharMsgPos position;
    CharMsgVec3 direction;
};
static_assert(sizeof(CharMsgSrv485) == 30);

struct CharMsgSrv486 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv486) == 2);

struct CharMsgSrv487 {
    uint16_t msgId;
    uint32_t id;
};
static_assert(sizeof(CharMsgSrv487) == 6);

struct CharMsgSrv488_secondSetBits {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv488_secondSetBits) == 4);

// Same 11 bytes as CharMsgSrv195, for the second set.
struct CharMsgSrv488 {
    uint16_t msgId;
    uint8_t secondSetBitsCount;
    const CharMsgSrv488_secondSetBits* secondSetBits;
};
static_assert(sizeof(CharMsgSrv488) == 11);

// contextId comes before packageId; the request CharMsgCli158 has the two the other way round.
// Both fields are 32 bits, so copying them by position instead of by name would swap them.
struct CharMsgSrv489 {
    uint16_t msgId;
    uint32_t contextId;
    uint32_t packageId;
};
static_assert(sizeof(CharMsgSrv489) == 10);

struct CharMsgSrv490 {
    uint16_t msgId;
    uint32_t packageId;
    uint8_t value;
};
static_assert(sizeof(CharMsgSrv490) == 7);

struct CharMsgSrv491 {
    uint16_t msgId;
    uint32_t packageId;
    uint16_t value;
};
static_assert(sizeof(CharMsgSrv491) == 8);

struct CharMsgSrv492 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t value;
};
static_assert(sizeof(CharMsgSrv492) == 10);

struct CharMsgSrv493 {
    uint16_t msgId;
    uint32_t pointId;
};
static_assert(sizeof(CharMsgSrv493) == 6);

// The two 16-bit point totals fit between the 32-bit ids: 4 + 2 + 2 + 4 = 12. Being unsigned,
// earned minus spent must be computed in a signed type if it can fall below zero.
struct CharMsgSrv494_contexts {
    uint32_t contextId;
    uint16_t pointsEarned;
    uint16_t pointsSpent;
    uint32_t packageId;
};
static_assert(sizeof(CharMsgSrv494_contexts) == 12);

// The 16-bit pointsSpent leaves unlockValue at offset 6, so elements are 10 bytes apart and
// package 1 starts at byte 10.
struct CharMsgSrv494_packages {
    uint32_t packageId;
    uint16_t pointsSpent;
    uint32_t unlockValue;
};
static_assert(sizeof(CharMsgSrv494_packages) == 10);

struct CharMsgSrv494_trainingPoints {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv494_trainingPoints) == 4);

// Three arrays with independent one-byte counts: 2 + 3 × (1 + 8) = 29. A count of zero for one
// says nothing about the others, and each pointer is to be walked by the count right before it.
struct CharMsgSrv494 {
    uint16_t msgId;
    uint8_t contextsCount;
    const CharMsgSrv494_contexts* contexts;
    uint8_t packagesCount;
    const CharMsgSrv494_packages* packages;
    uint8_t trainingPointsCount;
    const CharMsgSrv494_trainingPoints* trainingPoints;
};
static_assert(sizeof(CharMsgSrv494) == 29);

struct CharMsgSrv495 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv495) == 10);

struct CharMsgSrv496_activeTraits {
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv496_activeTraits) == 4);

struct CharMsgSrv496_equippedTraits {
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv496_equippedTraits) == 4);

// One byte per element, unlike the 32-bit trait ids of the two arrays that come before it in
// CharMsgSrv496.
struct CharMsgSrv496_linePoints {
    uint8_t points;
};
static_assert(sizeof(CharMsgSrv496_linePoints) == 1);

// 6 + 3 × 9 = 33 bytes. The active and the equipped traits are both lists of 32-bit ids, but they
// have separate element types, so assigning one pointer to the other does not compile.
struct CharMsgSrv496 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t activeTraitsCount;
    const CharMsgSrv496_activeTraits* activeTraits;
    uint8_t equippedTraitsCount;
    const CharMsgSrv496_equippedTraits* equippedTraits;
    uint8_t linePointsCount;
    const CharMsgSrv496_linePoints* linePoints;
};
static_assert(sizeof(CharMsgSrv496) == 33);

struct CharMsgSrv497 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv497) == 10);

struct CharMsgSrv498 {
    uint16_t msgId;
    uint32_t playerId;
};
static_assert(sizeof(CharMsgSrv498) == 6);

struct CharMsgSrv499 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv499) == 10);

struct CharMsgSrv500_traits {
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv500_traits) == 4);

// lineId comes after the pointer, at offset 15, so it is easy to overlook when the record is taken
// to end with its array. 2 + 4 + 1 + 8 + 1 = 16.
struct CharMsgSrv500 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t traitsCount;
    const CharMsgSrv500_traits* traits;
    uint8_t lineId;
};
static_assert(sizeof(CharMsgSrv500) == 16);

struct CharMsgSrv501 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv501) == 10);

struct CharMsgSrv502 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t traitId;
};
static_assert(sizeof(CharMsgSrv502) == 10);

struct CharMsgSrv503_list {
    uint32_t word;
};
static_assert(sizeof(CharMsgSrv503_list) == 4);

// A one-byte count of 32-bit words, then the pointer at offset 7.
struct CharMsgSrv503 {
    uint16_t msgId;
    uint32_t playerId;
    uint8_t listCount;
    const CharMsgSrv503_list* list;
};
static_assert(sizeof(CharMsgSrv503) == 15);

struct CharMsgSrv504 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t transformationId;
    uint8_t type;
};
static_assert(sizeof(CharMsgSrv504) == 11);

struct CharMsgSrv505 {
    uint16_t msgId;
    uint32_t agentId;
    uint32_t speciesId;
};
static_assert(sizeof(CharMsgSrv505) == 10);

struct CharMsgSrv509 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv509) == 2);

struct CharMsgSrv510 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv510) == 2);

struct CharMsgSrv512 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgSrv512) == 2);

struct CharMsgSrv513 {
    uint16_t msgId;
    uint16_t a;
    uint8_t b;
};
static_assert(sizeof(CharMsgSrv513) == 5);

// Has the same 16 bytes as CharMsgSrv515 but a different content: playerId comes first here, which
// puts key at 6, points at 10 and level at 14.
struct CharMsgSrv514 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t key;
    uint32_t points;
    uint16_t level;
};
static_assert(sizeof(CharMsgSrv514) == 16);

// No player is named, so key is already at offset 2, with three 16-bit fields at the end: 2 + 4 +
// 4 + 2 + 2 + 2 = 16. The equal size of CharMsgSrv514 means that a wrong cast between the two goes
// unnoticed.
struct CharMsgSrv515 {
    uint16_t msgId;
    uint32_t key;
    uint32_t points;
    uint16_t level;
    uint16_t earned;
    uint16_t object;
};
static_assert(sizeof(CharMsgSrv515) == 16);

// rank is a byte at offset 10. CharMsgCli166 asks with the same 32-bit abilityId and a one-byte
// rank, without a player.
struct CharMsgSrv516 {
    uint16_t msgId;
    uint32_t playerId;
    uint32_t abilityId;
    uint8_t rank;
};
static_assert(sizeof(CharMsgSrv516) == 11);

// From here on the records are filled by the client. Their numbers overlap those of the server
// messages, as CharMsgSrv22 and CharMsgCli22 show, so an id selects a record only together with
// the direction.
struct CharMsgCli22 {
    uint16_t msgId;
    uint8_t vipSkill;
};
static_assert(sizeof(CharMsgCli22) == 3);

// value: the account manager's 16-bit value, sent as the caller gives it.
struct CharMsgCli24 {
    uint16_t msgId;
    uint16_t value;
};
static_assert(sizeof(CharMsgCli24) == 4);

// value: the account manager's 16-byte value (while the VIP countdown
// runs), sent as the caller gives it.
struct CharMsgCli25 {
    uint16_t msgId;
    // Filled with CharMsgGuid::From, since a Guid does not convert to the packed form by itself.
    CharMsgGuid value;
};
static_assert(sizeof(CharMsgCli25) == 18);

struct CharMsgCli26 {
    uint16_t msgId;
    uint32_t listId;
    uint8_t position;
};
static_assert(sizeof(CharMsgCli26) == 7);

struct CharMsgCli27 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli27) == 2);

struct CharMsgCli28 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli28) == 2);

struct CharMsgCli29 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli29) == 2);

struct CharMsgCli30 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli30) == 2);

struct CharMsgCli31_entries {
    uint32_t value;
};
static_assert(sizeof(CharMsgCli31_entries) == 4);

// a, b, c and the entries' values: the instrument's, sent as the caller
// gives them.
struct CharMsgCli31 {
    uint16_t msgId;
    uint8_t a;
    uint8_t b;
    uint8_t c;
    // One byte, so a caller must not pass more than 255 entries: 256 would be narrowed to 0 and
    // send none of them. The count has to match the array that entries points to.
    uint8_t entriesCount;
    const CharMsgCli31_entries* entries;
};
static_assert(sizeof(CharMsgCli31) == 14);

// a, b: the instrument timing's two bytes, sent as the caller gives them.
struct CharMsgCli32 {
    uint16_t msgId;
    // The time comes before the bytes and starts at offset 2. CharMsgCli33 has the same beginning
    // with one byte fewer at the end.
    float time;
    uint8_t a;
    uint8_t b;
};
static_assert(sizeof(CharMsgCli32) == 8);

// a: the short timing's byte, sent as the caller gives it.
struct CharMsgCli33 {
    uint16_t msgId;
    float time;
    uint8_t a;
};
static_assert(sizeof(CharMsgCli33) == 7);

struct CharMsgCli34 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli34) == 2);

// The target is named by two 16-bit ids and the item by a 32-bit one at offset 6. quantity is a
// byte, so more than 255 takes more than one request.
struct CharMsgCli35 {
    uint16_t msgId;
    uint16_t targetCollectionId;
    uint16_t targetCollectibleId;
    uint32_t itemId;
    uint8_t quantity;
};
static_assert(sizeof(CharMsgCli35) == 11);

// The reverse direction of CharMsgCli35 in its fields: a collection as source and an inventory
// place as destination. destBagValue is a byte at offset 6, which leaves destInventorySlot at 7. 2
// + 2 + 2 + 1 + 2 + 1 = 10.
struct CharMsgCli36 {
    uint16_t msgId;
    uint16_t sourceCollectionId;
    uint16_t sourceCollectibleId;
    uint8_t destBagValue;
    uint16_t destInventorySlot;
    uint8_t quantity;
};
static_assert(sizeof(CharMsgCli36) == 10);

// The target is a 16-byte key after kind, at offset 3. CharMsgCli40 has the same start but a
// 32-bit parcel id there, so the two are 19 and 7 bytes long.
struct CharMsgCli39 {
    uint16_t msgId;
    uint8_t kind;
    CharMsgGuid targetUserId;
};
static_assert(sizeof(CharMsgCli39) == 19);

struct CharMsgCli40 {
    uint16_t msgId;
    uint8_t kind;
    uint32_t targetParcelId;
};
static_assert(sizeof(CharMsgCli40) == 7);

// b, c, d, value: the channel send's further texts and value, sent as the
// caller gives them.
struct CharMsgCli41 {
    uint16_t msgId;
    uint8_t kind;
    // This and the three texts after it are only pointed to, so the strings must stay alive until
    // the message has been packed. The sum is 2 + 1 + 4 × 8 + 4 = 39.
    const char16_t* channelName;
    const char16_t* b;
    const char16_t* c;
    const char16_t* d;
    uint32_t value;
};
static_assert(sizeof(CharMsgCli41) == 39);

// a, b, c, text: sent as the caller gives them.
struct CharMsgCli42 {
    uint16_t msgId;
    uint8_t a;
    CharMsgGuid b;
    CharMsgGuid c;
    const char16_t* text;
};
// 2 + 1 + 16 + 16 + 8 = 43: the two keys are embedded and add their full length, while the text
// adds only its pointer.
static_assert(sizeof(CharMsgCli42) == 43);

struct CharMsgCli44_appearance {
    uint8_t value;
};
static_assert(sizeof(CharMsgCli44_appearance) == 1);

// appearance has no count, so the caller must supply as many one-byte elements as the field list
// names; a shorter array would be read beyond its end.
struct CharMsgCli44 {
    uint16_t msgId;
    uint32_t itemId;
    const CharMsgCli44_appearance* appearance;
};
static_assert(sizeof(CharMsgCli44) == 14);

struct CharMsgCli45 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli45) == 6);

struct CharMsgCli46 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli46) == 2);

struct CharMsgCli47 {
    uint16_t msgId;
    uint32_t recipeId;
    uint32_t quantity;
};
static_assert(sizeof(CharMsgCli47) == 10);

struct CharMsgCli49 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli49) == 2);

struct CharMsgCli50 {
    uint16_t msgId;
    uint16_t gliderSkinId;
};
static_assert(sizeof(CharMsgCli50) == 4);

// Four fixed 16-bit dye slots, so a request replaces the four together and has no way to leave one
// out. CharMsgCli108 has the same layout.
struct CharMsgCli51 {
    uint16_t msgId;
    uint16_t dye0;
    uint16_t dye1;
    uint16_t dye2;
    uint16_t dye3;
};
static_assert(sizeof(CharMsgCli51) == 10);

// value, flag: the account manager's, sent as the caller gives them.
struct CharMsgCli53 {
    uint16_t msgId;
    uint32_t value;
    uint8_t flag;
};
static_assert(sizeof(CharMsgCli53) == 7);

struct CharMsgCli54 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli54) == 2);

struct CharMsgCli55_dyes {
    uint32_t dyeId;
};
static_assert(sizeof(CharMsgCli55_dyes) == 4);

// The dyes pointer comes before itemId, which lies at offset 10. Dye ids are 32 bits here and 16
// bits in CharMsgCli51, and no count tells how many the array must have.
struct CharMsgCli55 {
    uint16_t msgId;
    const CharMsgCli55_dyes* dyes;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli55) == 14);

// value: the container opening's 32-bit value, sent as the caller gives it.
struct CharMsgCli56 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t value;
};
static_assert(sizeof(CharMsgCli56) == 10);

// quantity has 32 bits here and one byte in CharMsgCli59, so an amount that is valid for this
// request may be cut off in that one: 300 would become 44.
struct CharMsgCli57 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t quantity;
};
static_assert(sizeof(CharMsgCli57) == 10);

struct CharMsgCli58 {
    uint16_t msgId;
    uint8_t equipSlot;
    uint8_t hidden;
};
static_assert(sizeof(CharMsgCli58) == 4);

// Three different widths in a row: item at 2, quantity at 6, location type at 7 and slot at 8, for
// 12 bytes. destSlot has to be given together with the location type that it belongs to.
struct CharMsgCli59 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t quantity;
    uint8_t destLocationType;
    uint32_t destSlot;
};
static_assert(sizeof(CharMsgCli59) == 12);

struct CharMsgCli60 {
    uint16_t msgId;
    uint32_t containerDefId;
};
static_assert(sizeof(CharMsgCli60) == 6);

// Source first, destination second, both 32-bit bag slots. Exchanging them in the caller would not
// be caught.
struct CharMsgCli61 {
    uint16_t msgId;
    uint32_t sourceBagSlot;
    uint32_t destBagSlot;
};
static_assert(sizeof(CharMsgCli61) == 10);

struct CharMsgCli62 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t destLocationType;
};
static_assert(sizeof(CharMsgCli62) == 7);

struct CharMsgCli63 {
    uint16_t msgId;
    uint32_t toolItemId;
    uint8_t mode;
};
static_assert(sizeof(CharMsgCli63) == 7);

struct CharMsgCli64 {
    uint16_t msgId;
    uint8_t outfit;
};
static_assert(sizeof(CharMsgCli64) == 3);

struct CharMsgCli65 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t bagSlot;
};
static_assert(sizeof(CharMsgCli65) == 10);

struct CharMsgCli66 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli66) == 6);

struct CharMsgCli67 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t binding;
};
static_assert(sizeof(CharMsgCli67) == 7);

// The tool that acts comes first and the item acted upon second, the order that CharMsgCli79 keeps
// too. CharMsgCli77 starts with the target instead.
struct CharMsgCli68 {
    uint16_t msgId;
    uint32_t splitterItemId;
    uint32_t targetItemId;
};
static_assert(sizeof(CharMsgCli68) == 10);

// value: the transmute choice's value, sent as the caller gives it.
struct CharMsgCli69_entries {
    uint32_t itemId;
    uint32_t contentId;
    uint32_t value;
};
static_assert(sizeof(CharMsgCli69_entries) == 12);

// The number of choices is one byte, which limits a request to 255 entries of 12 bytes each. 2 + 1
// + 8 = 11.
struct CharMsgCli69 {
    uint16_t msgId;
    uint8_t entriesCount;
    const CharMsgCli69_entries* entries;
};
static_assert(sizeof(CharMsgCli69) == 11);

struct CharMsgCli70 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli70) == 6);

struct CharMsgCli71 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli71) == 2);

// value: the inventory's 16-bit value, sent as the caller gives it.
struct CharMsgCli72 {
    uint16_t msgId;
    uint16_t value;
};
static_assert(sizeof(CharMsgCli72) == 4);

struct CharMsgCli73 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli73) == 6);

struct CharMsgCli74 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli74) == 6);

// Moves a bag given by its slot, with the destination in the same type and slot pair that
// CharMsgCli110 uses for an item. The two are alike in layout, 11 bytes, but their first id means
// different things.
struct CharMsgCli75 {
    uint16_t msgId;
    uint32_t bagSlot;
    uint8_t destLocationType;
    uint32_t destSlot;
};
static_assert(sizeof(CharMsgCli75) == 11);

struct CharMsgCli76 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t statsValue;
};
static_assert(sizeof(CharMsgCli76) == 10);

// Here the target precedes the upgrade item: targetItemId at 2, upgradeItemId at 6 and upgradeSlot
// at 10. All three are 32 bits, so a wrong order would be sent without complaint.
struct CharMsgCli77 {
    uint16_t msgId;
    uint32_t targetItemId;
    uint32_t upgradeItemId;
    uint32_t upgradeSlot;
};
static_assert(sizeof(CharMsgCli77) == 14);

struct CharMsgCli78 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t alternative;
};
static_assert(sizeof(CharMsgCli78) == 7);

struct CharMsgCli79 {
    uint16_t msgId;
    uint32_t toolItemId;
    uint32_t targetItemId;
};
static_assert(sizeof(CharMsgCli79) == 10);

struct CharMsgCli80 {
    uint16_t msgId;
    uint8_t forced;
};
static_assert(sizeof(CharMsgCli80) == 3);

// command is one byte, so targetAgentId starts at the odd offset 3. The agent slot is sent with
// any command, as the layout is fixed.
struct CharMsgCli81 {
    uint16_t msgId;
    uint8_t command;
    uint32_t targetAgentId;
};
static_assert(sizeof(CharMsgCli81) == 7);

struct CharMsgCli82 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli82) == 2);

struct CharMsgCli83 {
    uint16_t msgId;
    uint8_t mode;
};
static_assert(sizeof(CharMsgCli83) == 3);

// companionId is 32 bits and follows the one-byte slot at offset 3: 2 + 1 + 4 = 7.
struct CharMsgCli84 {
    uint16_t msgId;
    uint8_t equipSlot;
    uint32_t companionId;
};
static_assert(sizeof(CharMsgCli84) == 7);

// Names the pet by its slot, not by an id. The new name is borrowed from the caller until the
// request has been packed.
struct CharMsgCli85 {
    uint16_t msgId;
    uint8_t equipSlot;
    const char16_t* name;
};
static_assert(sizeof(CharMsgCli85) == 11);

struct CharMsgCli86 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli86) == 2);

struct CharMsgCli87 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli87) == 2);

struct CharMsgCli88 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli88) == 2);

struct CharMsgCli89 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli89) == 2);

struct CharMsgCli90 {
    uint16_t msgId;
    uint16_t mailCarrierId;
};
static_assert(sizeof(CharMsgCli90) == 4);

struct CharMsgCli91_pings {
    CharMsgVec2 point;
};
static_assert(sizeof(CharMsgCli91_pings) == 8);

// value: sent with the pings as the caller gives it.
struct CharMsgCli91 {
    uint16_t msgId;
    // With one byte for the count, a caller holding more than 255 points has to split them over
    // several requests.
    uint8_t pingsCount;
    const CharMsgCli91_pings* pings;
    uint32_t value;
};
static_assert(sizeof(CharMsgCli91) == 15);

struct CharMsgCli92_points {
    CharMsgVec2 point;
};
static_assert(sizeof(CharMsgCli92_points) == 8);

// value: sent with the stroke as the caller gives it.
struct CharMsgCli92 {
    uint16_t msgId;
    // One byte, so there are 256 different stroke ids and a running number starts again at 0 after
    // 255. The point count next to it has the same limit.
    uint8_t strokeId;
    uint8_t pointsCount;
    const CharMsgCli92_points* points;
    uint32_t value;
};
static_assert(sizeof(CharMsgCli92) == 16);

struct CharMsgCli93 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli93) == 2);

// minipetId is 32 bits here and 16 bits in CharMsgSrv265 and CharMsgSrv270, so an id from those
// messages fits this slot when widened.
struct CharMsgCli98 {
    uint16_t msgId;
    uint32_t minipetId;
};
static_assert(sizeof(CharMsgCli98) == 6);

struct CharMsgCli99 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli99) == 2);

struct CharMsgCli100 {
    uint16_t msgId;
    uint8_t option;
};
static_assert(sizeof(CharMsgCli100) == 3);

// A point without a section number, 12 bytes by value. Where the section is needed, as in
// CharMsgCli116, the record uses CharMsgPos.
struct CharMsgCli101 {
    uint16_t msgId;
    CharMsgVec3 point;
};
static_assert(sizeof(CharMsgCli101) == 14);

struct CharMsgCli102 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli102) == 2);

struct CharMsgCli103 {
    uint16_t msgId;
    uint32_t itemId;
    const char16_t* newName;
};
static_assert(sizeof(CharMsgCli103) == 14);

struct CharMsgCli104 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli104) == 2);

// equipSlot is 32 bits in this request and one byte in CharMsgCli58, CharMsgCli84 and
// CharMsgCli85, so the field cannot be filled by code that copies a single byte into it.
struct CharMsgCli105 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t equipSlot;
};
static_assert(sizeof(CharMsgCli105) == 10);

struct CharMsgCli106 {
    uint16_t msgId;
    uint16_t outfitId;
};
static_assert(sizeof(CharMsgCli106) == 4);

struct CharMsgCli107 {
    uint16_t msgId;
    uint16_t stateFlags;
};
static_assert(sizeof(CharMsgCli107) == 4);

// Same four 16-bit dyes as CharMsgCli51, under another id; the layout does not say what they
// color.
struct CharMsgCli108 {
    uint16_t msgId;
    uint16_t dye0;
    uint16_t dye1;
    uint16_t dye2;
    uint16_t dye3;
};
static_assert(sizeof(CharMsgCli108) == 10);

struct CharMsgCli109 {
    uint16_t msgId;
    uint8_t hidden;
};
static_assert(sizeof(CharMsgCli109) == 3);

// The item, then the destination pair: location type at offset 6 and slot at 7. 2 + 4 + 1 + 4 =
// 11.
struct CharMsgCli110 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t destLocationType;
    uint32_t destSlot;
};
static_assert(sizeof(CharMsgCli110) == 11);

struct CharMsgCli111 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli111) == 2);

struct CharMsgCli112 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgCli112) == 6);

struct CharMsgCli113 {
    uint16_t msgId;
    uint32_t choice;
};
static_assert(sizeof(CharMsgCli113) == 6);

struct CharMsgCli114_itemIds {
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli114_itemIds) == 4);

// itemIds is sent without a count, so the array must have the length that the field list lays
// down, even if fewer items were chosen.
struct CharMsgCli114 {
    uint16_t msgId;
    uint32_t entryId;
    const CharMsgCli114_itemIds* itemIds;
};
static_assert(sizeof(CharMsgCli114) == 14);

struct CharMsgCli115 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli115) == 2);

// value: sent with the agent and position as the caller gives it.
struct CharMsgCli116 {
    uint16_t msgId;
    uint32_t agentId;
    // Embedded with its section number and starting at offset 6, it brings the record to 2 + 4 +
    // 16 + 4 = 26.
    CharMsgPos position;
    float value;
};
static_assert(sizeof(CharMsgCli116) == 26);

// record: the content record's 16-byte id.
struct CharMsgCli117 {
    uint16_t msgId;
    // Begins at offset 2, directly after msgId, and pushes itemId to 18. From fills it out of a
    // Guid.
    CharMsgGuid record;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli117) == 22);

struct CharMsgCli118 {
    uint16_t msgId;
    uint8_t type;
};
static_assert(sizeof(CharMsgCli118) == 3);

// The two-dimensional position comes before the type, which is at offset 10. CharMsgCli118 sends a
// type alone at offset 2.
struct CharMsgCli119 {
    uint16_t msgId;
    CharMsgVec2 position;
    uint8_t type;
};
static_assert(sizeof(CharMsgCli119) == 11);

// dataBytes must not exceed the memory that data points to, and at 16 bits it cannot express a
// block above 65535 bytes.
struct CharMsgCli120 {
    uint16_t msgId;
    uint16_t dataBytes;
    const uint8_t* data;
};
static_assert(sizeof(CharMsgCli120) == 12);

// The legend chosen for a legend slot: flag 1 for the swap slot (12), 0
// for slot 16; the legend state (11-16).
struct CharMsgCli121 {
    uint16_t msgId;
    // The slot number itself is not sent. Choosing legend state 14 for slot 12 gives flag 1 and
    // legend 14; the same choice for slot 16 gives flag 0 and legend 14.
    uint8_t flag;
    uint8_t legend;
};
static_assert(sizeof(CharMsgCli121) == 4);

struct CharMsgCli122 {
    uint16_t msgId;
    uint32_t heroId;
};
static_assert(sizeof(CharMsgCli122) == 6);

struct CharMsgCli123 {
    uint16_t msgId;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgCli123) == 6);

struct CharMsgCli124 {
    uint16_t msgId;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgCli124) == 6);

// index comes first at offset 2 and recordId at 3, the order that CharMsgSrv381 also has behind
// its playerId.
struct CharMsgCli125 {
    uint16_t msgId;
    uint8_t index;
    uint32_t recordId;
};
static_assert(sizeof(CharMsgCli125) == 7);

// Identifies the record by its 16-byte key and not by the 32-bit recordId of the requests around
// it, so the two forms are not interchangeable.
struct CharMsgCli126 {
    uint16_t msgId;
    CharMsgGuid recordGuid;
};
static_assert(sizeof(CharMsgCli126) == 18);

// Alike in layout with CharMsgCli128, whose last byte is an option and not a flag. Filling the
// wrong one would send a well-formed but different request.
struct CharMsgCli127 {
    uint16_t msgId;
    uint32_t recordId;
    uint8_t flag;
};
static_assert(sizeof(CharMsgCli127) == 7);

struct CharMsgCli128 {
    uint16_t msgId;
    uint32_t recordId;
    uint8_t option;
};
static_assert(sizeof(CharMsgCli128) == 7);

struct CharMsgCli130 {
    uint16_t msgId;
    uint32_t itemDefId;
};
static_assert(sizeof(CharMsgCli130) == 6);

struct CharMsgCli131 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli131) == 2);

struct CharMsgCli132 {
    uint16_t msgId;
    uint8_t answer;
};
static_assert(sizeof(CharMsgCli132) == 3);

struct CharMsgCli133 {
    uint16_t msgId;
    uint32_t pointOfInterestId;
};
static_assert(sizeof(CharMsgCli133) == 6);

// value: sent with the point of interest as the caller gives it.
struct CharMsgCli134 {
    uint16_t msgId;
    uint32_t pointOfInterestId;
    // 16 bytes after the 32-bit id, at offset 6. This is what makes the request 22 bytes, where
    // CharMsgCli133 sends the id alone in 6.
    CharMsgGuid value;
};
static_assert(sizeof(CharMsgCli134) == 22);

struct CharMsgCli135 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli135) == 2);

struct CharMsgCli136 {
    uint16_t msgId;
    uint32_t itemId;
};
static_assert(sizeof(CharMsgCli136) == 6);

struct CharMsgCli137 {
    uint16_t msgId;
    uint32_t rewardId;
};
static_assert(sizeof(CharMsgCli137) == 6);

// Extends CharMsgCli137 by a 32-bit choice at offset 6. A reward without a choice has a request of
// its own and needs no placeholder here.
struct CharMsgCli138 {
    uint16_t msgId;
    uint32_t rewardId;
    uint32_t choice;
};
static_assert(sizeof(CharMsgCli138) == 10);

struct CharMsgCli140 {
    uint16_t msgId;
    uint32_t trackId;
};
static_assert(sizeof(CharMsgCli140) == 6);

// trackId before slot, the order of CharMsgSrv422. CharMsgSrv418 has the slot first, so the fields
// should be copied by name.
struct CharMsgCli141 {
    uint16_t msgId;
    uint32_t trackId;
    uint8_t slot;
};
static_assert(sizeof(CharMsgCli141) == 7);

// value: the reward track's byte, sent as the caller gives it.
struct CharMsgCli142 {
    uint16_t msgId;
    uint32_t trackId;
    uint8_t value;
};
static_assert(sizeof(CharMsgCli142) == 7);

struct CharMsgCli143 {
    uint16_t msgId;
    uint32_t skillId;
};
static_assert(sizeof(CharMsgCli143) == 6);

// slot and locale are bytes at offsets 6 and 7 and can be exchanged without a compiler error. The
// message CharMsgSrv447 repeats these three fields in the same order.
struct CharMsgCli144 {
    uint16_t msgId;
    uint32_t skillId;
    uint8_t slot;
    uint8_t locale;
};
static_assert(sizeof(CharMsgCli144) == 8);

// serverValue: the skill bar's server value.
struct CharMsgCli145 {
    uint16_t msgId;
    uint32_t serverValue;
};
static_assert(sizeof(CharMsgCli145) == 6);

struct CharMsgCli146 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgCli146) == 6);

struct CharMsgCli147 {
    uint16_t msgId;
    uint32_t agentId;
};
static_assert(sizeof(CharMsgCli147) == 6);

struct CharMsgCli150 {
    uint16_t msgId;
    uint32_t specializationId;
    uint8_t slot;
};
static_assert(sizeof(CharMsgCli150) == 7);

// Two slot numbers after the trait: the specialization's at offset 6 and the trait's own at 7.
// CharMsgSrv468 carries the corresponding pair as slot and traitSlot.
struct CharMsgCli151 {
    uint16_t msgId;
    uint32_t traitId;
    uint8_t specializationSlot;
    uint8_t traitSlot;
};
static_assert(sizeof(CharMsgCli151) == 8);

struct CharMsgCli152 {
    uint16_t msgId;
    uint32_t specializationId;
};
static_assert(sizeof(CharMsgCli152) == 6);

// Two unsigned times in milliseconds at offsets 6 and 10 and a closing byte at 14. Their slots are
// sent in any case, so the caller has to set both. 2 + 4 + 4 + 4 + 1 = 15.
struct CharMsgCli153 {
    uint16_t msgId;
    uint32_t instanceId;
    uint32_t firstAnswerMs;
    uint32_t completionMs;
    uint8_t closing;
};
static_assert(sizeof(CharMsgCli153) == 15);

// One request per question, tied to the survey by the same instanceId slot that CharMsgCli153
// starts with. The text pointer is at offset 8 and its slot is there whether or not the answer has
// a text.
struct CharMsgCli154 {
    uint16_t msgId;
    uint32_t instanceId;
    uint8_t questionIndex;
    uint8_t answer;
    const char16_t* text;
};
static_assert(sizeof(CharMsgCli154) == 16);

// value: the character value, sent as the caller gives it.
struct CharMsgCli155 {
    uint16_t msgId;
    uint32_t value;
};
static_assert(sizeof(CharMsgCli155) == 6);

struct CharMsgCli156 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli156) == 2);

struct CharMsgCli157 {
    uint16_t msgId;
    uint32_t recordValue;
};
static_assert(sizeof(CharMsgCli157) == 6);

// packageId first, contextId second, opposite to CharMsgSrv489. Equal widths mean that a swap is
// visible neither to the compiler nor to the size check.
struct CharMsgCli158 {
    uint16_t msgId;
    uint32_t packageId;
    uint32_t contextId;
};
static_assert(sizeof(CharMsgCli158) == 10);

struct CharMsgCli159 {
    uint16_t msgId;
    uint32_t packageId;
    uint8_t level;
};
static_assert(sizeof(CharMsgCli159) == 7);

// majorTraitIndex is a one-byte position at offset 6, not a second trait id.
struct CharMsgCli160 {
    uint16_t msgId;
    uint32_t traitId;
    uint8_t majorTraitIndex;
};
static_assert(sizeof(CharMsgCli160) == 7);

// Both fields are bytes, lineId first. The points are unsigned, so a reduction cannot be sent as a
// negative number.
struct CharMsgCli161 {
    uint16_t msgId;
    uint8_t lineId;
    uint8_t points;
};
static_assert(sizeof(CharMsgCli161) == 4);

struct CharMsgCli162 {
    uint16_t msgId;
};
static_assert(sizeof(CharMsgCli162) == 2);

// guideId: the trait guide chosen.
struct CharMsgCli163 {
    uint16_t msgId;
    uint32_t guideId;
};
static_assert(sizeof(CharMsgCli163) == 6);

// value: sent as the caller gives it.
struct CharMsgCli164 {
    uint16_t msgId;
    uint16_t value;
};
static_assert(sizeof(CharMsgCli164) == 4);

// An id is meaningful only with the content type that precedes it; the two 32-bit slots lie at
// offsets 2 and 6, and swapping them would still give 10 bytes.
struct CharMsgCli165 {
    uint16_t msgId;
    uint32_t contentType;
    uint32_t contentId;
};
static_assert(sizeof(CharMsgCli165) == 10);

struct CharMsgCli166 {
    uint16_t msgId;
    uint32_t abilityId;
    uint8_t targetRank;
};
// A new record has to stand above the pop that follows, while one-byte packing still holds. Below
// it, this very record would be padded to 12 bytes and its assert would fail.
static_assert(sizeof(CharMsgCli166) == 7);

#pragma pack(pop)
