#pragma once
// The character summary the login server keeps for each character of the
// account: a compact, versioned record (CharSelectSummary, version 11 as
// the decoder delivers it), decoded and checked for the character-select
// screen, which builds the character's model from it.
//
// Stored versions 11, 10 and 9 are read by the character record reader
// (Vara/World/Mission/MsCliRecord.h: 10 and 9 are upgraded, their missing
// tail zeroed and the checksum made again); versions 7 and 8 need the
// content's armour-colour and item translations, which this client has
// none of, and are refused like any other version.

#include <cstdint>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Services/Crc/Crc.h"
#include "Vara/Net/NetCli.h"

// A character of the account's list as the login connection keeps it: its
// state (3600 once a deletion is confirmed: hidden), name, Guid and stored
// summary. The screens copy entries whole.
using CharListEntry = NetCharacterSummary;
constexpr uint32_t CHAR_LIST_STATE_DELETED = 3600;
// The entry's rename reason (107 and 1079: it must be renamed before it is
// played; a rename clears it) and, in the word after it, its flags (bit 1:
// the character stands in a reserved slot).
inline uint32_t CharListEntryStatus(const CharListEntry& entry) { return entry.value; }
inline uint32_t CharListEntryFlags(const CharListEntry& entry) { return entry.reserved; }
constexpr uint32_t CHAR_LIST_FLAG_RESERVED = 0x2;

constexpr uint32_t CHAR_SUMMARY_BYTES = 159;
constexpr uint8_t CHAR_SUMMARY_VERSION = 11;
constexpr uint8_t CHAR_SUMMARY_BAD_VERSION = 255;
constexpr uint32_t CHAR_SUMMARY_APPEARANCE_BYTES = 45;
constexpr uint32_t CHAR_SUMMARY_EQUIPMENT = 6;
constexpr uint32_t CHAR_SUMMARY_DYE_CHANNELS = 4;
constexpr uint32_t CHAR_SUMMARY_MAX_LEVEL = 80;

// Byte offsets of the version-11 record (little-endian, byte-packed).
enum CharSummaryOffset : uint32_t {
    CHAR_SUMMARY_AT_VERSION = 0,
    CHAR_SUMMARY_AT_MAP = 1,          // 16-bit map id
    CHAR_SUMMARY_AT_PROGRESS = 3,
    CHAR_SUMMARY_AT_LEVEL = 4,
    CHAR_SUMMARY_AT_PROFESSION = 5,
    CHAR_SUMMARY_AT_APPEARANCE = 6,   // 45 bytes
    CHAR_SUMMARY_AT_EQUIPMENT = 61,   // 6 x (32-bit skin id, 4 x 16-bit dye id)
    CHAR_SUMMARY_AT_GUILD = 133,      // 16 bytes
    CHAR_SUMMARY_AT_DISCIPLINES = 149,
    CHAR_SUMMARY_AT_SPECIALIZATION = 153,
    CHAR_SUMMARY_AT_CHECKSUM = 155,   // CRC-32 of bytes 0 to 154
};
constexpr uint32_t CHAR_SUMMARY_EQUIPMENT_BYTES = 12;
// Appearance bytes the screens read: hair and skin colours, the body
// (0 to 15), race, sex.
constexpr uint32_t CHAR_APPEARANCE_HAIR_COLOR = 14;
constexpr uint32_t CHAR_APPEARANCE_SKIN_COLOR = 15;
constexpr uint32_t CHAR_APPEARANCE_RACE = 27;
constexpr uint32_t CHAR_APPEARANCE_BODY = 28;
constexpr uint32_t CHAR_APPEARANCE_SEX = 29;

struct CharSelectSummary {
    uint8_t bytes[CHAR_SUMMARY_BYTES];

    uint8_t Version() const { return bytes[CHAR_SUMMARY_AT_VERSION]; }
    uint16_t MapId() const;
    uint8_t Progress() const { return bytes[CHAR_SUMMARY_AT_PROGRESS]; }
    uint16_t SpecializationId() const { return BytesLoadLe16(bytes + CHAR_SUMMARY_AT_SPECIALIZATION); }
    uint8_t Level() const { return bytes[CHAR_SUMMARY_AT_LEVEL]; }
    uint8_t Profession() const { return bytes[CHAR_SUMMARY_AT_PROFESSION]; }
    const uint8_t* Appearance() const { return bytes + CHAR_SUMMARY_AT_APPEARANCE; }
    uint8_t Race() const { return Appearance()[CHAR_APPEARANCE_RACE]; }
    uint8_t Sex() const { return Appearance()[CHAR_APPEARANCE_SEX]; }
    // An equipment entry's skin id (bit 31: no skin) and its dye ids.
    uint32_t SkinId(uint32_t entry) const;
    uint16_t DyeId(uint32_t entry, uint32_t channel) const;
    const uint8_t* Guild() const { return bytes + CHAR_SUMMARY_AT_GUILD; }
};
static_assert(sizeof(CharSelectSummary) == CHAR_SUMMARY_BYTES);

// What a version-11 record holds, to write one (the login server's peer,
// tests): the bytes with the checksum over them.
struct CharSummaryFields {
    uint16_t mapId;
    uint8_t level;
    uint8_t profession;
    uint8_t appearance[CHAR_SUMMARY_APPEARANCE_BYTES];
    uint32_t skinIds[CHAR_SUMMARY_EQUIPMENT];
    uint16_t dyeIds[CHAR_SUMMARY_EQUIPMENT][CHAR_SUMMARY_DYE_CHANNELS];
    uint8_t guild[16];
    uint32_t disciplines;
    uint8_t progress;
    uint16_t specialization;
};
// The checksum over a record's bytes, stored in its last four.
inline void CharSummaryChecksum(CharSelectSummary* summary) {
    BytesStoreLe32(summary->bytes + CHAR_SUMMARY_AT_CHECKSUM, CrcCompute(0, summary->bytes, CHAR_SUMMARY_AT_CHECKSUM));
}
// Header-only, so that a peer writes records without the interface's
// library.
inline void CharSummaryWrite(const CharSummaryFields& fields, CharSelectSummary* out) {
    std::memset(out->bytes, 0, sizeof(out->bytes));
    out->bytes[CHAR_SUMMARY_AT_VERSION] = CHAR_SUMMARY_VERSION;
    BytesStoreLe16(out->bytes + CHAR_SUMMARY_AT_MAP, fields.mapId);
    out->bytes[CHAR_SUMMARY_AT_LEVEL] = fields.level;
    out->bytes[CHAR_SUMMARY_AT_PROFESSION] = fields.profession;
    std::memcpy(out->bytes + CHAR_SUMMARY_AT_APPEARANCE, fields.appearance, CHAR_SUMMARY_APPEARANCE_BYTES);
    for (uint32_t e = 0; e < CHAR_SUMMARY_EQUIPMENT; ++e) {
        uint8_t* entry = out->bytes + CHAR_SUMMARY_AT_EQUIPMENT + e * CHAR_SUMMARY_EQUIPMENT_BYTES;
        BytesStoreLe32(entry, fields.skinIds[e]);
        for (uint32_t c = 0; c < CHAR_SUMMARY_DYE_CHANNELS; ++c)
            BytesStoreLe16(entry + 4 + 2 * c, fields.dyeIds[e][c]);
    }
    std::memcpy(out->bytes + CHAR_SUMMARY_AT_GUILD, fields.guild, sizeof(fields.guild));
    BytesStoreLe32(out->bytes + CHAR_SUMMARY_AT_DISCIPLINES, fields.disciplines);
    out->bytes[CHAR_SUMMARY_AT_PROGRESS] = fields.progress;
    BytesStoreLe16(out->bytes + CHAR_SUMMARY_AT_SPECIALIZATION, fields.specialization);
    CharSummaryChecksum(out);
}

// Decodes `size` stored bytes into *out and checks the result: a stored
// version-11 record's checksum matches its bytes, level at most 80, race
// below 5, sex below 3, profession 1 to 9, appearance byte 28 at most 15,
// and a map id that the content holds (when the content holds any maps).
// False when it fails to decode (the version byte of *out then 255) or
// fails a check (*out holds the decoded bytes).
bool CharSelectDecodeSummary(const uint8_t* stored, uint32_t size, CharSelectSummary* out);
// The same over a list entry's summary. A checksum that does not match is
// logged once for each character name.
bool CharSelectDecodeSummary(const CharListEntry& entry, CharSelectSummary* out);

// Crafting disciplines: 9 of two bits each (bit 2d + 1: active, either:
// known).
constexpr uint32_t CHAR_DISCIPLINES = 9;
inline uint32_t CharSelectDisciplines(const CharSelectSummary& summary) {
    return BytesLoadLe32(summary.bytes + CHAR_SUMMARY_AT_DISCIPLINES);
}
inline bool CharSelectDisciplineActive(uint32_t disciplines, uint32_t d) { return (disciplines >> (2 * d + 1)) & 1; }
inline bool CharSelectDisciplineKnown(uint32_t disciplines, uint32_t d) { return (disciplines >> (2 * d)) & 3; }
