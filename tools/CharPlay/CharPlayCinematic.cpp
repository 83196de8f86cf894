// vl2-charplay's cinematic steps.

#include "tools/CharPlay/CharPlayCinematic.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "Engine/Cinema/CinContext.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Cinematic/Cli/CinCliCinematic.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Support/FakeClock.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace CinematicClient;

// Plays cinematics from script steps without scene files or real time: scenes are built in memory,
// and a host of callbacks stands for the rest of the client and prints what it is told. Startup
// makes the content before it sets the host, because the callbacks read it. "cinematic-start" must
// come before "cinematic-frames", since it starts the engine cinema and the fake clock that the
// frames move. One static listener follows the playing cinematic from the view's entry on. Stop
// ends playback before it takes the cinema and the clock down.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("cinematic", format, args);
    va_end(args);
}

// The content: the scenes' files, the dialogue's texts and voices.
constexpr uint64_t SCENE_MAIN = 0xC0, LINE_SEQUENCES[3] = {0xC1, 0xC2, 0xC3};
enum : uint32_t { TEXT_ILSE = 1, TEXT_BRAM = 2, TEXT_WARDEN = 3, TEXT_LINE_1 = 10, TEXT_LINE_2, TEXT_LINE_3 };
const std::map<uint32_t, std::u16string> TEXTS = {
    {TEXT_ILSE, u"Ranger Ilse"},
    {TEXT_BRAM, u"Bram the Miller"},
    {TEXT_WARDEN, u"Warden"},
    {TEXT_LINE_1, u"You came."},
    {TEXT_LINE_2, u"Keep to the lanterns."},
    {TEXT_LINE_3, u"I will."},
};
// TEXT_LINE_2 has no entry, so textVoice returns false for it and the warden's line has no voice
// file.
const std::map<uint32_t, uint32_t> VOICES = {{TEXT_LINE_1, 4210}, {TEXT_LINE_3, 4212}};
// The proxies of dialogue 27: the guide, the hero, the warden.
enum : int32_t { PROXY_GUIDE = 0, PROXY_HERO = 1, PROXY_WARDEN = 2 };
constexpr uint32_t RACE_GROVAK = 1;

// Made once on the heap and kept through a stop: the definitions handed out by findDefinition, and
// the dialogue that definition 27 points to, live inside it.
struct Content {
    LimitedDefinition dialogue;
    std::map<std::pair<uint32_t, uint32_t>, Definition> definitions;
    std::vector<uint8_t> shortScene, dialogueScene;
};
Content* s_content = nullptr;

// condition is an index into the dialogue's conditions, -1 for none. A player role leaves the sex
// open, as it comes from the star; other roles get 0.
LcRole Role(int32_t id, uint32_t kind, uint32_t nameText, int32_t condition = -1, uint32_t race = LC_RACE_NONE) {
    LcRole role;
    role.roleId = id;
    role.kind = kind;
    role.nameText = nameText;
    role.condition = condition;
    role.race = race;
    role.sex = kind == LC_ROLE_PLAYER ? LC_SEX_NONE : 0;
    return role;
}

// The hero stands on the right whoever speaks, and the left side is the guide unless the warden
// speaks. The hero's own line therefore has the guide on the left, the hero on the right and the
// hero as speaker.
LcLine Line(int32_t speaker, uint32_t text, uint64_t sequence, uint32_t mood) {
    LcLine line;
    line.left = speaker == PROXY_WARDEN ? PROXY_WARDEN : PROXY_GUIDE;
    line.right = PROXY_HERO;
    line.speaker = speaker;
    line.text = text;
    line.duration = 1.0f;
    line.sequences[0] = sequence;
    line.mood = mood;
    return line;
}

void MakeContent() {
    s_content = new Content;
    Content& c = *s_content;
    CinTest::SceneBuilder one;
    one.Sequence(SCENE_MAIN, 1.0f);
    c.shortScene = one.Write();
    CinTest::SceneBuilder talk;
    // The main sequence lasts 120 s, far longer than the three line sequences of one second each.
    talk.Sequence(SCENE_MAIN, 120.0f);
    for (uint64_t sequence : LINE_SEQUENCES)
        talk.Sequence(sequence, 1.0f);
    c.dialogueScene = talk.Write(SCENE_MAIN);

    LimitedDefinition& d = c.dialogue;
    d.name = u"Dialogue.Mill";
    d.useProxies = true;
    LcCondition grovak;
    LcCheck check;
    // One bit for each race: race 1 gives the mask 0x2.
    check.raceMask = 1u << RACE_GROVAK;
    grovak.checks.Add(std::move(check));
    d.conditions.Add(std::move(grovak));
    LcProxy guide, hero, warden;
    // Ilse needs condition 0, the Grovak check added above; Bram after her has no condition and is
    // there for the other races. Keep the conditional candidate first.
    guide.candidates.Add(Role(1, LC_ROLE_SPECIES, TEXT_ILSE, 0, RACE_GROVAK));
    guide.candidates.Add(Role(2, LC_ROLE_SPECIES, TEXT_BRAM, -1, 2));
    hero.candidates.Add(Role(0, LC_ROLE_PLAYER, 0));
    warden.candidates.Add(Role(3, LC_ROLE_STANDIN, TEXT_WARDEN));
    d.proxies.Add(std::move(guide));
    d.proxies.Add(std::move(hero));
    d.proxies.Add(std::move(warden));
    d.lines.Add(Line(PROXY_GUIDE, TEXT_LINE_1, LINE_SEQUENCES[0], 0));
    d.lines.Add(Line(PROXY_WARDEN, TEXT_LINE_2, LINE_SEQUENCES[1], LC_MOOD_NONE));
    d.lines.Add(Line(PROXY_HERO, TEXT_LINE_3, LINE_SEQUENCES[2], 5));

    c.definitions[{CONTENT_TYPE_CINEMATIC, 31}] = {CONTENT_TYPE_CINEMATIC, 31, u"arrival.cin", 0, 0};
    c.definitions[{CONTENT_TYPE_CINEMATIC, 32}] = {CONTENT_TYPE_CINEMATIC, 32, u"harbour.cin", 0, 0};
    Definition dialogue = {CONTENT_TYPE_LIMITED_CINEMATIC, 27, u"talk.cin", PLAY_FLAG_LIMITED, 0};
    // Points into s_content, not into the local variable, so the pointer stays valid in the copy
    // stored in the map.
    dialogue.limited = &c.dialogue;
    c.definitions[{CONTENT_TYPE_LIMITED_CINEMATIC, 27}] = dialogue;
}

// The steps' clock: the seconds the cinematic frames have advanced; the
// scenes' sequences read it as the time (from the cinematic steps' start).
float s_seconds = 0;
CFakeClock* s_clock = nullptr;
FileTime s_fileTime = 0;
bool s_gameLoad = false;
bool s_cinemaStarted = false;

// What the listeners of the playing cinematic hear; and a dialogue scene's
// lines as they begin and finish.
class CListener final : public ICinematicNotify {
public:
    // Called when a view is entered and after each frame, so it returns early when this listener
    // is already registered. A newly found cinematic starts with no line reported.
    void Watch() {
        CContext* context = CinematicClientContext();
        CCinematic* playing = context ? context->GetPlayingCinematic() : nullptr;
        if (!playing || playing->IsRegistered(this))
            return;
        playing->RegisterNotify(this);
        m_line = -1;
        Print("listening to %s", CharPlayNarrow(playing->GetFileName()).c_str());
    }
    void Lines() {
        CContext* context = CinematicClientContext();
        const CCinematic* playing = context ? context->GetPlayingCinematic() : nullptr;
        const CLimitedCinematic* lc = playing ? playing->GetLimited() : nullptr;
        const int line = lc ? lc->GetCurrentLine() : -1;
        if (line == m_line)
            return;
        if (m_line >= 0)
            Print("line %d finishes at %.2f s", m_line, s_seconds);
        if (line >= 0)
            Print("line %d begins at %.2f s", line, s_seconds);
        m_line = line;
    }
    void OnCinematicContinue() override { Print("listener: continue"); }
    void OnCinematicDestroy() override {
        // Runs first so that a line change not yet reported is printed ahead of the destruction.
        // Clearing m_line afterwards keeps a later call from finishing that line again.
        Lines();
        Print("listener: destroyed at %.2f s", s_seconds);
        m_line = -1;
    }
    void OnCinematicEnd() override { Print("listener: ended at %.2f s", s_seconds); }
    void OnCinematicPrompt() override { Print("listener: prompt"); }

private:
    // The line last reported as begun, or -1 when none is open.
    int m_line = -1;
};
CListener s_listener;

// The callbacks capture nothing and reach their state through the file's statics, so the returned
// struct can be copied freely. It starts zeroed, which leaves a callback not set here null.
Host MakeHost() {
    Host host = {};
    host.gameLoadShows = [] { return s_gameLoad; };
    host.holdWorldView = [](bool hold) { Print("world view %s", hold ? "held" : "let go"); };
    host.enterView = [](const Definition* definition) {
        if (definition)
            Print("view entered for definition %u", definition->dataId);
        else
            Print("view entered for a file");
        // Registers here rather than at the end of the frame, so that notifications sent between
        // the two are heard as well.
        s_listener.Watch();
    };
    host.playView = [] { Print("view plays"); };
    host.leaveView = [] { Print("view left"); };
    host.setSnapshot = [](uint32_t type) { Print("snapshot %u set", type); };
    host.removeSnapshot = [](uint32_t type) { Print("snapshot %u removed", type); };
    host.sendEnded = [](bool skipped) {
        Print("174 skipped %d sent", skipped ? 1 : 0);
        // The message is really sent after the print, and its result goes back to the cinematic
        // context.
        return CinematicClientSendEnded(skipped);
    };
    host.loadScene = [](const char16_t* fileName, Cinema::ISceneNotify* notify) {
        Print("scene %s loads", CharPlayNarrow(fileName).c_str());
        // A file name other than talk.cin gets the short scene, so arrival.cin and harbour.cin
        // both last one second.
        const std::vector<uint8_t>& image =
            std::u16string(fileName) == u"talk.cin" ? s_content->dialogueScene : s_content->shortScene;
        return Cinema::CinemaContextGet()->LoadSceneFromImage(image.data(), static_cast<uint32_t>(image.size()),
                                                               notify);
    };
    host.findDefinition = [](uint32_t type, uint32_t id) -> const Definition* {
        auto it = s_content->definitions.find({type, id});
        return it == s_content->definitions.end() ? nullptr : &it->second;
    };
    host.findDefinitionByGuid = [](const char16_t*) -> const Definition* { return nullptr; };
    host.print = [](const char16_t* text) { Print("says \"%s\"", CharPlayNarrow(text).c_str()); };
    host.flagSet = [](uint32_t) { return false; };
    // The star: the client's own character, as the character context knows it.
    host.character = [](uint32_t agentId, LcCharacter* out) {
        const CharClient::CContext* chars = CharClientContext();
        // Agent 0 asks for the controlled character; another number is looked up among the
        // finalized characters. Without a character context the answer is false and out stays
        // untouched.
        const CharClient::CCharacter* character =
            !chars ? nullptr : agentId ? chars->CharacterFindFinalized(agentId) : chars->GetControlledCharacter();
        if (!character)
            return false;
        out->agentId = character->GetAgentId();
        out->isPlayer = character->IsPlayer();
        // Without core stats the race, sex and profession keep the values the caller put in out.
        if (const CharClient::CCoreStats* stats = character->GetCoreStats()) {
            out->race = stats->GetRace();
            out->sex = stats->GetSex();
            out->profession = stats->GetProfession();
        }
        const char16_t* name = character->GetName() ? character->GetName() : u"";
        // Copies at most 39 units, so a longer name is cut. No terminator is written here: the
        // rest of the caller's name buffer must already be zero.
        for (unsigned i = 0; i < 39 && name[i]; ++i)
            out->name[i] = name[i];
        return true;
    };
    // Answers before it returns, with null for an unknown text. No request is ever left waiting,
    // which is why cancelText can be empty.
    host.decodeText = [](uint32_t textId, TextDone done, void* param) {
        auto it = TEXTS.find(textId);
        done(param, it == TEXTS.end() ? nullptr : it->second.c_str());
    };
    host.cancelText = [](TextDone, void*) {};
    host.textVoice = [](uint32_t textId, uint32_t, uint32_t, uint32_t files[2]) {
        auto it = VOICES.find(textId);
        if (it == VOICES.end())
            return false;
        files[0] = it->second;
        files[1] = 0;
        return true;
    };
    // The file number doubles as the voice's handle, so that stopVoice prints the same number,
    // such as 4210 for the first line.
    host.startVoice = [](uint32_t file, uint32_t) -> uint64_t {
        Print("voice %u starts at %.2f s", file, s_seconds);
        return file;
    };
    host.voiceLength = [](uint64_t) { return 0.0f; };
    host.stopVoice = [](uint64_t voice) { Print("voice %u stops at %.2f s", static_cast<unsigned>(voice), s_seconds); };
    host.speakerLine = [](const char16_t* speaker, const char16_t* text) {
        Print("chat \"%s: %s\"", CharPlayNarrow(speaker).c_str(), CharPlayNarrow(text).c_str());
    };
    host.moodMusic = [](const char16_t* entry, bool add) {
        Print("mood music %s %s at %.2f s", CharPlayNarrow(entry).c_str(), add ? "on" : "off", s_seconds);
    };
    return host;
}

void Show() {
    const CContext* context = CinematicClientContext();
    const CCinematic* playing = context ? context->GetPlayingCinematic() : nullptr;
    if (!playing)
        Print("nothing plays");
    else
        Print("plays %s (definition %u, %s%s%s)", CharPlayNarrow(playing->GetFileName()).c_str(),
              playing->GetDefinition() ? playing->GetDefinition()->dataId : 0,
              playing->IsLimited() ? "a dialogue scene" : "a cinematic",
              (playing->GetFlags() & CCinematic::FLAG_REPORT_END) ? ", the server hears its end" : "",
              playing->IsEnded() ? ", ended" : "");
    Print("%u preloaded, %s", context ? context->GetPreloadCount() : 0,
          context && context->GetPendingLimited() ? "a dialogue scene waits" : "no dialogue scene waits");
}

// Moves time in equal frames: "cinematic-frames 10 100" makes ten frames of 0.1 s, one second in
// all. Without a cinematic context the loop does not run and the clock stands still too.
void Frames(unsigned count, unsigned ms) {
    CContext* context = CinematicClientContext();
    for (unsigned i = 0; i < count && context; ++i) {
        const float seconds = static_cast<float>(ms) / 1000.0f;
        s_seconds += seconds;
        CFakeClock::AdvanceMs(ms);
        // A FileTime counts units of 100 ns, so 100 ms add 1,000,000.
        s_fileTime += FileTime{ms} * 10000;
        CFakeClock::SetFileTime(s_fileTime);
        // Time has moved by now, so the scenes read the new clock. The engine's scenes update
        // before the context advances, and the listener looks last, when the frame's result
        // stands.
        Cinema::CinemaContextGet()->Update(seconds);
        context->Advance(seconds);
        s_listener.Watch();
        s_listener.Lines();
    }
}

}  // namespace

void CharPlayCinematicStartup() {
    if (!s_content)
        MakeContent();
    CinematicClientSetHost(MakeHost());
    CinematicClientStartup();
    // Preload requests from the character messages come here. The context is looked up at each
    // request, since it is not made yet when the sink is set; without one the request is only
    // printed.
    CharClient::CharCliSetPreloadCinematicSink([](uint32_t definitionId, uint8_t playFlags) {
        Print("preload %u (flags 0x%02x)", definitionId, playFlags);
        if (CContext* context = CinematicClientContext())
            context->Preload(definitionId, playFlags);
    });
}

bool CharPlayCinematicCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    if (name == "cinematic-start" && n.empty()) {
        // The engine cinema the scenes play in; the steps' clock at 0.
        if (!s_cinemaStarted) {
            Cinema::CinemaContextGet()->Init();
            // Taken from the real clock before the fake one exists, so the fake time carries on
            // from the present. A repeated "cinematic-start" skips this and only sets s_seconds
            // back to 0.
            s_fileTime = TimeGetFileTimeUtc();
            s_clock = new CFakeClock(TimeGetMs(), s_fileTime);
        }
        s_cinemaStarted = true;
        s_seconds = 0;
        return true;
    }
    if (name == "cinematic-game-load" && n.size() == 1) {
        s_gameLoad = n[0] != 0;
        // Only the end of a game load resumes what was held back; its start just sets the flag
        // that gameLoadShows reports.
        if (!s_gameLoad)
            if (CContext* context = CinematicClientContext())
                context->ResumePending();
        return true;
    }
    if (name == "cinematic-frames" && n.size() == 2) {
        Frames(n[0], n[1]);
        return true;
    }
    if (name == "cinematic-show" && n.empty()) {
        Show();
        return true;
    }
    if (name == "cinematic-skip" && n.empty()) {
        CContext* context = CinematicClientContext();
        CCinematic* playing = context ? context->GetPlayingCinematic() : nullptr;
        *ok = playing != nullptr;
        // With nothing playing the step fails, but the name still counts as known.
        if (playing)
            playing->Stop();
        return true;
    }
    return false;
}

// StopAll comes first, while the engine cinema and the clock its scenes use still exist. The
// content and the host stay set. Deleting a clock that was never made has no effect.
void CharPlayCinematicStop() {
    if (CContext* context = CinematicClientContext())
        context->StopAll();
    if (s_cinemaStarted)
        Cinema::CinemaContextGet()->Shutdown();
    delete s_clock;
    s_clock = nullptr;
    s_cinemaStarted = false;
    CharClient::CharCliSetPreloadCinematicSink(nullptr);
}
