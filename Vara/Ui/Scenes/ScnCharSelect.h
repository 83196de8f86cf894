#pragma once
// The character-select scene: the account's characters in a list, the
// selected one's name and model staged by the background sequence, and
// the buttons to play, create (and create a beta character), delete,
// choose a world and log out. Its panels fade after 15 seconds without
// input and come back with the next.
//
// What it needs of the account, the view, the staged sequence, the
// character models and the guilds comes through its host; the panels of
// other modules (awards, play time, tray, window buttons, the dialogs)
// through a registry. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"

constexpr unsigned SCN_CHAR_NAME_CHARS = NET_CHARACTER_NAME_CHARS;

// A character as the list shows it: a copy of the login connection's entry
// (its status, CharListEntryStatus: 107 and 1079 ask for a rename first;
// its flags, CharListEntryFlags: SCN_CHAR_FLAG_*; race and guild are its
// summary's).
using ScnCharEntry = CharListEntry;
constexpr uint32_t SCN_CHAR_FLAG_BETA = CHAR_LIST_FLAG_RESERVED;
constexpr uint32_t SCN_CHAR_STATUS_RENAME = 107;
constexpr uint32_t SCN_CHAR_STATUS_RENAME_FORCED = 1079;

// The scene's children by child code.
enum ScnCharSelectChild : uint32_t {
    SCN_CHAR_SELECT_AWARDS = 1,
    SCN_CHAR_SELECT_CREATE = 2,
    SCN_CHAR_SELECT_CREATE_BETA = 3,
    SCN_CHAR_SELECT_DELETE = 4,
    SCN_CHAR_SELECT_LOG_OUT = 5,
    SCN_CHAR_SELECT_PLAY = 6,
    SCN_CHAR_SELECT_WINDOW_BUTTONS = 7,
    SCN_CHAR_SELECT_WORLD = 8,
    SCN_CHAR_SELECT_PLAY_TIME = 9,
    SCN_CHAR_SELECT_INFO = 10,
    SCN_CHAR_SELECT_LIST = 11,
    SCN_CHAR_SELECT_DELETE_DIALOG = 13,
    SCN_CHAR_SELECT_RENAME_DIALOG = 14,
    SCN_CHAR_SELECT_ROTATION = 15,
    SCN_CHAR_SELECT_ERROR = 16,
    SCN_CHAR_SELECT_WORLD_DIALOG = 18,
    SCN_CHAR_SELECT_FIRST_WORLD_DIALOG = 19,
    SCN_CHAR_SELECT_DROP_LIST = 20,
    SCN_CHAR_SELECT_BANNER = 22,
    SCN_CHAR_SELECT_TRAY = 23,
    SCN_CHAR_SELECT_COUNT = 24,
    SCN_CHAR_SELECT_BETA_PROMPT_CREATE = 26,
    SCN_CHAR_SELECT_BETA_PROMPT_PLAY = 27,
};

// The scene's idle states.
enum ScnCharSelectIdle : uint32_t {
    SCN_CHAR_SELECT_IDLE_COUNTING = 0,
    SCN_CHAR_SELECT_IDLE_HIDDEN = 1,
    SCN_CHAR_SELECT_IDLE_VISIBLE = 2,
};

// Told by the host when a character model it built is ready.
class IScnCharModelReady {
public:
    virtual void OnCharacterModelReady(void* model) = 0;

protected:
    ~IScnCharModelReady() = default;
};

// Told by the host when a guild the scene listens to changed.
class IScnGuildListener {
public:
    virtual void OnGuildChanged(void* guild) = 0;

protected:
    ~IScnGuildListener() = default;
};

// What the scene reaches outside itself. Every operation answers
// neutrally by default: no characters, nothing done.
class IScnCharSelectHost {
public:
    // The account's characters, in list order.
    virtual unsigned CharacterCount() { return 0; }
    virtual bool GetCharacter(unsigned index, ScnCharEntry* out) { return (void)index, (void)out, false; }
    // Server values: 1 (the character slots less four), 49 (beta slots).
    virtual uint32_t ServerValue(uint32_t id) { return (void)id, 0; }
    virtual bool BetaCreationOpen() { return false; }
    virtual bool BetaStaffOnly() { return false; }
    virtual bool HasHomeWorld() { return true; }
    virtual unsigned PendingServerErrors() { return 0; }
    // The area in which panels stand.
    virtual Rect2f SafeRect(float width, float height) { return Rect2f{0, 0, width, height}; }

    // The view: false when creation may not start.
    virtual bool StartCreation(uint32_t beta) { return (void)beta, false; }
    virtual void SetCreationWorld(uint32_t world) { (void)world; }
    virtual void PlayCharacter(const char16_t* name, uint32_t world) { (void)name, (void)world; }
    virtual void DeleteCharacter(const char16_t* name) { (void)name; }
    virtual void LogOut() {}
    // The character context forgets its selection.
    virtual void ResetSelection() {}

    // The background sequence: created with the scene (its load told back
    // through ScnCharSelectSequenceLoaded), stopped and released with it.
    virtual void SequenceCreate() {}
    virtual void SequenceRelease() {}
    virtual void SequencePlay() {}
    virtual void SequenceCommand(const char16_t* command) { (void)command; }
    virtual void SequenceSetFloat(const char16_t* variable, float value) { (void)variable, (void)value; }
    // The render scene's day constant: (1, 1, 1, 1) for day, zeros for night.
    virtual void SetDaylightConstant(bool day) { (void)day; }

    // The selected character's model: built (its readiness told to ready)
    // and released; the sequence stages it (ScnCharSelectActorModel), so
    // the host withdraws it from the sequence before it lets it go.
    virtual void* BuildCharacterModel(const ScnCharEntry& entry, IScnCharModelReady* ready) {
        return (void)entry, (void)ready, nullptr;
    }
    virtual void ReleaseCharacterModel(void* model) { (void)model; }

    // Guilds: the guild of an id, or null while it is unknown; listening;
    // the emblem applied to a model.
    virtual void* FindGuild(const uint8_t (&guid)[16]) { return (void)guid, nullptr; }
    virtual void ListenToGuild(void* guild, IScnGuildListener* listener, bool listen) {
        (void)guild, (void)listener, (void)listen;
    }
    virtual void ApplyEmblem(void* model, void* guild) { (void)model, (void)guild; }
    // The information panel's guild line for a known guild (coded: its
    // name and tag); false leaves the line hidden.
    virtual bool GuildText(void* guild, TArray<char16_t>* coded) { return (void)guild, (void)coded, false; }

    virtual void PlaySound(uint32_t sound) { (void)sound; }
    // The sound's character-select parameter, set each frame the scene
    // stands.
    virtual void SetAudioParameter(float value) { (void)value; }

protected:
    ~IScnCharSelectHost() = default;
};

// Sounds the scene plays: cues of the interface's sound script, as the
// controls' are (the click is a button's).
enum ScnCharSelectSound : uint32_t {
    SCN_CHAR_SELECT_SOUND_CLICK = 64,
    SCN_CHAR_SELECT_SOUND_PLAY = 90,
    SCN_CHAR_SELECT_SOUND_CREATE = 91,
};

// The host (null: the neutral one).
void ScnCharSelectSetHost(IScnCharSelectHost* host);
// The page of one of the scene's panels or dialogs by child code (null:
// an empty frame stands in).
void ScnCharSelectSetPanel(uint32_t childCode, FrameProc proc);

void ScnCharSelectProc(const FrameMsgHeader* hdr, void* in, void* out);

// The live scene's frame, or 0.
uint32_t ScnCharSelectFrame();
// Selects the named character (case-insensitive) in the live scene's list,
// as a click on it would; false without a scene or such a character.
bool ScnCharSelectSelectCharacter(const char16_t* name);
// Selects the named character (case-insensitive; the first one for null
// or empty) in the live scene's list and presses Play as a click would;
// with no characters at all, starts creation as Play would. False without
// a scene or without such a character.
bool ScnCharSelectPlayCharacter(const char16_t* name);

// What the background sequence's owner tells the live scene: the sequence
// has loaded (it plays, and the awards panel comes); the sequence asks for
// an actor by its name code, answered (true) with the selected character's
// model at scale 1 when the code is the actor of that character's race
// slot and the ask is not a secondary one.
void ScnCharSelectSequenceLoaded();
bool ScnCharSelectActorModel(uint64_t actor, bool secondary, void** model, float* scale);
// The actor name code the sequence stages a race slot's character under
// (0 to 4; 0 for any other slot).
uint64_t ScnCharSelectRaceActor(uint32_t raceSlot);

// What the scene shows (tests and tools).
struct ScnCharSelectState {
    uint32_t idle;
    uint32_t modelFlags;  // 1 model ready, 2 emblem applied, 4 summary valid
    int32_t selected;     // list index, -1 for none
    unsigned characters;
    float yaw;
    uint32_t world;
};
bool ScnCharSelectGetState(ScnCharSelectState* state);
// Whether the live scene shows all it will: the list's cells have drawn
// their portraits (CharSelectList::PortraitsDrawn), the selected
// character's model, when it has one, is ready with its emblem, and the
// awards panel is not wiping in or out. True without a scene.
bool ScnCharSelectShownWhole();
// The names the list shows, in order (tests and tools).
unsigned ScnCharSelectListNames(const char16_t** names, unsigned capacity);
