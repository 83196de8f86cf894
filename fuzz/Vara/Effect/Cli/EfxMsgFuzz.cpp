// Arbitrary runs of the effect messages (575-577) through the world
// dispatcher against effect records of every kind this client plays (a
// compound that names itself among them), with frames advanced between the
// halves: every tracked id names a live effect that holds it, the effects
// stay few, and a clear leaves none.

#include <cstdlib>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxMsg.h"
#include "Vara/Effect/Cli/EfxRecordWrite.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using namespace EffectClient;

constexpr uint32_t PACK_FILE_ID = 7320;

WldFuzz::CFamily s_family;

// Builds a pack of seven small effects, writes it to the default archive and loads it back through
// the path made from its file id. The seeds and the inputs name these effects by the ids 1 to 7
// given here.
void WriteContent() {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    const uint32_t ns = pack.AddNamespace(u"Effects", 0, CONTENT_NO_OFFSET);
    EfxModelDesc model;
    model.file = u"Effects/Spark.model";
    model.animation = 0x51;
    EfxWriteRecord(&pack, ns, {1, u"Effects.Spark", EFFECT_DEF_TYPE_MODEL, 0, 1, 0, EfxWriteModel(&pack, model)});
    EfxAudioDesc audio;
    audio.script = u"Sounds/Hum.script";
    audio.mode = 2;
    EfxWriteRecord(&pack, ns, {2, u"Effects.Hum", EFFECT_DEF_TYPE_AUDIO, 0, 0, 3, EfxWriteAudio(&pack, audio)});
    // The list 1, 2, 3 includes this record's own id, so starting it asks for itself again. If
    // that were not stopped, the effect count would run past the limit in Check.
    EfxWriteRecord(&pack, ns, {3, u"Effects.Burst", EFFECT_DEF_TYPE_COMPOUND, 0, 0, 0,
                               EfxWriteCompound(&pack, {1, 2, 3}, {})});
    // Spawns effect 1 at a short interval, which makes the time steps in the test bring in many
    // new effects.
    EfxSpawnerDesc spawner;
    spawner.intervalMs = 10;
    spawner.spawned = 1;
    spawner.offsetMax[0] = 50;
    EfxWriteRecord(&pack, ns, {4, u"Effects.Rain", EFFECT_DEF_TYPE_SPAWNER, 0, 0, 0, EfxWriteSpawner(&pack, spawner)});
    // One of the entries here is the spawner, 4, so a choice can lead on to further spawning.
    EfxWriteRecord(&pack, ns, {5, u"Effects.Choice", EFFECT_DEF_TYPE_COMPOUND_SELECT, 0, 0, 0,
                               EfxWriteCompound(&pack, {1}, {2, 4})});
    // A record without a kind's data, and one of a type this client has no kind for.
    EfxWriteRecord(&pack, ns, {6, u"Effects.Bare", EFFECT_DEF_TYPE_MODEL, 0, 0, 0, 0});
    EfxWriteRecord(&pack, ns, {7, u"Effects.Odd", 77, 0, 0, 0, 0});
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    FileGetDefaultArchive()->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    // The write is flushed before the load below asks for the same file by path.
    FileGetDefaultArchive()->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

// Compares the effect list with both lookups. Each effect must be found by its serial, and each
// tracked id must lead back to the effect that carries it, so two effects cannot share an id. With
// the totals equal as well, no tracked entry can be left over from an effect that has gone.
void Check(CContext* effects) {
    unsigned tracked = 0;
    for (CEffect* e = effects->FirstEffect(); e; e = effects->NextEffect(e)) {
        if (effects->FindEffect(e->GetSerial()) != e)
            std::abort();
        if (const uint32_t id = e->GetTrackedId()) {
            ++tracked;
            if (effects->GetTrackedEffect(id) != e)
                std::abort();
        }
    }
    if (tracked != effects->GetTrackedCount() || effects->GetEffectCount() > 4096)
        std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // 576: def, flags, agent (2), duration, tracked, heading?, angles?, x y z, section
    const FuzzBytes burst = {3, 1, 5, 0, 0x90, 0x03, 7, 1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0x48, 0x43, 0, 0, 0x20, 0x41, 0, 0, 0, 0, 2};
    // The duration is packed seven bits a byte, low bits first: 90 03 above is 16 + 3 x 128 = 400,
    // and FF FF FF FF 0F here is the largest 32-bit value. The bytes 00 00 C0 7F are a NaN.
    const FuzzBytes rain = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 8, 0, 1, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const FuzzBytes choice = {5, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F};
    // The burst is started twice under tracked id 7, so the second start meets an id already in
    // use. The two 575 steps then stop ids 7 and 8.
    seeds.Add(WldFuzz::Concat({Step(f.Selector(576), burst), Step(f.Selector(576), rain),
                               Step(f.Selector(576), choice), Step(f.Selector(576), burst),
                               Step(f.Selector(575), {7, 0}), Step(f.Selector(575), {8, 1}),
                               Step(f.Selector(577), {2, 3, 0, 4, 0})}));
}

void StartEffects() {
    WldFuzz::StartContent();
    MissionCliSetRejoinStore(WldFuzz::ArchiveWithMaps(), 1);
    MsgStartup();
    WldContextsStartup();
    WldMsgsStartup();
    EffectClientStartup();
    EfxMsgStartup();
    // Only ids with a registered message go into the family, and all three must be there, or
    // inputs would quietly exercise fewer messages than intended.
    for (uint32_t id = EFFECT_MSG_STOP; id <= EFFECT_MSG_AGENTS; ++id)
        if (WldMsgGetDef(id))
            s_family.ids[s_family.count++] = static_cast<uint16_t>(id);
    if (s_family.count != 3)
        std::abort();
    // Exit handlers run in reverse order, so GcTransDestroyAll runs before MsgChannelDestroyAll.
    std::atexit(MsgChannelDestroyAll);
    std::atexit(GcTransDestroyAll);
    WldFuzz::PropContextForProcess();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartEffects();
    if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
        RandomStartup();
    WriteContent();
    if (!EffectClientContextGet())
        std::abort();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* effects = EffectClientContextGet();
    // The cut falls at the middle byte wherever that is, so it may split a step; each half is then
    // run as a sequence of its own.
    const size_t half = size / 2;
    WldFuzz::RunFamily(s_family, data, half);
    Check(effects);
    for (int frame = 0; frame < 4; ++frame)
        effects->Update(0.05f);
    Check(effects);
    WldFuzz::RunFamily(s_family, data + half, size - half);
    // One enormous step runs out finite durations at once, and a spawner catching up on it must
    // still keep the count within Check's limit.
    effects->Update(1e9f);
    Check(effects);
    // The context is shared by all inputs in the process, so it is emptied here for the next one
    // to start from nothing.
    effects->Clear();
    if (effects->GetEffectCount() || effects->GetTrackedCount())
        std::abort();
    return 0;
}
