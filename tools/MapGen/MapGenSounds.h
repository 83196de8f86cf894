#pragma once
// vl2-mapgen's sound content: the map's ambience as the content serves it,
// written with the pack writer into DIR/content, one file per file id
// (named by the id in decimal): the client's audio settings file (a master
// buss, the "ambient", "world" and "music" categories that play into it,
// the music playlist "theme" and the music script that asks for it; the
// world's sounds are MapGenSoundWorld.h's), the ambience script
// the map's audio chunk names as its surface ambience (one metasound of the
// category that starts with the script and loops for good), and its sound,
// a two-second chord (110, 165 and 220 Hz) with a slow swell, Ogg Vorbis
// encoded. vl2-content-server serves the folder with the map.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuSettingsData.h"
#include "Services/File3/FileId.h"
#include "Vara/Audio/AuBand.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Main/MainSound.h"
#include "tools/AuDemo/AuDemo.h"
#include "tools/MapGen/MapGenAudioDefs.h"
#include "tools/MapGen/MapGenSoundWorld.h"

constexpr uint32_t MAPGEN_AMBIENCE_SCRIPT_ID = 286861;
constexpr uint32_t MAPGEN_AMBIENCE_SOUND_ID = 286862;
// The lute's script (the audio settings name it for instrument 1) and its
// plucked note.
constexpr uint32_t MAPGEN_LUTE_SCRIPT_ID = 291320;
constexpr uint32_t MAPGEN_LUTE_SOUND_ID = 291321;
constexpr double MAPGEN_LUTE_HZ = 261.63;  // its base note, 60

// The path that names a file id, as the client's archive reads it.
struct MapGenFilePath {
    explicit MapGenFilePath(uint32_t fileId) { FileConvertIdToPath(fileId, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};

// Records sorted by name as the settings file keeps them.
template <class T>
void MapGenSortByName(T* records, unsigned count) {
    std::sort(records, records + count, [](const T& a, const T& b) { return Token64(a.name).Bits() < Token64(b.name).Bits(); });
}

inline std::vector<uint8_t> MapGenSoundSettings() {
    BussData master{};
    master.name = Token64("master");
    // The world's sounds fade with their distance from the listener: full
    // within 1 m, gone at 12 m.
    static const EnvelopePointData fall[] = {{1.0f, 1.0f}, {12.0f, 0.0f}};
    static const EnvelopeData distance{TOKEN64_INVALID, 2, fall, AU_OFFSET_DISTANCE};
    static AttenuationData attenuation{};
    attenuation.volumeA = {&distance, nullptr, 0.0f, AU_PARAM_ENVELOPE};
    attenuation.volumeB.value = 1.0f;
    attenuation.pan3D.value = 1.0f;  // placed between the ears by where it is
    CategoryData categories[3] = {};
    categories[0].name = Token64("ambient");
    categories[0].volumeGroupName = Token64("effects");
    categories[1].name = MAPGEN_WORLD_CATEGORY;
    categories[1].volumeGroupName = Token64("effects");
    categories[1].attenuation = &attenuation;
    categories[2].name = MAPGEN_MUSIC_CATEGORY;
    categories[2].volumeGroupName = Token64("music");
    for (CategoryData& c : categories) {
        c.outputBussName = Token64("master");
        c.maxAudible = 8;
    }
    MapGenSortByName(categories, 3);
    BussDynamicData masterLevel{Token64("master"), 1, 1.0f, {0, nullptr}};
    CategoryDynamicData levels[3] = {};
    for (unsigned i = 0; i < 3; ++i)
        levels[i] = {categories[i].name, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 0};
    SnapshotData normal{};
    normal.name = Token64("normal");
    normal.blendInTime = normal.blendOutTime = 1.0f;
    normal.buss = {1, &masterLevel};
    normal.category = {3, levels};
    normal.priority = 10;
    // The game's snapshots (the scenes, the water, the instrument): each
    // keeps the mix as it is, but under water and while the map loads the
    // world's sounds and the ambience are held down, and the instrument's
    // snapshots hold the music down for the notes.
    SnapshotData snapshots[1 + Au::AU_SNAPSHOTS] = {normal};
    CategoryDynamicData gameLevels[Au::AU_SNAPSHOTS][3] = {};
    for (unsigned s = 0; s < Au::AU_SNAPSHOTS; ++s) {
        const bool muffled = s == Au::AU_SNAPSHOT_UNDER_WATER || s == Au::AU_SNAPSHOT_INSTRUMENT_UNDER_WATER ||
                             s == Au::AU_SNAPSHOT_LOADING;
        const bool instrument = s == Au::AU_SNAPSHOT_INSTRUMENT || s == Au::AU_SNAPSHOT_INSTRUMENT_UNDER_WATER;
        for (unsigned i = 0; i < 3; ++i) {
            const bool music = categories[i].name == MAPGEN_MUSIC_CATEGORY;
            const float level = music ? (instrument ? 0.5f : 1.0f) : (muffled ? 0.35f : 1.0f);
            gameLevels[s][i] = {categories[i].name, level, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 0};
        }
        SnapshotData& snapshot = snapshots[1 + s];
        snapshot.name = Au::AU_SNAPSHOT_NAMES[s];
        snapshot.blendInTime = snapshot.blendOutTime = 0.5f;
        snapshot.category = {3, gameLevels[s]};
        snapshot.priority = static_cast<uint8_t>(20 + s);
    }
    MapGenSortByName(snapshots, 1 + Au::AU_SNAPSHOTS);
    // The theme: a melody, faded in over a second and out over two.
    static const MapGenFilePath themeSound(MAPGEN_THEME_SOUND_ID);
    static FileNameData themeFile{};
    themeFile.fileName = themeSound.text;
    themeFile.volume = themeFile.weight = 1.0f;
    MusicPlaylistData theme{};
    theme.category = MAPGEN_MUSIC_CATEGORY;
    theme.name = MAPGEN_THEME_PLAYLIST;
    theme.fileName = {1, &themeFile};
    theme.fadeInTime = 1.0f;
    theme.fadeOutTime = 2.0f;
    theme.volume.value = 0.6f;
    static const MapGenFilePath musicScript(MAPGEN_MUSIC_SCRIPT_ID);
    static const MapGenFilePath chimeScript(MAPGEN_CINEMA_CHIME_SCRIPT_ID);
    static const MapGenFilePath luteScript(MAPGEN_LUTE_SCRIPT_ID);
    ScriptRefData scripts[3] = {{MAPGEN_MUSIC_SCRIPT, musicScript.text},
                                {Token64(MAPGEN_CINEMA_CHIME), chimeScript.text},
                                {Au::AuInstrumentScriptName(1), luteScript.text}};
    MapGenSortByName(scripts, 3);
    AudioSettingsData settings{};
    settings.defaultSnapshot = Token64("normal");
    settings.dopplerScale = 1.0f;
    settings.buss = {1, &master};
    settings.category = {3, categories};
    settings.snapshot = {1 + Au::AU_SNAPSHOTS, snapshots};
    settings.musicPlaylist = {1, &theme};
    settings.scriptRef = {3, scripts};
    static const MapGenFilePath bankIndex(MAPGEN_VOICE_BANK_INDEX_ID);
    static const MapGenFilePath bankScript(MAPGEN_VOICE_BANK_SCRIPT_ID);
    settings.bankIndexFileName = bankIndex.text;
    settings.bankScriptFileName = bankScript.text;
    return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SETTINGS, &settings);
}

// The cinematic's sound event: one metasound of its name that does not
// start with the script (an event plays it), played once.
inline std::vector<uint8_t> MapGenCinemaChimeScript() {
    static const MapGenFilePath sound(MAPGEN_CINEMA_CHIME_SOUND_ID);
    FileNameData file{};
    file.fileName = sound.text;
    file.volume = file.weight = 1.0f;
    MetaSoundData chime{};
    chime.name = Token64(MAPGEN_CINEMA_CHIME);
    chime.category = Token64("ambient");
    chime.fileName = {1, &file};
    chime.loopCount = 1;
    chime.volume.value = 1.0f;
    chime.pitch.value = 1.0f;
    ScriptFileData script{};
    script.volume = 1.0f;
    script.metaSound = {1, &chime};
    return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SCRIPT, &script);
}

// The voice bank of the cinematic's title: its one line.
inline std::vector<uint8_t> MapGenVoiceBank() {
    const std::vector<uint8_t> line =
        AuDemoSoundFile(MapGenMelodyPcm(MAPGEN_CINEMA_VOICE_SECONDS, {MAPGEN_CINEMA_VOICE_HZ}));
    TsndFileData entry{};
    entry.voiceId = MAPGEN_CINEMA_VOICE;
    entry.length = static_cast<float>(MAPGEN_CINEMA_VOICE_SECONDS);
    entry.audioData = {static_cast<uint32_t>(line.size()), const_cast<uint8_t*>(line.data())};
    BankFileData bank{};
    bank.tsndFile = {1, &entry};
    return AuDemoPackFile(AU_FILE_TYPE_BANK, AU_CHUNK_BANK, AU_BANK_VERSION, AU_SCHEMA_BANK, &bank);
}

// The bank index: every voice language's row lists the bank at the entry
// of the line's ten ids, the entries before it empty.
inline std::vector<uint8_t> MapGenVoiceBankIndex() {
    static const MapGenFilePath bank(MAPGEN_VOICE_BANK_ID);
    constexpr unsigned ENTRY = MAPGEN_CINEMA_VOICE / AU_VOICES_PER_BANK;
    std::vector<BankFileNameData> names(ENTRY + 1, BankFileNameData{u""});
    names[ENTRY].fileName = bank.text;
    std::vector<BankLanguageData> rows(AU_BANK_LANGUAGES,
                                       BankLanguageData{{static_cast<uint32_t>(names.size()), names.data()}});
    BankIndexData index{{static_cast<uint32_t>(rows.size()), rows.data()}};
    return AuDemoPackFile(AU_CHUNK_BANK_INDEX, AU_CHUNK_BANK_INDEX, AU_BANK_INDEX_VERSION, AU_SCHEMA_BANK_INDEX,
                          &index);
}

// The bank script: its voice-over metasound plays an instance's line.
inline std::vector<uint8_t> MapGenVoiceBankScript() {
    MetaSoundData voice{};
    voice.name = Audio::AU_METASOUND_VOICE_OVER;
    voice.category = Token64("ambient");
    voice.loopCount = 1;
    voice.volume.value = 1.0f;
    voice.pitch.value = 1.0f;
    ScriptFileData script{};
    script.volume = 1.0f;
    script.metaSound = {1, &voice};
    return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SCRIPT, &script);
}

// A plucked string at the lute's base note: three partials that die away
// over a second and a half (stereo).
inline std::vector<float> MapGenLutePcm() {
    constexpr unsigned FRAMES = 72000;
    std::vector<float> pcm(FRAMES * 2);
    for (unsigned i = 0; i < FRAMES; ++i) {
        const double t = i / 48000.0;
        const double w = 2 * 3.14159265358979 * MAPGEN_LUTE_HZ * t;
        const double attack = std::fmin(1.0, t / 0.005);
        const double v = attack * std::exp(-3.0 * t) * (0.6 * std::sin(w) + 0.25 * std::sin(2 * w) + 0.1 * std::sin(3 * w));
        pcm[i * 2] = pcm[i * 2 + 1] = static_cast<float>(0.5 * v);
    }
    return pcm;
}

// The lute: one metasound whose file plays every note from 36 to 96,
// pitched from its base note 60; nothing starts with the script.
inline std::vector<uint8_t> MapGenLuteScript() {
    static const MapGenFilePath sound(MAPGEN_LUTE_SOUND_ID);
    FileNameData file{};
    file.fileName = sound.text;
    file.volume = file.weight = 1.0f;
    file.noteBase = 60;
    file.noteMin = 36;
    file.noteMax = 96;
    MetaSoundData lute{};
    lute.name = Token64("lute");
    lute.category = Token64("ambient");
    lute.fileName = {1, &file};
    lute.loopCount = 1;
    lute.volume.value = 1.0f;
    lute.pitch.value = 1.0f;
    ScriptFileData script{};
    script.volume = 1.0f;
    script.metaSound = {1, &lute};
    return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SCRIPT, &script);
}

// The world's global script: no sounds of its own.
inline std::vector<uint8_t> MapGenWorldAudioScript() {
    ScriptFileData script{};
    script.volume = 1.0f;
    return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SCRIPT, &script);
}

inline std::vector<uint8_t> MapGenAmbienceScript() {
    const MapGenFilePath sound(MAPGEN_AMBIENCE_SOUND_ID);
    return AuDemoLoopScriptFile(sound.text, "ambience", "ambient");
}

inline bool MapGenWriteSounds(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/content", error);
    const struct {
        uint32_t fileId;
        std::vector<uint8_t> bytes;
    } files[] = {{MAIN_SOUND_SETTINGS_FILE_ID, MapGenSoundSettings()},
                 {MAPGEN_AMBIENCE_SCRIPT_ID, MapGenAmbienceScript()},
                 {MAPGEN_AMBIENCE_SOUND_ID, AuDemoToneFile(2.0, {110.0, 164.8, 220.0})},
                 {MAPGEN_FOUNTAIN_SCRIPT_ID, MapGenFountainScript(MapGenFilePath(MAPGEN_FOUNTAIN_SOUND_ID).text)},
                 {MAPGEN_FOUNTAIN_SOUND_ID, AuDemoSoundFile(MapGenFountainPcm(), 1)},
                 {MAPGEN_CHARACTER_SCRIPT_ID, MapGenCharacterScript(MapGenFilePath(MAPGEN_FOOTSTEP_SOUND_ID).text,
                                                                     MapGenFilePath(MAPGEN_SKILL_HIT_SOUND_ID).text)},
                 {MAPGEN_FOOTSTEP_SOUND_ID, AuDemoSoundFile(MapGenFootstepPcm(), 1)},
                 {MAPGEN_SKILL_HIT_SOUND_ID, AuDemoSoundFile(MapGenSkillHitPcm(), 1)},
                 {MAPGEN_MUSIC_SCRIPT_ID, MapGenMusicScript()},
                 {MAPGEN_THEME_SOUND_ID, AuDemoSoundFile(MapGenMelodyPcm(8.0, {392.0, 440.0, 493.9, 523.3}))},
                 {MAPGEN_GLADE_SCRIPT_ID, MapGenGladeScript(MapGenFilePath(MAPGEN_GLADE_SOUND_ID).text)},
                 {MAPGEN_GLADE_SOUND_ID, AuDemoSoundFile(MapGenMelodyPcm(4.0, {261.6, 329.6, 392.0, 329.6}))},
                 {MAPGEN_CINEMA_MUSIC_SCRIPT_ID,
                  AuDemoLoopScriptFile(MapGenFilePath(MAPGEN_CINEMA_MUSIC_SOUND_ID).text, "cinema", "music")},
                 {MAPGEN_CINEMA_MUSIC_SOUND_ID, AuDemoSoundFile(MapGenMelodyPcm(2.0, {MAPGEN_CINEMA_MUSIC_HZ}))},
                 {MAPGEN_CINEMA_CHIME_SCRIPT_ID, MapGenCinemaChimeScript()},
                 {MAPGEN_CINEMA_CHIME_SOUND_ID, AuDemoSoundFile(MapGenMelodyPcm(1.5, {MAPGEN_CINEMA_CHIME_HZ}))},
                 {MAPGEN_LUTE_SCRIPT_ID, MapGenLuteScript()},
                 {MAPGEN_LUTE_SOUND_ID, AuDemoSoundFile(MapGenLutePcm())},
                 {MAPGEN_WORLD_AUDIO_SCRIPT_ID, MapGenWorldAudioScript()},
                 {MAPGEN_VOICE_BANK_ID, MapGenVoiceBank()},
                 {MAPGEN_VOICE_BANK_INDEX_ID, MapGenVoiceBankIndex()},
                 {MAPGEN_VOICE_BANK_SCRIPT_ID, MapGenVoiceBankScript()}};
    for (const auto& f : files) {
        const std::string path = dir + "/content/" + std::to_string(f.fileId);
        FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = out && std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
        if (out)
            ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
