#pragma once
// The effect records of the content: one or more of each kind the effect
// layer plays, over vl2-mapgen's models and audio script. vl2-datagen's
// first pack and the content server's game set carry them.

#include <cstdint>

#include "Services/File3/FileId.h"
#include "Services/Token/Token.h"
#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxDef.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Effect/Cli/EfxRecordWrite.h"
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
constexpr unsigned DATAGEN_EFFECT_TUMBLE = 59;     // a model: the rock, tumbling for its animation's length

// vl2-mapgen's rock and milestone models (MapGenPropArt.h).
constexpr uint32_t DATAGEN_ROCK_MODEL = 291030;
constexpr uint32_t DATAGEN_MILESTONE_MODEL = 291031;
constexpr uint32_t DATAGEN_STREAK_MODEL = 291035;  // a streak named "Root" (MapGenStreakModelFile)
constexpr uint32_t DATAGEN_PICTURE_MODEL = 291036; // a stone that shows the atlas picture (MapGenPictureModelFile)

struct DataGenFileName {
    explicit DataGenFileName(uint32_t id) { FileConvertIdToPath(id, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};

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
    EfxWriteRecord(pack, ns, {DATAGEN_EFFECT_FLUSH, u"Effects.Flush", EFFECT_DEF_TYPE_MATERIAL, 0, 0, 0, flush});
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
}
