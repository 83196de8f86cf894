#pragma once
// vl2-mapgen's sounds of the world, beside the ambience and the settings of
// MapGenSounds.h, written into DIR/content one file per file id:
// - a fountain south of the square the play walks (the map's audio chunk
//   places it as a point source): a loop of rushing water, broad in its
//   band, so that a wall's low-pass takes much of it, fading over distance;
// - the wall that stands between the fountain and the square's north side:
//   a thin, tall obstacle of the collision chunk;
// - the characters' audio script, which their models name: a footstep
//   every 0.4 s while the character moves (a low knock), and a ping when a
//   skill hits it;
// - the music: the settings' playlist "theme", asked for by the settings'
//   music script, and a glade about the walk's start whose ambience plays
//   itself as the music "glade" while the player stands in it;
// - the music of vl2-cinegen's cinematic (MapGenCinemaMusic.h).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuScriptFunctions.h"
#include "Engine/Map/Audio/MapAudioRegion.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Services/Script/ScriptUtil.h"
#include "Vara/AgentView/AvCharSound.h"
#include "tests/Services/Script/ScriptTestCode.h"
#include "tools/AuDemo/AuDemo.h"
#include "tools/MapGen/MapGenCinemaMusic.h"
#include "tools/MapGen/MapGenGround.h"

constexpr uint32_t MAPGEN_FOUNTAIN_SCRIPT_ID = 291300;
constexpr uint32_t MAPGEN_FOUNTAIN_SOUND_ID = 291301;
constexpr uint32_t MAPGEN_CHARACTER_SCRIPT_ID = 291302;
constexpr uint32_t MAPGEN_FOOTSTEP_SOUND_ID = 291303;
constexpr uint32_t MAPGEN_SKILL_HIT_SOUND_ID = 291304;
constexpr uint32_t MAPGEN_MUSIC_SCRIPT_ID = 291305;
constexpr uint32_t MAPGEN_THEME_SOUND_ID = 291306;
constexpr uint32_t MAPGEN_GLADE_SCRIPT_ID = 291307;
constexpr uint32_t MAPGEN_GLADE_SOUND_ID = 291308;

// Where they stand (game units): the fountain, the wall's middle and half
// sizes (its foot a little in the ground), the glade's middle and radius.
constexpr float MAPGEN_FOUNTAIN_AT[2] = {150, 60};
constexpr float MAPGEN_WALL_AT[2] = {115, 180};
constexpr float MAPGEN_WALL_HALF[3] = {95, 6, 160};
constexpr float MAPGEN_GLADE_AT[2] = {0, 0};
constexpr float MAPGEN_GLADE_RADIUS = 90;
// The region ids of the chunk.
constexpr uint64_t MAPGEN_FOUNTAIN_REGION = 21;
constexpr uint64_t MAPGEN_GLADE_REGION = 22;

// The sound categories the settings carry (MapGenSounds.h).
constexpr Token64 MAPGEN_WORLD_CATEGORY{"world"};
constexpr Token64 MAPGEN_MUSIC_CATEGORY{"music"};
constexpr Token64 MAPGEN_THEME_PLAYLIST{"theme"};
constexpr Token64 MAPGEN_GLADE_PLAYLIST{"glade"};
constexpr Token64 MAPGEN_MUSIC_SCRIPT{"music"};

// Handler bytecode, built-ins called by name (arguments pushed last first).
class CMapGenCode : public TScriptTestCode<CMapGenCode> {
public:
    using TScriptTestCode<CMapGenCode>::Call;
    CMapGenCode& Call(const char16_t* name) {
        return TScriptTestCode<CMapGenCode>::Call(static_cast<uint16_t>(AuScriptFunctionIndex(name)));
    }
};

// ---- The sounds (interleaved stereo at 48 kHz) ----

// White noise, swelling four times a second: a rush of water from low to
// high, one channel (a source in one place, panned by where it is). Any
// quarter second of it holds one whole swell, so its level over a quarter
// second is the same wherever the quarter starts.
inline std::vector<float> MapGenFountainPcm() {
    const unsigned frames = 48000 * 2;
    constexpr unsigned SWELL = 48000 / 4;
    std::vector<float> pcm(frames);
    uint32_t seed = 0x9E3779B9u;
    for (unsigned i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        const float swell = 0.8f + 0.2f * std::sin(6.2831853f * static_cast<float>(i % SWELL) / SWELL);
        pcm[i] = 0.3f * swell * white;
    }
    return pcm;
}

// A soft, low knock: a step on earth (one channel).
inline std::vector<float> MapGenFootstepPcm() {
    const unsigned frames = 48000 * 3 / 20;
    std::vector<float> pcm(frames);
    for (unsigned i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / 48000.0f;
        pcm[i] = 0.5f * std::sin(6.2831853f * 70.0f * t) * std::exp(-30.0f * t);
    }
    return pcm;
}

// A bright ping at 1250 Hz, fading over a third of a second: the hit of a
// skill (one channel).
inline std::vector<float> MapGenSkillHitPcm() {
    const unsigned frames = 48000 * 2 / 5;
    std::vector<float> pcm(frames);
    for (unsigned i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / 48000.0f;
        const float rise = std::min(1.0f, t / 0.005f);
        pcm[i] = 0.4f * rise * std::sin(6.2831853f * 1250.0f * t) * std::exp(-9.0f * t);
    }
    return pcm;
}

// A melody of the notes (Hz) in turn, a quarter second each, every note
// rising and ending over 10 ms: no click between them (stereo).
inline std::vector<float> MapGenMelodyPcm(double seconds, const std::vector<double>& notes) {
    const unsigned frames = static_cast<unsigned>(seconds * 48000);
    const unsigned noteFrames = 12000, edge = 480;
    std::vector<float> pcm(static_cast<size_t>(frames) * 2);
    for (unsigned i = 0; i < frames; ++i) {
        const unsigned local = i % noteFrames;
        const double t = local / 48000.0;
        const double f = notes[(i / noteFrames) % notes.size()];
        const double ramp = std::min(1.0, std::min(local, noteFrames - 1 - local) / static_cast<double>(edge));
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<float>(0.3 * ramp * std::sin(6.283185307 * f * t) * std::exp(-4.0 * t));
    }
    return pcm;
}

// ---- The scripts ----

struct MapGenScriptParts {
    std::vector<FileNameData> files;
    std::vector<MetaSoundData> metaSounds;
    std::vector<std::vector<uint8_t>> code;
    std::vector<HandlerData> handlers;
    ScriptFileData record{};

    // A metasound of one file in a category; looping ones play for good.
    MetaSoundData& MetaSound(const char* name, const char16_t* file, Token64 category, bool loop) {
        FileNameData entry{};
        entry.fileName = file;
        entry.volume = entry.weight = 1.0f;
        files.push_back(entry);
        MetaSoundData m{};
        m.name = Token64(name);
        m.category = category;
        m.loopCount = 1;
        m.volume.value = 1.0f;
        m.pitch.value = 1.0f;
        if (loop) {
            m.flags = 0x1 | AU_METASOUND_LOOP_FOREVER;  // plays when the script starts
            m.loopMode = 1;
            m.fadeInTime = 0.3f;
        }
        metaSounds.push_back(m);
        return metaSounds.back();
    }
    void Handler(Token64 name, std::vector<uint8_t> bytes, uint32_t flags) {
        code.push_back(std::move(bytes));
        HandlerData h{};
        h.name = name;
        h.flags = flags;
        handlers.push_back(h);
    }
    std::vector<uint8_t> Write() {
        for (size_t i = 0; i < metaSounds.size(); ++i)
            metaSounds[i].fileName = {1, &files[i]};
        for (size_t i = 0; i < handlers.size(); ++i)
            handlers[i].byteCode = {static_cast<uint32_t>(code[i].size()), code[i].data()};
        // The file's arrays are sorted by name.
        const auto byName = [](const auto& a, const auto& b) { return Token64(a.name).Bits() < Token64(b.name).Bits(); };
        std::vector<size_t> order(metaSounds.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return byName(metaSounds[a], metaSounds[b]); });
        std::vector<MetaSoundData> sortedSounds;
        for (size_t i : order)
            sortedSounds.push_back(metaSounds[i]);
        std::sort(handlers.begin(), handlers.end(), byName);
        record.volume = 1.0f;
        record.metaSound = {static_cast<uint32_t>(sortedSounds.size()), sortedSounds.data()};
        record.handler = {static_cast<uint32_t>(handlers.size()), handlers.data()};
        return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SCRIPT, &record);
    }
};

inline std::vector<uint8_t> MapGenFountainScript(const char16_t* sound) {
    MapGenScriptParts parts;
    parts.MetaSound("fountain", sound, MAPGEN_WORLD_CATEGORY, true);
    return parts.Write();
}

// The characters' script: the handler "step" runs at the start and again
// every 0.4 s, a step each time the character sound's speed says it moves;
// the character sound's hit event plays the ping.
inline std::vector<uint8_t> MapGenCharacterScript(const char16_t* step, const char16_t* hit) {
    MapGenScriptParts parts;
    parts.MetaSound("footstep", step, MAPGEN_WORLD_CATEGORY, false);
    parts.MetaSound("skillhit", hit, MAPGEN_WORLD_CATEGORY, false);
    CMapGenCode code;
    code.Float(0.05f).Token(AgentView::AvSoundVar::RAW_SPEED).Call(u"GetScriptProperty").Op(SOP_LESS);
    const unsigned jump = code.Size();
    code.Jump(SOP_JUMP_IF_FALSE, 0).Token(Token64("footstep")).Call(u"PlayMetaSound");
    const uint16_t again = static_cast<uint16_t>(code.Size());
    code.Float(0.4f).Token(Token64("step")).Call(u"SetCue").Op(SOP_END);
    std::vector<uint8_t> bytes = code.Bytes();
    bytes[jump + 1] = static_cast<uint8_t>(again);
    bytes[jump + 2] = static_cast<uint8_t>(again >> 8);
    parts.Handler(Token64("step"), bytes, AU_HANDLER_RUN_AT_START);
    parts.Handler(AgentView::AvSoundVar::HIT_EVENT,
                  CMapGenCode().Token(Token64("skillhit")).Call(u"PlayMetaSound").Op(SOP_END).Bytes(), 0);
    return parts.Write();
}

// The settings' music script: it asks for the theme from the engine's start.
inline std::vector<uint8_t> MapGenMusicScript() {
    MapGenScriptParts parts;
    parts.record.musicCue = MAPGEN_THEME_PLAYLIST;
    parts.record.musicCuePriority = 5;
    return parts.Write();
}

// The glade's ambience: its melody, which it plays as the music "glade" of
// a higher priority than the theme's for as long as it plays.
inline std::vector<uint8_t> MapGenGladeScript(const char16_t* melody) {
    MapGenScriptParts parts;
    parts.MetaSound("glade", melody, MAPGEN_MUSIC_CATEGORY, true);
    parts.Handler(Token64("begin"),
                  CMapGenCode().Float(1.0f).Token(MAPGEN_GLADE_PLAYLIST).Call(u"PlayAsMusic").Op(SOP_END).Bytes(),
                  AU_HANDLER_RUN_AT_START);
    return parts.Write();
}

// ---- The map's part ----

// The fountain and the glade as regions of the audio chunk (day names).
inline void MapGenSoundRegions(const char16_t* fountain, const char16_t* glade, PackMapAudioRegion out[2]) {
    out[0] = {};
    out[0].regionType = MAP_AUDIO_POINT;
    out[0].filenameSourceDay = fountain;
    out[0].position[0] = MAPGEN_FOUNTAIN_AT[0];
    out[0].position[1] = MAPGEN_FOUNTAIN_AT[1];
    out[0].position[2] = MapGenGroundHeight(MAPGEN_FOUNTAIN_AT[0], MAPGEN_FOUNTAIN_AT[1]);
    out[0].fadeBand = 1;
    out[0].guid = MAPGEN_FOUNTAIN_REGION;
    out[1] = {};
    out[1].regionType = MAP_AUDIO_SPHERE_AMBIENT;
    out[1].filenameAmbientDay = glade;
    out[1].position[0] = MAPGEN_GLADE_AT[0];
    out[1].position[1] = MAPGEN_GLADE_AT[1];
    out[1].position[2] = MapGenGroundHeight(MAPGEN_GLADE_AT[0], MAPGEN_GLADE_AT[1]);
    out[1].radius = MAPGEN_GLADE_RADIUS;
    out[1].fadeBand = 40;
    out[1].guid = MAPGEN_GLADE_REGION;
}

// The wall's geometry for the collision chunk: a box in the kit's units
// (game / 32), its mesh and its one state, placed as an obstacle.
struct MapGenSoundWall {
    float vertices[8][3];
    uint16_t sides[24] = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    uint16_t caps[12] = {4, 5, 6, 4, 6, 7, 0, 2, 1, 0, 3, 2};
    uint32_t surfaces[12] = {};
    std::vector<PackMapCollisionV14> collisions;
    std::vector<PackMapCollideGeometryV13> geometries;
    std::vector<PackMapCollideAnimationV13> animations;
    std::vector<PackMapCollideModelObsV14> obstacles;
    uint32_t parts[2] = {};
    uint32_t states[1] = {};

    MapGenSoundWall() {
        for (unsigned v = 0; v < 8; ++v) {
            vertices[v][0] = ((v & 1) ^ ((v >> 1) & 1) ? 1.0f : -1.0f) * MAPGEN_WALL_HALF[0] / 32;
            vertices[v][1] = (v & 2 ? 1.0f : -1.0f) * MAPGEN_WALL_HALF[1] / 32;
            vertices[v][2] = (v & 4 ? 1.0f : -1.0f) * MAPGEN_WALL_HALF[2] / 32;
        }
    }

    // The chunk's arrays again with the wall after what it held.
    void AddTo(PackMapCollideV14* chunk) {
        collisions.assign(chunk->collisions, chunk->collisions + chunk->collisionCount);
        parts[0] = static_cast<uint32_t>(collisions.size());
        parts[1] = parts[0] + 1;
        collisions.push_back({24, sides, 8, vertices, 8, surfaces, {}});
        collisions.push_back({12, caps, 8, vertices, 4, surfaces, {}});
        animations.assign(chunk->animations, chunk->animations + chunk->animationCount);
        states[0] = static_cast<uint32_t>(animations.size());
        animations.push_back({0, 2, parts, 0, nullptr});
        geometries.assign(chunk->geometries, chunk->geometries + chunk->geometryCount);
        const uint32_t geometry = static_cast<uint32_t>(geometries.size());
        geometries.push_back({{MAPGEN_WALL_HALF[0] / 128, MAPGEN_WALL_HALF[1] / 128, MAPGEN_WALL_HALF[2] / 128}, 1,
                              states});
        obstacles.assign(chunk->obsModels, chunk->obsModels + chunk->obsModelCount);
        const float ground = MapGenGroundHeight(MAPGEN_WALL_AT[0], MAPGEN_WALL_AT[1]);
        obstacles.push_back({{MAPGEN_WALL_AT[0], MAPGEN_WALL_AT[1], ground + 10 - MAPGEN_WALL_HALF[2]}, geometry});
        chunk->collisionCount = static_cast<uint32_t>(collisions.size());
        chunk->collisions = collisions.data();
        chunk->animationCount = static_cast<uint32_t>(animations.size());
        chunk->animations = animations.data();
        chunk->geometryCount = static_cast<uint32_t>(geometries.size());
        chunk->geometries = geometries.data();
        chunk->obsModelCount = static_cast<uint32_t>(obstacles.size());
        chunk->obsModels = obstacles.data();
    }
};
