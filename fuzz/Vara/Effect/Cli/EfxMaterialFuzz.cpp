// Arbitrary material records: the input is the record's data in the
// content arena (its slots name anything in the input, or past it), read by
// the material kind's reader, then played as an effect on a model of three
// named slots (one locked) for a few frames, stopped and detached: the
// lists read stay within their bounds, every slot the effect replaced is
// given back, and nothing is left owned.

#include <cstdlib>
#include <cstring>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxKinds.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "fuzz/FuzzSeeds.h"

namespace {

using namespace EffectClient;

constexpr uint32_t SLOTS = 3;
// The low bit is set in all three tokens, so GetMaterialFileForToken finds a file for each slot of
// this model and returns null for even tokens from the input.
constexpr uint64_t TOKENS[SLOTS] = {0x41524D53, 0x424F4459, 0x48454C4D};

// Stands in for a model and keeps the books the final checks read. It lives on the stack, so
// Release only counts and never deletes; the count starts at 1 for the fuzzer's own hold and must
// be back at 1 at the end.
class CSlotModel final : public AgentView::IAvModel {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool IsLoaded() override { return true; }
    void SetHidden(bool) override {}
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override {}
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float*, float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0; }
    uint32_t GetMaterialSlotCount() override { return SLOTS; }
    // Asking about a slot past the end is tolerated and answers 0, whereas replacing, restoring or
    // setting a constant on one aborts.
    uint64_t GetMaterialSlotToken(uint32_t slot) override { return slot < SLOTS ? TOKENS[slot] : 0; }
    uint32_t GetMaterialSlotLock(uint32_t slot) override { return slot == 2; }
    bool ReplaceSlotMaterial(uint32_t slot, const char16_t*, const char16_t*, const char16_t*) override {
        return Replace(slot);
    }
    bool ReplaceSlotMaterialTextures(uint32_t slot, const char16_t*, uint32_t count, const uint64_t*,
                                     const char16_t* const*) override {
        if (count > EFFECT_MATERIAL_TEXTURES)
            std::abort();
        return Replace(slot);
    }
    const char16_t* GetMaterialFileForToken(uint64_t token) override { return token & 1 ? u"Stone.mat" : nullptr; }
    void RestoreSlotMaterial(uint32_t slot) override {
        if (slot >= SLOTS)
            std::abort();
        replaced[slot] = false;
    }
    void SetSlotShaderConstant(uint32_t slot, uint32_t, const float[4]) override {
        if (slot >= SLOTS)
            std::abort();
    }
    bool Replace(uint32_t slot) {
        if (slot >= SLOTS)
            std::abort();
        replaced[slot] = true;
        return true;
    }
    int refs = 1;
    bool replaced[SLOTS] = {};
};

class CHost final : public IEffectHost {
public:
    // The body runs before the members are destroyed, so the list is still usable while those
    // registered on it are told.
    ~CHost() { list.NotifyDestroyed(); }
    void AddEffectNotify(IEffectHostNotify* n) override { list.Add(n); }
    void RemoveEffectNotify(IEffectHostNotify* n) override { list.Remove(n); }
    // The pointer is handed out without adding a reference, so each AddRef counted by the model
    // comes from whoever keeps it.
    AgentView::IAvModel* GetHostModel() override { return model; }
    CEffectHostList list;
    AgentView::IAvModel* model = nullptr;
};

void Put(FuzzBytes* bytes, uint32_t at, uint32_t value) {
    // Growing fills the gap with zeros, so the seeds only write the fields that are not zero, and
    // entries placed after the record extend the buffer as needed.
    if (bytes->size() < at + 4)
        bytes->resize(at + 4);
    std::memcpy(bytes->data() + at, &value, 4);
}

// The seeds' slots are arena offsets: the input lands at the arena's first
// allocation, 8 (offset 0 is never handed out).
constexpr uint32_t BASE = 8;

void MakeSeeds(CFuzzSeeds& seeds) {
    // The file form with one operation (an include list, a texture and a
    // parameter with a track) and a colour form with a blender.
    FuzzBytes file(EFFECT_MATERIAL_BYTES, 0);
    Put(&file, 12, 1000);
    Put(&file, 20, EFFECT_MATERIAL_MODE_FILE);
    Put(&file, 52, 1);
    // Slots hold arena offsets, not input offsets: BASE + 80 is 88, and as the input starts at 8
    // that names input byte 80, where the operation is laid out. The count sits in the word before
    // the slot.
    Put(&file, 56, BASE + 80);
    const uint32_t op = 80;
    Put(&file, op + 12, 1);
    Put(&file, op + 16, BASE + 200);
    Put(&file, op + 20, 1);
    Put(&file, op + 24, BASE + 220);
    Put(&file, op + 28, 1);
    Put(&file, op + 40, 1);
    Put(&file, op + 44, BASE + 240);
    Put(&file, 200, 0x44494646);
    Put(&file, 220, static_cast<uint32_t>(TOKENS[0]));
    Put(&file, 240, 0x50554C53);
    Put(&file, 248, 2);
    Put(&file, 252, BASE + 260);
    // The track's keys start at byte 260 and begin with zeros; 0x3F800000 is the bit pattern of
    // 1.0f.
    Put(&file, 260 + 20, 500);
    Put(&file, 260 + 24, 0x3F800000);
    seeds.Add(file);
    FuzzBytes blend(EFFECT_MATERIAL_BYTES, 0);
    Put(&blend, 12, 1000);
    Put(&blend, 20, 6);
    // The operation count at 52 stays 0 here, so this seed gets its content through the blender
    // count and slot instead. The word 0x3F000000 further down is 0.5f.
    Put(&blend, 60, 2);
    Put(&blend, 64, BASE + 80);
    Put(&blend, 80 + 8, 1);
    Put(&blend, 80 + 20, 1);
    Put(&blend, 80 + 24, BASE + 160);
    Put(&blend, 80 + 28, 6);
    Put(&blend, 160 + 4, 0x3F000000);
    seeds.Add(blend);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!ContentArenaStartup())
        std::abort();
    // The random generator is started only when the default context has none yet.
    if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
        RandomStartup();
    EffectKindsRegister();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    // Emptying the arena makes the next allocation land at BASE again, which the seeds' slots rely
    // on. It also drops the previous input's records, so nothing read from them may be kept
    // between inputs.
    ContentArenaReset();
    // The reader is given a full record's range, so an input shorter than the record still gets
    // that much room.
    const uint32_t at = ContentArenaAlloc(size < EFFECT_MATERIAL_BYTES ? EFFECT_MATERIAL_BYTES : size);
    if (!at)
        std::abort();
    std::memcpy(ContentArenaRange(at, static_cast<uint32_t>(size)), data, size);
    CContext context;
    const auto* read = static_cast<const EffectMaterialData*>(
        EffectKindGet(EFFECT_DEF_TYPE_MATERIAL).read(context.Defs(), ContentArenaRange(at, EFFECT_MATERIAL_BYTES)));
    // The reader must produce a result for any bytes: bad slots and counts have to be cut down,
    // not refused.
    if (!read)
        std::abort();
    // The counts come from raw words. They are checked against the fixed capacities before the
    // loops below use them to index the arrays.
    if (read->replacementCount > EFFECT_MATERIAL_REPLACEMENTS || read->operationCount > EFFECT_MATERIAL_OPERATIONS ||
        read->blenderCount > EFFECT_MATERIAL_BLENDERS)
        std::abort();
    for (uint32_t i = 0; i < read->operationCount; ++i) {
        const EffectMaterialOperation& op = read->operations[i];
        if (op.textureCount > EFFECT_MATERIAL_TEXTURES || op.paramCount > EFFECT_MATERIAL_PARAMS ||
            op.filter.includeCount > EFFECT_MATERIAL_FILTER_TOKENS ||
            op.filter.excludeCount > EFFECT_MATERIAL_FILTER_TOKENS)
            std::abort();
        // The parameter count has just been checked, so this loop stays inside the array while it
        // looks at each track.
        for (uint32_t p = 0; p < op.paramCount; ++p)
            if (op.params[p].track.count > EFFECT_MATERIAL_KEYS)
                std::abort();
    }
    EffectDef def;
    def.name = u"Fuzzed";
    def.type = EFFECT_DEF_TYPE_MATERIAL;
    def.typeData = read;
    // Declared outside the block so that it outlives the host and the effect, and its counters can
    // be read once both are gone.
    CSlotModel model;
    {
        CHost host;
        host.model = &model;
        CEffect* effect = context.CreateEffect(context.Defs().Add(def), 0, 0, 0, 0, 0, 1.0f, 0);
        if (!effect)
            std::abort();
        effect->AttachToHost(&host, EffectAttach{}, 0);
        const CEffectRef held(effect);  // its own time may end it first
        for (int frame = 0; frame < 4; ++frame)
            context.Update(0.3f);
        // The reference gives null if the effect ended during the frames above, so only a live
        // effect is stopped.
        if (CEffect* still = held.Get())
            context.StopEffect(still, false);
        // The stop is followed by more frames, another 4 x 0.3 = 1.2 of time, so an effect that
        // takes a while to end is run through that stage too.
        for (int frame = 0; frame < 4; ++frame)
            context.Update(0.3f);
        // Clearing comes before the host is destroyed, and the checks below then cover every way
        // an effect can end: by its own time, by the stop or by this call.
        context.Clear();
    }
    for (bool replaced : model.replaced)
        if (replaced)
            std::abort();
    if (model.refs != 1)
        std::abort();
    return 0;
}
