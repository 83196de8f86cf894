// The character-select scene on the null device with coded texts: a host
// that records what the scene asks of the account, the view, the staged
// sequence, the character models and the guilds.

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Scenes/ScnCharCreateDoll.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlSelectionGrid.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectInfo.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectList.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectRenamePrompt.h"
#include "Vara/View/ViewTypes.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Support/TestText.h"
#include "tests/Vara/Ui/UiTestSupport.h"

namespace {

uint32_t g_selectNowMs = 0;

std::string Narrow(const char16_t* text) {
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// An entry with a sound summary: level 10, profession 1, the race and
// the guild (by its first byte) given.
ScnCharEntry Character(const char16_t* name, uint32_t status = 0, uint8_t guild = 0, uint8_t race = 0) {
    ScnCharEntry entry{};
    StrCopy(entry.name, name, SCN_CHAR_NAME_CHARS);
    entry.value = status;
    CharSummaryFields fields{};
    fields.level = 10;
    fields.profession = 1;
    fields.appearance[CHAR_APPEARANCE_RACE] = race;
    fields.guild[0] = guild;
    for (uint32_t& skin : fields.skinIds)
        skin = 0xFFFFFFFF;
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    std::memcpy(entry.data, summary.bytes, CHAR_SUMMARY_BYTES);
    entry.dataBytes = CHAR_SUMMARY_BYTES;
    return entry;
}

class CSelectHost final : public IScnCharSelectHost {
public:
    std::vector<ScnCharEntry> characters;
    std::vector<std::string> calls;
    bool homeWorld = true;
    bool known[256] = {};  // guilds by their first byte
    int models = 0;
    IScnCharModelReady* ready = nullptr;
    IScnGuildListener* guildListener = nullptr;

    unsigned CharacterCount() override { return static_cast<unsigned>(characters.size()); }
    bool GetCharacter(unsigned index, ScnCharEntry* out) override {
        if (index >= characters.size())
            return false;
        *out = characters[index];
        return true;
    }
    uint32_t ServerValue(uint32_t id) override { return id == 1 ? 1 : 0; }
    bool HasHomeWorld() override { return homeWorld; }
    bool StartCreation(uint32_t beta) override {
        calls.push_back("create " + std::to_string(beta));
        return true;
    }
    void PlayCharacter(const char16_t* name, uint32_t world) override {
        calls.push_back("play " + Narrow(name) + " " + std::to_string(world));
    }
    void DeleteCharacter(const char16_t* name) override { calls.push_back("delete " + Narrow(name)); }
    void SequenceCommand(const char16_t* command) override { calls.push_back("seq " + Narrow(command)); }
    void SequencePlay() override { calls.push_back("seq play"); }
    void SequenceSetFloat(const char16_t* variable, float value) override {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        calls.push_back("seq " + Narrow(variable) + " " + text);
    }
    void SequenceCreate() override { calls.push_back("seq create"); }
    void SetDaylightConstant(bool day) override { calls.push_back(day ? "day" : "night"); }
    void PlaySound(uint32_t sound) override { sounds.push_back(sound); }
    void SetAudioParameter(float value) override {
        ++parameterSets;
        parameter = value;
    }
    std::vector<uint32_t> sounds;
    unsigned parameterSets = 0;
    float parameter = 0;
    void SequenceRelease() override { calls.push_back("seq release"); }
    void* BuildCharacterModel(const ScnCharEntry& entry, IScnCharModelReady* notify) override {
        ready = notify;
        calls.push_back("model " + Narrow(entry.name));
        return reinterpret_cast<void*>(static_cast<uintptr_t>(++models));
    }
    void ReleaseCharacterModel(void* model) override {
        calls.push_back("release " + std::to_string(reinterpret_cast<uintptr_t>(model)));
    }
    void* FindGuild(const uint8_t (&guid)[16]) override {
        return known[guid[0]] ? reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + guid[0])) : nullptr;
    }
    void ListenToGuild(void* guild, IScnGuildListener* listener, bool listen) override {
        guildListener = listener;
        calls.push_back(std::string(listen ? "listen " : "unlisten ") +
                        std::to_string(reinterpret_cast<uintptr_t>(guild) - 0x1000));
    }
    bool GuildText(void* guild, TArray<char16_t>* coded) override {
        const std::u16string name = u"Guild " + TestWide(std::to_string(reinterpret_cast<uintptr_t>(guild) - 0x1000));
        TextSetBufferStrWithParams(coded, UI_TEXT_LITERAL_LINE,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{name.c_str()})});
        return true;
    }
    void ApplyEmblem(void* model, void* guild) override {
        calls.push_back("emblem " + std::to_string(reinterpret_cast<uintptr_t>(model)) + " " +
                        std::to_string(reinterpret_cast<uintptr_t>(guild) - 0x1000));
    }
    size_t Count(const std::string& call) const {
        size_t n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

class ScnCharSelectTest : public TUiContextFixture<CtlCodedTextTest> {
protected:
    void SetUp() override {
        TUiContextFixture<CtlCodedTextTest>::SetUp();
        g_selectNowMs = 0;
        FrameSetTweenClock([] { return g_selectNowMs; });
        ScnCharSelectSetHost(&m_host);
        m_strings.Set(0, 49787, u"%str1%");  // names
        m_host.characters = {Character(u"Hero"), Character(u"Ilsa")};
    }
    void TearDown() override {
        FrameDestroyIfValid(m_scene);
        ScnCharSelectSetHost(nullptr);
        FrameSetTweenClock(nullptr);
        TUiContextFixture<CtlCodedTextTest>::TearDown();
    }
    void Open() {
        m_scene = FrameCreate(m_parent, 8, 10, ScnCharSelectProc, nullptr);
        FrameSetPosSize(m_scene, Coord2f{0, 0}, Coord2f{1024, 768});
        Step(0);
    }
    void Step(float seconds) {
        g_selectNowMs += static_cast<uint32_t>(seconds * 1000 + 0.5f);
        FrameUpdate(seconds, 0, 0);
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_scene, code); }
    void Press(uint32_t code) { FrameSendMsg(Child(code), FRAME_MSG_EX, nullptr, nullptr); }
    void Notify(uint32_t code, uint32_t notifyId, uint32_t value = 0) {
        FrameNotify(Child(code), notifyId, value, nullptr);
    }
    ScnCharSelectState State() const {
        ScnCharSelectState state{};
        EXPECT_TRUE(ScnCharSelectGetState(&state));
        return state;
    }
    std::string InfoText() const {
        Decode();
        const uint32_t name = FrameGetChild(Child(SCN_CHAR_SELECT_INFO), CHAR_SELECT_INFO_NAME);
        if (!FrameIsShown(name))
            return "";
        TArray<char16_t> text;
        CtlTextGetDecodedText(name, &text);
        return Narrow(text.Data());
    }
    // A press of the left button on a cell of the list.
    void ClickCell(uint32_t cell, bool doubleClick = false) {
        const uint32_t grid = FrameGetChild(Child(SCN_CHAR_SELECT_LIST), CHAR_SELECT_LIST_GRID);
        const uint32_t item = FrameGetChild(grid, CTL_SELECTION_GRID_FIRST_ITEM + cell);
        ASSERT_TRUE(item) << cell;
        const Rect2f r = FrameGetScreenRect(item);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        Mouse(EVENT_MOUSE_DOWN, 0, x, y, doubleClick ? 1 : 0);
        Up(0, x, y);
    }

    CSelectHost m_host;
    uint32_t m_scene = 0;
};

TEST_F(ScnCharSelectTest, TheListShowsTheCharactersAndTheFirstIsSelectedNamedAndStaged) {
    Open();
    const char16_t* names[4] = {};
    ASSERT_EQ(ScnCharSelectListNames(names, 4), 2u);
    EXPECT_EQ(Narrow(names[0]), "Hero");
    EXPECT_EQ(Narrow(names[1]), "Ilsa");
    EXPECT_EQ(State().selected, 0);
    EXPECT_EQ(InfoText(), "Hero");
    EXPECT_EQ(m_host.Count("model Hero"), 1u);
    EXPECT_EQ(m_host.Count("seq QueryModel"), 1u);
    EXPECT_TRUE(FrameIsEnabled(Child(SCN_CHAR_SELECT_PLAY)));

    // A click on another cell selects it: the old model goes, the new one
    // is built and the sequence asks for it; a click on the selected one
    // changes nothing.
    ClickCell(1);
    EXPECT_EQ(State().selected, 1);
    EXPECT_EQ(InfoText(), "Ilsa");
    EXPECT_EQ(m_host.Count("release 1"), 1u);
    EXPECT_EQ(m_host.Count("model Ilsa"), 1u);
    ClickCell(1);
    EXPECT_EQ(m_host.Count("model Ilsa"), 1u);
    EXPECT_EQ(m_host.Count("play Ilsa 0"), 0u);
    // A double click on it plays it; one on an empty slot starts creation
    // and keeps the selection.
    ClickCell(1, true);
    EXPECT_EQ(m_host.Count("play Ilsa 0"), 1u);
    ClickCell(3, true);
    EXPECT_EQ(m_host.Count("create 0"), 1u);
    EXPECT_EQ(State().selected, 1);
}

// What Play does by the list: an empty list creates, a character that
// must be renamed opens the rename dialog, any other plays.
TEST_F(ScnCharSelectTest, PlayCreatesRenamesOrPlaysByTheSelectedEntry) {
    struct Case {
        std::vector<ScnCharEntry> characters;
        const char* call;  // the host's one request, or null
        bool rename;
    };
    const Case cases[] = {
        {{}, "create 0", false},
        {{Character(u"Hero", SCN_CHAR_STATUS_RENAME)}, nullptr, true},
        {{Character(u"Hero", SCN_CHAR_STATUS_RENAME_FORCED)}, nullptr, true},
        {{Character(u"Hero", 3)}, "play Hero 0", false},
    };
    for (const Case& c : cases) {
        m_host.characters = c.characters;
        m_host.calls.clear();
        m_host.sounds.clear();
        Open();
        Press(SCN_CHAR_SELECT_PLAY);
        // An empty list has Play disabled; the play call still reaches
        // creation.
        if (c.characters.empty()) {
            EXPECT_FALSE(FrameIsEnabled(Child(SCN_CHAR_SELECT_PLAY)));
            EXPECT_TRUE(ScnCharSelectPlayCharacter(nullptr));
        }
        // A pressed Play sounds as Play; with no character (Play disabled)
        // the play call starts the creation, which has its own sound.
        EXPECT_EQ(m_host.sounds, (std::vector<uint32_t>{c.characters.empty() ? SCN_CHAR_SELECT_SOUND_CREATE
                                                                               : SCN_CHAR_SELECT_SOUND_PLAY}))
            << c.characters.size();
        std::vector<std::string> requests;
        for (const std::string& call : m_host.calls)
            if (call.rfind("create", 0) == 0 || call.rfind("play", 0) == 0)
                requests.push_back(call);
        EXPECT_EQ(requests, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
            << c.characters.size();
        EXPECT_EQ(Child(SCN_CHAR_SELECT_RENAME_DIALOG) != 0, c.rename);
        FrameDestroy(m_scene);
        m_scene = 0;
    }
}

TEST_F(ScnCharSelectTest, AnOpenRenameDialogBlocksPlayAndItsConfirmationPlays) {
    m_host.characters = {Character(u"Ilsa"), Character(u"Hero", SCN_CHAR_STATUS_RENAME)};
    Open();
    ASSERT_TRUE(ScnCharSelectSelectCharacter(u"Hero"));
    Press(SCN_CHAR_SELECT_PLAY);
    const uint32_t dialog = Child(SCN_CHAR_SELECT_RENAME_DIALOG);
    ASSERT_TRUE(dialog);
    // The rename prompt stands in the dialog, over the character's name.
    const auto* prompt =
        static_cast<CharSelectRenamePrompt*>(FrameGetInstance(FrameGetChild(dialog, CTL_DIALOG_CHILD_PAGE)));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(std::u16string(prompt->OldName()), u"Hero");
    Press(SCN_CHAR_SELECT_PLAY);
    ScnCharSelectPlayCharacter(u"Hero");
    EXPECT_EQ(Child(SCN_CHAR_SELECT_RENAME_DIALOG), dialog);
    EXPECT_EQ(m_host.Count("play Hero 0"), 0u);
    // Renamed: the list is read again, the character under its new name
    // stays selected and Play goes through for it.
    m_host.characters = {Character(u"Ilsa"), Character(u"Hera")};
    FrameNotify(dialog, 3, 0, const_cast<char16_t*>(u"Hera"));
    EXPECT_EQ(Child(SCN_CHAR_SELECT_RENAME_DIALOG), 0u);
    EXPECT_EQ(m_host.Count("play Hera 0"), 1u);
    EXPECT_EQ(m_host.Count("play Ilsa 0"), 0u);
    EXPECT_FALSE(FrameIsEnabled(Child(SCN_CHAR_SELECT_PLAY)));
}

TEST_F(ScnCharSelectTest, PanelsFadeOutAfterFifteenSecondsAndReturnOnMovement) {
    Open();
    const uint32_t list = Child(SCN_CHAR_SELECT_LIST);
    EXPECT_EQ(State().idle, SCN_CHAR_SELECT_IDLE_COUNTING);
    for (int i = 0; i < 14; ++i)
        Step(1);
    EXPECT_EQ(State().idle, SCN_CHAR_SELECT_IDLE_COUNTING);
    EXPECT_FLOAT_EQ(FrameGetOpacity(list), 1);
    Step(1.0f);
    EXPECT_EQ(State().idle, SCN_CHAR_SELECT_IDLE_HIDDEN);
    Step(0.5f);
    EXPECT_GT(FrameGetOpacity(list), 0.0f);
    EXPECT_LT(FrameGetOpacity(list), 1.0f);
    Step(0.6f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(list), 0);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(SCN_CHAR_SELECT_PLAY)), 0);

    MoveTo(300, 300);
    Step(0.3f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(list), 1);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(SCN_CHAR_SELECT_PLAY)), 1);
    Step(0);
    EXPECT_EQ(State().idle, SCN_CHAR_SELECT_IDLE_COUNTING);
    // Movement while shown restarts the countdown without a fade.
    for (int i = 0; i < 10; ++i)
        Step(1);
    MoveTo(700, 500);
    Step(0);
    EXPECT_FLOAT_EQ(FrameGetOpacity(list), 1);
    for (int i = 0; i < 10; ++i)
        Step(1);
    EXPECT_EQ(State().idle, SCN_CHAR_SELECT_IDLE_COUNTING);
    EXPECT_FLOAT_EQ(FrameGetOpacity(list), 1);
}

TEST_F(ScnCharSelectTest, TheFirstWorldDialogDisablesTheButtonsAndHidesThePanelsUntilItCloses) {
    m_host.homeWorld = false;
    Open();
    ASSERT_TRUE(Child(SCN_CHAR_SELECT_FIRST_WORLD_DIALOG));
    for (uint32_t code : {SCN_CHAR_SELECT_CREATE, SCN_CHAR_SELECT_CREATE_BETA, SCN_CHAR_SELECT_DELETE,
                          SCN_CHAR_SELECT_PLAY})
        EXPECT_FALSE(FrameIsEnabled(Child(code))) << code;
    for (uint32_t code : {SCN_CHAR_SELECT_LIST, SCN_CHAR_SELECT_INFO, SCN_CHAR_SELECT_WORLD})
        EXPECT_FALSE(FrameIsShown(Child(code))) << code;
    Press(SCN_CHAR_SELECT_PLAY);
    EXPECT_EQ(m_host.Count("play Hero 0"), 0u);

    // The world is chosen: the dialog goes and creation starts.
    m_host.homeWorld = true;
    FrameDestroy(Child(SCN_CHAR_SELECT_FIRST_WORLD_DIALOG));
    EXPECT_EQ(Child(SCN_CHAR_SELECT_FIRST_WORLD_DIALOG), 0u);
    EXPECT_EQ(m_host.Count("create 0"), 1u);
    EXPECT_TRUE(FrameIsEnabled(Child(SCN_CHAR_SELECT_PLAY)));
    EXPECT_TRUE(FrameIsShown(Child(SCN_CHAR_SELECT_LIST)));
}

// The emblem goes on the model once it is ready; a guild the client does
// not know yet gives no emblem rather than a fault, and its change brings
// the emblem later.
TEST_F(ScnCharSelectTest, AnUnknownGuildShowsNoEmblemUntilTheGuildIsKnown) {
    m_host.characters = {Character(u"Hero", 0, 7), Character(u"Ilsa", 0, 9)};
    m_host.known[9] = true;
    Open();
    EXPECT_EQ(m_host.Count("listen 9"), 1u);
    EXPECT_EQ(m_host.Count("listen 7"), 0u);
    ASSERT_TRUE(m_host.ready);
    EXPECT_EQ(m_host.Count("seq QueryModel"), 1u);
    m_host.ready->OnCharacterModelReady(reinterpret_cast<void*>(uintptr_t{1}));
    EXPECT_EQ(m_host.Count("seq QueryModel"), 2u) << "the ready model is asked for again";
    Step(0.02f);
    EXPECT_EQ(State().modelFlags & 3u, 3u);
    EXPECT_EQ(m_host.Count("emblem 1 7"), 0u);
    Step(0.02f);
    const uint32_t guildLine = FrameGetChild(Child(SCN_CHAR_SELECT_INFO), CHAR_SELECT_INFO_GUILD);
    EXPECT_FALSE(FrameIsShown(guildLine)) << "an unknown guild has no line";

    // The guild arrives; the next update registers it, its change applies
    // and names it in the information panel.
    m_host.known[7] = true;
    Step(0.02f);
    EXPECT_EQ(m_host.Count("listen 7"), 1u);
    m_host.guildListener->OnGuildChanged(reinterpret_cast<void*>(uintptr_t{0x1007}));
    Step(0.02f);
    EXPECT_EQ(m_host.Count("emblem 1 7"), 1u);
    EXPECT_TRUE(FrameIsShown(guildLine));
    Step(0.02f);
    EXPECT_EQ(m_host.Count("emblem 1 7"), 1u);
    // A model that is not the selected one's is ignored.
    m_host.ready->OnCharacterModelReady(reinterpret_cast<void*>(uintptr_t{42}));
    EXPECT_EQ(State().modelFlags & 3u, 3u);
    ASSERT_TRUE(ScnCharSelectSelectCharacter(u"Ilsa"));
    EXPECT_TRUE(FrameIsShown(guildLine)) << "Ilsa's guild 9 is known";
    FrameDestroy(m_scene);
    m_scene = 0;
    EXPECT_EQ(m_host.Count("unlisten 7"), 1u);
    EXPECT_EQ(m_host.Count("unlisten 9"), 1u);
}

TEST_F(ScnCharSelectTest, PlayingANamedCharacterSelectsItPressesPlayAndARefusalGivesPlayBack) {
    EXPECT_FALSE(ScnCharSelectPlayCharacter(u"Hero"));  // no scene
    Open();
    EXPECT_FALSE(ScnCharSelectPlayCharacter(u"Nobody"));
    EXPECT_TRUE(m_host.calls.end() == std::find_if(m_host.calls.begin(), m_host.calls.end(), [](auto& c) {
                    return c.rfind("play", 0) == 0;
                }));
    EXPECT_TRUE(ScnCharSelectPlayCharacter(u"ilsa"));
    EXPECT_EQ(State().selected, 1);
    EXPECT_EQ(m_host.Count("play Ilsa 0"), 1u);
    // Play stays disabled until the view answers; a refusal shows its
    // error under the scene, and the error's acknowledgement gives Play back.
    EXPECT_FALSE(FrameIsEnabled(Child(SCN_CHAR_SELECT_PLAY)));
    // Whatever refreshes the buttons meanwhile (here a deletion's failure),
    // Play stays off, and a second press asks for no second character.
    FrameBroadcastMsg(View::VARA_MSG_CHAR_DELETE_FAILED, nullptr, nullptr);
    EXPECT_FALSE(FrameIsEnabled(Child(SCN_CHAR_SELECT_PLAY)));
    ScnCharSelectPlayCharacter(u"ilsa");
    EXPECT_EQ(m_host.Count("play Ilsa 0"), 1u);
    static std::vector<uint32_t> shown;
    shown.clear();
    Ui::UiHooks hooks = Ui::UiGetHooks();
    hooks.showError = [](uint32_t parent, uint32_t child, uint32_t, const void*, uint32_t) {
        shown.push_back(child);
        FrameCreate(parent, 0, child, CtlTextProc, nullptr);
    };
    Ui::UiSetHooks(hooks);
    View::ViewErrorMsg refused{};
    FrameBroadcastMsg(View::VARA_MSG_CHAR_PLAY_FAILED, &refused, nullptr);
    EXPECT_EQ(shown, std::vector<uint32_t>{SCN_CHAR_SELECT_ERROR});
    Notify(SCN_CHAR_SELECT_ERROR, 3);
    EXPECT_TRUE(FrameIsEnabled(Child(SCN_CHAR_SELECT_PLAY)));
    EXPECT_TRUE(ScnCharSelectPlayCharacter(u"Hero"));
    EXPECT_EQ(m_host.Count("play Hero 0"), 1u);
}

TEST_F(ScnCharSelectTest, TheLoadedSequencePlaysAndAsksForTheSelectedCharactersModelByItsRace) {
    m_host.characters = {Character(u"Hero"), Character(u"Ilsa", 0, 0, 3)};
    Open();
    EXPECT_EQ(Child(SCN_CHAR_SELECT_AWARDS), 0u);
    ScnCharSelectSequenceLoaded();
    EXPECT_EQ(m_host.Count("seq play"), 1u);
    EXPECT_TRUE(Child(SCN_CHAR_SELECT_AWARDS));
    void* model = nullptr;
    float scale = 0;
    EXPECT_TRUE(ScnCharSelectActorModel(ScnCharSelectRaceActor(0), false, &model, &scale));
    EXPECT_EQ(model, reinterpret_cast<void*>(uintptr_t{1}));
    EXPECT_EQ(scale, 1.0f);
    EXPECT_FALSE(ScnCharSelectActorModel(ScnCharSelectRaceActor(0), true, &model, &scale));
    EXPECT_FALSE(ScnCharSelectActorModel(ScnCharSelectRaceActor(3), false, &model, &scale));
    EXPECT_FALSE(ScnCharSelectActorModel(0, false, &model, &scale)) << "no actor";
    ScnCharSelectPlayCharacter(u"Ilsa");
    EXPECT_TRUE(ScnCharSelectActorModel(ScnCharSelectRaceActor(3), false, &model, &scale));
    EXPECT_EQ(model, reinterpret_cast<void*>(uintptr_t{2}));
    // The scene created its sequence once, in daylight, and lets it go
    // with itself.
    EXPECT_EQ(m_host.Count("seq create"), 1u);
    EXPECT_EQ(m_host.Count("day"), 1u);
    EXPECT_EQ(m_host.Count("night"), 0u);
    EXPECT_EQ(m_host.Count("seq release"), 0u);
    FrameDestroyIfValid(m_scene);
    m_scene = 0;
    EXPECT_EQ(m_host.Count("seq release"), 1u);
}

TEST_F(ScnCharSelectTest, TheDollYawFollowsTheRotationWidget) {
    Open();
    ScnDollRotationSetAngle(Child(SCN_CHAR_SELECT_ROTATION), 1.25f);
    Step(0.02f);
    EXPECT_FLOAT_EQ(State().yaw, 1.25f);
    EXPECT_EQ(m_host.Count("seq dollayaw 1.25"), 1u);
    // Each frame the screen stands sets the sound's parameter to 1.
    const unsigned sets = m_host.parameterSets;
    EXPECT_GE(sets, 1u);
    EXPECT_EQ(m_host.parameter, 1.0f);
    Step(0.02f);
    EXPECT_EQ(m_host.parameterSets, sets + 1);
}

}  // namespace

namespace {

// Let go of the doll while it turns and it turns on, slowing, then stops;
// held still before the release, it stops with the pointer.
TEST_F(ScnCharSelectTest, TheDollTurnsOnAfterADragAndSlowsToAStop) {
    Open();
    const uint32_t widget = Child(SCN_CHAR_SELECT_ROTATION);
    const Rect2f r = FrameGetScreenRect(widget);
    ASSERT_GT(r.x1 - r.x0, 100);
    const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
    for (bool holdStill : {false, true}) {
        SCOPED_TRACE(holdStill);
        ScnDollRotationSetAngle(widget, 0);
        Down(0, x, y);
        for (int i = 1; i <= 4; ++i) {
            MoveTo(x + 10 * i, y);
            Step(0.016f);
        }
        for (int i = 0; holdStill && i < 60; ++i)
            Step(0.016f);
        const float released = ScnDollRotationGetAngle(widget);
        ASSERT_GT(released, 0.0f);
        Up(0, x + 40, y);
        Step(0.016f);
        const float next = ScnDollRotationGetAngle(widget);
        for (int i = 0; i < 200; ++i)
            Step(0.016f);
        const float settled = ScnDollRotationGetAngle(widget);
        Step(0.016f);
        EXPECT_EQ(ScnDollRotationGetAngle(widget), settled);
        if (holdStill) {
            EXPECT_NEAR(settled, released, 1e-3f);
        } else {
            EXPECT_GT(next, released);
            EXPECT_GT(settled, next);
            // About nine more steps' worth of the last move, never a runaway.
            EXPECT_LT(settled - released, 10 * (released / 4));
        }
    }
}

}  // namespace

namespace {

std::vector<std::string> ListNames() {
    const char16_t* names[8] = {};
    const unsigned count = ScnCharSelectListNames(names, 8);
    std::vector<std::string> out;
    for (unsigned i = 0; i < count && i < 8; ++i)
        out.push_back(Narrow(names[i]));
    return out;
}

// A confirmed deletion: the prompt names the character, the host deletes
// it; the view's broadcast rebuilds the list without it (state 3600) and
// the first character is selected again.
TEST_F(ScnCharSelectTest, ADeletionTypedByNameIsSentAndTheConfirmedOneLeavesTheList) {
    m_host.characters = {Character(u"Hero"), Character(u"Ilsa")};
    Open();
    ClickCell(1);
    Press(SCN_CHAR_SELECT_DELETE);
    const uint32_t dialog = Child(SCN_CHAR_SELECT_DELETE_DIALOG);
    ASSERT_TRUE(dialog);
    // The prompt's box has the keyboard once it stands: the name is typed
    // at once.
    Step(0.02f);
    EXPECT_TRUE(FrameIsAncestor(dialog, FrameGetFocus())) << FrameGetFocus();
    FrameNotify(dialog, 3, 0, const_cast<char16_t*>(u"Ilsa"));
    EXPECT_EQ(m_host.Count("delete Ilsa"), 1u);
    EXPECT_EQ(Child(SCN_CHAR_SELECT_DELETE_DIALOG), 0u);
    m_host.characters[1].state = CHAR_LIST_STATE_DELETED;
    FrameBroadcastMsg(CHAR_SELECT_LIST_BROADCAST_DELETED, nullptr, nullptr);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"Hero"});
    EXPECT_EQ(State().selected, 0);
    EXPECT_EQ(InfoText(), "Hero");
}

}  // namespace
