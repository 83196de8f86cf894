// The pre-play form of vl2-ui-dump: the game's interface started on the
// null device, then the scenes a player meets before play, each over a
// small stand-in host: the playing cinematic (its buttons shown by a
// pointer movement and faded two seconds after), the game load (the map's
// name, then the progress bar once the map's data is in) and the map
// cinematic (the map, the cinematic dialog, an object with its circle);
// then the character-select screen over an account of three characters
// (one in a guild, one in a reserved slot) with an additional and two
// reserved slots: the list, the information panel, the awards and the
// play-time notice, another selection, the deletion prompt typed into,
// and the rename prompt of a character that must be renamed before play;
// then the character-create scene's steps, one after the other by Next.
// After each step it prints the shared steps' messages, frame tree and
// draw list, then the calls the scenes made of their hosts.

#include "tools/UiDump/UiDumpPrePlay.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Input/Input.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Controls/CtlEdit.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/Scenes/ScnCinema.h"
#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"
#include "Vara/Ui/Scenes/VaraMapCinematic/VaraMapCinematic.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAddict.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAwards.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectDeletePrompt.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectRenamePrompt.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/View/ViewTypes.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// Drives the scenes before play from the outside: it changes the view, sends messages, types and
// lets time pass, and prints the state after each step. The scenes reach the game through host
// objects and hooks defined here, which answer with fixed data and note calls in one shared list.
// Each step prints that list and empties it, so a call appears under the step that caused it. The
// hosts have to be in place before the interface is initialised and stay until it has shut down.
std::vector<std::string> s_hostCalls;
// The view that the currentView hook reports and that the next change names as the old one. It is
// VIEWS until the first ChangeView.
uint32_t s_prePlayView = View::VIEWS;

constexpr TextEntry PRE_PLAY_TEXTS[] = {
    {47656, u"Skip"}, {48368, u"Replay"}, {49003, u"Continue"}, {553237, u"Loading"}, {49092, u"%str6% to skip"},
    // The character-select screen's.
    {49787, u"%str1%"}, {49780, u"%num1%"}, {47160, u"Play"}, {48274, u"Create"}, {48151, u"Delete"},
    {49324, u"Log out"}, {74286, u"World"}, {49022, u"Cancel"}, {59821, u"Level %num1% %str1% %str2%"},
    {59823, u"Explored %num1%"}, {48155, u"Pellik"}, {47839, u"Guardian"}, {46782, u"Warrior"},
    {48207, u"Type %str1% to delete"}, {618054, u"Account"}, {47153, u"Achievements"}, {618103, u"Mastery"},
    {618323, u"PvP Rank"}, {613135, u"WvW Rank"}, {620351, u"Achievement points"}, {619876, u"%str1%"},
    {620706, u"Empty slot"}, {615911, u"Reserved slot"}, {90580, u"Choose a new name"}, {48707, u"Rename"},
};

// A cinematic that offers both buttons.
class CDumpCinematic final : public IScnCinematic {
public:
    // The listener is noted but not kept, so this cinematic never calls back; the scene moves on
    // by time, the pointer and the view changes of the run.
    void AddListener(IScnCinematicNotify*) override { s_hostCalls.push_back("cinematic listener+"); }
    void RemoveListener(IScnCinematicNotify*) override { s_hostCalls.push_back("cinematic listener-"); }
    void Advance() override { s_hostCalls.push_back("cinematic advance"); }
    void PressTop() override { s_hostCalls.push_back("cinematic top"); }
    void PressCorner() override { s_hostCalls.push_back("cinematic corner"); }
    bool HasTopButton() override { return true; }
    bool HidesButtons() override { return false; }
    bool CornerEndsSequence() override { return false; }
};
CDumpCinematic s_dumpCinematic;

// The load hooks read these two at each call, so the run moves the progress bar by setting them
// between steps.
float s_loadFraction = 0;
bool s_loadFinished = false;

// A tour of one group with two objects.
class CDumpTour final : public IGmcCinematic {
public:
    unsigned GetGroupCount() const override { return 1; }
    unsigned GetObjectCount(unsigned) const override { return 2; }
    // Index 0 is the Keep at -100, -50 and any other index the Camp at 200, 100. The group is
    // ignored, as there is one.
    GmcObject GetObject(unsigned, unsigned index) const override {
        return index ? GmcObject{GMC_OBJECT_MARKER, 200, 100, u"Camp"} : GmcObject{0, -100, -50, u"Keep"};
    }
    const char16_t* GetGroupText(unsigned) const override { return u"The front line"; }
    uint32_t GetGroupVoice(unsigned) const override { return 0; }
    uint32_t GetFlags() const override { return 0; }
    bool IsInstant() const override { return false; }
    unsigned GetMapCount() const override { return 1; }
    uint32_t GetMapId(unsigned) const override { return 34; }
};
CDumpTour s_dumpTour;

// A map of one unit per screen unit, which never animates.
class CDumpRenderer final : public IGmcMapRenderer {
public:
    // The view's centre and zoom, written by SetView and PanTo and read by Project.
    float x = 0, y = 0, zoom = 0;
    bool IsAnimating() const override { return false; }
    void GetView(float* ox, float* oy, float* oz) const override { *ox = x, *oy = y, *oz = zoom; }
    void SetView(float nx, float ny, float nz) override { x = nx, y = ny, zoom = nz; }
    // The zoom is noted but not applied; it changes only through SetView, so Project keeps its
    // scale.
    void ZoomTo(float z, float, float) override {
        char line[64];
        std::snprintf(line, sizeof line, "map zoom %.1f", static_cast<double>(z));
        s_hostCalls.push_back(line);
    }
    void PanTo(float px, float py, Coord2f screen, uint32_t mode) override {
        char line[96];
        std::snprintf(line, sizeof line, "map pan %.0f,%.0f to %.0f,%.0f mode %u", static_cast<double>(px),
                      static_cast<double>(py), static_cast<double>(screen.x), static_cast<double>(screen.y), mode);
        s_hostCalls.push_back(line);
        // The pan arrives at once, in keeping with IsAnimating. The target point on the screen
        // goes into the note and does not shift the view.
        x = px;
        y = py;
    }
    Coord2f Project(float px, float py) const override {
        // The view's centre lands on 512, 384 and distances grow by 1 + zoom. With the view at 0,
        // 0 and zoom 0 the Camp at 200, 100 is drawn at 712, 484; with zoom 1 it is at 912, 584.
        return Coord2f{512 + (px - x) * (1 + zoom), 384 + (py - y) * (1 + zoom)};
    }
};
CDumpRenderer s_dumpRenderer;
// The map cinematic's scene while it is registered, set and cleared by the sceneRegister hook; the
// run hands the tour over through it.
IGmcSceneNotify* s_tourScene = nullptr;

void MapFrameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The frame answers with a class name of its own, and the default procedure handles the other
    // messages.
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"WorldMap";
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// The lambdas capture nothing and work on the statics above, so what the run changes there is seen
// at the next call. The host structs start out zeroed, and a hook that is not named here stays
// unset.
void InstallHosts() {
    Ui::UiHooks hooks = {};
    hooks.setDirty = [](EPrefLocation, unsigned) {};
    hooks.setInterfaceSize = [](int32_t) {};
    hooks.currentView = [] { return s_prePlayView; };
    hooks.createMessageBoxArt = [] {};
    // Listeners for the view are dropped; the scenes learn of a change from the broadcast in
    // ChangeView.
    hooks.viewRegister = [](View::IViewContextNotify*, bool) {};
    Ui::UiSetHooks(hooks);
    CtlUiSetSoundHook([](uint32_t) {});

    ScnCinemaHost cinema{};
    cinema.currentCinematic = [] { return static_cast<IScnCinematic*>(&s_dumpCinematic); };
    ScnCinemaSetHost(cinema);

    ScnVaraLoadHost load{};
    // Any map id is found and gets the same name; the id asked for is handed back in the answer.
    load.findMap = [](uint32_t mapId, ScnVaraLoadMap* map) {
        *map = ScnVaraLoadMap{mapId, 0, nullptr, u"Harbour of the North", 0x01030C00, {0, 0}};
        return true;
    };
    load.loadFinished = [] { return s_loadFinished; };
    load.loadFraction = [] { return s_loadFraction; };
    ScnVaraLoadSetHost(load);

    GmcHost tour{};
    // Removal clears the pointer, so the run cannot hand a tour to a scene that has gone.
    tour.sceneRegister = [](IGmcSceneNotify* notify, bool add) { s_tourScene = add ? notify : nullptr; };
    tour.releaseCinematic = [](const IGmcCinematic*) { s_hostCalls.push_back("tour released"); };
    tour.actionKeyText = [](uint32_t) -> const char16_t* { return u"Esc"; };
    tour.worldMapProc = MapFrameProc;
    tour.renderer = [](uint32_t) { return static_cast<IGmcMapRenderer*>(&s_dumpRenderer); };
    tour.closeMap = [](uint32_t) { s_hostCalls.push_back("map closed"); };
    tour.prepareMaps = [](const uint32_t*, unsigned count) {
        s_hostCalls.push_back("maps prepared " + std::to_string(count));
    };
    GmcSetHost(tour);
}

// Called after VaraShutdown, so the scenes still have their hosts while they are taken down. The
// character-select host is set in RunCharSelect and cleared here.
void RemoveHosts() {
    ScnCinemaSetHost(ScnCinemaHost{});
    ScnVaraLoadSetHost(ScnVaraLoadHost{});
    GmcSetHost(GmcHost{});
    ScnCharSelectSetHost(nullptr);
    CtlUiSetSoundHook(nullptr);
}

// Advances the text, takes the shared step and then lists the host calls since the step before, or
// none.
void PrePlayStep(const char* what) {
    TextAdvance(1);
    Step(what);
    std::printf("host calls:");
    for (const std::string& call : s_hostCalls)
        std::printf(" [%s]", call.c_str());
    std::printf("%s\n", s_hostCalls.empty() ? " none" : "");
    // Without this the next step would print these calls again.
    s_hostCalls.clear();
}

void ChangeView(uint32_t to) {
    View::ViewChangedMsg msg{s_prePlayView, to};
    // The message takes the old view first, and the static changes before the broadcast, so a
    // frame that asks currentView while handling the message already gets the new view.
    s_prePlayView = to;
    FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &msg, nullptr);
}

void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
        FrameUpdate(0.05f, 0, 0);
}

// ---- the character-select screen ----

CharListEntry DumpCharacter(const char16_t* name, uint8_t level, uint8_t profession, uint8_t guild, uint32_t flags) {
    // Builds a list entry as the account's list holds it: the fields are packed into the summary's
    // bytes by CharSummaryWrite and those are copied into the entry, so the screen has to unpack
    // them again.
    CharListEntry entry{};
    StrCopy(entry.name, name, NET_CHARACTER_NAME_CHARS);
    CharSummaryFields fields{};
    fields.level = level;
    fields.profession = profession;
    fields.progress = 191;
    // The first byte alone tells the guilds apart, which is what FindGuild compares; 0 means no
    // guild.
    fields.guild[0] = guild;
    // Of the three characters only the one at level 80 gets disciplines, the two bits 0x2 and 0x8;
    // levels 12 and 3 get none.
    fields.disciplines = level > 40 ? 0x2 | 0x8 : 0;
    for (uint32_t& skin : fields.skinIds)
        skin = 0xFFFFFFFF;
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    std::memcpy(entry.data, summary.bytes, CHAR_SUMMARY_BYTES);
    entry.dataBytes = CHAR_SUMMARY_BYTES;
    entry.reserved = flags;
    return entry;
}

// Hero (in guild 7), Ilsa and Tamsin (in a reserved slot); one additional
// and two reserved slots: seven cells.
class CDumpAccount final : public IScnCharSelectHost {
public:
    unsigned CharacterCount() override { return 3; }
    bool GetCharacter(unsigned index, ScnCharEntry* out) override {
        // An index past the third character is refused and the output is left untouched.
        if (index >= 3)
            return false;
        *out = index == 0   ? DumpCharacter(u"Hero", 12, 1, 7, 0)
               : index == 1 ? DumpCharacter(renamed ? u"Isolde" : u"Ilsa", 80, 2, 0, 0)
                            : DumpCharacter(u"Tamsin", 3, 4, 0, CHAR_LIST_FLAG_RESERVED);
        // Ilsa must be renamed before she is played.
        if (index == 1 && !renamed)
            out->value = SCN_CHAR_STATUS_RENAME;
        return true;
    }
    // Value 1 is the single additional slot and value 49 the two reserved ones; any other id reads
    // as 0.
    uint32_t ServerValue(uint32_t id) override { return id == 1 ? 1 : id == 49 ? 2 : 0; }
    void* FindGuild(const uint8_t (&guid)[16]) override {
        // The pointer is a mere token made from the number 7. It must not be followed, and
        // GuildText ignores it.
        return guid[0] == 7 ? reinterpret_cast<void*>(uintptr_t{7}) : nullptr;
    }
    bool GuildText(void*, TArray<char16_t>* coded) override {
        TextSetBufferStrWithParams(coded, UI_TEXT_LITERAL_LINE,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{u"The Wardens [WARD]"})});
        return true;
    }
    // The request is only noted: the count stays at three, and Tamsin is still in the list
    // afterwards.
    void DeleteCharacter(const char16_t* name) override { s_hostCalls.push_back("delete " + Narrow(name)); }
    void PlayCharacter(const char16_t* name, uint32_t) override { s_hostCalls.push_back("play " + Narrow(name)); }
    // Turns the second character from Ilsa, who must be renamed, into Isolde, who need not be. The
    // run sets it.
    bool renamed = false;
    void PlaySound(uint32_t sound) override { s_hostCalls.push_back("sound " + std::to_string(sound)); }
};
CDumpAccount s_dumpAccount;

// A fixed clock for the play-time notice, so the dump does not change with the time of day.
constexpr uint32_t DUMP_NOW = 800000000;

// What the deletion prompt's box holds (the tree does not show it).
void PrintPromptEdit() {
    // The path goes from the scene to the dialog, its page and the edit, and it needs the prompt
    // to be open. The buffer has one place more than the longest name, for the terminator.
    const uint32_t dialog = FrameGetChild(ScnCharSelectFrame(), SCN_CHAR_SELECT_DELETE_DIALOG);
    const uint32_t page = FrameGetChild(dialog, CTL_DIALOG_CHILD_PAGE);
    char16_t typed[NET_CHARACTER_NAME_CHARS + 1] = {};
    CtlEditGetText(FrameGetChild(page, CHAR_SELECT_DELETE_EDIT), NET_CHARACTER_NAME_CHARS + 1, typed);
    std::printf("prompt box: \"%s\", focus inside: %s\n", Narrow(typed).c_str(),
                FrameIsAncestor(dialog, FrameGetFocus()) ? "yes" : "no");
}

// Plays through the character-select screen in one sitting, each step building on the state the
// last one left. The host and the sources for awards and play time are set before the view
// changes, so the screen finds them when it is built.
void RunCharSelect() {
    ScnCharSelectSetHost(&s_dumpAccount);
    CharSelectAwardsSetSource(
        [](CharSelectAwardValues* out) {
            *out = CharSelectAwardValues{4210, 96, 0, 12, 3, true};
            return true;
        },
        [] { return u"Tamsin.4821"; });
    CharSelectAddictSetSource(
        [](CharSelectPlayTime* out) {
            *out = CharSelectPlayTime{3 * 3600 + 125, DUMP_NOW - 2 * 3600};
            return true;
        },
        [] { return DUMP_NOW; });
    ParamSetFlag(PARAM_FLAG_YOTD, 1);
    ChangeView(View::VIEW_CHAR_SELECT);
    // Comes after the view change, since the scene has to exist to be told.
    ScnCharSelectSequenceLoaded();
    PrePlayStep("view 4: the list of seven cells, Hero selected with his guild, the awards and the play time");
    ScnCharSelectSelectCharacter(u"Ilsa");
    PrePlayStep("Ilsa selected: her information without a guild, the awards built again");
    ScnCharSelectSelectCharacter(u"Tamsin");
    PrePlayStep("Tamsin selected: the reserved slot's overlay over her information");
    const uint32_t scene = ScnCharSelectFrame();
    // The message goes straight to the button, so the step does not depend on where the button
    // lies.
    FrameSendMsg(FrameGetChild(scene, SCN_CHAR_SELECT_DELETE), FRAME_MSG_EX, nullptr, nullptr);
    PrePlayStep("Delete pressed: the prompt asks for the name, its button disabled");
    // This first try differs from the name in its capital alone, which shows that the comparison
    // minds the case.
    for (char16_t c : std::u16string(u"tamsin"))
        Type(c);
    PrePlayStep("tamsin typed: still disabled");
    PrintPromptEdit();
    // Six presses for the six letters of tamsin; the second try has to start from an empty box.
    for (int i = 0; i < 6; ++i)
        Press(INPUT_KEY_BACKSPACE);
    for (char16_t c : std::u16string(u"Tamsin"))
        Type(c);
    PrePlayStep("Tamsin typed: the button enabled");
    PrintPromptEdit();
    Press(INPUT_KEY_ENTER);  // Enter presses delete
    PrePlayStep("Enter: the deletion asked of the host");
    // The host only noted the deletion, so the prompt is removed here before the rename prompt is
    // tried. It may be gone already, hence the call that accepts that.
    FrameDestroyIfValid(FrameGetChild(scene, SCN_CHAR_SELECT_DELETE_DIALOG));

    // The rename prompt: its service is the dump's.
    static View::IViewContextNotify* s_renameListener = nullptr;
    // The service is static, so its address stays good for as long as the prompt holds it, and the
    // listener is static so that a lambda without captures can reach it.
    static const CharSelectRenameService renames = {
        [](const char16_t* oldName, const char16_t* newName) {
            s_hostCalls.push_back("rename " + Narrow(oldName) + " to " + Narrow(newName));
        },
        [](View::IViewContextNotify* notify, bool add) { s_renameListener = add ? notify : nullptr; }};
    CharSelectRenamePromptSetService(&renames);
    ScnCharSelectSelectCharacter(u"Ilsa");
    // Ilsa's entry carries the rename status, so Play leads to the prompt and not to the host's
    // PlayCharacter.
    FrameSendMsg(FrameGetChild(scene, SCN_CHAR_SELECT_PLAY), FRAME_MSG_EX, nullptr, nullptr);
    PrePlayStep("Ilsa played: she must be renamed first, the prompt's Rename disabled");
    for (char16_t c : std::u16string(u"Isolde"))
        Type(c);
    PrePlayStep("Isolde typed: a valid name, Rename enabled");
    Press(INPUT_KEY_ENTER);
    PrePlayStep("Enter: the rename asked of the view, Rename waits");
    // Set before the reply goes out: the reply makes the screen read the list again, and it has to
    // find Isolde there.
    s_dumpAccount.renamed = true;
    // All but the two names stays zero, which the prompt takes as acceptance.
    NetRenameResult accepted{};
    StrCopy(accepted.oldName, u"Ilsa", NET_CHARACTER_NAME_CHARS);
    StrCopy(accepted.newName, u"Isolde", NET_CHARACTER_NAME_CHARS);
    if (s_renameListener)
        s_renameListener->OnAccountReply(&accepted);
    PrePlayStep("the server accepted: the list read again, Isolde played");
    // The service, the flag and the sources are global, so they are taken back before the next
    // scene runs.
    CharSelectRenamePromptSetService(nullptr);
    ParamSetFlag(PARAM_FLAG_YOTD, 0);
    CharSelectAwardsSetSource(nullptr, nullptr);
    CharSelectAddictSetSource(nullptr, nullptr);
}

// ---- the character-create steps ----

// Five questions for everyone, two answers each, the first chosen.
constexpr uint32_t DUMP_EVERYONE = 0x1Fu | 1u << 14;
// The second numbers run on from 1 to 10, so answer o of question q has 2q + o + 1: the second
// answer of question 3 has 8.
constexpr CharCreate::CcOption DUMP_OPTIONS[CHAR_CREATE_QUESTIONS][2] = {
    {{DUMP_EVERYONE, 1}, {DUMP_EVERYONE, 2}}, {{DUMP_EVERYONE, 3}, {DUMP_EVERYONE, 4}},
    {{DUMP_EVERYONE, 5}, {DUMP_EVERYONE, 6}}, {{DUMP_EVERYONE, 7}, {DUMP_EVERYONE, 8}},
    {{DUMP_EVERYONE, 9}, {DUMP_EVERYONE, 10}}};
constexpr CharCreate::CcQuestion DUMP_QUESTIONS[CHAR_CREATE_QUESTIONS] = {
    {u"Q0", DUMP_OPTIONS[0], 2, DUMP_EVERYONE, 0}, {u"Q1", DUMP_OPTIONS[1], 2, DUMP_EVERYONE, 1},
    {u"Q2", DUMP_OPTIONS[2], 2, DUMP_EVERYONE, 2}, {u"Q3", DUMP_OPTIONS[3], 2, DUMP_EVERYONE, 3},
    {u"Q4", DUMP_OPTIONS[4], 2, DUMP_EVERYONE, 4}};
// The answer points at the option in DUMP_OPTIONS itself, the same object that RunCharCreate
// passes to SetAnswer, so the shown answer and the chosen one are one address.
constexpr CharCreateMadLibAnswer DumpAnswer(uint32_t question, uint32_t option) {
    return {&DUMP_OPTIONS[question][option], 0, 0, 0, 0, option ? u"Second" : u"First", u"An answer."};
}
constexpr CharCreateMadLibAnswer DUMP_ANSWERS[CHAR_CREATE_QUESTIONS][2] = {
    {DumpAnswer(0, 0), DumpAnswer(0, 1)}, {DumpAnswer(1, 0), DumpAnswer(1, 1)}, {DumpAnswer(2, 0), DumpAnswer(2, 1)},
    {DumpAnswer(3, 0), DumpAnswer(3, 1)}, {DumpAnswer(4, 0), DumpAnswer(4, 1)}};
// Taking these addresses in a constant expression needs the tables to have static storage, so they
// have to stay outside the functions.
constexpr CharCreateMadLibQuestion DumpQuestion(uint32_t q) {
    return {&DUMP_QUESTIONS[q], DUMP_ANSWERS[q], 2, q, 0, u"A question?"};
}
constexpr CharCreateMadLibQuestion DUMP_MADLIB_QUESTIONS[CHAR_CREATE_QUESTIONS] = {
    DumpQuestion(0), DumpQuestion(1), DumpQuestion(2), DumpQuestion(3), DumpQuestion(4)};
// The definition holds pointers down through questions and answers to the options, so the tables
// are declared from the bottom up.
constexpr CharCreateMadLibDef DUMP_MADLIB = {DUMP_MADLIB_QUESTIONS, CHAR_CREATE_QUESTIONS};

// The steps over the scene's neutral host, a Marren Guardian's creation;
// the appearance step (its editor needs the content's creation options)
// stands in as an empty frame.
void RunCharCreate() {
    CharCreateSetMadLibDef(&DUMP_MADLIB);
    CharCreateRegisterStages(true);
    ScnCharCreateSetPanel(SCN_CHAR_CREATE_STEP_APPEARANCE, nullptr);
    RandomStartup();  // a creation begins with a drawn race and sex, which the dump then sets
    CharCreate::CCharCreateContext* creation = CharCreate::CharCreateContext();
    // Release drops whatever creation was there and Begin starts a new one. The choices have to
    // follow Begin, because its random draw would replace them.
    creation->Release();
    creation->Begin();
    creation->SetRace(2);
    creation->SetSex(0);
    creation->SetProfession(1);
    // All five questions are answered beforehand, so each biography step opens with its first
    // answer chosen.
    for (uint32_t q = 0; q < CHAR_CREATE_QUESTIONS; ++q)
        creation->SetAnswer(&DUMP_QUESTIONS[q], &DUMP_OPTIONS[q][0]);
    ChangeView(View::VIEW_CHAR_CREATE);
    // The scene's frame is made by the view change, so its id can only be read after it.
    const uint32_t scene = FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE);
    PrePlayStep("view 7: character create, the race step: five hit areas and the race's information");
    const char* steps[] = {"the sex step: two hit areas and the body's label",
                           "the profession step: the grid of nine and the profession's information",
                           "the appearance step (an empty frame here)",
                           "the first biography step: its question, two answers, the first chosen",
                           "the second biography step",
                           "the third biography step",
                           "the fourth biography step",
                           "the fifth biography step",
                           "the name step: the rules, the hint, the summary and the entry"};
    // Nine presses of Next lead from the race step to the name step. The order of the words has to
    // follow the order of the steps, as nothing here checks which one is shown.
    for (const char* step : steps) {
        FrameSendMsg(FrameGetChild(scene, SCN_CHAR_CREATE_NEXT), FRAME_MSG_EX, nullptr, nullptr);
        PrePlayStep(step);
    }
    // The stages and the definition are taken back while the creation still exists; the creation
    // goes last.
    CharCreateRegisterStages(false);
    CharCreateSetMadLibDef(nullptr);
    creation->Release();
}

}  // namespace

// Starts the texts, the properties and the interface, walks through the views and ends with the
// shutdown in roughly the reverse order. The loading and cinematic statics are not reset, so the
// function is meant for one run in a process.
void UiDumpPrePlayRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    texts.Publish(PRE_PLAY_TEXTS, sizeof PRE_PLAY_TEXTS / sizeof PRE_PLAY_TEXTS[0]);
    UiStartup();
    // Initialising the interface below may already ask the hooks, so they come first.
    InstallHosts();
    Ui::CContext* ui = UiContextGet();
    ui->VaraInitialize();

    ChangeView(View::VIEW_VARA_CINEMA_STORY);
    PrePlayStep("view 10: the cinematic plays, its buttons hidden");
    // The movement is what brings the buttons up; the 2.5 s that follow go past their two seconds
    // and end within the fade.
    MoveTo(Coord2f{500, 400});
    PrePlayStep("the pointer moved: the buttons shown");
    Run(2.5f);
    PrePlayStep("two and a half seconds later: the buttons fading");

    ChangeView(View::VIEW_VARA_LOAD);
    uint32_t mapId = 50;
    // The message carries the address of the id, and the name comes from the findMap hook, which
    // answers for any id.
    FrameBroadcastMsg(SCN_MSG_MAP_LOAD_STARTED, &mapId, nullptr);
    PrePlayStep("view 13: the map's load started");
    // The bar appears only once the data is in, so the flag is set together with the first
    // fraction.
    s_loadFinished = true;
    s_loadFraction = 0.4f;
    PrePlayStep("the map's data in: the progress bar at 0.4");
    s_loadFraction = 1;
    PrePlayStep("the progress bar full");

    ChangeView(View::VIEW_VARA_MAP_CINEMATIC);
    // The scene registers itself while the view changes; if it did not, the tour is not handed
    // over and the steps still print.
    if (s_tourScene)
        s_tourScene->OnMapCinematic(&s_dumpTour, 0);
    PrePlayStep("view 14: the map cinematic handed over");
    PrePlayStep("the map and the cinematic dialog made");
    Run(1.6f);
    PrePlayStep("the overview");
    Run(1.1f);
    PrePlayStep("the first object with its circle");

    RunCharSelect();
    RunCharCreate();

    // Leaving for the gameplay view closes the last scene while the interface and its hosts still
    // stand.
    ChangeView(View::VIEW_GAMEPLAY);
    ui->VaraShutdown();
    RemoveHosts();
    TextFrameEnd();
    // The current context is cleared before it is destroyed, so no stale pointer to it is left
    // behind.
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
