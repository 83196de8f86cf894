#pragma once
// The character-create scene: ten creation steps (race, sex, profession,
// appearance, five biography questions, the name), each a panel of its
// own, over two staged sequences (the base sequence for race and sex, the
// profession's sequence after) that show the doll. The scene moves
// between the steps by Back, Next and Skip, keeps the doll placed, scaled
// and turned as the player moves the pointer and the rotation widget,
// rebuilds the doll when a choice changes, and turns the last step into the
// creation request.
//
// The creation context, the sequences, the appearance page and the view
// are reached through the host; the step panels through a registry (an
// empty frame stands in for a step without one). Client context thread
// only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"

constexpr uint32_t SCN_CHAR_CREATE_STEPS = 10;

enum ScnCharCreateChild : uint32_t {
    // Children 0 to 9 are the step panels.
    SCN_CHAR_CREATE_COUNTER = 11,
    SCN_CHAR_CREATE_BANNER = 12,
    SCN_CHAR_CREATE_BACK = 13,
    SCN_CHAR_CREATE_NEXT = 14,
    SCN_CHAR_CREATE_SKIP = 15,
    SCN_CHAR_CREATE_ERROR = 16,
    SCN_CHAR_CREATE_ROTATION = 17,
    SCN_CHAR_CREATE_TITLE = 18,
};

enum ScnCharCreateStep : uint32_t {
    SCN_CHAR_CREATE_STEP_RACE = 0,
    SCN_CHAR_CREATE_STEP_SEX = 1,
    SCN_CHAR_CREATE_STEP_PROFESSION = 2,
    SCN_CHAR_CREATE_STEP_APPEARANCE = 3,
    SCN_CHAR_CREATE_STEP_BIOGRAPHY = 4,  // 4 to 8
    SCN_CHAR_CREATE_STEP_NAME = 9,
};

// Broadcasts of the creation context.
constexpr uint32_t SCN_CHAR_CREATE_MSG_SENT = 0x10000001;
constexpr uint32_t SCN_CHAR_CREATE_MSG_FAILED = 0x10000002;

// The two sequences the scene stages the doll with.
enum ScnCharCreateSequence : uint32_t {
    SCN_CHAR_CREATE_SEQUENCE_BASE = 0,
    SCN_CHAR_CREATE_SEQUENCE_PROFESSION = 1,
};

// A pet the creation offers (profession 4).
struct ScnCharCreatePet {
    const char16_t* modelFile;
    float scale;
    uint32_t kind;
};

// RefreshModel's code of an armour dye's change (past the appearance bytes).
constexpr uint32_t SCN_CHAR_CREATE_REFRESH_DYES = 256;

// What the step panels get as their create parameter.
class ICharCreateHost {
public:
    virtual void* GetSequence(uint32_t step) = 0;
    virtual void Advance(uint32_t childCode) = 0;
    virtual void Retreat(uint32_t childCode) = 0;
    virtual void PressNext(uint32_t childCode) = 0;
    virtual void EnableNext(uint32_t childCode, bool enable) = 0;
    virtual void SetDaylight(bool day) = 0;
    virtual void SetModelSwitchA(uint32_t value) = 0;
    virtual void SetModelSwitchB(uint32_t value) = 0;
    // A choice changed: the doll is built again (the code says what: 27
    // the race, 29 the sex, 45 the profession or biography,
    // SCN_CHAR_CREATE_REFRESH_DYES an armour dye, which dresses it anew,
    // else an appearance byte).
    virtual void RefreshModel(uint32_t code) = 0;
    virtual void RequestPet() = 0;
    // The backdrop a step stands over (race and sex: the base sequence,
    // the others the current profession's): a token variable set, an
    // event fired (false when the backdrop has no script for it), its
    // time, a seek, and the screen point it anchors a figure's code at
    // (false: it gives none).
    virtual void BackdropSetCode(uint32_t step, const char16_t* variable, uint64_t code) = 0;
    virtual bool BackdropFire(uint32_t step, const char16_t* event) = 0;
    virtual float BackdropTime(uint32_t step) = 0;
    virtual void BackdropSeek(uint32_t step, float time) = 0;
    virtual bool BackdropAnchor(uint32_t step, uint64_t code, Coord2f* point) = 0;

protected:
    ~ICharCreateHost() = default;
};

// What the scene reaches outside itself. Every operation answers
// neutrally by default.
class IScnCharCreateHost {
public:
    // The creation context.
    virtual bool HasData() { return false; }
    virtual uint32_t GetRace() { return 2; }
    virtual uint32_t GetSex() { return 0; }
    virtual uint32_t GetProfession() { return 1; }
    virtual bool IsBetaCharacter() { return false; }
    virtual uint8_t GetAppearanceValue(uint32_t index) { return (void)index, 0; }
    virtual bool GetPet(ScnCharCreatePet* pet) { return (void)pet, false; }
    virtual const char16_t* GetName() { return u""; }
    virtual void CreateCharacter() {}
    // The doll: built with the build flags (a model the host keeps and
    // hands back to release), and released.
    virtual void* BuildModel(uint32_t flags, bool fromScratch, bool refresh) {
        return (void)flags, (void)fromScratch, (void)refresh, nullptr;
    }
    virtual void ReleaseModel(void* model) { (void)model; }
    // The character constants: the model key of a race and sex, the scale
    // factor of a body-height value.
    virtual uint64_t ModelKey(uint32_t race, uint32_t sex) { return uint64_t{race} << 8 | sex; }
    virtual float HeightScale(uint8_t value) { return (void)value, 1.0f; }
    // The parameter table's flag 12 (the short road).
    virtual bool ParamFlag12() { return false; }
    // The view goes back to character select.
    virtual void CancelCreation() {}

    // The sequences.
    virtual bool SequenceExists(uint32_t sequence) { return (void)sequence, false; }
    virtual bool SequencePlaying(uint32_t sequence) { return (void)sequence, false; }
    virtual void SequencePlay(uint32_t sequence) { (void)sequence; }
    virtual void SequenceCommand(uint32_t sequence, const char16_t* command) { (void)sequence, (void)command; }
    // A token variable: the race's base name ("base"), its race and sex
    // ("raceSex") or the appearance step's own ("appearance").
    virtual void SequenceSetToken(uint32_t sequence, const char16_t* variable, const char16_t* value) {
        (void)sequence, (void)variable, (void)value;
    }
    virtual void SequenceSetFloat(uint32_t sequence, const char16_t* variable, float value) {
        (void)sequence, (void)variable, (void)value;
    }
    // A token variable by its code, the time and a seek, and the screen
    // anchor of a figure's code (false: none).
    virtual void SequenceSetCode(uint32_t sequence, const char16_t* variable, uint64_t code) {
        (void)sequence, (void)variable, (void)code;
    }
    virtual float SequenceTime(uint32_t sequence) { return (void)sequence, 0.0f; }
    virtual void SequenceSeek(uint32_t sequence, float time) { (void)sequence, (void)time; }
    virtual bool SequenceAnchor(uint32_t sequence, uint64_t code, Coord2f* point) {
        return (void)sequence, (void)code, (void)point, false;
    }
    // The render scene's day constant.
    virtual void SetDaylightConstant(bool day) { (void)day; }
    // The pet shown beside the doll: loaded from its record's model file,
    // an animation played on it, released. The doll's pose for the
    // sequence, played on the doll before it is handed over.
    virtual void* LoadPetModel(const ScnCharCreatePet& pet) { return (void)pet, nullptr; }
    virtual void PlayPetAnimation(void* model, uint64_t animation) { (void)model, (void)animation; }
    virtual void ReleasePetModel(void* model) { (void)model; }
    virtual void PlayDollPose(void* doll) { (void)doll; }

    // The appearance page: its view mode (1: the close-up), refresh, and
    // what it is told of the doll.
    virtual uint32_t AppearanceViewMode() { return 0; }
    virtual void AppearanceRefresh() {}
    virtual void AppearanceSetModelKey(uint64_t key) { (void)key; }
    virtual void AppearanceSetProfession(uint32_t profession) { (void)profession; }

    // The pointer and the screen, in UI units.
    virtual Coord2f PointerPos() { return FrameGetPointerPos(); }
    virtual Coord2f ScreenSize() { return FrameGetScreenSize(); }
    virtual Rect2f SafeRect(float width, float height) { return Rect2f{0, 0, width, height}; }
    virtual void PlaySound(uint32_t sound) { (void)sound; }

protected:
    ~IScnCharCreateHost() = default;
};

// Sounds the scene plays: cues of the interface's sound script, as the
// controls' are (a step's choice clicks as a button does).
enum ScnCharCreateSound : uint32_t {
    SCN_CHAR_CREATE_SOUND_STEP = 64,
    SCN_CHAR_CREATE_SOUND_BACK = 92,
    SCN_CHAR_CREATE_SOUND_FORWARD = 93,
};

void ScnCharCreateSetHost(IScnCharCreateHost* host);
// The panel of a step (null: an empty frame stands in).
void ScnCharCreateSetPanel(uint32_t step, FrameProc proc);

void ScnCharCreateProc(const FrameMsgHeader* hdr, void* in, void* out);

// The step that Back or Next leads to from a step, -1 to leave: by the
// short table with flag 12, the beta table for a beta character, else the
// whole road.
int32_t ScnCharCreateNextStep(uint32_t step, bool flag12, bool beta);
int32_t ScnCharCreateBackStep(uint32_t step, bool flag12, bool beta);

// What the sequences ask of the live scene. The actor of the doll (once
// the profession's steps are entered) or of the pet (outside the appearance
// step, while the creation offers one): true with the model and its scale.
// The race's name: true with the current race's short name code while the
// creation has data.
enum ScnCharCreateActor : uint32_t {
    SCN_CHAR_CREATE_ACTOR_DOLL = 0,
    SCN_CHAR_CREATE_ACTOR_PET = 1,
};
bool ScnCharCreateActorModel(uint32_t frameId, uint32_t actor, void** model, float* scale);
bool ScnCharCreateRaceName(uint32_t frameId, uint64_t* code);
// The name codes the sequences ask by: the doll's and the pet's actors,
// and the race query.
uint64_t ScnCharCreateActorCode(uint32_t actor);
uint64_t ScnCharCreateRaceQueryCode();
// The code a token variable's value stands for ("base": the race's name,
// "raceSex": its race and sex with the scene's suffix, "appearance": the
// appearance step's own); 0 for another value or an unknown race.
uint64_t ScnCharCreateStagingCode(const char16_t* value, uint32_t race, uint32_t sex);
// The pet's animations by its kind: 4, 9 and 21, any other.
constexpr uint32_t SCN_CHAR_CREATE_PET_KIND_LARGE = 4;
uint64_t ScnCharCreatePetAnimation(uint32_t kind);

// What the scene shows (tests and tools).
struct ScnCharCreateState {
    uint32_t step;
    bool professionEntered;
    uint32_t switchA, switchB;
    Coord3f mouse;
    Coord3f offset, offsetTarget;
    float scale, scaleTarget;
    float yaw, pitch, pitchTarget;
};
bool ScnCharCreateGetState(uint32_t frameId, ScnCharCreateState* state);
// The live scene's panel host (tests: what a step panel calls).
ICharCreateHost* ScnCharCreatePanelHost(uint32_t frameId);
