// The composite data file: its chunk schema, loading, the component index and
// the race-table lookups.

#include "Vara/Composite/Data/CpsData.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Path.h"
#include "Vara/Composite/Data/CpsUpgrade.h"

namespace {

// Loads the composite chunk of a pack file, indexes it and answers lookups on races, their
// components, variants, animations and bone scales. The field tables describe the chunk's records.
// Both load functions end in Adopt, which upgrades and locks the chunk and fills the one shared
// state the lookups read. Records are handed out as pointers into the locked chunk, so they last
// only until the next unload or successful load. Without data a race reads as an empty record;
// among the public lookups only CompositeGetRaceToken asserts that data is loaded.
inline constexpr PackFieldDef RECT_V18[] = {
    PackField(PACK_FIELD_DWORD4, "rect"),
    PackFieldEnd("PackCompositeRectV18", 16),
};
PACK_SCHEMA_CHECK(PackCompositeRectV18, RECT_V18);
// The closing size is the sum of the stored fields: 4 for the text, 8 for the two numbers and 8
// for each of the two arrays make 28. A field added, dropped or moved here has to be matched in
// the record's struct.
inline constexpr PackFieldDef BLIT_RECT_SET_V18[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_DWORD2, "size"),
    PackFieldRef(PACK_FIELD_ARRAY, "rectIndex", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "rectArray", RECT_V18),
    PackFieldEnd("PackCompositeBlitRectSetV18", 28),
};
PACK_SCHEMA_CHECK(PackCompositeBlitRectSetV18, BLIT_RECT_SET_V18);
// Records are stored without padding: 8 + 1 + 4 + 4 + 3 * 12 = 53 bytes. The floats after the
// one-byte flags therefore start at offset 9, which is why values from the chunk are copied out
// before use instead of being reached through ordinary aligned pointers.
inline constexpr PackFieldDef BONE_SCALE_PARAM_V18[] = {
    PackField(PACK_FIELD_QWORD, "name"),     PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_FLOAT, "max"),      PackField(PACK_FIELD_FLOAT, "min"),
    PackField(PACK_FIELD_FLOAT3, "rotate"),  PackField(PACK_FIELD_FLOAT3, "scale"),
    PackField(PACK_FIELD_FLOAT3, "translate"), PackFieldEnd("PackCompositeBoneScaleParamV18", 53),
};
PACK_SCHEMA_CHECK(PackCompositeBoneScaleParamV18, BONE_SCALE_PARAM_V18);
inline constexpr PackFieldDef BONE_SCALE_REGION_V18[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_FLOAT, "value"),
    PackFieldRef(PACK_FIELD_ARRAY, "Bone", BONE_SCALE_PARAM_V18),
    PackFieldEnd("PackCompositeBoneScaleRegionV18", 20),
};
PACK_SCHEMA_CHECK(PackCompositeBoneScaleRegionV18, BONE_SCALE_REGION_V18);
inline constexpr PackFieldDef MORPH_WEIGHT_V18[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_FLOAT, "value"),
    PackFieldEnd("PackCompositeMorphWeightV18", 12),
};
PACK_SCHEMA_CHECK(PackCompositeMorphWeightV18, MORPH_WEIGHT_V18);
inline constexpr PackFieldDef BONE_SCALE_V18[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "BodyRegion", BONE_SCALE_REGION_V18),
    PackFieldRef(PACK_FIELD_ARRAY, "MorphWeight", MORPH_WEIGHT_V18),
    PackFieldEnd("PackCompositeBoneScaleV18", 16),
};
PACK_SCHEMA_CHECK(PackCompositeBoneScaleV18, BONE_SCALE_V18);
inline constexpr PackFieldDef BONE_SCALE_FILE_V18[] = {
    PackField(PACK_FIELD_WSTRING, "fileName"),
    PackFieldEnd("PackCompositeBoneScaleFileV18", 4),
};
PACK_SCHEMA_CHECK(PackCompositeBoneScaleFileV18, BONE_SCALE_FILE_V18);
inline constexpr PackFieldDef FILE_DATA_V18[] = {
    PackField(PACK_FIELD_QWORD, "name"),          PackField(PACK_FIELD_BYTE, "type"),
    PackField(PACK_FIELD_BYTE, "flags"),          PackField(PACK_FIELD_QWORD, "animRoleOverride"),
    PackField(PACK_FIELD_DWORD, "meshBase"),      PackField(PACK_FIELD_DWORD, "meshOverlap"),
    PackField(PACK_FIELD_DWORD4, "maskDye"),      PackField(PACK_FIELD_DWORD, "maskCut"),
    PackField(PACK_FIELD_DWORD, "textureBase"),   PackField(PACK_FIELD_DWORD, "textureNormal"),
    PackField(PACK_FIELD_DWORD, "dyeFlags"),      PackField(PACK_FIELD_DWORD, "hideFlags"),
    PackField(PACK_FIELD_DWORD, "skinFlags"),     PackField(PACK_FIELD_BYTE, "blitRectIndex"),
    PackFieldEnd("PackCompositeFileDataV18", 67),
};
PACK_SCHEMA_CHECK(PackCompositeFileDataV18, FILE_DATA_V18);
inline constexpr PackFieldDef SKIN_PATTERN_V18[] = {
    PackField(PACK_FIELD_DWORD, "chest"), PackField(PACK_FIELD_DWORD, "face"), PackField(PACK_FIELD_DWORD, "feet"),
    PackField(PACK_FIELD_DWORD, "hands"), PackField(PACK_FIELD_DWORD, "legs"), PackField(PACK_FIELD_DWORD, "ears"),
    PackFieldEnd("PackCompositeSkinPatternV18", 24),
};
PACK_SCHEMA_CHECK(PackCompositeSkinPatternV18, SKIN_PATTERN_V18);
inline constexpr PackFieldDef SKIN_STYLE_V18[] = {
    PackField(PACK_FIELD_QWORD, "chest"), PackField(PACK_FIELD_QWORD, "feet"),
    PackField(PACK_FIELD_QWORD, "hands"), PackField(PACK_FIELD_QWORD, "legs"),
    PackFieldEnd("PackCompositeSkinStyleV18", 32),
};
PACK_SCHEMA_CHECK(PackCompositeSkinStyleV18, SKIN_STYLE_V18);
inline constexpr PackFieldDef COLOR_V18[] = {
    PackField(PACK_FIELD_BYTE, "brightness"), PackField(PACK_FIELD_BYTE, "contrast"),
    PackField(PACK_FIELD_BYTE, "hue"),        PackField(PACK_FIELD_BYTE, "saturation"),
    PackField(PACK_FIELD_BYTE, "lightness"),  PackFieldEnd("PackCompositeColorV18", 5),
};
PACK_SCHEMA_CHECK(PackCompositeColorV18, COLOR_V18);
// The four colours are stored in place, 4 * 5 bytes after the 8-byte token, which gives 28. An
// array field would instead take 8 bytes here and keep its entries elsewhere.
inline constexpr PackFieldDef VARIANT_COMPONENT_V18[] = {
    PackField(PACK_FIELD_QWORD, "nameToken"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "color", COLOR_V18, 4),
    PackFieldEnd("PackCompositeVariantComponentV18", 28),
};
PACK_SCHEMA_CHECK(PackCompositeVariantComponentV18, VARIANT_COMPONENT_V18);
inline constexpr PackFieldDef VARIANT_V18[] = {
    PackField(PACK_FIELD_QWORD, "token"),
    PackField(PACK_FIELD_DWORD, "boneScaleIndex"),
    PackFieldRef(PACK_FIELD_ARRAY, "components", VARIANT_COMPONENT_V18),
    PackFieldRef(PACK_FIELD_INLINE, "eyeColor", COLOR_V18),
    PackFieldRef(PACK_FIELD_INLINE, "hairColor", COLOR_V18),
    PackFieldRef(PACK_FIELD_INLINE, "hairColor2", COLOR_V18),
    PackFieldRef(PACK_FIELD_INLINE, "patternColor", COLOR_V18),
    PackFieldRef(PACK_FIELD_INLINE, "skinColor", COLOR_V18),
    PackField(PACK_FIELD_DWORD, "skinIndex"),
    PackFieldEnd("PackCompositeVariantV18", 49),
};
PACK_SCHEMA_CHECK(PackCompositeVariantV18, VARIANT_V18);
inline constexpr PackFieldDef ANIM_OVERRIDE_V18[] = {
    PackField(PACK_FIELD_QWORD, "animRole"),
    PackField(PACK_FIELD_DWORD, "filepath"),
    PackFieldEnd("PackCompositeAnimOverrideV18", 12),
};
PACK_SCHEMA_CHECK(PackCompositeAnimOverrideV18, ANIM_OVERRIDE_V18);
inline constexpr PackFieldDef RACE_DATA_V18[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_QWORD, "nameToken"),
    PackField(PACK_FIELD_QWORD, "baseHeadToken"),
    PackFieldRef(PACK_FIELD_ARRAY, "beard", PACK_SCHEMA_QWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "bodyBoneScales", BONE_SCALE_V18),
    PackFieldRef(PACK_FIELD_ARRAY, "bodyBoneScaleFiles", BONE_SCALE_FILE_V18),
    PackFieldRef(PACK_FIELD_ARRAY, "ears", PACK_SCHEMA_QWORD),
    PackField(PACK_FIELD_WSTRING, "eyeColorPalette"),
    PackFieldRef(PACK_FIELD_ARRAY, "faceBoneScales", BONE_SCALE_V18),
    PackFieldRef(PACK_FIELD_ARRAY, "faces", PACK_SCHEMA_QWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "fileData", FILE_DATA_V18),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "hairStyles", PACK_SCHEMA_QWORD),
    PackField(PACK_FIELD_WSTRING, "hairColorPalette"),
    PackField(PACK_FIELD_DWORD, "skeletonFile"),
    PackFieldRef(PACK_FIELD_ARRAY, "skinPatterns", SKIN_PATTERN_V18),
    PackField(PACK_FIELD_WSTRING, "skinColorPalette"),
    PackField(PACK_FIELD_WSTRING, "skinPatternPalette"),
    PackFieldRef(PACK_FIELD_ARRAY, "skinStyles", SKIN_STYLE_V18),
    PackField(PACK_FIELD_DWORD, "type"),
    PackField(PACK_FIELD_QWORD, "variantRefRace"),
    PackFieldRef(PACK_FIELD_ARRAY, "variants", VARIANT_V18),
    PackFieldRef(PACK_FIELD_ARRAY, "animOverrides", ANIM_OVERRIDE_V18),
    PackFieldEnd("PackCompositeRaceDataV18", 152),
};
PACK_SCHEMA_CHECK(PackCompositeRaceDataV18, RACE_DATA_V18);

}  // namespace

// The root of the schema, from which the tables above are reached. Each table has to stand above
// the ones that refer to it, so a new nested record goes before its parent.
constexpr PackFieldDef PACK_COMPOSITE_V18[6] = {
    PackFieldRef(PACK_FIELD_ARRAY, "armorColorIds", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "blitRects", BLIT_RECT_SET_V18),
    PackFieldRef(PACK_FIELD_ARRAY, "boneScales", BONE_SCALE_V18),
    PackFieldRef(PACK_FIELD_ARRAY, "raceSexData", RACE_DATA_V18),
    PackField(PACK_FIELD_WORD, "configVersion"),
    PackFieldEnd("PackCompositeV18", 34),
};
PACK_SCHEMA_CHECK(PackCompositeV18, PACK_COMPOSITE_V18);

namespace {

// A hash of lists with a fixed number of slots: nodes {race, key, hash, next}
// in one array, slot heads as node indexes. The hash mixes the two tokens'
// words with one multiply each (hashing their texts, as StrHash would, costs
// two token-to-text conversions a lookup, several times the whole lookup).
template <class Record>
class CCpsIndex {
public:
    // The slot count must not be zero, as the hash is taken modulo it. Each slot starts as an
    // empty list.
    explicit CCpsIndex(unsigned slots) : m_slots(slots) {
        m_heads.SetCount(slots);
        for (uint32_t& head : m_heads)
            head = NONE;
    }
    // Stores the pointer, not the record, so the record must outlive the index. New nodes go to
    // the front of their list, so if a race and key are added twice, Find returns the record added
    // last.
    void Add(uint64_t race, uint64_t key, const Record* record) {
        const uint32_t hash = Hash(race, key);
        Node& node = m_nodes.New();
        // The old head has to be read into the node's next before the head is replaced in the line
        // below. In the other order the node would point at itself, and a search that misses in
        // this slot would never end.
        node = Node{race, key, hash, m_heads[hash % m_slots], record};
        m_heads[hash % m_slots] = m_nodes.Count() - 1;
    }
    const Record* Find(uint64_t race, uint64_t key) const {
        const uint32_t hash = Hash(race, key);
        for (uint32_t at = m_heads[hash % m_slots]; at != NONE;) {
            const Node& node = m_nodes[at];
            // The stored hash is compared first, as it rules out nearly all other nodes of the
            // slot with one 32-bit test. Key and race are still compared, since different pairs
            // can share a hash.
            if (node.hash == hash && node.key == key && node.race == race)
                return node.record;
            at = node.next;
        }
        return nullptr;
    }
    static uint32_t Hash(uint64_t race, uint64_t key) {
        // The race is hashed as it is and complemented, to fill both halves of the word the key is
        // XORed with. XORing the two raw tokens would give the pairs (a, b) and (b, a) the same
        // hash.
        return HashWordFast(key ^ (uint64_t{HashWordFast(race)} << 32 | HashWordFast(~race)));
    }

private:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;
    struct Node {
        uint64_t race;
        uint64_t key;
        uint32_t hash;
        uint32_t next;
        const Record* record;
    };
    unsigned m_slots;
    TArray<uint32_t> m_heads;
    TArray<Node> m_nodes;
};

// These are list heads, not capacities: more entries than slots only make the lists longer and the
// lookups slower.
constexpr unsigned COMPONENT_SLOTS = 16384;
constexpr unsigned VARIANT_SLOTS = 8;

// Exists exactly while data is loaded, so a null s_state is the test for "nothing loaded". The
// table and the records in both indexes point into the chunk that the pack keeps locked. The list
// of reported races goes with the state, so a new load may log the same race again.
struct CpsState {
    IPackFile* pack = nullptr;
    const PackCompositeV18* table = nullptr;
    CCpsIndex<PackCompositeFileDataV18> components{COMPONENT_SLOTS};
    CCpsIndex<PackCompositeVariantV18> variants{VARIANT_SLOTS};
    // Races already reported as unknown or without faces or hair styles.
    TArray<uint64_t> reported;
};
constinit CpsState* s_state = nullptr;

// Stands in for a race the data lacks: every list empty.
const PackCompositeRaceDataV18 EMPTY_RACE = {};

// For callers that cannot go on without data; the other lookups test s_state themselves and return
// an empty answer.
const PackCompositeV18* Table() {
    ASSERTMSG(s_state && s_state->table, "table");
    return s_state->table;
}

// The buffer must hold 16 characters, the size passed on here.
void RaceText(Token64 race, char* text) { Token64::ToString(text, 16, race); }

// Logs a race problem once per race and load.
void ReportRaceOnce(Token64 race, const char* format) {
    // Only the race is remembered, not the message: once a race has been logged for one problem, a
    // second problem with it stays silent until the next load. The state is used without a test,
    // so callers must have checked that data is loaded. The format takes one string, the race's
    // text.
    for (uint64_t reported : s_state->reported) {
        if (reported == race.Bits())
            return;
    }
    s_state->reported.Add(race.Bits());
    char text[16];
    RaceText(race, text);
    LogPrintfA(LOG_ERROR, format, text);
}

// The race's record; with no data loaded, or for a race the data lacks
// (logged once), an empty record.
const PackCompositeRaceDataV18& Race(Token64 race) {
    // Has to come before the report, which needs the state. The result is a reference that is
    // always valid, and the empty record's counts are zero, so callers can loop over its lists or
    // test a count without checking for a missing race.
    if (!s_state)
        return EMPTY_RACE;
    if (const PackCompositeRaceDataV18* found = CompositeFindRaceData(race))
        return *found;
    ReportRaceOnce(race, "Composite data has no race '%s'");
    return EMPTY_RACE;
}

// Returns the position from 0, and 0 as well for a token that is not in the list. Tokens are
// matched by Letters() here, while the race search and the two indexes compare all the bits.
unsigned FindInList(const uint64_t* list, uint32_t count, Token64 token) {
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t entry;
        // The list lies in an unpadded chunk and may start at any address, so the entry is copied
        // bytewise. Reading it through the 64-bit pointer would assume an alignment the data does
        // not promise.
        std::memcpy(&entry, reinterpret_cast<const uint8_t*>(list) + size_t{i} * 8, 8);
        if (Token64(entry).Letters() == token.Letters())
            return i;
    }
    return 0;
}
// Does not check the index: callers test for an empty list and reduce the index modulo the count
// first.
Token64 ListEntry(const uint64_t* list, uint32_t index) {
    uint64_t entry;
    std::memcpy(&entry, reinterpret_cast<const uint8_t*>(list) + size_t{index} * 8, 8);
    return Token64(entry);
}

const PackCompositeFileDataV18* IndexFind(uint64_t race, uint64_t component) {
    return s_state->components.Find(race, component);
}

// Takes over the pack: it is released here on failure and otherwise kept in the state until
// CompositeDataUnload. On failure the data loaded before stays in use.
bool Adopt(IPackFile* pack) {
    const void* chunk = nullptr;
    uint32_t bytes = 0;
    // An old chunk is brought to the current layout; one the program cannot
    // read (newer, damaged) is logged and gone.
    CompositeChunkUpgrade(pack);
    // The version is asked after the upgrade, which may have changed it. With any other version
    // the chunk stays null and the load ends in the failure branch below.
    if (pack->GetChunkVersion(COMPOSITE_CHUNK) == static_cast<int>(COMPOSITE_CHUNK_VERSION))
        chunk = pack->LockChunk(COMPOSITE_CHUNK, COMPOSITE_CHUNK_VERSION, &bytes);
    if (!chunk) {
        LogPrintfA(LOG_ERROR, "Failed to read composite data file");
        pack->Release();
        return false;
    }
    // The old data goes only now, when the new chunk is locked and nothing more can refuse it.
    // Pointers handed out from the old data end here.
    CompositeDataUnload();
    s_state = MemNew<CpsState>(MemCategoryGetCompositePackfile());
    s_state->pack = pack;
    s_state->table = static_cast<const PackCompositeV18*>(chunk);
    const PackCompositeV18* table = s_state->table;
    // Components and variants are filed under their own race only. Falling back to a reference
    // race is left to the lookup, so shared components are not entered twice.
    for (uint32_t r = 0; r < table->raceSexCount; ++r) {
        const PackCompositeRaceDataV18& race = table->raceSexData[r];
        for (uint32_t c = 0; c < race.fileDataCount; ++c)
            s_state->components.Add(race.nameToken, race.fileData[c].name, &race.fileData[c]);
        for (uint32_t v = 0; v < race.variantCount; ++v)
            s_state->variants.Add(race.nameToken, race.variants[v].token, &race.variants[v]);
    }
    return true;
}

}  // namespace

bool CompositeDataLoad(const char16_t* path) {
    ASSERTMSG(path, "path");
    uint32_t type = 0;
    IPackFile* pack = PackFileLoad(path, PACKFILE_CREATE_READ_ONLY, &type, 1, MemCategoryGetCompositePackfile());
    if (!pack) {
        LogPrintfA(LOG_ERROR, "Failed to open composite data file");
        return false;
    }
    return Adopt(pack);
}

bool CompositeDataLoadImage(const void* data, uint32_t bytes) {
    // Null data and bytes that are not recognised as a pack file both leave the pack null, so they
    // end in the same error as a pack that cannot be created.
    IPackFile* pack = data && PackFileGetType(bytes, data) ? PackFileCreateEx(PACKFILE_CREATE_READ_ONLY, bytes, data, 1,
                                                                              MemCategoryGetCompositePackfile())
                                                           : nullptr;
    if (!pack) {
        LogPrintfA(LOG_ERROR, "Failed to open composite data file");
        return false;
    }
    return Adopt(pack);
}

void CompositeDataUnload() {
    if (!s_state)
        return;
    // The chunk is unlocked while the pack is still held, and the state is deleted last because it
    // holds the pack pointer. Clearing s_state makes a second call do nothing and lets the lookups
    // see that no data is loaded.
    s_state->pack->UnlockChunk(COMPOSITE_CHUNK);
    s_state->pack->Release();
    MemDelete(s_state);
    s_state = nullptr;
}

bool CompositeDataIsLoaded() { return s_state != nullptr; }

// Looks in the race's own components first and then, once, in those of its reference race; the
// reference's own reference is not followed. The warn flag covers only the missing component: a
// race the data lacks is still logged by Race(), once per load.
const PackCompositeFileDataV18* CompositeFindComponent(bool warn, Token64 race, Token64 component) {
    ASSERTMSG(race.IsValid(), "raceToken");
    ASSERTMSG(component.IsValid(), "compositeToken");
    if (!s_state)
        return nullptr;
    const PackCompositeFileDataV18* found = IndexFind(race.Bits(), component.Bits());
    if (!found) {
        const uint64_t reference = Race(race).variantRefRace;
        // A race that names itself as reference would only repeat the search that has just failed.
        if (reference && reference != race.Bits())
            found = IndexFind(reference, component.Bits());
    }
    if (!found && warn) {
        char componentText[16], raceText[16];
        Token64::ToString(componentText, sizeof componentText, component);
        Token64::ToString(raceText, sizeof raceText, race);
        LogPrintfA(LOG_ERROR, "Failed to find composite token '%s' for race '%s'", componentText, raceText);
    }
    return found;
}

unsigned CompositeGetRaceCount() { return s_state ? s_state->table->raceSexCount : 0; }

// Needs loaded data, unlike CompositeGetRaceCount, which returns 0 without it. A loop up to that
// count therefore never gets here with nothing loaded.
Token64 CompositeGetRaceToken(unsigned raceIndex) {
    const PackCompositeV18* table = Table();
    ASSERTMSG(raceIndex < table->raceSexCount, "raceIndex < table->raceSexCount");
    return Token64(table->raceSexData[raceIndex].nameToken);
}

// Never null: an unknown race gives the empty record and is logged. CompositeFindRaceData returns
// null for it and logs nothing, which suits callers that only want to ask.
const PackCompositeRaceDataV18* CompositeGetRaceData(Token64 race) { return &Race(race); }

const PackCompositeRaceDataV18* CompositeFindRaceData(Token64 race) {
    if (!s_state || !race.IsValid())
        return nullptr;
    const PackCompositeV18* table = s_state->table;
    for (uint32_t i = 0; i < table->raceSexCount; ++i) {
        if (table->raceSexData[i].nameToken == race.Bits())
            return &table->raceSexData[i];
    }
    return nullptr;
}

unsigned CompositeGetBeardCount(Token64 race) { return Race(race).beardCount; }
unsigned CompositeGetEarsCount(Token64 race) { return Race(race).earsCount; }
unsigned CompositeGetFaceCount(Token64 race) { return Race(race).faceCount; }
unsigned CompositeGetHairCount(Token64 race) { return Race(race).hairCount; }
unsigned CompositeGetSkinPatternCount(Token64 race) { return Race(race).skinPatternCount; }

unsigned CompositeFindBeard(Token64 race, Token64 token) {
    const PackCompositeRaceDataV18& data = Race(race);
    return FindInList(data.beard, data.beardCount, token);
}
unsigned CompositeFindEars(Token64 race, Token64 token) {
    const PackCompositeRaceDataV18& data = Race(race);
    return FindInList(data.ears, data.earsCount, token);
}
unsigned CompositeFindFace(Token64 race, Token64 token) {
    const PackCompositeRaceDataV18& data = Race(race);
    return FindInList(data.faces, data.faceCount, token);
}
unsigned CompositeFindHair(Token64 race, Token64 token) {
    const PackCompositeRaceDataV18& data = Race(race);
    return FindInList(data.hairStyles, data.hairCount, token);
}

Token64 CompositeGetBeard(unsigned index, Token64 race) {
    const PackCompositeRaceDataV18& data = Race(race);
    const uint32_t count = data.beardCount;
    // Beards count from 1, and 0 stands for none; only the low 16 bits are used. With three
    // beards, 1 gives the first, 3 the last and 4 wraps to the first, while 0x10000 gives none.
    const unsigned index16 = index & 0xFFFF;
    return index16 && count ? ListEntry(data.beard, (index16 - 1) % count) : Token64();
}
Token64 CompositeGetEars(unsigned index, Token64 race) {
    const PackCompositeRaceDataV18& data = Race(race);
    const uint32_t count = data.earsCount;
    // Ears, faces and hair styles count from 0 and wrap: with five entries, index 7 gives entry 2.
    // The count is tested first, as a modulo by zero is undefined.
    return count ? ListEntry(data.ears, index % count) : Token64();
}
Token64 CompositeGetFace(unsigned index, Token64 race) {
    const PackCompositeRaceDataV18& data = Race(race);
    const uint32_t count = data.faceCount;
    return count ? ListEntry(data.faces, index % count) : Token64();
}
Token64 CompositeGetHair(unsigned index, Token64 race) {
    const PackCompositeRaceDataV18& data = Race(race);
    const uint32_t count = data.hairCount;
    return count ? ListEntry(data.hairStyles, index % count) : Token64();
}
const PackCompositeSkinPatternV18* CompositeGetSkinPattern(unsigned index, Token64 race) {
    const PackCompositeRaceDataV18& data = Race(race);
    const uint32_t count = data.skinPatternCount;
    const unsigned index16 = index & 0xFFFF;
    // Numbered like beards: 0 means no pattern and gives null. With four patterns, index 6 gives
    // (6 - 1) % 4 = 1, the second one.
    return index16 && count ? &data.skinPatterns[(index16 - 1) % count] : nullptr;
}

const char16_t* CompositeGetEyeColorPalette(Token64 race) { return Race(race).eyeColorPalette; }
const char16_t* CompositeGetHairColorPalette(Token64 race) { return Race(race).hairColorPalette; }
const char16_t* CompositeGetSkinColorPalette(Token64 race) { return Race(race).skinColorPalette; }
const char16_t* CompositeGetSkinPatternPalette(Token64 race) { return Race(race).skinPatternPalette; }

// Looks the race up without Race(), because it has to tell a missing race from one with empty
// lists. Only the race's own faces and hair styles count; those of a reference race are not
// consulted.
bool CompositeRaceCanComposite(Token64 race) {
    if (!s_state || !race.IsValid())
        return false;
    const PackCompositeRaceDataV18* data = CompositeFindRaceData(race);
    if (!data) {
        ReportRaceOnce(race, "Composite data has no race '%s'");
        return false;
    }
    if (!data->faceCount || !data->hairCount) {
        ReportRaceOnce(race, "Composite race '%s' has no faces or hair styles: it keeps its base model");
        return false;
    }
    return true;
}

// Searches only the race itself, with no step to the reference race as for components. An invalid
// variant token is an ordinary question and gives null, while an invalid race asserts.
const PackCompositeVariantV18* CompositeFindVariant(Token64 race, Token64 variant) {
    ASSERTMSG(race.IsValid(), "raceToken");
    return s_state && variant.IsValid() ? s_state->variants.Find(race.Bits(), variant.Bits()) : nullptr;
}

namespace {

// The override of an animation role: a binary search of the list, which the
// data keeps sorted by role.
uint32_t FindAnimOverride(const PackCompositeRaceDataV18& data, uint64_t role) {
    // The role, if present, lies in [low, high). With the roles 10, 20 and 30, a search for 15
    // tries 20, sets high to 1, tries 10, sets low to 1 and ends with 0. The result 0 means no
    // override, so the caller treats an entry whose file is 0 as missing too.
    uint32_t low = 0, high = data.animOverrideCount;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        const PackCompositeAnimOverrideV18& entry = data.animOverrides[mid];
        const uint64_t key = entry.animRole;
        if (key == role)
            return entry.filepath;
        if (key < role)
            low = mid + 1;
        else
            high = mid;
    }
    return 0;
}

}  // namespace

// The order is the race's override for the role, the race's skeleton file, then the same two of
// the reference race. A race with its own skeleton file therefore never reaches its reference's
// overrides. An invalid role skips the overrides, and an unknown race gives 0 without a log entry.
uint32_t CompositeGetAnimFile(Token64 race, Token64 role) {
    if (!s_state)
        return 0;
    const PackCompositeRaceDataV18* data = CompositeFindRaceData(race);
    // The reference race is asked once: references are not followed further.
    for (unsigned hop = 0; data && hop < 2; ++hop) {
        if (role.IsValid()) {
            if (const uint32_t file = FindAnimOverride(*data, role.Bits()))
                return file;
        }
        if (data->skeletonFile)
            return data->skeletonFile;
        data = data->variantRefRace && data->variantRefRace != race.Bits()
                   ? CompositeFindRaceData(Token64(data->variantRefRace))
                   : nullptr;
    }
    return 0;
}

int CompositeFindBodyBoneScaleFile(const char16_t* name, Token64 race) {
    if (!name || !*name)
        return -1;
    char16_t part[260];
    // Only the asked name loses its folders; stored names are compared as they are, ignoring case.
    // A stored name that includes a folder would therefore not match. The result is a position in
    // the race's file list, or -1.
    PathGetFileName(part, name, 260);
    const PackCompositeRaceDataV18& data = Race(race);
    for (uint32_t i = 0; i < data.bodyBoneScaleFileCount; ++i) {
        char16_t stored[260];
        CompositeCopyText(data.bodyBoneScaleFiles[i].fileName, stored, 260);
        if (StrCmpI(stored, part) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

unsigned CompositeGetBlitRectSetCount() { return s_state ? s_state->table->blitRectCount : 0; }

const PackCompositeBlitRectSetV18* CompositeGetBlitRectSet(unsigned index) {
    if (!s_state)
        return nullptr;
    const PackCompositeV18* table = s_state->table;
    if (index >= table->blitRectCount) {
        LogPrintfA(LOG_ERROR, "Composite blit rect set %u is not in the data (%u sets)", index,
                   static_cast<unsigned>(table->blitRectCount));
        return nullptr;
    }
    const PackCompositeBlitRectSetV18& set = table->blitRects[index];
    const uint32_t width = set.size[0], height = set.size[1];
    // Both sides must be multiples of 4 from 4 up to the atlas limit. ORing them tests both at
    // once, as a low bit set in either survives: 8 | 6 = 14, and 14 % 4 = 2 refuses the set.
    if (width < 4 || height < 4 || width > COMPOSITE_MAX_ATLAS_SIZE || height > COMPOSITE_MAX_ATLAS_SIZE ||
        (width | height) % 4) {
        LogPrintfA(LOG_ERROR, "Composite blit rect set %u has the size %u x %u", index, width, height);
        return nullptr;
    }
    return &set;
}

unsigned CompositeGetChannelMode(unsigned channel, Token64 race, Token64 component) {
    ASSERTMSG(channel < COMPOSITE_COLOR_CHANNELS, "channel < COMPOSITE_COLOR_CHANNELS");
    if (channel >= COMPOSITE_COLOR_CHANNELS || !component.IsValid())
        return 0;
    const PackCompositeFileDataV18* data = CompositeFindComponent(false, race, component);
    // Each channel has two bits, channel 0 the lowest. With dyeFlags 0x24, channel 0 gives 0,
    // channel 1 gives 1 and channel 2 gives 2. A component that is not found also gives 0,
    // unlogged by the component search.
    return data ? (data->dyeFlags >> (2 * channel)) & 3 : 0;
}

namespace {

// Appends to the arrays without clearing them, so results of several calls can be gathered in one
// array. Callers with no use for the morph weights pass null.
void EvalBoneScale(const PackCompositeBoneScaleV18& entry, const CompositeBoneScaleParams& params,
                   TArray<CompositeBoneScaleRegion>* regions, TArray<CompositeMorphWeight>* morphWeights) {
    if (morphWeights) {
        for (uint32_t m = 0; m < entry.morphWeightCount; ++m) {
            const PackCompositeMorphWeightV18& weight = entry.morphWeights[m];
            morphWeights->Add(CompositeMorphWeight{weight.name, weight.value});
        }
    }
    for (uint32_t r = 0; r < entry.bodyRegionCount; ++r) {
        const PackCompositeBoneScaleRegionV18& stored = entry.bodyRegions[r];
        const uint64_t name = stored.name;
        CompositeBoneScaleRegion& region = regions->New();
        region.value = stored.value;
        // The stored value holds unless a parameter names the region; of several parameters with
        // that name, the first wins. The value is not clamped to the bones' ranges, which are
        // handed on for the caller to apply.
        for (unsigned p = 0; p < params.count; ++p) {
            if (params.params[p].name == name) {
                region.value = params.params[p].value;
                break;
            }
        }
        for (uint32_t b = 0; b < stored.boneCount; ++b) {
            const PackCompositeBoneScaleParamV18& bone = stored.bones[b];
            CompositeBoneScaleBone& out = region.bones.New();
            out.name = bone.name;
            // Only the two lowest flag bits are passed on.
            out.flags = bone.flags & 3u;
            for (unsigned k = 0; k < 3; ++k) {
                out.rotate[k] = bone.rotate[k];
                out.scale[k] = bone.scale[k];
                out.translate[k] = bone.translate[k];
            }
            // Added once per bone, so ranges and bones stay parallel: the range at a position
            // belongs to the bone at the same position.
            region.ranges.Add(CompositeBoneScaleRange{bone.min, bone.max});
        }
    }
}

}  // namespace

void CompositeEvalBodyBoneScales(unsigned index, Token64 race, const CompositeBoneScaleParams& params,
                                 TArray<CompositeBoneScaleRegion>* regions) {
    ASSERTMSG(regions, "boneScaleRegions");
    const PackCompositeRaceDataV18& data = Race(race);
    // An index past the list appends nothing and is not logged, so the caller sees an unchanged
    // array.
    if (index < data.bodyBoneScaleCount)
        EvalBoneScale(data.bodyBoneScales[index], params, regions, nullptr);
}

void CompositeEvalFaceBoneScales(unsigned faceIndex, Token64 race, const CompositeBoneScaleParams& params,
                                 TArray<CompositeBoneScaleRegion>* regions) {
    ASSERTMSG(regions, "boneScaleRegions");
    const PackCompositeRaceDataV18& data = Race(race);
    // The face index wraps by the number of bone scales, not of faces: with three scales, face 4
    // uses scale 1. The test of the count also keeps the modulo from dividing by zero.
    if (data.faceBoneScaleCount)
        EvalBoneScale(data.faceBoneScales[faceIndex % data.faceBoneScaleCount], params, regions, nullptr);
}

bool CompositeEvalBoneScale(unsigned index, TArray<CompositeBoneScaleRegion>* regions,
                            TArray<CompositeMorphWeight>* morphWeights) {
    ASSERTMSG(morphWeights, "morphWeights");
    ASSERTMSG(regions, "boneScaleRegions");
    // The index refers to the bone scales shared by the whole file, not to a race's own lists. On
    // false, both arrays are left as they were.
    if (!s_state || index >= s_state->table->boneScaleCount) {
        // A variant naming a bone scale the data lacks keeps its bones as they are.
        if (s_state && index != COMPOSITE_NO_BONE_SCALE)
            LogPrintfA(LOG_ERROR, "Composite bone scale %u is not in the data", index);
        return false;
    }
    EvalBoneScale(s_state->table->boneScales[index], CompositeBoneScaleParams{}, regions, morphWeights);
    return true;
}

void CompositeCopyText(const char16_t* stored, char16_t* out, unsigned chars) {
    ASSERT(chars > 0);
    unsigned i = 0;
    // Stopping at i + 1 < chars keeps room for the terminator: with chars = 4, "abcdef" becomes
    // "abc". A null text skips the loop and gives an empty string. Each unit is copied bytewise
    // because stored text may lie at an odd address.
    for (; stored && i + 1 < chars; ++i) {
        char16_t unit;
        std::memcpy(&unit, reinterpret_cast<const uint8_t*>(stored) + size_t{i} * 2, 2);
        if (!unit)
            break;
        out[i] = unit;
    }
    out[i] = 0;
}
