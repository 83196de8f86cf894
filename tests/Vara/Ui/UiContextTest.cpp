// The UI context's flags and options: what each change marks dirty and whom
// it tells, the overrides, and the answers the server's flag 31 forces.

#include <functional>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/UiTestSupport.h"

namespace {

using UiContextTest = UiContextFixture;
using Mark = UiDirtyMark;

// Drives the context through its setters and compares two logs: the chunks marked dirty in
// g_uiDirty and the messages the recorder heard. Forget empties both, so a test calls it after its
// preparation and before the step it measures. Getters are then read to tell the effective value
// from the stored one where an override or a server flag stands between them. The play tests at
// the end replace service hooks with ones that write to a call log, and compare whole sequences,
// so order and absence count too.
TEST_F(UiContextTest, FlagsDirtyTheirChunkAndNotifyEvenWhenUnchanged) {
    struct Case {
        unsigned flag;
        std::vector<Mark> marks;
    } const cases[] = {
        {1, {{PREF_LOCATION_ACCOUNT, 1}}},
        {0, {{PREF_LOCATION_CHARACTER, 1}}},
        {16, {{PREF_LOCATION_LOCAL, 1}}},
        {38, {}},  // in no chunk: never saved
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {  // the second set changes nothing
            // Forgetting inside the inner loop makes each round stand alone: the second must
            // produce the same mark and message by itself, although the flag already holds true.
            Forget();
            ui->SetUiFlag(c.flag, true);
            EXPECT_EQ(g_uiDirty, c.marks) << c.flag;
            EXPECT_EQ(recorder.heard, std::vector<std::string>{"flag " + std::to_string(c.flag) + "=1"});
            EXPECT_TRUE(ui->IsUiFlagSet(c.flag));
        }
    }
}

TEST_F(UiContextTest, OptionsDirtyAndNotifyOnlyOnChangeExceptScaleClockAndMapFilter) {
    struct Case {
        const char* name;
        // The setter is kept as a callable because the loop runs it twice with the same value,
        // first as a change and then as a repeat. The value must differ from what the context
        // starts with, or the first run would mark nothing.
        std::function<void()> set;
        Mark mark;
        const char* listener;  // null: none
        bool alwaysNotifies;
    } const cases[] = {
        {"uiScale", [this] { ui->SetUiScale(2); }, {PREF_LOCATION_LOCAL, 0}, "scale", true},
        {"clockMode", [this] { ui->SetClockMode(1); }, {PREF_LOCATION_ACCOUNT, 0}, "clock", true},
        {"map filter", [this] { ui->SetWorldMapFilterBits(5); }, {PREF_LOCATION_ACCOUNT, 1}, "map", true},
        {"teamColor", [this] { ui->SetTeamColorMode(2); }, {PREF_LOCATION_ACCOUNT, 0}, "team", false},
        {"teamScale", [this] { ui->SetTeamScaleMode(1); }, {PREF_LOCATION_ACCOUNT, 0}, "teamScale", false},
        {"languageText", [this] { ui->SetLanguageText(3); }, {PREF_LOCATION_LOCAL, 0}, "text", false},
        {"bags", [this] { ui->SetInventoryBagState(7); }, {PREF_LOCATION_CHARACTER, 1}, "bags", false},
        {"email", [this] { ui->SetEmail(u"a@b"); }, {PREF_LOCATION_LOCAL, 1}, nullptr, false},
        {"password version", [this] { ui->SetPasswordVersion(4); }, {PREF_LOCATION_LOCAL, 1}, nullptr, false},
        {"fov", [this] { ui->SetCameraFov(60); }, {PREF_LOCATION_ACCOUNT, 0}, nullptr, false},
        {"dye", [this] { ui->SetDyeFavorite(7, 9); }, {PREF_LOCATION_CHARACTER, 1}, nullptr, false},
        {"achievement", [this] { ui->SetTrackedAchievement(19, 9); }, {PREF_LOCATION_ACCOUNT, 1}, nullptr, false},
        {"combat colour", [this] { ui->SetCombatLogColor(13, {1, 2, 3, 4}); }, {PREF_LOCATION_ACCOUNT, 1}, nullptr,
         false},
    };
    for (const Case& c : cases) {
        Forget();
        c.set();
        EXPECT_EQ(g_uiDirty, std::vector<Mark>{c.mark}) << c.name;
        EXPECT_EQ(recorder.heard, c.listener ? std::vector<std::string>{c.listener} : std::vector<std::string>{})
            << c.name;
        // From here the value is already stored, so nothing may be marked dirty, and only the
        // cases with alwaysNotifies still reach the listener.
        Forget();
        c.set();
        EXPECT_TRUE(g_uiDirty.empty()) << c.name;
        EXPECT_EQ(recorder.heard.size(), c.alwaysNotifies ? 1u : 0u) << c.name;
    }
    // The interface size follows every set, changed or not.
    EXPECT_EQ(g_uiInterfaceSizes, (std::vector<int32_t>{1, 1}));
}

TEST_F(UiContextTest, AnOverrideHidesTheStoredFlagAndClearingItNotifiesTheStoredValue) {
    ui->SetUiFlag(7, true);
    // Drops the mark and message of the set above, so the list compared at the end starts with the
    // override.
    Forget();
    ui->SetUiFlagOverride(7, false);
    EXPECT_FALSE(ui->IsUiFlagSet(7));
    EXPECT_TRUE(ui->IsUiFlagStored(7));
    EXPECT_TRUE(g_uiDirty.empty());  // overrides are never saved
    // Clearing changes the effective answer from false back to the stored true, and listeners are
    // told that value, hence "flag 7=1" in the list below.
    ui->ClearUiFlagOverride(7);
    EXPECT_TRUE(ui->IsUiFlagSet(7));
    ui->SetUiFlagOverride(9, true);
    EXPECT_TRUE(ui->IsUiFlagSet(9));
    EXPECT_FALSE(ui->IsUiFlagStored(9));
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"flag 7=0", "flag 7=1", "flag 9=1"}));
    EXPECT_TRUE(g_uiDirty.empty());
}

TEST_F(UiContextTest, ServerFlag31FixesTheCameraAnswersAndKeepsTheStoredValues) {
    // The stored values are chosen to differ from the forced answers below, so that a getter
    // ignoring the server flag would be caught.
    ui->SetCameraDollySensitivity(2);
    ui->SetCameraFov(30);
    ui->SetCameraOcclusionDetection(5);
    ui->SetUiFlag(43, true);
    g_uiConfigFlag31 = true;
    EXPECT_EQ(ui->GetCameraDollySensitivity(), 6u);
    EXPECT_EQ(ui->GetCameraFov(), 50u);
    EXPECT_EQ(ui->GetCameraOcclusionDetection(), 0u);
    EXPECT_FALSE(ui->GetCameraFlag43());
    EXPECT_TRUE(ui->GetCameraFlag42());
    EXPECT_FALSE(ui->IsCameraOptionAllowed());
    // Nothing is set again before these reads. The old values return because the flag is consulted
    // when a getter is called and never written over the stored options. This also leaves the
    // global off for the tests that follow.
    g_uiConfigFlag31 = false;
    EXPECT_EQ(ui->GetCameraDollySensitivity(), 2u);
    EXPECT_EQ(ui->GetCameraFov(), 30u);
    EXPECT_EQ(ui->GetCameraOcclusionDetection(), 5u);
    EXPECT_TRUE(ui->GetCameraFlag43());
    EXPECT_FALSE(ui->GetCameraFlag42());
}

TEST_F(UiContextTest, ATeamColourOverrideHidesTheStoredModeUntilItIsNone) {
    ui->SetTeamColorMode(1);
    Forget();
    // Mode 0 is a real override, not the absence of one; only UI_TEAM_COLOR_NONE lifts it. Both
    // steps notify, since the effective mode goes from 1 to 0 and back to 1.
    ui->SetTeamColorOverride(0);
    EXPECT_EQ(ui->GetTeamColorMode(), 0u);
    EXPECT_EQ(ui->GetTeamColorModeStored(), 1u);
    EXPECT_TRUE(g_uiDirty.empty());
    ui->SetTeamColorOverride(UI_TEAM_COLOR_NONE);
    EXPECT_EQ(ui->GetTeamColorMode(), 1u);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"team", "team"}));
}

TEST_F(UiContextTest, AListenerAddedTwiceHearsOnce) {
    // The fixture has already registered the recorder, so this is the second time.
    ui->AddNotify(&recorder);
    ui->SetClockMode(2);
    EXPECT_EQ(recorder.heard.size(), 1u);
    // One removal is enough after two additions, so registrations are not counted. The clock
    // notifies on every set, which means the silence after this line comes from the removal alone.
    ui->RemoveNotify(&recorder);
    ui->SetClockMode(1);
    EXPECT_EQ(recorder.heard.size(), 1u);
    ui->AddNotify(&recorder);  // for the fixture's removal
}

TEST_F(UiContextTest, ResettingTheCameraGoesThroughEachSetter) {
    // Flags 15 and 42 start opposite to what the reset gives them, so the checks below show that
    // it clears flags as well as setting them.
    ui->SetUiFlag(15, true);
    ui->SetUiFlag(42, true);
    ui->ResetCameraOptions();
    EXPECT_FLOAT_EQ(ui->GetCameraRotation(), 100.0f);
    EXPECT_EQ(ui->GetCameraShiftVertical(), 20);
    EXPECT_EQ(ui->GetCameraShiftVerticalNear(), 24);
    EXPECT_EQ(ui->GetCameraFov(), 50u);
    EXPECT_EQ(ui->GetCameraDollySensitivity(), 6u);
    EXPECT_EQ(ui->GetCameraOcclusionDetection(), 1u);
    EXPECT_FALSE(ui->IsUiFlagSet(15));
    EXPECT_TRUE(ui->IsUiFlagSet(4));
    EXPECT_TRUE(ui->IsUiFlagSet(43));
    EXPECT_FALSE(ui->IsUiFlagSet(42));
    // The float setters take a fraction and store whole steps: 0.5 becomes 10 here, and 0.99 of 40
    // steps is 39.6, stored as 39 below.
    ui->SetCameraShiftFloat(0.5f);
    EXPECT_EQ(ui->GetCameraShift(), 10);
    ui->SetCameraShiftVerticalNearFloat(0.99f);
    EXPECT_EQ(ui->GetCameraShiftVerticalNear(), 39);  // truncated
}

TEST_F(UiContextTest, ForgettingTheLoginKeepsOnlyWhatTheFlagsRemember) {
    const uint8_t sealed[] = {1, 2, 3};
    ui->SetEmail(u"me@here");
    ui->SetProvider(u"prov");
    ui->SetPasswordHash(sealed, 3);
    ui->SetEncryptedPass(sealed, 3);
    // Flag 17 protects the password hash only; the email and provider are emptied although it is
    // set.
    ui->SetUiFlag(17, true);
    ui->ClearUnrememberedLogin();
    EXPECT_EQ(std::u16string(ui->GetEmail()), u"");
    EXPECT_EQ(std::u16string(ui->GetProvider()), u"");
    EXPECT_EQ(ui->GetPasswordHash().Count(), 3u);
    // With the flag off, the same call now empties the hash too. The encrypted pass holds the same
    // three bytes but is not touched by either call.
    ui->SetUiFlag(17, false);
    ui->ClearUnrememberedLogin();
    EXPECT_EQ(ui->GetPasswordHash().Count(), 0u);
    EXPECT_EQ(ui->GetEncryptedPass().Count(), 3u);  // leaves through the export's rule
}

// The content guide's override is kept in the content-direction values:
// unsaved, so storing it marks nothing dirty and tells no one.
TEST_F(UiContextTest, TheGuidesOverrideIsKeptInTheContentDirectionValues) {
    CharClient::IContentGuideOverrideStore* store = CharClient::CharCliGetContentGuideOverrideStore();
    // The lines below go through this pointer, so a null has to end the test here.
    ASSERT_NE(store, nullptr);
    Forget();
    store->StoreOverride(8, 2.5f);
    EXPECT_EQ(ui->GetUnsaved(Ui::CContext::UNSAVED_CONTENT_DIRECTION), 8u);
    EXPECT_FLOAT_EQ(ui->GetContentDirectionFloat(), 2.5f);
    EXPECT_EQ(store->GetOverrideGuideId(), 8u);
    EXPECT_FLOAT_EQ(store->GetOverrideSeconds(), 2.5f);
    EXPECT_TRUE(g_uiDirty.empty());
    EXPECT_TRUE(recorder.heard.empty());
    // A fresh context keeps none.
    Fresh();
    EXPECT_EQ(CharClient::CharCliGetContentGuideOverrideStore(), store);
    EXPECT_EQ(store->GetOverrideGuideId(), 0u);
    EXPECT_FLOAT_EQ(store->GetOverrideSeconds(), 0);
}

TEST_F(UiContextTest, MisuseIsAnAssertion) {
    // The limits are exclusive: UI_FLAGS is one past the last valid flag, and the same holds for
    // the log types in the next check.
    EXPECT_ASSERTION(ui->SetUiFlag(UI_FLAGS, true), "flag < UI_FLAGS");
    EXPECT_ASSERTION(ui->SetCombatLogColor(UI_COMBAT_LOG_TYPES, {}), "logType < UI_COMBAT_LOG_TYPES");
    EXPECT_ASSERTION(ui->SetEmail(nullptr), "email");
    // The first call enters play and the second trips the check. The outer parentheses keep the
    // comma from splitting the expression into two macro arguments.
    EXPECT_ASSERTION((ui->EnterVara(), ui->EnterVara()), "!m_state.TestBits(FLAG_ENTER_VARA)");
    // Reading is more lenient than writing: a flag out of range answers false, where setting one
    // asserts.
    EXPECT_FALSE(ui->IsUiFlagSet(64));  // no bit past 63
}

}  // namespace

namespace {

// Global because the hook lambdas capture nothing and so cannot reach a member of the test. It
// outlives each test, which is why SetUp empties it.
std::vector<std::string> g_calls;

class UiPlayTest : public UiContextFixture {
protected:
    void SetUp() override {
        UiContextFixture::SetUp();
        g_calls.clear();
        // Starts from the hooks in place after the fixture's own SetUp and replaces four of them,
        // so the rest keep working. Setting up the fixture later would risk losing these
        // replacements.
        Ui::UiHooks hooks = Ui::UiGetHooks();
        hooks.servicePlay = [](unsigned service, bool start) {
            g_calls.push_back((start ? "+" : "-") + std::to_string(service));
        };
        hooks.serviceAdvance = [](unsigned service, float seconds, float value) {
            // Seconds are logged as whole tenths and the value without its fraction, which keeps
            // float formatting out of the comparison: 0.5 and 3.0 for service 1 become "1@5,3".
            g_calls.push_back(std::to_string(service) + "@" + std::to_string(int(seconds * 10)) + "," +
                              std::to_string(int(value)));
        };
        hooks.anchorAdvance = [] { g_calls.push_back("anchors"); };
        // Logged so that an unexpected call shows: the sequences below contain no "run" or "halt",
        // so entering, advancing and leaving play must not use this hook.
        hooks.serviceRun = [](unsigned service, bool start) {
            g_calls.push_back((start ? "run " : "halt ") + std::to_string(service));
        };
        Ui::UiSetHooks(hooks);
    }
};

TEST_F(UiPlayTest, PlayBracketsTheSharedServicesAndAdvanceRunsOnlyInPlay) {
    // Before play begins an advance reaches no service and not even the anchors.
    ui->Advance(0.5f, 3.0f);
    EXPECT_TRUE(g_calls.empty());
    ui->EnterVara();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"+0", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "+9"}));
    g_calls.clear();
    ui->Advance(0.5f, 3.0f);
    // Only service 1 receives the value 3, and service 0 is logged with zero time. Service 10 is
    // advanced although entering play did not start it, and the anchors come after all the
    // services.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"0@0,0", "1@5,3", "3@5,0", "5@5,0", "10@5,0", "anchors"}));
    g_calls.clear();
    ui->LeaveVara();  // the server filter manager hears only the start
    EXPECT_EQ(g_calls, (std::vector<std::string>{"-0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8"}));
    g_calls.clear();
    // Leaving twice does nothing the second time, whereas entering twice is an assertion.
    ui->LeaveVara();
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace
