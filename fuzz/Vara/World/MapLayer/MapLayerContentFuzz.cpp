// Random bytes as a map layer record of the content (type 220) and the
// area its lists and evaluator blueprints lie in, read by the layers'
// content reader; every continuous blend it reads then starts on two props
// of an animation group manager, with and without overrides, and advances,
// so that its evaluators are built from the blueprints and evaluated. A
// pack with layer 1 and an area after it is loaded once; each input
// overwrites, in the loaded content, the record's lists (16 bytes: its
// prop effects' slot and count, its audio effects' slot and count) and the
// area (AREA_BYTES), a slot word naming an offset into the area (0 none,
// else area + word mod AREA_BYTES, as a pack's raw words may be anything).
// The loaded bytes are put back after each input. Every weight stays in
// 0..1 and nothing is left started after the manager resets.

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/MapLayer/MlyContent.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Content/ContentTestArchive.h"

namespace {

using namespace MapLayerClient;
namespace MS = MapLayerSchema;

constexpr uint32_t FILE_ID = 7416;
constexpr uint32_t LAYER = 1;
constexpr uint32_t AREA_BYTES = 512;
constexpr uint32_t LISTS_BYTES = 16;  // the record's two slots and counts
constexpr uint32_t HEAD_BYTES = LISTS_BYTES + AREA_BYTES;

CTestContentArchive s_archive;
std::string s_folder;
PropContext* s_context = nullptr;
uint8_t* s_lists = nullptr;
uint8_t* s_area = nullptr;
uint32_t s_areaOffset = 0;
uint8_t s_saved[HEAD_BYTES];

// Two props that count the animations they play.
class CCountingProps final : public IMapProps {
public:
    int props[2] = {};
    int running = 0;
    void* FindMapProp(uint64_t id) override { return id == 1 || id == 2 ? &props[id - 1] : nullptr; }
    bool IsPropVisible(void*) override { return true; }
    void SetPropVisible(void*, bool) override {}
    void PlayPropAnimation(void*, uint64_t, uint32_t) override {}
    bool PropHasModel(void*) override { return true; }
    void SetPropFade(void*, float) override {}
    void StartPropAnimations(void*, const uint64_t*, const uint32_t*, const float* weights, unsigned count,
                             void** controllers) override {
        for (unsigned i = 0; i < count; ++i) {
            Check(weights[i]);
            controllers[i] = this;
            ++running;
        }
    }
    bool SetControllerWeight(void*, float weight) override {
        Check(weight);
        return true;
    }
    void StopController(void*, float) override { --running; }
    void ReleaseController(void*) override {}
    static void Check(float weight) {
        if (!(weight >= 0 && weight <= 1))
            std::abort();
    }
};

// Layer 1: a show, a blend of two entries ((3 + 0.5) / 7, and the guild
// room over the capacity) and an audio switch; its lists and blueprints lie
// in the area after it.
bool WritePack() {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(MS::CONTENT_TYPE_MAP_LAYER);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint32_t layer = pack.RecordOffset(
        pack.AddStandardRecord(MS::CONTENT_TYPE_MAP_LAYER, global, nullptr, 0, LAYER, nullptr, nullptr, MS::LAYER_BYTES));
    const uint32_t area = pack.AddBytes(AREA_BYTES);
    uint32_t next = area;
    const auto take = [&](uint32_t bytes) {
        const uint32_t at = next;
        next += bytes;
        return at;
    };
    const auto blueprint = [&](uint32_t type, uint32_t a, uint32_t b) {
        const uint32_t at = take(MS::BLUEPRINT_BYTES);
        pack.SetU32(at, type);
        pack.SetU32(at + 4, a);
        pack.SetU32(at + 8, b);
        return at;
    };
    const uint32_t three = blueprint(2, 3, 0), half = blueprint(3, std::bit_cast<uint32_t>(0.5f), 0);
    const uint32_t sum = blueprint(0, 0, 0);
    pack.SetLocalSlot(sum + 4, three);
    pack.SetLocalSlot(sum + 8, half);
    const uint32_t seven = blueprint(2, 7, 0), room = blueprint(5, 0, 0), capacity = blueprint(6, 0, 0);
    const uint32_t entries = take(2 * MS::BLEND_ENTRY_BYTES);
    pack.SetU64(entries, 55);
    pack.SetLocalSlot(entries + 8, seven);
    pack.SetLocalSlot(entries + 12, sum);
    pack.SetU64(entries + 16, 56);
    pack.SetLocalSlot(entries + 24, capacity);
    pack.SetLocalSlot(entries + 28, room);
    const uint32_t blend = take(MS::BLEND_BYTES);
    pack.SetLocalSlot(blend, entries);
    pack.SetU32(blend + 4, 2);
    const uint32_t effects = take(2 * MS::PROP_EFFECT_BYTES);
    pack.SetU32(effects, MAP_LAYER_EFFECT_SHOW);
    pack.SetU32(effects + 4, 11);
    pack.SetU32(effects + 16, MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND);
    pack.SetU32(effects + 20, 13);
    pack.SetLocalSlot(effects + 24, blend);
    const uint32_t audio = take(MS::AUDIO_EFFECT_BYTES);
    pack.SetU32(audio, 12);
    pack.SetU32(audio + 4, MAP_LAYER_AUDIO_EFFECT_DISABLE);
    if (next > area + AREA_BYTES)
        return false;
    pack.SetLocalSlot(layer + MS::LAYER_PROP_EFFECTS, effects);
    pack.SetU32(layer + MS::LAYER_PROP_EFFECT_COUNT, 2);
    pack.SetLocalSlot(layer + MS::LAYER_AUDIO_EFFECTS, audio);
    pack.SetU32(layer + MS::LAYER_AUDIO_EFFECT_COUNT, 1);
    return s_archive.Write(FILE_ID, pack);
}

bool Locate() {
    const void* record = ContentContext()->FindByDataId(MS::CONTENT_TYPE_MAP_LAYER, LAYER);
    uint8_t* bytes = record ? ContentArenaRange(ContentArenaOffsetOf(record), MS::LAYER_BYTES) : nullptr;
    if (!bytes)
        return false;
    s_lists = bytes + MS::LAYER_PROP_EFFECTS;
    s_areaOffset = BytesLoadLe32(s_lists);  // the prop effects lie in the area
    s_area = ContentArenaRange(s_areaOffset, 1);
    // The area begins before its effects: the blueprints come first.
    const uint32_t blueprints = 6 * MS::BLUEPRINT_BYTES + 2 * MS::BLEND_ENTRY_BYTES + MS::BLEND_BYTES;
    if (!s_area || s_areaOffset < blueprints)
        return false;
    s_areaOffset -= blueprints;
    s_area = ContentArenaRange(s_areaOffset, AREA_BYTES);
    if (!s_area)
        return false;
    std::memcpy(s_saved, s_lists, LISTS_BYTES);
    std::memcpy(s_saved + LISTS_BYTES, s_area, AREA_BYTES);
    return true;
}

// A slot word of the input names a place in the area by AREA_BYTES + its
// offset there; any other word goes in as it is (a raw offset the reader
// bounds, a type, a count, a number).
uint32_t SlotWord(uint32_t offset) { return offset - s_areaOffset + AREA_BYTES; }
uint32_t ContentWord(uint32_t word) {
    return word >= AREA_BYTES && word < 2 * AREA_BYTES ? s_areaOffset + word - AREA_BYTES : word;
}

void Apply(const uint8_t* head) {
    for (uint32_t at = 0; at + 4 <= LISTS_BYTES; at += 4)
        BytesStoreLe32(s_lists + at, ContentWord(BytesLoadLe32(head + at)));
    for (uint32_t at = 0; at + 4 <= AREA_BYTES; at += 4)
        BytesStoreLe32(s_area + at, ContentWord(BytesLoadLe32(head + LISTS_BYTES + at)));
}

void MakeSeeds(CFuzzSeeds& seeds) {
    FuzzBytes loaded(HEAD_BYTES);
    for (uint32_t at = 0; at + 4 <= HEAD_BYTES; at += 4) {
        const uint32_t word = BytesLoadLe32(s_saved + at);
        const bool inArea = word >= s_areaOffset && word < s_areaOffset + AREA_BYTES;
        BytesStoreLe32(loaded.data() + at, inArea ? SlotWord(word) : word);
    }
    seeds.Add(loaded);
    FuzzBytes looped = loaded;  // the sum's parts are the sum itself
    const uint32_t sum = 2 * MS::BLUEPRINT_BYTES;
    BytesStoreLe32(looped.data() + LISTS_BYTES + sum + 4, AREA_BYTES + sum);
    BytesStoreLe32(looped.data() + LISTS_BYTES + sum + 8, AREA_BYTES + sum);
    seeds.Add(looped);
    FuzzBytes wide = loaded;  // more effects than the area holds
    BytesStoreLe32(wide.data() + 4, 200);
    seeds.Add(wide);
}

class CNoHall final : public MapLayerCommon::IGuildHallValues {
public:
    bool InGuildHall() override { return inHall; }
    bool GetHallValues(uint32_t* counter, uint32_t* capacity) override {
        *counter = 3;
        *capacity = 7;
        return true;
    }
    bool inHall = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    TextStartup();
    ContentStartup();
    s_context = PropContextCreate(0);
    PropContextSet(s_context);
    char folder[] = "/tmp/vl-layerfuzz-XXXXXX";
    if (!mkdtemp(folder) || !s_archive.Open((s_folder = folder) + "/Layer.dat") || !WritePack() ||
        !CTestContentArchive::Load(FILE_ID) || !Locate())
        std::abort();
    std::atexit([] {
        MapLayerContentClear();
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
        s_archive.Close();
        unlink((s_folder + "/Layer.dat").c_str());
        rmdir(s_folder.c_str());
    });
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD_BYTES)
        return 0;
    Apply(data);
    MapLayerContentClear();
    if (const Layer* layer = MapLayerContentFind(LAYER)) {
        CCountingProps props;
        CNoHall hall;
        hall.inHall = size > HEAD_BYTES && (data[HEAD_BYTES] & 1);
        {
            CPropEffectManager manager(&props, &hall);
            const uint64_t ids[] = {1, 2};
            for (unsigned e = 0; e < layer->propCount; ++e)
                if (layer->props[e].type == MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND && layer->props[e].blend)
                    manager.StartBlend(ids, 2, layer->props[e].blend);
            manager.Advance(0.1f);
            for (uint32_t type = 0; type < MapLayerCommon::MAP_LAYER_EFFECT_EVALUATOR_TYPES; ++type)
                manager.Overrides().SetOverride(type, size > HEAD_BYTES + 1 ? data[HEAD_BYTES + 1] - 100.0f : 2.0f);
            manager.Advance(0.1f);
            manager.Overrides().ClearOverride(MapLayerCommon::MAP_LAYER_EFFECT_EVALUATOR_TYPES);
            manager.Advance(0.1f);
            manager.Reset();
        }
        if (props.running != 0)
            std::abort();  // an animation outlived its group
    }
    MapLayerContentClear();
    std::memcpy(s_lists, s_saved, LISTS_BYTES);
    std::memcpy(s_area, s_saved + LISTS_BYTES, AREA_BYTES);
    return 0;
}
