// The development context over a real preference context: flags tell the
// listeners only when they change, flag numbers wrap at 32, and the
// defaults come with the local preferences and mark them dirty only when
// a value changes.

#include <gtest/gtest.h>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/World/Development/DevContext.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Support/TestLines.h"

namespace {

// Writes down each call in order, so one comparison checks which notices came, how often and in
// what sequence.
class CDevRecorder : public Development::IContextNotify, public CTestLines {
public:
    void OnFlagChanged(uint32_t flag, bool value) override {
        lines.push_back("flag " + std::to_string(flag) + (value ? " on" : " off"));
    }
    void OnNotify2(uint32_t a) override { lines.push_back("notify2 " + std::to_string(a)); }
};

class DevContextTest : public FileTestArchive {
protected:
    void SetUp() override {
        FileTestArchive::SetUp();
        // SetUp runs for each test, but the time and event systems are to start once per process.
        // The initializer of a function static gives exactly that.
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        ParamReset();
        PrefReset();
        // The account side is stubbed: reads give empty data and writes report success. Only the
        // local location has a real archive, the one Open prepares.
        PrefServices services = {};
        services.buildId = 40000;
        services.getAccountData = [](TArray<uint8_t>* data) { data->Clear(); };
        services.setAccountData = [](uint32_t, const void*) { return true; };
        PrefSetServices(services);
        Open();
        PrefSetLocalArchive(m_fs);
        m_events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        EvtRunFrame(m_events, 0, TIME_FILETIME_2001 + 1);
        DevelopmentContext()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        // The recorder is a member of the fixture and the context is reached through a global
        // function, so it is taken off the list before it dies.
        DevelopmentContext()->RemoveNotify(&m_recorder);
        DevelopmentContext()->ShutDown();
        PrefReset();
        ParamReset();
        PropContextDestroy(EvtContextGetPropContext(m_events));
        // Drops the current property context, which the line above has destroyed, so that nothing
        // later picks it up.
        PropContextSet(nullptr);
        FileTestArchive::TearDown();
    }
    static bool LocalDirty() { return PrefContextGet()->IsDirty(PREF_LOCATION_LOCAL); }

    EvtContext* m_events = nullptr;
    CDevRecorder m_recorder;
};

TEST_F(DevContextTest, TheLocalPreferencesBringTheDefaultsAndMarkThemDirtyOnlyWhenAValueChanges) {
    Development::CContext* dev = DevelopmentContext();
    // The development context starts first, so that it is there when the preference import below
    // brings in the defaults.
    dev->StartUp();
    PrefContextGet()->StartUp();  // imports the local location
    EXPECT_TRUE(dev->GetFlag(0));
    EXPECT_TRUE(dev->GetFlag(2));
    EXPECT_TRUE(dev->GetFlag(9));
    // Starts at 7, so that reading 0 proves the getter wrote to it.
    uint32_t value1 = 7;
    dev->GetValue1(&value1);
    EXPECT_EQ(value1, 0u);
    EXPECT_EQ(dev->GetValue2(), 40u);
    EXPECT_EQ(dev->GetValue3(), 3000u);
    // The export clears the dirty mark left by the first defaults. Without this clean start the
    // checks below would prove nothing.
    PrefContextGet()->ExportDirty();
    ASSERT_FALSE(LocalDirty());
    dev->ApplyDefaults();  // nothing changes a second time
    EXPECT_FALSE(LocalDirty());
    // 40 is already the value, so the mark stays clear; 41 is a change and sets it.
    dev->SetValue2(40);
    EXPECT_FALSE(LocalDirty());
    dev->SetValue2(41);
    EXPECT_TRUE(LocalDirty());
    EXPECT_TRUE(m_recorder.Take().empty());  // defaults tell no listener
    dev->SetValue2(40);
}

TEST_F(DevContextTest, FlagsTellTheListenersOnlyWhenTheyChangeAndWrapAtThirtyTwo) {
    Development::CContext* dev = DevelopmentContext();
    // The test takes the flag as it finds it and works out its expectations from that, so it does
    // not depend on the default of flag 1.
    const bool before = dev->GetFlag(1);
    dev->SetFlag(1, !before);
    dev->SetFlag(1, !before);  // unchanged: nobody hears
    // 33 modulo 32 is 1, so both numbers reach the same bit.
    EXPECT_EQ(dev->GetFlag(33), !before);
    dev->SetFlag(33, before);  // bit 1 again
    EXPECT_EQ(dev->GetFlag(1), before);
    dev->NotifyListeners2(5);
    // If the flag was off at first, the lines are "flag 1 on" and "flag 33 off". The listener
    // hears the number the caller passed, not the wrapped one, and the repeated set adds no line.
    const std::string on = !before ? " on" : " off", off = before ? " on" : " off";
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"flag 1" + on, "flag 33" + off, "notify2 5"}));
}

}  // namespace
