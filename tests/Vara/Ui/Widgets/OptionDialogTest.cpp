// The options dialog: which tabs a view offers, the gamma box, the display
// list, and the pages writing into the graphics settings and the input
// bindings the moment a control changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Audio/AuContext.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Widgets/Common/DropListTextItem/DropListTextItem.h"
#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/Dialog/DlgTimeout.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Vara/Ui/UiTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

TEST(OptionDialogTabs, ThePersistentSceneOffersGraphicsAndSoundOnly) {
    for (uint32_t view : {16u, 17u, 3u}) {
        std::vector<uint32_t> shown;
        for (uint32_t tab = 0; tab < OPTION_DIALOG_TABS; ++tab)
            if (OptionDialogTabShown(tab, view))
                shown.push_back(tab);
        const std::vector<uint32_t> expected =
            view == 17 ? std::vector<uint32_t>{OPTION_DIALOG_TAB_GRAPHICS, OPTION_DIALOG_TAB_SOUND}
                       : std::vector<uint32_t>{0, 1, 2, 3};
        EXPECT_EQ(shown, expected) << "view " << view;
    }
    EXPECT_FALSE(OptionDialogTabShown(OPTION_DIALOG_TABS, 16));
}

TEST(OptionGamma, TheBoxKeepsDigitsAndTheFirstPointWithinItsRange) {
    const struct {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"1.2.3x", u"1.23"}, {u"9", u"3.50"}, {u"0", u"0.50"}, {u"", u"0.50"},
        {u"abc", u"0.50"},    {u"2,5", u"3.50"}, {u" 1.75 ", u"1.75"}, {u"99999999999999", u"3.50"},
    };
    for (const auto& c : cases) {
        char16_t text[16];
        OptionGammaFormat(OptionGammaParse(c.text), text, 16);
        EXPECT_EQ(std::u16string(text), std::u16string(c.shown));
    }
    // The slider and the gamma meet at the ends and round in between.
    EXPECT_EQ(OptionSliderFromGamma(0.5f), 0);
    EXPECT_EQ(OptionSliderFromGamma(3.5f), OPTION_GAMMA_SLIDER_MAX);
    EXPECT_EQ(OptionSliderFromGamma(9.0f), OPTION_GAMMA_SLIDER_MAX);
    EXPECT_EQ(OptionSliderFromGamma(1.23f), 243);
    EXPECT_FLOAT_EQ(OptionGammaFromSlider(500), 2.0f);
    EXPECT_FLOAT_EQ(OptionGammaFromSlider(-5), 0.5f);
}

TEST(OptionDisplayList, SizesFromAQuarterMegapixelAtFullColourEachWithItsRatesAscending) {
    const OptionDisplayMode modes[] = {
        {1920, 1080, 32, 60}, {1024, 576, 32, 75}, {1024, 575, 32, 60}, {1280, 720, 16, 60},
        {1024, 576, 32, 60},  {1920, 1080, 32, 144}, {800, 600, 32, 60}, {1920, 1080, 32, 60},
    };
    TArray<OptionDisplayEntry> entries;
    TArray<uint32_t> rates;
    OptionBuildDisplayEntries(modes, sizeof modes / sizeof modes[0], &entries, &rates);
    ASSERT_EQ(entries.Count(), 4u);
    EXPECT_EQ(entries[0].mode, 0u);
    EXPECT_EQ(entries[1].mode, 2u);
    EXPECT_EQ(rates[entries[0].firstRate], 0u);
    const struct {
        uint32_t width, height;
        std::vector<uint32_t> rates;
    } expected[] = {{1024, 576, {60, 75}}, {1920, 1080, {60, 144}}};
    for (unsigned i = 0; i < 2; ++i) {
        const OptionDisplayEntry& e = entries[2 + i];
        EXPECT_EQ(e.mode, 1u);
        EXPECT_EQ(e.width, expected[i].width);
        EXPECT_EQ(e.height, expected[i].height);
        std::vector<uint32_t> got(rates.begin() + e.firstRate, rates.begin() + e.firstRate + e.rateCount);
        EXPECT_EQ(got, expected[i].rates);
    }
}

class OptionPageTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // An accepted bind marks the account preferences.
        PrefReset();
        GsReset();
        // No preference context here: what is dirty is not written.
        GraphicSettings::Hooks gs = GsGetHooks();
        gs.setPrefsDirty = [] {};
        GsSetHooks(gs);
        OptionDialogHooks hooks;
        hooks.report = [](const char* line) { s_lines.emplace_back(line); };
        OptionDialogSetHooks(hooks);
        s_lines.clear();
    }
    void TearDown() override {
        OptionDialogSetHooks({});
        OptionGraphicsSetHooks({});
        OptionSoundSetHooks({});
        UiCtlTest::TearDown();
        GsReset();
    }
    uint32_t Page(FrameProc proc) {
        const uint32_t page = FrameCreate(m_parent, 0, 7, proc, nullptr);
        FrameSetPosSize(page, Coord2f{0, 0}, Coord2f{460, 700});
        return page;
    }
    static void Choose(uint32_t list, int32_t value) {
        CtlDropListSetSelection(list, value);
        FrameNotify(list, CTL_DROP_LIST_NOTIFY_SELECTION, 1, nullptr);
    }
    static inline std::vector<std::string> s_lines;
};

// A preset rewrites the settings, every list shows them, and the preset
// list goes back to its empty entry.
TEST_F(OptionPageTest, APresetRereadsEveryListAndThePresetListShowsItsEmptyEntry) {
    using namespace GraphicSettings;
    GraphicSettings::CContext* gs = GsContextGet();
    ASSERT_NE(gs, nullptr);
    gs->SetShadows(4);
    const uint32_t page = Page(OptionGraphicsPageProc);
    const uint32_t shadows = FrameGetChild(page, 30), textures = FrameGetChild(page, 26);
    const uint32_t preset = FrameGetChild(page, 14);
    EXPECT_EQ(CtlDropListGetSelectedValue(shadows), 4);
    Choose(preset, PRESET_BEST_PERFORMANCE);
    EXPECT_EQ(gs->GetShadows(), 1u);
    EXPECT_EQ(gs->GetTextureDetail(), 2u);
    EXPECT_EQ(CtlDropListGetSelectedValue(shadows), 1);
    EXPECT_EQ(CtlDropListGetSelectedValue(textures), 2);
    EXPECT_EQ(CtlDropListGetSelectedValue(preset), -1);
    // The empty entry is the text item: the list's choice, no row of its own.
    EXPECT_TRUE(FrameHasClass(FrameGetChild(preset, CTL_DROP_LIST_CHILD_LABEL), Ui::DropListTextItemProc));
    EXPECT_EQ(s_lines, std::vector<std::string>{"graphics: preset 2"});
}

// A quality list and a switch write their setting at once, and the apply
// step tells them in its own order.
TEST_F(OptionPageTest, AListAndASwitchApplyAtOnce) {
    using namespace GraphicSettings;
    GraphicSettings::CContext* gs = GsContextGet();
    const uint32_t page = Page(OptionGraphicsPageProc);
    Choose(FrameGetChild(page, 30), 3);
    EXPECT_EQ(gs->GetShadows(), 3u);
    const bool depthBlur = gs->GetFlag(FLAG_DEPTH_BLUR);
    const uint32_t box = FrameGetChild(page, 41);
    CtlBtnSetChecked(box, !depthBlur);
    FrameNotify(box, depthBlur ? CTL_BTN_NOTIFY_UNCHECKED : CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
    EXPECT_EQ(gs->GetFlag(FLAG_DEPTH_BLUR), !depthBlur);
    ASSERT_EQ(s_lines.size(), 2u);
    EXPECT_EQ(s_lines[0], "graphics: shadows 3");
    EXPECT_EQ(s_lines[1], std::string("graphics: depthBlur ") + (depthBlur ? "0" : "1"));
}

// Only the address space the process may take limits the top choices: an
// unlimited one (this 64-bit build's usual case) offers high textures and
// the top model qualities, a small limit takes them away.
TEST_F(OptionPageTest, TheAddressSpaceAloneDecidesTheTopTextureAndModelChoices) {
    static uint64_t s_spaceMb;
    OptionGraphicsHooks hooks;
    hooks.addressSpaceMb = [] { return s_spaceMb; };
    OptionGraphicsSetHooks(hooks);
    constexpr uint32_t TEXTURES = 26, MODEL_QUALITY = 38;
    const struct {
        uint64_t spaceMb;
        bool highTextures, topModels;
    } cases[] = {{0, true, true}, {uint64_t{1} << 27, true, true}, {3000, true, false}, {1500, false, false}};
    for (const auto& c : cases) {
        s_spaceMb = c.spaceMb;
        const uint32_t page = Page(OptionGraphicsPageProc);
        EXPECT_EQ(CtlDropListHasEntry(FrameGetChild(page, TEXTURES), 0), c.highTextures) << c.spaceMb << " MB";
        EXPECT_TRUE(CtlDropListHasEntry(FrameGetChild(page, TEXTURES), 1));
        for (int32_t quality : {3, 4})
            EXPECT_EQ(CtlDropListHasEntry(FrameGetChild(page, MODEL_QUALITY), quality), c.topModels)
                << c.spaceMb << " MB, quality " << quality;
        EXPECT_TRUE(CtlDropListHasEntry(FrameGetChild(page, MODEL_QUALITY), 2));
        FrameDestroy(page);
    }
}

// A display mode the device refuses is rolled back to the one applied;
// refused twice, the game goes on in a window.
TEST_F(OptionPageTest, ARefusedDisplayModeRollsBackAndASecondRefusalFallsBackToAWindow) {
    using namespace GraphicSettings;
    static int s_refusals;
    static int s_fallBacks;
    s_refusals = 1;
    s_fallBacks = 0;
    OptionGraphicsHooks hooks;
    hooks.enumModes = [](TArray<OptionDisplayMode>* modes) { modes->Add(OptionDisplayMode{1920, 1080, 32, 60}); };
    hooks.applyDisplay = [](uint32_t, uint32_t, uint32_t, uint32_t) { return s_refusals-- <= 0; };
    hooks.fallBackToWindow = [] { ++s_fallBacks; };
    OptionGraphicsSetHooks(hooks);
    GraphicSettings::CContext* gs = GsContextGet();
    gs->SetScreenMode(SCREEN_MODE_WINDOWED);
    const uint32_t page = Page(OptionGraphicsPageProc);
    const uint32_t list = FrameGetChild(page, 2);
    EXPECT_EQ(CtlDropListGetSelectedValue(list), 0);
    Choose(list, 2);  // 1920 x 1080 fullscreen: refused, the window taken again
    EXPECT_EQ(gs->GetScreenMode(), uint32_t{SCREEN_MODE_WINDOWED});
    EXPECT_EQ(CtlDropListGetSelectedValue(list), 0);
    EXPECT_EQ(s_fallBacks, 0);
    s_refusals = 2;
    Choose(list, 2);
    EXPECT_EQ(s_fallBacks, 1);
    EXPECT_EQ(gs->GetScreenMode(), uint32_t{SCREEN_MODE_WINDOWED});
}

// A new display mode is kept only when the player says so within 15
// seconds; the time-out, a page closed first and a second change while the
// first waits all go back to the mode before.
TEST_F(OptionPageTest, ANewDisplayModeIsRevertedUnlessThePlayerKeepsItInTime) {
    using namespace GraphicSettings;
    OptionGraphicsHooks hooks;
    hooks.enumModes = [](TArray<OptionDisplayMode>* modes) {
        modes->Add(OptionDisplayMode{1280, 720, 32, 60});
        modes->Add(OptionDisplayMode{1920, 1080, 32, 60});
    };
    OptionGraphicsSetHooks(hooks);
    GraphicSettings::CContext* gs = GsContextGet();
    enum Answer { KEEP, TIME_OUT, CLOSED, SECOND_CHANGE };
    for (const Answer answer : {KEEP, TIME_OUT, CLOSED, SECOND_CHANGE}) {
        SCOPED_TRACE(answer);
        gs->SetScreenMode(SCREEN_MODE_WINDOWED);
        const uint32_t page = Page(OptionGraphicsPageProc);
        Choose(FrameGetChild(page, 2), 3);  // 1920 x 1080 fullscreen
        EXPECT_EQ(gs->GetScreenMode(), uint32_t{SCREEN_MODE_FULLSCREEN});
        const uint32_t confirm = FrameGetChild(page, 50);
        ASSERT_NE(confirm, 0u) << "the confirmation";
        EXPECT_EQ(s_lines.back(), "graphics: display mode to keep within 15 s");
        if (answer == KEEP) {
            FrameNotify(FrameGetChild(confirm, DLG_TIMEOUT_CHILD_BOX), DLG_TIMEOUT_NOTIFY_FIRST, 0, nullptr);
        } else if (answer == CLOSED) {
            FrameDestroy(page);
            EXPECT_EQ(gs->GetScreenMode(), uint32_t{SCREEN_MODE_WINDOWED});
            EXPECT_EQ(s_lines.back(), "graphics: display mode reverted");
            continue;
        } else {
            if (answer == SECOND_CHANGE)
                Choose(FrameGetChild(page, 2), 1);  // windowed fullscreen, the first still waiting
            Step(15.0f);
        }
        EXPECT_EQ(FrameGetChild(page, 50), 0u);
        EXPECT_EQ(gs->GetScreenMode(), answer == KEEP ? uint32_t{SCREEN_MODE_FULLSCREEN} : uint32_t{SCREEN_MODE_WINDOWED});
        EXPECT_EQ(CtlDropListGetSelectedValue(FrameGetChild(page, 2)), answer == KEEP ? 3 : 0) << "the list shows the mode";
        EXPECT_EQ(s_lines.back(), answer == KEEP ? "graphics: display mode kept" : "graphics: display mode reverted");
        s_lines.clear();
        FrameDestroy(page);
        EXPECT_TRUE(s_lines.empty()) << "an answered confirmation is over";
    }
}

// A bind button starts the recorder; a captured key accepted is the
// action's new bind, and the rows are made again with it.
TEST_F(OptionPageTest, ABindButtonCapturesAKeyAndAcceptMakesItTheBind) {
    using namespace InputBinding;
    InputBinding::CContext* ib = InputBindingContext();
    ASSERT_NE(ib, nullptr);
    ib->ReloadActions(nullptr, 0);
    ib->SetExpandedGroups(~0u);
    constexpr uint32_t TOGGLE_ACTION = 48;  // TargetAutoTargetingToggle
    const uint32_t page = Page(OptionControlsPageProc);
    EXPECT_EQ(FrameGetChild(page, 1000 + 13), 0u);
    EXPECT_EQ(FrameGetChild(page, 1000 + 122), 0u);
    // A group's header folds it; the context keeps the fold for the next page.
    FrameNotify(FrameGetChild(page, 100 + 0), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(ib->GetExpandedGroups() & 1, 0u);
    Update();
    EXPECT_EQ(FrameGetChild(page, 1000 + 0), 0u) << "MoveForward folded away";
    FrameNotify(FrameGetChild(page, 100 + 0), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Update();
    const uint32_t button = FrameGetChild(page, 2000 + TOGGLE_ACTION * 2 + 1);
    ASSERT_NE(button, 0u);
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_TRUE(ib->GetRecording().IsActive());
    Update();
    const uint32_t accept = FrameGetChild(page, 13);
    ASSERT_NE(accept, 0u) << "the capture band";
    constexpr uint32_t KEY_F10 = 41;
    ib->OnKeyDown(KEY_F10, false);
    ib->OnKeyUp(KEY_F10);
    EXPECT_TRUE(IbMatchIsAcceptable(ib->GetRecording().Match()));
    FrameNotify(accept, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_FALSE(ib->GetRecording().IsActive());
    EXPECT_EQ(ib->GetAction(TOGGLE_ACTION)->Bind(1).Kind(), uint32_t{INPUT_BIND_KEY});
    EXPECT_EQ(ib->GetAction(TOGGLE_ACTION)->Bind(1).Value1(), KEY_F10);
    Update();
    EXPECT_EQ(FrameGetChild(page, 13), 0u) << "the band is gone";
    ASSERT_FALSE(s_lines.empty());
    EXPECT_EQ(s_lines.back(), "controls: TargetAutoTargetingToggle slot 1 bound to F10");
    ib->ResetAllBinds();
}

// A key another action holds is a clash the capture names and still
// accepts: one of the action's own group loses the key, one of another
// group keeps it; nothing pressed yet cannot be accepted. Restore, once
// confirmed, puts every default bind back.
TEST_F(OptionPageTest, TheCaptureNamesAClashAndAcceptsItAndRestorePutsTheDefaultsBack) {
    using namespace InputBinding;
    InputBinding::CContext* ib = InputBindingContext();
    ib->ReloadActions(nullptr, 0);
    ib->ResetAllBinds();
    ib->SetExpandedGroups(~0u);
    constexpr uint32_t TARGET = 48;  // TargetAutoTargetingToggle
    const uint32_t group = ib->GetAction(TARGET)->Group();
    // A plain key held by an action of the target's group and one of another.
    uint32_t sameGroup = INPUT_ACTIONS, otherGroup = INPUT_ACTIONS;
    for (uint32_t id = 0; id < INPUT_ACTIONS; ++id) {
        const CAction* a = ib->GetAction(id);
        if (id == TARGET || !a || !a->InUse() || a->Bind(0).Kind() != INPUT_BIND_KEY || a->Bind(0).Value2() ||
            IbModifierOfKey(a->Bind(0).Value1()))
            continue;
        uint32_t& slot = a->Group() == group ? sameGroup : otherGroup;
        if (slot == INPUT_ACTIONS)
            slot = id;
    }
    ASSERT_LT(sameGroup, INPUT_ACTIONS);
    ASSERT_LT(otherGroup, INPUT_ACTIONS);
    const uint32_t sameKey = ib->GetAction(sameGroup)->Bind(0).Value1();
    const uint32_t otherKey = ib->GetAction(otherGroup)->Bind(0).Value1();
    const uint32_t defaultKind = ib->GetAction(TARGET)->Bind(1).Kind(), defaultKey = ib->GetAction(TARGET)->Bind(1).Value1();

    const uint32_t page = Page(OptionControlsPageProc);
    const auto capture = [&](uint32_t key) {
        FrameNotify(FrameGetChild(page, 2000 + TARGET * 2 + 1), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
        Update();
        EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, 13))) << "nothing pressed yet";
        ib->OnKeyDown(key, false);
        ib->OnKeyUp(key);
    };
    const auto status = [&] {
        TArray<char16_t> text;
        CtlTextGetCodedText(FrameGetChild(page, 12), &text);
        return std::u16string(text.Count() ? text.Data() : u"");
    };
    const struct {
        uint32_t key, holder, match;
        const char16_t* words;
        bool holderKeeps;
    } cases[] = {
        {sameKey, sameGroup, MATCH_CONFLICT_GROUP, u"Taken in this group", false},
        {otherKey, otherGroup, MATCH_CONFLICT_OTHER, u"Taken elsewhere", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.match);
        capture(c.key);
        EXPECT_EQ(ib->GetRecording().Match(), c.match);
        EXPECT_NE(status().find(c.words), std::u16string::npos) << std::string(status().begin(), status().end());
        EXPECT_NE(status().find(ib->GetAction(c.holder)->Name()), std::u16string::npos);
        ASSERT_TRUE(FrameIsEnabled(FrameGetChild(page, 13)));
        FrameNotify(FrameGetChild(page, 13), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
        Update();
        EXPECT_EQ(ib->GetAction(TARGET)->Bind(1).Value1(), c.key);
        EXPECT_EQ(ib->GetAction(c.holder)->Bind(0).Kind() == INPUT_BIND_KEY, c.holderKeeps);
    }
    // A capture cancelled changes nothing.
    capture(sameKey);
    FrameNotify(FrameGetChild(page, 14), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_FALSE(ib->GetRecording().IsActive());
    EXPECT_EQ(ib->GetAction(TARGET)->Bind(1).Value1(), otherKey);
    Update();

    FrameNotify(FrameGetChild(page, 2), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Update();
    ASSERT_NE(FrameGetChild(page, 3), 0u) << "restore asks first";
    EXPECT_EQ(ib->GetAction(TARGET)->Bind(1).Value1(), otherKey);
    FrameNotify(FrameGetChild(page, 3), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Update();
    EXPECT_EQ(FrameGetChild(page, 3), 0u);
    EXPECT_EQ(ib->GetAction(TARGET)->Bind(1).Kind(), defaultKind);
    EXPECT_EQ(ib->GetAction(TARGET)->Bind(1).Value1(), defaultKey);
    EXPECT_EQ(ib->GetAction(sameGroup)->Bind(0).Value1(), sameKey);
    EXPECT_EQ(s_lines.back(), "controls: every default bind restored");
    ib->ResetAllBinds();
}

// The sound page writes each volume as it moves and the two value sliders
// as they are let go; restore puts the defaults back on every slider.
TEST_F(OptionPageTest, TheSoundSlidersWriteTheAudioOptionsAndRestoreRereadsThem) {
    Au::CVaraContext* audio = Au::AuVaraContextGet();
    audio->ResetOptions();
    const uint32_t page = Page(OptionSoundPageProc);
    const uint32_t music = FrameGetChild(page, 3), interval = FrameGetChild(page, 24);
    EXPECT_EQ(CtlSliderGetValue(music), 50);
    CtlSliderSetValue(music, 30);
    FrameNotify(music, CTL_SLIDER_NOTIFY_CHANGED, 30, nullptr);
    EXPECT_FLOAT_EQ(audio->GetVolume(AU_VOLUME_CHANNEL_MUSIC), 0.3f);
    FrameNotify(interval, CTL_SLIDER_NOTIFY_CHANGED, 200, nullptr);
    EXPECT_FLOAT_EQ(audio->GetMusicInterval(), AuVaraOptionsDefaults().musicInterval) << "not before it is let go";
    FrameNotify(interval, CTL_SLIDER_NOTIFY_RELEASED, 200, nullptr);
    EXPECT_FLOAT_EQ(audio->GetMusicInterval(), 2.0f);
    // The default device is the only entry.
    const uint32_t devices = FrameGetChild(page, 1);
    EXPECT_EQ(CtlDropListGetSelectedValue(devices), -1);
    FrameNotify(FrameGetChild(page, 25), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_FLOAT_EQ(audio->GetVolume(AU_VOLUME_CHANNEL_MUSIC), 0.5f);
    EXPECT_EQ(CtlSliderGetValue(music), 50);
    EXPECT_EQ(s_lines.back(), "sound: defaults restored");
    audio->ResetOptions();
}

// The device list holds the engine's output devices after the default
// entry; a choice gives the audio context the device's id, the stored
// device is selected when the page opens again, and a device that goes
// away while chosen leaves the list on the default entry.
TEST_F(OptionPageTest, TheDeviceListFollowsTheEnginesDevices) {
    static std::vector<std::pair<Guid, std::u16string>> s_devices;
    static Audio::IAuDeviceListListener* s_listener;
    const Guid speakers{1, 0, 0, {}}, headset{2, 0, 0, {}};
    s_devices = {{speakers, u"Speakers"}, {headset, u"Headset"}};
    s_listener = nullptr;
    OptionSoundHooks hooks;
    hooks.listDevices = [](TArray<AudioDriverInfo>* out) {
        out->Clear();
        for (const auto& [id, name] : s_devices) {
            AudioDriverInfo info;
            info.guid = id;
            info.name = name.c_str();
            out->Add(info);
        }
        return out->Count();
    };
    hooks.watchDevices = [](Audio::IAuDeviceListListener* listener) { s_listener = listener; };
    OptionSoundSetHooks(hooks);
    Au::CVaraContext* audio = Au::AuVaraContextGet();
    audio->ResetOptions();
    uint32_t page = Page(OptionSoundPageProc);
    ASSERT_NE(s_listener, nullptr);
    uint32_t list = FrameGetChild(page, 1);
    for (int32_t entry : {-1, 0, 1})
        EXPECT_TRUE(CtlDropListHasEntry(list, entry)) << entry;
    EXPECT_EQ(CtlDropListGetSelectedValue(list), -1);
    Choose(list, 1);
    EXPECT_TRUE(GuidEqual(audio->GetDeviceId(), headset));
    EXPECT_EQ(s_lines.back(), "sound: device Headset");
    FrameDestroy(page);
    EXPECT_EQ(s_listener, nullptr) << "the page's listener goes with it";

    page = Page(OptionSoundPageProc);
    list = FrameGetChild(page, 1);
    EXPECT_EQ(CtlDropListGetSelectedValue(list), 1) << "the stored device";
    s_devices.pop_back();
    s_listener->OnDeviceListChanged(0);
    EXPECT_FALSE(CtlDropListHasEntry(list, 1));
    EXPECT_EQ(CtlDropListGetSelectedValue(list), -1) << "the vanished device shows as the default";
    Choose(list, -1);
    EXPECT_TRUE(GuidIsZero(audio->GetDeviceId()));
    EXPECT_EQ(s_lines.back(), "sound: the default device");
    FrameDestroy(page);
    OptionSoundSetHooks({});
    audio->ResetOptions();
}

using OptionGeneralTest = TUiContextFixture<OptionPageTest>;

// The dialog opens on its first tab; another tab discards the page shown
// (a graphics change made on it is read again when its tab comes back);
// the performance line is read again each second, not between.
TEST_F(OptionGeneralTest, ATabSwitchDiscardsThePageAndThePerformanceLineFollowsEachSecond) {
    static uint32_t s_fps;
    s_fps = 30;
    OptionDialogHooks hooks = OptionDialogGetHooks();
    hooks.framesPerSecond = [] { return s_fps; };
    hooks.latestPing = [] { return 42u; };
    OptionDialogSetHooks(hooks);
    GraphicSettings::CContext* gs = GsContextGet();
    gs->SetShadows(2);
    const uint32_t dialog = MakeDialog(CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, {500, 660}, {10, 10},
                                       OptionDialogProc);
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    ASSERT_NE(page, 0u);
    const auto performance = [&] {
        TArray<char16_t> text;
        CtlTextGetCodedText(FrameGetChild(page, OPTION_DIALOG_CHILD_PERFORMANCE), &text);
        return std::u16string(text.Count() ? text.Data() : u"");
    };
    EXPECT_TRUE(FrameHasClass(OptionDialogGetPage(page), OptionGeneralPageProc));
    EXPECT_NE(performance().find(u"30 fps, ping 42 ms"), std::u16string::npos);

    OptionDialogSelectTab(page, OPTION_DIALOG_TAB_GRAPHICS);
    const uint32_t graphics = OptionDialogGetPage(page);
    ASSERT_TRUE(FrameHasClass(graphics, OptionGraphicsPageProc));
    Choose(FrameGetChild(graphics, 30), 3);
    OptionDialogSelectTab(page, OPTION_DIALOG_TAB_SOUND);
    EXPECT_FALSE(FrameIsValid(graphics)) << "the graphics page is gone";
    EXPECT_TRUE(FrameHasClass(OptionDialogGetPage(page), OptionSoundPageProc));
    OptionDialogSelectTab(page, OPTION_DIALOG_TAB_GRAPHICS);
    EXPECT_EQ(CtlDropListGetSelectedValue(FrameGetChild(OptionDialogGetPage(page), 30)), 3);

    s_fps = 55;
    Step(0.5f);
    EXPECT_NE(performance().find(u"30 fps"), std::u16string::npos) << "not before the second is up";
    Step(0.6f);
    EXPECT_NE(performance().find(u"55 fps"), std::u16string::npos);
    s_fps = 12;
    Step(1.0f);
    EXPECT_NE(performance().find(u"12 fps"), std::u16string::npos) << "the timer runs on";
    FrameDestroy(dialog);
}

// The camera reset puts every camera value and switch back, a field of view
// of 50 degrees among them, and the page shows them.
TEST_F(OptionGeneralTest, TheCameraResetRestoresTheCameraSectionAndThePageRereadsIt) {
    ui->SetCameraRotation(180);
    ui->SetCameraShift(-12);
    ui->SetCameraFov(65);
    ui->SetUiFlag(4, false);
    ui->SetUiFlag(42, true);
    const uint32_t page = Page(OptionGeneralPageProc);
    EXPECT_EQ(CtlSliderGetValue(FrameGetChild(page, 47)), 65);
    FrameNotify(FrameGetChild(page, 49), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_FLOAT_EQ(ui->GetCameraRotation(), 100.0f);
    EXPECT_EQ(ui->GetCameraShift(), 0);
    EXPECT_EQ(ui->GetCameraShiftVertical(), 20);
    EXPECT_EQ(ui->GetCameraShiftVerticalNear(), 24);
    EXPECT_EQ(ui->GetCameraOcclusionDetection(), 1u);
    EXPECT_EQ(ui->GetCameraDollySensitivity(), 6u);
    EXPECT_EQ(ui->GetCameraFov(), 50u);
    for (const auto& [flag, on] : {std::pair{15u, false}, {4u, true}, {5u, false}, {43u, true}, {42u, false}})
        EXPECT_EQ(ui->IsUiFlagSet(flag), on) << "flag " << flag;
    EXPECT_EQ(CtlSliderGetValue(FrameGetChild(page, 47)), 50);
    EXPECT_EQ(CtlSliderGetValue(FrameGetChild(page, 29)), 100);
    EXPECT_TRUE(CtlBtnIsChecked(FrameGetChild(page, 37)));
    EXPECT_FALSE(CtlBtnIsChecked(FrameGetChild(page, 48)));
}

// Check boxes write their flags at once; the tooltips' box shows its flag
// the other way round.
TEST_F(OptionGeneralTest, CheckBoxesWriteTheirFlagsAndRow22IsInverted) {
    const uint32_t page = Page(OptionGeneralPageProc);
    const struct {
        uint32_t code, flag, notify;
        bool set;
    } cases[] = {
        {22, 8, CTL_BTN_NOTIFY_UNCHECKED, true},
        {22, 8, CTL_BTN_NOTIFY_CHECKED, false},
        {14, 1, CTL_BTN_NOTIFY_CHECKED, true},
        {14, 1, CTL_BTN_NOTIFY_UNCHECKED, false},
    };
    for (const auto& c : cases) {
        FrameNotify(FrameGetChild(page, c.code), c.notify, 0, nullptr);
        EXPECT_EQ(ui->IsUiFlagSet(c.flag), c.set) << "row " << c.code << " notification " << c.notify;
    }
}

// With the account configuration's flag 31 the interface forces the starred
// camera rows: they are not made.
TEST_F(OptionGeneralTest, TheStarredRowsAreAbsentWhileTheAccountForcesThem) {
    for (const bool forced : {false, true}) {
        g_uiConfigFlag31 = forced;
        const uint32_t page = Page(OptionGeneralPageProc);
        for (uint32_t code : {33u, 35u, 41u, 43u, 45u, 47u, 48u, 49u})
            EXPECT_EQ(FrameGetChild(page, code) != 0, !forced) << "row " << code;
        EXPECT_NE(FrameGetChild(page, 29), 0u);
        FrameDestroy(page);
    }
}

// A language the client cannot use (no texts or voices of it installed, or
// installed but not offered) is refused wherever it is chosen: the page says
// so under the lists with the reason, tells the refusal with its code, keeps
// the language in use, and a voice that was to follow the text stops
// nothing it did before. The list is filled again with what is installed.
TEST_F(OptionGeneralTest, ARefusedLanguageIsAnnouncedAndTheLanguageInUseStays) {
    constexpr uint32_t TEXT_LIST = 1, VOICE_LIST = 3, NOTICE = 76, FLAG_VOICE_FOLLOWS_TEXT = 14;
    constexpr int FRENCH = 2;
    constexpr uint32_t ALL_LANGUAGES = 0x3F;
    const struct {
        uint32_t list;
        unsigned use;
        bool following;
        bool installed;
        const char* line;
        const char16_t* notice;
    } cases[] = {
        {TEXT_LIST, LANGUAGE_USE_TEXT, false, false, "general: language 2 refused (3)",
         u"French cannot be chosen (not installed)."},
        {VOICE_LIST, LANGUAGE_USE_VOICE, true, false, "general: language 2 refused (3)",
         u"French cannot be chosen (not installed)."},
        // Start-up offers only Chinese of the installed languages.
        {TEXT_LIST, LANGUAGE_USE_TEXT, false, true, "general: language 2 refused (1)",
         u"French cannot be chosen (not offered)."},
        {VOICE_LIST, LANGUAGE_USE_VOICE, true, true, "general: language 2 refused (1)",
         u"French cannot be chosen (not offered)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("list ") + std::to_string(c.list) + (c.installed ? ", installed" : ""));
        LanguageReset();
        if (c.installed) {
            for (unsigned use = 0; use < LANGUAGE_USES; ++use)
                LanguageSetAvailable(use, ALL_LANGUAGES);
            LanguageSelectFromSystem();
        }
        ui->SetUiFlag(FLAG_VOICE_FOLLOWS_TEXT, c.following);
        const uint32_t page = Page(OptionGeneralPageProc);
        const int before = LanguageGetSelected(c.use);
        // French offered as a list would have offered it before its files went.
        const uint32_t list = FrameGetChild(page, c.list);
        ASSERT_NE(list, 0u);
        if (!c.installed)
            OptionDropListAdd(list, FRENCH, u"French");
        ASSERT_TRUE(CtlDropListHasEntry(list, FRENCH));
        s_lines.clear();
        Choose(list, FRENCH);
        ASSERT_FALSE(s_lines.empty());
        EXPECT_EQ(s_lines.back(), c.line);
        // The notice's coded text carries the words as its literal.
        TArray<char16_t> text;
        CtlTextGetCodedText(FrameGetChild(page, NOTICE), &text);
        EXPECT_NE(std::u16string(text.Count() ? text.Data() : u"").find(c.notice), std::u16string::npos);
        EXPECT_EQ(LanguageGetSelected(c.use), before);
        EXPECT_EQ(ui->IsUiFlagSet(FLAG_VOICE_FOLLOWS_TEXT), c.following);
        EXPECT_EQ(CtlDropListHasEntry(list, FRENCH), c.installed);
        FrameDestroy(page);
    }
    LanguageReset();
}

}  // namespace
