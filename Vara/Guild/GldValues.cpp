// The readers of the guild's value texts.
#include "Vara/Guild/GldValues.h"

#include <cstring>
#include <string>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Services/Base64/Base64.h"

namespace Guild {

namespace {

constexpr unsigned GUID_TEXT_CHARS = 36;
constexpr unsigned ID_BASE64_CHARS = 24;
// Used in two ways: the event list drops kinds above 11, while the id list folds every kind from
// 11 up into 11.
constexpr uint32_t INFLUENCE_KIND_NONE = 11;

const char* const s_mergeStateNames[MERGE_STATES] = {"invalid", "chapter_prepare", "chapter_absorb",
                                                     "chapter_complete", "keycomp_complete"};

// A cursor over a value text; every read that fails marks the text bad.
struct CReader {
    const char* at;
    // Once false it stays false, since no read sets it back to true. That lets a parser chain
    // several reads and test ok a single time at the end.
    bool ok = true;

    // A null text becomes the empty string, so the reads and the *reader.at tests need no null
    // check of their own.
    explicit CReader(const char* text) : at(text ? text : "") {}

    bool Semicolon() {
        if (ok && *at == ';') {
            ++at;
            return true;
        }
        ok = false;
        return false;
    }
    // When no digits are found, end does not move past at: the text is marked bad and the cursor
    // stays. The returned number means something only while ok is true.
    uint32_t Unsigned(int radix) {
        const char* end = nullptr;
        const uint32_t value = StrToUnsigned(at, &end, radix);
        if (!end || end == at)
            ok = false;
        else
            at = end;
        return value;
    }
    int64_t Signed64(int radix) {
        const char* end = nullptr;
        const int64_t value = StrToInt64(at, &end, radix);
        if (!end || end == at)
            ok = false;
        else
            at = end;
        return value;
    }
    Guid ReadGuid() {
        Guid id = {};
        char text[GUID_TEXT_CHARS + 1];
        // The length test comes first so that the copy below cannot run past the terminator of a
        // short text.
        if (StrLen(at) < GUID_TEXT_CHARS) {
            ok = false;
            return id;
        }
        // The Guid is usually followed by more fields, so its 36 characters are copied out and
        // terminated before parsing. The cursor moves only when they parse.
        std::memcpy(text, at, GUID_TEXT_CHARS);
        text[GUID_TEXT_CHARS] = '\0';
        if (!GuidFromStr(text, &id)) {
            ok = false;
            return Guid{};
        }
        at += GUID_TEXT_CHARS;
        return id;
    }
    // The text up to the next ';' (or the end), cut to maxBytes - 1.
    void Token(char* out, unsigned maxBytes) {
        const char* end = std::strchr(at, ';');
        unsigned length = end ? static_cast<unsigned>(end - at) : StrLen(at);
        // The terminator needs one byte: with a 64-byte buffer a 63-character field fits, and one
        // of 64 is cut to 63 and marks the text bad.
        if (length >= maxBytes) {
            ok = false;
            length = maxBytes - 1;
        }
        std::memcpy(out, at, length);
        out[length] = '\0';
        // Steps over the whole field, even when the copy was cut, and stops on the ';' so that the
        // caller's next Semicolon() finds it.
        at += end ? static_cast<unsigned>(end - at) : StrLen(at);
    }
    bool AtEnd() const { return ok && *at == '\0'; }
};

// The extra element holds the terminator, and the same bound, maxChars + 1, is given to the
// conversion.
void AssignWide(TString<char16_t>* out, const char* utf8, unsigned maxChars) {
    TArray<char16_t> wide;
    wide.SetCount(maxChars + 1);
    StrConvertUtf8ToWide(wide.Data(), utf8, maxChars + 1);
    *out = wide.Data();
}

}  // namespace

// The output is cleared before anything is read, so every early return leaves an empty tag. Any
// version other than 0 is accepted.
void GldParseTag(const char* value, TString<char16_t>* outTag) {
    outTag->Clear();
    CReader reader(value);
    if (!*reader.at)
        return;
    const uint32_t version = reader.Unsigned(10);
    if (!reader.ok || version == 0)
        return;
    // This call also moves the cursor past the ';'. All that follows is the tag, further
    // semicolons included: "1;A;B" gives "A;B".
    DATA_CHECK_VOID(reader.Semicolon(), "guild tag '%s' has no ';' after its version", value);
    AssignWide(outTag, reader.at, 64);
}

void GldParseMotd(const char* value, MotdRecord* out) {
    *out = MotdRecord{};
    // Stored ahead of the checks, so the raw text is kept for an empty value, another version or a
    // text that does not read.
    out->raw = value ? value : "";
    CReader reader(value);
    if (!*reader.at)
        return;
    const uint32_t version = reader.Unsigned(10);
    if (!reader.ok || version != 1)
        return;
    // The results of the single reads are not tested here; a failure in any of them shows in
    // reader.ok at the check below, before author or text is stored.
    reader.Semicolon();
    const Guid author = reader.ReadGuid();
    reader.Semicolon();
    DATA_CHECK_VOID(reader.ok, "guild message of the day '%.60s' does not read", value);
    out->author = author;
    AssignWide(&out->text, reader.at, MOTD_TEXT_MAX);
    TextDropControlChars(&out->text);
}

// A null or unknown name gives the same result as the name "invalid", which sits at index 0. The
// table must stay in the order of EMergeState, because the index is cast to the state.
EMergeState GldMergeStateFromName(const char* name) {
    for (uint32_t state = 0; state < MERGE_STATES; ++state)
        if (name && StrCmp(name, s_mergeStateNames[state]) == 0)
            return static_cast<EMergeState>(state);
    return MERGE_STATE_INVALID;
}

const char* GldMergeStateName(uint32_t state) {
    return state < MERGE_STATES ? s_mergeStateNames[state] : s_mergeStateNames[0];
}

void GldParseMergeState(const char* value, MergeStateRecord* out) {
    *out = MergeStateRecord{};
    CReader reader(value);
    if (!*reader.at)
        return;
    const uint32_t version = reader.Unsigned(10);
    if (!reader.ok || version != 1)
        return;
    char name[64];
    char number[64];
    char guid[64];
    reader.Semicolon();
    reader.Token(name, sizeof name);
    reader.Semicolon();
    reader.Token(number, sizeof number);
    reader.Semicolon();
    reader.Token(guid, sizeof guid);
    Guid id = {};
    // reader.ok is tested first, so a cut or missing field fails the text before the Guid is
    // parsed.
    const bool guidRead = reader.ok && GuidFromStr(guid, &id);
    DATA_CHECK_VOID(guidRead, "guild merge state '%.80s' does not read", value);
    out->state = GldMergeStateFromName(name);
    out->value = StrToUnsigned(number, nullptr, 0);
    out->id = id;
    // An unknown state name is not a read failure: value and id are kept, and only the rewritten
    // text stays empty.
    if (out->state == MERGE_STATE_INVALID)
        return;
    char idText[GUID_TEXT_CHARS + 1];
    GuidToStr(out->id, idText, sizeof idText);
    char text[256];
    // Built from the parsed values, not copied: "1;chapter_absorb;7;" and a Guid gives the same
    // fields closed by a ';'. The longest result is 2 + 17 + 11 + 37 = 67 characters, well within
    // the buffer.
    StrPrintf(text, sizeof text, "%u;%s;%u;%s;", 1u, GldMergeStateName(out->state), out->value, idText);
    out->text = text;
}

// An empty value gives 0 quietly, but another version logs a data-check line here, where most of
// the other parsers just return.
uint32_t GldParseUpgradeReference(const char* value) {
    CReader reader(value);
    if (!*reader.at)
        return 0;
    const uint32_t version = reader.Unsigned(10);
    DATA_CHECK(reader.ok && version == 1, 0, "guild upgrade reference '%.40s' of another version", value);
    DATA_CHECK(reader.Semicolon(), 0, "guild upgrade reference '%.40s' has no ';'", value);
    const uint32_t id = reader.Unsigned(10);
    return reader.ok ? id : 0;
}

Guid GldParseGuidReference(const char* value) {
    CReader reader(value);
    // An empty text has no digits, so it fails this read and takes the same quiet return as
    // version 0.
    const uint32_t version = reader.Unsigned(10);
    if (!reader.ok || version == 0)
        return Guid{};
    reader.Semicolon();
    const Guid id = reader.ReadGuid();
    DATA_CHECK(reader.ok, Guid{}, "guild Guid reference '%.60s' does not read", value);
    return id;
}

void GldParseEmblem(const char* value, EmblemValue* out) {
    *out = EmblemValue{};
    CReader reader(value);
    if (!*reader.at)
        return;
    int32_t read[6] = {};
    for (unsigned i = 0; i < 6 && reader.ok; ++i) {
        // The comma is expected before every number but the first. The cursor steps even when the
        // character is wrong, possibly past the terminator, so ok must turn false here to stop the
        // loop before another read.
        if (i && *reader.at++ != ',')
            reader.ok = false;
        else
            read[i] = static_cast<int32_t>(reader.Signed64(0));
    }
    DATA_CHECK_VOID(reader.ok, "guild emblem '%.60s' does not read", value);
    // Entry i is the field that the i-th number goes to: "10,20,30,40,50,60" is stored as 10, 30,
    // 20, 40, 50, 60.
    static constexpr unsigned s_order[6] = {0, 2, 1, 3, 4, 5};
    for (unsigned i = 0; i < 6; ++i)
        out->fields[s_order[i]] = read[i];
}

void GldParseEscrowEvent(const char* value, EscrowEventRecord* out) {
    *out = EscrowEventRecord{};
    CReader reader(value);
    const uint32_t version = reader.Unsigned(10);
    if (!reader.ok || version != 2)
        return;
    // Filled apart from *out, so a text that fails halfway leaves the caller's record at its
    // defaults, such as poolType 3.
    EscrowEventRecord read;
    reader.Semicolon();
    read.user = reader.ReadGuid();
    // The order of these pointers is the order of the numbers in the text and must not change on
    // its own.
    uint32_t* fields[5] = {&read.poolType, &read.poolId, &read.resourceType, &read.resourceId, &read.count};
    for (uint32_t* field : fields) {
        reader.Semicolon();
        *field = reader.Unsigned(10);
    }
    DATA_CHECK_VOID(reader.ok, "guild escrow event '%.80s' does not read", value);
    *out = read;
}

void GldParseUpgradeEvent(const char* value, UpgradeEventRecord* out) {
    *out = UpgradeEventRecord{};
    CReader reader(value);
    const uint32_t version = reader.Unsigned(10);
    if (!reader.ok || version != 1)
        return;
    UpgradeEventRecord read;
    reader.Semicolon();
    read.upgradeId = reader.Unsigned(10);
    reader.Semicolon();
    read.eventType = reader.Unsigned(10);
    reader.Semicolon();
    read.influenceCost = reader.Signed64(10);
    reader.Semicolon();
    read.user = reader.ReadGuid();
    // The tail is optional: a text that ends after the Guid is complete and leaves the sign at 0
    // and the items empty. Once anything follows, the sign must be 1 or -1 and a ';' must come
    // after it.
    if (reader.ok && *reader.at) {
        reader.Semicolon();
        read.collectiblesSign = static_cast<int32_t>(reader.Signed64(10));
        if (read.collectiblesSign != 1 && read.collectiblesSign != -1)
            reader.ok = false;
        reader.Semicolon();
        read.items = reader.at;
    }
    DATA_CHECK_VOID(reader.ok, "guild upgrade event '%.80s' does not read", value);
    *out = std::move(read);
}

bool GldParseInfluenceValue(const char* value, int64_t* out) {
    CReader reader(value);
    const int64_t read = reader.Signed64(10);
    // The number must fill the whole text: "12" reads, while "12;" and an empty text give false
    // and leave *out untouched.
    if (!reader.AtEnd())
        return false;
    *out = read;
    return true;
}

void GldParseInfluenceEventList(const char* value, TArray<InfluenceEntry>* out) {
    out->Clear();
    CReader reader(value);
    if (reader.Unsigned(10) != 1 || !reader.ok || !reader.Semicolon())
        return;
    TArray<InfluenceEntry> read;
    // Each round that succeeds consumes at least three digits and three semicolons, and a failed
    // read clears ok, so the loop always ends.
    while (reader.ok && *reader.at) {
        InfluenceEntry entry;
        entry.kind = reader.Unsigned(10);
        reader.Semicolon();
        entry.amount = reader.Unsigned(10);
        reader.Semicolon();
        // Read as 64 bits and narrowed to 32, so 4294967295 arrives as -1.
        entry.value = static_cast<int32_t>(reader.Signed64(10));
        reader.Semicolon();
        // The kind is tested only after the whole entry is read, which keeps the cursor on the
        // next one: "1;2;5;7;12;1;1;" yields just the entry of kind 2.
        if (reader.ok && entry.kind <= INFLUENCE_KIND_NONE)
            read.Add(entry);
    }
    // One bad entry discards the whole list, including the entries already read.
    DATA_CHECK_VOID(reader.ok, "guild influence event list '%.80s' does not read", value);
    *out = std::move(read);
}

void GldParseInfluenceIdList(const char* value, InfluenceIdList* out) {
    *out = InfluenceIdList{};
    CReader reader(value);
    if (!*reader.at)
        return;
    InfluenceIdList read;
    read.version = reader.Unsigned(10);
    if (!reader.ok || read.version == 0)
        return;
    reader.Semicolon();
    const uint32_t kind = reader.Unsigned(10);
    read.kind = kind < INFLUENCE_KIND_NONE ? kind : INFLUENCE_KIND_NONE;
    for (uint32_t& field : read.values) {
        reader.Semicolon();
        field = reader.Unsigned(10);
    }
    reader.Semicolon();
    while (reader.ok && *reader.at) {
        Guid id = {};
        uint8_t bytes[Base64DecodeSize(ID_BASE64_CHARS)] = {};
        // The length is tested before decoding so that 24 characters are really there. They can
        // carry up to 18 bytes, so the decoded size must also match a Guid exactly.
        if (StrLen(reader.at) < ID_BASE64_CHARS ||
            Base64Decode(ID_BASE64_CHARS, reader.at, sizeof bytes, bytes) != sizeof id) {
            reader.ok = false;
            break;
        }
        std::memcpy(&id, bytes, sizeof id);
        reader.at += ID_BASE64_CHARS;
        // The last id needs its ';' too; without it the whole list is rejected below.
        reader.Semicolon();
        read.ids.Add(id);
    }
    DATA_CHECK_VOID(reader.ok, "guild influence id list '%.80s' does not read", value);
    *out = std::move(read);
}

}  // namespace Guild
