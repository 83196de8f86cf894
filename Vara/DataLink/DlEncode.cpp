// Link records and their Base64 text.

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Services/Base64/Base64.h"
#include "Vara/Content/Content.h"
#include "Vara/DataLink/DlApi.h"

namespace {

// The largest record an encoder builds from fixed fields: the item's.
constexpr unsigned FIXED_RECORD_BYTES = 1 + 1 + 4 * 4;

// Collects a small record in a fixed buffer of 18 bytes: type, count, item word and three extra
// ids. The adding methods do not check for space, so a new encoder with more fields must raise
// FIXED_RECORD_BYTES first. The tournament record needs 17 bytes and the marker 9.
class CRecord {
public:
    // The type has to be the first byte, because Encode takes it from index 0 and treats the rest
    // as payload.
    explicit CRecord(uint8_t type) { m_bytes[m_count++] = type; }
    void U8(uint8_t value) { m_bytes[m_count++] = value; }
    void U32(uint32_t value) {
        BytesStoreLe32(m_bytes + m_count, value);
        m_count += 4;
    }
    void Raw(const void* data, unsigned bytes) {
        std::memcpy(m_bytes + m_count, data, bytes);
        m_count += bytes;
    }
    // Answers true in every case, so that encoders can return its result directly.
    bool Encode(DataLinkText* out) const {
        DataLinkEncodeRecord(out, m_bytes[0], m_bytes + 1, m_count - 1);
        return true;
    }

private:
    uint8_t m_bytes[FIXED_RECORD_BYTES] = {};
    unsigned m_count = 0;
};

// Makes a 5-byte record without asking whether the id exists. Type 1 with value 1 becomes 01 01 00
// 00 00, in Base64 "AQEAAAA=".
bool EncodeId(DataLinkText* out, uint8_t type, uint32_t id) {
    CRecord record(type);
    record.U32(id);
    return record.Encode(out);
}

bool IsZero(const void* data, unsigned bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (unsigned i = 0; i < bytes; ++i) {
        if (p[i])
            return false;
    }
    return true;
}

// A record of the type with a wide text (its terminator included) after a
// fixed head.
bool EncodeWithText(DataLinkText* out, uint8_t type, const void* head, unsigned headBytes, const char16_t* text) {
    // The terminator is part of the record, and the decoder refuses a text without it. A user
    // record for "Ann" has a payload of 16 + 4 * 2 = 24 bytes.
    const unsigned chars = StrLen(text) + 1;
    TArray<uint8_t> payload;
    payload.SetCount(headBytes + chars * 2);
    // Name records have no head and pass null, which must not reach memcpy.
    if (headBytes)
        std::memcpy(payload.Data(), head, headBytes);
    for (unsigned i = 0; i < chars; ++i)
        BytesStoreLe16(payload.Data() + headBytes + 2 * i, static_cast<uint16_t>(text[i]));
    DataLinkEncodeRecord(out, type, payload.Data(), payload.Count());
    return true;
}

// Empties the array so that a code from an earlier call is not taken for this one's result.
bool Refuse(DataLinkText* out) {
    out->SetCount(0);
    return false;
}

}  // namespace

// Checks neither the type nor the payload; that is up to the caller. The payload may be null when
// its size is 0.
void DataLinkEncodeRecord(DataLinkText* out, uint8_t type, const void* payload, unsigned payloadBytes) {
    TArray<uint8_t> record;
    record.SetCount(1 + payloadBytes);
    record[0] = type;
    if (payloadBytes)
        std::memcpy(record.Data() + 1, payload, payloadBytes);
    Base64EncodeToArray(out, record.Data(), record.Count());
}

bool DataLinkEncodeCoins(DataLinkText* out, uint32_t amount) { return EncodeId(out, DATA_LINK_COINS, amount); }

// The flags in the word tell the decoder which ids follow. For 300 of item 100 with only a first
// upgrade, id 5, the count becomes 250 and the word 0x40000064, so the record is 02 FA 64 00 00 40
// 05 00 00 00.
bool DataLinkEncodeItem(DataLinkText* out, uint32_t count, uint32_t itemId, uint32_t skinId, uint32_t upgrade1,
                        uint32_t upgrade2) {
    if (!count)
        return Refuse(out);
    const uint32_t extras[] = {skinId, upgrade1, upgrade2};
    const uint32_t flags[] = {DATA_LINK_ITEM_HAS_SKIN, DATA_LINK_ITEM_HAS_UPGRADE1, DATA_LINK_ITEM_HAS_UPGRADE2};
    uint32_t word = itemId;
    for (unsigned i = 0; i < 3; ++i) {
        if (extras[i])
            word |= flags[i];
    }
    CRecord record(DATA_LINK_ITEM);
    // Limited before the cast to a byte; 300 cast directly would turn into 44.
    record.U8(static_cast<uint8_t>(count < DATA_LINK_ITEM_COUNT_MAX ? count : DATA_LINK_ITEM_COUNT_MAX));
    record.U32(word);
    // Same order and same test as in the flag loop. The decoder assigns the ids by flag from the
    // highest bit down, so a different order would swap skin and upgrades.
    for (uint32_t extra : extras) {
        if (extra)
            record.U32(extra);
    }
    return record.Encode(out);
}

bool DataLinkEncodeName(DataLinkText* out, const char16_t* codedName) {
    if (!codedName || !TextValidateCoded(codedName))
        return Refuse(out);
    return EncodeWithText(out, DATA_LINK_NAME, nullptr, 0, codedName);
}

bool DataLinkEncodePoi(DataLinkText* out, uint32_t poiId) { return EncodeId(out, DATA_LINK_POI, poiId); }

bool DataLinkEncodePvpGame(DataLinkText* out, const uint8_t gameId[16]) {
    CRecord record(DATA_LINK_PVP_GAME);
    record.Raw(gameId, 16);
    return record.Encode(out);
}

bool DataLinkEncodeSkill(DataLinkText* out, uint32_t skillId) { return EncodeId(out, DATA_LINK_SKILL, skillId); }

bool DataLinkEncodeTrait(DataLinkText* out, uint32_t traitId) { return EncodeId(out, DATA_LINK_TRAIT, traitId); }

bool DataLinkEncodeUser(DataLinkText* out, const Guid& userId, const char16_t* userName) {
    // The pointer is tested before its first character is read, and the text is validated last.
    if (IsZero(&userId, sizeof userId) || !userName || !*userName || !TextValidateLiteral(userName))
        return Refuse(out);
    uint8_t id[sizeof(Guid)];
    std::memcpy(id, &userId, sizeof id);
    return EncodeWithText(out, DATA_LINK_USER, id, sizeof id, userName);
}

bool DataLinkEncodeRecipe(DataLinkText* out, uint32_t recipeId) {
    const Content::CContext* content = ContentContext();
    // Unlike the other id encoders this one asks the content database, so it also refuses while
    // there is no content context.
    if (!content || !content->GetCraftingRecipeDef(recipeId))
        return Refuse(out);
    return EncodeId(out, DATA_LINK_RECIPE, recipeId);
}

bool DataLinkEncodeSkin(DataLinkText* out, uint32_t skinId) { return EncodeId(out, DATA_LINK_SKIN, skinId); }

bool DataLinkEncodeOutfit(DataLinkText* out, uint32_t outfitId) { return EncodeId(out, DATA_LINK_OUTFIT, outfitId); }

bool DataLinkEncodeMarker(DataLinkText* out, uint32_t id1, uint32_t id2) {
    CRecord record(DATA_LINK_MARKER);
    // The order is part of the format: DataLinkDecode looks up the first id as the objective and
    // the second as its map.
    record.U32(id1);
    record.U32(id2);
    return record.Encode(out);
}

TextCoded DataLinkEncodeLinkText(const char16_t* base64) {
    // The Base64 text becomes a literal parameter, so it is validated before anything is built.
    // "AQEAAAA=" then reads "[&AQEAAAA=]".
    if (!base64 || !*base64 || !TextValidateLiteral(base64))
        return TextCoded();
    const auto literal = [](const char16_t* text) {
        return TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text));
    };
    TextCoded coded = TextEncodeStrWithParams(DATA_LINK_TEXT_LITERAL, {literal(u"[")});
    coded = TextAppendStrWithParams(coded, DATA_LINK_TEXT_LITERAL, {literal(u"&")});
    coded = TextAppendStrWithParams(coded, DATA_LINK_TEXT_LITERAL, {literal(base64)});
    return TextAppendStrWithParams(coded, DATA_LINK_TEXT_LITERAL, {literal(u"]")});
}
