#pragma once
// The game's side of the sound: the bridge between the game and the audio
// engine's game-thread interface. It keeps the player's sound options (in
// the local preferences' chunk 'audo', from the launch on), applies them to
// the engine when it starts with it, advances with the view's audio step,
// mutes the sound with the window's state and stops before the engine does;
// meanwhile it runs the developers' ".audio" commands (AuTest.h) and loads
// the DSP presets file when asked.
//
// Client context thread only.

#include <cstdint>

#include "Vara/Audio/AuMapQuery.h"
#include "Vara/Audio/AuVaraOptions.h"
#include "Vara/Audio/AuVoiceLink.h"
#include "Core/Basics/StrGuid.h"
#include "Services/Token/Token.h"
#include "Vara/Pref/Pref.h"

class IAuVolumeControl;
namespace Audio {
struct DeviceConfig;
}

namespace Au {

// The engine's volume groups behind the channels, in channel order.
extern const Token64 AU_VOLUME_GROUP_NAMES[AU_VOLUME_CHANNELS];
// The global properties of the local clock, set as the sound starts: day of
// the month, month, year, hour and the share of a 365-day year since 2001.
extern const Token64 AU_CLOCK_PROPERTY_NAMES[5];
// Audio-to-game messages carry ids below this.
constexpr uint32_t AU_TO_VARA_MESSAGES = 36;

// The mixer snapshots the game sets, by type.
enum EAuSnapshot : uint32_t {
    AU_SNAPSHOT_INSTRUMENT = 0,
    AU_SNAPSHOT_COMBAT = 1,
    AU_SNAPSHOT_DIALOG = 2,
    AU_SNAPSHOT_MENU = 3,
    AU_SNAPSHOT_MAP = 4,
    AU_SNAPSHOT_LOADING = 5,
    AU_SNAPSHOT_GAMEPLAY = 6,
    AU_SNAPSHOT_PAUSED = 7,
    AU_SNAPSHOT_STORY = 8,
    AU_SNAPSHOT_UNDER_WATER = 9,
    AU_SNAPSHOT_INSTRUMENT_UNDER_WATER = 10,
    AU_SNAPSHOT_CINEMATIC = 11,
    AU_SNAPSHOTS = 12,
};
// Agreed with the audio settings, which hold a snapshot of each name.
inline constexpr Token64 AU_SNAPSHOT_NAMES[AU_SNAPSHOTS] = {
    Token64("instrument"), Token64("combat"),     Token64("dialog"),    Token64("menu"),
    Token64("map"),        Token64("loading"),    Token64("gameplay"),  Token64("paused"),
    Token64("story"),      Token64("underwater"), Token64("instwater"), Token64("cinematic"),
};

// The scene's audio state: 0 none (the front end), 1 the game, 2 the game
// paused behind a screen, 3 a story scene. The engine's global property
// AU_PROPERTY_SCENE_STATE holds the state's value.
constexpr int AU_SCENE_STATES = 4;
extern const Token64 AU_SCENE_STATE_VALUES[AU_SCENE_STATES];
extern const Token64 AU_PROPERTY_SCENE_STATE;
// 1 while the camera is below the water's surface, else 0.
extern const Token64 AU_PROPERTY_UNDER_WATER;
// The game's time of day in hours (0 to 24), set each frame.
extern const Token64 AU_PROPERTY_TIME_OF_DAY;
// 1 while the character-select screen stands (its scene sets it).
extern const Token64 AU_PROPERTY_CHAR_SELECT;
// The two global scripts the scenes cue.
extern const Token64 AU_SCRIPT_FRONT_END;
extern const Token64 AU_SCRIPT_INTERFACE;

// A character's sound that can say whether its character plays an
// instrument (the first registered one answers for the player).
class IAuSoundAgent {
public:
    virtual bool IsPlayingInstrument() const = 0;

protected:
    ~IAuSoundAgent() = default;
};

// Where the world's camera is: false when no world is shown. The world's
// height axis points down: a height above 0 is below the water's surface.
using AuCameraHeightQuery = bool (*)(float* height);
// One line for each scene state, snapshot and map-audio step the context
// takes, for the program's own log.
using AuSceneReport = void (*)(const char* text);
// Where the listener stands and faces (game units), for the terrain probe:
// false when no world is shown.
using AuListenerQuery = bool (*)(Coord3f* position, Coord3f* facing);

// An audio definition of the content (the world's global audio, the story
// scenes' audio): the handle its script plays under and the script's file.
struct AuAudioDef {
    Token64 script;
    const char16_t* file;
};
// Finds the definition of a Guid; false when there is none.
using AuAudioDefQuery = bool (*)(const Guid& guid, AuAudioDef* out);
// The content context's records (ContentSchema's AUDIO_DEF layout).
bool AuContentAudioDef(const Guid& guid, AuAudioDef* out);
// A map definition's audio scripts (ContentSchema's MAP_AUDIO_SCRIPT
// layout), at most max of them; those without a handle or a file are left
// out.
unsigned AuMapDefAudioScripts(const void* mapDef, AuAudioDef* out, unsigned max);
// A file name for the program's lines: "file N" for a name that encodes a
// file id, else the name in ASCII.
void AuFileNameText(const char16_t* path, char* out, unsigned chars);

constexpr uint32_t AU_MAP_ID_WVW = 912;
// The debug-info client's metric of the sound at a map's load: the two
// words of its name folded into one id.
inline constexpr Token64 AU_METRIC_NAME = Token64("audiomapload");
constexpr uint32_t AU_METRIC_ID = static_cast<uint32_t>(AU_METRIC_NAME.Bits() ^ (AU_METRIC_NAME.Bits() >> 32));
constexpr uint32_t AU_METRIC_KIND_LOADED = 8;
constexpr uint32_t AU_METRIC_KIND_SPEAKERS = 9;

class CVaraContext final : public IPrefNotify {
public:
    // After the engine has started: the options reach it and the volume
    // channels get their controls.
    void Initialize();
    // Each frame, with the frame's seconds.
    void Advance(float seconds);
    // Before the engine stops.
    void Shutdown();
    // Each frame with a world: the positional-voice record, when the
    // platform maps its block (AuVoiceLink.h) and the query says where the
    // player is.
    void UpdatePositionalVoice();
    void SetVoiceLinkQuery(AuVoiceLinkQuery query) { m_voiceLink = query; }
    bool IsInitialized() const { return m_initialized; }

    void RegisterPrefNotify();
    void UnregisterPrefNotify();
    bool IsPrefRegistered() const { return m_prefRegistered; }

    // The options; each change marks the local preferences dirty.
    const AuVaraOptions& GetOptions() const { return m_options; }
    // Whether the options came from the preferences' chunk (else defaults).
    bool OptionsFromPreferences() const { return m_optionsFromPreferences; }
    void ResetOptions();
    float GetVolume(EAuVolumeChannel channel) const;
    // Volumes outside [0, 1] are kept within it.
    void SetVolume(EAuVolumeChannel channel, float volume);
    int GetQuality() const { return m_options.quality; }
    void SetQuality(int quality);
    bool GetPlayInBackground() const { return m_options.playInBackground; }
    void SetPlayInBackground(bool on);
    const Guid& GetDeviceId() const { return m_options.deviceId; }
    void SetDeviceId(const Guid& device);
    uint8_t GetMidiDevice() const { return m_options.midiDeviceId; }
    void SetMidiDevice(uint8_t index);
    // Stores 0; the engine's instruments hear no keyboard.
    void ClearMidiDevice();
    float GetMusicInterval() const { return m_options.musicInterval; }
    // Master × effect volume over 0.75, at most 1: the level the engine keeps
    // for the game.
    float GetEffectVolumeScale() const;
    void SetMusicInterval(float seconds);
    // The engine's configuration for these options.
    void FillDeviceConfig(Audio::DeviceConfig* config) const;

    // The window's state: inactive or minimised mutes unless the game plays
    // in the background; a forced mute (the desktop locked) always does.
    void OnDeactivated();
    void OnActivated();
    void OnMinimized();
    void OnRestored();
    void ForceMuteOn();
    void ForceMuteOff();

    // The scenes. Each of the entries and the map load begins with a reset:
    // state 0, every snapshot removed.
    void EnterLogin();
    void EnterCharacterSelect();
    // The character-select screen's parameter (AU_PROPERTY_CHAR_SELECT).
    void SetCharacterSelectParameter(float value);
    void BeginMapLoad();
    void EndMapLoad();
    // At map entry: the previous map's audio scripts stop and the map
    // definition's play (none without a definition); the scenes' map cues
    // reach them.
    void ApplyMapAudio(const void* mapDef);
    // The map loader has the map ready: the debug-info client hears the
    // sound's metric (kind 8 with 0, kind 9 with the output's speaker mode).
    void OnMapLoaderReady();
    // The engine's map id for the map entered: AU_MAP_ID_WVW for the maps of
    // the world-versus-world types, else 0.
    void ApplyMapKind(uint32_t mapType);
    void EnterStateOne();
    void EnterStateTwo();
    void LeaveState();
    void EnterStateThree();
    void LeaveStateThree();
    int GetSceneState() const { return m_sceneState; }
    void SetStateOneCue(Token64 cue) { m_stateOneCue = cue; }
    void SetSnapshot(uint32_t type);
    void RemoveSnapshot(uint32_t type);
    // The interface's sounds (AuCues.h); a type beyond its table plays and
    // sends "none".
    void PlayUiCue(uint32_t type);
    // The item's type and class, with the armour's weight class (type 0) or
    // the weapon's type (type 18), around the cue; then "none" again.
    void PlayItemCue(Token64 cue, uint32_t itemType, uint32_t armorWeight, uint32_t weaponType);
    void PlayAlertCue(Token64 value);
    void PlayRewardCue(uint32_t type, Token64 value);
    void PlayRewardKindCue(uint32_t type, uint32_t kind);
    void PlayRewardDefaultCue(uint32_t type);
    void PlayProfessionCue(uint32_t type, uint32_t profession, uint32_t tier);
    // Each frame: the camera (under water or not) and the player's
    // instrument choose the snapshot among 0, 9 and 10.
    void SetCameraHeightQuery(AuCameraHeightQuery query) { m_cameraHeight = query; }
    void RegisterSoundAgent(const IAuSoundAgent* agent);
    void UnregisterSoundAgent(const IAuSoundAgent* agent);
    bool IsUnderWater() const { return m_underWater; }
    void SetSceneReport(AuSceneReport report) { m_report = report; }
    void SetListenerQuery(AuListenerQuery query) { m_listener = query; }
    // Where the world's and the story scenes' scripts come from (the
    // content by default).
    void SetAudioDefQuery(AuAudioDefQuery query) { m_audioDefs = query; }

    // The engine's scanner, from Initialize to Shutdown: the map's rays and
    // terrain (AuMapQuery.h), with their debug lines.
    CMapQuery* GetMapQuery() { return &m_mapQuery; }

    // The words after ".audio".
    void RunTestCommand(const char16_t* words);
    // Loads the DSP presets file (AuPresetSerializer.h).
    void LoadDspPresets();
    float GetLastAdvanceSeconds() const { return m_lastSeconds; }

    // The local location's chunk 'audo'; the other locations hold nothing.
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override;
    void OnPrefCharacterData(const void*, uint32_t) override {}

private:
    void SetOptions(const AuVaraOptions& options);
    void MarkDirty();
    void SendDeviceConfig();
    void SetClockProperties();
    void DrainAudioMessages();
    void AdvanceMapQuery(float seconds);
    void Mute(bool mute);
    void ResetScene();
    void SetSceneState(int state);
    void RemoveAllSnapshots();
    void Cue(Token64 script, Token64 cue);
    void Event(Token64 name, Token64 value);
    void CheckSnapshots();
    void ApplySnapshots(bool underWater, bool instrument);
    void Report(const char* format, const char* name);
    void ReportScene(const char* scene);
    void EndStory();
    bool GlobalAudio(AuAudioDef* def);
    bool StoryAudio(AuAudioDef* def);
    void ReportScript(const char* whose, const AuAudioDef& def);
    void CueMapScripts(Token64 cue);

    AuVaraOptions m_options = AuVaraOptionsDefaults();
    IAuVolumeControl* m_volumes[AU_VOLUME_CHANNELS] = {};
    bool m_initialized = false;
    bool m_prefRegistered = false;
    bool m_optionsFromPreferences = false;
    bool m_forcedMute = false;
    bool m_minimized = false;
    bool m_active = true;
    float m_lastSeconds = 0.0f;
    float m_storedVolumes = -1.0f;  // master × effect when the engine last had the level (-1: never)
    Token64 m_stateOneCue;
    int m_sceneState = 0;
    bool m_instrumentMode = false;
    bool m_underWater = false;
    const IAuSoundAgent* m_soundAgents[4] = {};
    AuCameraHeightQuery m_cameraHeight = nullptr;
    AuSceneReport m_report = nullptr;
    AuVoiceLinkQuery m_voiceLink = nullptr;
    AuListenerQuery m_listener = nullptr;
    AuAudioDefQuery m_audioDefs = &AuContentAudioDef;
    bool m_globalMissingLogged = false;
    static constexpr unsigned MAP_SCRIPTS_MAX = 8;
    Token64 m_mapScripts[MAP_SCRIPTS_MAX] = {};
    unsigned m_mapScriptCount = 0;
    CMapQuery m_mapQuery;
    char m_probeText[64] = {};
};

CVaraContext* AuVaraContextGet();

}  // namespace Au

// A chat line that is a debug command: ".audio WORDS" runs WORDS on the
// audio test console and gives true; any other line gives false untouched.
bool AuVaraRunDebugCommand(const char16_t* line);
