// The built-ins of audio scripts called from assembled bytecode: one table
// of cases per family, the values they leave on the machine's stack, and the
// script input that must change nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptFunctions.h"
#include "Engine/Audio/AuScriptValue.h"
#include "Services/Script/ScriptContext.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuScriptBuilder.h"

namespace {

using namespace Audio;
using AuTest::Code;

// Compares false with every number, so a range check written as "below 0 or above the end" lets it
// through; the index, key and time cases use it for that reason.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string FunctionsUtf8(const char16_t* text) {
    char out[256];
    StrConvertWideToUtf8(out, text, sizeof(out));
    return out;
}

// Lives inside the fixture, so AddRef and Release do nothing, and it has to outlast the script
// that points to it. The distance is a plain field that a test may change between two queries.
class FunctionsEmitter final : public IAuScriptEmitter {
public:
    void AddRef() override {}
    void Release() override {}
    bool IsActive() override { return true; }
    float GetOcclusion(Token64) override { return 0.0f; }
    float GetDistance(Token64) override { return distance; }
    AuVec3 GetPosition(Token64) override { return position; }
    float GetFocus() override { return 1.0f; }
    bool IsImportant() override { return false; }
    void AddSound() override {}
    void RemoveSound() override {}
    float distance = 20.0f;
    AuVec3 position{0.0f, 0.0f, 5.0f};
};

// What a run leaves on the stack, top first: a number, a token or a handle.
struct RunOut {
    // Tells which of the fields below was filled; the others keep 0 or TOKEN64_INVALID.
    uint32_t type;
    float number;
    Token64 token;
    int32_t handle;
};

// Each test assembles a few instructions, runs them on the context's machine with m_script as the
// calling script, and checks what stays on the stack or what changed in the script.
class AuScriptFunctionsTest : public testing::Test {
protected:
    void SetUp() override {
        m_clock.Start();
        ContextGet().m_running.store(true, std::memory_order_release);
        AudioCacheStartup();
        DuckerInitialize();
        AuTest::ScriptBuilder b;
        // The two sound files are never put into m_assets: the tests ask whether the metasound
        // exists and how many files it has, but do not play it.
        b.MetaSound(Token64("bell"), Token64("steps"), {u"Sound\\a.snd", u"Sound\\b.snd"});
        // The last field is the kind: 0 for a marker fired at its time, 1 for a state that holds
        // while it keeps being seen.
        b.TriggerKey(Token64("walk"), {TriggerMarkerData{Token64("step"), TOKEN64_INVALID, 0.0f, 0},
                                       TriggerMarkerData{Token64("mid"), TOKEN64_INVALID, 0.5f, 0},
                                       TriggerMarkerData{Token64("hold"), TOKEN64_INVALID, 0.0f, 1}});
        m_assets.Put(u"Script\\f.amx", b.Write());
        m_script = AudioPlayScript(u"Script\\f.amx", &m_emitter, 0);
        m_clock.Frame(10);
        // The updates load the script and start it. Having no start handler and no sound to play,
        // it settles in INACTIVE, the state in which the tests use it.
        AuScriptsUpdate();
        AuScriptsUpdate();
        ASSERT_EQ(m_script->GetStatus(), SCRIPT_STATUS_INACTIVE) << ScriptReasonText(m_script->GetReason());
    }
    void TearDown() override {
        // Released before the shutdown calls, while the emitter it points to and the systems it
        // uses still exist.
        m_script->Release();
        AuScriptsShutdown();
        // Global arrays belong to no script, so releasing m_script does not remove those a test
        // has made.
        AuScriptGlobalScopeReset();
        DuckerShutdown();
        AudioCacheFlush();
        ContextGet().m_running.store(false, std::memory_order_release);
        m_clock.Stop();
    }
    // Runs the code for the script (or none) and takes what it left.
    std::vector<RunOut> Run(const Code& code, CScript* script) {
        CScriptContext* machine = AudioGetScriptMachine();
        const std::vector<uint8_t> bytes = code.Bytes();
        // An EXPECT, so that after a failed run the stack is still emptied and the next run does
        // not find old values.
        EXPECT_TRUE(machine->ScriptVmRun(bytes.data(), static_cast<unsigned>(bytes.size()), script))
            << FunctionsUtf8(machine->GetErrorText());
        std::vector<RunOut> out;
        // Empties the whole stack, so the size of the result also shows whether a built-in left
        // too much or too little.
        while (machine->GetStackBytes()) {
            RunOut o{machine->GetTopType(), 0.0f, TOKEN64_INVALID, 0};
            if (o.type == SCRIPT_TYPE_TOKEN)
                o.token = machine->PopToken();
            else if (o.type == SCRIPT_TYPE_INT)
                o.handle = machine->PopInt();
            else
                o.number = machine->PopFloat();
            out.push_back(o);
        }
        machine->Reset();
        return out;
    }
    std::vector<RunOut> Run(const Code& code) { return Run(code, m_script); }
    // Expects exactly one value but does not look at its type: a token or a handle reads as 0. Use
    // Run where the kind matters. With nothing on the stack it gives -999, which no case expects.
    float Number(const Code& code) {
        const std::vector<RunOut> out = Run(code);
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? -999.0f : out[0].number;
    }
    // Gives 0, the handle that stands for no object, when the result is missing or of another
    // type.
    int32_t Handle(const Code& code) {
        const std::vector<RunOut> out = Run(code);
        EXPECT_EQ(out.size(), 1u);
        return out.empty() || out[0].type != SCRIPT_TYPE_INT ? 0 : out[0].handle;
    }

    AuTest::FrameClock m_clock;
    AuTest::MemoryAssets m_assets;
    FunctionsEmitter m_emitter;
    // Holds the reference returned by AudioPlayScript until TearDown releases it.
    CScript* m_script = nullptr;
};

TEST_F(AuScriptFunctionsTest, TheTableHoldsEveryBuiltInOnce) {
    unsigned count = 0;
    const AuScriptFunction* table = AuScriptFunctionTable(&count);
    EXPECT_EQ(count, 142u);
    // Each name must lead back to its own position. Two entries of the same name would fail, as a
    // lookup can return only one of them.
    for (unsigned i = 0; i < count; ++i)
        EXPECT_EQ(AuScriptFunctionIndex(table[i].name), static_cast<int>(i)) << FunctionsUtf8(table[i].name);
    // Bytecode holds the index and not the name, so the first and last positions are pinned: an
    // entry inserted between them would shift the numbers of those after it.
    EXPECT_EQ(AuScriptFunctionIndex(u"PlayMetaSound"), 0);
    EXPECT_EQ(AuScriptFunctionIndex(u"PushValue"), 141);
}

// Arguments are pushed last one first: the built-in takes the first listed first.
TEST_F(AuScriptFunctionsTest, Math) {
    // Read the pushes from right to left: MathClamp gets 5, 0, 3, so 5 is held to the range 0 to 3
    // and gives 3. MathEquals gets its tolerance first: 1.0 and 1.05 differ by 0.05, within 0.1,
    // while 1.0 and 1.5 do not. In MathDbToRatio, -20 dB is 10^(-20/20) = 0.1.
    struct Case {
        Code code;
        float expected;
    } cases[] = {
        {Code().Float(0.0f).Call(u"MathRatioToDb"), -100.0f},
        {Code().Float(1.0f).Call(u"MathRatioToFreq"), 20000.0f},
        {Code().Float(0.0f).Call(u"MathRatioToFreq"), 0.0f},
        {Code().Float(-20.0f).Call(u"MathDbToRatio"), 0.1f},
        {Code().Float(12.0f).Call(u"MathPitchToRatio"), 2.0f},
        {Code().Float(2.0f).Call(u"MathRatioToPitch"), 12.0f},
        {Code().Float(3.0f).Float(0.0f).Float(5.0f).Call(u"MathClamp"), 3.0f},
        {Code().Float(3.0f).Float(0.0f).Float(-1.0f).Call(u"MathClamp"), 0.0f},
        {Code().Float(2.0f).Float(7.0f).Call(u"MathMax"), 7.0f},
        {Code().Float(2.0f).Float(7.0f).Call(u"MathMin"), 2.0f},
        {Code().Float(1.05f).Float(1.0f).Float(0.1f).Call(u"MathEquals"), 1.0f},
        {Code().Float(1.5f).Float(1.0f).Float(0.1f).Call(u"MathEquals"), 0.0f},
        {Code().Float(0.5f).Float(0.0f).Float(10.0f).Call(u"MathInterp"), 5.0f},
        {Code().Float(1.0f).Token(Token64("x")).Call(u"MathMax"), 0.0f},  // a token for a number: 0, both taken
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Number(c.code), c.expected, 1e-4f);
}

TEST_F(AuScriptFunctionsTest, KindTests) {
    // Made in a run of its own, because the cases need the handle's value while they are
    // assembled; the array stays alive between runs as it belongs to the script.
    const int32_t array = Handle(Code().Call(u"CreateScriptArray"));
    struct Case {
        Code code;
        float expected;
    } cases[] = {
        {Code().Float(3.0f).Call(u"IsNumber"), 1.0f},
        {Code().Token(Token64("a")).Call(u"IsNumber"), 0.0f},
        {Code().Float(3.0f).Call(u"IsInt"), 1.0f},
        {Code().Float(2.5f).Call(u"IsInt"), 0.0f},
        {Code().Float(2.5f).Call(u"IsFloat"), 1.0f},
        {Code().Token(Token64("a")).Call(u"IsToken"), 1.0f},
        {Code().Int(array).Call(u"IsArray"), 1.0f},
        {Code().Int(array).Call(u"IsTable"), 0.0f},
        {Code().Int(array + 0x10000).Call(u"IsArray"), 0.0f},  // a forged handle
        {Code().Float(5.0f).Call(u"GetTokenLength"), 0.0f},
        {Code().Token(Token64("bell")).Call(u"GetTokenLength"), 4.0f},
    };
    // Exact comparison is right here, as the answers are flags or whole lengths.
    for (const Case& c : cases)
        EXPECT_EQ(Number(c.code), c.expected);
}

TEST_F(AuScriptFunctionsTest, WrongKindsTakeTheirArgumentsAndDoNothing) {
    // An empty result shows that the wrong argument was taken off too; left there, it would become
    // an argument of the next call.
    EXPECT_TRUE(Run(Code().Float(1.0f).Call(u"PlayMetaSound")).empty());
    EXPECT_EQ(m_script->GetPlayingCount(), 0u);
    EXPECT_EQ(Number(Code().Float(1.0f).Call(u"MetaSoundExists")), 0.0f);
    EXPECT_EQ(Number(Code().Token(Token64("bell")).Call(u"MetaSoundExists")), 1.0f);
    // Counts the files given to "bell" in SetUp.
    EXPECT_EQ(Number(Code().Token(Token64("bell")).Call(u"GetNumNotesInInstrument")), 2.0f);
    // PlayMetaSoundEx tests each argument: a token among its numbers.
    EXPECT_TRUE(
        Run(Code().Float(0.0f).Token(Token64("x")).Float(0.0f).Token(Token64("bell")).Call(u"PlayMetaSoundEx")).empty());
    EXPECT_EQ(m_script->GetPlayingCount(), 0u);
    // A forged object takes the rest off: nothing is left for the next call.
    EXPECT_TRUE(Run(Code().Float(7.0f).Int(0x00050003).Call(u"ArrayAdd")).empty());
}

TEST_F(AuScriptFunctionsTest, ArraysAndTheirIndexes) {
    const int32_t array = Handle(Code().Token(Token64("list")).Call(u"Array"));
    ASSERT_NE(array, 0);
    EXPECT_EQ(Handle(Code().Token(Token64("list")).Call(u"Array")), array);  // named: the same one
    // The value is pushed before the array, since the object is the first argument. After the two
    // calls the array holds 10 and "b".
    Run(Code().Float(10.0f).Int(array).Call(u"ArrayAdd"));
    Run(Code().Token(Token64("b")).Int(array).Call(u"ArrayAdd"));
    // With two elements, 2.0 is just past the end; 1.5 lies between two elements, and 1e10 does
    // not fit a 32-bit integer. Each call must leave both elements as they are, which the reads
    // below confirm.
    const float badIndexes[] = {1.5f, -1.0f, kNaN, 2.0f, 1e10f};
    for (float index : badIndexes)
        Run(Code().Float(99.0f).Float(index).Int(array).Call(u"ArraySet"));
    EXPECT_EQ(Number(Code().Float(0.0f).Int(array).Call(u"ArrayGet")), 10.0f);
    EXPECT_EQ(Run(Code().Float(1.0f).Int(array).Call(u"ArrayGet"))[0].token, Token64("b"));
    // Reading at a bad index still leaves one value, 0, so the script's stack stays in step.
    for (float index : {2.0f, kNaN, -3.0f, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(Number(Code().Float(index).Int(array).Call(u"ArrayGet")), 0.0f);
    Run(Code().Float(5.0f).Float(0.0f).Int(array).Call(u"ArraySet"));
    EXPECT_EQ(Number(Code().Float(0.0f).Int(array).Call(u"ArrayGet")), 5.0f);
    // A global object is not stored into a script array.
    const int32_t global = Handle(Code().Call(u"CreateGlobalArray"));
    Run(Code().Int(global).Int(array).Call(u"ArrayAdd"));
    // Still the two elements from before: the global array was taken off the stack but not added.
    EXPECT_EQ(Number(Code().Int(array).Call(u"ArrayCount")), 2.0f);
    Run(Code().Int(array).Call(u"ArrayClear"));
    // Popping an empty array gives 0 and not an empty stack.
    EXPECT_EQ(Number(Code().Int(array).Call(u"ArrayPop")), 0.0f);
}

TEST_F(AuScriptFunctionsTest, TablesAndTheirKeys) {
    const int32_t table = Handle(Code().Call(u"CreateScriptTable"));
    // A number key loses its fraction: 3.7 is stored under 3, where the next line finds the 8.
    Run(Code().Float(8.0f).Float(3.7f).Int(table).Call(u"TableSet"));
    EXPECT_EQ(Number(Code().Float(3.0f).Int(table).Call(u"TableGet")), 8.0f);
    EXPECT_EQ(Number(Code().Float(3.0f).Int(table).Call(u"TableExists")), 0.0f);  // only tokens
    for (float key : {kNaN, -1.0f, 1e30f})
        Run(Code().Float(1.0f).Float(key).Int(table).Call(u"TableSet"));
    // Only the entry under 3 is there, so none of the three bad keys was turned into some other
    // key.
    EXPECT_EQ(Number(Code().Int(table).Call(u"TableCount")), 1.0f);
    EXPECT_EQ(Number(Code().Float(kNaN).Int(table).Call(u"TableGet")), 0.0f);
    Run(Code().Token(Token64("v")).Token(Token64("k")).Int(table).Call(u"TableSet"));
    EXPECT_EQ(Number(Code().Token(Token64("k")).Int(table).Call(u"TableExists")), 1.0f);
    // Positions count from 0. The table now has two entries, under 3 and "k", so 1 is the last one
    // and 2 is past the end. Unlike ArrayGet, a bad position leaves nothing on the stack.
    EXPECT_EQ(Run(Code().Float(1.0f).Int(table).Call(u"TableKey")).size(), 1u);
    EXPECT_TRUE(Run(Code().Float(2.0f).Int(table).Call(u"TableKey")).empty());
    EXPECT_TRUE(Run(Code().Float(kNaN).Int(table).Call(u"TableValue")).empty());
    // The script's root table holds the named objects.
    const int32_t named = Handle(Code().Token(Token64("map")).Call(u"Table"));
    const int32_t root = Handle(Code().Call(u"GetScriptTable"));
    // Table("map") both made the table and entered it in the root under its name, so the same
    // handle comes back.
    EXPECT_EQ(Run(Code().Token(Token64("map")).Int(root).Call(u"TableGet"))[0].handle, named);
}

// Music conditions run handlers without a script: the named objects give no
// object instead of ending the program.
TEST_F(AuScriptFunctionsTest, NoScriptMeansNoObjectAndDefaults) {
    // The flag tells whether the built-in takes a name, which has to be pushed for the call to
    // balance.
    struct Case {
        const char16_t* function;
        bool token;
    } cases[] = {{u"Array", true}, {u"Table", true}, {u"CreateScriptArray", false}, {u"GetScriptTable", false}};
    for (const Case& c : cases) {
        Code code;
        if (c.token)
            code.Token(Token64("x"));
        const std::vector<RunOut> out = Run(code.Call(c.function), nullptr);
        // One value even without a script: the handle 0 takes the object's place, and the handler
        // can go on.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].handle, 0);
    }
    EXPECT_EQ(Run(Code().Call(u"GetSourceAngle"), nullptr)[0].number, 1.0f);
    EXPECT_EQ(Run(Code().Call(u"GetInstrumentBpm"), nullptr)[0].number, 0.0f);
    EXPECT_TRUE(Run(Code().Float(3.0f).Float(2.0f).Float(0.0f).Call(u"SetInstrumentSystemTempo"), nullptr).empty());
}

TEST_F(AuScriptFunctionsTest, RandomValuesAndTheirBounds) {
    // GetRandom draws from the engine's own generator, so seeding again with 77 lets a direct call
    // repeat the same draw for comparison.
    AuRandomSeed(77);
    const float drawn = Number(Code().Float(7.0f).Float(10.0f).Float(0.0f).Call(u"GetRandom"));
    AuRandomSeed(77);
    EXPECT_EQ(drawn, AuRandomInRange(0, 0.0f, 10.0f));  // mode 7 is mode 0
    // A random object is found by its name and has its own seed; setting the seed again restarts
    // its sequence, so the first draw must repeat.
    Run(Code().Float(5.0f).Token(Token64("r")).Call(u"SetRandObjSeed"));
    const float first = Number(Code().Float(100.0f).Token(Token64("r")).Call(u"GetRandObjInt"));
    Run(Code().Float(5.0f).Token(Token64("r")).Call(u"SetRandObjSeed"));
    EXPECT_EQ(Number(Code().Float(100.0f).Token(Token64("r")).Call(u"GetRandObjInt")), first);
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 100.0f);
    // Bounds that are not finite or do not fit an integer give 0 instead of being converted.
    for (float bad : {kNaN, std::numeric_limits<float>::infinity(), 1e20f, -1e20f})
        EXPECT_EQ(Number(Code().Float(bad).Token(Token64("r")).Call(u"GetRandObjInt")), 0.0f);
    // The arguments are the object, -10 and -5; the lower bound can be drawn, the upper one
    // cannot.
    const float ranged = Number(Code().Float(-5.0f).Float(-10.0f).Token(Token64("r")).Call(u"GetRandObjIntRange"));
    EXPECT_GE(ranged, -10.0f);
    EXPECT_LT(ranged, -5.0f);
}

TEST_F(AuScriptFunctionsTest, DistanceDucksBetweenTheirDistances) {
    // min 30 and max 10 are swapped; a level above 0 dB becomes 0.
    Run(Code().Float(-12.0f).Float(2.0f).Float(10.0f).Float(30.0f).Token(Token64("music")).Call(
        u"SetCategoryDistanceDuck"));
    // After the swap the duck runs from 0 dB at 10 to -12 dB at 30. Only the distances change
    // places; the levels keep their order. At 20, halfway, it is 0.5 * -12 = -6, and outside the
    // two distances the nearer end's level holds.
    struct Case {
        float distance;
        float duck;
    } cases[] = {{5.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, -6.0f}, {30.0f, -12.0f}, {40.0f, -12.0f}};
    for (const Case& c : cases) {
        // The script asks its emitter at each query, so changing the field is enough and no update
        // is needed.
        m_emitter.distance = c.distance;
        EXPECT_NEAR(m_script->GetDistanceDuckValue(Token64("music")), c.duck, 1e-4f) << c.distance;
    }
    EXPECT_EQ(DuckerEntryCount(), 1u);
    // Equal distances are refused.
    Run(Code().Float(-3.0f).Float(-3.0f).Float(10.0f).Float(10.0f).Token(Token64("voice")).Call(
        u"SetCategoryDistanceDuck"));
    // 0 dB is also the answer for a category without a duck, so the refused call has left no
    // trace.
    EXPECT_EQ(m_script->GetDistanceDuckValue(Token64("voice")), 0.0f);
    Run(Code().Token(Token64("music")).Call(u"ClearCategoryDistanceDuck"));
    EXPECT_EQ(m_script->GetDistanceDuckValue(Token64("music")), 0.0f);
}

TEST_F(AuScriptFunctionsTest, SettingsThatRefuseBadValues) {
    // The fraction is dropped, giving 3. The 7 that follows is out of range and must leave that 3
    // in place, not be cut to some limit.
    Run(Code().Float(3.9f).Call(u"DebugPrecision"));
    EXPECT_EQ(AuScriptDebugPrecision(), 3u);
    Run(Code().Float(7.0f).Call(u"DebugPrecision"));
    EXPECT_EQ(AuScriptDebugPrecision(), 3u);
    // The precision is not part of the script and outlives it, so it is set to 2 before the test
    // goes on.
    Run(Code().Float(2.0f).Call(u"DebugPrecision"));
    // The number is a share of the cache: 1.5 is more than the whole and registers no pool, 0.5
    // does.
    Run(Code().Float(1.5f).Token(Token64("spare")).Call(u"RegisterMemoryPool"));
    EXPECT_FALSE(AudioCachePoolExists(Token64("spare")));
    Run(Code().Float(0.5f).Token(Token64("spare")).Call(u"RegisterMemoryPool"));
    EXPECT_TRUE(AudioCachePoolExists(Token64("spare")));
    Token64 cue;
    uint32_t ms = 0;
    // A time that is not a number stores no loop cue at all, rather than one at time 0.
    Run(Code().Float(kNaN).Token(Token64("c")).Token(Token64("bell")).Call(u"SetMetaSoundOptionLoopCue"));
    EXPECT_FALSE(m_script->GetLoopCue(Token64("bell"), &cue, &ms));
    Run(Code().Float(1.25f).Token(Token64("c")).Token(Token64("bell")).Call(u"SetMetaSoundOptionLoopCue"));
    ASSERT_TRUE(m_script->GetLoopCue(Token64("bell"), &cue, &ms));
    // Given in seconds, kept in milliseconds: 1.25 * 1000.
    EXPECT_EQ(ms, 1250u);
}

// Trigger keys come from the game thread: cues are queued for the audio thread.
TEST_F(AuScriptFunctionsTest, TriggerKeysFireTimedMarkersAndKeepStates) {
    // A current time below the previous one means that the animation has wrapped: 0.9 to 0.1
    // passes the end and the start, so "step" at 0 is due but "mid" at 0.5 is not. Starting at
    // -0.1 puts the marker at 0 inside the span, so both fire.
    struct Case {
        float previous;
        float current;
        unsigned fired;  // timed markers due between them
    } cases[] = {
        {0.2f, 0.4f, 0u},   // nothing between
        {0.4f, 0.6f, 1u},   // "mid" at 0.5
        {0.9f, 0.1f, 1u},   // wrapped: "step" at 0
        {-0.1f, 0.6f, 2u},  // both
    };
    for (const Case& c : cases) {
        // Forgets what the case before has fired, so that each row stands alone.
        m_script->ClearTriggerKeys();
        unsigned timed = 0;
        unsigned states = 3;  // no state marker fires
        std::thread game([&] { m_script->FireTriggerKey(&timed, &states, Token64("walk"), c.current, c.previous, 0.0f); });
        // Joined before the counters are read, as the thread writes them through references to
        // these locals.
        game.join();
        EXPECT_EQ(timed, c.fired) << c.previous << " to " << c.current;
    }
    // A state marker fires once until its state goes stale and ends.
    m_script->ClearTriggerKeys();
    // The counters are also input: 3 shuts out timed markers, as it does for states above. No
    // timed marker lies in the spans used below in any case.
    unsigned timed = 3;
    unsigned states = 0;
    EXPECT_TRUE(m_script->FireTriggerKey(&timed, &states, Token64("walk"), 0.2f, 0.1f, 0.0f));
    EXPECT_EQ(states, 1u);
    // "hold" is already active, so seeing it again fires nothing and the call reports false.
    EXPECT_FALSE(m_script->FireTriggerKey(&timed, &states, Token64("walk"), 0.3f, 0.2f, 0.0f));
    // One round of the protocol: mark all states stale, fire the keys still playing, which
    // freshens theirs, then end what is still stale. "hold" was seen in between and survives.
    m_script->MarkTriggerStatesStale();
    m_script->FireTriggerKey(&timed, &states, Token64("walk"), 0.4f, 0.3f, 0.0f);  // seen again
    m_script->EndStaleTriggerStates();
    EXPECT_EQ(m_script->GetTriggerStateCount(), 1u);
    // The same round without firing the key: "hold" stays stale and is ended.
    m_script->MarkTriggerStatesStale();
    m_script->EndStaleTriggerStates();
    EXPECT_EQ(m_script->GetTriggerStateCount(), 0u);
}

}  // namespace
