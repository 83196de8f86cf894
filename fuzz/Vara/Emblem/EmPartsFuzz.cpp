// Random bytes as the emblem's content: the background and foreground
// definitions (content type 14) with their part lists and texture names,
// and the colour palette (type 124) with its colour entries and their dye
// colours' material lists. A pack with two backgrounds, a foreground of four
// layers and three colours is loaded once; each input overwrites, in the
// loaded content, every list slot and count, the part and colour entries,
// the parts' name slots and the dyes' material entries (a slot is an arena
// offset and a count any word, as a pack's raw words are), then a fresh
// emblem context looks up parts and colours by the input's ids and reads
// what it found as a build would: every texture name whole and each
// colour's material shift. The loaded bytes are put back after each input.
// Input: the areas in the order Locate lists them, then three ids (u16 each:
// a background, a foreground, a colour).

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Emblem/EmContext.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Content/ContentTestArchive.h"

namespace {

namespace CS = ContentSchema;

constexpr uint32_t FILE_ID = 7440;
constexpr uint32_t LIST_BYTES = 8;
constexpr uint32_t ID_BYTES = 6;
constexpr uint16_t BACKGROUND_IDS[2] = {3, 7};
constexpr uint16_t FOREGROUND_ID = 9;
constexpr uint32_t COLOR_IDS[3] = {1, 2, 4};

CTestContentArchive s_archive;
std::string s_folder;
PropContext* s_context = nullptr;

struct Area {
    uint8_t* at;
    uint32_t bytes;
};
std::vector<Area> s_areas;
std::vector<uint8_t> s_saved;

Guid GuidOf(const uint32_t (&words)[4]) {
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

bool WritePack() {
    CContentPackBuilder pack(0);
    for (uint32_t type : {CS::EMBLEM_PARTS_CONTENT_TYPE, Content::CONTENT_TYPE_DYE_SET, Content::CONTENT_TYPE_DYE_COLOR})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const char16_t* plain[1] = {u"bg3.dds"};
    const char16_t* two[2] = {u"bg7a.dds", u"bg7b.dds"};
    const CContentPackBuilder::EmblemPartImage backgrounds[2] = {{BACKGROUND_IDS[0], plain, 1},
                                                                 {BACKGROUND_IDS[1], two, 2}};
    pack.AddEmblemParts(0, GuidOf(EMBLEM_BACKGROUND_DEF_GUID), backgrounds, 2);
    const char16_t* layers[4] = {u"fg.dds", u"fg1.dds", u"fg2.dds", u"fgcut.dds"};
    const CContentPackBuilder::EmblemPartImage foregrounds[1] = {{FOREGROUND_ID, layers, 4}};
    pack.AddEmblemParts(0, GuidOf(EMBLEM_FOREGROUND_DEF_GUID), foregrounds, 1);
    const uint8_t rgb[3] = {10, 20, 30}, shift[5] = {150, 120, 40, 128, 90};
    uint32_t dyes[3];
    for (unsigned i = 0; i < 3; ++i)
        dyes[i] = pack.RecordOffset(pack.AddDyeColor(0, nullptr, nullptr, rgb, shift, 1, COLOR_IDS[i]));
    const Guid palette = GuidOf(EMBLEM_PALETTE_DEF_GUID);
    const uint32_t set = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_DYE_SET, 0, &palette, 0, 0,
                                                                  nullptr, nullptr, CS::DYE_SET_RECORD_BYTES));
    pack.SetLocalSlot(set + CS::DYE_SET_COLORS, pack.AddColorEntries(dyes, nullptr, 3));
    pack.SetU32(set + CS::DYE_SET_COLOR_COUNT, 3);
    return s_archive.Write(FILE_ID, pack);
}

bool Add(uint32_t offset, uint32_t bytes) {
    uint8_t* at = ContentArenaRange(offset, bytes);
    if (!at)
        return false;
    s_areas.push_back({at, bytes});
    return true;
}

// A list's slot and count, then its entries (count of `entryBytes` each).
bool AddList(uint32_t listOffset, uint32_t entryBytes, uint32_t* entries, uint32_t* count) {
    const uint8_t* list = ContentArenaRange(listOffset, LIST_BYTES);
    if (!list || !Add(listOffset, LIST_BYTES))
        return false;
    *entries = BytesLoadLe32(list);
    *count = BytesLoadLe32(list + 4);
    return Add(*entries, *count * entryBytes);
}

bool AddParts(const uint32_t (&guid)[4]) {
    const void* def = ContentContext()->FindByGuid(GuidOf(guid));
    uint32_t entries = 0, count = 0;
    if (!def || !AddList(ContentArenaOffsetOf(def) + CS::EMBLEM_PARTS_ENTRIES, CS::EMBLEM_PART_BYTES, &entries, &count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = ContentArenaRange(entries + i * CS::EMBLEM_PART_BYTES, CS::EMBLEM_PART_BYTES);
        if (!e || !Add(BytesLoadLe32(e + CS::EMBLEM_PART_TEXTURES_SLOT), BytesLoadLe32(e + CS::EMBLEM_PART_TEXTURE_COUNT) * 4))
            return false;
    }
    return true;
}

bool Locate() {
    if (!AddParts(EMBLEM_BACKGROUND_DEF_GUID) || !AddParts(EMBLEM_FOREGROUND_DEF_GUID))
        return false;
    const void* palette = ContentContext()->FindByGuid(GuidOf(EMBLEM_PALETTE_DEF_GUID));
    uint32_t entries = 0, count = 0;
    if (!palette || !AddList(ContentArenaOffsetOf(palette) + CS::DYE_SET_COLORS, CS::COLOR_ENTRY_BYTES, &entries, &count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = ContentArenaRange(entries + i * CS::COLOR_ENTRY_BYTES, CS::COLOR_ENTRY_BYTES);
        uint32_t materials = 0, materialCount = 0;
        if (!e || !AddList(BytesLoadLe32(e + CS::COLOR_ENTRY_DYE) + CS::DYE_MATERIALS, CS::DYE_ENTRY_BYTES, &materials,
                           &materialCount))
            return false;
    }
    for (const Area& area : s_areas)
        s_saved.insert(s_saved.end(), area.at, area.at + area.bytes);
    return true;
}

void Apply(const uint8_t* bytes) {
    for (const Area& area : s_areas) {
        std::memcpy(area.at, bytes, area.bytes);
        bytes += area.bytes;
    }
}

// Reads a part as a build does: each of its names to the end.
uint32_t ReadPart(const EmblemPart* part) {
    uint32_t sum = part->id;
    for (unsigned n = 0; n < part->textureCount && n < EMBLEM_PART_TEXTURES; ++n)
        for (const char16_t* c = part->textures[n]; c && *c; ++c)
            sum += *c;
    return sum;
}

// The loaded content, then damaged forms: counts that are huge or wrap,
// slots outside the content or odd, a part without names, a colour of
// another id.
void MakeSeeds(CFuzzSeeds& seeds) {
    FuzzBytes loaded(s_saved.begin(), s_saved.end());
    for (uint16_t id : {BACKGROUND_IDS[1], FOREGROUND_ID, static_cast<uint16_t>(COLOR_IDS[2])})
        loaded.insert(loaded.end(), {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)});
    seeds.Add(loaded);
    const auto seed = [&](uint32_t at, uint32_t word) {
        FuzzBytes bytes = loaded;
        BytesStoreLe32(bytes.data() + at, word);
        seeds.Add(bytes);
    };
    seed(4, 0xFFFFFFFFu);                                           // the backgrounds' count
    seed(4, 0x40000001u);                                           // wraps at 12 bytes an entry
    seed(0, 0xFFFFFFF8u);                                           // the backgrounds far outside
    seed(LIST_BYTES + CS::EMBLEM_PART_TEXTURES_SLOT, 0x7FFFFFF1u);  // odd name slots
    seed(LIST_BYTES + CS::EMBLEM_PART_TEXTURE_COUNT, 0);            // the first part without names
    seed(LIST_BYTES + CS::EMBLEM_PART_TEXTURE_COUNT, 0xFFFFu);      // more names than slots
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    TextStartup();
    ContentStartup();
    s_context = PropContextCreate(0);
    PropContextSet(s_context);
    char folder[] = "/tmp/vl-emblemfuzz-XXXXXX";
    if (!mkdtemp(folder) || !s_archive.Open((s_folder = folder) + "/Emblem.dat") || !WritePack() ||
        !CTestContentArchive::Load(FILE_ID) || !Locate())
        std::abort();
    std::atexit([] {
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
        s_archive.Close();
        unlink((s_folder + "/Emblem.dat").c_str());
        rmdir(s_folder.c_str());
    });
    // The seeds hold the loaded content's own offsets.
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size != s_saved.size() + ID_BYTES)
        return 0;
    Apply(data);
    const uint8_t* ids = data + s_saved.size();
    {
        CEmblemContext context;
        uint32_t sum = 0;
        for (int32_t id : {int32_t{BytesLoadLe16(ids)}, int32_t{BACKGROUND_IDS[0]}, -1})
            if (const EmblemPart* part = context.FindBackground(id))
                sum += ReadPart(part);
        for (int32_t id : {int32_t{BytesLoadLe16(ids + 2)}, int32_t{FOREGROUND_ID}})
            if (const EmblemPart* part = context.FindForeground(id))
                sum += ReadPart(part);
        for (int32_t id : {int32_t{BytesLoadLe16(ids + 4)}, int32_t{COLOR_IDS[0]}, 0}) {
            const EmblemColor* color = context.FindColor(id);
            if (!color)
                continue;
            if (color->id != static_cast<uint16_t>(id))
                std::abort();
            const CharColorShift shift = DyeColorGetMaterialShift(color->dyeColor, 1);
            sum += std::isfinite(shift.hue) ? 1 : 0;
        }
        (void)sum;
    }
    Apply(s_saved.data());
    return 0;
}
