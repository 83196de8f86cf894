#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Services/Crc/Crc.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentTypes.h"

namespace {

constexpr uint8_t CHAR_RACES = 5;
constexpr uint8_t CHAR_SEXES = 3;
constexpr uint8_t PROFESSIONS_END = 10;
constexpr uint8_t BODY_MAX = 15;

// The stored length of each version the decoder reads.
uint32_t StoredLength(uint8_t version) {
    switch (version) {
        case 11: return 159;
        case 10: return 157;
        case 9: return 153;
        default: return 0;
    }
}

// The stored bytes as version 11: an older record's missing tail (the
// specialization and, for version 9, the disciplines) is zero, its
// checksum made over the upgraded bytes.
bool Decode(const uint8_t* stored, uint32_t size, CharSelectSummary* out) {
    std::memset(out->bytes, 0, sizeof(out->bytes));
    out->bytes[CHAR_SUMMARY_AT_VERSION] = CHAR_SUMMARY_BAD_VERSION;
    if (!stored || size < 5)
        return false;
    const uint8_t version = stored[0];
    const uint32_t length = StoredLength(version);
    if (!length || size != length)
        return false;
    std::memcpy(out->bytes, stored, length);
    if (version < CHAR_SUMMARY_VERSION) {
        const uint32_t kept = version == 10 ? CHAR_SUMMARY_AT_SPECIALIZATION : CHAR_SUMMARY_AT_DISCIPLINES;
        std::memset(out->bytes + kept, 0, CHAR_SUMMARY_BYTES - kept);
        out->bytes[CHAR_SUMMARY_AT_VERSION] = CHAR_SUMMARY_VERSION;
        CharSummaryChecksum(out);
    }
    return true;
}

}  // namespace

uint16_t CharSelectSummary::MapId() const { return BytesLoadLe16(bytes + CHAR_SUMMARY_AT_MAP); }

uint32_t CharSelectSummary::SkinId(uint32_t entry) const {
    return entry < CHAR_SUMMARY_EQUIPMENT ? BytesLoadLe32(bytes + CHAR_SUMMARY_AT_EQUIPMENT + entry * CHAR_SUMMARY_EQUIPMENT_BYTES)
                                          : 0xFFFFFFFFu;
}

uint16_t CharSelectSummary::DyeId(uint32_t entry, uint32_t channel) const {
    if (entry >= CHAR_SUMMARY_EQUIPMENT || channel >= CHAR_SUMMARY_DYE_CHANNELS)
        return 0;
    return BytesLoadLe16(bytes + CHAR_SUMMARY_AT_EQUIPMENT + entry * CHAR_SUMMARY_EQUIPMENT_BYTES + 4 + 2 * channel);
}

bool CharSelectDecodeSummary(const uint8_t* stored, uint32_t size, CharSelectSummary* out) {
    if (!Decode(stored, size, out))
        return false;
    if (out->Level() > CHAR_SUMMARY_MAX_LEVEL || out->Race() >= CHAR_RACES || out->Sex() >= CHAR_SEXES ||
        out->Profession() < 1 || out->Profession() >= PROFESSIONS_END ||
        out->Appearance()[CHAR_APPEARANCE_BODY] > BODY_MAX)
        return false;
    // The map must be one the content knows. Content without maps (a
    // build that carries no content records) cannot say: the map stands.
    const Content::CContext* content = ContentContext();
    if (content && content->Count(Content::CONTENT_TYPE_MAP) && !content->GetMapDef(out->MapId()))
        return false;
    return true;
}
