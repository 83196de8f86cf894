/*
 * Runs the character creation scene: one panel per step, the navigation buttons, the doll and pet
 * models, and the commands for the two staging sequences. Back and Next go through Press and Move,
 * which take the new step from the road tables; EnterStep then refreshes title, counter, sequence
 * and doll. Panels call back through ICharCreateHost, models are handed out through
 * ScnCharCreateActorModel, and Update passes the eased doll values to the sequences. The host and
 * the panel procedures are shared by the whole file, and panels must be registered before a scene
 * is created.
 */
#include "Vara/Ui/Scenes/ScnCharCreate.h"

#include <algorithm>
#include <string>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Services/Token/Token.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Scenes/ScnCharCreateDoll.h"
#include "Vara/Ui/Scenes/ScnCinemaFiles.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"

namespace {

constexpr uint32_t STEPS = SCN_CHAR_CREATE_STEPS;
// Leaving is no step: Move turns it into creating the character when going forward and cancelling
// when going back.
constexpr int32_t LEAVE = -1;

// Where Back and Next lead: the whole road, the beta road, the short road.
constexpr int32_t NEXT_ALL[STEPS] = {1, 2, 3, 4, 5, 6, 7, 8, 9, LEAVE};
constexpr int32_t BACK_ALL[STEPS] = {LEAVE, 0, 1, 2, 3, 4, 5, 6, 7, 8};
// The beta road goes 0, 1, 2, 3, 4, 9. The steps it leaves out hold LEAVE, so a move from one of
// them would end the scene rather than rejoin the road.
constexpr int32_t NEXT_BETA[STEPS] = {1, 2, 3, 4, 9, LEAVE, LEAVE, LEAVE, LEAVE, LEAVE};
constexpr int32_t BACK_BETA[STEPS] = {LEAVE, 0, 1, 2, 3, LEAVE, LEAVE, LEAVE, LEAVE, 4};
constexpr int32_t NEXT_SHORT[STEPS] = {1, 2, 9, LEAVE, LEAVE, LEAVE, LEAVE, LEAVE, LEAVE, LEAVE};
constexpr int32_t BACK_SHORT[STEPS] = {LEAVE, 0, 1, LEAVE, LEAVE, LEAVE, LEAVE, LEAVE, LEAVE, 2};

// Indexed by step; steps 4 to 8 share one title.
constexpr uint32_t TITLES[STEPS] = {48771, 47552, 46297, 47226, 48258, 48258, 48258, 48258, 48258, 48890};
constexpr uint32_t TEXT_BACK = 48768, TEXT_NEXT = 48538, TEXT_SKIP = 46398;
constexpr uint32_t TEXT_STEP = UI_TEXT_LITERAL_LINE;
constexpr float ARROW_WIDTH = 64, ARROW_HEIGHT = 32;

constexpr uint32_t RACES = 5;
constexpr float RACE_SCALE[RACES] = {1.4f, 0.9f, 1.0f, 0.75f, 1.0f};
constexpr Coord3f CLOSE_UP[RACES] = {{-60, -10, -2}, {-50, -6, 14}, {-115, -22, 2}, {-115, -22, 2}, {-115, -24, 4}};
constexpr uint32_t RACE_TALL_TARGET = 1;  // its doll stands 10 higher
constexpr uint32_t PROFESSION_PET = 4;
constexpr uint32_t APPEARANCE_HEIGHT = 28;
constexpr uint32_t VIEW_MODE_CLOSE_UP = 1;
constexpr float PITCH_CLOSE_UP = 0.1f;

constexpr float MOUSE_SMOOTH = 1.0f;
constexpr float DOLL_SMOOTH = 0.5f;
constexpr uint32_t STYLE_PANEL = 0x10;
constexpr uint32_t MOUSE_INPUT = 0x11F;
constexpr uint32_t NOTIFY_PRESSED = 3;

// The pet stands a little smaller than its record says beside the doll.
constexpr float PET_SCALE = 0.75f;
constexpr uint32_t PET_KIND_SMALL_A = 9, PET_KIND_SMALL_B = 21;
// Short names: a token keeps twelve letters.
constexpr Token64 PET_ANIMATIONS[3] = {Token64("PetLarge"), Token64("PetSmall"), Token64("PetIdle")};
// The actors the sequences stage, and what they ask the race by.
static_assert(SCN_CINEMA_ACTOR_CREATE_DOLL == Token64("CreateDoll").Bits() &&
              SCN_CINEMA_ACTOR_CREATE_PET == Token64("CreatePet").Bits() &&
              SCN_CINEMA_QUERY_RACE == Token64("QueryRace").Bits());
constexpr Token64 STAGING_APPEARANCE("Appearance");
// ScnCharCreateStagingCode appends two letters to these, so the longest, Thornel, takes nine of a
// token's twelve.
constexpr const char16_t* RACE_STAGING[RACES] = {u"Pellik", u"Grovak", u"Marren", u"Vessk", u"Thornel"};
constexpr Token64 RACE_NAMES[RACES] = {Token64("Pellik"), Token64("Grovak"), Token64("Marren"), Token64("Vessk"),
                                       Token64("Thornel")};

constexpr uint32_t BUILD_BIT_BODY = 1, BUILD_BIT_ARMOUR = 2, BUILD_BIT_PROFESSION = 4;

constexpr uint32_t BASE = SCN_CHAR_CREATE_SEQUENCE_BASE;
constexpr uint32_t PROF = SCN_CHAR_CREATE_SEQUENCE_PROFESSION;
// The command that tells the profession sequence the doll changed.
constexpr char16_t DOLL_CHANGED[] = u"DollChanged";

class CNeutralCreateHost final : public IScnCharCreateHost {};
CNeutralCreateHost s_neutral;
IScnCharCreateHost* s_host = nullptr;
// The neutral object stands in when no host is set, so callers can use the reference without a
// null check.
IScnCharCreateHost& Host() { return s_host ? *s_host : s_neutral; }

// Read when a scene is created: a procedure registered later reaches the next scene, not the live
// one.
FrameProc s_panels[STEPS] = {};
void EmptyStepProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

float RaceScale(uint32_t race) {
    ASSERTMSG(race < RACES, "No valid case for switch variable 'race'");
    return race < RACES ? RACE_SCALE[race] : 1.0f;
}

// ---- the step counter (child 11): "step/10" ----

constexpr float COUNTER_PAD = 40, COUNTER_MIN_HEIGHT = 32;

class CStepCounter final : public CCtlController {
public:
    void OnCreate(void*) override {
        const uint32_t text = FrameCreate(m_frameId, 0, 0, CtlTextProc, nullptr);
        CtlTextSetFont(text, 1);
        CtlTextSetColor(text, 0xF0F0F0F0);
    }
    // Shows the step counted from one, so step 0 reads 1/10 and step 9 reads 10/10. The total does
    // not depend on the road: the beta road jumps from 5/10 to 10/10.
    void SetStep(uint32_t step) {
        ASSERTMSG(step < STEPS, "scene < SCENES");
        char16_t digits[16];
        StrPrintf(digits, 16, u"%u/%u", step + 1, STEPS);
        TArray<char16_t> text;
        TextSetBufferStrWithParams(&text, TEXT_STEP, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{digits})});
        CtlTextSetCodedText(FrameGetChild(m_frameId, 0), text.Data());
        // New text can change the width, so measure and arrangement go stale together with the
        // picture.
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
        FrameInvalidate(m_frameId);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // A text of 50 by 20 gives 90 by 32: the padding is for the width alone, and the height
        // has a floor.
        const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth, record->maxHeight});
        *record->nativeSize = Coord2f{text.x + COUNTER_PAD, std::max(text.y, COUNTER_MIN_HEIGHT)};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(FrameGetChild(m_frameId, 0), Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
};

void StepCounterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CStepCounter>::Proc(hdr, in, out); }

void CreateBannerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{1024, 64};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

void Spring3(Coord3f* value, const Coord3f& target, Coord3f* velocity, float smooth, float dt) {
    CtlSpringStep(&value->x, target.x, &velocity->x, smooth, dt);
    CtlSpringStep(&value->y, target.y, &velocity->y, smooth, dt);
    CtlSpringStep(&value->z, target.z, &velocity->z, smooth, dt);
}

class CCharCreateScene;
// Lets Scene find this object when its frame was made with another procedure. Set in OnCreate and
// cleared in OnDestroy.
CCharCreateScene* s_live = nullptr;

// A step number doubles as its panel's child code, so codes below STEPS belong to the panels. The
// scene holds the doll and the pet and must withdraw them from the sequences before it releases
// them.
class CCharCreateScene final : public CCtlController, private ICharCreateHost, private ICharCreateBtnNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {SCN_CHAR_CREATE_MSG_SENT, SCN_CHAR_CREATE_MSG_FAILED};

    uint32_t m_step = 0;
    // True from the first step past sex until the player goes back to sex or race; while false,
    // ActorModel gives out no doll.
    bool m_professionEntered = false;
    void* m_pet = nullptr;
    std::u16string m_petFile;
    uint32_t m_petKind = 0;
    void* m_doll = nullptr;
    // Race and sex key of the last built doll, compared in RebuildDoll to see whether the doll
    // changed.
    uint64_t m_modelKey = 0;
    // Model switches set by the panels. They take something away only at 0 and on the appearance
    // step, where A drops the armour and B the body.
    uint32_t m_switchA = 0, m_switchB = 0;
    Coord3f m_mouse{0, 0, 0}, m_mouseTarget{0, 0, 0}, m_mouseVelocity{0, 0, 0};
    Coord3f m_offset{0, 0, 0}, m_offsetTarget{0, 0, 0}, m_offsetVelocity{0, 0, 0};
    float m_scale = 1, m_scaleTarget = 1, m_scaleVelocity = 0;
    float m_yaw = 0, m_yawTarget = 0, m_yawVelocity = 0;
    float m_pitch = 0, m_pitchTarget = 0, m_pitchVelocity = 0;

    ICharCreateHost* PanelHost() { return this; }

    void OnCreate(void*) override {
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        ResetTargets();
        for (uint32_t step = 0; step < STEPS; ++step) {
            // The pointer is cast to the interface before it loses its type: the interface is a
            // second base, and its address can differ from the object's.
            const uint32_t panel = FrameCreate(m_frameId, STYLE_PANEL, step, s_panels[step] ? s_panels[step] : EmptyStepProc,
                                               static_cast<ICharCreateHost*>(this));
            if (!panel)
                continue;
            FrameSetMouseInput(panel, MOUSE_INPUT);
            FrameSetDepth(panel, 0);
            FrameShow(panel, step == 0);
        }
        Button(SCN_CHAR_CREATE_BACK, TEXT_BACK, 3, true);
        Button(SCN_CHAR_CREATE_NEXT, TEXT_NEXT, 4, false);
        Button(SCN_CHAR_CREATE_SKIP, TEXT_SKIP, 5, false);
        const uint32_t counter = FrameCreate(m_frameId, 0, SCN_CHAR_CREATE_COUNTER, StepCounterProc, nullptr);
        FrameSetMouseInput(counter, 0);
        FrameSetDepth(counter, 6);
        const uint32_t banner = FrameCreate(m_frameId, 0, SCN_CHAR_CREATE_BANNER, CreateBannerProc, nullptr);
        FrameSetMouseInput(banner, 0);
        FrameInvalidate(banner);
        FrameSetDepth(banner, 1);
        const uint32_t title = FrameCreate(m_frameId, 0, SCN_CHAR_CREATE_TITLE, CharCreateStageTitleProc, nullptr);
        FrameSetMouseInput(title, 0);
        FrameSetDepth(title, 7);
        const uint32_t rotation = FrameCreate(m_frameId, 0, SCN_CHAR_CREATE_ROTATION, ScnDollRotationProc, nullptr);
        FrameSetDepth(rotation, 2);
        // Set before EnterStep, which may start a sequence that asks for actors through this
        // scene's frame.
        s_live = this;
        CharCreateSequencesSetScene(m_frameId);
        EnterStep();
        // Sent after EnterStep, which starts the base sequence if it exists and is not yet
        // playing.
        Host().SequenceCommand(BASE, u"StartRace");
        Host().SequenceSetToken(BASE, u"RaceGenderS", u"base");
    }

    // The sequences let go of the doll and the pet first; then, this scene
    // gone, they stop and go too (the loading screen loads them again for
    // the next creation).
    void OnDestroy() override {
        ReleaseDoll(m_doll);
        m_doll = nullptr;
        ReleasePet();
        CharCreateSequencesSetScene(0);
        CharCreateReleaseSequences();
        // Another scene may have become the live one in the meantime; its pointer then stays.
        if (s_live == this)
            s_live = nullptr;
    }

    // Gives out the model for an actor; false leaves the outputs untouched. The scene keeps
    // responsibility for the model and withdraws it through CharCreateSequencesForget before
    // release. The pet is loaded on first request and kept until its file or kind changes or the
    // scene ends.
    bool ActorModel(uint32_t actor, void** model, float* scale) {
        if (actor == SCN_CHAR_CREATE_ACTOR_DOLL) {
            if (!m_professionEntered || !m_doll)
                return false;
            Host().PlayDollPose(m_doll);
            *model = m_doll;
            *scale = 1.0f;
            return true;
        }
        if (actor != SCN_CHAR_CREATE_ACTOR_PET || m_step == SCN_CHAR_CREATE_STEP_APPEARANCE)
            return false;
        ScnCharCreatePet pet{};
        if (!Host().GetPet(&pet) || !pet.modelFile)
            return false;
        // The same record keeps its model; another one loads anew.
        const bool same = m_pet && m_petFile == pet.modelFile && m_petKind == pet.kind;
        if (!same) {
            // Released before loading, so a failed load leaves no pet and the next request tries
            // again.
            ReleasePet();
            m_pet = Host().LoadPetModel(pet);
            if (!m_pet)
                return false;
            m_petFile = pet.modelFile;
            m_petKind = pet.kind;
            Host().PlayPetAnimation(m_pet, ScnCharCreatePetAnimation(pet.kind));
        }
        *model = m_pet;
        *scale = PET_SCALE * pet.scale;
        return true;
    }

    bool RaceName(uint64_t* code) const {
        const uint32_t race = Host().GetRace();
        if (!Host().HasData() || race >= RACES)
            return false;
        *code = RACE_NAMES[race].Bits();
        return true;
    }

    // The sent message locks the buttons and the frame; the failed one undoes that and passes its
    // data to the error hook, so the player can try again from the same step.
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId == SCN_CHAR_CREATE_MSG_SENT) {
            Enable(SCN_CHAR_CREATE_SKIP, false);
            Enable(SCN_CHAR_CREATE_NEXT, false);
            FrameEnable(m_frameId, false);
        } else if (hdr->msgId == SCN_CHAR_CREATE_MSG_FAILED) {
            FrameEnable(m_frameId, true);
            const Ui::UiHooks& hooks = Ui::UiGetHooks();
            if (hooks.showError)
                hooks.showError(m_frameId, SCN_CHAR_CREATE_ERROR, 0, in, 0);
            Enable(SCN_CHAR_CREATE_NEXT, true);
            Enable(SCN_CHAR_CREATE_SKIP, true);
        }
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE) {
            Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        } else if (msgId == FRAME_MSG_NOTIFY) {
            auto* record = static_cast<FrameNotifyRecord*>(in);
            // The range test relies on Back having the lowest code, Skip the highest and Next
            // lying between them; a notice from another child stays unhandled.
            if (record->notifyId != NOTIFY_PRESSED || record->childCode < SCN_CHAR_CREATE_BACK ||
                record->childCode > SCN_CHAR_CREATE_SKIP)
                return;
            record->handled = 1;
            if (record->childCode == SCN_CHAR_CREATE_BACK)
                Back();
            else if (record->childCode == SCN_CHAR_CREATE_NEXT)
                Next();
            else
                Skip();
        }
    }

    void OnArrange(FrameArrangeRecord* record) override { Arrange(record->width, record->height); }

    void GetState(ScnCharCreateState* state) const {
        *state = ScnCharCreateState{m_step,  m_professionEntered, m_switchA,      m_switchB, m_mouse,
                                    m_offset, m_offsetTarget,     m_scale,        m_scaleTarget, m_yaw,
                                    m_pitch,  m_pitchTarget};
    }

private:
    // The arrow buttons: Back's art at its left, mirrored.
    uint32_t Button(uint32_t code, uint32_t textId, int depth, bool mirrored) {
        const uint32_t button =
            FrameCreate(m_frameId, 0x10, code, CharCreateBtnProc, static_cast<ICharCreateBtnNotify*>(this));
        CharCreateBtnSetup(button, ARROW_WIDTH, ARROW_HEIGHT, textId, mirrored);
        FrameSetMouseInput(button, MOUSE_INPUT);
        FrameSetDepth(button, depth);
        return button;
    }
    void OnButtonClicked(uint32_t code) override {
        if (code == SCN_CHAR_CREATE_BACK)
            Back();
        else if (code == SCN_CHAR_CREATE_NEXT)
            Next();
        else if (code == SCN_CHAR_CREATE_SKIP)
            Skip();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Enable(uint32_t code, bool enable) {
        if (const uint32_t child = Child(code))
            FrameEnable(child, enable);
    }
    void Show(uint32_t code, bool show) {
        if (const uint32_t child = Child(code))
            FrameShow(child, show);
    }
    // A sequence can be absent, in which case the command is dropped without telling the caller.
    void Command(uint32_t sequence, const char16_t* command) {
        if (Host().SequenceExists(sequence))
            Host().SequenceCommand(sequence, command);
    }
    void Token(uint32_t sequence, const char16_t* value) {
        if (Host().SequenceExists(sequence))
            Host().SequenceSetToken(sequence, u"RaceGenderS", value);
    }
    uint32_t Race() const { return Host().GetRace(); }

    // ---- steps ----

    void EnterStep() {
        ASSERTMSG(m_step < STEPS, "No valid case for switch variable 'm_currentScene'");
        CharCreateStageTitleSetTextId(Child(SCN_CHAR_CREATE_TITLE), TITLES[m_step]);
        bool first = false;
        if (m_step <= SCN_CHAR_CREATE_STEP_SEX) {
            m_professionEntered = false;
            Show(SCN_CHAR_CREATE_ROTATION, false);
        } else {
            // True just for the move that crosses from race or sex to a later step; it forces a
            // DollChanged command below even when the model key is the same.
            first = !m_professionEntered;
            m_professionEntered = true;
            Show(SCN_CHAR_CREATE_ROTATION, true);
        }
        Show(SCN_CHAR_CREATE_SKIP, m_step != SCN_CHAR_CREATE_STEP_NAME);
        if (const uint32_t counter = Child(SCN_CHAR_CREATE_COUNTER))
            static_cast<CStepCounter*>(FrameGetInstance(counter))->SetStep(m_step);
        const uint32_t sequence = m_step <= SCN_CHAR_CREATE_STEP_SEX ? BASE : PROF;
        // A sequence already running is left alone, so moving between steps of the same sequence
        // does not restart it.
        if (Host().SequenceExists(sequence) && !Host().SequencePlaying(sequence))
            Host().SequencePlay(sequence);
        RebuildDoll(first, false);
        Host().PlaySound(SCN_CHAR_CREATE_SOUND_STEP);
    }

    // False when the move left the steps.
    bool Move(int32_t to, bool forward) {
        // m_step stays where it is and the frame is only disabled, so after a failed creation the
        // same panel is still shown and can be used again.
        if (to == LEAVE) {
            FrameEnable(m_frameId, false);
            if (forward)
                Host().CreateCharacter();
            else
                Host().CancelCreation();
            return false;
        }
        // The old panel is hidden before m_step changes, since the step is its child code.
        Show(m_step, false);
        m_step = static_cast<uint32_t>(to);
        Show(m_step, true);
        EnterStep();
        return true;
    }

    // A Back or Next press: the appearance step's plain background goes
    // with it. False when the press left the steps.
    bool Press(bool forward) {
        Host().PlaySound(forward ? SCN_CHAR_CREATE_SOUND_FORWARD : SCN_CHAR_CREATE_SOUND_BACK);
        // Tested before the move, while m_step still names the step being left.
        if (m_step == SCN_CHAR_CREATE_STEP_APPEARANCE)
            Command(PROF, u"SimpleBgOff");
        const bool flag12 = Host().ParamFlag12(), beta = Host().IsBetaCharacter();
        return Move(forward ? ScnCharCreateNextStep(m_step, flag12, beta) : ScnCharCreateBackStep(m_step, flag12, beta),
                    forward);
    }

    // The staging leaves race and sex for the profession's sequence.
    void BeginProfession() {
        Command(BASE, u"End");
        Token(PROF, u"raceSex");
        Command(PROF, u"Begin");
        Command(PROF, u"Next");
    }

    void Back() {
        // After Press, m_step is the step arrived at, so the cases below are destinations, not
        // origins. When the press leaves the steps, no further commands are sent.
        if (!Press(false))
            return;
        switch (m_step) {
        case SCN_CHAR_CREATE_STEP_RACE: Command(BASE, u"Prev"); break;
        case SCN_CHAR_CREATE_STEP_SEX:
            Token(BASE, u"raceSex");
            // EnterStep starts the sequence only when it is idle; here it is played whether or not
            // it already runs, before StartGender goes to it.
            if (Host().SequenceExists(BASE))
                Host().SequencePlay(BASE);
            Command(BASE, u"StartGender");
            Command(PROF, u"End");
            break;
        case SCN_CHAR_CREATE_STEP_PROFESSION: Token(PROF, u"raceSex"); break;
        case SCN_CHAR_CREATE_STEP_APPEARANCE:
            Host().AppearanceRefresh();
            Command(PROF, u"QueryPet");
            Command(PROF, u"SimpleBgOn");
            ResetTargets();
            break;
        default: break;
        }
    }

    void Next() {
        if (!Press(true))
            return;
        switch (m_step) {
        case SCN_CHAR_CREATE_STEP_SEX:
            Command(BASE, u"Next");
            Token(BASE, u"raceSex");
            break;
        case SCN_CHAR_CREATE_STEP_PROFESSION: BeginProfession(); break;
        case SCN_CHAR_CREATE_STEP_APPEARANCE:
            Token(PROF, u"appearance");
            Command(PROF, u"SimpleBgOn");
            Command(PROF, u"QueryPet");
            Host().AppearanceRefresh();
            break;
        default: break;
        }
    }

    // Goes straight to the name step without asking the road tables. From race or sex it first
    // makes the same handover to the profession sequence as Next does; from the profession step it
    // sets the appearance token and advances the sequence. Later steps need neither and send
    // neither.
    void Skip() {
        Host().PlaySound(SCN_CHAR_CREATE_SOUND_FORWARD);
        if (m_step <= SCN_CHAR_CREATE_STEP_SEX) {
            BeginProfession();
        } else if (m_step == SCN_CHAR_CREATE_STEP_PROFESSION) {
            Token(PROF, u"appearance");
            Command(PROF, u"Next");
        }
        Show(m_step, false);
        m_step = SCN_CHAR_CREATE_STEP_NAME;
        Show(m_step, true);
        EnterStep();
        // Sent on each skip, because the RebuildDoll inside EnterStep sends it only for a changed
        // key, a forced build or the profession step.
        Command(PROF, DOLL_CHANGED);
    }

    // ---- the panels' host ----

    void* GetSequence(uint32_t step) override {
        // A handle, not an address to follow: the sequence number plus one, so that number 0 does
        // not come out as null.
        return reinterpret_cast<void*>(static_cast<uintptr_t>(step <= SCN_CHAR_CREATE_STEP_SEX ? BASE : PROF) + 1);
    }
    // Moves without the press sound or the sequence commands that Next would send. A call from a
    // panel that is no longer current is ignored, so a late call cannot skip a step.
    void Advance(uint32_t childCode) override {
        if (childCode == m_step)
            Move(ScnCharCreateNextStep(m_step, Host().ParamFlag12(), Host().IsBetaCharacter()), true);
    }
    void Retreat(uint32_t childCode) override {
        if (childCode == m_step)
            Move(ScnCharCreateBackStep(m_step, Host().ParamFlag12(), Host().IsBetaCharacter()), false);
    }
    void PressNext(uint32_t childCode) override {
        ASSERTMSG(childCode == m_step, "childCode == m_currentScene");
        // A panel's own request obeys the Next button: while that is disabled, the request is
        // dropped.
        const uint32_t next = Child(SCN_CHAR_CREATE_NEXT);
        if (next && !FrameIsEnabled(next))
            return;
        Next();
    }
    // Only the current panel may switch the button, so a hidden one cannot unlock the step the
    // player is on.
    void EnableNext(uint32_t childCode, bool enable) override {
        if (childCode == m_step)
            Enable(SCN_CHAR_CREATE_NEXT, enable);
    }
    void SetDaylight(bool day) override {
        if (!m_doll)
            return;
        Command(PROF, day ? u"setday" : u"setnight");
        Host().SetDaylightConstant(day);
    }
    void SetModelSwitchA(uint32_t value) override {
        m_switchA = value;
        RebuildDoll(false, false);
    }
    void SetModelSwitchB(uint32_t value) override {
        m_switchB = value;
        RebuildDoll(false, false);
    }
    uint32_t SequenceOf(uint32_t step) const { return step <= SCN_CHAR_CREATE_STEP_SEX ? BASE : PROF; }
    void BackdropSetCode(uint32_t step, const char16_t* variable, uint64_t code) override {
        if (Host().SequenceExists(SequenceOf(step)))
            Host().SequenceSetCode(SequenceOf(step), variable, code);
    }
    bool BackdropFire(uint32_t step, const char16_t* event) override {
        if (!Host().SequenceExists(SequenceOf(step)))
            return false;
        Host().SequenceCommand(SequenceOf(step), event);
        return true;
    }
    float BackdropTime(uint32_t step) override {
        return Host().SequenceExists(SequenceOf(step)) ? Host().SequenceTime(SequenceOf(step)) : 0.0f;
    }
    void BackdropSeek(uint32_t step, float time) override {
        if (Host().SequenceExists(SequenceOf(step)))
            Host().SequenceSeek(SequenceOf(step), time);
    }
    bool BackdropAnchor(uint32_t step, uint64_t code, Coord2f* point) override {
        return Host().SequenceExists(SequenceOf(step)) && Host().SequenceAnchor(SequenceOf(step), code, point);
    }
    // Brings the models up to date after a choice changed. Dyes need just a refreshed build, and
    // the pet profession on the biography step touches only the pet. Otherwise the steps up to
    // profession and the biography also refresh the appearance, and race, sex and profession
    // choices are passed on to the appearance panel.
    void RefreshModel(uint32_t code) override {
        if (code == SCN_CHAR_CREATE_REFRESH_DYES) {
            RebuildDoll(false, true);
            return;
        }
        const uint32_t profession = Host().GetProfession();
        if (profession == PROFESSION_PET && m_step == SCN_CHAR_CREATE_STEP_BIOGRAPHY) {
            RequestPet();
            return;
        }
        const bool early = m_step <= SCN_CHAR_CREATE_STEP_PROFESSION;
        const bool biography = m_step == SCN_CHAR_CREATE_STEP_BIOGRAPHY;
        RebuildDoll(m_step == SCN_CHAR_CREATE_STEP_PROFESSION, early || biography);
        if (early || biography)
            Host().AppearanceRefresh();
        if (m_step <= SCN_CHAR_CREATE_STEP_SEX) {
            // Must follow RebuildDoll, which stores the new key. The panel takes it as two halves,
            // low 32 bits first.
            Host().AppearanceSetModelKey(m_modelKey);
            CharCreateAppearanceSetModelKeys(Child(SCN_CHAR_CREATE_STEP_APPEARANCE), static_cast<uint32_t>(m_modelKey),
                                             static_cast<uint32_t>(m_modelKey >> 32));
        }
        if (m_step == SCN_CHAR_CREATE_STEP_PROFESSION) {
            Host().AppearanceSetProfession(profession);
            CharCreateAppearanceSetProfessionKey(Child(SCN_CHAR_CREATE_STEP_APPEARANCE), profession);
            ResetTargets();
        }
    }
    void RequestPet() override {
        if (Host().GetProfession() == PROFESSION_PET && Host().SequenceExists(PROF) && Host().SequencePlaying(PROF))
            Host().SequenceCommand(PROF, u"QueryPet");
    }

    // ---- the doll ----

    // The models the sequences were given: withdrawn from them before the
    // host lets them go.
    void ReleasePet() {
        if (m_pet) {
            CharCreateSequencesForget(m_pet);
            Host().ReleasePetModel(m_pet);
        }
        m_pet = nullptr;
        // m_petKind may keep its old value: ActorModel compares it only while m_pet is set.
        m_petFile.clear();
    }
    static void ReleaseDoll(void* doll) {
        if (!doll)
            return;
        CharCreateSequencesForget(doll);
        Host().ReleaseModel(doll);
    }

    // Builds the doll for the current choices and tells the profession sequence when it changed or
    // the caller forces it. The flags drop armour or body only on the appearance step: there,
    // switch A at 0 and B at 1 give 1, while the profession step gives 7 and other steps give 3.
    void RebuildDoll(bool forced, bool refresh) {
        const uint64_t key = Host().ModelKey(Race(), Host().GetSex());
        const bool appearance = m_step == SCN_CHAR_CREATE_STEP_APPEARANCE;
        uint32_t flags = 0;
        if (!(appearance && m_switchB == 0))
            flags |= BUILD_BIT_BODY;
        if (!(appearance && m_switchA == 0)) {
            flags |= BUILD_BIT_ARMOUR;
            // A build that includes the armour leaves A at 1, so the appearance step opens with
            // the armour on until its panel sets A to 0.
            m_switchA = 1;
        }
        const bool profession = m_step == SCN_CHAR_CREATE_STEP_PROFESSION;
        if (profession)
            flags |= BUILD_BIT_PROFESSION;
        void* doll = Host().BuildModel(flags, profession, refresh);
        // The host may return the same model again, which must then not be released.
        if (doll != m_doll)
            ReleaseDoll(m_doll);
        m_doll = doll;
        const bool changed = key != m_modelKey;
        m_modelKey = key;
        if (changed || forced || profession)
            Command(PROF, DOLL_CHANGED);
    }

    // Race and height multiply: race 0 at 1.4 with a height factor of 1.1 stands at 1.54.
    float HeightScaled() const { return RaceScale(Race()) * Host().HeightScale(Host().GetAppearanceValue(APPEARANCE_HEIGHT)); }
    // The appearance step's close-up button, or the host's view mode.
    bool CloseUp() const {
        return CharCreateAppearanceGetCloseUp(Child(SCN_CHAR_CREATE_STEP_APPEARANCE)) ||
               Host().AppearanceViewMode() == VIEW_MODE_CLOSE_UP;
    }

    // Scale, yaw and pitch jump to their new values with no remaining speed; the offset gets only
    // a new target and glides there in Update. In a close-up the height is left out of the scale.
    void ResetTargets() {
        m_offsetTarget = Race() == RACE_TALL_TARGET ? Coord3f{0, 0, 10} : Coord3f{0, 0, 0};
        m_scaleTarget = CloseUp() ? RaceScale(Race()) : HeightScaled();
        m_scale = m_scaleTarget;
        m_scaleVelocity = 0;
        m_yaw = m_yawTarget = m_yawVelocity = 0;
        m_pitch = m_pitchTarget = m_pitchVelocity = 0;
    }

    void Update(float dt) {
        const Coord2f screen = Host().ScreenSize();
        if (screen.x != 0 && screen.y != 0) {
            const Coord2f p = Host().PointerPos();
            // Maps the pointer to 1 at the left or top edge, 0 in the middle and -1 at the right
            // or bottom. At 480 of 1920 across, x is (0.25 - 0.5) * -2 = 0.5.
            m_mouseTarget = Coord3f{(p.x / screen.x - 0.5f) * -2.0f, (p.y / screen.y - 0.5f) * -2.0f, 0};
        } else {
            m_mouseTarget = Coord3f{0, 0, 0};
        }
        Spring3(&m_mouse, m_mouseTarget, &m_mouseVelocity, MOUSE_SMOOTH, dt);
        Host().SequenceSetFloat(BASE, u"posx", m_mouse.x);
        Host().SequenceSetFloat(BASE, u"posy", m_mouse.y);
        Spring3(&m_offset, m_offsetTarget, &m_offsetVelocity, DOLL_SMOOTH, dt);
        CtlSpringStep(&m_scale, m_scaleTarget, &m_scaleVelocity, DOLL_SMOOTH, dt);
        // The pitch eases to its target like the other doll values, so that
        // the close-up tilts the doll.
        CtlSpringStep(&m_pitch, m_pitchTarget, &m_pitchVelocity, DOLL_SMOOTH, dt);
        const uint32_t race = Race();
        // Targets are picked after the springs have run, so a change of view starts to move the
        // doll in the next update.
        if (CloseUp() && m_step == SCN_CHAR_CREATE_STEP_APPEARANCE && race < RACES) {
            m_offsetTarget = CLOSE_UP[race];
            m_scaleTarget = RaceScale(race);
            m_pitchTarget = PITCH_CLOSE_UP;
        } else {
            ASSERTMSG(!(CloseUp() && m_step == SCN_CHAR_CREATE_STEP_APPEARANCE) || race < RACES,
                      "No valid case for switch variable 'CharCreateContext()->GetRace() < CHAR_RACES'");
            m_offsetTarget = race == RACE_TALL_TARGET ? Coord3f{0, 0, 10} : Coord3f{0, 0, 0};
            m_scaleTarget = HeightScaled();
            m_pitchTarget = 0;
        }
        // The rotation control's angle is taken as it is, without a spring, so the yaw does not
        // lag behind it.
        m_yaw = m_yawTarget = ScnDollRotationGetAngle(Child(SCN_CHAR_CREATE_ROTATION));
        m_yawVelocity = 0;
        Host().SequenceSetFloat(PROF, u"dollax", m_offset.x);
        Host().SequenceSetFloat(PROF, u"dollay", m_offset.y);
        Host().SequenceSetFloat(PROF, u"dollaz", m_offset.z);
        Host().SequenceSetFloat(PROF, u"dollayaw", m_yaw);
        Host().SequenceSetFloat(PROF, u"dollapitch", m_pitch);
        Host().SequenceSetFloat(PROF, u"dollascale", m_scale);
    }

    // ---- arrange ----

    FrameMarginsParams Place(uint32_t code, uint32_t flags, Rect2f area, float fixedWidth = 0) {
        FrameMarginsParams params{};
        if (fixedWidth > 0) {
            params.inputMask = FrameMarginsParams::INPUT_WIDTH_FIXED;
            params.width = fixedWidth;
        }
        if (const uint32_t child = Child(code))
            FrameSetMargins(child, flags, &area, &params);
        // Carries where the child ended up, which Arrange uses to fit its neighbours; without a
        // child it stays as initialised.
        return params;
    }

    // Skip and the counter come first, because their resulting heights give the bottom row and the
    // counter's edges bound Next and Back. The panels get what is left above that row plus 12. The
    // rotation control gets a third of the width and is raised by another quarter of the height,
    // 192 for a height of 768.
    void Arrange(float w, float h) {
        if (w == 0 || h == 0)
            return;
        Rect2f r = Host().SafeRect(w, h);
        Place(SCN_CHAR_CREATE_BANNER, 0x21, r);
        const FrameMarginsParams skip = Place(SCN_CHAR_CREATE_SKIP, 9, r);
        const FrameMarginsParams counter = Place(SCN_CHAR_CREATE_COUNTER, 3, r);
        const float row = std::max(skip.outHeight, counter.outHeight);
        Place(SCN_CHAR_CREATE_NEXT, 5, Rect2f{counter.x + counter.outWidth, r.y0, r.x1, r.y1});
        Place(SCN_CHAR_CREATE_BACK, 9, Rect2f{r.x0, r.y0, counter.x, r.y1});
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &r, row + 12);
        const Rect2f panels = r;
        FrameMarginsInset(FRAME_MARGINS_PLACE_BOTTOM, &r, 0.25f * h);
        Place(SCN_CHAR_CREATE_ROTATION, 0x44, r, 0.3333f * (r.x1 - r.x0));
        for (uint32_t step = 0; step < STEPS; ++step)
            Place(step, 2, panels);
        // Placed against the whole frame, not the safe rectangle the other children use.
        Place(SCN_CHAR_CREATE_TITLE, 18, Rect2f{0, 0, w, h});
    }
};

// The scene of a frame: one made with the scene's procedure, or the live
// scene, whose frame the interface root makes with a procedure of its own
// around the scene's.
CCharCreateScene* Scene(uint32_t frameId) {
    if (frameId && FrameHasClass(frameId, ScnCharCreateProc))
        return static_cast<CCharCreateScene*>(FrameGetInstance(frameId));
    return frameId && s_live && s_live->m_frameId == frameId ? s_live : nullptr;
}

}  // namespace

// flag12 wins over beta. From step 4 the whole road gives 5, the beta road 9 and the short road
// LEAVE; a step outside the tables also gives LEAVE.
int32_t ScnCharCreateNextStep(uint32_t step, bool flag12, bool beta) {
    if (step >= STEPS)
        return LEAVE;
    return flag12 ? NEXT_SHORT[step] : beta ? NEXT_BETA[step] : NEXT_ALL[step];
}

int32_t ScnCharCreateBackStep(uint32_t step, bool flag12, bool beta) {
    if (step >= STEPS)
        return LEAVE;
    return flag12 ? BACK_SHORT[step] : beta ? BACK_BETA[step] : BACK_ALL[step];
}

void ScnCharCreateSetHost(IScnCharCreateHost* host) { s_host = host; }

void ScnCharCreateSetPanel(uint32_t step, FrameProc proc) {
    if (step < STEPS)
        s_panels[step] = proc;
}

void ScnCharCreateProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCharCreateScene>::Proc(hdr, in, out);
}

bool ScnCharCreateGetState(uint32_t frameId, ScnCharCreateState* state) {
    const CCharCreateScene* scene = Scene(frameId);
    if (!scene)
        return false;
    scene->GetState(state);
    return true;
}

uint64_t ScnCharCreatePetAnimation(uint32_t kind) {
    if (kind == SCN_CHAR_CREATE_PET_KIND_LARGE)
        return PET_ANIMATIONS[0].Bits();
    if (kind == PET_KIND_SMALL_A || kind == PET_KIND_SMALL_B)
        return PET_ANIMATIONS[1].Bits();
    return PET_ANIMATIONS[2].Bits();
}

bool ScnCharCreateActorModel(uint32_t frameId, uint32_t actor, void** model, float* scale) {
    CCharCreateScene* scene = Scene(frameId);
    return scene && scene->ActorModel(actor, model, scale);
}

// Maps the scene's actor numbers to the codes the sequences use; an actor other than the doll and
// the pet gives 0.
uint64_t ScnCharCreateActorCode(uint32_t actor) {
    return actor == SCN_CHAR_CREATE_ACTOR_DOLL  ? SCN_CINEMA_ACTOR_CREATE_DOLL
           : actor == SCN_CHAR_CREATE_ACTOR_PET ? SCN_CINEMA_ACTOR_CREATE_PET
                                                : 0;
}

uint64_t ScnCharCreateRaceQueryCode() { return SCN_CINEMA_QUERY_RACE; }

// Turns a RaceGenderS value into a staging code: appearance gives one fixed code, base the race's
// name, and raceSex the race with a sex letter and S, so race 2 with sex 1 becomes MarrenFS. A
// null or unknown value, or a race outside the table, gives 0.
uint64_t ScnCharCreateStagingCode(const char16_t* value, uint32_t race, uint32_t sex) {
    if (!value || race >= RACES)
        return 0;
    if (!StrCmp(value, u"appearance"))
        return STAGING_APPEARANCE.Bits();
    if (!StrCmp(value, u"base"))
        return RACE_NAMES[race].Bits();
    if (StrCmp(value, u"raceSex"))
        return 0;
    // The race's name, the sex's letter and the scene's suffix.
    char16_t name[Token64::LETTER_SLOTS + 1] = {};
    // The limit leaves room for the two letters added below, and the zeroed array keeps the name
    // terminated after them.
    StrCopy(name, RACE_STAGING[race], Token64::LETTER_SLOTS - 1);
    const unsigned length = StrLen(name);
    // A sex other than 0 or 1 takes the letter N.
    name[length] = sex == 0 ? u'M' : sex == 1 ? u'F' : u'N';
    name[length + 1] = u'S';
    return Token64(name).Bits();
}

bool ScnCharCreateRaceName(uint32_t frameId, uint64_t* code) {
    const CCharCreateScene* scene = Scene(frameId);
    return scene && scene->RaceName(code);
}

// The panels' interface is a private base, so the scene hands itself out through PanelHost; the
// result is null when the frame is no creation scene.
ICharCreateHost* ScnCharCreatePanelHost(uint32_t frameId) {
    CCharCreateScene* scene = Scene(frameId);
    return scene ? scene->PanelHost() : nullptr;
}
