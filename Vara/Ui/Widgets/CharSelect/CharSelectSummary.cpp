#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Crc/Crc.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Mission/MsCliRecord.h"

namespace {

constexpr uint8_t PROFESSIONS_END = 10;
constexpr uint8_t BODY_MAX = 15;

// The stored bytes as version 11, through the character record reader
// (versions 11, 10 and 9 upgraded there; 7 and 8 are refused here, as the
// content's armour-colour and item translations they need are not there).
bool Decode(const uint8_t* stored, uint32_t size, CharSelectSummary* out) {
    static_assert(sizeof(out->bytes) == MS_CHAR_RECORD_BYTES);
    if (stored && size > 4 && stored[0] < 9) {
        std::memset(out->bytes, 0, sizeof(out->bytes));
        out->bytes[CHAR_SUMMARY_AT_VERSION] = CHAR_SUMMARY_BAD_VERSION;
        return false;
    }
    return MissionCliReadCharacterRecord(size, stored, out->bytes);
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

namespace {

// A stored version-11 record carries the checksum over its own bytes; the
// reader writes a fresh one, so it is compared here, on the stored bytes.
// (Older versions are upgraded and their checksum made again.)
bool StoredChecksumMatches(const uint8_t* stored, uint32_t size) {
    if (!stored || size != CHAR_SUMMARY_BYTES || stored[CHAR_SUMMARY_AT_VERSION] != CHAR_SUMMARY_VERSION)
        return true;
    return BytesLoadLe32(stored + CHAR_SUMMARY_AT_CHECKSUM) == CrcCompute(0, stored, CHAR_SUMMARY_AT_CHECKSUM);
}

// The names whose damaged summary has been logged.
struct LoggedName {
    char16_t name[NET_CHARACTER_NAME_CHARS];
};
TArray<LoggedName>& LoggedNames() {
    static TArray<LoggedName> names;
    return names;
}

void LogChecksumOnce(const char16_t* name) {
    TArray<LoggedName>& logged = LoggedNames();
    for (const LoggedName& n : logged)
        if (!StrCmp(n.name, name, NET_CHARACTER_NAME_CHARS))
            return;
    StrCopy(logged.New().name, name, NET_CHARACTER_NAME_CHARS);
    char shown[NET_CHARACTER_NAME_CHARS * 3];
    StrConvertWideToUtf8(shown, name, sizeof shown);
    LogPrintfA(LOG_ERROR, "character select: the summary of %s fails its checksum and is not used", shown);
}

// A summary whose checksum held: decoded, then its values checked.
bool DecodeChecked(const uint8_t* stored, uint32_t size, CharSelectSummary* out) {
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

}  // namespace

bool CharSelectDecodeSummary(const CharListEntry& entry, CharSelectSummary* out) {
    const uint32_t size = entry.dataBytes <= sizeof(entry.data) ? entry.dataBytes : 0;
    if (!StoredChecksumMatches(entry.data, size)) {
        Decode(entry.data, size, out);
        char16_t name[NET_CHARACTER_NAME_CHARS];
        StrCopy(name, entry.name, NET_CHARACTER_NAME_CHARS);
        LogChecksumOnce(name);
        return false;
    }
    return DecodeChecked(entry.data, size, out);
}

bool CharSelectDecodeSummary(const uint8_t* stored, uint32_t size, CharSelectSummary* out) {
    if (!StoredChecksumMatches(stored, size)) {
        Decode(stored, size, out);
        return false;
    }
    return DecodeChecked(stored, size, out);
}

