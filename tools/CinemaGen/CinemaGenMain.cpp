// vl2-cinegen DIR: writes the cinema files of the screens before play into
// DIR/content, each named by its file id in decimal as the content server
// serves a folder's content (ScnCinemaFiles.h): the character-select
// background (one long sequence staging a character of each race slot as
// its actor, asked for again by "QueryModel"), the character-create
// sequences (the base sequence, and each profession's staging the doll and
// the pet, asked for again by "DollChanged" and "QueryPet") and a cinematic
// of a few seconds with letterbox bars, a centred line of text and its
// music (the audio script vl2-mapgen writes, MapGenCinemaMusic.h), opening
// with a video over the whole frame for its first two seconds (a moving
// pattern with a tone, VP8 and Vorbis in WebM, drawn through the video
// material vl2-mapgen writes), and the dialogue scene of the content's
// dialogue 27 (DataGenCinematics.h). Prints one line per file written.
//
// The character screens' sequences stand their actors on vl2-mapgen's
// stage (its platform, floor and backdrop, MainCharArt.h) and look at them
// through a camera in front of the platform: the actors face +x, the
// camera stands 400 units out along x, as high as a tall character's
// chest, looking back.

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneContent.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Services/File3/FileId.h"
#include "Services/Script/ScriptUtil.h"
#include "Services/Token/Token.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "tests/Engine/Video/VideoTestEncode.h"
#include "tools/CinemaGen/CinemaGenVideo.h"
#include "tools/DataGen/DataGenCinematics.h"
#include "tools/MapGen/MapGenCinemaMusic.h"

namespace {

using namespace Cinema;

// The text the cinematic shows: the content's cinematic of the file gives
// its first text (and that text's voice) to the name "CinText01"; played
// without the content, the scene's own entry shows.
const uint64_t CINEGEN_TEXT = Token64("CinText01").Bits();
// The parcel delivery's line, and how long the delivery lasts.
const uint64_t CINEGEN_PARCEL_TEXT = Token64("ParcelText").Bits();
constexpr float CINEGEN_PARCEL_SECONDS = 4;
// Track types: the text line's trigger, its place (x, y) and size (w, h);
// the framing's letterbox mode.
constexpr uint8_t TRACK_TEXT_LINE = 40;
constexpr uint8_t TRACK_X = 24, TRACK_Y = 25, TRACK_W = 31, TRACK_H = 32;
constexpr uint8_t PROP_LETTERBOX = 20;
// The music content's file; the sound content's event name and volume.
constexpr uint8_t PROP_MUSIC_FILE = 5;
constexpr uint8_t PROP_SOUND_EVENT = 69;
constexpr uint8_t TRACK_SOUND_VOLUME = 50;
// The video content's file, and the cinematic's length.
constexpr uint8_t PROP_VIDEO_FILE = 68;
constexpr float CINEGEN_CINEMATIC_SECONDS = 4;
// A content's shown flag.
constexpr uint8_t TRACK_SHOWN = 0;

// The model contents a sequence stages its host's actors in, at most.
constexpr unsigned ACTORS = SCN_CINEMA_RACE_SLOTS;
// The character token property of a model content: the actor it shows.
constexpr uint8_t PROP_ACTOR = 52;

// One sequence's groups with the tracks and properties they point into;
// the vectors are sized before any pointer into them is taken.
struct SequenceParts {
    CinTrackGroupData groups[7 + ACTORS] = {};  // camera, stage, framing, video, text, music, sound, actors
    CinPropertyData framing[1] = {};
    CinPropertyData video[1] = {};
    CinFlagKeyData videoShown[2] = {};
    CinTrackData videoTracks[1] = {};
    CinPropertyData actors[ACTORS] = {};
    CinPropertyData music[1] = {};
    uint32_t actorCount = 0;
    CinTriggerKeyData line[1] = {};
    CinCurveKeyData place[4] = {};
    CinTrackData textTracks[5] = {};
    uint32_t groupCount = 0;
    // The constant tracks of the placed groups (stable while they grow).
    std::deque<std::vector<CinTrackData>> tracks;
    std::deque<CinCurveKeyData> keys;
    std::deque<CinPropertyData> properties;
    std::deque<std::u16string> paths;
    std::deque<CinTriggerKeyData> triggers;
};

// Track types of placement: field of view (degrees), position, pitch and
// yaw (degrees); the model path property.
constexpr uint8_t TRACK_FOV = 13, TRACK_POSITION_X = 24, TRACK_POSITION_Y = 25, TRACK_POSITION_Z = 26,
                  TRACK_PITCH = 27, TRACK_YAW = 29;
constexpr uint8_t PROP_MODEL_PATH = 38;
// The stage's ground in the cinema's space, and the camera.
constexpr float STAGE_GROUND = -10000.0f, STAGE_TOP = 6.0f;

// Gives the group constant tracks of the types and values.
void Constant(SequenceParts* parts, CinTrackGroupData& group, std::initializer_list<std::pair<uint8_t, float>> values) {
    std::vector<CinTrackData>& tracks = parts->tracks.emplace_back();
    for (const auto& [type, value] : values) {
        CinCurveKeyData& key = parts->keys.emplace_back();
        key = {0, value, 0, 0};
        CinTrackData track = {};
        track.type = type;
        track.curveKeyCount = 1;
        track.curveKey = &key;
        tracks.push_back(track);
    }
    group.trackCount = static_cast<uint32_t>(tracks.size());
    group.track = tracks.data();
}

// The camera in front of the stage, looking back at its actors.
void Camera(SequenceParts* parts, uint64_t name) {
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_CAMERA;
    Constant(parts, group, {{TRACK_FOV, 70}, {TRACK_POSITION_X, 400}, {TRACK_POSITION_Y, 0},
                            {TRACK_POSITION_Z, STAGE_GROUND - 125}, {TRACK_PITCH, 0}, {TRACK_YAW, 180}});
}

// vl2-mapgen's stage model at the stage's ground.
void Stage(SequenceParts* parts, uint64_t name) {
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAIN_CHAR_STAGE_MODEL_ID, 0, path);
    CinPropertyData& property = parts->properties.emplace_back();
    property.type = PROP_MODEL_PATH;
    property.pathVal = parts->paths.emplace_back(path).c_str();
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_MODEL;
    group.propCount = 1;
    group.prop = &property;
    Constant(parts, group, {{TRACK_POSITION_X, 0}, {TRACK_POSITION_Y, 0}, {TRACK_POSITION_Z, STAGE_GROUND}});
}

void Framing(SequenceParts* parts, uint64_t name, uint64_t letterbox) {
    parts->framing[0].type = PROP_LETTERBOX;
    parts->framing[0].value = letterbox;
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_FRAMING;
    group.propCount = 1;
    group.prop = parts->framing;
}

void CentredText(SequenceParts* parts, uint64_t name, uint64_t text) {
    parts->line[0].token1 = text;
    parts->line[0].flags2 = 1;  // centred
    parts->line[0].flags3 = 1;
    const uint8_t types[4] = {TRACK_X, TRACK_Y, TRACK_W, TRACK_H};
    const float values[4] = {0.5f, 0.5f, 5, 5};
    parts->textTracks[0].type = TRACK_TEXT_LINE;
    parts->textTracks[0].triggerKeyCount = 1;
    parts->textTracks[0].triggerKey = parts->line;
    for (unsigned i = 0; i < 4; ++i) {
        parts->place[i] = {0, values[i], 0, 0};
        parts->textTracks[i + 1].type = types[i];
        parts->textTracks[i + 1].curveKeyCount = 1;
        parts->textTracks[i + 1].curveKey = &parts->place[i];
    }
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_TEXT;
    group.trackCount = 5;
    group.track = parts->textTracks;
}

// A text content that shows the host's text of the name from a moment
// into the sequence, centred at (x, y) of the frame.
void HostText(SequenceParts* parts, uint64_t name, uint64_t text, float x, float y, float size, float at) {
    CinTriggerKeyData& key = parts->triggers.emplace_back();
    key = {};
    key.time = at;
    key.token1 = text;
    key.flags2 = 1;  // centred
    key.flags3 = 1;
    std::vector<CinTrackData>& tracks = parts->tracks.emplace_back();
    CinTrackData line = {};
    line.type = TRACK_TEXT_LINE;
    line.triggerKeyCount = 1;
    line.triggerKey = &key;
    tracks.push_back(line);
    const uint8_t types[4] = {TRACK_X, TRACK_Y, TRACK_W, TRACK_H};
    const float values[4] = {x, y, size, size};
    for (unsigned i = 0; i < 4; ++i) {
        CinCurveKeyData& place = parts->keys.emplace_back();
        place = {0, values[i], 0, 0};
        CinTrackData track = {};
        track.type = types[i];
        track.curveKeyCount = 1;
        track.curveKey = &place;
        tracks.push_back(track);
    }
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_TEXT;
    group.trackCount = static_cast<uint32_t>(tracks.size());
    group.track = tracks.data();
}

// A music content that plays the audio script of the file id while the
// sequence plays.
void Music(SequenceParts* parts, uint64_t name, uint32_t fileId, char16_t* path) {
    FileConvertIdToPath(fileId, 0, path);
    parts->music[0].type = PROP_MUSIC_FILE;
    parts->music[0].pathVal = path;
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_MUSIC;
    group.propCount = 1;
    group.prop = parts->music;
}

// A video content that plays the video file over the whole frame for the
// sequence's first seconds, then leaves the world to the title.
void Video(SequenceParts* parts, uint64_t name, uint32_t fileId, char16_t* path, float shownSeconds) {
    FileConvertIdToPath(fileId, 0, path);
    parts->video[0].type = PROP_VIDEO_FILE;
    parts->video[0].pathVal = path;
    parts->videoShown[0] = {0, 1};
    parts->videoShown[1] = {shownSeconds, 0};
    parts->videoTracks[0].type = TRACK_SHOWN;
    parts->videoTracks[0].flagKeyCount = 2;
    parts->videoTracks[0].flagKey = parts->videoShown;
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_VIDEO;
    group.propCount = 1;
    group.prop = parts->video;
    group.trackCount = 1;
    group.track = parts->videoTracks;
}

// The cinematic's video: as long as it is shown, small enough to make in a
// moment.
bool WriteVideo(const std::filesystem::path& content, uint32_t fileId, float seconds) {
    VideoTestClip clip;
    clip.width = 320;
    clip.height = 180;
    clip.fps = 24;
    clip.frames = static_cast<uint32_t>(seconds * clip.fps);
    clip.keyInterval = 24;
    clip.toneHz = CINEGEN_VIDEO_TONE_HZ;
    const std::filesystem::path path = content / std::to_string(fileId);
    std::string error;
    if (!VideoTestEncode(path.string(), clip, &error)) {
        std::fprintf(stderr, "vl2-cinegen: the cinematic's video could not be written: %s\n", error.c_str());
        return false;
    }
    std::printf("vl2-cinegen: cinematic video, %ux%u, %u frames: %s\n", clip.width, clip.height, clip.frames,
                path.string().c_str());
    return true;
}

// A sound content that plays the audio engine's sound event of the name,
// at full volume, while the sequence is loaded.
void Sound(SequenceParts* parts, uint64_t name, const char* event) {
    CinPropertyData& property = parts->properties.emplace_back();
    property = {};
    property.type = PROP_SOUND_EVENT;
    property.value = Token64(event).Bits();
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_SOUND;
    group.propCount = 1;
    group.prop = &property;
    Constant(parts, group, {{TRACK_SOUND_VOLUME, 1.0f}});
}

// A model content that shows the host's model of the actor, standing on
// the stage's platform at (x, y), facing the camera.
void Actor(SequenceParts* parts, uint64_t name, uint64_t actor, float x = 0, float y = 0) {
    CinPropertyData& property = parts->actors[parts->actorCount++];
    property.type = PROP_ACTOR;
    property.value = actor;
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_MODEL;
    group.propCount = 1;
    group.prop = &property;
    Constant(parts, group, {{TRACK_POSITION_X, x}, {TRACK_POSITION_Y, y}, {TRACK_POSITION_Z, STAGE_GROUND - STAGE_TOP}});
}

// A property track of a dialogue line's sequence for the client (a
// content that draws nothing, its path in CinematicClient::LC_PROPERTY_PATH):
// its trigger key names the animation of a live pose or a gesture, its
// curve key the number of a weight; the key comes at `time` into the line.
void RoleTrack(SequenceParts* parts, uint64_t name, const char16_t* path, uint64_t animation, float value = 0,
               float time = 0) {
    CinPropertyData& property = parts->properties.emplace_back();
    property = {};
    property.type = CinematicClient::LC_PROPERTY_PATH;
    property.pathVal = parts->paths.emplace_back(path).c_str();
    std::vector<CinTrackData>& tracks = parts->tracks.emplace_back();
    CinTrackData track = {};
    track.type = 3;
    if (animation) {
        CinTriggerKeyData& key = parts->triggers.emplace_back();
        key = {};
        key.time = time;
        key.token1 = animation;
        track.triggerKeyCount = 1;
        track.triggerKey = &key;
    } else {
        CinCurveKeyData& key = parts->keys.emplace_back();
        key = {time, value, 0, 0};
        track.curveKeyCount = 1;
        track.curveKey = &key;
    }
    tracks.push_back(track);
    CinTrackGroupData& group = parts->groups[parts->groupCount++];
    group.name = name;
    group.type = CONTENT_LAYER;  // a plain content: it draws and plays nothing
    group.propCount = 1;
    group.prop = &property;
    group.trackCount = 1;
    group.track = tracks.data();
}

// A command's script: the named model contents ask their host again.
struct Command {
    std::vector<uint8_t> code;
    CinScriptData script;
};
void Reloading(Command* command, const char* name, std::initializer_list<uint64_t> contents) {
    for (uint64_t content : contents) {
        command->code.insert(command->code.end(), {SOP_PUSH8, SCRIPT_TYPE_TOKEN});
        for (int i = 0; i < 8; ++i)
            command->code.push_back(static_cast<uint8_t>(content >> (8 * i)));
        command->code.insert(command->code.end(), {SOP_CALL, SCRIPT_RELOAD_MODEL, 0});
    }
    command->code.push_back(SOP_END);
    command->script = {Token64(name).Bits(), static_cast<uint32_t>(command->code.size()), command->code.data()};
}

CinSequenceData Sequence(uint64_t name, float length, SequenceParts* parts) {
    CinSequenceData sequence = {};
    sequence.name = name;
    sequence.length = length;
    sequence.trackGroupCount = parts->groupCount;
    sequence.trackGroup = parts->groups;
    return sequence;
}

bool WriteScene(const std::filesystem::path& content, uint32_t fileId, const char* what,
                std::vector<CinSequenceData> sequences, CinTextResourceData* texts, uint32_t textCount,
                std::vector<CinScriptData> scripts = {}) {
    CinSceneData scene = {};
    scene.sequenceCount = static_cast<uint32_t>(sequences.size());
    scene.sequence = sequences.data();
    scene.resources.textResourceCount = textCount;
    scene.resources.textResource = texts;
    scene.resources.scriptCount = static_cast<uint32_t>(scripts.size());
    scene.resources.script = scripts.empty() ? nullptr : scripts.data();
    TArray<uint8_t> bytes;
    if (!CinSceneWrite(scene, CIN_SCENE_VERSION, &bytes)) {
        std::fprintf(stderr, "vl2-cinegen: the %s scene could not be written\n", what);
        return false;
    }
    const std::filesystem::path path = content / std::to_string(fileId);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.Data()), static_cast<std::streamsize>(bytes.Count()));
    if (!out.good()) {
        std::fprintf(stderr, "vl2-cinegen: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf("vl2-cinegen: %s, %u sequence%s, %u bytes: %s\n", what, scene.sequenceCount,
                scene.sequenceCount == 1 ? "" : "s", bytes.Count(), path.string().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl2-cinegen DIR\n");
        return 2;
    }
    const std::filesystem::path content = std::filesystem::path(argv[1]) / "content";
    std::error_code error;
    std::filesystem::create_directories(content, error);
    if (error) {
        std::fprintf(stderr, "vl2-cinegen: cannot make %s\n", content.string().c_str());
        return 1;
    }
    // The backgrounds hold the screen as long as the player stays on it.
    SequenceParts select, base, cinematic;
    SequenceParts professions[SCN_CINEMA_PROFESSION_SLOTS + 1];
    Framing(&select, 0xD1, 0);
    Camera(&select, 0xC0);
    Stage(&select, 0xC1);
    constexpr uint64_t SELECT_ACTOR = 0xA0, CREATE_DOLL = 0xB0, CREATE_PET = 0xB1;
    for (unsigned slot = 0; slot < SCN_CINEMA_RACE_SLOTS; ++slot)
        Actor(&select, SELECT_ACTOR + slot, SCN_CINEMA_ACTOR_SELECT_RACE[slot]);
    Command queryModel, dollChanged, queryPet;
    Reloading(&queryModel, "QueryModel",
              {SELECT_ACTOR, SELECT_ACTOR + 1, SELECT_ACTOR + 2, SELECT_ACTOR + 3, SELECT_ACTOR + 4});
    Reloading(&dollChanged, "DollChanged", {CREATE_DOLL});
    Reloading(&queryPet, "QueryPet", {CREATE_PET});
    Framing(&base, 0xD2, 0);
    Camera(&base, 0xC0);
    Stage(&base, 0xC1);
    Framing(&cinematic, 0xD4, 1);
    char16_t videoPath[FILE_ID_PATH_CHARS];
    Video(&cinematic, 0xD8, CINEGEN_VIDEO_FILE, videoPath, CINEGEN_VIDEO_SECONDS);
    CentredText(&cinematic, 0xD5, CINEGEN_TEXT);
    char16_t musicPath[FILE_ID_PATH_CHARS];
    Music(&cinematic, 0xD6, MAPGEN_CINEMA_MUSIC_SCRIPT_ID, musicPath);
    Sound(&cinematic, 0xD7, MAPGEN_CINEMA_CHIME);
    CinTextEntryData entry = {u"Vorlane", 0};
    CinTextResourceData text = {CINEGEN_TEXT, 0, 0, 1, &entry};
    bool ok = WriteScene(content, SCN_CINEMA_FILE_CHAR_SELECT, "character select",
                         {Sequence(SCN_CINEMA_SEQ_CHAR_SELECT, 3600, &select)}, nullptr, 0, {queryModel.script}) &&
              WriteScene(content, SCN_CINEMA_FILE_CREATE_BASE, "character create base",
                         {Sequence(SCN_CINEMA_SEQ_CREATE_BASE, 3600, &base)}, nullptr, 0);
    // Every profession's file, the festival's second one for profession 8 last.
    uint32_t files[SCN_CINEMA_PROFESSION_SLOTS + 1];
    unsigned count = 0;
    for (uint32_t file : SCN_CINEMA_FILE_CREATE_PROFESSION)
        if (file)
            files[count++] = file;
    files[count++] = SCN_CINEMA_FILE_CREATE_PROFESSION_8_FESTIVAL;
    for (unsigned i = 0; ok && i < count; ++i) {
        Framing(&professions[i], 0xD3, 0);
        Camera(&professions[i], 0xC0);
        Stage(&professions[i], 0xC1);
        Actor(&professions[i], CREATE_DOLL, SCN_CINEMA_ACTOR_CREATE_DOLL);
        Actor(&professions[i], CREATE_PET, SCN_CINEMA_ACTOR_CREATE_PET, 20, 60);
        ok = WriteScene(content, files[i], "character create profession",
                        {Sequence(SCN_CINEMA_SEQ_CREATE_PROFESSION, 3600, &professions[i])}, nullptr, 0,
                        {dollChanged.script, queryPet.script});
    }
    ok = ok && WriteVideo(content, CINEGEN_VIDEO_FILE, CINEGEN_VIDEO_SECONDS) &&
         WriteScene(content, SCN_CINEMA_FILE_CINEMATIC, "cinematic",
                    {Sequence(SCN_CINEMA_SEQ_CINEMATIC, CINEGEN_CINEMATIC_SECONDS, &cinematic)}, &text, 1);
    // The dialogue scene: the stage behind letterbox bars for as long as
    // the talk lasts, and a sequence per line that shows the spoken line
    // and its speaker's name, as the client hands them to the scene (the
    // speaker's place: left A, left B, right A for the three lines).
    SequenceParts dialogue, lines[3];
    Framing(&dialogue, 0xD4, 1);
    Camera(&dialogue, 0xC0);
    Stage(&dialogue, 0xC1);
    // The actors of the four places, the left ones on the camera's left,
    // a step back from the platform's middle so that the camera sees them
    // whole; the client shows the model of the actor in each place.
    for (unsigned side = 0; side < 2; ++side)
        for (uint32_t alternate = 0; alternate < 2; ++alternate)
            Actor(&dialogue, 0xE8 + side * 2 + alternate,
                  Token64(CinematicClient::LC_PLACE_ACTOR_NAMES[side][alternate]).Bits(), -160,
                  side == CinematicClient::LC_LEFT ? -70.0f : 70.0f);
    constexpr unsigned SPEAKER_PLACE[3] = {1, 2, 3};
    std::vector<CinSequenceData> sequences = {Sequence(DATAGEN_DIALOGUE_SEQUENCE, 600, &dialogue)};
    CinTextResourceData hostTexts[8] = {};
    for (unsigned n = 1; n <= 8; ++n) {
        char name[12];
        std::snprintf(name, sizeof name, "LcText%02u", n);
        hostTexts[n - 1] = {Token64(name).Bits(), 0, 0, 0, nullptr};
    }
    for (unsigned i = 0; i < 3; ++i) {
        const unsigned place = SPEAKER_PLACE[i];
        HostText(&lines[i], 0xE0, hostTexts[place + 3].name, 0.5f, 0.79f, 1.6f, 0.3f);  // the speaker's name
        HostText(&lines[i], 0xE1, hostTexts[place - 1].name, 0.5f, 0.85f, 2.0f, 0.3f);  // the line
        // The live poses of the actors who may enter with the line (the
        // hero, the guides and the warden, by proxy and role), and how far
        // the hero turns its head to the other actor.
        const uint64_t idle = Token64(MAIN_CHAR_ANIM_IDLE).Bits();
        RoleTrack(&lines[i], 0xE2, u"/Proxies[1]/Roles[0]/LivePose", idle);
        RoleTrack(&lines[i], 0xE3, u"/Proxies[1]/Roles[0]/LiveHead", 0, 0.6f);
        RoleTrack(&lines[i], 0xE4, u"/Proxies[0]/Roles[1]/LivePose", idle);
        RoleTrack(&lines[i], 0xE5, u"/Proxies[0]/Roles[2]/LivePose", idle);
        RoleTrack(&lines[i], 0xE6, u"/Proxies[2]/Roles[3]/LivePose", idle);
        // The warden waves a second into her line.
        if (i == 1)
            RoleTrack(&lines[i], 0xE7, u"/Proxies[2]/Roles[3]/Gesture", Token64(MAIN_CHAR_ANIM_WAVE).Bits(), 0, 1.0f);
        sequences.push_back(Sequence(DATAGEN_DIALOGUE_LINE_SEQUENCES[i], DATAGEN_DIALOGUE_LINE_SECONDS, &lines[i]));
    }
    ok = ok && WriteScene(content, DATAGEN_DIALOGUE_FILE, "dialogue scene", sequences, hostTexts, 8);
    // The courier's delivery of a parcel: letterbox bars, the courier's
    // line under the top bar and a chime, for a few seconds over
    // the world (no camera of its own: the player's stays).
    SequenceParts parcel;
    Framing(&parcel, 0xD4, 1);
    HostText(&parcel, 0xD5, CINEGEN_PARCEL_TEXT, 0.5f, 0.22f, 2.0f, 0);
    Sound(&parcel, 0xD7, MAPGEN_CINEMA_CHIME);
    CinTextEntryData parcelEntry = {u"A courier hands you a parcel.", 0};
    CinTextResourceData parcelText = {CINEGEN_PARCEL_TEXT, 0, 0, 1, &parcelEntry};
    ok = ok && WriteScene(content, SCN_CINEMA_FILE_PARCEL, "parcel delivery",
                          {Sequence(SCN_CINEMA_SEQ_PARCEL, CINEGEN_PARCEL_SECONDS, &parcel)}, &parcelText, 1);
    return ok ? 0 : 1;
}
