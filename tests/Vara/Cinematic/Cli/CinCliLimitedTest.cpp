// Dialogue scenes over real scenes of the engine cinema: the lines chosen
// for the star player, their actors, texts, voices, chat lines and music,
// the staging actions, and the property-path and staging tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelIk.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliLcActions.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestRandom.h"
#include "tests/Support/TestPlatform.h"

namespace {

using namespace CinematicClient;

constexpr uint64_t MAIN = 0x10, SEQ_A = 0x11, SEQ_B = 0x12, SEQ_C = 0x13;

struct World {
    std::map<uint32_t, std::u16string> texts;
    std::map<uint32_t, uint32_t> voices;  // text id -> voice file
    uint32_t voiceRace = 0;               // the race the last voice was asked for
    float voiceLength = 0;
    std::vector<std::string> calls;
    std::vector<int> ended;
    LcCharacter star;
    std::vector<LcCharacter> party;
    bool haveStar = true;
    std::vector<uint8_t> image;
    // Role models: made on the host's renderer (off: none), each a number;
    // a kind in failKinds fails; loaded once modelsLoaded.
    bool renderer = false, modelsLoaded = true;
    std::vector<uint32_t> failKinds;
    std::vector<std::string> made;
    std::vector<int> released;
    int models[8] = {};
} w;

LcCharacter Character(uint32_t agent, uint32_t race, uint32_t sex, const char16_t* name,
                      std::initializer_list<int32_t> stats = {}) {
    LcCharacter c;
    c.agentId = agent;
    c.isPlayer = true;
    c.race = race;
    c.sex = sex;
    unsigned i = 0;
    for (int32_t s : stats)
        c.stats[i++] = s;
    std::u16string(name).copy(c.name, 39);
    return c;
}

std::string Utf8(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

Host MakeDialogueHost() {
    Host host = {};
    host.sendEnded = [](bool skipped) {
        w.ended.push_back(skipped);
        return true;
    };
    host.loadScene = [](const char16_t*, Cinema::ISceneNotify* notify) {
        return Cinema::CinemaContextGet()->LoadSceneFromImage(w.image.data(), static_cast<uint32_t>(w.image.size()),
                                                               notify);
    };
    host.character = [](uint32_t agent, LcCharacter* out) {
        if (!w.haveStar || (agent && agent != w.star.agentId))
            return false;
        *out = w.star;
        return true;
    };
    host.partyMembers = [](LcCharacter* out, unsigned max) {
        unsigned n = 0;
        for (const LcCharacter& member : w.party)
            if (n < max)
                out[n++] = member;
        return n;
    };
    host.decodeText = [](uint32_t id, TextDone done, void* param) {
        auto it = w.texts.find(id);
        done(param, it == w.texts.end() ? nullptr : it->second.c_str());
    };
    host.cancelText = [](TextDone, void*) {};
    host.textVoice = [](uint32_t id, uint32_t race, uint32_t, uint32_t files[2]) {
        w.voiceRace = race;
        auto it = w.voices.find(id);
        if (it == w.voices.end())
            return false;
        files[0] = it->second;
        files[1] = 0;
        return true;
    };
    host.startVoice = [](uint32_t file, uint32_t) -> uint64_t {
        w.calls.push_back("voice " + std::to_string(file));
        return file;
    };
    host.voiceLength = [](uint64_t) { return w.voiceLength; };
    host.stopVoice = [](uint64_t voice) { w.calls.push_back("voice stop " + std::to_string(voice)); };
    host.speakerLine = [](const char16_t* speaker, const char16_t* text) {
        w.calls.push_back("chat " + Utf8(speaker) + ": " + Utf8(text));
    };
    host.moodMusic = [](const char16_t* entry, bool add) {
        w.calls.push_back(std::string(add ? "music + " : "music - ") + Utf8(entry));
    };
    host.roleModel = [](const LcRole& role, const LcCharacter* player, void** model) {
        *model = nullptr;
        if (!w.renderer)
            return false;
        if (std::find(w.failKinds.begin(), w.failKinds.end(), role.kind) != w.failKinds.end())
            return true;
        const size_t n = w.made.size();
        w.made.push_back(std::to_string(role.roleId) + (player ? " " + Utf8(player->name) : "") +
                         (role.kind == LC_ROLE_SPECIES ? " species " + std::to_string(role.speciesId) : ""));
        *model = &w.models[n];
        return true;
    };
    host.roleModelLoaded = [](void*) { return w.modelsLoaded; };
    host.animation = [](uint64_t animation, LcAnimation* out) {
        // "Wave" has a Marren (2) men's variant only.
        static const LcAnimationVariant wave[1] = {{1u << 2, 1u << 0, Token64("WaveM").Bits()}};
        if (animation != Token64("Wave").Bits())
            return false;
        *out = {u"Wave", animation, wave, 1};
        return true;
    };
    host.lookAt = [](void* model, void* other, float weight, float eye) {
        w.calls.push_back("look " + std::to_string(static_cast<int*>(model) - w.models) + " at " +
                          (other ? std::to_string(static_cast<int*>(other) - w.models) : std::string("ahead")) + " " +
                          std::to_string(weight).substr(0, 4) +
                          (eye > 0 ? " eyes " + std::to_string(eye).substr(0, 4) : ""));
    };
    host.playAnimation = [](void* model, uint64_t animation, uint32_t channel, float blend, uint64_t group,
                            float offset, bool once) {
        char name[32];
        Token64::ToString(name, sizeof name, Token64(animation));
        w.calls.push_back(std::string(once ? "gesture " : "pose ") + name + " on " +
                          std::to_string(static_cast<int*>(model) - w.models) + " channel " + std::to_string(channel) +
                          (group == Token64("Face").Bits() ? " face" : "") + " blend " + std::to_string(blend).substr(0, 4) +
                          (offset > 0 && offset < 10 ? " from a random point" : offset != 0 ? " from out of range" : ""));
    };
    host.releaseRoleModel = [](void* model) { w.released.push_back(static_cast<int>(static_cast<int*>(model) - w.models)); };
    return host;
}

LcRole Role(int32_t id, uint32_t kind, uint32_t nameText, uint32_t race = 2, uint32_t sex = 0, int32_t condition = -1,
            uint32_t selector = 0) {
    LcRole role;
    role.roleId = id;
    role.kind = kind;
    role.nameText = nameText;
    role.race = race;
    role.sex = sex;
    role.condition = condition;
    role.selector = selector;
    return role;
}

LcLine Line(int32_t left, int32_t right, int32_t speaker, uint32_t text, uint64_t sequence, uint32_t mood = LC_MOOD_NONE,
            int32_t condition = -1) {
    LcLine line;
    line.left = left;
    line.right = right;
    line.speaker = speaker;
    line.text = text;
    line.duration = 1.0f;
    line.sequences[0] = sequence;
    line.mood = mood;
    line.condition = condition;
    return line;
}

LcCondition RaceIs(uint32_t race) {
    LcCondition condition;
    LcCheck check;
    check.raceMask = 1u << race;
    condition.checks.Add(std::move(check));
    return condition;
}

class CinCliLimitedTest : public testing::Test {
protected:
    void SetUp() override {
        TestRandomStartup();  // the idle's start point
        w = World{};
        w.star = Character(50, 1, 0, u"Tamsin", {5, 5, 5});
        w.texts = {{1, u"Ilse"}, {2, u"Bram"}, {10, u"Well met."}, {11, u"The mill burns."}, {12, u"Then go."},
                   {13, u"Stay a while."}};
        CinTest::SceneBuilder b;
        b.Sequence(MAIN, 120.0f);
        b.Sequence(SEQ_A, 1.0f);
        b.Sequence(SEQ_B, 1.0f);
        b.Sequence(SEQ_C, 1.0f);
        w.image = b.Write(MAIN);
        Cinema::CinemaContextGet()->Init();
        m_context = std::make_unique<CContext>(MakeDialogueHost());
        m_definition = {CONTENT_TYPE_LIMITED_CINEMATIC, 27, u"talk.cin", 0, 0};
        m_definition.limited = &m_lines;
        m_lines.name = u"Talk.Mill";
    }
    void TearDown() override {
        m_context.reset();
        Cinema::CinemaContextGet()->Shutdown();
    }
    void Frame(uint32_t ms) {
        m_now += FileTime{ms} * 10000;
        CFakeClock::SetFileTime(m_now);
        Cinema::CinemaContextGet()->Update(static_cast<float>(ms) / 1000.0f);
        m_context->Advance(static_cast<float>(ms) / 1000.0f);
    }
    CLimitedCinematic* Start(uint8_t startLine = 0) {
        m_context->PlayLimited(&m_definition, w.star.agentId, startLine);
        Frame(50);
        CCinematic* playing = m_context->GetPlayingCinematic();
        return playing ? playing->GetLimited() : nullptr;
    }
    // Seconds of frames until the cinematic ends, at most limit.
    float RunOut(float limit) {
        float t = 0;
        while (m_context->GetPlayingCinematic() && t < limit) {
            Frame(50);
            t += 0.05f;
        }
        return t;
    }
    // The ilse / bram / hero talk: Ilse speaks, Bram answers, the hero
    // (role 2) speaks last with Ilse.
    void ThreeLines() {
        m_lines.roles.Add(Role(0, LC_ROLE_STANDIN, 1));
        m_lines.roles.Add(Role(1, LC_ROLE_SPECIES, 2, 3, 1));
        m_lines.roles.Add(Role(2, LC_ROLE_PLAYER, 0));
        m_lines.lines.Add(Line(0, 1, 0, 10, SEQ_A, 3));
        m_lines.lines.Add(Line(0, 1, 1, 11, SEQ_B));
        m_lines.lines.Add(Line(0, 2, 2, 12, SEQ_C, 5));
    }
    std::unique_ptr<CContext> m_context;
    Definition m_definition;
    LimitedDefinition m_lines;
    CFakeClock m_clock;
    FileTime m_now = TIME_FILETIME_2001;
};

TEST_F(CinCliLimitedTest, TheLinesPlayInOrderWithTheirTextsVoicesChatAndMusicAndTheSceneThenEnds) {
    ThreeLines();
    w.voices = {{10, 4200}, {12, 4201}};
    w.voiceLength = 0;  // unknown: each line takes 7.1 s
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc);
    ASSERT_EQ(lc->GetChosenLines().Count(), 3u);
    EXPECT_EQ(m_context->GetPlayingCinematic()->GetLineCount(), 3u);
    std::vector<int> lines;
    std::vector<std::u16string> shown;  // the speaker's text the scene shows, as it changes
    float t = 0;
    while (m_context->GetPlayingCinematic() && t < 40) {
        CLimitedCinematic* now = m_context->GetPlayingCinematic()->GetLimited();
        const int line = now->GetCurrentLine();
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
        const char16_t* text = nullptr;
        for (uint32_t selector = 1; selector <= 4 && !text; ++selector)
            text = now->GetScene()->GetString(1, selector);
        if (text && (shown.empty() || shown.back() != text))
            shown.push_back(text);
        Frame(50);
        t += 0.05f;
    }
    EXPECT_EQ(lines, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Well met.", u"The mill burns.", u"Then go."}));
    // Three lines of 7.1 s after 0.7 s of staging each, the intro and the
    // last wait; each step of an action sequence takes the next frame.
    EXPECT_NEAR(t, 3 * (0.7 + 7.1) + 0.7 + 2.0, 1.5);
    EXPECT_EQ(w.ended, (std::vector<int>{0}));
    const std::vector<std::string> expected = {
        "music + Music.Mood.Joy",   "voice 4200", "chat Ilse: Well met.", "voice stop 4200",
        "chat Bram: The mill burns.", "music - Music.Mood.Joy",   "music + Music.Mood.Heroic",
        "voice 4201",               "chat Tamsin: Then go.", "voice stop 4201", "music - Music.Mood.Heroic",
    };
    EXPECT_EQ(w.calls, expected);
}

TEST_F(CinCliLimitedTest, ACinematicGoneInTheMiddleOfALineStopsItsVoiceAndMusicWhileItsSceneIsThere) {
    ThreeLines();
    w.voices = {{10, 4200}};
    ASSERT_TRUE(Start());
    for (int i = 0; i < 40; ++i)  // two seconds: line 0 speaks
        Frame(50);
    ASSERT_EQ(w.calls.back(), "chat Ilse: Well met.");
    m_context->StopAll();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"music + Music.Mood.Joy", "voice 4200", "chat Ilse: Well met.",
                                                 "music - Music.Mood.Joy", "voice stop 4200"}));
    EXPECT_EQ(m_context->GetPlayingCinematic(), nullptr);
}

// A pause holds the line that runs frame after frame, and the scene goes
// on from where it was once it resumes.
TEST_F(CinCliLimitedTest, APauseInTheMiddleOfALineHoldsItUntilTheSceneResumes) {
    ThreeLines();
    w.voiceLength = 0;  // unknown: each line takes 7.1 s
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc);
    float t = 0.05f;
    for (; t < 3.0f; t += 0.05f)  // into line 0's Line action, after its 1.4 s of intro and staging
        Frame(50);
    lc->TogglePause();
    for (int i = 0; i < 400; ++i)  // twenty seconds held
        Frame(50);
    EXPECT_EQ(lc->GetCurrentLine(), 0);
    lc->TogglePause();
    while (m_context->GetPlayingCinematic() && lc->GetCurrentLine() == 0 && t < 20) {
        Frame(50);
        t += 0.05f;
    }
    // The held time is not counted: line 0 ends after its intro, staging
    // and 7.1 s, and a frame for each step.
    EXPECT_NEAR(t, 0.7 + 0.7 + 7.1, 0.5);
    EXPECT_EQ(lc->GetCurrentLine(), 1);
}

TEST_F(CinCliLimitedTest, ALineThatOnlyCountsToItsEndLetsTheNextLineCountItsOwnTimeAfterASkip) {
    // Without voices a line past its duration only counts to its end (the
    // dialogue scene counts it without the tree): a skip then must move
    // the counting to the next line.
    ThreeLines();
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc);
    for (float t = 0.05f; t < 3.0f; t += 0.05f)  // line 0's Line action, past its 1 s duration
        Frame(50);
    ASSERT_EQ(lc->GetCurrentLine(), 0);
    m_context->GetPlayingCinematic()->NextLine();
    ASSERT_EQ(lc->GetCurrentLine(), 1);
    float t = 0;
    while (m_context->GetPlayingCinematic() && lc->GetCurrentLine() == 1 && t < 20) {
        Frame(50);
        t += 0.05f;
    }
    // Line 1: its models, its staging (nobody moves: 0.7 s) and 7.1 s.
    EXPECT_NEAR(t, 0.7 + 7.1, 0.3);
    EXPECT_EQ(lc->GetCurrentLine(), 2);
    // The last line (Bram leaves, then the hero enters) and its wait,
    // counted the same way, and a frame for each step.
    EXPECT_NEAR(RunOut(20), 0.7 + 0.45 + 7.1 + 2.0, 0.6);
}

TEST_F(CinCliLimitedTest, ALineEndsAfterItsVoiceAndDurationOrSevenSecondsWithoutAVoice) {
    struct Case {
        bool voice;
        float length, duration, end;
    } const cases[] = {{false, 0, 2, 7.1f}, {true, 3, 2, 4.4f}, {true, 0, 2, 7.1f}, {true, 0.2f, 0.1f, 0}};
    ThreeLines();
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc);
    LcActorState speaker;
    speaker.role = &m_lines.roles[1];
    speaker.index = 1;
    speaker.speaking = true;
    for (const Case& c : cases) {
        w.voices.clear();
        if (c.voice)
            w.voices[11] = 7;
        w.voiceLength = c.length;
        CLcLine line(lc, 11, speaker, LcActorState{}, 0, 0.1f, c.duration);
        line.Begin();
        float t = 0;
        while (!line.IsDone() && t < 10) {
            line.Update(0.01f);
            t += 0.01f;
        }
        EXPECT_NEAR(t, c.end, 0.02) << c.voice << " " << c.length;
    }
    // The line speaks its voice itself: the scene's host gives its texts none.
    Cinema::SceneVoice voice;
    Cinema::CScene* scene = lc->GetScene();
    EXPECT_FALSE(scene->Notify()->GetTextVoice(scene, scene->Notify()->GetTextId(scene, Token64("LcText01").Bits()),
                                               &voice));
}

TEST_F(CinCliLimitedTest, RoleModelsStandInTheirPlacesOnceLoadedAndGoWithTheScene) {
    ThreeLines();
    m_lines.roles[1].speciesId = 55;
    w.renderer = true;
    w.modelsLoaded = false;
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc && lc->IsRunning());
    // One model a role: the stand-in, the species', a copy of the star's.
    EXPECT_EQ(w.made, (std::vector<std::string>{"0", "1 species 55", "2 Tamsin"}));
    Cinema::CScene* scene = lc->GetScene();
    const auto actor = [&](unsigned side, uint32_t alternate) -> int {
        void* model = nullptr;
        float scale = 0;
        if (!scene->Notify()->QueryActorModel(scene, LcPlaceActorToken(side, alternate), &model, &scale))
            return -1;
        return static_cast<int>(static_cast<int*>(model) - w.models);
    };
    // The first line waits for its models: nobody stands yet.
    for (int i = 0; i < 20; ++i)
        Frame(50);
    EXPECT_EQ(actor(LC_LEFT, 0), -1);
    EXPECT_EQ(actor(LC_RIGHT, 0), -1);
    EXPECT_TRUE(std::find(w.calls.begin(), w.calls.end(), "chat Ilse: Well met.") == w.calls.end());
    w.modelsLoaded = true;
    for (int i = 0; i < 40; ++i)  // the intro and the staging
        Frame(50);
    EXPECT_EQ(actor(LC_LEFT, 0), 0) << "the stand-in entered on the left";
    EXPECT_EQ(actor(LC_RIGHT, 0), 1) << "the species' model on the right";
    EXPECT_EQ(actor(LC_RIGHT, 1), -1);
    EXPECT_EQ(lc->GetCurrentLine(), 0);
    // Line 2: the species leaves the right, the hero's copy enters the
    // other right place.
    m_context->GetPlayingCinematic()->GoToLine(2);
    for (int i = 0; i < 30; ++i)
        Frame(50);
    EXPECT_EQ(actor(LC_RIGHT, 0), -1);
    EXPECT_EQ(actor(LC_RIGHT, 1), 2);
    EXPECT_TRUE(w.released.empty());
    RunOut(20);
    std::sort(w.released.begin(), w.released.end());
    EXPECT_EQ(w.released, (std::vector<int>{0, 1, 2}));
}

TEST_F(CinCliLimitedTest, EnteringActorsTakeTheLivePosesOfTheirLinesTracks) {
    // Line 0's sequence: the stand-in (role 0, a Marren man) waves, in the
    // variant of its race and sex; the species (role 1) smiles; role 2
    // never enters with line 0. A path of another role and a track without
    // keys give nothing. The species idles from a random point of its idle.
    CinTest::SceneBuilder b;
    b.Sequence(MAIN, 120.0f);
    b.Sequence(SEQ_A, 1.0f);
    b.Sequence(SEQ_B, 1.0f);
    b.Sequence(SEQ_C, 1.0f);
    const auto track = [&](uint64_t name, const char16_t* path, const char* animation) {
        b.Group(1, name, Cinema::CONTENT_LAYER);
        b.Property(LC_PROPERTY_PATH, 0, path);
        if (animation) {
            CinTriggerKeyData key = {};
            key.token1 = Token64(animation).Bits();
            b.Trigger(3, {key});
        }
    };
    track(0x30, u"/Roles[0]/LivePose", "Wave");
    track(0x31, u"/Roles[1]/LiveFacePose", "Smile");
    track(0x32, u"/Roles[2]/LivePose", "Bow");
    track(0x33, u"/Roles[1]/LivePose", nullptr);
    track(0x36, u"/Roles[1]/LivePose", "idle");
    // Role 1 turns its head fully (clamped) to the other as it enters, role
    // 0 by half, eased.
    const auto weight = [&](uint64_t name, const char16_t* path, float value) {
        b.Group(1, name, Cinema::CONTENT_LAYER);
        b.Property(LC_PROPERTY_PATH, 0, path);
        b.Curve(3, {{0, value, 0, 0}});
    };
    weight(0x34, u"/Roles[1]/LiveHead", 1.7f);
    weight(0x35, u"/Roles[0]/LiveHead", 0.5f);
    w.image = b.Write(MAIN);
    ThreeLines();
    m_lines.roles[1].speciesId = 55;
    w.renderer = true;
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc && lc->IsRunning());
    for (int i = 0; i < 40; ++i)
        Frame(50);
    std::vector<std::string> poses;
    for (const std::string& call : w.calls)
        if (call.rfind("pose ", 0) == 0 || call.rfind("look ", 0) == 0)
            poses.push_back(call);
    // As they enter they take their poses and look at each other; the line
    // then begins with both looking ahead, and its head tracks turn them to
    // each other again (the poses they already take, and role 2's, who is
    // in neither place, play nothing).
    EXPECT_EQ(poses, (std::vector<std::string>{"pose wavem on 0 channel 1 blend 0.25", "look 0 at 1 0.50",
                                               "pose idle on 1 channel 1 blend 0.25 from a random point",
                                               "pose smile on 1 channel 3 face blend 0.25", "look 1 at 0 1.00",
                                               "look 0 at ahead 0.00", "look 1 at ahead 0.00", "look 1 at 0 1.00",
                                               "look 0 at 1 0.50"}));
}

TEST_F(CinCliLimitedTest, ALinesTracksPlayItsGesturesAndTurnHeadsAndEyesAsItsTimePasses) {
    // Line 0's sequence: the species (role 1, right) idles and turns its
    // head to the other from none at the start to all at 2 s; the stand-in
    // (role 0, left) bows at 1 s, its blend in the key, and looks with its
    // eyes from 0.5 s. The idle the species enters with is not played again.
    CinTest::SceneBuilder b;
    b.Sequence(MAIN, 120.0f);
    b.Sequence(SEQ_A, 3.0f);
    b.Sequence(SEQ_B, 1.0f);
    b.Sequence(SEQ_C, 1.0f);
    const auto group = [&](uint64_t name, const char16_t* path) {
        b.Group(1, name, Cinema::CONTENT_LAYER);
        b.Property(LC_PROPERTY_PATH, 0, path);
    };
    group(0x30, u"/Roles[1]/LivePose");
    CinTriggerKeyData idle = {};
    idle.token1 = Token64("idle").Bits();
    b.Trigger(3, {idle});
    group(0x31, u"/Roles[0]/Gesture");
    CinTriggerKeyData bow = {};
    bow.time = 1.0f;
    bow.token1 = Token64("Bow").Bits();
    bow.flags1 = 1;
    bow.value1 = 0.4f;
    b.Trigger(3, {bow});
    group(0x32, u"/Roles[1]/LiveHead");
    b.Curve(3, {{0, 0, 0, 0}, {2.0f, 1.0f, 0, 0}});
    group(0x33, u"/Roles[0]/LiveEye");
    b.Curve(3, {{0.5f, 0.8f, 0, 0}});
    w.image = b.Write(MAIN);
    ThreeLines();
    m_lines.roles[1].speciesId = 55;
    w.renderer = true;
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc && lc->IsRunning());
    std::vector<std::string> calls;
    float t = 0, lineStart = -1;
    std::map<std::string, float> at;  // when each call came, after the line began
    for (int i = 0; i < 80; ++i) {
        Frame(50);
        t += 0.05f;
        for (const std::string& call : w.calls) {
            if (call.rfind("pose ", 0) != 0 && call.rfind("gesture ", 0) != 0 && call.rfind("look ", 0) != 0)
                continue;
            calls.push_back(call);
            if (call == "look 1 at ahead 0.00" && lineStart < 0)
                lineStart = t;
            if (lineStart >= 0 && !at.count(call))
                at[call] = t - lineStart;
        }
        w.calls.clear();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{
                         // they enter: the eyes' first key and the head's
                         "look 0 at 1 0.00 eyes 0.80", "pose idle on 1 channel 1 blend 0.25 from a random point",
                         "look 1 at 0 0.00",
                         // the line begins: both ahead, then its tracks from its start
                         "look 0 at ahead 0.00", "look 1 at ahead 0.00", "look 1 at 0 0.00",
                         "look 0 at 1 0.00 eyes 0.80", "gesture bow on 0 channel 4 blend 0.40",
                         "look 1 at 0 1.00"}));
    EXPECT_NEAR(at["look 0 at 1 0.00 eyes 0.80"], 0.5f, 0.051f);
    EXPECT_NEAR(at["gesture bow on 0 channel 4 blend 0.40"], 1.0f, 0.051f);
    EXPECT_NEAR(at["look 1 at 0 1.00"], 2.0f, 0.051f);
}

TEST_F(CinCliLimitedTest, AFailedPlayerOrSpeciesModelPlaysNoLinesAndAFailedStandInStandsEmpty) {
    struct Case {
        std::vector<uint32_t> failKinds;
        uint32_t speciesId;
        bool lines;
    } const cases[] = {
        {{LC_ROLE_PLAYER}, 55, false},
        {{LC_ROLE_SPECIES}, 55, false},
        {{}, 0, false},  // a species role without its species
        {{LC_ROLE_STANDIN}, 55, true},
    };
    for (const Case& c : cases) {
        m_lines = LimitedDefinition{};
        m_lines.name = u"Talk.Mill";
        ThreeLines();
        m_lines.roles[1].speciesId = c.speciesId;
        w.renderer = true;
        w.failKinds = c.failKinds;
        w.made.clear();
        CLimitedCinematic* lc = Start();
        ASSERT_TRUE(lc);
        EXPECT_EQ(lc->IsRunning(), c.lines) << c.speciesId;
        m_context->StopAll();
    }
}

TEST_F(CinCliLimitedTest, ProxiesFollowTheStarsRaceAndASkippedLinesActorNeverEnters) {
    // Proxy 0: a Grovak (race 1) guide for a Grovak star, else a Marren.
    // Proxy 1: a stranger who speaks only the line for Vessk stars.
    m_lines.useProxies = true;
    m_lines.conditions.Add(RaceIs(1));
    m_lines.conditions.Add(RaceIs(3));
    LcProxy guide, stranger;
    guide.candidates.Add(Role(0, LC_ROLE_SPECIES, 1, 1, 0, 0));
    guide.candidates.Add(Role(1, LC_ROLE_SPECIES, 2, 2, 0, -1));
    stranger.candidates.Add(Role(2, LC_ROLE_STANDIN, 2));
    m_lines.proxies.Add(std::move(guide));
    m_lines.proxies.Add(std::move(stranger));
    LcProxy hero;
    hero.candidates.Add(Role(3, LC_ROLE_PLAYER, 0));
    m_lines.proxies.Add(std::move(hero));
    m_lines.lines.Add(Line(0, 2, 0, 10, SEQ_A));
    m_lines.lines.Add(Line(1, 2, 1, 11, SEQ_B, LC_MOOD_NONE, 1));  // Vessk only
    m_lines.lines.Add(Line(0, 2, 2, 12, SEQ_C));
    m_lines.lines.Add(Line(0, 2, 0, 13, SEQ_C, LC_MOOD_NONE, 0));  // Grovak only

    struct Case {
        uint32_t race;
        std::vector<unsigned> lines;
        const char16_t* guideName;
    } const cases[] = {{1, {0, 2, 3}, u"Ilse"}, {3, {0, 1, 2}, u"Bram"}, {2, {0, 2}, u"Bram"}};
    for (const Case& c : cases) {
        w.star.race = c.race;
        w.calls.clear();
        CLimitedCinematic* lc = Start();
        ASSERT_TRUE(lc) << c.race;
        std::vector<unsigned> chosen(lc->GetChosenLines().begin(), lc->GetChosenLines().end());
        EXPECT_EQ(chosen, c.lines) << c.race;
        RunOut(40);
        EXPECT_EQ(w.calls.front(), "chat " + Utf8(c.guideName) + ": Well met.") << c.race;
    }
    // For a Grovak the kept lines 2 and 3 follow line 0: the stranger of the
    // skipped line 1 never stands on the left, nobody enters or leaves.
    w.star.race = 1;
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc);
    for (int i = 0; i < 60; ++i)
        Frame(50);
    EXPECT_EQ(lc->GetCurrentLine(), 0);
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 0)->index, 0);
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 1), nullptr);
    for (int i = 0; i < 400 && lc->GetCurrentLine() != 2; ++i)
        Frame(50);
    ASSERT_EQ(lc->GetCurrentLine(), 2);
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 0)->index, 0);
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 1), nullptr);
}

TEST_F(CinCliLimitedTest, PlayerRolesTakeTheStarOrAPartyMemberByStatisticAndNoStarLeavesThePlaceEmpty) {
    m_lines.roles.Add(Role(0, LC_ROLE_PLAYER, 0, 5, 2, -1, 1));  // the most of statistic 0
    m_lines.roles.Add(Role(1, LC_ROLE_PLAYER, 0, 5, 2, -1, 5));  // the least of statistic 1
    m_lines.lines.Add(Line(0, 1, 0, 10, SEQ_A));
    struct Case {
        std::vector<LcCharacter> party;
        const char16_t *left, *right;
    } const cases[] = {
        {{}, u"Tamsin", u"Tamsin"},
        {{Character(60, 0, 0, u"Ash", {9, 1}), Character(61, 0, 0, u"Brin", {9, 0})}, u"Ash", u"Brin"},
        {{Character(60, 0, 0, u"Ash", {5, 5})}, u"Tamsin", u"Tamsin"},  // ties keep the star
    };
    for (const Case& c : cases) {
        w.party = c.party;
        CLimitedCinematic* lc = Start();
        ASSERT_TRUE(lc);
        for (int i = 0; i < 30; ++i)  // past the intro: the actors stand
            Frame(50);
        ASSERT_TRUE(lc->GetActorState(LC_LEFT, 0) && lc->GetActorState(LC_RIGHT, 0));
        EXPECT_EQ(std::u16string(lc->GetActorState(LC_LEFT, 0)->name), c.left);
        EXPECT_EQ(std::u16string(lc->GetActorState(LC_RIGHT, 0)->name), c.right);
        uint32_t text = 0;
        const char16_t* name = nullptr;
        EXPECT_TRUE(lc->GetLineText(5, &text, &name));
        EXPECT_EQ(std::u16string(name ? name : u""), c.left);
    }
    // A star id of 0: the player roles stand empty and the line still plays.
    m_context->PlayLimited(&m_definition, 0, 0);
    Frame(50);
    CLimitedCinematic* lc = m_context->GetPlayingCinematic()->GetLimited();
    ASSERT_TRUE(lc->IsRunning());
    for (int i = 0; i < 30; ++i)
        Frame(50);
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 0), nullptr);
    EXPECT_EQ(lc->GetActorState(LC_RIGHT, 0), nullptr);
}

TEST_F(CinCliLimitedTest, BiographyAndProgressChecksHoldOnlyForAPlayerWithThatAnswerOrStep) {
    // Condition 0: the biography answer "Farmer" (3) to question "Youth"
    // (1), or progress 7 at step 2 not reached. Line 1 asks for it.
    LcCheck check;
    LcBiographyCheck biography;
    biography.question = u"Youth";
    biography.questionNumber = 1;
    biography.answer = u"farmer";
    biography.answerNumber = 3;
    check.biography.Add(std::move(biography));
    check.progress.Add(LcProgressCheck{7, 0, 2});
    LcCondition condition;
    condition.checks.Add(std::move(check));
    m_lines.conditions.Add(std::move(condition));
    m_lines.useProxies = true;
    LcProxy one;
    one.candidates.Add(Role(0, LC_ROLE_STANDIN, 1));
    m_lines.proxies.Add(std::move(one));
    m_lines.lines.Add(Line(0, -1, 0, 10, SEQ_A));
    m_lines.lines.Add(Line(0, -1, 0, 11, SEQ_B, LC_MOOD_NONE, 0));
    static struct {
        const char16_t* answer;
        uint32_t number;
        int progress;
    } s;
    Host host = MakeDialogueHost();
    host.biographyAnswer = [](uint32_t question, const char16_t* name, uint32_t* number, const char16_t** answer) {
        if (question != 1 || std::u16string(name) != u"Youth")
            return false;
        *number = s.number;
        *answer = s.answer;
        return true;
    };
    host.progressReached = [](uint32_t id, uint32_t step) { return id == 7 && step == 2 ? s.progress : -1; };
    m_context = std::make_unique<CContext>(host);
    struct Case {
        bool player;
        const char16_t* answer;
        uint32_t number;
        int progress;
        unsigned lines;
    } const cases[] = {
        {true, u"Farmer", 3, 1, 2},   // the answer, names compared ignoring case
        {true, u"Farmer", 4, 1, 1},   // another answer number
        {true, u"Soldier", 3, 0, 2},  // the progress step not reached
        {true, u"Soldier", 3, -1, 1}, // a progress the player has not
        {false, u"Farmer", 3, 0, 1},  // not a player: neither check holds
    };
    for (const Case& c : cases) {
        w.star.isPlayer = c.player;
        s = {c.answer, c.number, c.progress};
        CLimitedCinematic* lc = Start();
        ASSERT_TRUE(lc);
        EXPECT_EQ(lc->GetChosenLines().Count(), c.lines) << Utf8(c.answer) << " " << c.number << " " << c.progress;
    }
    // Neither a star nor a controlled character: the player's place is
    // empty, the lines play.
    m_lines.proxies[0].candidates[0].kind = LC_ROLE_PLAYER;
    w.haveStar = false;
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc && lc->IsRunning());
    for (int i = 0; i < 30; ++i)
        Frame(50);
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 0), nullptr);
}

TEST_F(CinCliLimitedTest, BadStartsLeaveTheScenePlayingWithoutLines) {
    ThreeLines();
    struct Case {
        const char* what;
        uint8_t startLine;
        bool proxies;
    } const cases[] = {{"start at the count", 3, false}, {"start past it", 200, false}, {"no line kept", 0, true}};
    m_lines.conditions.Add(RaceIs(4));
    for (const Case& c : cases) {
        m_lines.useProxies = c.proxies;
        for (LcLine& line : m_lines.lines)
            line.condition = c.proxies ? 0 : -1;
        CLimitedCinematic* lc = Start(c.startLine);
        ASSERT_TRUE(lc) << c.what;
        EXPECT_FALSE(lc->IsRunning()) << c.what;
        Frame(50);
        EXPECT_TRUE(m_context->GetPlayingCinematic()) << c.what;
    }
    // A condition index outside 0 to 31 keeps no candidate.
    m_lines.useProxies = true;
    LcProxy proxy;
    proxy.candidates.Add(Role(0, LC_ROLE_STANDIN, 1, 2, 0, 40));
    m_lines.proxies.Add(std::move(proxy));
    for (LcLine& line : m_lines.lines)
        line.condition = -1, line.left = 0, line.right = -1;
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc && lc->IsRunning());
    for (int i = 0; i < 10; ++i)
        Frame(50);
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 0), nullptr);
    uint32_t text = 0;
    const char16_t* name = nullptr;
    EXPECT_FALSE(lc->GetLineText(0, &text, &name));
    EXPECT_FALSE(lc->GetLineText(9, &text, &name));
}

TEST_F(CinCliLimitedTest, StagingRefusesTheNextLineAndActorsWhoStayStageNobody) {
    ThreeLines();
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc);
    CCinematic* cinematic = m_context->GetPlayingCinematic();
    // The intro and the staging of line 0 refuse the next line.
    cinematic->NextLine();
    EXPECT_EQ(lc->GetCurrentLine(), 0);
    for (int i = 0; i < 40; ++i)  // two seconds: in line 0's Line action
        Frame(50);
    cinematic->NextLine();  // the Line action lets go: line 1 begins
    EXPECT_EQ(lc->GetCurrentLine(), 1);
    // Line 1 has the same actors as line 0: nobody leaves, nobody enters,
    // they keep their places.
    for (int i = 0; i < 5; ++i)
        Frame(50);
    cinematic->NextLine();  // refused while it stages
    EXPECT_EQ(lc->GetCurrentLine(), 1);
    ASSERT_TRUE(lc->GetActorState(LC_LEFT, 0) && lc->GetActorState(LC_RIGHT, 0));
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 0)->index, 0);
    EXPECT_EQ(lc->GetActorState(LC_RIGHT, 0)->index, 1);
    EXPECT_EQ(lc->GetActorState(LC_LEFT, 0)->movement, 2u);
    EXPECT_EQ(lc->GetActorState(LC_RIGHT, 0)->movement, 2u);
    // Line 2 swaps the right actor: Bram leaves place A, the hero enters
    // place B and is staged there.
    for (int i = 0; i < 20; ++i)
        Frame(50);
    cinematic->NextLine();
    EXPECT_EQ(lc->GetCurrentLine(), 2);
    for (int i = 0; i < 30; ++i)
        Frame(50);
    ASSERT_TRUE(lc->GetActorState(LC_RIGHT, 1));
    EXPECT_EQ(lc->GetActorState(LC_RIGHT, 1)->index, 2);
    EXPECT_EQ(lc->GetActorState(LC_RIGHT, 1)->movement, 0u);
    EXPECT_EQ(lc->GetActorState(LC_RIGHT, 0), nullptr);
    float value = 0;
    lc->GetScene()->GetVariableNumber(LcSideToken(LC_RIGHT, 0, 1), &value);
    EXPECT_FLOAT_EQ(value, -25.0f);  // the hero is a Grovak on the right
}

TEST_F(CinCliLimitedTest, StepsBackAndJumpsPlayFromTheLineTheyReach) {
    ThreeLines();
    w.voices = {{10, 4200}, {12, 4201}};
    w.voiceLength = 0;  // unknown: each line takes 7.1 s
    CLimitedCinematic* lc = Start();
    ASSERT_TRUE(lc);
    CCinematic* cinematic = m_context->GetPlayingCinematic();
    for (int i = 0; i < 40; ++i)  // two seconds: in line 0's Line action
        Frame(50);
    // Back from the first line: it begins again, from waiting for its
    // models, and its first steps refuse a jump.
    cinematic->PreviousLine();
    EXPECT_EQ(lc->GetCurrentLine(), 0);
    cinematic->GoToLine(2);
    EXPECT_EQ(lc->GetCurrentLine(), 0);
    for (int i = 0; i < 40; ++i)
        Frame(50);
    // From its Line action the jump goes: line 1 never plays.
    cinematic->GoToLine(2);
    EXPECT_EQ(lc->GetCurrentLine(), 2);
    std::vector<int> lines;
    float t = 0;
    while (m_context->GetPlayingCinematic() && t < 20) {
        const int line = m_context->GetPlayingCinematic()->GetLimited()->GetCurrentLine();
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
        Frame(50);
        t += 0.05f;
    }
    EXPECT_EQ(lines, (std::vector<int>{2}));
    // Line 2's staging (Bram leaves, 0.7 s, then the hero enters, 0.45 s),
    // its 7.1 s and the last wait, and a frame for each step.
    EXPECT_NEAR(t, 0.7 + 0.45 + 7.1 + 2.0, 0.6);
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "chat Bram: The mill burns."), 0);
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "chat Tamsin: Then go."), 1);
}

TEST_F(CinCliLimitedTest, TheScenesQuestionsAnswerTextsThePlayersRaceAndSexAndThePartysSize) {
    // A cinematic with two texts: their names answer their places in the
    // scene's text table, which holds them decoded.
    const uint32_t texts[2] = {10, 11};
    Definition cinematic = {CONTENT_TYPE_CINEMATIC, 31, u"a.cin", 0, 0};
    cinematic.texts = texts;
    cinematic.textCount = 2;
    ASSERT_TRUE(m_context->PlayDefinition(&cinematic, 0, 50, true, false));
    Cinema::CScene* scene = m_context->GetPlayingCinematic()->GetScene();
    Cinema::ISceneNotify* host = scene->Notify();
    EXPECT_EQ(host->ProvidesTexts(scene), 1);
    const uint32_t second = host->GetTextId(scene, CinematicTextName(2));
    EXPECT_EQ(std::u16string(scene->GetString(1, second)), u"The mill burns.");
    EXPECT_EQ(host->GetTextId(scene, CinematicTextName(3)), 0u);
    EXPECT_EQ(host->GetTextId(scene, Token64("LcText03").Bits()), 3u);

    struct Case {
        uint32_t race, sex;
        const char* raceToken;
        const char* sexToken;
        unsigned party;
    } const cases[] = {{1, 0, "Grovak", "Male", 0}, {3, 1, "Vessk", "Female", 2}, {4, 2, "Thornel", "Male", 1}};
    for (const Case& c : cases) {
        w.star.race = c.race;
        w.star.sex = c.sex;
        w.party.assign(c.party, Character(60, 0, 0, u"Ash"));
        uint64_t token = 0;
        ASSERT_TRUE(host->GetHostToken(scene, Token64("PlayerRace").Bits(), &token));
        EXPECT_EQ(token, Token64(c.raceToken).Bits());
        ASSERT_TRUE(host->GetHostToken(scene, Token64("PlayerSex").Bits(), &token));
        EXPECT_EQ(token, Token64(c.sexToken).Bits());
        float size = 0;
        ASSERT_TRUE(host->GetHostNumber(scene, Token64("PartySize").Bits(), &size));
        EXPECT_EQ(size, 1.0f + static_cast<float>(c.party));
    }
    uint64_t token = 7;
    EXPECT_FALSE(host->GetHostToken(scene, Token64("Weather").Bits(), &token));
    w.star.race = 9;
    EXPECT_FALSE(host->GetHostToken(scene, Token64("PlayerRace").Bits(), &token));

    // The texts' voices: text n's voice-over line, for the default speaker
    // (race 2) by the text id, or for the race the speaker's token names by
    // the resource's index; an unvoiced text, or one past the list, has none.
    w.voices[11] = 4211;
    Cinema::SceneVoice voice;
    ASSERT_TRUE(host->GetTextVoice(scene, second, &voice));
    EXPECT_EQ(voice.voiceId, 4211u);
    EXPECT_EQ(w.voiceRace, 2u);
    ASSERT_TRUE(host->GetResourceVoice(scene, 2, Token64("Vessk").Bits(), &voice));
    EXPECT_EQ(voice.voiceId, 4211u);
    EXPECT_EQ(w.voiceRace, 3u);
    EXPECT_EQ(voice.speaker, Token64("Vessk").Bits());
    EXPECT_FALSE(host->GetTextVoice(scene, host->GetTextId(scene, CinematicTextName(1)), &voice));
    EXPECT_FALSE(host->GetResourceVoice(scene, 3, 0, &voice));
    EXPECT_EQ(voice.voiceId, 0u);
}

TEST(CinCliLimitedTables, StagingValuesPropertyPathsAndAnimationFiles) {
    struct Stage {
        unsigned side;
        uint32_t race, sex;
        float values[6];
    } const stages[] = {
        {LC_LEFT, 0, 0, {8, -20, 15, 65, 0.07f, 0.02f}},
        {LC_RIGHT, 1, 0, {-25, -12.5f, 35, -73, -0.07f, 0.02f}},
        {LC_LEFT, 3, 0, {0, 12, 40, 80.5f, 0.07f, 0.02f}},
        {LC_LEFT, 3, 1, {0, 7, 30, 80.5f, 0.07f, 0.02f}},
        {LC_RIGHT, 4, 1, {-5.5f, -5, 15, -70, -0.07f, 0.02f}},
        {LC_LEFT, 5, 2, {15, 0, 0, 65, 0.07f, 0.02f}},
    };
    for (const Stage& s : stages) {
        float out[6];
        LcStagingValues(s.side, s.race, s.sex, 1.0f, out);
        for (unsigned i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(out[i], s.values[i]) << s.race << " " << s.sex << " column " << i;
    }

    struct Path {
        const char16_t* path;
        unsigned kind;
        bool parsed;
        int32_t roleId;
    } const paths[] = {
        {u"/Roles[3]/LivePose", 0, true, 3},     {u"/roles[12]/Gesture", 0, true, 12},
        {u"/Proxies[0x2]/LiveEye", 2, true, 2},  {u"/Roles[1]/LiveHead", 1, true, 1},
        {u"/Roles[1]/LipSync", 3, true, 1},      {u"/Roles[1]/HeadFidget", 0, true, 1},
        {u"/Actors[1]/LiveHead", 1, false, -1},  {u"Roles[1]/Other", 4, false, -1},
    };
    for (const Path& p : paths) {
        int32_t roleId = 7;
        EXPECT_EQ(LcParseRoleId(p.path, &roleId), p.parsed) << Utf8(p.path);
        EXPECT_EQ(roleId, p.roleId) << Utf8(p.path);
        EXPECT_EQ(LcClassifyPropertyPath(p.path), p.kind) << Utf8(p.path);
    }

    const char16_t files[2][5] = {{0x38B6, 0x38BC, 0x38C2, 0x38CC, 0x38D2}, {0x38BB, 0x38BD, 0x38C7, 0x38D1, 0x38D3}};
    for (uint32_t sex = 0; sex < 3; ++sex)
        for (uint32_t race = 0; race < 6; ++race) {
            char16_t name[3] = {1, 1, 1};
            const bool known = sex < 2 && race < 5;
            EXPECT_EQ(GetAnimNameFromRaceAndSex(race, sex, name), known);
            EXPECT_EQ(name[0], known ? files[sex][race] : 0);
            if (known) {
                EXPECT_EQ(name[1], 0x0102);
            }
        }
    EXPECT_EQ(CinConstGetMoodMusic(12), nullptr);
}

class CinCliLimitedLookAt : public TestPlatformFixture {};

TEST_F(CinCliLimitedLookAt, TheChainIsThereForEachSceneWhileTheModelRuntimeRuns) {
    const uint64_t key = Token64(LC_LOOK_AT_CHAIN).Bits();
    CContext context(Host{});
    { CLimitedCinematic before(&context, nullptr); }
    EXPECT_EQ(ModelAimIkDefinitionFind(key), nullptr) << "no runtime, no chain";
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 1;
    JmStartup(&setup);
    ModelStartup();
    for (int round = 0; round < 2; ++round) {
        // The runtime clears its definitions as the animation configuration
        // comes in: the next scene puts the chain back.
        AimIkDefinitionsClear();
        CLimitedCinematic lc(&context, nullptr);
        const ModelAimIkStored* chain = ModelAimIkDefinitionFind(key);
        ASSERT_NE(chain, nullptr);
        ASSERT_EQ(chain->chainBones.Count(), 3u);
        EXPECT_EQ(chain->chainBones[0], Token64("spine02").Bits());
        EXPECT_EQ(chain->chainBones[1], Token64("neck01").Bits());
        EXPECT_EQ(chain->chainBones[2], Token64("head").Bits());
        EXPECT_NEAR(chain->maxAngles[1], 179.0f * MATH_PI / 180.0f, 1e-5);
        EXPECT_FLOAT_EQ(chain->weights[0], 0.1f);
        EXPECT_FLOAT_EQ(chain->weights[2], 0.3f);
        EXPECT_EQ(chain->forwardFrom, Token64("IKEye").Bits());
        EXPECT_EQ(chain->forwardTo, Token64("IKSight").Bits());
        EXPECT_EQ(chain->pivot, Token64("Head").Bits());
    }
    ModelShutdown();
    JmShutdown();
}

TEST(CinCliLimitedTables, TheIdleAndAnimationsWithTheRandomStartBitsStartAtARandomPointOfTheirFirstTenSeconds) {
    const struct {
        uint64_t animation;
        float fraction, offset;
    } cases[] = {
        {Token64("idle").Bits(), 0.5f, 5.0f},
        {Token64("idle").Bits(), 0.0f, 0.0f},
        {Token64("Wave").Bits(), 0.5f, 0.0f},
        {0x12345678'0000244Cull, 0.25f, 2.5f},   // every bit of 0x244C in the low word
        {0x12345678'0000FFFFull, 0.99f, 9.9f},
        {0x0000244C'00000000ull, 0.5f, 0.0f},    // in the high word only
        {0x12345678'0000204Cull, 0.5f, 0.0f},    // one bit missing
        {0, 0.5f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(LcStartOffset(c.animation, c.fraction), c.offset) << std::hex << c.animation;
}

TEST(CinCliLimitedTables, AVariantIsPickedByTheRaceAndSexOfTheActorThePathNames) {
    // Grovak (1) women, Marren (2) men, any race's men; the left actor a
    // Marren man (index 0), the right a Grovak woman (proxy index 3).
    const LcAnimationVariant variants[3] = {{1u << 1, 1u << 1, 0xA1}, {1u << 2, 1u << 0, 0xA2}, {0x1F, 1u << 0, 0xA3}};
    const LcAnimation record = {u"Talk.Wave", 0xA0, variants, 3};
    LcActorState left, right;
    left.index = 0, left.race = 2, left.sex = 0;
    right.index = 3, right.race = 1, right.sex = 1;
    struct Case {
        const char16_t* path;
        uint32_t leftRace, leftSex;
        uint64_t animation;
    } const cases[] = {
        {u"/Roles[0]/Gesture", 2, 0, 0xA2},              // the left actor, the first variant that holds
        {u"/Proxies[3]/Roles[7]/Gesture", 2, 0, 0xA1},   // the proxy's number names the right actor
        {u"/Roles[9]/Gesture", 4, 0, 0xA3},               // another number: the left actor
        {u"/Roles[0]/Gesture", 4, 1, 0},                  // no variant for a Thornel woman (logged)
        {u"/Stage/Gesture", 2, 0, 0xA2},                  // no role read: the left actor
        {u"/Roles[0]/Gesture", LC_RACE_NONE, 0, 0},       // no race
    };
    for (const Case& c : cases) {
        left.race = c.leftRace, left.sex = c.leftSex;
        EXPECT_EQ(LcPickVariant(record, c.path, left, right), c.animation) << Utf8(c.path) << " " << c.leftRace;
    }
    // Without variants the record's own animation plays for anyone.
    EXPECT_EQ(LcPickVariant(LcAnimation{u"Talk.Nod", 0xB0}, u"/Roles[0]/Gesture", left, right), 0xB0u);
}

}  // namespace
