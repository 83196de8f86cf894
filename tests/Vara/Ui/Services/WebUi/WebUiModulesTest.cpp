// The page modules without a game peer: the client's environment, the
// leaderboard anchor, the bridge benchmark, the audio script a page drives
// and the performance page's figures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Audio/AuScript.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Services/Msg/MsgPerf.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleAudio.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleBenchmark.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleEnvironment.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleLeaderboard.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModulePerformance.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Services/WebUi/WebUiPageRecorder.h"

using namespace Ui;
using web_ui_test::CPageRecorder;
using web_ui_test::CPromiseRecorder;
using web_ui_test::WebJson;

namespace {

// Takes the arguments as the text of a JSON array, one element for each parameter. The answer is
// read as soon as Invoke returns, so a call that settles later would give "<pending>".
std::string Call(TwWebBinder* binder, const char16_t* name, const std::string& json) {
    TRef<TwWebValue> args;
    EXPECT_TRUE(TwWebDecodeMessage(json.c_str(), json.size(), &args)) << json;
    TRef<CPromiseRecorder> promise(new CPromiseRecorder);
    // A failed decode is a non-fatal failure, so the run gets here with null args and must not
    // dereference them.
    binder->Invoke(name, args ? args->GetArray().Get() : nullptr, promise.Get());
    return promise->answer;
}

}  // namespace

// The recorder appends each property as it is set, so comparing the names checks the order and
// would also show one that was published twice.
TEST(WebUiEnvironmentTest, TheFivePropertiesInTheirOrder) {
    CPageRecorder page(u"vl2/environment");
    TRef<WuModuleEnvironment> module(new WuModuleEnvironment);
    module->Bind(page.binder.get());
    std::vector<std::string> names;
    for (const auto& property : page.properties)
        names.push_back(property.first);
    EXPECT_EQ(names, (std::vector<std::string>{"vl2/environment::branch", "vl2/environment::buildId",
                                               "vl2/environment::computerId", "vl2/environment::varaCode",
                                               "vl2/environment::region"}));
    TRef<TwWebObject> branch = page.Property("vl2/environment::branch")->GetObject();
    bool flag = false;
    // The returned bool tells that the key is there and flag carries its value, so a missing key
    // fails here just as false does.
    EXPECT_TRUE(branch->GetBool(u"isLive", &flag) && flag);
    for (const char16_t* other : {u"isFeature", u"isDev", u"isStage"})
        EXPECT_TRUE(branch->GetBool(other, &flag) && !flag);
    EXPECT_EQ(WebJson(page.Property("vl2/environment::varaCode").Get()), "\"vl2cn\"");
    EXPECT_EQ(WebJson(page.Property("vl2/environment::region").Get()), "\"china\"");
    // The computer's 16 bytes as a Guid's text.
    TString<char16_t> id;
    page.Property("vl2/environment::computerId")->GetString(&id);
    // The id differs from one computer to the next, so the test asks that the text parses, not for
    // a given value.
    Guid parsed;
    EXPECT_TRUE(GuidFromStr(id.Str(), &parsed)) << WebJson(page.Property("vl2/environment::computerId").Get());
    module->Unbind(page.binder.get());
}

TEST(WebUiLeaderboardTest, BoundItListensAndHasNothingToCall) {
    // Declared before the module that keeps its address, so it is destroyed after it.
    LbClient::CContext context;
    CPageRecorder page(u"vl2/leaderboard");
    TRef<WuModuleLeaderboard> module(new WuModuleLeaderboard(&context));
    module->Bind(page.binder.get());
    EXPECT_EQ(Call(page.binder.get(), u"get", "[]"), "Invalid binding name: get");
    EXPECT_TRUE(page.properties.empty());
    module->Unbind(page.binder.get());
    // A second binding finds the listener list as it was (adding twice asserts).
    module->Bind(page.binder.get());
    module->Unbind(page.binder.get());
}

// The calls share the module's state: input stores a list, convert turns it into a result, output
// reads that result and finish drops it. Their order therefore matters, and each check relies on
// the calls before it.
TEST(WebUiBenchmarkTest, ARunOfInputConvertOutputAndFinish) {
    CPageRecorder page(u"vl2/benchmark");
    TRef<WuModuleBenchmark> module(new WuModuleBenchmark);
    module->Bind(page.binder.get());
    TwWebBinder* b = page.binder.get();
    // The quotes are part of the string, so it can be spliced into arguments and expected answers
    // alike.
    const std::string guid = "\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
    EXPECT_EQ(Call(b, u"start", "[]"), "= undefined");
    EXPECT_EQ(Call(b, u"output", "[]"), "= null");  // nothing converted yet
    // The outer brackets are the argument list and the inner ones the single list argument, here a
    // guid and a null.
    EXPECT_EQ(Call(b, u"input", "[[" + guid + ", null]]"), "= undefined");
    struct Case {
        std::string args, answer;
    };
    // Refused inputs keep the list that was given before.
    const Case refused[] = {
        {"[5]", "Invalid parameter at index #0: Invalid type; expected an array"},
        {"[[true]]", "Invalid parameter at index #0: Invalid type; expected string or null"},
        {"[[\"not a guid\"]]", "Invalid parameter at index #0: Could not parse guid"},
        {"[]", "Invalid parameter count. Expected 1, got 0."},
    };
    for (const Case& c : refused)
        EXPECT_EQ(Call(b, u"input", c.args), c.answer) << c.args;
    EXPECT_EQ(Call(b, u"convert", "[]"), "= undefined");
    // Both entries come from the input before the refused ones, and the null has become the guid
    // of all zeros.
    EXPECT_EQ(Call(b, u"output", "[]"), "= [" + guid + ",\"00000000-0000-0000-0000-000000000000\"]");
    // An empty list converts into an empty array.
    EXPECT_EQ(Call(b, u"input", "[[]]"), "= undefined");
    EXPECT_EQ(Call(b, u"convert", "[]"), "= undefined");
    EXPECT_EQ(Call(b, u"output", "[]"), "= []");
    // "finish" answers whole milliseconds and drops the result; the total
    // keeps growing until the next "start".
    const uint64_t before = module->GetTotalTicks();
    const std::string finished = Call(b, u"finish", "[]");
    // The milliseconds vary from run to run, so only the mark of a resolved call is compared.
    ASSERT_EQ(finished.rfind("= ", 0), 0u) << finished;
    EXPECT_GT(module->GetTotalTicks(), before);
    EXPECT_EQ(Call(b, u"output", "[]"), "= null");
    EXPECT_EQ(Call(b, u"start", "[]"), "= undefined");
    EXPECT_EQ(module->GetTotalTicks(), 0u);
    module->Unbind(b);
}

namespace {

// The scripts a page asked for: real instances the sound engine never runs.
std::vector<Audio::CScript*> g_audioStarted;
// Stands in for the sound engine's start and ignores the file name. The reference from Create goes
// to the caller, and with the one added here a script the module holds counts 2. A failed Create
// passes on as null and is not listed.
Audio::CScript* StartScript(const char16_t*) {
    Audio::CScript* script = Audio::CScript::Create();
    if (script) {
        script->AddRef();  // the test's own
        g_audioStarted.push_back(script);
    }
    return script;
}

constexpr uint32_t AUDIO_PACK = 7300;
// The three ids differ in their first field alone, one for each outcome of a lookup: a script
// file, no file, and a record of the wrong type.
constexpr Guid PAGE_AUDIO = {0x51, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr Guid NAMELESS_AUDIO = {0x52, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr Guid WORLD_AUDIO = {0x53, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};  // another type

// Writes a small content archive with three audio records and binds the module to a page over it,
// with StartScript as its way to start scripts.
class WebUiAudioTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        ContentTestStartup();
        m_prop = PropContextCreate(0);
        PropContextSet(m_prop);
        ASSERT_TRUE(m_archive.Open(m_root + "/Audio.dat"));
        CContentPackBuilder pack(0);
        // Both types are declared to the pack ahead of the records that use them.
        pack.SetStandardTypeInfo(WEB_UI_AUDIO_DEF_TYPE);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_AUDIO_DEF);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        // Adds one record of the fixed audio size. A null file skips the text slot, which is how
        // the record without a file comes about.
        auto add = [&](uint32_t type, const Guid& guid, uint32_t id, const char16_t* file) {
            const uint32_t at = pack.RecordOffset(
                pack.AddStandardRecord(type, 0, &guid, 0, id, nullptr, nullptr, ContentSchema::AUDIO_DEF_BYTES));
            if (file)
                pack.SetTextSlot(at + ContentSchema::AUDIO_DEF_FILE, file);
        };
        add(WEB_UI_AUDIO_DEF_TYPE, PAGE_AUDIO, 1, u"Script\\page.amx");
        add(WEB_UI_AUDIO_DEF_TYPE, NAMELESS_AUDIO, 2, nullptr);
        add(Content::CONTENT_TYPE_AUDIO_DEF, WORLD_AUDIO, 3, u"Script\\world.amx");
        ASSERT_TRUE(m_archive.Write(AUDIO_PACK, pack));
        // Loading reads back what Write has just put into the archive, so the order of the two is
        // fixed.
        ASSERT_TRUE(CTestContentArchive::Load(AUDIO_PACK));
        m_module = TRef<WuModuleAudio>(new WuModuleAudio(&StartScript));
        m_module->Bind(m_page.binder.get());
    }
    void TearDown() override {
        // A test that unbinds the module itself clears m_bound, so it is not unbound a second time
        // here.
        if (m_bound)
            m_module->Unbind(m_page.binder.get());
        // The module lets go first, then the test returns its own references.
        m_module = nullptr;
        for (Audio::CScript* script : g_audioStarted)
            script->Release();
        // The list is global: left filled, the next test would find this test's released scripts
        // at index 0.
        g_audioStarted.clear();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
        ContentReleaseCommon();
        m_archive.Close();
        TestPlatformFixture::TearDown();
    }
    static std::string GuidArg(const Guid& id) {
        // A guid's text is 36 characters, or 38 in braces, so 40 has room for either with its
        // terminator.
        char text[40];
        GuidToStr(id, text, 40);
        return std::string("[\"") + text + "\"]";
    }
    std::string Do(const char16_t* name, const std::string& args) { return Call(m_page.binder.get(), name, args); }

    PropContext* m_prop = nullptr;
    CTestContentArchive m_archive;
    // Members are destroyed in reverse order, so the page and its binder outlive the module
    // declared after them.
    CPageRecorder m_page{u"vl2/audio"};
    TRef<WuModuleAudio> m_module;
    bool m_bound = true;
};

}  // namespace

TEST_F(WebUiAudioTest, APageLoadsCuesSetsAndUnloadsItsScript) {
    // Without a script: cue and set refuse, unload is fine.
    EXPECT_EQ(Do(u"cue", R"(["begin"])"), "No script attached to module. Cue request not observed");
    EXPECT_EQ(Do(u"set", R"(["volume", 1])"), "No script bound to module. Token property not set.");
    EXPECT_EQ(Do(u"unload", "[]"), "= undefined");

    EXPECT_EQ(Do(u"load", GuidArg(PAGE_AUDIO)), "= undefined");
    ASSERT_EQ(g_audioStarted.size(), 1u);
    EXPECT_EQ(m_module->GetScript(), g_audioStarted[0]);
    EXPECT_EQ(Do(u"cue", R"(["begin"])"), "= undefined");
    EXPECT_EQ(Do(u"set", R"(["volume", 0.5])"), "= undefined");
    EXPECT_EQ(Do(u"set", R"(["mood", "calm"])"), "= undefined");
    // The name is fine but a bool is no supported value, unlike the number and the plain word
    // above.
    EXPECT_EQ(Do(u"set", R"(["mood", true])"), "Property 'mood' unset: Value type not supported");
    // Index 1 is the value: a string value has to be a valid token name, and the dash makes this
    // one invalid.
    EXPECT_EQ(Do(u"set", R"(["mood", "x-y"])"), "Invalid parameter at index #1: Invalid token name");
    EXPECT_EQ(Do(u"cue", "[5]"), "Invalid parameter at index #0: Invalid type; expected string or null");
    // The cues and sets, taken or refused, left the count alone.
    EXPECT_EQ(g_audioStarted[0]->GetRefCount(), 2u);  // the module's and the test's

    // A record of another type, or none: the old script goes all the same.
    EXPECT_EQ(Do(u"load", GuidArg(WORLD_AUDIO)), "GlobalAudioDef not found. No script was bound to module.");
    EXPECT_EQ(m_module->GetScript(), nullptr);
    // The module gave up its reference before the lookup failed, so the test's is the one left.
    EXPECT_EQ(g_audioStarted[0]->GetRefCount(), 1u);
    // Here the record is found and has the right type, so the answer names the file and not the
    // record.
    EXPECT_EQ(Do(u"load", GuidArg(NAMELESS_AUDIO)), "GlobalAudioDef file not specified.");
    // Null passes as a guid argument and fails at the lookup, while text that is no guid is
    // refused at parsing.
    EXPECT_EQ(Do(u"load", "[null]"), "GlobalAudioDef not found. No script was bound to module.");
    EXPECT_EQ(Do(u"load", R"(["nonsense"])"), "Invalid parameter at index #0: Could not parse guid");

    // The page going (unbind) stops the script it had.
    EXPECT_EQ(Do(u"load", GuidArg(PAGE_AUDIO)), "= undefined");
    // Two and not more: the four failed loads in between started no script.
    ASSERT_EQ(g_audioStarted.size(), 2u);
    m_module->Unbind(m_page.binder.get());
    m_bound = false;
    EXPECT_EQ(m_module->GetScript(), nullptr);
    EXPECT_EQ(g_audioStarted[1]->GetRefCount(), 1u);
}

// The charts are a property set while binding, while the figures arrive as one event for each
// OnFrame.
TEST(WebUiPerformanceTest, ChartsOnceThenATickEveryFrame) {
    CPageRecorder page(u"vl2/performance");
    TRef<WuModulePerformance> module(new WuModulePerformance);
    module->Bind(page.binder.get());
    ASSERT_EQ(page.properties.size(), 1u);
    TRef<TwWebArray> charts = page.Property("vl2/performance::charts")->GetArray();
    std::vector<std::string> described;
    for (unsigned i = 0; i < charts->Count(); ++i) {
        TRef<TwWebObject> chart;
        TString<char16_t> name, field, label;
        ASSERT_TRUE(charts->GetObject(i, &chart));
        // The results are not checked here: a missing key leaves its text empty, which then shows
        // in the comparison below.
        chart->GetString(u"name", &name), chart->GetString(u"field", &field), chart->GetString(u"label", &label);
        described.push_back(CPageRecorder::Narrow(name.Str()) + "|" + CPageRecorder::Narrow(field.Str()) + "|" +
                            CPageRecorder::Narrow(label.Str()));
    }
    EXPECT_EQ(described, (std::vector<std::string>{"Network Traffic|net|bytes / second", "Ping|ping|ms",
                                                   "Frame Time|frame_time|ms", "Server CPU|cpu|%",
                                                   "Asset|asset|files"}));
    module->OnFrame(0.016f, 0.02f);
    module->OnFrame(0.017f, 0.02f);
    ASSERT_EQ(page.EventNames(), (std::vector<std::string>{"tick", "tick"}));
    TRef<TwWebObject> tick;
    // Index 1 is the second frame, the one given 0.017 and 0.02, and its first argument is the
    // object with the figures.
    ASSERT_TRUE(page.events[1].args->GetObject(0, &tick));
    // No game connection: no traffic and no ping.
    TRef<TwWebObject> ping, net, frame, asset;
    ASSERT_TRUE(tick->GetObject(u"ping", &ping) && tick->GetObject(u"net", &net));
    // Starts at -1 so that a read which sets nothing cannot pass for the expected 0.
    double value = -1;
    EXPECT_TRUE(ping->GetDouble(u"average", &value) && value == 0);
    // With no digit from 1 to 9 in its JSON text, every number under net is 0, whatever the
    // nesting.
    EXPECT_EQ(WebJson(TwWebNewObjectValue(net.Get()).Get()).find_first_of("123456789"), std::string::npos);
    ASSERT_TRUE(tick->GetObject(u"frame_time", &frame));
    EXPECT_TRUE(frame->GetDouble(u"time", &value));
    // OnFrame takes seconds and the page gets milliseconds: 0.017 becomes 17 and the smoothed 0.02
    // becomes 20. The tolerance covers float rounding.
    EXPECT_NEAR(value, 17.0, 1e-3);
    EXPECT_TRUE(frame->GetDouble(u"smoothed", &value));
    EXPECT_NEAR(value, 20.0, 1e-3);
    // Every priority is there, busy or not.
    ASSERT_TRUE(tick->GetObject(u"asset", &asset));
    for (const char16_t* priority :
         {u"immediate", u"high", u"normal", u"low", u"background_high", u"background_low"}) {
        TRef<TwWebObject> entry;
        ASSERT_TRUE(asset->GetObject(priority, &entry)) << CPageRecorder::Narrow(priority);
        EXPECT_TRUE(entry->Contains(u"pending") && entry->Contains(u"in_flight"));
    }
    module->Unbind(page.binder.get());
    // A frame after Unbind must be harmless and reach no page, so the count stays at the two ticks
    // from before.
    module->OnFrame(0.016f, 0.02f);
    EXPECT_EQ(page.events.size(), 2u);
}

// Each figure checked has a value of its own, so two that were swapped on the way to the page
// would show.
TEST(WebUiPerformanceTest, TheTickCarriesTheFiguresWhereThePageLooks) {
    WebUiPerfFigures f;
    // The order is in before out, and compressed before full within each: 10 and 11 come in, 12
    // and 13 go out.
    f.net[0] = 10, f.net[1] = 11, f.net[2] = 12, f.net[3] = 13;
    f.pingCurrent = 80, f.pingAverage = 75, f.clientAbsorb = 5, f.serverAbsorb = 6;
    f.serverCpu = 42.5f, f.serverPlayers = 17, f.serverTarget = 60;
    // The arrays are indexed by priority, from immediate at 0 to background_low at 5.
    f.pending[5] = 9, f.inFlight[0] = 2;
    TRef<TwWebObject> tick = WebUiPerfTickValue(f);
    TRef<TwWebValue> decoded;
    // Writing the tick as JSON and decoding it again lets the checks read what a page would get,
    // not the object that was built.
    const std::string json = WebJson(TwWebNewObjectValue(tick.Get()).Get());
    ASSERT_TRUE(TwWebDecodeMessage(json.c_str(), json.size(), &decoded));
    // Walks the objects down to the last key and reads a number there: net, compressed, in takes
    // two steps and then reads 10. A missing object gives -2 and a missing number -1, so a failure
    // tells which it was. The path needs at least one key, as the loop looks one past its start.
    auto at = [&](std::initializer_list<const char16_t*> path) {
        TRef<TwWebObject> object = decoded->GetObject();
        double value = -1;
        auto it = path.begin();
        for (; it + 1 != path.end(); ++it)
            if (!object->GetObject(*it, &object))
                return -2.0;
        object->GetDouble(*it, &value);
        return value;
    };
    EXPECT_EQ(at({u"net", u"compressed", u"in"}), 10);
    EXPECT_EQ(at({u"net", u"full", u"in"}), 11);
    EXPECT_EQ(at({u"net", u"compressed", u"out"}), 12);
    EXPECT_EQ(at({u"net", u"full", u"out"}), 13);
    EXPECT_EQ(at({u"ping", u"current"}), 80);
    EXPECT_EQ(at({u"ping", u"server_absorb"}), 6);
    // 42.5 has an exact float form, so it survives the widening to double and can be compared for
    // equality.
    EXPECT_EQ(at({u"cpu", u"server"}), 42.5);
    EXPECT_EQ(at({u"cpu", u"players"}), 17);
    EXPECT_EQ(at({u"asset", u"background_low", u"pending"}), 9);
    EXPECT_EQ(at({u"asset", u"immediate", u"in_flight"}), 2);
}
