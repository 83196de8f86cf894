// The character-create scene on the null device with coded texts: a host
// that records what the scene asks of the creation context, the two
// sequences, the appearance page and the view.

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/Content/CinContentKinds.h"
#include "Engine/Controls/CtlText.h"
#include "Services/File3/File.h"
#include "Services/Script/ScriptUtil.h"
#include "Services/Token/Token.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharCreateDoll.h"
#include "Vara/Ui/Scenes/ScnCinemaSequences.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Ui/UiTestSupport.h"

namespace {

// Runs the character-create scene against a recording host and checks its steps, its frames and
// the order of its calls. The fixture installs the host before a scene opens; tests then press the
// scene's buttons by message, or go through its panel host, and compare the host's call log. Most
// answers of the host come from fields that a test changes between steps. One test checks the step
// functions without a scene, and the last one plays a real cinema scene written to a temporary
// folder.
std::vector<std::string> g_createErrors;

// Each UTF-16 unit is cut down to one char, so only ASCII text survives unchanged. A null pointer
// gives an empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// Appends each request to one list, so a test can check order as well as number. Models are
// counted handles rather than objects: dolls are numbered from 1 and pets from 101, which tells
// their releases apart.
class CCreateHost final : public IScnCharCreateHost {
public:
    std::vector<std::string> calls;
    bool beta = false, flag12 = false;
    uint32_t race = 2, profession = 1, viewMode = 0;
    Coord2f pointer{0, 0}, screen{1024, 768};
    int builds = 0, pets = 0;
    bool hasData = false;
    const char16_t* petFile = nullptr;
    uint32_t petKind = 0;

    uint32_t GetRace() override { return race; }
    bool HasData() override { return hasData; }
    uint32_t GetProfession() override { return profession; }
    bool IsBetaCharacter() override { return beta; }
    bool ParamFlag12() override { return flag12; }
    void CreateCharacter() override { calls.push_back("create"); }
    void CancelCreation() override { calls.push_back("cancel"); }
    // The handle is the raised build count, so the first doll is 1 and the release line names the
    // doll that went. A count of -1 makes the next build return null, meaning no doll. The unnamed
    // flag is not logged.
    void* BuildModel(uint32_t flags, bool, bool refresh) override {
        calls.push_back("build " + std::to_string(flags) + (refresh ? " refresh" : ""));
        return reinterpret_cast<void*>(static_cast<uintptr_t>(++builds));
    }
    bool SequenceExists(uint32_t) override { return true; }
    bool SequencePlaying(uint32_t) override { return true; }
    // Sequence 0 is logged as "base" and any other as "prof".
    void SequenceCommand(uint32_t sequence, const char16_t* command) override {
        calls.push_back(std::string(sequence ? "prof " : "base ") + Narrow(command));
    }
    uint32_t AppearanceViewMode() override { return viewMode; }
    void AppearanceRefresh() override { calls.push_back("refresh"); }
    // With no pet file there is no pet, and the output is left untouched. The record's scale is 2
    // for every pet.
    bool GetPet(ScnCharCreatePet* out) override {
        if (!petFile)
            return false;
        *out = ScnCharCreatePet{petFile, 2.0f, petKind};
        return true;
    }
    void* LoadPetModel(const ScnCharCreatePet& pet) override {
        calls.push_back("pet " + Narrow(pet.modelFile));
        return reinterpret_cast<void*>(static_cast<uintptr_t>(100 + ++pets));
    }
    // Compares with the animation that the scene's own table gives for kind 4, so the log shows
    // which choice was made without spelling out the token.
    void PlayPetAnimation(void*, uint64_t animation) override {
        calls.push_back(animation == ScnCharCreatePetAnimation(4) ? "pet animation large" : "pet animation other");
    }
    void ReleasePetModel(void* model) override {
        calls.push_back("pet release " + std::to_string(reinterpret_cast<uintptr_t>(model)));
    }
    void PlayDollPose(void*) override { calls.push_back("pose"); }
    void SetDaylightConstant(bool day) override { calls.push_back(day ? "day" : "night"); }
    void ReleaseModel(void* model) override {
        calls.push_back("release " + std::to_string(reinterpret_cast<uintptr_t>(model)));
    }
    Coord2f PointerPos() override { return pointer; }
    Coord2f ScreenSize() override { return screen; }
    // Counts whole-string matches: "build 3" does not count "build 3 refresh".
    size_t Count(const std::string& call) const {
        size_t n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

class ScnCharCreateTest : public TUiContextFixture<CtlCodedTextTest> {
protected:
    void SetUp() override {
        TUiContextFixture<CtlCodedTextTest>::SetUp();
        // This string is nothing but its first argument, so text wrapped in it decodes to the
        // argument alone.
        m_strings.Set(0, 49787, u"%str1%");
        ScnCharCreateSetHost(&m_host);
        g_createErrors.clear();
        // The hooks are read, changed in one place and written back, so the others keep what the
        // base fixture gave them.
        Ui::UiHooks hooks = Ui::UiGetHooks();
        // The lambda captures nothing, which is why the errors go to a global list; SetUp empties
        // it for each test.
        hooks.showError = [](uint32_t, uint32_t child, uint32_t, const void*, uint32_t) {
            g_createErrors.push_back("error " + std::to_string(child));
        };
        Ui::UiSetHooks(hooks);
    }
    void TearDown() override {
        // The scene goes before its host is cleared, because its end still calls the host, for
        // instance to release a pet.
        FrameDestroyIfValid(m_scene);
        ScnCharCreateSetHost(nullptr);
        TUiContextFixture<CtlCodedTextTest>::TearDown();
    }
    // Can be called again within a test: the old scene is destroyed first. The update with zero
    // time lets the new scene run one frame before anything is checked.
    void Open() {
        FrameDestroyIfValid(m_scene);
        m_scene = FrameCreate(m_parent, 8, 10, ScnCharCreateProc, nullptr);
        FrameSetPosSize(m_scene, Coord2f{0, 0}, Coord2f{1024, 768});
        FrameUpdate(0, 0, 0);
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_scene, code); }
    void Press(uint32_t code) { FrameSendMsg(Child(code), FRAME_MSG_EX, nullptr, nullptr); }
    // The state is zeroed first, so a failed query is reported and still returns defined values.
    ScnCharCreateState State() const {
        ScnCharCreateState state{};
        EXPECT_TRUE(ScnCharCreateGetState(m_scene, &state));
        return state;
    }
    uint32_t Step() const { return State().step; }
    // The steps Next walks through from 0 until it leaves.
    std::vector<uint32_t> WalkForward() {
        std::vector<uint32_t> steps{Step()};
        // Next on the name step disables the scene, and that ends the walk. A scene that never
        // disabled itself would keep this loop running.
        while (FrameIsEnabled(m_scene)) {
            Press(SCN_CHAR_CREATE_NEXT);
            // After the last press the scene is disabled and the walk is over; without this check
            // the name step would be listed twice.
            if (FrameIsEnabled(m_scene))
                steps.push_back(Step());
        }
        return steps;
    }
    std::string CounterText() const {
        // The counter holds coded text, so it has to be decoded before it can be read.
        Decode();
        TArray<char16_t> text;
        CtlTextGetDecodedText(FrameGetChild(Child(SCN_CHAR_CREATE_COUNTER), 0), &text);
        return Narrow(text.Data());
    }

    CCreateHost m_host;
    uint32_t m_scene = 0;
};

TEST(ScnCharCreateSteps, BackAndNextFollowTheRoadOfTheCharacter) {
    struct Case {
        bool flag12, beta;
        std::vector<int32_t> next, back;
    };
    // Both lists are indexed by the current step, and -1 means there is no step to go to. For the
    // beta character next[4] is 9 and back[9] is 4, so steps 5 to 8 are off its road and give -1
    // in both directions.
    const Case cases[] = {
        {false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, -1}, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {false, true, {1, 2, 3, 4, 9, -1, -1, -1, -1, -1}, {-1, 0, 1, 2, 3, -1, -1, -1, -1, 4}},
        // The flag wins over a beta character.
        {true, true, {1, 2, 9, -1, -1, -1, -1, -1, -1, -1}, {-1, 0, 1, -1, -1, -1, -1, -1, -1, 2}},
    };
    for (const Case& c : cases)
        for (uint32_t step = 0; step < SCN_CHAR_CREATE_STEPS; ++step) {
            EXPECT_EQ(ScnCharCreateNextStep(step, c.flag12, c.beta), c.next[step]) << step << " " << c.beta;
            EXPECT_EQ(ScnCharCreateBackStep(step, c.flag12, c.beta), c.back[step]) << step << " " << c.beta;
        }
    // Step 10 is one past the last of the ten steps and must not lead anywhere.
    EXPECT_EQ(ScnCharCreateNextStep(10, false, false), -1);
}

// The scene walks the road Next gives: a beta character's and the short
// one's skip the biography; Back from the name returns to the last step
// walked.
TEST_F(ScnCharCreateTest, NextWalksTheBetaAndShortRoadsAndBackFromTheNameReturns) {
    struct Case {
        bool flag12, beta;
        std::vector<uint32_t> steps;
        uint32_t backFromName;
    };
    // The last number is the step walked just before the name, so it equals the second to last
    // entry of the list.
    const Case cases[] = {
        {false, true, {0, 1, 2, 3, 4, 9}, 4},
        {true, false, {0, 1, 2, 9}, 2},
        {false, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 8},
    };
    for (const Case& c : cases) {
        m_host.flag12 = c.flag12;
        m_host.beta = c.beta;
        Open();
        EXPECT_EQ(CounterText(), "1/10");
        const std::vector<uint32_t> walked = WalkForward();
        EXPECT_EQ(walked, c.steps) << c.flag12 << c.beta;
        // The count is per case because the log is cleared at the end of each round.
        EXPECT_EQ(m_host.Count("create"), 1u);
        // Again to the name, then back.
        Open();
        // One press fewer than there are steps: the beta road lists six, so five presses reach the
        // name. One more would send the creation.
        for (size_t i = 1; i < c.steps.size(); ++i)
            Press(SCN_CHAR_CREATE_NEXT);
        ASSERT_EQ(Step(), 9u);
        // The counter shows the step's number out of ten, not the length of the road: the short
        // road has four steps and still ends at 10/10.
        EXPECT_EQ(CounterText(), "10/10");
        Press(SCN_CHAR_CREATE_BACK);
        EXPECT_EQ(Step(), c.backFromName);
        // Only the current step's panel shows.
        for (uint32_t step = 0; step < SCN_CHAR_CREATE_STEPS; ++step)
            EXPECT_EQ(FrameIsShown(Child(step)), step == c.backFromName) << step;
        // Without this the next case would count this one's creation too.
        m_host.calls.clear();
    }
}

TEST_F(ScnCharCreateTest, SkipLandsOnTheNameFromAnyStepAndHidesItself) {
    for (uint32_t from = 0; from < 4; ++from) {
        Open();
        for (uint32_t i = 0; i < from; ++i)
            Press(SCN_CHAR_CREATE_NEXT);
        ASSERT_EQ(Step(), from);
        EXPECT_TRUE(FrameIsShown(Child(SCN_CHAR_CREATE_SKIP)));
        // Cleared after the walk, so that only what Skip itself causes is counted below.
        m_host.calls.clear();
        Press(SCN_CHAR_CREATE_SKIP);
        EXPECT_EQ(Step(), 9u) << from;
        EXPECT_FALSE(FrameIsShown(Child(SCN_CHAR_CREATE_SKIP)));
        EXPECT_TRUE(FrameIsShown(Child(9)));
        EXPECT_FALSE(FrameIsShown(Child(from)));
        // The profession sequence hears about the doll last, after any Begin.
        EXPECT_EQ(m_host.calls.back(), "prof DollChanged");
        // From race or sex the profession sequence begins.
        EXPECT_EQ(m_host.Count("prof Begin"), from <= 1 ? 1u : 0u) << from;
    }
}

TEST_F(ScnCharCreateTest, BackOnTheFirstStepReturnsToSelectAndNextOnTheNameSendsTheRequest) {
    Open();
    Press(SCN_CHAR_CREATE_BACK);
    EXPECT_EQ(m_host.Count("cancel"), 1u);
    EXPECT_FALSE(FrameIsEnabled(m_scene));

    // The cancel left the first scene disabled, so the name step needs a new one.
    Open();
    Press(SCN_CHAR_CREATE_SKIP);
    Press(SCN_CHAR_CREATE_NEXT);
    EXPECT_EQ(m_host.Count("create"), 1u);
    EXPECT_FALSE(FrameIsEnabled(m_scene));
    // The request went out; the server refuses it: the error shows under
    // the scene, which takes input again.
    FrameBroadcastMsg(SCN_CHAR_CREATE_MSG_SENT, nullptr, nullptr);
    EXPECT_FALSE(FrameIsEnabled(Child(SCN_CHAR_CREATE_NEXT)));
    EXPECT_FALSE(FrameIsEnabled(Child(SCN_CHAR_CREATE_SKIP)));
    FrameBroadcastMsg(SCN_CHAR_CREATE_MSG_FAILED, nullptr, nullptr);
    EXPECT_TRUE(FrameIsEnabled(m_scene));
    EXPECT_TRUE(FrameIsEnabled(Child(SCN_CHAR_CREATE_NEXT)));
    // The recorded number is the child code under which the scene shows the error.
    EXPECT_EQ(g_createErrors, std::vector<std::string>{"error 16"});
    // A panel's Next press is refused while Next is disabled.
    ICharCreateHost* panels = ScnCharCreatePanelHost(m_scene);
    ASSERT_TRUE(panels);
    panels->EnableNext(9, false);
    panels->PressNext(9);
    // Still the one creation from the earlier Next, since the log is not cleared in this test; the
    // allowed press below makes it two.
    EXPECT_EQ(m_host.Count("create"), 1u);
    panels->EnableNext(9, true);
    panels->PressNext(9);
    EXPECT_EQ(m_host.Count("create"), 2u);
}

TEST_F(ScnCharCreateTest, TheDollYawIsTheWidgetsEveryFrameAndAZeroScreenCentresTheMouse) {
    Open();
    // Two presses reach step 2, where the rotation widget is shown.
    Press(SCN_CHAR_CREATE_NEXT);
    Press(SCN_CHAR_CREATE_NEXT);
    const uint32_t widget = Child(SCN_CHAR_CREATE_ROTATION);
    EXPECT_TRUE(FrameIsShown(widget));
    m_host.pointer = Coord2f{1024, 768};
    for (float angle : {0.5f, -2.0f, 3.0f}) {
        ScnDollRotationSetAngle(widget, angle);
        // One short frame is enough for each angle, negative ones included: the yaw is taken over
        // as it is and not eased.
        FrameUpdate(0.016f, 0, 0);
        EXPECT_FLOAT_EQ(State().yaw, angle);
    }
    // The pointer at the corner pulls the mouse point toward (-1, -1).
    EXPECT_LT(State().mouse.x, 0.0f);
    // A zero in either dimension is enough to hold both axes at exactly 0, even though the pointer
    // still sits at the far corner from above.
    for (Coord2f screen : {Coord2f{0, 768}, Coord2f{1024, 0}}) {
        Open();
        m_host.screen = screen;
        for (int i = 0; i < 5; ++i)
            FrameUpdate(0.1f, 0, 0);
        EXPECT_EQ(State().mouse.x, 0.0f);
        EXPECT_EQ(State().mouse.y, 0.0f);
    }
}

TEST_F(ScnCharCreateTest, ChoosingProfessionFourOnTheFirstQuestionOnlyAsksForThePet) {
    // On the beta road four presses of Next lead to step 4, the last one before the name.
    m_host.beta = true;
    Open();
    // The first doll outside the appearance step sets switch A.
    EXPECT_EQ(State().switchA, 1u);
    for (int i = 0; i < 4; ++i)
        Press(SCN_CHAR_CREATE_NEXT);
    ASSERT_EQ(Step(), 4u);
    ICharCreateHost* panels = ScnCharCreatePanelHost(m_scene);
    m_host.profession = 4;
    m_host.calls.clear();
    panels->RefreshModel(45);
    // The whole log is compared, so this also shows that no doll is built or released for
    // profession 4.
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"prof QueryPet"});
    // Another profession rebuilds the doll, refreshing, and the page.
    m_host.profession = 1;
    m_host.calls.clear();
    panels->RefreshModel(45);
    // The order matters: the new doll is built before doll 5 is released, and the appearance page
    // refreshes last.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"build 3 refresh", "release 5", "refresh"}));
}

// On the appearance step a byte's change rebuilds the doll in place; an
// armour dye's dresses it anew (the parts take their new dyes).
TEST_F(ScnCharCreateTest, OnTheAppearanceStepADyeDressesTheDollAnew) {
    Open();
    for (int i = 0; i < 3; ++i)
        Press(SCN_CHAR_CREATE_NEXT);
    ASSERT_EQ(Step(), SCN_CHAR_CREATE_STEP_APPEARANCE);
    ICharCreateHost* panels = ScnCharCreatePanelHost(m_scene);
    // Clears the log and returns only the build lines, so that other calls made by a refresh do
    // not disturb the comparison.
    auto builds = [&](uint32_t code) {
        m_host.calls.clear();
        panels->RefreshModel(code);
        std::vector<std::string> out;
        for (const std::string& call : m_host.calls)
            if (call.rfind("build ", 0) == 0)
                out.push_back(call);
        return out;
    };
    // The two initialisers run from left to right, so each refresh has the log to itself.
    const std::vector<std::string> byte = builds(16), dye = builds(SCN_CHAR_CREATE_REFRESH_DYES);
    ASSERT_EQ(byte.size(), 1u);
    ASSERT_EQ(dye.size(), 1u);
    EXPECT_EQ(byte[0].find("refresh"), std::string::npos) << byte[0];
    EXPECT_NE(dye[0].find("refresh"), std::string::npos) << dye[0];
}

// The sequences' actors: the doll once the profession steps are entered;
// the creation's pet, kept while its record is the same and not on the
// appearance step.
TEST_F(ScnCharCreateTest, TheSequencesGetTheDollOnceProfessionsBeginAndThePetItsRecordNames) {
    Open();
    void* model = nullptr;
    float scale = 0;
    // On the first step there is no doll to offer yet, and the host has no pet file, so both
    // actors are refused.
    EXPECT_FALSE(ScnCharCreateActorModel(m_scene, SCN_CHAR_CREATE_ACTOR_DOLL, &model, &scale));
    EXPECT_FALSE(ScnCharCreateActorModel(m_scene, SCN_CHAR_CREATE_ACTOR_PET, &model, &scale));
    // The race's name answers only while the creation has data.
    uint64_t race = 0;
    EXPECT_FALSE(ScnCharCreateRaceName(m_scene, &race));
    m_host.hasData = true;
    ASSERT_TRUE(ScnCharCreateRaceName(m_scene, &race));
    // This is the name for race 2, the host's default.
    EXPECT_EQ(race, Token64("Marren").Bits());
    Press(SCN_CHAR_CREATE_NEXT);
    Press(SCN_CHAR_CREATE_NEXT);
    m_host.calls.clear();
    ASSERT_TRUE(ScnCharCreateActorModel(m_scene, SCN_CHAR_CREATE_ACTOR_DOLL, &model, &scale));
    EXPECT_EQ(scale, 1.0f);
    // Asking for the doll also puts it in its pose, and asks nothing else of the host.
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"pose"});

    m_host.petFile = u"wolf.tmdl2";
    m_host.petKind = 4;
    ASSERT_TRUE(ScnCharCreateActorModel(m_scene, SCN_CHAR_CREATE_ACTOR_PET, &model, &scale));
    // The record says 2.0 but the sequence is given 1.5, so the scale is not passed through as it
    // stands.
    EXPECT_FLOAT_EQ(scale, 1.5f);
    EXPECT_EQ(model, reinterpret_cast<void*>(uintptr_t{101}));
    // The same record again: the counts below stay at one because the loaded pet is reused.
    ASSERT_TRUE(ScnCharCreateActorModel(m_scene, SCN_CHAR_CREATE_ACTOR_PET, &model, &scale));
    EXPECT_EQ(m_host.Count("pet wolf.tmdl2"), 1u);
    EXPECT_EQ(m_host.Count("pet animation large"), 1u);
    // A changed record replaces the pet: 101 is released and the next load gives 102.
    m_host.petFile = u"hawk.tmdl2";
    m_host.petKind = 9;
    ASSERT_TRUE(ScnCharCreateActorModel(m_scene, SCN_CHAR_CREATE_ACTOR_PET, &model, &scale));
    EXPECT_EQ(m_host.Count("pet release 101"), 1u);
    EXPECT_EQ(m_host.Count("pet animation other"), 1u);
    // This press enters the appearance step, where the pet is refused even though the host still
    // has a record.
    Press(SCN_CHAR_CREATE_NEXT);
    EXPECT_FALSE(ScnCharCreateActorModel(m_scene, SCN_CHAR_CREATE_ACTOR_PET, &model, &scale));
    FrameDestroy(m_scene);
    // Cleared so that TearDown does not hold the id of a destroyed frame.
    m_scene = 0;
    // Pet 102 has been released exactly once by the time the scene is gone.
    EXPECT_EQ(m_host.Count("pet release 102"), 1u);
}

TEST_F(ScnCharCreateTest, TheAppearanceCloseUpMovesTheDollToItsRaceTarget) {
    m_host.race = 0;
    Open();
    for (int i = 0; i < 3; ++i)
        Press(SCN_CHAR_CREATE_NEXT);
    ASSERT_EQ(Step(), 3u);
    m_host.viewMode = 1;
    // The view mode is picked up by a frame update, so the targets change only after one has run.
    FrameUpdate(0.016f, 0, 0);
    EXPECT_FLOAT_EQ(State().offsetTarget.x, -60);
    EXPECT_FLOAT_EQ(State().scaleTarget, 1.4f);
    // 200 frames of 0.05 add up to 10 seconds, long enough for the eased values to settle; the
    // checks still allow a small remainder.
    for (int i = 0; i < 200; ++i)
        FrameUpdate(0.05f, 0, 0);
    EXPECT_NEAR(State().offset.x, -60, 0.01f);
    EXPECT_NEAR(State().pitch, 0.1f, 0.001f);
    // Leaving the appearance step brings the doll back.
    Press(SCN_CHAR_CREATE_NEXT);
    // The host still reports view mode 1 here, so it is leaving the step that resets the targets.
    FrameUpdate(0.016f, 0, 0);
    EXPECT_FLOAT_EQ(State().offsetTarget.x, 0);
    EXPECT_FLOAT_EQ(State().pitchTarget, 0);
}

}  // namespace

namespace {

// The panels' day and night reach the profession's sequence and the
// render scene's constant, once there is a doll to light.
TEST_F(ScnCharCreateTest, DayAndNightCommandTheSequenceAndSetTheConstantOnceThereIsADoll) {
    // BuildModel raises the count before using it, so -1 becomes 0 and the first handle is null.
    m_host.builds = -1;  // the first build gives no doll
    Open();
    ICharCreateHost* panels = ScnCharCreatePanelHost(m_scene);
    ASSERT_NE(panels, nullptr);
    m_host.calls.clear();
    panels->SetDaylight(false);
    EXPECT_TRUE(m_host.calls.empty());
    // The count now goes from 0 to 1, so this rebuild gives the scene its first doll.
    panels->RefreshModel(45);
    m_host.calls.clear();
    panels->SetDaylight(false);
    panels->SetDaylight(true);
    // For each change the sequence gets its command before the constant is set.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"prof setnight", "night", "prof setday", "day"}));
}

// Script bytes: a token pushed, a host function called.
void PushToken(std::vector<uint8_t>* code, uint64_t value) {
    code->insert(code->end(), {SOP_PUSH8, SCRIPT_TYPE_TOKEN});
    for (int i = 0; i < 8; ++i)
        code->push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The function number is a single byte followed by a zero, so numbers above 255 cannot be written
// with this helper.
void Call(std::vector<uint8_t>* code, uint8_t function) { code->insert(code->end(), {SOP_CALL, function, 0}); }

// Global because the file path hook below captures nothing; it has to be set before the hook is
// first used.
std::string g_setFolder;

// The set's sequences over real cinema scenes: a profession's sequence
// stages the live scene's doll as its actor and asks it the race; a doll
// rebuilt is withdrawn from the sequence before the host lets it go, and
// the scene's end takes the set's sequences with it.
TEST_F(ScnCharCreateTest, TheSetsSequencesStageTheScenesDollAskItTheRaceAndGoWithTheScene) {
    TestPlatformStartup();
    FileStartup();
    Cinema::CinemaContextGet()->Init();
    CTestTempFolder folder;
    g_setFolder = folder.Path() + "/";
    // One id ties three places together: the model in the written scene, the reload script that
    // names it, and the lookup in the playing sequence.
    constexpr uint64_t DOLL_CONTENT = 0x20;
    const uint64_t raceVariable = Token64("Race").Bits();
    {
        CinTest::SceneBuilder b;
        b.Sequence(0x10, 60);
        b.Group(0, DOLL_CONTENT, Cinema::CONTENT_MODEL);
        b.Property(52, ScnCharCreateActorCode(SCN_CHAR_CREATE_ACTOR_DOLL));
        std::vector<uint8_t> reload, race;
        // The DollChanged script pushes the model's id and asks for its reload, which makes the
        // sequence fetch its actor again.
        PushToken(&reload, DOLL_CONTENT);
        Call(&reload, Cinema::SCRIPT_RELOAD_MODEL);
        reload.push_back(SOP_END);
        b.Script(Token64("DollChanged").Bits(), reload);
        // The AskRace script leaves the host's answer on the stack, then pushes the variable's
        // name and stores the answer under it. The value has to come before the name.
        PushToken(&race, ScnCharCreateRaceQueryCode());
        Call(&race, Cinema::SCRIPT_GET_HOST_TOKEN);
        PushToken(&race, raceVariable);
        Call(&race, Cinema::SCRIPT_SET_VARIABLE);
        race.push_back(SOP_END);
        b.Script(Token64("AskRace").Bits(), race);
        // The file is named by its id, and it must be in place before the sequences are loaded.
        CinTest::WriteFile(g_setFolder + std::to_string(SCN_CINEMA_FILE_CREATE_PROFESSION[1]), b.Write());
    }
    ScnCharCreateSequenceHost host = {};
    host.filePath = [](uint32_t fileId, char16_t* path, unsigned chars) {
        CinTest::FileIdPathIn(g_setFolder, fileId, path, chars);
    };
    // Installed before the load below, which needs the hook to find the files.
    ScnCharCreateSequenceSetHost(host);
    CharCreateLoadSequences();
    Cinema::CScene* profession = CharCreateSequence(1);
    ASSERT_NE(profession, nullptr);
    // Loading takes several updates, with a short sleep between them to give it time. The limit of
    // 200 rounds makes a failed load end in the assertion below instead of a hang.
    for (int i = 0; i < 200 && profession->GetState() < Cinema::SCENE_STATE_READY; ++i) {
        Cinema::CinemaContextGet()->Update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(profession->GetState(), Cinema::SCENE_STATE_READY);
    profession->Play(0);
    // The sequence needs one update after Play before its content is looked up.
    Cinema::CinemaContextGet()->Update(0.01f);
    // The cast gives null both for missing content and for content of another kind, so the next
    // line catches either.
    const auto* doll = dynamic_cast<const Cinema::CModel*>(profession->GetCurrentSequence()->FindContent(DOLL_CONTENT));
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->GetModel(), nullptr) << "no scene, no actor";

    // The race's name is answered only while the creation has data, so AskRace depends on this.
    m_host.hasData = true;
    Open();
    Press(SCN_CHAR_CREATE_SKIP);  // into the profession's steps: a doll
    ASSERT_TRUE(profession->SendCommand(Token64("DollChanged").Bits(), 0));
    Cinema::CinemaContextGet()->Update(0.01f);
    void* const first = doll->GetModel();
    ASSERT_NE(first, nullptr);
    // The handle equals the build count, so the sequence holds the latest doll and not an earlier
    // one.
    EXPECT_EQ(first, reinterpret_cast<void*>(static_cast<uintptr_t>(m_host.builds)));
    ASSERT_TRUE(profession->SendCommand(Token64("AskRace").Bits(), 0));
    // Starts at 0, so a script that stored nothing would fail the comparison.
    uint64_t race = 0;
    profession->GetVariableToken(raceVariable, &race);
    EXPECT_EQ(race, Token64("Marren").Bits());

    // A rebuilt doll: the sequence lets go of the old one before its
    // release and takes the new one on its next frame.
    ScnCharCreatePanelHost(m_scene)->SetModelSwitchB(1);
    // No update has run since the switch, so the old doll was withdrawn within that call; waiting
    // for the next frame would leave the sequence holding a released model.
    EXPECT_EQ(doll->GetModel(), nullptr);
    EXPECT_EQ(m_host.Count("release " + std::to_string(reinterpret_cast<uintptr_t>(first))), 1u);
    Cinema::CinemaContextGet()->Update(0.01f);
    EXPECT_EQ(doll->GetModel(), reinterpret_cast<void*>(static_cast<uintptr_t>(m_host.builds)));

    // Ends both sequences as well, so the profession and doll pointers must not be used from here
    // on.
    FrameDestroy(m_scene);
    m_scene = 0;
    EXPECT_EQ(CharCreateSequence(1), nullptr);
    EXPECT_EQ(CharCreateSequence(0), nullptr);
    // The hook is removed and the context shut down only after the sequences are gone.
    ScnCharCreateSequenceSetHost({});
    Cinema::CinemaContextGet()->Shutdown();
}

}  // namespace
