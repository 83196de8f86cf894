// "web/perf" on its own, against a binder whose backend records what would
// reach the page: nothing while unbound, the memory property every frame
// with peaks that only grow, the advance duration, and counters changed
// from many threads at once.

#include "Engine/TolmWeb/TwWebPerf.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/Support/TestPlatform.h"

namespace {

struct Sent {
    std::vector<std::string> lines;
};

std::string Utf8(const char16_t* text) {
    TString<char> out;
    out.AssignToUtf8(text);
    return out.Str();
}

TwWebBackend Recorder(Sent* sent) {
    TwWebBackend backend;
    backend.user = sent;
    backend.setProperty = [](void* user, const char16_t* name, TwWebValue* value) {
        // The object's keys in a fixed order (objects keep none).
        std::string fields;
        TRef<TwWebObject> object = value->IsObject() ? value->GetObject() : TRef<TwWebObject>();
        for (const char16_t* key : {u"currentCount", u"currentBytes", u"maxCount", u"maxBytes"}) {
            double number = -1;
            if (object)
                object->GetDouble(key, &number);
            fields += " " + std::to_string(static_cast<long long>(number));
        }
        static_cast<Sent*>(user)->lines.push_back("set " + Utf8(name) + fields);
    };
    backend.triggerEvent = [](void* user, const char16_t* name, TwWebArray* args) {
        double duration = -1;
        if (args->Count() == 1)
            args->GetDouble(0, &duration);
        static_cast<Sent*>(user)->lines.push_back("event " + Utf8(name) + (duration >= 0 ? " duration" : " ?"));
    };
    backend.unsetProperty = [](void* user, const char16_t* name) {
        static_cast<Sent*>(user)->lines.push_back("unset " + Utf8(name));
    };
    return backend;
}

class TwWebPerfTest : public TestPlatformFixture {};

}  // namespace

TEST_F(TwWebPerfTest, BoundBindersHearMemoryEveryFrameAndEachAdvance) {
    TwWebPerf perf;
    Sent a, b;
    TwWebBinder first(Recorder(&a), TwWebPerf::NAME);
    TwWebBinder second(Recorder(&b), TwWebPerf::NAME);

    // Unbound: no measurement is queued and no property is sent.
    perf.AdvanceStart();
    perf.AdvanceEnd();
    perf.CountAlloc(100);
    perf.Update();
    perf.Bind(&first);
    perf.Update();
    EXPECT_EQ(a.lines, std::vector<std::string>{
                           "set web/perf::memory 1 100 1 100"});
    a.lines.clear();

    perf.Bind(&second);
    perf.Bind(&second);
    perf.CountAlloc(50);
    perf.CountFree(100);
    perf.AdvanceStart();
    perf.AdvanceEnd();
    perf.Update();
    const std::vector<std::string> frame = {
        "set web/perf::memory 1 50 2 150",
        "event web/perf::advance duration"};
    EXPECT_EQ(a.lines, frame);
    EXPECT_EQ(b.lines, frame);

    // An end without a start, and a binder that went, send nothing more.
    a.lines.clear();
    b.lines.clear();
    perf.Unbind(&second);
    perf.AdvanceEnd();
    perf.Update();
    EXPECT_EQ(a.lines.size(), 1u);
    EXPECT_TRUE(b.lines.empty());
    perf.Unbind(&first);
    perf.AdvanceStart();
    perf.Update();
    EXPECT_EQ(a.lines.size(), 1u);
}

TEST_F(TwWebPerfTest, CountersFromManyThreadsBalanceAndKeepTheirPeaks) {
    TwWebPerf perf;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&perf] {
            for (int i = 0; i < 20000; ++i) {
                perf.CountAlloc(16);
                perf.CountFree(16);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const TwWebPerf::Memory memory = perf.GetMemory();
    EXPECT_EQ(memory.currentCount, 0u);
    EXPECT_EQ(memory.currentBytes, 0u);
    EXPECT_GE(memory.maxCount, 1u);
    EXPECT_LE(memory.maxCount, 4u);
    EXPECT_GE(memory.maxBytes, 16u);
    EXPECT_LE(memory.maxBytes, 4u * 16);
}
