/*
 * Links the game's scenes, maps, window state and preferences to the sound engine. The settings
 * live in one options record that can change before the engine side exists; Initialize applies
 * what it needs from it, and the guarded engine calls do nothing until then. Each frame, Advance
 * empties the engine's messages, probes the map, picks the water and instrument snapshots and
 * updates the properties scripts follow. Scene changes set a state number, swap mixer snapshots
 * and send cues to the global and map scripts, and most start by clearing what the previous scene
 * left. Shutdown releases the volume controls and restores the per-session fields, so Initialize
 * can run again.
 */
#include "Vara/Audio/AuVaraContext.h"

#include <cstring>
#include <iterator>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuInstrument.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/Platform/AuPlatform.h"
#include "Engine/Map/MapThunk.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Audio/AuBandManager.h"
#include "Vara/Audio/AuCues.h"
#include "Vara/Audio/AuMidiTest.h"
#include "Vara/Audio/AuPresetSerializer.h"
#include "Vara/Audio/AuTest.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Param/Param.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/World/Debug/DiCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"

namespace Au {

// Indexed by volume channel: the same index reaches the stored volumes and the engine's controls,
// so the order here must follow the channel numbers.
const Token64 AU_VOLUME_GROUP_NAMES[AU_VOLUME_CHANNELS] = {
    Token64("master"), Token64("instrument"), Token64("environment"), Token64("effects"),
    Token64("dialog"), Token64("interface"),  Token64("music"),
};

// In the order of the values SetClockProperties builds; the two arrays are matched by index.
const Token64 AU_CLOCK_PROPERTY_NAMES[5] = {Token64("clockday"), Token64("clockmonth"), Token64("clockyear"),
                                           Token64("clockhour"), Token64("clockyearpart")};

// Indexed by the scene state: 0 none, 1 game, 2 paused, 3 story.
const Token64 AU_SCENE_STATE_VALUES[AU_SCENE_STATES] = {Token64("scenenone"), Token64("scenegame"),
                                                        Token64("scenepaused"), Token64("scenestory")};
const Token64 AU_PROPERTY_SCENE_STATE("scenestate");
const Token64 AU_PROPERTY_UNDER_WATER("camerawater");
const Token64 AU_PROPERTY_TIME_OF_DAY("timeofday");
const Token64 AU_PROPERTY_CHAR_SELECT("charselect");
const Token64 AU_SCRIPT_FRONT_END("frontend");
const Token64 AU_SCRIPT_INTERFACE("interface");

namespace {

// The cues of the scenes on the two global scripts.
const Token64 CUE_FRONT_END_SCREEN("fescreen");
const Token64 CUE_FRONT_END_MUSIC("femusic");
const Token64 CUE_MAP_ENTRY("mapentry");
const Token64 CUE_FRONT_END_LEAVE("feleave");
const Token64 CUE_GAME_IN("gamein");
const Token64 CUE_HUD_IN("hudin");
const Token64 CUE_PAUSE_IN("pausein");
const Token64 CUE_GAME_OUT("gameout");
const Token64 CUE_HUD_OUT("hudout");
const Token64 CUE_STORY_IN("storyin");
// The map's scripts hear the scenes: the game, its pause and leaving it.
const Token64 CUE_MAP_GAME("mapgame");
const Token64 CUE_MAP_PAUSED("mappaused");
const Token64 CUE_MAP_LEAVE("mapleave");
const Token64 CUE_STORY_OUT("storyout");

// The unnamed launch flag that starts the sound from its default options.
constexpr uint32_t PARAM_FLAG_DEFAULTS = 10;

constexpr uint32_t SECONDS_OF_365_DAYS = 31536000;

// Which audio-to-game messages carry a data object, a parameter or nothing.
enum MessageForm : uint8_t { FORM_DATA, FORM_PARAMETER, FORM_NONE };

// An id not listed counts as carrying data, and DrainAudioMessages then logs it if its data is
// missing.
MessageForm FormOf(uint32_t id) {
    switch (id) {
    case 6: case 23: case 25: case 27: case 29: case 33: return FORM_PARAMETER;
    case 15: case 17: case 19: case 21: case 31: case 35: return FORM_NONE;
    default: return FORM_DATA;
    }
}

// Clamps to 0..1: -0.2 gives 0 and 1.5 gives 1. The negated test also sends a NaN to 0, which a
// plain "value <= 0" would let through.
float Unit(float value) { return !(value > 0.0f) ? 0.0f : value > 1.0f ? 1.0f : value; }

}  // namespace

void CVaraContext::Initialize() {
    if (m_initialized)
        return;
    // Options set before this point were only stored; from here on their setters also tell the
    // engine.
    Audio::AuMidiSetDeviceIndex(m_options.midiDeviceId);
    AudioContext().SetMusicInterval(m_options.musicInterval);
    for (unsigned i = 0; i < AU_VOLUME_CHANNELS; ++i) {
        // A group the engine does not give stays null, and the setters skip it. The controls
        // received are released in Shutdown.
        m_volumes[i] = AudioContext().GetVolume(nullptr, AU_VOLUME_GROUP_NAMES[i]);
        if (m_volumes[i])
            m_volumes[i]->SetValues(m_options.volumes[i], 1.0f);
    }
    // The date properties are set at each start of the sound and not by the frame's step.
    SetClockProperties();
    AudioContext().SetScanner(&m_mapQuery);
    AuTestStart();
    // The musical instruments' side on the audio thread.
    AuInstrumentHostGet()->Start();
    // Must be set before the Mute below, which does nothing while the context is not initialized.
    m_initialized = true;
    // The data's DSP presets, when it has the file.
    if (AssetKnownName(AU_PRESET_FILE_NAME, nullptr))
        LoadDspPresets();
    // A window that went to the background before the sound started.
    if (m_forcedMute || (!m_options.playInBackground && (!m_active || m_minimized)))
        Mute(true);
}

// The debug lines age; with the scan switch on and a map loaded the probe
// runs along the listener's facing, and its text is reported when it
// changes.
[[gnu::always_inline]] inline void CVaraContext::AdvanceMapQuery(float seconds) {
    // Advance of the query stands first in the condition, so the debug lines age even in a frame
    // without a map or a listener.
    const AuTestSwitches& switches = AuTestGetSwitches();
    Coord3f at, facing;
    if (!m_mapQuery.Advance(seconds, switches.visualize != 0, switches.scan != 0) || !MapThunkGetMap() || !m_listener ||
        !m_listener(&at, &facing))
        return;
    m_mapQuery.Probe(at, facing);
    // The probe runs every frame while scanning, but the log gets a line only when the text
    // differs from the last one reported.
    if (std::strcmp(m_probeText, m_mapQuery.GetProbeText()) == 0)
        return;
    StrCopy(m_probeText, m_mapQuery.GetProbeText(), sizeof m_probeText);
    Report("Vl2: audio terrain probe: %s", m_probeText);
}

// Nothing the engine sends the game has an effect here: each message is
// taken so that the queues stay empty, its data released; an id the
// engine does not send is logged.
[[gnu::always_inline]] inline void CVaraContext::DrainAudioMessages() {
    uint32_t id = 0;
    AuMessageData* data = nullptr;
    uint64_t parameter = 0;
    while (AuMessagePopToVara(&id, &data, &parameter)) {
        // An unknown id is logged, and so is a message that should carry data and has none. Either
        // way the loop goes on, so one bad message does not block the queue.
        if (id >= AU_TO_VARA_MESSAGES || (FormOf(id) == FORM_DATA && !data))
            LogPrintf(LOG_ERROR, u"Failed to handle audio->interface data message: %d.", id);
        if (data)
            AuMessageDataDestroy(data);
        // Cleared so that, if the next pop leaves the pointer unwritten, the data just destroyed
        // is not destroyed again.
        data = nullptr;
    }
    while (AuMessagePopToVara2(&id, &data, &parameter)) {
        if (id >= AU_TO_VARA_MESSAGES)
            LogPrintf(LOG_ERROR, u"Failed to handle audio->interface message.");
        if (data)
            AuMessageDataDestroy(data);
        data = nullptr;
    }
}

// Inlined into the frame's step: a frame that changes nothing calls nothing
// here but the two queries.
[[gnu::always_inline]] inline void CVaraContext::CheckSnapshots() {
    float height = 0.0f;
    // Without a camera hook, or when it gives no height, the camera counts as above the water; a
    // height of exactly 0 does too.
    const bool underWater = m_cameraHeight && m_cameraHeight(&height) && height > 0.0f;
    // Only the agent in the first slot is asked, which is why UnregisterSoundAgent closes gaps in
    // the list.
    const bool instrument = m_soundAgents[0] && m_soundAgents[0]->IsPlayingInstrument();
    if (underWater != m_underWater || instrument != m_instrumentMode)
        ApplySnapshots(underWater, instrument);
}

void CVaraContext::Advance(float seconds) {
    if (!m_initialized)
        return;
    m_lastSeconds = seconds;
    // The engine's messages are taken before anything new is sent in this frame.
    DrainAudioMessages();
    AdvanceMapQuery(seconds);
    CheckSnapshots();
    // The game's hour, for scripts that follow the day.
    if (const TimeOfDayClient::CContext* clock = TimeOfDayClientContext())
        AudioContext().SetPropertyFloatIfChanged(AU_PROPERTY_TIME_OF_DAY,
                                                 ContentTimeOfDayToHours(clock->GetTimeOfDay()));
    // The effects' level, given the engine again only when the volumes move.
    const float volumes = m_options.volumes[AU_VOLUME_CHANNEL_MASTER] * m_options.volumes[AU_VOLUME_CHANNEL_EFFECT];
    // Compares the product of the two volumes, not each one. Shutdown puts -1 here, which no
    // product of volumes within 0..1 equals, so the first frame after a new start sends the level.
    if (volumes != m_storedVolumes) {
        AudioContext().SetStoredLevel(GetEffectVolumeScale());
        m_storedVolumes = volumes;
    }
    // The local player's notes, for the server.
    AuBandManagerGet()->PumpToVara();
    AuTestFrame();
}

// Most of the engine calls made on the way out need m_initialized, so it is cleared only after the
// test console, the scanner and the scene are done with.
void CVaraContext::Shutdown() {
    if (!m_initialized)
        return;
    AuTestStop();
    AudioContext().SetScanner(nullptr);
    m_mapQuery.Clear();
    m_mapScriptCount = 0;
    m_probeText[0] = 0;
    // By reference, so that the member itself becomes null and SetVolume no longer uses a released
    // control.
    for (IAuVolumeControl*& volume : m_volumes) {
        if (volume)
            volume->Release();
        volume = nullptr;
    }
    // Ends whichever scene is running, not just a story, and has to come before m_initialized is
    // cleared or its cue and snapshot calls would be skipped.
    LeaveStateThree();
    m_initialized = false;
    m_lastSeconds = 0.0f;
    m_storedVolumes = -1.0f;
    m_sceneState = 0;
    m_instrumentMode = false;
    m_underWater = false;
}

void CVaraContext::UpdatePositionalVoice() {
    // Without a record from the platform there is nowhere to write, and the state is not even
    // asked for.
    auto* record = static_cast<AuVoiceLinkRecord*>(AuPlatformGetMumbleLink());
    if (!record || !m_initialized || !m_voiceLink)
        return;
    AuVoiceLinkState state;
    // When the hook has no state, the record keeps what was last written.
    if (m_voiceLink(&state))
        AuVoiceLinkWrite(record, state);
}

// The format must hold exactly one %s, for name; the line buffer has 160 characters.
void CVaraContext::Report(const char* format, const char* name) {
    if (!m_report)
        return;
    char line[160];
    StrPrintf(line, sizeof line, format, name);
    m_report(line);
}

// A type out of range is ignored before it can index the name table.
void CVaraContext::SetSnapshot(uint32_t type) {
    if (type >= AU_SNAPSHOTS || !m_initialized)
        return;
    char name[32];
    Token64::ToString(name, sizeof name, AU_SNAPSHOT_NAMES[type]);
    Report("Vl2: audio snapshot %s set", name);
    AudioContext().SetMixerSnapshot(AU_SNAPSHOT_NAMES[type]);
}

void CVaraContext::RemoveSnapshot(uint32_t type) {
    if (type >= AU_SNAPSHOTS || !m_initialized)
        return;
    AudioContext().RemoveMixerSnapshot(AU_SNAPSHOT_NAMES[type]);
}

// The invalid name takes every snapshot off the mixer.
void CVaraContext::RemoveAllSnapshots() {
    if (m_initialized)
        AudioContext().RemoveMixerSnapshot(TOKEN64_INVALID);
}

// Gives the interface script a named value. Callers send it before the cue that depends on it.
void CVaraContext::Event(Token64 name, Token64 value) {
    if (m_initialized)
        AudioContext().SendScriptEventToken(AU_SCRIPT_INTERFACE, name.Low(), name.High(), value);
}

// A type without a valid cue name is dropped by Cue.
void CVaraContext::PlayUiCue(uint32_t type) { Cue(AU_SCRIPT_INTERFACE, AuCueName(type)); }

void CVaraContext::PlayItemCue(Token64 cue, uint32_t itemType, uint32_t armorWeight, uint32_t weaponType) {
    // The script hears what the item is before the cue that plays its sound; sent after it, the
    // values would come too late for that cue.
    Event(AU_EVENT_ITEM_TYPE, AuItemTypeValue(itemType));
    Event(AU_EVENT_ITEM_CLASS, AuItemClassValue(itemType));
    if (itemType == AU_ITEM_TYPE_ARMOR)
        Event(AU_EVENT_ARMOR_CLASS, AuArmorClassValue(armorWeight));
    else if (itemType == AU_ITEM_TYPE_WEAPON)
        Event(AU_EVENT_WEAPON_CLASS, AuWeaponClassValue(weaponType));
    Cue(AU_SCRIPT_INTERFACE, cue);
    // Back to none after the cue. Armor and weapon classes are sent only for their own item types,
    // so without this a ring after a sword would still carry the sword's class.
    Event(AU_EVENT_ITEM_TYPE, AU_VALUE_NONE);
    Event(AU_EVENT_ARMOR_CLASS, AU_VALUE_NONE);
    Event(AU_EVENT_WEAPON_CLASS, AU_VALUE_NONE);
}

void CVaraContext::PlayAlertCue(Token64 value) {
    Event(AU_EVENT_ALERT, value);
    Cue(AU_SCRIPT_INTERFACE, AU_CUE_ALERT);
}

// The value goes first because the cue is what makes the script act on it.
void CVaraContext::PlayRewardCue(uint32_t type, Token64 value) {
    Event(AU_EVENT_REWARD, value);
    PlayUiCue(type);
}

void CVaraContext::PlayRewardKindCue(uint32_t type, uint32_t kind) { PlayRewardCue(type, AuRewardKindValue(kind)); }

void CVaraContext::PlayRewardDefaultCue(uint32_t type) { PlayRewardCue(type, AU_VALUE_REWARD_DEFAULT); }

void CVaraContext::PlayProfessionCue(uint32_t type, uint32_t profession, uint32_t tier) {
    Event(AU_EVENT_PROFESSION, AuProfessionValue(profession));
    // The tier goes as a number, which Event cannot carry, so the check for a running engine is
    // repeated here. Tiers count from 0 in the game and from 1 in the script: tier 0 is sent as
    // 1.0.
    if (m_initialized)
        AudioContext().SendScriptEvent(AU_SCRIPT_INTERFACE, AU_EVENT_TIER.Low(), AU_EVENT_TIER.High(),
                                       static_cast<float>(tier) + 1.0f);
    PlayUiCue(type);
}

void CVaraContext::Cue(Token64 script, Token64 cue) {
    // An invalid name is no cue, so callers may pass on a lookup's result without testing it.
    if (!m_initialized || !cue.IsValid())
        return;
    // The engine takes the 64-bit name as two halves, the low 32 bits first.
    AudioContext().SendScriptCue(script, static_cast<uint32_t>(cue.Bits()), static_cast<uint32_t>(cue.Bits() >> 32),
                                 0.0f);
}

// The state is kept even when the engine is not running. It indexes the value table without a
// check, so callers must pass 0 to 3.
void CVaraContext::SetSceneState(int state) {
    m_sceneState = state;
    if (m_initialized)
        AudioContext().SetPropertyToken(AU_PROPERTY_SCENE_STATE, AU_SCENE_STATE_VALUES[state]);
}

void CVaraContext::ReportScene(const char* scene) {
    if (!m_report)
        return;
    char line[160];
    StrPrintf(line, sizeof line, "Vl2: audio scene %s: state %d", scene, m_sceneState);
    m_report(line);
}

// What every scene entry and the map load begin with. The reset passes
// through state 1 on its way to 0, as the scenes leave it.
void CVaraContext::ResetScene() {
    // State 1 is passed through and EndStory below ends at 0, so a following EnterStateOne is not
    // stopped by its test for a repeated call.
    SetSceneState(1);
    // Both flags go back together with the snapshots. If the camera is still under water,
    // CheckSnapshots then sees a change in the next frame and sets the snapshot again; with the
    // flags kept, it would not.
    m_instrumentMode = false;
    m_underWater = false;
    RemoveAllSnapshots();
    EndStory();
}

void CVaraContext::EnterLogin() {
    // The reset goes through the setters, so each changed option is also marked for saving.
    if (ParamGetFlag(PARAM_FLAG_DEFAULTS))
        ResetOptions();
    ResetScene();
    Cue(AU_SCRIPT_FRONT_END, CUE_FRONT_END_SCREEN);
    Cue(AU_SCRIPT_FRONT_END, CUE_FRONT_END_MUSIC);
    ReportScene("login");
}

void CVaraContext::EnterCharacterSelect() {
    ResetScene();
    if (m_initialized)
        AudioContext().ClearMapScripts();
    // The engine has just dropped the map scripts, so the list must not send them cues or stop
    // them later.
    m_mapScriptCount = 0;
    Cue(AU_SCRIPT_FRONT_END, CUE_FRONT_END_SCREEN);
    // The music cue is held back when a cinema is named among the launch parameters.
    if (ParamIsStringEmpty(PARAM_STRING_CINEMA))
        Cue(AU_SCRIPT_FRONT_END, CUE_FRONT_END_MUSIC);
    ReportScene("character select");
}

void CVaraContext::SetCharacterSelectParameter(float value) {
    if (m_initialized)
        AudioContext().SetPropertyFloatIfChanged(AU_PROPERTY_CHAR_SELECT, value);
}

// A path with a file id is shown as "file 1234", one without an id as its own text, and a null
// path as an empty string.
void AuFileNameText(const char16_t* path, char* out, unsigned chars) {
    if (const uint32_t id = path ? FileConvertPathToId(path, nullptr) : 0)
        StrPrintf(out, chars, "file %u", id);
    else
        StrConvertWideToAscii(out, path ? path : u"", chars);
}

// False when there is no content, no such record, or the record lacks a valid script or a file
// name. In the last case out has already been written, so callers must go by the result.
bool AuContentAudioDef(const Guid& guid, AuAudioDef* out) {
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(guid) : nullptr;
    if (!record)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(record);
    out->script = Token64(BytesLoadLe64(bytes + ContentSchema::AUDIO_DEF_SCRIPT));
    out->file = ContentArenaText(BytesLoadLe32(bytes + ContentSchema::AUDIO_DEF_FILE));
    return out->script.IsValid() && out->file && out->file[0];
}

unsigned AuMapDefAudioScripts(const void* mapDef, AuAudioDef* out, unsigned max) {
    if (!mapDef)
        return 0;
    const auto* map = static_cast<const uint8_t*>(mapDef);
    const uint32_t count = BytesLoadLe32(map + ContentSchema::MAP_AUDIO_SCRIPT_COUNT);
    // The record holds the place of the script array in the content arena, not a pointer;
    // ContentArenaRange turns it into memory for the full byte length.
    const uint32_t slot = ContentLoadSlot<uint8_t>(mapDef, ContentSchema::MAP_AUDIO_SCRIPTS).Offset();
    // A count past what any map holds is a damaged record: none.
    const uint8_t* scripts = count && count <= 1024
                                 ? ContentArenaRange(slot, count * ContentSchema::MAP_AUDIO_SCRIPT_BYTES)
                                 : nullptr;
    unsigned found = 0;
    // A refused range leaves scripts null and the loop does not run.
    for (uint32_t i = 0; scripts && i < count && found < max; ++i) {
        const uint8_t* entry = scripts + i * ContentSchema::MAP_AUDIO_SCRIPT_BYTES;
        const AuAudioDef def = {Token64(BytesLoadLe64(entry)), ContentArenaText(BytesLoadLe32(entry + 8))};
        // Incomplete entries are skipped and the rest packed: of three entries with the second
        // lacking a file, two are returned, in slots 0 and 1.
        if (def.script.IsValid() && def.file && def.file[0])
            out[found++] = def;
    }
    return found;
}

// The world's global audio; a content without it is logged once and the
// maps play without the world's script.
bool CVaraContext::GlobalAudio(AuAudioDef* def) {
    if (m_initialized && m_audioDefs && m_audioDefs(ContentSchema::AUDIO_DEF_GLOBAL_GUID, def))
        return true;
    // Also reached when no definition hook is set. The flag is not cleared by Shutdown, so the
    // message comes once per run.
    if (m_initialized && !m_globalMissingLogged) {
        m_globalMissingLogged = true;
        LogPrintfA(LOG_ERROR, "The content has no global audio definition: the maps play without the world's script.");
    }
    return false;
}

// Unlike the global audio, a missing story definition is normal and is not logged.
bool CVaraContext::StoryAudio(AuAudioDef* def) {
    return m_initialized && m_audioDefs && m_audioDefs(ContentSchema::AUDIO_DEF_STORY_GUID, def);
}

void CVaraContext::BeginMapLoad() {
    // Takes all snapshots off, so the loading snapshot has to be set after it.
    ResetScene();
    SetSnapshot(AU_SNAPSHOT_LOADING);
    if (m_initialized)
        AudioContext().RefreshMusic();
    AuAudioDef world;
    // The world's script is silent while a map loads; EndMapLoad starts it again.
    if (GlobalAudio(&world))
        AudioContext().StopScript(world.script);
    ReportScene("map load");
}

void CVaraContext::EndMapLoad() {
    // The second reset of a load takes the loading snapshot off before the map's own is set.
    ResetScene();
    Cue(AU_SCRIPT_FRONT_END, CUE_MAP_ENTRY);
    SetSnapshot(AU_SNAPSHOT_MAP);
    ReportScene("map entry");
    AuAudioDef world;
    if (GlobalAudio(&world)) {
        AudioContext().PlayScriptFile(world.script, world.file);
        ReportScript("the world's", world);
    }
}

void CVaraContext::ApplyMapAudio(const void* mapDef) {
    if (!m_initialized)
        return;
    // Only the previous map's own scripts stop: the settings' scripts (the
    // music, the instruments) and the world's script play on.
    for (unsigned i = 0; i < m_mapScriptCount; ++i)
        AudioContext().StopScript(m_mapScripts[i]);
    // A null map definition gives a count of 0, so the call then just stops the previous map's
    // scripts.
    AuAudioDef scripts[MAP_SCRIPTS_MAX];
    m_mapScriptCount = AuMapDefAudioScripts(mapDef, scripts, MAP_SCRIPTS_MAX);
    for (unsigned i = 0; i < m_mapScriptCount; ++i) {
        m_mapScripts[i] = scripts[i].script;
        AudioContext().PlayScriptFile(scripts[i].script, scripts[i].file);
        ReportScript("the map's", scripts[i]);
    }
}

// Reaches only the scripts ApplyMapAudio started; before a map has any, nothing is sent.
void CVaraContext::CueMapScripts(Token64 cue) {
    for (unsigned i = 0; i < m_mapScriptCount; ++i)
        Cue(m_mapScripts[i], cue);
}

void CVaraContext::OnMapLoaderReady() {
    // Speaker mode 0 is reported when the engine is not running.
    const int speakers = m_initialized ? AudioContext().GetOutputSpeakerMode() : 0;
    if (DebugInfoClient::CContext* debugInfo = DebugInfoClientContext()) {
        debugInfo->SendMetric2(AU_METRIC_ID, AU_METRIC_KIND_LOADED, 0);
        debugInfo->SendMetric2(AU_METRIC_ID, AU_METRIC_KIND_SPEAKERS, static_cast<uint32_t>(speakers));
    }
    if (m_report) {
        char line[96];
        StrPrintf(line, sizeof line, "Vl2: audio: the map is ready, speaker mode %d", speakers);
        m_report(line);
    }
}

void CVaraContext::ApplyMapKind(uint32_t mapType) {
    if (m_initialized)
        AudioContext().SetMapId(MapTypeIsWvw(mapType) ? AU_MAP_ID_WVW : 0);
}

void CVaraContext::EnterStateOne() {
    // A repeated call does nothing, so the cues below are not sent twice for one entry into the
    // game.
    if (m_sceneState == 1)
        return;
    SetSceneState(1);
    SetSnapshot(AU_SNAPSHOT_GAMEPLAY);
    Cue(AU_SCRIPT_INTERFACE, CUE_GAME_IN);
    Cue(AU_SCRIPT_INTERFACE, CUE_HUD_IN);
    // An invalid m_stateOneCue is dropped by Cue, so this one is optional.
    Cue(AU_SCRIPT_FRONT_END, m_stateOneCue);
    CueMapScripts(CUE_MAP_GAME);
    ReportScene("gameplay");
}

void CVaraContext::EnterStateTwo() {
    if (m_sceneState == 2)
        return;
    SetSceneState(2);
    // Whatever snapshot the game had on goes first, leaving the paused one alone on the mixer.
    RemoveAllSnapshots();
    SetSnapshot(AU_SNAPSHOT_PAUSED);
    Cue(AU_SCRIPT_INTERFACE, CUE_PAUSE_IN);
    CueMapScripts(CUE_MAP_PAUSED);
    ReportScene("paused");
}

void CVaraContext::LeaveState() {
    // Already left: without this test the leaving cues would sound again.
    if (m_sceneState == 0)
        return;
    SetSceneState(0);
    RemoveAllSnapshots();
    Cue(AU_SCRIPT_FRONT_END, CUE_FRONT_END_LEAVE);
    Cue(AU_SCRIPT_INTERFACE, CUE_GAME_OUT);
    Cue(AU_SCRIPT_INTERFACE, CUE_HUD_OUT);
    CueMapScripts(CUE_MAP_LEAVE);
    ReportScene("left");
}

// A story scene: its own snapshot (the data has no story script of its own
// to start).
void CVaraContext::EnterStateThree() {
    if (m_sceneState == 3)
        return;
    SetSceneState(3);
    // Clears the mixer before the story's snapshot is set; the other order would remove that one
    // too.
    RemoveAllSnapshots();
    Cue(AU_SCRIPT_INTERFACE, CUE_STORY_IN);
    SetSnapshot(AU_SNAPSHOT_STORY);
    ReportScene("story");
    AuAudioDef story;
    if (StoryAudio(&story)) {
        // Stopped first, so that a script still running from an earlier story starts over.
        AudioContext().StopScript(story.script);
        AudioContext().PlayScriptFile(story.script, story.file);
        ReportScript("the story's", story);
    }
}

void CVaraContext::LeaveStateThree() {
    // Tests for 0 and not for 3, so it ends the game and paused states as well; Shutdown relies on
    // this.
    if (m_sceneState == 0)
        return;
    EndStory();
    ReportScene("story over");
}

// Also run by every ResetScene, whether or not a story was playing, so the cue, the snapshot
// removal and the stop must be harmless without one. It always leaves the state at 0.
void CVaraContext::EndStory() {
    SetSceneState(0);
    Cue(AU_SCRIPT_INTERFACE, CUE_STORY_OUT);
    RemoveSnapshot(AU_SNAPSHOT_STORY);
    AuAudioDef story;
    if (StoryAudio(&story))
        AudioContext().StopScript(story.script);
}

void CVaraContext::ReportScript(const char* whose, const AuAudioDef& def) {
    if (!m_report)
        return;
    char name[32];
    Token64::ToString(name, sizeof name, def.script);
    char file[128];
    AuFileNameText(def.file, file, sizeof file);
    char line[240];
    StrPrintf(line, sizeof line, "Vl2: audio: %s script %s plays %s", whose, name, file);
    m_report(line);
}

void CVaraContext::RegisterSoundAgent(const IAuSoundAgent* agent) {
    // The whole list is searched for the agent before a free slot is taken, so registering twice
    // keeps one entry.
    for (const IAuSoundAgent*& slot : m_soundAgents)
        if (slot == agent)
            return;
    // With every slot taken the agent is left out without a message. The list does not own the
    // agents: one must unregister before it is destroyed, since CheckSnapshots calls through the
    // first slot.
    for (const IAuSoundAgent*& slot : m_soundAgents)
        if (!slot) {
            slot = agent;
            return;
        }
}

void CVaraContext::UnregisterSoundAgent(const IAuSoundAgent* agent) {
    const unsigned slots = static_cast<unsigned>(std::size(m_soundAgents));
    for (unsigned i = 0; i < slots; ++i)
        if (m_soundAgents[i] == agent) {
            // The later agents move down one place, keeping their order: removing A from A, B, C
            // leaves B, C and an empty slot. B is then first and decides the instrument snapshot.
            for (unsigned k = i; k + 1 < slots; ++k)
                m_soundAgents[k] = m_soundAgents[k + 1];
            m_soundAgents[slots - 1] = nullptr;
            return;
        }
}

// The camera below the water's surface and the player's instrument choose
// among the three snapshots of the water and the instrument.
void CVaraContext::ApplySnapshots(bool underWater, bool instrument) {
    // Compared before the member is overwritten, so the line appears only when the camera crosses
    // the surface and not when just the instrument changes.
    if (underWater != m_underWater)
        Report("Vl2: audio: the camera is %s", underWater ? "under water" : "above the water");
    m_underWater = underWater;
    m_instrumentMode = instrument;
    AudioContext().SetPropertyFloatIfChanged(AU_PROPERTY_UNDER_WATER, underWater ? 1.0f : 0.0f);
    // At most one of the three snapshots stays on, so each branch removes the other two before
    // setting its own. Diving while playing, for example, swaps the instrument snapshot for the
    // combined one.
    if (instrument && underWater) {
        RemoveSnapshot(AU_SNAPSHOT_UNDER_WATER);
        RemoveSnapshot(AU_SNAPSHOT_INSTRUMENT);
        SetSnapshot(AU_SNAPSHOT_INSTRUMENT_UNDER_WATER);
    } else if (instrument) {
        RemoveSnapshot(AU_SNAPSHOT_INSTRUMENT_UNDER_WATER);
        RemoveSnapshot(AU_SNAPSHOT_UNDER_WATER);
        SetSnapshot(AU_SNAPSHOT_INSTRUMENT);
    } else if (underWater) {
        RemoveSnapshot(AU_SNAPSHOT_INSTRUMENT_UNDER_WATER);
        RemoveSnapshot(AU_SNAPSHOT_INSTRUMENT);
        SetSnapshot(AU_SNAPSHOT_UNDER_WATER);
    } else {
        RemoveSnapshot(AU_SNAPSHOT_INSTRUMENT_UNDER_WATER);
        RemoveSnapshot(AU_SNAPSHOT_INSTRUMENT);
        RemoveSnapshot(AU_SNAPSHOT_UNDER_WATER);
    }
}

void CVaraContext::SetClockProperties() {
    TimeDesc now;
    // Day, month, year and hour are the player's local time; the part of the year below comes from
    // UTC seconds.
    TimeFileTimeToDesc(&now, TimeFileTimeToLocal(TimeGetFileTimeUtc()));
    // The last value is the fraction passed of a 365-day year counted from 2001: a remainder of
    // 15768000 seconds gives 0.5.
    const float values[5] = {
        static_cast<float>(now.day), static_cast<float>(now.month), static_cast<float>(now.year),
        static_cast<float>(now.hour),
        static_cast<float>(TimeGetSecondsSince2001Utc() % SECONDS_OF_365_DAYS) / static_cast<float>(SECONDS_OF_365_DAYS)};
    for (unsigned i = 0; i < 5; ++i)
        AudioContext().SetPropertyFloat(AU_CLOCK_PROPERTY_NAMES[i], values[i]);
}

float CVaraContext::GetEffectVolumeScale() const {
    const float product = m_options.volumes[AU_VOLUME_CHANNEL_MASTER] * m_options.volumes[AU_VOLUME_CHANNEL_EFFECT];
    // Full level is reached at a product of 0.75: volumes 1.0 and 0.6 give 0.8, while 0.9 and 0.9
    // give 1.08, which is cut to 1.
    const float scale = product / 0.75f;
    return scale > 1.0f ? 1.0f : scale;
}

void CVaraContext::RegisterPrefNotify() {
    // Without a preference context nothing is registered and the flag stays down, so the call can
    // be made again later.
    if (m_prefRegistered || !PrefContextGet())
        return;
    PrefContextGet()->AddNotify(this);
    m_prefRegistered = true;
}

void CVaraContext::UnregisterPrefNotify() {
    if (!m_prefRegistered)
        return;
    // The preference context may already be gone; the flag is lowered all the same, so a new
    // registration is possible.
    if (PrefContextGet())
        PrefContextGet()->RemoveNotify(this);
    m_prefRegistered = false;
}

void CVaraContext::OnPrefImport(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_LOCAL)
        return;
    uint32_t bytes = 0;
    const void* data = pack ? pack->LockChunk(PREF_CHUNK_AUDIO, PREF_AUDIO_VERSION, &bytes) : nullptr;
    AuVaraOptions options;
    const bool read = data && AuVaraOptionsUnpack(data, bytes, &options);
    // Unlocked only after the unpacking, which reads the chunk's memory. A chunk that was locked
    // is released even when it could not be read.
    if (data)
        pack->UnlockChunk(PREF_CHUNK_AUDIO);
    m_optionsFromPreferences = read;
    if (!read) {
        // No usable chunk: the defaults, written with the next export.
        SetOptions(AuVaraOptionsDefaults());
        // Marked explicitly: when the current options already equal the defaults, the setters see
        // no change and would not ask for an export.
        MarkDirty();
        return;
    }
    SetOptions(options);
}

void CVaraContext::OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap*) {
    if (location != PREF_LOCATION_LOCAL)
        return;
    PrefPackAudio record;
    AuVaraOptionsPack(m_options, &record);
    writer->WriteChunk(PREF_CHUNK_AUDIO, PREF_AUDIO_VERSION, PREF_PACK_AUDIO_V3, &record);
}

// Goes through the setters so that each value is checked, saved only if changed and passed to the
// engine. A change of both quality and device sends the device configuration twice.
void CVaraContext::SetOptions(const AuVaraOptions& options) {
    for (unsigned i = 0; i < AU_VOLUME_CHANNELS; ++i)
        SetVolume(static_cast<EAuVolumeChannel>(i), options.volumes[i]);
    SetQuality(options.quality);
    SetPlayInBackground(options.playInBackground);
    SetDeviceId(options.deviceId);
    SetMidiDevice(options.midiDeviceId);
    SetMusicInterval(options.musicInterval);
}

void CVaraContext::ResetOptions() { SetOptions(AuVaraOptionsDefaults()); }

void CVaraContext::MarkDirty() {
    if (CPrefContext* prefs = PrefContextGet())
        prefs->SetDirty(PREF_LOCATION_LOCAL, 0);
}

float CVaraContext::GetVolume(EAuVolumeChannel channel) const {
    if (channel >= AU_VOLUME_CHANNELS)
        return 0.0f;
    return m_options.volumes[channel];
}

void CVaraContext::SetVolume(EAuVolumeChannel channel, float volume) {
    if (channel >= AU_VOLUME_CHANNELS)
        return;
    // Clamped before the comparison, so 1.5 on a channel already at 1 changes nothing and marks
    // nothing.
    volume = Unit(volume);
    if (m_options.volumes[channel] != volume) {
        m_options.volumes[channel] = volume;
        MarkDirty();
    }
    // Sent even when the stored value is the same; the control is null until Initialize and after
    // Shutdown.
    if (m_volumes[channel])
        m_volumes[channel]->SetValues(volume, 1.0f);
}

void CVaraContext::SetQuality(int quality) {
    // A value out of range becomes the default, not the nearest limit.
    if (quality < 0 || quality > AU_VARA_QUALITY_MAX)
        quality = AU_VARA_QUALITY_DEFAULT;
    if (m_options.quality == quality)
        return;
    m_options.quality = quality;
    MarkDirty();
    SendDeviceConfig();
}

void CVaraContext::SetPlayInBackground(bool on) {
    // Only the option changes here; the mute state follows at the next window event that consults
    // it.
    if (m_options.playInBackground == on)
        return;
    m_options.playInBackground = on;
    MarkDirty();
}

void CVaraContext::SetDeviceId(const Guid& device) {
    if (!memcmp(&m_options.deviceId, &device, sizeof device))
        return;
    m_options.deviceId = device;
    MarkDirty();
    SendDeviceConfig();
}

void CVaraContext::SetMidiDevice(uint8_t index) {
    if (m_options.midiDeviceId != index) {
        m_options.midiDeviceId = index;
        MarkDirty();
    }
    // Outside the comparison, so choosing the same device again still reaches the engine.
    if (m_initialized)
        Audio::AuMidiSetDeviceIndex(index);
}

void CVaraContext::ClearMidiDevice() {
    if (m_options.midiDeviceId != 0) {
        m_options.midiDeviceId = 0;
        MarkDirty();
    }
    if (m_initialized)
        Audio::AuMidiSetDeviceIndex(AU_VARA_MIDI_NONE);
}

void CVaraContext::SetMusicInterval(float seconds) {
    if (m_options.musicInterval != seconds) {
        m_options.musicInterval = seconds;
        MarkDirty();
    }
    if (m_initialized)
        AudioContext().SetMusicInterval(seconds);
}

void CVaraContext::FillDeviceConfig(Audio::DeviceConfig* config) const {
    config->quality = m_options.quality;
    static constexpr Guid NONE{};
    // No device chosen: the output the sound driver offers.
    config->device = memcmp(&m_options.deviceId, &NONE, sizeof NONE) ? m_options.deviceId : AUDIO_GUID_KEEP_DRIVER;
}

// Sends the complete configuration, since quality and device travel together.
void CVaraContext::SendDeviceConfig() {
    if (!m_initialized)
        return;
    Audio::DeviceConfig config;
    FillDeviceConfig(&config);
    AudioContext().SetDeviceConfig(config);
}

// Does nothing before Initialize, which works out the mute state itself from the flags the window
// events left.
void CVaraContext::Mute(bool mute) {
    if (m_initialized)
        AudioContext().SetMute(mute);
}

void CVaraContext::OnDeactivated() {
    m_active = false;
    if (!m_options.playInBackground)
        Mute(true);
}

void CVaraContext::OnActivated() {
    m_active = true;
    // Unmutes only when no other reason for silence is left. A window that is both minimized and
    // inactive stays muted after OnRestored, and sounds again with OnActivated.
    if (!m_forcedMute && !m_minimized)
        Mute(false);
}

void CVaraContext::OnMinimized() {
    m_minimized = true;
    // The option to play in the background covers a minimized window as well as an inactive one.
    if (!m_options.playInBackground)
        Mute(true);
}

void CVaraContext::OnRestored() {
    m_minimized = false;
    if (!m_forcedMute && m_active)
        Mute(false);
}

void CVaraContext::ForceMuteOn() {
    // Remembered apart from the window flags, so activating or restoring the window does not undo
    // it.
    m_forcedMute = true;
    Mute(true);
}

void CVaraContext::ForceMuteOff() {
    m_forcedMute = false;
    // With background play off and the window inactive, the sound stays muted and OnActivated
    // turns it on later.
    if (m_options.playInBackground || m_active)
        Mute(false);
}

void CVaraContext::RunTestCommand(const char16_t* words) {
    if (m_initialized)
        AuTestCommand(words);
}

void CVaraContext::LoadDspPresets() { AuPresetSerializerLoad(); }

CVaraContext* AuVaraContextGet() {
    // Made on the first call and shared by all callers, who must not delete it.
    static CVaraContext s_context;
    return &s_context;
}

}  // namespace Au

bool AuVaraRunDebugCommand(const char16_t* line) {
    constexpr char16_t COMMAND[] = u".audio";
    constexpr unsigned COMMAND_CHARS = sizeof COMMAND / sizeof COMMAND[0] - 1;
    // Compares just the first 6 characters, the length of ".audio" without its terminator.
    if (!line || StrCmp(line, COMMAND, COMMAND_CHARS))
        return false;
    // The command must end there or be followed by a blank: ".audio mute" passes on " mute", while
    // ".audiox" is refused and left for others to handle.
    const char16_t next = line[COMMAND_CHARS];
    if (next && next != u' ' && next != u'\t')
        return false;
    Au::AuVaraContextGet()->RunTestCommand(line + COMMAND_CHARS);
    // The line counts as handled even when the sound is not running and the words had no effect.
    return true;
}
