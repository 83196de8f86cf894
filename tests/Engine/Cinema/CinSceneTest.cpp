// Scenes written with the project's scene writer, loaded through the cinema
// context and played on a fake clock, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Services/Script/ScriptContext.h"
#include "tests/Support/FakeClock.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Support/LogCapture.h"

namespace {

using namespace Cinema;

// Contents of kind 0 made here record what reaches them.
struct Recorder : CContent {
    using CContent::CContent;
    // Keeps the type and the key's time and drops the rest of the key. The time tells a test which
    // frame's interval delivered the key, because two keys of one track differ only by it.
    void Trigger(unsigned type, const CinTriggerKeyData& key) override { triggers.push_back({type, key.time}); }
    void Start() override { ++starts; }
    struct Hit {
        unsigned type;
        float time;
    };
    std::vector<Hit> triggers;
    int starts = 0;
};

// Matches the signature ContentSetFactory takes, so a test can put a Recorder behind whichever
// kind it registers. The object comes from the cinema memory category through MemNew rather than
// plain new.
CContent* MakeRecorder(CSequence* sequence, const CinTrackGroupData* data) {
    return MemNew<Recorder>(MemCategoryGetCinema(), sequence, data);
}

// A host listener that counts its notifications and answers the map request.
struct Host : ISceneNotify {
    int ready = 0, finished = 0, failed = 0, paused = 0, mapRequests = 0;
    // The answer LoadClientMap gives. Zero refuses the map, which sends the scene to
    // SCENE_STATE_FAILED and calls OnLoadFailed.
    int acceptMap = 1;
    void OnReady(CScene*) override { ++ready; }
    void OnFinished(CScene*) override { ++finished; }
    void OnLoadFailed(CScene*) override { ++failed; }
    void OnPaused(CScene*) override { ++paused; }
    int LoadClientMap(CScene*, const char16_t*) override {
        ++mapRequests;
        return acceptMap;
    }
};

using CinTest::Key;
using CinTest::SceneBuilder;

// Base fixture for scenes built in memory. The context, the content factories and the language are
// process-wide, so whatever SetUp or a test changes there has to be put back, or the next test
// inherits it. Colour contents are Recorders here; CinContents removes that again.
class CinScenePlay : public testing::Test {
protected:
    void SetUp() override {
        ContentSetFactory(CONTENT_COLOR, &MakeRecorder);
        CinemaContextGet()->Init();
    }
    // The context shuts down before the colour factory is cleared. The language goes back to 0
    // because a test may have left another value in it.
    void TearDown() override {
        CinemaContextGet()->Shutdown();
        ContentSetFactory(CONTENT_COLOR, nullptr);
        CinemaContextGet()->SetLanguage(0);
    }
    // Many callers pass the temporary returned by Write(), so the bytes are gone once the calling
    // statement ends and before the first Frame runs. Tests that load one image several times keep
    // it in a named vector instead.
    CScene* Load(const std::vector<uint8_t>& image, ISceneNotify* host = nullptr) {
        return CinemaContextGet()->LoadSceneFromImage(image.data(), static_cast<uint32_t>(image.size()), host);
    }
    // One frame that took the milliseconds.
    void Frame(uint32_t ms) {
        // File times count 100-nanosecond units, 10000 to the millisecond. Widening ms to FileTime
        // before the product keeps it from wrapping in 32 bits. Frame(250) thus moves the clock by
        // 2500000 units and hands Update 0.25 seconds, so both measures of time agree.
        m_now += FileTime{ms} * 10000;
        CFakeClock::SetFileTime(m_now);
        CinemaContextGet()->Update(static_cast<float>(ms) / 1000.0f);
    }
    // Frames until the scene plays (ready, then started).
    void PlayFromLoad(CScene* scene, float start = 0) {
        // The first empty frame takes a loaded scene to READY. Play only records the request, and
        // the second empty frame acts on it, so the sequence stands at its start time when this
        // returns. A failing ASSERT here leaves this helper but not the calling test, which then
        // runs on with a scene in the wrong state.
        Frame(0);
        ASSERT_EQ(scene->GetState(), SCENE_STATE_READY);
        scene->Play(start);
        Frame(0);
        ASSERT_EQ(scene->GetState(), SCENE_STATE_PLAYING);
    }
    CFakeClock m_clock;
    // Running file time of the test. Frame adds to it and copies it to the fake clock, so time
    // moves forward only by the milliseconds a test asks for.
    FileTime m_now = TIME_FILETIME_2001;
};

TEST_F(CinScenePlay, TriggersArriveInTheFrameWhoseIntervalStartsAtThemAndAStallAdvancesAQuarterSecond) {
    SceneBuilder b;
    const unsigned s = b.Sequence(0x10, 10);
    b.Group(s, 0x20, CONTENT_COLOR);
    // The keys sit exactly on the frame borders of the 250 ms steps below. That shows the interval
    // is closed at its start and open at its end: the key at 0.25 belongs to the second frame, not
    // the first.
    b.Trigger(3, {Key(0), Key(0.25f), Key(0.5f)});
    b.Curve(15, {{0, 0, 0, 0}, {1, 100, 0, 0}});
    b.Group(s, 0x21, 17);  // an unknown kind is left out
    // The capture has to exist before Load, since the message about kind 17 is logged while the
    // contents are being made.
    CLogCapture log;
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    CSequence* sequence = scene->GetCurrentSequence();
    ASSERT_EQ(sequence->GetContents().Count(), 1u);
    bool unknown = false;
    for (const std::string& line : CLogCapture::Take())
        unknown |= line.find("Unknown cinema content group!") != std::string::npos;
    EXPECT_TRUE(unknown);
    // The cast holds because kind 17 was dropped, so the one content left is the colour group that
    // MakeRecorder built.
    auto* recorder = static_cast<Recorder*>(sequence->GetContents()[0]);
    Frame(250);  // [0, 0.25): the key at the start only
    ASSERT_EQ(recorder->triggers.size(), 1u);
    EXPECT_EQ(recorder->triggers[0].time, 0.0f);
    // The curve eases between its two keys by 3tt - 2ttt. At t = 0.25 that is 0.1875 - 0.03125 =
    // 0.15625, and times 100 gives 15.625, where a straight line would give 25.
    EXPECT_FLOAT_EQ(recorder->GetValue(15), 50.0f * (3 * 0.0625f - 2 * 0.015625f) * 2);
    Frame(250);  // [0.25, 0.5)
    ASSERT_EQ(recorder->triggers.size(), 2u);
    EXPECT_EQ(recorder->triggers[1].time, 0.25f);
    Frame(2000);  // a stall of two seconds moves a quarter second
    EXPECT_DOUBLE_EQ(sequence->GetTime(), 0.75);
    // The capped step covers [0.5, 0.75), so the key at 0.5 arrives even though the frame claimed
    // two seconds.
    ASSERT_EQ(recorder->triggers.size(), 3u);
    EXPECT_EQ(recorder->triggers[2].type, 3u);
    scene->Release();
}

TEST_F(CinScenePlay, StartWithZeroContinuesAPausedSequenceAndAnotherTimeJumps) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    Host host;
    CScene* scene = Load(b.Write(), &host);
    PlayFromLoad(scene);
    CSequence* sequence = scene->GetCurrentSequence();
    // Two frames of 200 ms rather than one of 400, because a single frame advances a sequence by
    // at most a quarter second.
    Frame(200);
    Frame(200);
    sequence->Pause();
    EXPECT_EQ(host.paused, 1);
    Frame(500);  // paused: the clock stands
    EXPECT_NEAR(sequence->GetTime(), 0.4, 1e-9);
    // Zero means "go on from here": the time stays at 0.4, and the next 100 ms bring it to 0.5.
    // The 500 ms spent paused are not made up.
    sequence->Start(0);
    Frame(100);
    EXPECT_NEAR(sequence->GetTime(), 0.5, 1e-9);
    // A time other than zero is a jump. The result can be compared exactly because 0.5 and 2.0
    // have exact binary forms, whereas the summed frame times above need a tolerance.
    sequence->Start(0.5f);
    EXPECT_EQ(sequence->GetTime(), 0.5);
    sequence->Start(2.0f);
    EXPECT_EQ(sequence->GetTime(), 2.0);
    scene->Release();
}

TEST_F(CinScenePlay, AClientMapNeedsAHostThatLoadsIt) {
    SceneBuilder b;
    // The third argument names a client map the sequence needs. The scene cannot become ready
    // until a host answers LoadClientMap with a non-zero value, and the three loads below try no
    // host, a refusing host and an accepting one.
    b.Sequence(0x10, 1, u"Harbour");
    const std::vector<uint8_t> image = b.Write();
    CScene* alone = Load(image);
    // The map is asked for during the frame, so the failure shows up after Update and not when
    // Load returns.
    Frame(0);
    EXPECT_EQ(alone->GetState(), SCENE_STATE_FAILED);
    Host refusing;
    refusing.acceptMap = 0;
    CScene* refused = Load(image, &refusing);
    Frame(0);
    EXPECT_EQ(refused->GetState(), SCENE_STATE_FAILED);
    EXPECT_EQ(refusing.failed, 1);
    Host host;
    CScene* accepted = Load(image, &host);
    Frame(0);
    EXPECT_EQ(accepted->GetState(), SCENE_STATE_READY);
    EXPECT_EQ(host.mapRequests, 1);
    EXPECT_EQ(host.ready, 1);
    // Damaged images fail at once.
    const uint8_t junk[16] = {1, 2, 3};
    Host other;
    // No Frame follows this load: the state is already FAILED and the listener already told when
    // the call returns. The scene pointer is still valid and has to be released like the others.
    CScene* broken = CinemaContextGet()->LoadSceneFromImage(junk, sizeof junk, &other);
    EXPECT_EQ(broken->GetState(), SCENE_STATE_FAILED);
    EXPECT_EQ(other.failed, 1);
    // The hosts are locals that die before TearDown runs, so the scenes have to be released here,
    // while their listeners still exist. Failed scenes are released the same way as working ones.
    for (CScene* scene : {alone, refused, accepted, broken})
        scene->Release();
}

TEST_F(CinScenePlay, AFinishedSceneReplaysFromItsCurrentSequence) {
    SceneBuilder b;
    b.Sequence(0x10, 1);
    b.Sequence(0x11, 0.5f);
    Host host;
    // The name given to Write selects the sequence the scene starts with. Here it is the second
    // one, half a second long, so two frames of 250 ms finish the scene although sequence 0x10
    // lasts a full second.
    CScene* scene = Load(b.Write(0x11), &host);
    PlayFromLoad(scene);
    EXPECT_EQ(scene->GetCurrentSequence()->GetName(), 0x11u);
    Frame(250);
    Frame(250);
    EXPECT_EQ(scene->GetState(), SCENE_STATE_FINISHED);
    EXPECT_EQ(host.finished, 1);
    EXPECT_TRUE(scene->IsIdle());
    // Play on a finished scene puts it back to READY, and the next frame starts it, just as after
    // a load. The current sequence is kept, so 0x11 plays again and not the first sequence of the
    // scene.
    scene->Play(0);
    EXPECT_EQ(scene->GetState(), SCENE_STATE_READY);
    Frame(0);
    EXPECT_EQ(scene->GetState(), SCENE_STATE_PLAYING);
    Frame(250);
    EXPECT_EQ(scene->GetCurrentSequence()->GetName(), 0x11u);
    // The time counts from the replay: one frame of 250 ms since the restart, not 0.75 over both
    // runs.
    EXPECT_NEAR(scene->GetTime(), 0.25, 1e-6);
    Frame(250);
    EXPECT_EQ(host.finished, 2);
    scene->Release();
}

TEST_F(CinScenePlay, TwoSequencesPlayAtOnceAndTheCurrentOnesEndStopsTheOther) {
    SceneBuilder b;
    b.Sequence(0x10, 0.5f);
    b.Sequence(0x11, 5);
    Host host;
    CScene* scene = Load(b.Write(), &host);
    PlayFromLoad(scene);
    // The sequence joins the active list ahead of the current one, which makes it the head, while
    // 0x10 stays the current sequence. The two refusals after it cover a sequence that already
    // runs and a name the scene does not have.
    EXPECT_TRUE(scene->PlaySequence(0x11, PLAY_BEFORE_CURRENT, false));
    EXPECT_FALSE(scene->PlaySequence(0x11, PLAY_AT_TAIL, false));  // already running
    EXPECT_FALSE(scene->PlaySequence(0x99, PLAY_AT_TAIL, false));
    EXPECT_EQ(scene->GetActiveList().Head()->GetName(), 0x11u);
    CSequence* other = scene->FindSequence(0x11);
    Frame(250);
    EXPECT_TRUE(other->IsRunning());
    EXPECT_NEAR(other->GetTime(), 0.25, 1e-9);
    EXPECT_FALSE(scene->AreAllStopped());
    // This frame brings the current sequence to its length of 0.5. The other one has played 0.5 of
    // its 5 seconds, but the scene ends with its current sequence, so the other is stopped and its
    // time goes back to 0.
    Frame(250);
    EXPECT_EQ(scene->GetState(), SCENE_STATE_FINISHED);
    EXPECT_FALSE(other->IsRunning());
    EXPECT_EQ(other->GetTime(), 0.0);
    EXPECT_TRUE(scene->AreAllStopped());
    // The stopped sequence has left the front of the active list, and the current one is its head
    // again even though the scene is finished.
    EXPECT_EQ(scene->GetActiveList().Head(), scene->GetCurrentSequence());
    EXPECT_EQ(host.finished, 1);
    scene->Release();
}

TEST_F(CinScenePlay, AFadeWithStopEndsTheSequenceOnceItIsDone) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_COLOR);
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    CSequence* sequence = scene->GetCurrentSequence();
    // Fades to 0 over half a second, and the last argument stops the sequence when the fade
    // completes. The fade runs down from 1, so after 250 ms it stands at 0.5, and the contents
    // take that value as their opacity. The scene then finishes after half a second instead of
    // ten.
    sequence->FadeTo(0, 0.5f, true);
    Frame(250);
    EXPECT_FLOAT_EQ(sequence->GetFade(), 0.5f);
    EXPECT_FLOAT_EQ(sequence->GetContents()[0]->GetOpacity(), 0.5f);
    Frame(250);
    EXPECT_EQ(scene->GetState(), SCENE_STATE_FINISHED);
    scene->Release();
}

// ---- The context -------------------------------------------------------------

int s_lines[4];
// Stands in for the host's log callback. CinLogPrint passes on what the callback returns, so 7
// marks a line that was delivered and 0 one that was dropped. Masking the severity with 3 keeps
// the index inside the four counters.
int CountLines(int severity, const char16_t*) {
    ++s_lines[severity & 3];
    return 7;
}

TEST_F(CinScenePlay, TheContextRecordsFrameTimesOnlyWithScenesAndDropsReleasedScenesOnceTheyFinish) {
    CContext* context = CinemaContextGet();
    const float before = context->GetLastFrameTime();
    // Update is called directly with no scene loaded. The 0.5 must leave no trace, so the value
    // read before it still stands.
    context->Update(0.5f);
    EXPECT_EQ(context->GetLastFrameTime(), before);
    SceneBuilder b;
    b.Sequence(0x10, 0.5f);
    const std::vector<uint8_t> image = b.Write();
    Host host;
    CScene* played = Load(image, &host);
    CScene* kept = Load(image, &host);
    Frame(0);
    EXPECT_EQ(context->GetLastFrameTime(), 0.0f);
    Frame(16);
    EXPECT_FLOAT_EQ(context->GetLastFrameTime(), 0.016f);
    // The request to play is made before the release. That order is what keeps this scene going:
    // the next frame still starts it, while the scene released without a request stays READY.
    played->Play(0);
    played->Release();  // the host lets go: the scene plays on with its own listener
    kept->Release();    // never asked to play
    Frame(0);
    // The test may still read the scene after releasing it because the context's list holds it
    // until it finishes. After the frame that ends it, the pointer is no longer used.
    EXPECT_EQ(played->GetState(), SCENE_STATE_PLAYING);
    Frame(250);
    unsigned count = 0;
    for (CScene* s = context->GetScenes().Head(); s; s = context->GetScenes().Next(s))
        ++count;
    EXPECT_EQ(count, 2u);
    Frame(250);  // the played scene ends and goes
    // The host let go before the scene ended, so its OnFinished is not called, although the same
    // scene would have reported to it otherwise.
    EXPECT_EQ(host.finished, 0);
    EXPECT_EQ(context->GetScenes().Head(), kept);
    EXPECT_EQ(context->GetScenes().Next(kept), nullptr);
    // One more frame shows that the scene nobody asked to play is not swept out later either;
    // being released is not enough, it also has to end.
    Frame(250);
    EXPECT_EQ(context->GetScenes().Head(), kept);
}

TEST_F(CinScenePlay, TheLogPassesLinesAtOrAboveItsThreshold) {
    CContext* context = CinemaContextGet();
    context->SetLogCallback(&CountLines);
    context->SetLogLevel(2);
    // The counters are shared by the whole program, so the ones the test reads are cleared first.
    // Severity 0 is not used below.
    s_lines[1] = s_lines[2] = s_lines[3] = 0;
    EXPECT_EQ(CinLogPrint(1, u"dropped %d", 1), 0);
    EXPECT_EQ(CinLogPrint(2, u"warned %s", u"x"), 7);
    EXPECT_EQ(CinLogPrint(3, u"failed"), 7);
    EXPECT_EQ(s_lines[1], 0);
    EXPECT_EQ(s_lines[2], 1);
    EXPECT_EQ(s_lines[3], 1);
    // Level 0 switches the log off altogether; it does not mean "pass everything from 0 up". Even
    // an error of severity 3 returns 0 without reaching the callback.
    context->SetLogLevel(0);
    EXPECT_EQ(CinLogPrint(3, u"off"), 0);
    // Puts back level 3 and removes the callback, since both belong to the context that later
    // tests share.
    context->SetLogLevel(3);
    context->SetLogCallback(nullptr);
}

TEST_F(CinScenePlay, TheMemorySinkKeepsTheLinesUntilAFrameFindsItTooLong) {
    // The running log is closed before another sink is opened. The threshold is set before
    // CinLogInit because the opening line is itself of severity 1 and would be dropped under a
    // threshold of 3.
    CinLogShutdown();
    CinLogSetThreshold(1);
    CinLogInit(CIN_LOG_MEMORY);
    CinLogPrint(1, u"scene %d", 4);
    CinLogPrint(3, u"broken");
    // Each line takes its prefix from the severity, Info for 1 and Error for 3, and ends in a
    // newline.
    EXPECT_EQ(std::u16string(CinLogMemoryText()),
              u"Info: Initializing cinema log.\nInfo: scene 4\nError: broken\n");
    std::u16string longLine(1000, u'x');
    // Writes 40 lines of 1007 characters each, counting the prefix and the newline, so 40280 in
    // all. Printing does not trim the text; CinLogFrame finds it too long and empties it whole
    // instead of dropping the oldest lines.
    for (int i = 0; i < 40; ++i)
        CinLogPrint(1, u"%s", longLine.c_str());
    CinLogFrame();
    EXPECT_EQ(std::u16string(CinLogMemoryText()), u"");
    CinLogShutdown();
    CinLogSetThreshold(3);
    CinLogInit(0);
}

// Scripts: SetVariable takes the language token GetLanguage pushed.
std::vector<uint8_t> LanguageScript(uint64_t variable) {
    // Calls are an opcode, a function index and a zero byte; a pushed constant is an opcode, a
    // type byte and its value. GetLanguage leaves its token on the stack, and the variable's name
    // is pushed on top, so SetVariable finds the name above the value.
    std::vector<uint8_t> code = {SOP_CALL, SCRIPT_GET_LANGUAGE, 0, SOP_PUSH8, SCRIPT_TYPE_TOKEN};
    // The eight bytes go in lowest first: 0x77 becomes 77 followed by seven zero bytes.
    for (int i = 0; i < 8; ++i)
        code.push_back(static_cast<uint8_t>(variable >> (8 * i)));
    code.insert(code.end(), {SOP_CALL, SCRIPT_SET_VARIABLE, 0, SOP_END});
    return code;
}

TEST_F(CinScenePlay, ScriptsCallTheContextsFunctionsByIndex) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Script(0x501, LanguageScript(0x77));
    CScene* scene = Load(b.Write());
    Frame(0);
    CContext* context = CinemaContextGet();
    // Starts at 1 so that the 0 expected further down can only come from the scene and not from
    // the initial value.
    uint64_t token = 1;
    context->SetLanguage(1);
    EXPECT_TRUE(scene->RunScript(0x501, 0));
    scene->GetVariableToken(0x77, &token);
    EXPECT_EQ(token, LanguageToken(1));
    EXPECT_NE(token, 0u);
    // Language 7 has no token, so the script still runs successfully but stores 0, replacing the
    // token of language 1 in the same variable.
    context->SetLanguage(7);
    EXPECT_TRUE(scene->RunScript(0x501, 0));
    scene->GetVariableToken(0x77, &token);
    EXPECT_EQ(token, 0u);
    // The scene holds no script of this name, which makes RunScript return false rather than do
    // nothing quietly.
    EXPECT_FALSE(scene->RunScript(0x502, 0));
    // The string tables of every scene take the context's texts.
    CScene* second = Load(b.Write());
    // Setting the same index twice keeps the later text. Table 0 holds the speaker names and table
    // 1 the localized texts, and both scenes see the values although they were loaded before the
    // calls.
    context->SetSpeakerName(4, u"Old");
    context->SetSpeakerName(4, u"Captain");
    context->SetLocalizedText(4, u"Text");
    for (CScene* s : {scene, second}) {
        EXPECT_EQ(std::u16string(s->GetString(0, 4)), u"Captain");
        EXPECT_EQ(std::u16string(s->GetString(1, 4)), u"Text");
    }
    scene->Release();
    second->Release();
}

// A model stand-in whose light slots the script sets.
struct LitModel : CContent, IScriptTarget {
    using CContent::CContent;
    // Records what gets through. The test reads this list to see which of the script's slot
    // numbers were turned away before they reached the target.
    void ScriptSetLight(uint64_t light, uint32_t index) override { lights.push_back({light, index}); }
    std::vector<std::pair<uint64_t, uint32_t>> lights;
};
CContent* MakeLitModel(CSequence* sequence, const CinTrackGroupData* data) {
    return MemNew<LitModel>(MemCategoryGetCinema(), sequence, data);
}
// A content of another kind fails the cast and yields null, which is how a script call aimed at a
// colour content ends up doing nothing. The cast goes to LitModel first because CContent and
// IScriptTarget are separate bases, and the return then adjusts the pointer to the right one.
IScriptTarget* LitTarget(CContent* content) { return dynamic_cast<LitModel*>(content); }

// Appends a push of a float constant. The value is copied bit for bit with memcpy and written
// lowest byte first: 1.0f is 0x3F800000 and becomes 00 00 80 3F. Copying the bits also carries NaN
// through unchanged.
void PushFloat(std::vector<uint8_t>* code, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    code->insert(code->end(), {SOP_PUSH4, SCRIPT_TYPE_FLOAT});
    for (int i = 0; i < 4; ++i)
        code->push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
// Appends a push of a 64-bit token, again lowest byte first. Arguments are pushed last to first,
// so the token a call takes first is the one pushed just before the call.
void PushToken(std::vector<uint8_t>* code, uint64_t value) {
    code->insert(code->end(), {SOP_PUSH8, SCRIPT_TYPE_TOKEN});
    for (int i = 0; i < 8; ++i)
        code->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

TEST_F(CinScenePlay, ALightSlotPastTheModelsEightFromAScriptIsIgnored) {
    ContentSetFactory(CONTENT_MODEL, &MakeLitModel);
    // The target lookup is a process-wide hook like the factories, so the end of the test clears
    // both.
    ContentSetScriptTarget(&LitTarget);
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x30, CONTENT_MODEL);
    b.Group(0, 0x31, CONTENT_COLOR);
    std::vector<uint8_t> code;
    // 3 is a good slot, 8 is the first one past the end, and -1 and NaN have no meaning as an
    // unsigned index. All four calls sit in one script, so a bad slot must not stop the calls
    // after it either.
    for (float index : {3.0f, 8.0f, -1.0f, NAN}) {
        PushFloat(&code, index);
        PushToken(&code, 0x600);
        PushToken(&code, 0x30);
        code.insert(code.end(), {SOP_CALL, SCRIPT_SET_MODEL_LIGHT, 0});
    }
    // A content of another kind does nothing.
    PushFloat(&code, 1);
    PushToken(&code, 0x600);
    PushToken(&code, 0x31);
    code.insert(code.end(), {SOP_CALL, SCRIPT_SET_MODEL_LIGHT, 0, SOP_END});
    b.Script(0x501, code);
    CScene* scene = Load(b.Write());
    Frame(0);
    EXPECT_TRUE(scene->RunScript(0x501, 0x10));
    auto* model = static_cast<LitModel*>(scene->GetCurrentSequence()->FindContent(0x30));
    // Of the five calls only the one with slot 3 leaves a record: three fail on the slot and one
    // on the kind of content.
    ASSERT_EQ(model->lights.size(), 1u);
    EXPECT_EQ(model->lights[0], (std::pair<uint64_t, uint32_t>{0x600, 3}));
    // Ignoring a slot is not a script error. The machine ends with error 0, and RunScript returned
    // true above.
    EXPECT_EQ(CinemaContextGet()->GetScriptMachine()->GetError(), 0u);
    scene->Release();
    ContentSetScriptTarget(nullptr);
    ContentSetFactory(CONTENT_MODEL, nullptr);
}

}  // namespace

namespace {

// Contents that log their render passes in a shared record.
std::vector<std::pair<uint64_t, unsigned>> s_renders;
struct RenderLog : CContent {
    using CContent::CContent;
    // Appends to a list shared by all contents, so the order of the entries is the order of
    // drawing across the whole scene.
    void Render(unsigned pass) override { s_renders.push_back({GetName(), pass}); }
};
CContent* MakeRenderLog(CSequence* sequence, const CinTrackGroupData* data) {
    return MemNew<RenderLog>(MemCategoryGetCinema(), sequence, data);
}

TEST_F(CinScenePlay, PostProcessingAndLayerContentsSplitTheRenderPassesDrawnFromTheLast) {
    for (unsigned kind : {CONTENT_COLOR, CONTENT_POST_PROCESS, CONTENT_LAYER})
        ContentSetFactory(kind, &MakeRenderLog);
    SceneBuilder b;
    b.Sequence(0x10, 10);
    // 0 color, 1 layer, 2 color, 3 post, 4 color
    const uint8_t kinds[5] = {CONTENT_COLOR, CONTENT_LAYER, CONTENT_COLOR, CONTENT_POST_PROCESS, CONTENT_COLOR};
    // The contents are named by their position, 0 to 4, so the lists of names compared below can
    // be read directly as positions in the sequence.
    for (uint64_t i = 0; i < 5; ++i)
        b.Group(0, i, kinds[i]);
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    // Draws one pass and returns the names in drawing order. The shared record is cleared first,
    // so the hits of an earlier pass do not leak into the next comparison.
    auto passOf = [](unsigned pass) {
        s_renders.clear();
        CinemaContextGet()->Render(pass);
        std::vector<uint64_t> names;
        for (const auto& hit : s_renders)
            names.push_back(hit.first);
        return names;
    };
    // Drawing goes from content 4 down to 0, and each splitting content closes one pass and opens
    // the next, so it is drawn in both. The post-processing content 3 ends pass 0 and begins pass
    // 1; the layer 1 ends pass 1 and begins pass 2. Two splitters therefore give three passes.
    EXPECT_EQ(passOf(0), (std::vector<uint64_t>{4, 3}));
    EXPECT_EQ(passOf(1), (std::vector<uint64_t>{3, 2, 1}));
    EXPECT_EQ(passOf(2), (std::vector<uint64_t>{1, 0}));
    // Stop is followed by an empty frame so that the scene has left the playing state before the
    // next render is checked.
    scene->Stop();
    Frame(0);
    EXPECT_TRUE(passOf(1).empty());  // nothing renders once no scene plays
    scene->Release();
    for (unsigned kind : {CONTENT_COLOR, CONTENT_POST_PROCESS, CONTENT_LAYER})
        ContentSetFactory(kind, nullptr);
    // The loop above also removed the fixture's own factory for colour contents, so it is set
    // again to leave the fixture as SetUp made it.
    ContentSetFactory(CONTENT_COLOR, &MakeRecorder);
}

TEST_F(CinScenePlay, SkippingSeeksToTheNextMarkerOfTheControlContents) {
    // Recorders stand in for the control kind, whose marker keys would
    // pause the sequence as it passes them.
    ContentSetFactory(CONTENT_CONTROL, &MakeRecorder);
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x40, CONTENT_CONTROL);
    // The third argument of Key is the action, and 3 is the marker. The key at 1.0 has action 1
    // and must be passed over, and the one at 0.2 will already lie behind the first skip.
    b.Trigger(34, {Key(0.2f, 0, 3), Key(1.0f, 0, 1), Key(2.0f, 0, 3), Key(4.0f, 0, 3)});
    b.Group(0, 0x41, CONTENT_CONTROL);
    b.Trigger(34, {Key(1.5f, 0, 3)});
    b.Group(0, 0x42, CONTENT_COLOR);
    b.Trigger(34, {Key(0.5f, 0, 3)});  // not a control content
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    Frame(250);
    // From 0.25 the candidates are the markers of all control contents together. The 0.5 belongs
    // to a colour content and the 1.0 is no marker, so the nearest is 1.5 in the second group. The
    // next skip goes back to the first group for 2.0, which shows that the groups are merged by
    // time.
    scene->SkipToNextMarker();
    EXPECT_FLOAT_EQ(scene->GetTime(), 1.5f);
    scene->SkipToNextMarker();
    EXPECT_FLOAT_EQ(scene->GetTime(), 2.0f);
    scene->SkipToNextMarker();
    EXPECT_FLOAT_EQ(scene->GetTime(), 4.0f);
    // With no marker ahead the call leaves the time alone; it neither ends the sequence nor wraps
    // to the first marker.
    scene->SkipToNextMarker();  // none left
    EXPECT_FLOAT_EQ(scene->GetTime(), 4.0f);
    scene->Release();    ContentSetFactory(CONTENT_CONTROL, nullptr);
}

TEST_F(CinScenePlay, TheUpdateScriptRunsEveryPlayingFrameAndVariablesKeepNumbersAndTokens) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    // counter = GetVariable(counter) + 1; SetVariable(counter, that)
    std::vector<uint8_t> code;
    // The name is pushed for GetVariable, which replaces it with the number. Then 1 is pushed and
    // added, and the name is pushed once more so that it lies above the sum when SetVariable is
    // called.
    PushToken(&code, 0x88);
    code.insert(code.end(), {SOP_CALL, SCRIPT_GET_VARIABLE, 0});
    PushFloat(&code, 1);
    code.push_back(SOP_ADD);
    PushToken(&code, 0x88);
    code.insert(code.end(), {SOP_CALL, SCRIPT_SET_VARIABLE, 0, SOP_END});
    b.Script(0x700, code);
    // The sequence refers to its update script by the name the script was stored under, and that
    // name must match the one given to b.Script.
    b.sequences[0].updateScript = 0x700;
    CScene* scene = Load(b.Write());
    // Starts at -1 so that the 0 read next is known to come from the scene.
    float number = -1;
    scene->GetVariableNumber(0x88, &number);  // a read creates it at 0
    EXPECT_EQ(number, 0.0f);
    PlayFromLoad(scene);
    for (int i = 0; i < 3; ++i)
        Frame(16);
    scene->GetVariableNumber(0x88, &number);
    // Exactly 3 after three frames: neither of the empty frames inside PlayFromLoad ran the
    // script, not even the one that started the sequence.
    EXPECT_EQ(number, 3.0f);
    scene->GetCurrentSequence()->Pause();
    Frame(16);
    scene->GetVariableNumber(0x88, &number);
    EXPECT_EQ(number, 3.0f);  // a paused sequence runs no update script
    scene->SetVariableToken(0x89, 0x1234);
    uint64_t token = 0;
    scene->GetVariableToken(0x89, &token);
    EXPECT_EQ(token, 0x1234u);
    scene->Release();
}

}  // namespace

// ---- Scenes from files ------------------------------------------------------------

#include <fstream>
#include <iterator>

#include "Core/Platform/Common/Env.h"
#include "Services/File3/File.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Fixture for loading through the file system. It has no fake clock and keeps the usual content
// factories. Loads take real time here, so tests wait with TestWaitUntil and call Update
// themselves.
class CinSceneFromFile : public TestPlatformFixture {
protected:
    void SetUp() override {
        // The platform fixture goes up first and down last, and file services start before the
        // context, because the context's loads rely on both.
        TestPlatformFixture::SetUp();
        FileStartup();
        CinemaContextGet()->Init();
    }
    void TearDown() override {
        CinemaContextGet()->Shutdown();
        TestPlatformFixture::TearDown();
    }
    // Writes the bytes under the fixture's root folder and returns the path in the 16-bit form
    // LoadScene takes. The stream is a temporary, so the file is flushed and closed before the
    // path is returned. Each byte of the path is widened by itself, which is right for ASCII paths
    // only.
    std::u16string Save(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = m_root + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return std::u16string(path.begin(), path.end());
    }
};

TEST_F(CinSceneFromFile, AFileIsPolledUntilReadAndDamagedOrMissingFilesFail) {
    SceneBuilder b;
    b.Sequence(0x10, 1);
    const std::u16string good = Save("good.cinp", b.Write());
    const std::u16string bad = Save("bad.cinp", std::vector<uint8_t>(64, 0x5a));
    CContext* context = CinemaContextGet();
    Host host;
    CScene* scene = context->LoadScene(good.c_str(), &host);
    // LoadScene returns at once with the scene still loading. Update has to be called for the load
    // to be noticed, which is why the wait below calls it on each try.
    EXPECT_TRUE(scene->IsLoading());
    EXPECT_TRUE(TestWaitUntil([&] {
        context->Update(0);
        return scene->GetState() != SCENE_STATE_LOADING;
    }));
    EXPECT_EQ(scene->GetState(), SCENE_STATE_READY);
    EXPECT_EQ(host.ready, 1);

    // Started after the good scene has loaded, so the lines searched below belong to the damaged
    // file.
    CLogCapture log;
    Host badHost;
    CScene* damaged = context->LoadScene(bad.c_str(), &badHost);
    EXPECT_TRUE(TestWaitUntil([&] {
        context->Update(0);
        return damaged->GetState() != SCENE_STATE_LOADING;
    }));
    EXPECT_EQ(damaged->GetState(), SCENE_STATE_FAILED);
    EXPECT_EQ(badHost.failed, 1);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("Error: Could not load cinema scene.") != std::string::npos;
    EXPECT_TRUE(logged);

    const std::u16string missing = std::u16string(good) + u".none";
    Host missingHost;
    CScene* absent = context->LoadScene(missing.c_str(), &missingHost);
    // A file that is not there fails inside LoadScene, with no Update in between. A damaged one
    // exists and is read first, so it fails only in a later Update.
    EXPECT_EQ(absent->GetState(), SCENE_STATE_FAILED);
    EXPECT_EQ(missingHost.failed, 1);
    for (CScene* s : {scene, damaged, absent})
        s->Release();
    context->Update(0);  // failed scenes the hosts let go leave the list
    // The ready scene was released too, but it was neither played nor failed, so it stays and
    // heads the list.
    EXPECT_EQ(context->GetScenes().Head(), scene);
}

}  // namespace

namespace {

TEST_F(CinSceneFromFile, TheFileSinkWritesCinemaLogInTheProgramsFolderWithAFrameLineAfterNewLines) {
    char16_t saved[512];
    // The folder is a program-wide setting. It is saved here and restored before the checks, so a
    // failing expectation does not leave it pointing at the test's folder.
    EnvGetUserDataFolder(512, saved);
    const std::u16string folder(m_root.begin(), m_root.end());
    // Stops the test if the folder cannot be changed; otherwise the log would be written into the
    // real user data folder.
    ASSERT_EQ(EnvSetUserDataFolder(folder.c_str()), 0);
    CinLogShutdown();
    CinLogSetThreshold(1);
    CinLogInit(CIN_LOG_FILE);
    CinLogPrint(2, u"camera %d missing", 3);
    CinLogFrame();  // a line was written: the frame line follows
    CinLogFrame();  // nothing new: no frame line
    // Shutting the sink down writes the closing line and lets go of the file, so the text read
    // below is complete.
    CinLogShutdown();
    CinLogSetThreshold(3);
    CinLogInit(0);
    EnvSetUserDataFolder(saved);
    std::ifstream in(m_root + "/Cinema.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string expectedStart =
        "Info: Initializing cinema log.\nWarning: camera 3 missing\nInfo: === CContext::Update() - Frame 1, Time = ";
    // rfind with position 0 tests whether the text starts with the expected part. The comparison
    // stops at "Time = " because the value after it is not fixed.
    EXPECT_EQ(text.rfind(expectedStart, 0), 0u) << text;
    EXPECT_EQ(text.find("Frame 2"), std::string::npos);
    EXPECT_NE(text.find(" ===\n\nInfo: Shutting down cinema log.\n"), std::string::npos) << text;
}

}  // namespace

#include "Engine/Cinema/CinScreen.h"
#include "Engine/Cinema/Content/CinContentKinds.h"

namespace {

// A renderer that keeps what the contents hand it.
struct RecordingRender final : IContentRender {
    // Its address serves as the model handle. It only has to be non-null, since none of the
    // methods here read through a handle.
    int model = 0;
    std::vector<ModelAnimation> plays;
    std::vector<ModelBatch> batches;
    std::vector<uint64_t> sounds;
    std::vector<float> volumes;
    unsigned quads = 0, lines = 0;
    void* ModelLoad(const char16_t*, uint64_t, uint32_t) override { return &model; }
    void ModelPlay(void*, const ModelAnimation& animation) override { plays.push_back(animation); }
    std::vector<unsigned> batchSizes;
    void ModelDrawBatch(const ModelBatch& batch) override {
        batches.push_back(batch);
        batchSizes.push_back(batch.count);
    }
    struct Tint {
        uint32_t set;
        float rgba[4];
    };
    std::vector<Tint> tints;
    // The colour arrives as a pointer whose target need not outlive the call, so the four numbers
    // are copied one by one.
    void ModelTint(void*, uint32_t set, const float rgba[4]) override {
        tints.push_back({set, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    }
    std::vector<bool> fades;  // in or out
    std::vector<uint32_t> setFlags, clearedFlags;
    uint32_t features = 4;  // what the manager has on
    unsigned blockResets = 0, frameConstants = 0;
    // True only when all the asked bits are on. With features at 4, asking for 4 succeeds and
    // asking for 12 fails.
    bool PostProcessHasFlags(uint32_t bits) override { return (features & bits) == bits; }
    void PostProcessSetFlags(uint32_t bits) override { setFlags.push_back(bits); }
    void PostProcessClearFlags(uint32_t bits) override { clearedFlags.push_back(bits); }
    // Both directions are expected to take a quarter second, so the length is checked here and
    // only the direction is kept.
    void PostProcessFade(bool in, float seconds) override {
        EXPECT_EQ(seconds, 0.25f);
        fades.push_back(in);
    }
    void PostProcessResetBlocks() override { ++blockResets; }
    // Counts one particular constant and ignores all others; the comparison adds 1 or 0.
    void ShaderConstantSet(uint32_t token, const float*) override { frameConstants += token == 0xbe40d849; }
    std::vector<std::u16string> environmentMaps;  // empty: unbound
    // A null path means unbind and is stored as an empty string, so binding and unbinding can be
    // compared in a single list.
    void EnvironmentMapBind(const char16_t* path) override { environmentMaps.push_back(path ? path : u""); }
    std::vector<std::pair<uint32_t, std::vector<float>>> constants;
    void ModelSetConstant(void*, uint32_t number, const float value[4]) override {
        constants.push_back({number, std::vector<float>(value, value + 4)});
    }
    void QuadDraw(const ContentQuad&) override { ++quads; }
    void TextDraw(const TextLine&) override { ++lines; }
    // Hands the event's name back as the sound's handle, which is enough because the volume calls
    // ignore the handle.
    uint64_t SoundCreate(uint64_t name) override {
        sounds.push_back(name);
        return name;
    }
    void SoundSetVolume(uint64_t, float volume) override { volumes.push_back(volume); }
};

// Runs the engine's own content classes against a recording renderer. The fixture's colour factory
// is removed for that, since a Recorder would otherwise take the place of the real colour content.
// A test that installs a renderer of its own must set m_render again before its local one goes out
// of scope.
class CinContents : public CinScenePlay {
protected:
    void SetUp() override {
        CinScenePlay::SetUp();
        ContentSetFactory(CONTENT_COLOR, nullptr);
        ContentSetRender(&m_render);
    }
    void TearDown() override {
        // The renderer is detached before the base shuts the context down.
        ContentSetRender(nullptr);
        CinScenePlay::TearDown();
    }
    RecordingRender m_render;
};

TEST_F(CinContents, TheFirstTrackOfATypeFillsItsSlotAndASoloHidesEveryOtherContentOfItsSequence) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_CAMERA);
    b.Group(0, 0x21, CONTENT_CAMERA, CONTENT_FLAG_SOLO);
    b.Group(0, 0x22, CONTENT_COLOR);
    b.Curve(22, {{0, 50, 0, 0}});
    b.Curve(22, {{0, 90, 0, 0}});  // a second track of the type is not read
    b.Sequence(0x11, 10);
    b.Group(1, 0x30, CONTENT_COLOR);  // another sequence's solo rule is its own
    CScene* scene = Load(b.Write(0x10));
    PlayFromLoad(scene);
    CSequence* sequence = scene->GetCurrentSequence();
    EXPECT_FLOAT_EQ(sequence->FindContent(0x22)->GetValue(22), 50.0f);
    // The solo flag on 0x21 disables its neighbours of every kind, the colour content as well as
    // the other camera. The value read above shows that a disabled content still holds its tracks.
    EXPECT_TRUE(sequence->FindContent(0x20)->IsDisabled());
    EXPECT_FALSE(sequence->FindContent(0x21)->IsDisabled());
    EXPECT_TRUE(sequence->FindContent(0x22)->IsDisabled());
    // The first camera would normally be a candidate, but it is disabled, so the camera manager
    // has the solo one as current.
    EXPECT_EQ(sequence->GetCameraMgr()->GetCurrent(), sequence->FindContent(0x21));
    EXPECT_FALSE(scene->FindSequence(0x11)->FindContent(0x30)->IsDisabled());
    scene->Release();
}

TEST_F(CinContents, ASeekIntoAnAnimationKeyAtSpeedTwoStartsItTwiceAsFarIn) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_MODEL);
    b.Property(38, 0x3D0);
    CinTriggerKeyData key = Key(1.0f, 0x77);
    // Setting flags1 to 1 makes the key's value1 count as the blend time. The key at 0 does not
    // set it and gets the default of 0.25.
    key.flags1 = 1, key.value1 = 0.5f;  // its own blend time
    b.Trigger(3, {Key(0, 0x76), key});
    b.Curve(2, {{0, 2, 0, 0}});
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    // Starting the scene has already played the key at 0, so the list is cleared to leave only
    // what the seek causes.
    m_render.plays.clear();
    scene->GetCurrentSequence()->Seek(3.0f);
    ASSERT_EQ(m_render.plays.size(), 1u);
    EXPECT_EQ(m_render.plays[0].name, 0x77u);
    EXPECT_FLOAT_EQ(m_render.plays[0].blend, 0.5f);
    // The seek lands 2 seconds past the key at 1.0, and at speed 2 the animation has run 4 seconds
    // by then. The second seek lands 0.5 past the key at 0 and gives 1.0 in the same way.
    EXPECT_NEAR(m_render.plays[0].offset, 4.0f, 1e-4f);
    Frame(0);
    scene->GetCurrentSequence()->Seek(0.5f);  // the first key at the default blend
    ASSERT_EQ(m_render.plays.size(), 2u);
    EXPECT_EQ(m_render.plays[1].name, 0x76u);
    EXPECT_FLOAT_EQ(m_render.plays[1].blend, 0.25f);
    EXPECT_NEAR(m_render.plays[1].offset, 1.0f, 1e-4f);
    scene->Release();
}

TEST_F(CinContents, ShadowResolutionIndicesReadTheTableAndIndicesPastItReadItsLastEntry) {
    struct Case {
        bool present;
        uint64_t index;
        uint32_t size;
    };
    // The table reads 512, 1024, 2048. Index 2 is its last entry, and 3, 4 and a 40-bit value all
    // give 2048 too. A model without the property gets the same 512 as index 0.
    const Case cases[] = {{false, 0, 512},  {true, 0, 512},  {true, 1, 1024},          {true, 2, 2048},
                          {true, 3, 2048},  {true, 4, 2048}, {true, 0xFFFFFFFFFF, 2048}};
    for (const Case& c : cases) {
        SceneBuilder b;
        b.Sequence(0x10, 10);
        b.Group(0, 0x40, CONTENT_DIRECTIONAL_LIGHT);
        b.Group(0, 0x20, CONTENT_MODEL);
        b.Property(38, 0x3D0);
        b.Property(8, 0x40);  // slot 0's light casts the shadow
        b.Property(46, 1);
        if (c.present)
            b.Property(49, c.index);
        CScene* scene = Load(b.Write());
        PlayFromLoad(scene);
        Frame(100);
        m_render.batches.clear();
        CinemaContextGet()->Render(1);
        ASSERT_EQ(m_render.batches.size(), 1u) << c.index;
        EXPECT_TRUE(m_render.batches[0].shadow.on);
        EXPECT_EQ(m_render.batches[0].shadow.resolution, c.size) << c.index;
        // A released scene that still plays would go on drawing, and the next case expects exactly
        // one batch. Stopping and running a frame first ends it.
        scene->Stop();
        Frame(0);
        scene->Release();
    }
}

TEST_F(CinContents, AVideoSeeksPastItsHiddenSpansAndAVideoThatDoesNotOpenLetsTheSequencePlayOn) {
    const CinFlagKeyData closed[] = {{0, 1}, {2, 0}, {5, 1}};
    const CinFlagKeyData open[] = {{0, 1}, {2, 0}};
    CinTrackData track = {};
    track.type = 0;
    track.flagKey = const_cast<CinFlagKeyData*>(closed);
    track.flagKeyCount = 3;
    // The result is a negative correction to add to the time. At 7 the span from 2 to 5 has been
    // hidden for 3 seconds, so it is -3 and the video stands at 4. At 3 only one second of the
    // span has passed, giving -1 and a position of 2, where the video froze.
    EXPECT_FLOAT_EQ(7 + VideoHeldTime(&track, 7), 4.0f);
    EXPECT_FLOAT_EQ(3 + VideoHeldTime(&track, 3), 2.0f);  // inside the span
    track.flagKey = const_cast<CinFlagKeyData*>(open);
    track.flagKeyCount = 2;
    // Without a closing key the span is still running at 7, so 5 seconds are taken off and the
    // video stays at 2. A missing track takes off nothing.
    EXPECT_FLOAT_EQ(7 + VideoHeldTime(&track, 7), 2.0f);  // an open span runs to the time
    EXPECT_FLOAT_EQ(VideoHeldTime(nullptr, 7), 0.0f);

    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_VIDEO);
    b.Property(68, 0, u"cinema/intro.video");
    b.Flags(0, {{0, 1}, {2, 0}, {5, 1}});
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    auto* video = static_cast<CVideoContent*>(scene->GetCurrentSequence()->FindContent(0x20));
    EXPECT_FALSE(video->HasVideo());
    scene->GetCurrentSequence()->Seek(7);
    // The sequence's clock does not wait for a video that failed to open: it goes from 7 to 7.25,
    // and the three passes draw no quad for it.
    Frame(250);
    for (unsigned pass = 0; pass < 3; ++pass)
        CinemaContextGet()->Render(pass);
    EXPECT_EQ(m_render.quads, 0u);
    EXPECT_EQ(scene->GetState(), static_cast<uint32_t>(SCENE_STATE_PLAYING));
    EXPECT_NEAR(scene->GetTime(), 7.25, 1e-3);
    scene->Release();
}

TEST_F(CinContents, ControlKeysPlayInsertPauseAndStopSequences) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_CONTROL);
    // In the third argument, 2 inserts the named sequence, 5 stops it and 3 is a marker. For an
    // insertion flags2 says where it goes in the active list, with the same values PlaySequence
    // takes.
    CinTriggerKeyData insert = Key(0.1f, 0x11, 2);
    insert.flags2 = PLAY_BEFORE_CURRENT;
    CinTriggerKeyData stop = Key(0.3f, 0x11, 5);
    b.Trigger(34, {insert, stop, Key(0.5f, 0, 3)});
    b.Sequence(0x11, 10);
    CScene* scene = Load(b.Write(0x10));
    PlayFromLoad(scene, 0);
    CSequence* current = scene->GetCurrentSequence();
    CSequence* other = scene->FindSequence(0x11);
    Frame(200);  // [0, 0.2): the insertion
    EXPECT_TRUE(other->IsRunning());
    EXPECT_EQ(scene->GetActiveList().Head(), other);
    // The inserted sequence stands directly before the current one, and the scene's current
    // sequence does not change.
    EXPECT_EQ(scene->GetActiveList().Next(other), current);
    EXPECT_EQ(scene->GetCurrentSequence(), current);
    Frame(200);  // [0.2, 0.4): the other one stops
    EXPECT_FALSE(other->IsRunning());
    Frame(200);  // [0.4, 0.6): a marker pauses its own sequence
    EXPECT_FALSE(current->IsRunning());
    // Taken after the pause so that the next frame can show the time standing still, whatever
    // point the pause left it at.
    const double paused = current->GetTime();
    Frame(200);
    EXPECT_DOUBLE_EQ(current->GetTime(), paused);
    scene->Release();
}

TEST_F(CinContents, TextKeysLayOutAtTheirClampedSizeAndASoundWithoutAnEventStaysSilent) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Text(0x900, u"Hold the line.");
    b.Group(0, 0x20, CONTENT_TEXT);
    // The frames end at 0.1, 0.35 and 0.6, so each one passes exactly one of the keys at 0, 0.3
    // and 0.55.
    CinTriggerKeyData big = Key(0, 0x900), small = Key(0.3f, 0x900), missing = Key(0.55f, 0x901);
    small.value1 = 0.05f;
    b.Trigger(40, {big, small, missing});
    b.Group(0, 0x30, CONTENT_SOUND);  // no event name
    b.Curve(50, {{0, 0.5f, 0, 0}});
    b.Group(0, 0x31, CONTENT_SOUND);
    b.Property(69, 0x5D);
    b.Curve(50, {{0, 0.25f, 0, 0}, {1, 0.75f, 0, 0}});
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    auto* text = static_cast<CTextContent*>(scene->GetCurrentSequence()->FindContent(0x20));
    Frame(100);
    EXPECT_FLOAT_EQ(text->GetSize(), 0.9f);
    ASSERT_EQ(text->GetLines().Count(), 1u);
    EXPECT_EQ(std::u16string(text->GetLines()[0]), u"Hold the line.");
    CinemaContextGet()->Render(1);
    EXPECT_EQ(m_render.lines, 1u);
    Frame(250);
    // The key asked for 0.05 and was raised to the lower limit of 0.1.
    EXPECT_FLOAT_EQ(text->GetSize(), 0.1f);
    Frame(250);  // a text the scene lacks leaves the content empty
    EXPECT_EQ(text->GetLines().Count(), 0u);
    // Two sound contents exist but only the one with an event name creates a sound; the other
    // keeps its volume track without ever reaching the renderer.
    EXPECT_EQ(m_render.sounds, std::vector<uint64_t>{0x5D});
    ASSERT_FALSE(m_render.volumes.empty());
    // The last frame ends at 0.6. The eased curve gives 0.25 + 0.5 * 0.648 = 0.574 there, and the
    // expected 0.6 with its tolerance of 0.05 takes that in, while the value one frame earlier,
    // about 0.39, would fail.
    EXPECT_NEAR(m_render.volumes.back(), 0.25f + 0.5f * 0.7f, 0.05f);
    scene->Release();
}

struct PlacingRender final : IContentRender {
    int model = 0;
    ModelPlacement placement = {};
    void* ModelLoad(const char16_t*, uint64_t, uint32_t) override { return &model; }
    // Keeps the latest placement only, so a test has to read it before another model is placed.
    void ModelPlace(void*, const ModelPlacement& p) override { placement = p; }
};

TEST_F(CinContents, ScriptOffsetsMoveAModelByItsPositionModeAndAScriptLightCastsItsShadow) {
    PlacingRender render;
    ContentSetRender(&render);
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x40, CONTENT_DIRECTIONAL_LIGHT);
    b.Curve(29, {{0, 90, 0, 0}});  // yaw 90: the light shines along x
    b.Group(0, 0x20, CONTENT_MODEL);
    b.Property(38, 0x3D0);
    b.Property(46, 1);
    b.Property(56, 1);  // the script's offset adds to the tracks
    b.Curve(24, {{0, 100, 0, 0}});
    b.Curve(25, {{0, 200, 0, 0}});
    std::vector<uint8_t> code;
    // Arguments go on the stack last to first, so z is pushed first, then y and x, and the
    // content's name on top.
    for (float v : {3.0f, 2.0f, 1.0f})  // z, y, x
        PushFloat(&code, v);
    PushToken(&code, 0x20);
    code.insert(code.end(), {SOP_CALL, SCRIPT_SET_POSITION_OFFSET, 0});
    PushFloat(&code, 0);
    PushToken(&code, 0x40);
    PushToken(&code, 0x20);
    code.insert(code.end(), {SOP_CALL, SCRIPT_SET_MODEL_LIGHT, 0, SOP_END});
    b.Script(0x501, code);
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    EXPECT_TRUE(scene->RunScript(0x501, 0x10));
    Frame(100);
    CinemaContextGet()->Render(1);
    // The offsets are added to what the tracks give: 100 + 1, 200 + 2, and 0 + 3 for z, which has
    // no track.
    EXPECT_FLOAT_EQ(render.placement.position.x, 101);
    EXPECT_FLOAT_EQ(render.placement.position.y, 202);
    EXPECT_FLOAT_EQ(render.placement.position.z, 3);
    ContentSetRender(&m_render);
    // Drawn again by the other renderer without a new frame. The model's handle came from the
    // first one, which works because RecordingRender does not look into handles.
    CinemaContextGet()->Render(1);
    ASSERT_EQ(m_render.batches.size(), 1u);
    EXPECT_TRUE(m_render.batches[0].shadow.on);  // slot 0 named by the script
    scene->Release();
}

// Writes each call down as text, so a single comparison checks the calls, their order and their
// arguments.
struct MusicRender final : IContentRender {
    std::vector<std::string> calls;
    bool paused = false;
    uint64_t MusicCreate(const char16_t*) override {
        calls.push_back("create");
        return 7;
    }
    void MusicPlay(uint64_t) override { calls.push_back("play"); }
    void MusicPause(uint64_t, bool p) override {
        paused = p;
        calls.push_back(p ? "pause" : "resume");
    }
    // Reports what the last MusicPause set. The content relies on this answer to tell a paused
    // stream, which it resumes, from one it has to play.
    bool MusicIsPaused(uint64_t) override { return paused; }
    void MusicSetParameter(uint64_t, uint64_t name, float value, uint32_t flags) override {
        calls.push_back("param " + std::to_string(name) + " " + std::to_string(value) + " " + std::to_string(flags));
    }
    void MusicRelease(uint64_t) override { calls.push_back("release"); }
};

TEST_F(CinContents, MusicIsMadeOnceResumedWhenPausedAndTakesItsParameterKeys) {
    MusicRender render;
    ContentSetRender(&render);
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_MUSIC);
    b.Property(5, 0, u"music/theme.stream");
    CinTriggerKeyData key = Key(0.1f, 12);
    key.value1 = 0.5f;
    b.Trigger(4, {key});
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    Frame(200);
    CSequence* sequence = scene->GetCurrentSequence();
    sequence->Pause();
    sequence->Start(0);  // continues the paused stream
    sequence->Stop();
    // Start(0) after the pause gives one "resume" and no second "create" or "play". The parameter
    // line holds the key's name 12, its value with the six decimals of std::to_string, and the
    // flags 1.
    EXPECT_EQ(render.calls, (std::vector<std::string>{"create", "play", "param 12 0.500000 1", "pause", "resume",
                                                       "release"}));
    scene->Release();
    ContentSetRender(&m_render);
}

TEST_F(CinContents, AGlobalPostProcessingContentOfAnotherSequenceWinsOverTheCurrentOnes) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_POST_PROCESS);
    // The current sequence's mode is off and the global one's is on, so the screen's single flag
    // tells which of the two contents was used.
    b.Flags(10, {{0, 0}});
    b.Sequence(0x11, 10);
    b.Group(1, 0x30, CONTENT_POST_PROCESS);
    b.Property(54, 1);
    b.Flags(10, {{0, 1}});
    CScene* scene = Load(b.Write(0x10));
    PlayFromLoad(scene);
    CScreen* screen = CinemaContextGet()->GetScreen();
    Frame(100);
    // The global content is not playing yet, and the current one is passed
    // over while it exists.
    EXPECT_FALSE(screen->IsPostProcessActive());
    ASSERT_TRUE(scene->PlaySequence(0x11, PLAY_BEFORE_CURRENT, false));
    Frame(100);  // the current sequence's content runs last and is passed over
    EXPECT_TRUE(screen->IsPostProcessActive());
    scene->Release();
}

TEST_F(CinContents, AModelsColourConstantsComeFromTheColourContentsItNamesAndNoOtherKind) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x50, CONTENT_COLOR);
    b.Curve(7, {{0, 255, 0, 0}});
    b.Curve(8, {{0, 0, 0, 0}});
    b.Curve(9, {{0, 51, 0, 0}});
    b.Curve(15, {{0, 50, 0, 0}});
    b.Curve(16, {{0, 30, 0, 0}});
    b.Group(0, 0x51, CONTENT_DIRECTIONAL_LIGHT);
    b.Group(0, 0x20, CONTENT_MODEL);
    b.Property(38, 0x3D0);
    b.Property(28, 5);
    b.Property(30, 0x50);
    b.Property(29, 6);
    b.Property(31, 0x51);  // a light is not a colour
    CScene* scene = Load(b.Write());
    PlayFromLoad(scene);
    Frame(100);
    CinemaContextGet()->Render(1);
    ASSERT_EQ(m_render.constants.size(), 1u);
    EXPECT_EQ(m_render.constants[0].first, 5u);
    const std::vector<float>& value = m_render.constants[0].second;
    // Track 9 is 51 of 255, or 0.2, and the 50 percent of track 15 halves it to 0.1. Track 7 is
    // full and gives 0.5 in the third place. Track 16 goes into the fourth place as it is,
    // unscaled.
    EXPECT_FLOAT_EQ(value[0], 0.1f);  // track 9 first
    EXPECT_FLOAT_EQ(value[1], 0);
    EXPECT_FLOAT_EQ(value[2], 0.5f);
    EXPECT_FLOAT_EQ(value[3], 30);
    scene->Release();
}

}  // namespace

TEST_F(CinContents, ARunOfModelsOfOneLookDrawsAsOneBatchAtItsLastModel) {
    // Drawn from the last content to the first: C, B, A.
    struct Case {
        const char* what;
        bool bEndsRun;     // property 16 on B
        float aOpacity;    // track 22 of A
        bool aLit;         // A names a key light
        std::vector<unsigned> sizes;
    };
    // The run is built in drawing order, C then B then A. In the second case B closes it, leaving
    // C and B as 2 and A as 1. In the other two it is A that differs from the run and starts a new
    // one, which gives the same sizes. The three file names differ in every case, so the file is
    // not part of the look.
    const Case cases[] = {{"one look", false, 100, false, {3}},
                          {"B ends the run", true, 100, false, {2, 1}},
                          {"A is fainter", false, 50, false, {2, 1}},
                          {"A has named lights", false, 100, true, {2, 1}}};
    for (const Case& c : cases) {
        SceneBuilder b;
        b.Sequence(0x10, 10);
        b.Group(0, 0x2A, CONTENT_MODEL);
        b.Property(38, 0, u"cinema/a.tmdl2");
        b.Curve(22, {{0, c.aOpacity, 0, 0}});
        if (c.aLit)
            b.Property(6, 0x99);
        b.Group(0, 0x2B, CONTENT_MODEL);
        b.Property(38, 0, u"cinema/b.tmdl2");
        if (c.bEndsRun)
            b.Property(16, 1);
        b.Group(0, 0x2C, CONTENT_MODEL);
        b.Property(38, 0, u"cinema/c.tmdl2");
        CScene* scene = Load(b.Write());
        PlayFromLoad(scene);
        Frame(100);
        m_render.batchSizes.clear();
        CinemaContextGet()->Render(1);
        EXPECT_EQ(m_render.batchSizes, c.sizes) << c.what;
        // A released scene would play on to its end.
        scene->Stop();
        Frame(0);
        scene->Release();
    }
}

TEST_F(CinContents, AHighlightedModelBlinksBlackThenWhiteAndAHighlightedGroupKeepsBlinking) {
    for (const uint32_t flags : {0u, uint32_t{CONTENT_FLAG_HIGHLIGHTED}}) {
        SceneBuilder b;
        b.Sequence(0x10, 10);
        b.Group(0, 0x2A, CONTENT_MODEL, flags);
        b.Property(38, 0, u"cinema/a.tmdl2");
        b.Property(36, 7);
        CScene* scene = Load(b.Write());
        PlayFromLoad(scene);
        scene->GetCurrentSequence()->FindContent(0x2A)->Highlight();
        // The tint each frame: set 1 with the blink's colour at half, or
        // the model's own set 7 once the blink is over.
        std::vector<std::pair<uint32_t, float>> seen;
        for (const uint32_t ms : {0u, 100u, 100u, 150u}) {
            // The fake clock and the frame advance by the same amount, giving running times of 0,
            // 100, 200 and 350 ms at the four renders.
            CFakeClock::AdvanceMs(ms);
            Frame(ms);
            m_render.tints.clear();
            CinemaContextGet()->Render(1);
            ASSERT_EQ(m_render.tints.size(), 1u);
            seen.push_back({m_render.tints[0].set, m_render.tints[0].rgba[0]});
            if (m_render.tints[0].set == 1) {
                EXPECT_EQ(m_render.tints[0].rgba[3], 0.5f);
            }
        }
        // At 0 ms black, 100 ms black, 200 ms white, 350 ms off or (kept
        // blinking) black again.
        const std::vector<std::pair<uint32_t, float>> once = {{1, 0.0f}, {1, 0.0f}, {1, 1.0f}, {7, 1.0f}};
        const std::vector<std::pair<uint32_t, float>> kept = {{1, 0.0f}, {1, 0.0f}, {1, 1.0f}, {1, 0.0f}};
        EXPECT_EQ(seen, flags ? kept : once) << flags;
        // A released scene would play on to its end.
        scene->Stop();
        Frame(0);
        scene->Release();
    }
}

TEST_F(CinContents, TheFirstPassBindsTheEnvironmentMapAndUnbindsItOnceAPostProcessingLayerDrew) {
    for (const bool post : {false, true}) {
        SceneBuilder b;
        b.Sequence(0x10, 10);
        b.sequences[0].environmentMap = u"cinema/sky.tex";
        if (post)
            b.Group(0, 0x2A, CONTENT_POST_PROCESS);
        // The filter comes after the post-processing content in the sequence and is therefore
        // drawn before it, while the map is still bound.
        b.Group(0, 0x2B, CONTENT_COLOR_FILTER);
        CScene* scene = Load(b.Write());
        PlayFromLoad(scene);
        m_render.environmentMaps.clear();
        CinemaContextGet()->Render(0);
        const std::vector<std::u16string> bound = {u"cinema/sky.tex"};
        const std::vector<std::u16string> boundThenFreed = {u"cinema/sky.tex", u""};
        EXPECT_EQ(m_render.environmentMaps, post ? boundThenFreed : bound) << post;
        m_render.environmentMaps.clear();
        CinemaContextGet()->Render(1);
        EXPECT_TRUE(m_render.environmentMaps.empty());
        // A released scene would play on to its end.
        scene->Stop();
        Frame(0);
        scene->Release();
    }
}

TEST_F(CinContents, ThePostProcessingContentFadesAsItsModeChangesAndUndoesWhatItChangedWhenItGoes) {
    for (const bool reset : {true, false}) {
        // Empties the records of the previous round. The object keeps its address, so the pointer
        // given to ContentSetRender stays good.
        m_render = RecordingRender{};
        CinemaContextGet()->SetPostProcessReset(reset);
        SceneBuilder b;
        b.Sequence(0x10, 10);
        b.Group(0, 0x2A, CONTENT_POST_PROCESS);
        b.Flags(10, {{0, 0}, {0.25f, 1}, {0.5f, 0}});
        b.Curve(53, {{0, 2, 0, 0}});
        CScene* scene = Load(b.Write());
        PlayFromLoad(scene);
        // The frames end at 0.1, 0.3 and 0.55, the last one capped at a quarter second. They fall
        // between the keys of track 10 at 0.25 and 0.5, so each frame sees one change of mode.
        for (const uint32_t ms : {100u, 200u, 300u})
            Frame(ms);
        CinemaContextGet()->Render(0);
        scene->Stop();
        Frame(0);
        scene->Release();
        Frame(0);
        // Out while the mode is off, in when it comes on, out again, and in
        // once the content goes; a screen that leaves post-processing alone
        // changes none of it.
        const std::vector<bool> fades = {false, true, false, true};
        EXPECT_EQ(m_render.fades, reset ? fades : std::vector<bool>{}) << reset;
        EXPECT_EQ(m_render.blockResets, reset ? 2u : 0u) << "at the start and the end";
        EXPECT_EQ(m_render.frameConstants, 1u);
        // The effect level (track 53) turns its flag on every frame; the
        // cinematic clears its set of flags; the content clears the one
        // feature it found on when it goes.
        EXPECT_FALSE(m_render.setFlags.empty());
        for (uint32_t bits : m_render.setFlags)
            EXPECT_EQ(bits, 8u);
        // The flag work is the same whether or not the reset is on; only the fades and the block
        // resets depend on it. The 4 is cleared once, as the last thing, and it is the feature
        // RecordingRender reported as on.
        ASSERT_FALSE(m_render.clearedFlags.empty());
        EXPECT_EQ(m_render.clearedFlags.front(), 2180u);
        EXPECT_EQ(m_render.clearedFlags.back(), 4u);
        EXPECT_EQ(std::count(m_render.clearedFlags.begin(), m_render.clearedFlags.end(), 4u), 1);
    }
    CinemaContextGet()->SetPostProcessReset(true);
}

namespace {

// A host that stages a model of its own as the one actor it knows and
// builds no character.
struct ActorHost final : ISceneNotify {
    uint64_t actor = 0;
    void* model = nullptr;
    float scale = 1;
    unsigned built = 0;
    // Answers for one name and only while it has a model. In the other cases the outputs stay
    // untouched and false sends the content on to BuildCharacterModel.
    bool QueryActorModel(CScene*, uint64_t name, void** out, float* s) override {
        if (name != actor || !model)
            return false;
        *out = model;
        *s = scale;
        return true;
    }
    void* BuildCharacterModel(CScene*, uint64_t, const uint8_t*, uint64_t, uint64_t, uint64_t,
                              uint32_t* flags) override {
        // Counting the calls shows when a content fell back to building. The null result leaves
        // that content without a model.
        ++built;
        *flags = 0;
        return nullptr;
    }
};

TEST_F(CinContents, TheHostsActorModelStandsAtItsScaleAndACommandOrItsWithdrawalAsksAgain) {
    PlacingRender render;
    ContentSetRender(&render);
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_MODEL);
    b.Property(52, 0xAC7);  // the actor
    b.Curve(30, {{0, 2, 0, 0}});
    std::vector<uint8_t> code;
    PushToken(&code, 0x20);
    code.insert(code.end(), {SOP_CALL, SCRIPT_RELOAD_MODEL, 0, SOP_END});
    // A command finds its script by name: SendCommand with the same token runs this one, and a
    // token without a script returns false.
    b.Script(Token64("QueryModel").Bits(), code);
    int first = 0, second = 0;
    ActorHost host;
    host.actor = 0xAC7;
    host.model = &first;
    host.scale = 1.5f;
    CScene* scene = Load(b.Write(), &host);
    PlayFromLoad(scene);
    const auto* content = dynamic_cast<const CModel*>(scene->GetCurrentSequence()->FindContent(0x20));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetModel(), &first);
    EXPECT_FLOAT_EQ(render.placement.scale, 3.0f) << "the track's scale times the host's";
    EXPECT_EQ(host.built, 0u);

    EXPECT_FALSE(scene->SendCommand(Token64("NoSuchThing").Bits(), 0)) << "a command the scene has no script for";
    host.model = &second;
    // The command's second value is stored in the variable CIN_COMMAND_ARGUMENT, where the script
    // could read it. The new model is in place after the next frame.
    EXPECT_TRUE(scene->SendCommand(Token64("QueryModel").Bits(), 0x77));
    uint64_t argument = 0;
    scene->GetVariableToken(CIN_COMMAND_ARGUMENT, &argument);
    EXPECT_EQ(argument, 0x77u);
    Frame(100);
    EXPECT_EQ(content->GetModel(), &second);

    // The host withdraws a model before it lets it go; one the content does
    // not show changes nothing. Unanswered, the content builds the character.
    host.model = nullptr;
    scene->ForgetActorModel(&first);
    EXPECT_EQ(content->GetModel(), &second);
    scene->ForgetActorModel(&second);
    // The content drops the model within the call, before any frame, so the host may free it right
    // after. The following frame asks, gets no answer and builds once.
    EXPECT_EQ(content->GetModel(), nullptr);
    Frame(100);
    EXPECT_EQ(content->GetModel(), nullptr);
    EXPECT_EQ(host.built, 1u);
    scene->Release();
    ContentSetRender(&m_render);
}

TEST_F(CinContents, AnActorRequeriedAsksItsHostAgainWhenItShowedNothingOrAnotherModel) {
    PlacingRender render;
    ContentSetRender(&render);
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x20, CONTENT_MODEL);
    b.Property(52, 0xAC7);
    b.Group(0, 0x21, CONTENT_MODEL);
    b.Property(52, 0xAC8);  // another actor
    ActorHost host;
    host.actor = 0xAC7;
    CScene* scene = Load(b.Write(), &host);
    PlayFromLoad(scene);
    const auto* content = dynamic_cast<const CModel*>(scene->GetCurrentSequence()->FindContent(0x20));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetModel(), nullptr) << "no model yet: it shows nothing";
    int first = 0, second = 0;
    host.model = &first;
    Frame(100);
    EXPECT_EQ(content->GetModel(), nullptr) << "an empty actor does not ask by itself";
    // Both actors have fallen back to building by now. If the count stays the same across the
    // requery, the content of the other actor was left alone.
    const unsigned built = host.built;
    scene->RequeryActor(0xAC7);
    Frame(100);
    EXPECT_EQ(content->GetModel(), &first);
    EXPECT_EQ(host.built, built) << "the other actor did not ask again";
    host.model = &second;
    // The second requery meets an actor that already shows a model, and it still asks and takes
    // the new one.
    scene->RequeryActor(0xAC7);
    Frame(100);
    EXPECT_EQ(content->GetModel(), &second);
    scene->Release();
    ContentSetRender(&m_render);
}

// A renderer that makes numbered voices and keeps what happens to them.
struct VoiceRender final : IContentRender {
    struct Made {
        uint32_t voiceId, preferredId;
        uint64_t speaker;
    };
    std::vector<Made> made;
    std::vector<uint64_t> started, released;
    std::vector<std::pair<uint64_t, bool>> pauses;
    // Lets a test hold back the moment at which a voice counts as loaded.
    bool loaded = true;
    int model = 0;
    void* ModelLoad(const char16_t*, uint64_t, uint32_t) override { return &model; }
    uint64_t VoiceCreate(uint32_t voiceId, uint32_t preferredId, uint64_t speaker) override {
        made.push_back({voiceId, preferredId, speaker});
        // Handles are the running count 1, 2, 3, so they are never 0, the value a content reports
        // when it has no voice.
        return made.size();
    }
    bool VoiceIsLoaded(uint64_t) override { return loaded; }
    void VoiceStart(uint64_t voice) override { started.push_back(voice); }
    void VoicePause(uint64_t voice, bool paused) override { pauses.push_back({voice, paused}); }
    void VoiceRelease(uint64_t voice) override { released.push_back(voice); }
};

// A host whose texts' voices are lines 500 on, in the order it is asked.
struct VoiceHost final : ISceneNotify {
    int provides = 0;
    std::vector<std::pair<uint32_t, uint64_t>> resourceAsks;  // index, speaker
    std::vector<uint32_t> textAsks;
    int ProvidesTexts(CScene*) override { return provides; }
    uint32_t GetTextId(CScene*, uint64_t name) override { return name == 0x900 ? 41 : 0; }
    // Voice numbers count up from 501 by the number of text requests. Requests by resource have a
    // count of their own, so each list shows by which way the content asked.
    bool GetTextVoice(CScene*, uint32_t textId, SceneVoice* out) override {
        textAsks.push_back(textId);
        *out = {static_cast<uint32_t>(500 + textAsks.size()), 0, 0};
        return true;
    }
    bool GetResourceVoice(CScene*, uint32_t index, uint64_t speaker, SceneVoice* out) override {
        resourceAsks.push_back({index, speaker});
        *out = {static_cast<uint32_t>(500 + resourceAsks.size()), 77, speaker};
        return true;
    }
};

// A text key asks the host for its text's voice: by the resource's index
// and the speaker model's identity, or (the host providing the texts) by
// the host's text id. Without a speaker the voice starts at once; the
// speaker model starts it once the voice is loaded. A new key lets the last
// voice go; pausing the sequence pauses it, a sequence paused part-way lays
// a key out without a voice, and the script's StopVoice lets it go.
TEST_F(CinContents, ATextKeySpeaksTheHostsVoiceAtOnceOrThroughItsSpeakerModel) {
    VoiceRender render;
    ContentSetRender(&render);
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Text(0x900, u"Hold the line.");
    b.texts.back().index = 7;
    b.Group(0, 0x20, CONTENT_MODEL);
    b.Property(38, 0x3D0);
    b.Property(52, 0xAC7);  // the speaker's identity
    b.Group(0, 0x21, CONTENT_TEXT);
    b.Property(50, 0x20);
    b.Trigger(40, {Key(0, 0x900), Key(2, 0x900)});
    b.Group(0, 0x22, CONTENT_TEXT);  // no speaker
    b.Trigger(40, {Key(0, 0x900)});
    std::vector<uint8_t> code;
    PushToken(&code, 0x22);
    code.insert(code.end(), {SOP_CALL, SCRIPT_STOP_VOICE, 0, SOP_END});
    b.Script(Token64("Hush").Bits(), code);
    const std::vector<uint8_t> image = b.Write();

    VoiceHost host;
    // Set before the load, so the voices are made while none of them is loaded.
    render.loaded = false;
    CScene* scene = Load(image, &host);
    PlayFromLoad(scene);
    Frame(100);
    CSequence* sequence = scene->GetCurrentSequence();
    const auto* model = static_cast<const CModel*>(sequence->FindContent(0x20));
    const auto* spoken = static_cast<const CTextContent*>(sequence->FindContent(0x21));
    const auto* plain = static_cast<const CTextContent*>(sequence->FindContent(0x22));
    ASSERT_EQ(render.made.size(), 2u);
    EXPECT_EQ(host.resourceAsks, (std::vector<std::pair<uint32_t, uint64_t>>{{7, 0xAC7}, {7, 0}}));
    EXPECT_TRUE(host.textAsks.empty());
    EXPECT_EQ(render.made[0].voiceId, 501u);
    EXPECT_EQ(render.made[0].preferredId, 77u);
    EXPECT_EQ(render.made[0].speaker, 0xAC7u);
    EXPECT_EQ(model->GetVoice(), spoken->GetVoice());
    // Voice 2, which has no speaker, starts although the renderer says it is not loaded. Voice 1
    // belongs to the model, which waits for VoiceIsLoaded and starts it in the frame after the
    // flag turns.
    EXPECT_EQ(render.started, std::vector<uint64_t>{plain->GetVoice()}) << "the speaker waits for its voice's line";
    render.loaded = true;
    Frame(100);
    EXPECT_EQ(render.started, (std::vector<uint64_t>{plain->GetVoice(), spoken->GetVoice()}));

    // The second key: the first voice goes, the speaker takes the new one.
    for (int i = 0; i < 20; ++i)
        Frame(100);
    ASSERT_EQ(render.made.size(), 3u);
    EXPECT_EQ(render.released, std::vector<uint64_t>{1});
    EXPECT_EQ(model->GetVoice(), 3u);
    EXPECT_TRUE(model->HasStartedVoice());
    sequence->Pause();
    EXPECT_EQ(render.pauses, (std::vector<std::pair<uint64_t, bool>>{{3, true}, {2, true}}));
    // Called directly because a paused sequence delivers no keys by itself. The text is laid out
    // and the old voice 3 is let go, but no new voice is made.
    const_cast<CTextContent*>(spoken)->Trigger(40, Key(2.2f, 0x900));
    EXPECT_EQ(render.made.size(), 3u) << "paused part-way: no voice";
    EXPECT_EQ(spoken->GetVoice(), 0u);
    EXPECT_EQ(model->GetVoice(), 0u);
    EXPECT_EQ(spoken->GetLines().Count(), 1u);
    EXPECT_TRUE(scene->RunScript(Token64("Hush").Bits(), 0x10));
    EXPECT_EQ(plain->GetVoice(), 0u);
    // Release order: 1 was replaced by the second key, 3 went with the key laid out during the
    // pause, and 2 was let go by the script.
    EXPECT_EQ(render.released, (std::vector<uint64_t>{1, 3, 2}));
    scene->Release();

    // A host that provides the texts is asked by its text id.
    VoiceHost provider;
    provider.provides = 1;
    // Handles follow the size of this list, so clearing it also makes the numbers start at 1 again
    // for the second scene.
    render.made.clear();
    scene = Load(image, &provider);
    PlayFromLoad(scene);
    Frame(100);
    // Both text contents use the text 0x900, so the host's id 41 is asked for twice, once for
    // each, and the resource way is not used at all.
    EXPECT_EQ(provider.textAsks, (std::vector<uint32_t>{41, 41}));
    EXPECT_TRUE(provider.resourceAsks.empty());
    EXPECT_EQ(render.made.size(), 2u);
    scene->Release();
    ContentSetRender(&m_render);
}

}  // namespace
