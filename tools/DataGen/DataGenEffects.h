#pragma once
// The effect records of the content: one or more of each kind the effect
// layer plays, over vl2-mapgen's models and audio script. vl2-datagen's
// first pack and the content server's game set carry them.

#include <cstdint>

#include "Services/File3/FileId.h"
#include "Services/Token/Token.h"
#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxDecal.h"
#include "Vara/Effect/Cli/EfxDef.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Effect/Cli/EfxPostProc.h"
#include "Vara/Effect/Cli/EfxRecordWrite.h"
#include "Vara/Effect/Cli/EfxShake.h"
#include "Vara/Effect/Cli/EfxSpring.h"
#include "tools/MapGen/MapGenAudioDefs.h"

constexpr unsigned DATAGEN_EFFECT_SPARK = 40;      // a model: the rock, small
constexpr unsigned DATAGEN_EFFECT_HUM = 41;        // a keyed sound
constexpr unsigned DATAGEN_EFFECT_BURST = 42;      // a compound of tumble and hum
constexpr unsigned DATAGEN_EFFECT_RAIN = 43;       // a spawner of sparks
constexpr unsigned DATAGEN_EFFECT_CHOICE = 44;     // a selecting compound: spark or hum
constexpr unsigned DATAGEN_EFFECT_MILESTONE = 45;  // a model: the milestone, on a bone
constexpr unsigned DATAGEN_EFFECT_GROUND = 46;     // the ground skill's: burst and rain
constexpr unsigned DATAGEN_EFFECT_FLUSH = 47;      // a material: red blended into the host's colour
constexpr unsigned DATAGEN_EFFECT_PORTRAIT = 48;   // a model that renders its host into the atlas
constexpr unsigned DATAGEN_EFFECT_TETHER = 49;     // a beam from one agent's model to another's
constexpr unsigned DATAGEN_EFFECT_STREAK = 50;     // a streak trailing after an agent's right arm, with a hum
constexpr unsigned DATAGEN_EFFECT_HIT_TINT = 51;   // a red screen tint on the controlled character's hit
constexpr unsigned DATAGEN_EFFECT_SHAKE = 52;      // a camera shake near a big impact
constexpr unsigned DATAGEN_EFFECT_SPRING = 53;     // a camera push away from it
constexpr unsigned DATAGEN_EFFECT_IMPACT = 54;     // a compound: the shake with its spring
constexpr unsigned DATAGEN_EFFECT_SCORCH = 55;     // a scorch mark on the ground under an area skill
constexpr unsigned DATAGEN_EFFECT_TUMBLE = 59;     // a model: the rock, tumbling for its animation's length
constexpr unsigned DATAGEN_EFFECT_DAZE = 60;       // a material: a stunned character's yellow daze
// The GUID a character's stun of kind 0 finds its effect by.
constexpr char DATAGEN_STUN_EFFECT_GUID[] = "223B825A-147C-4249-A60B-C0AEB1B901DF";

// vl2-mapgen's rock and milestone models (MapGenPropArt.h).
constexpr uint32_t DATAGEN_ROCK_MODEL = 291030;
constexpr uint32_t DATAGEN_MILESTONE_MODEL = 291031;
constexpr uint32_t DATAGEN_STREAK_MODEL = 291035;  // a streak named "Root" (MapGenStreakModelFile)
constexpr uint32_t DATAGEN_PICTURE_MODEL = 291036; // a stone that shows the atlas picture (MapGenPictureModelFile)
// vl2-mapgen's scorch mark texture (MapGenArt.h), which the map's decals
// show too.
constexpr uint32_t DATAGEN_SCORCH_TEXTURE = 291076;
// The decal material value of the scorch effect's decals.
constexpr int32_t DATAGEN_SCORCH_DECAL_KEY = 0x45460001;

struct DataGenFileName {
    explicit DataGenFileName(uint32_t id) { FileConvertIdToPath(id, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};

// The records that act on the screen, the camera and the ground: the
// kinds' data written word by word in the layouts of their headers.
inline void DataGenFillScreenEffectRecords(CContentPackBuilder* pack, uint32_t ns) {
    using namespace EffectClient;
    const auto f = [](float v) { return CContentPackBuilder::FloatWord(v); };
    // A hit on the controlled character reds the screen: in over 200 ms,
    // held for 1.2 s, gone over 400 ms.
    const uint32_t tint = pack->AddBytes(EFFECT_POST_PROC_BYTES);
    pack->SetU32(tint + 0, 200);
    pack->SetU32(tint + 4, 400);
    pack->SetU32(tint + 8, 1200);
    pack->SetU32(tint + 20, f(0.2f));
    pack->SetU32(tint + 28, f(0.8f));
    pack->SetU32(tint + 32, 0x000000E0u);  // colour 1: red
    pack->SetU32(tint + 36, 0x00000090u);  // colour 2: a darker red
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_HIT_TINT, u"Effects.HitTint", EFFECT_DEF_TYPE_POST_PROC, 0, 0, 0, tint});
    // A big impact shakes the camera within 1500 units: up to 16 over
    // 100 ms, settling at 6 over 200 ms, held 600 ms, gone over 400 ms.
    const uint32_t shake = pack->AddBytes(EFFECT_SHAKE_BYTES);
    pack->SetU32(shake + 4, 1500);
    pack->SetU32(shake + 8, f(16.0f));
    pack->SetU32(shake + 12, f(6.0f));
    pack->SetU32(shake + 20, 100);
    pack->SetU32(shake + 24, 200);
    pack->SetU32(shake + 28, 600);
    pack->SetU32(shake + 32, 400);
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_SHAKE, u"Effects.ImpactShake", EFFECT_DEF_TYPE_SHAKE, 0, 0, 0, shake});
    // ... and pushes it once, in a random direction, weaker further away.
    const uint32_t spring = pack->AddBytes(EFFECT_SPRING_BYTES);
    pack->SetU32(spring + 0, f(5.0f));  // damping
    pack->SetU32(spring + 12, EFFECT_SPRING_FLAG_RANDOM | EFFECT_SPRING_FLAG_FALLOFF);
    pack->SetU32(spring + 16, f(40.0f));
    pack->SetU32(spring + 20, f(1500.0f));
    pack->SetU32(spring + 24, f(60.0f));  // stiffness
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_SPRING, u"Effects.ImpactSpring", EFFECT_DEF_TYPE_SPRING, 0, 0, 0, spring});
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_IMPACT, u"Effects.Impact", EFFECT_DEF_TYPE_COMPOUND, 0, 0, 0,
                              EfxWriteCompound(pack, {DATAGEN_EFFECT_SHAKE, DATAGEN_EFFECT_SPRING}, {})});
    // The scorch an area skill leaves on the ground for 8 s: the map's
    // scorch texture projected down (+z) through a box of 150 x 150 x 300.
    static const DataGenFileName scorchTexture(DATAGEN_SCORCH_TEXTURE);
    const uint32_t decal = pack->AddBytes(EFFECT_DECAL_BYTES);
    pack->SetU32(decal + 0, 1);
    pack->SetTextSlot(decal + 4, scorchTexture.text);
    pack->SetU32(decal + 20, f(150.0f));
    pack->SetU32(decal + 24, f(150.0f));
    pack->SetU32(decal + 28, f(300.0f));
    pack->SetU32(decal + 32, static_cast<uint32_t>(DATAGEN_SCORCH_DECAL_KEY));
    pack->SetU32(decal + 44, f(1.0f));
    pack->SetU32(decal + 56, 8000);
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_SCORCH, u"Effects.Scorch", EFFECT_DEF_TYPE_DECAL, 0, 0, 0, decal});
}

inline void DataGenFillEffects(CContentPackBuilder* pack, uint32_t ns) {
    using namespace EffectClient;
    const DataGenFileName rock(DATAGEN_ROCK_MODEL), milestone(DATAGEN_MILESTONE_MODEL),
        streakModel(DATAGEN_STREAK_MODEL), picture(DATAGEN_PICTURE_MODEL), script(MAPGEN_MAP_AUDIO_SCRIPT_ID);
    EfxModelDesc spark;
    spark.file = rock.text;
    spark.scale = 1.5f;
    spark.randomMin = 0.8f;
    spark.randomMax = 1.2f;
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_SPARK, u"Effects.Spark", EFFECT_DEF_TYPE_MODEL, 0, 1, 0,
                              EfxWriteModel(pack, spark)});
    EfxAudioDesc hum;
    hum.script = script.text;
    hum.mode = EFFECT_AUDIO_MODE_KEYED;
    hum.radius = 60.0f;
    hum.properties = {{0x4855'4D00ull, 0.5f}};
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_HUM, u"Effects.Hum", EFFECT_DEF_TYPE_AUDIO, 0, 0, 7,
                              EfxWriteAudio(pack, hum)});
    // The burst is made for "its own" length, which a model effect takes
    // from the animation it plays: the tumbling rock plays the rock model's
    // "spin" (1.5 s), so a hit shows for that long. The spark plays none
    // and, made for its own length, would end at once.
    EfxModelDesc tumble;
    tumble.file = rock.text;
    tumble.animation = Token64("spin").Bits();
    tumble.scale = 1.2f;
    tumble.randomMin = 0.8f;
    tumble.randomMax = 1.2f;
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_TUMBLE, u"Effects.Tumble", EFFECT_DEF_TYPE_MODEL, 0, 1, 0,
                              EfxWriteModel(pack, tumble)});
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_BURST, u"Effects.Burst", EFFECT_DEF_TYPE_COMPOUND, 0, 0, 0,
                              EfxWriteCompound(pack, {DATAGEN_EFFECT_TUMBLE, DATAGEN_EFFECT_HUM}, {})});
    EfxSpawnerDesc rain;
    rain.intervalMs = 250;
    rain.spawned = DATAGEN_EFFECT_SPARK;
    rain.offsetMin[0] = rain.offsetMin[1] = -60;
    rain.offsetMax[0] = rain.offsetMax[1] = 60;
    rain.turnMax = 360;
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_RAIN, u"Effects.Rain", EFFECT_DEF_TYPE_SPAWNER, 0, 0, 0,
                              EfxWriteSpawner(pack, rain)});
    EfxWriteRecord(pack, ns,
                   {DATAGEN_EFFECT_CHOICE, u"Effects.Choice", EFFECT_DEF_TYPE_COMPOUND_SELECT, 0, 0, 0,
                    EfxWriteCompound(pack, {DATAGEN_EFFECT_SPARK}, {DATAGEN_EFFECT_HUM})});
    EfxModelDesc stone;
    stone.file = milestone.text;
    stone.scale = 0.2f;
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_MILESTONE, u"Effects.Milestone", EFFECT_DEF_TYPE_MODEL, 0, 1, 0,
                              EfxWriteModel(pack, stone)});
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_GROUND, u"Effects.Ground", EFFECT_DEF_TYPE_COMPOUND, 0, 0, 0,
                              EfxWriteCompound(pack, {DATAGEN_EFFECT_BURST, DATAGEN_EFFECT_RAIN}, {})});
    // A hit's flush: red into the host's colour over 150 ms, 1.5 s, gone
    // over 300 ms.
    const uint32_t flush = pack->AddBytes(EFFECT_MATERIAL_BYTES);
    pack->SetU32(flush + 0, 150);
    pack->SetU32(flush + 4, 300);
    pack->SetU32(flush + 12, 1500);
    pack->SetU32(flush + 24, 0xFF3030FFu);
    pack->SetU32(flush + 28, 1);
    pack->SetU32(flush + 32, 0x3F800000u);  // blend 1 (none) at weight 0, 0 (all) at full weight
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_FLUSH, u"Effects.Flush", EFFECT_DEF_TYPE_MATERIAL, 0, 0, 0, flush});
    // A stunned character's daze: yellow blended into its colour over
    // 150 ms, held while the stun lasts (its end stops it), gone over 300 ms.
    const uint32_t daze = pack->AddBytes(EFFECT_MATERIAL_BYTES);
    pack->SetU32(daze + 0, 150);
    pack->SetU32(daze + 4, 300);
    pack->SetU32(daze + 12, 60000);
    pack->SetU32(daze + 24, 0xFF20D8FFu);  // bytes R, G, B, A: FF D8 20 FF
    pack->SetU32(daze + 28, 1);
    pack->SetU32(daze + 32, 0x3F800000u);
    EfxRecordDesc dazeRecord{DATAGEN_EFFECT_DAZE, u"Effects.Daze", EFFECT_DEF_TYPE_MATERIAL, 0, 0, 0, daze};
    dazeRecord.guid = DATAGEN_STUN_EFFECT_GUID;
    EfxWriteRecord(pack, ns, dazeRecord);
    // The picture of its host, shown on a stone over the host's head,
    // where the camera behind a character sees it (at the feet the legs
    // and the ground hid it).
    EfxModelDesc portrait;
    portrait.file = picture.text;
    portrait.scale = 0.6f;
    portrait.attachPoint = Token64("Head").Bits();  // the characters' head bone
    // For the length of the stone's idle (2 s): without an animation it
    // would last its shortest, a frame.
    portrait.animation = Token64("idle").Bits();
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_PORTRAIT, u"Effects.Portrait", EFFECT_DEF_TYPE_MODEL,
                              EFFECT_DEF_FLAG_RENDER_TARGET, 1, 0, EfxWriteModel(pack, portrait)});
    // A beam between two agents: the milestone on the struck agent, its
    // root reaching the caster's, for the length of its spin.
    EfxModelDesc tether;
    tether.file = milestone.text;
    tether.scale = 1.5f;
    tether.animation = Token64("spin").Bits();
    tether.bones = {Token64("Root").Bits()};  // the milestone's root bone
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_TETHER, u"Effects.Tether", EFFECT_DEF_TYPE_FLUX, 0, 1, 0,
                              EfxWriteModel(pack, tether)});
    // A streak after the right hand and forearm of the agent it is set on,
    // for the length of its model's spin; its model plays the map's script,
    // as the agent that set it off sounds.
    EfxModelDesc streak;
    streak.file = streakModel.text;
    streak.animation = Token64("spin").Bits();
    streak.link = Token64("Root").Bits();  // the streak's name in its model
    streak.bones = {Token64("Hand_R").Bits(), Token64("Forearm_R").Bits()};
    streak.sound = script.text;
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_STREAK, u"Effects.Streak", EFFECT_DEF_TYPE_STREAK, 0, 1, 0,
                              EfxWriteModel(pack, streak)});

    DataGenFillScreenEffectRecords(pack, ns);
}
