// The appearance editor on the null device over a configuration the test
// builds: which groups each mode offers, the arc the group buttons stand
// on, the settings panel's controls and what they write, and the doll
// grid's order, columns and scrolling.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Engine/Controls/CtlSlider.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Ui/Services/Portraits/PortraitManager.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenStarter.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

using namespace Content;

// The host: the appearance bytes and every call, by name.
class CAppearanceHost final : public ICharAppearanceOwner {
public:
    CAppearanceHost() {
        std::memset(bytes, 0, sizeof bytes);
        bytes[CHAR_APPEARANCE_INDEX_RACE] = 2;
    }
    uint32_t GetRace() override { return bytes[CHAR_APPEARANCE_INDEX_RACE]; }
    uint32_t GetSex() override { return bytes[CHAR_APPEARANCE_INDEX_SEX]; }
    void GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) override { std::memcpy(out, bytes, CHAR_APPEARANCES); }
    void GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t sex) override {
        std::memcpy(out, bytes, CHAR_APPEARANCES);
        out[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(sex);
    }
    void GetDyeTargets(TArray<uint64_t>* out) override {
        calls.push_back("targets");
        for (uint64_t token : targets)
            out->Add(token);
    }
    uint32_t GetDyeColor(uint32_t, uint32_t) override { return dyeColor; }
    void SetDyeColor(uint32_t colorId, uint32_t equipSlot, uint32_t colorSlot) override {
        calls.push_back("dye " + std::to_string(colorId) + " " + std::to_string(equipSlot) + " " +
                        std::to_string(colorSlot));
    }
    void SetDyePreview(bool on) override { calls.push_back(std::string("preview ") + (on ? "on" : "off")); }
    void EnableDyePreviewToggle(bool on) override { calls.push_back(std::string("toggle ") + (on ? "on" : "off")); }
    void ResetPreviewOption(uint32_t value) override { calls.push_back("reset " + std::to_string(value)); }
    void SetDyeMode(bool on) override { calls.push_back(std::string("dyeMode ") + (on ? "on" : "off")); }
    void SetAppearanceValue(uint32_t index, uint8_t value) override {
        bytes[index] = value;
        calls.push_back("set " + std::to_string(index) + "=" + std::to_string(value));
    }
    void SetCloseUp(bool on) override { calls.push_back(std::string("closeUp ") + (on ? "on" : "off")); }
    void Refresh() override { calls.push_back("refresh"); }

    bool Heard(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
    uint8_t bytes[CHAR_APPEARANCES];
    std::vector<std::string> calls;
    std::vector<uint64_t> targets;
    uint32_t dyeColor = 0;
};

// A configuration of three top-level groups:
//  0 Body (framed): Height (height slider, then a labelled slider), Colour (a colour grid);
//  1 Head (close-up; bit 0 not offered in creation... no: only its sub-group Face is
//    flagged for the limited change, two levels down);
//  2 Hair: no sub-groups (a narrow button).
struct CaTestConfig {
    CharCreateConfigSlider height{15, 0, 0, 0.9f, 1.1f}, nose{10, 501, 502, 0, 1};
    CharCreateConfigColor colors[4] = {{nullptr, 1, {255, 0, 0}, 0},
                                       {nullptr, 2, {0, 255, 0}, 1},
                                       {nullptr, 3, {0, 0, 255}, 0},
                                       {nullptr, 4, {9, 9, 9}, 1}};
    CharCreateConfigPalette palette{{0, 0, 0}, colors, 4};
    CharCreateConfigColorPicker picker{&palette, 4, 1};
    CharCreateConfigDollButton dolls{3, 1};
    CharCreateConfigOption heightOptions[2] = {{24, 0, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, &height},
                                               {10, 601, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, &nose}};
    CharCreateConfigOption colorOptions[1] = {{6, 602, CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER, &picker}};
    CharCreateConfigOption hairOptions[1] = {{8, 0, CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON, &dolls}};
    CharCreateConfigGroup bodyGroups[2] = {{1, heightOptions, 2, nullptr, 11, 12, 0},
                                           {2, colorOptions, 1, nullptr, 13, 14, 0}};
    CharCreateConfigSubgroups bodySubs{CHAR_CREATE_SUBGROUPS_FLAG_FRAMED, bodyGroups, 2};
    // Face is flagged for the limited change inside a sub-group of its own.
    CharCreateConfigGroup faceInner[1] = {{3, hairOptions, 1, nullptr, 21, 22, CHAR_CREATE_GROUP_FLAG_LIMITED_CHANGE}};
    CharCreateConfigSubgroups faceInnerSubs{0, faceInner, 1};
    CharCreateConfigGroup headGroups[2] = {{4, colorOptions, 1, &faceInnerSubs, 23, 24, 0},
                                           {5, colorOptions, 1, nullptr, 25, 26, CHAR_CREATE_GROUP_FLAG_NOT_IN_CREATION}};
    CharCreateConfigSubgroups headSubs{CHAR_CREATE_SUBGROUPS_FLAG_CLOSE_UP, headGroups, 2};
    CharCreateConfigGroup groups[3] = {{6, nullptr, 0, &bodySubs, 1, 2, 0},
                                       {7, nullptr, 0, &headSubs, 3, 4, 0},
                                       {8, hairOptions, 1, nullptr, 5, 6, 0}};
    CharCreateConfigToken hair[7] = {{70, 0, Token64("hairg").Bits(), 0, 1}, {10, 0, Token64("haira").Bits(), 0, 1},
                                     {40, 0, Token64("haird").Bits(), 0, 1}, {20, 0, Token64("hairb").Bits(), 0, 1},
                                     {60, 0, Token64("hairf").Bits(), 0, 1}, {30, 0, Token64("hairc").Bits(), 0, 1},
                                     {50, 0, Token64("haire").Bits(), 0, 1}};
    CharCreateConfigDef def{groups, 3, {nullptr, nullptr, nullptr, hair, nullptr}, {0, 0, 0, 7, 0}, nullptr, 0};
};
CaTestConfig* g_caConfig = nullptr;
bool g_caNoConfig = false;
const CharCreateConfigDef* CaTestSource(uint32_t, uint32_t) { return g_caNoConfig ? nullptr : &g_caConfig->def; }

// Dye targets by token: the composite type and the four channel entries.
// 0xA0 a glove of three channels after an absent first, 0xB0 none in the
// data, 0xC0 a boot with no channel, 0xD0 a coat with channel 0 only, 0xE0
// and 0xF0 of types that are no garment's.
constexpr uint64_t DYE_GLOVES = 0xA0, DYE_NO_DATA = 0xB0, DYE_NO_CHANNEL = 0xC0, DYE_COAT = 0xD0, DYE_TYPE_7 = 0xE0,
                   DYE_TYPE_15 = 0xF0;
bool CaTestDyeData(Token64, uint64_t token, CharAppearanceDyeData* out) {
    switch (token) {
    case DYE_GLOVES: *out = {9, {0, 5, 6, 7}}; return true;
    case DYE_NO_CHANNEL: *out = {8, {0, 0, 0, 0}}; return true;
    case DYE_COAT: *out = {12, {3, 0, 0, 0}}; return true;
    case DYE_TYPE_7: *out = {7, {1, 1, 0, 0}}; return true;
    case DYE_TYPE_15: *out = {15, {1, 0, 0, 0}}; return true;
    default: return false;
    }
}
// The dye palette: ids 11, 12 (offered only when changing) and 13.
const CharCreateConfigColor DYE_COLORS[3] = {{nullptr, 11, {200, 30, 30}, 0}, {nullptr, 12, {30, 200, 30}, 1},
                                             {nullptr, 13, {60, 120, 230}, 0}};
const CharCreateConfigPalette DYE_PALETTE{{0, 0, 0}, DYE_COLORS, 3};
const CharCreateConfigPalette* CaTestDyePalette() { return &DYE_PALETTE; }

class CharAppearanceTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_caConfig = &m_config;
        g_caNoConfig = false;
        CharAppearanceSetConfigSource(CaTestSource);
        CharAppearanceSetDyeDataSource(CaTestDyeData);
        CharAppearanceSetDyePaletteSource(CaTestDyePalette);
    }
    void TearDown() override {
        CharAppearanceSetDyeDataSource(nullptr);
        CharAppearanceSetDyePaletteSource(nullptr);
        CharAppearanceSetConfigSource(nullptr);
        g_caConfig = nullptr;
        UiCtlTest::TearDown();
    }
    CCharAppearance* Make(uint32_t mode) {
        CCharAppearance* editor = CtlInstanceCreateChild<CCharAppearance>(m_parent, 0x110, 5, &m_host);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            FrameSetPosSize(editor->m_frameId, Coord2f{0, 0}, Coord2f{1000, 760});
            editor->Init(mode);
        }
        return editor;
    }
    static void Tick(float dt = 0.05f, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            FrameUpdate(dt, 0, 0);
    }
    template <class T>
    static T* Child(uint32_t parent, uint32_t code) {
        const uint32_t frame = FrameGetChild(parent, code);
        return frame ? static_cast<T*>(FrameGetInstance(frame)) : nullptr;
    }

    CaTestConfig m_config;
    CAppearanceHost m_host;
};

}  // namespace

// ---- the editor ----

TEST_F(CharAppearanceTest, EachModeOffersItsGroupsAndTheFirstGroupShowsItsFirstSubgroup) {
    struct Case {
        uint32_t mode;
        uint32_t panels;
        bool headFaceOffered, headHiddenOffered;
    };
    for (const Case& c : {Case{CHAR_APPEARANCE_MODE_CREATE, 3, true, false}, Case{CHAR_APPEARANCE_MODE_CHANGE, 3, true, true},
                          Case{CHAR_APPEARANCE_MODE_CHANGE_LIMITED, 1, true, false}}) {
        m_host.calls.clear();
        CCharAppearance* editor = Make(c.mode);
        ASSERT_NE(editor, nullptr);
        // The limited change offers only Head: its Face sub-group has a
        // sub-group flagged two levels down.
        EXPECT_EQ(editor->GroupPanelCount(), c.panels) << c.mode;
        EXPECT_EQ(CharAppearanceGroupIsOffered(&m_config.headGroups[0], c.mode), c.headFaceOffered) << c.mode;
        EXPECT_EQ(CharAppearanceGroupIsOffered(&m_config.headGroups[1], c.mode), c.headHiddenOffered) << c.mode;
        const CharCreateGroup* first = c.mode == CHAR_APPEARANCE_MODE_CHANGE_LIMITED ? &m_config.groups[1] : &m_config.groups[0];
        EXPECT_EQ(editor->GetActiveGroup(), first) << c.mode;
        EXPECT_EQ(editor->Settings()->ShownGroup(), first->subgroups->groups) << c.mode;
        EXPECT_EQ(editor->Settings()->TitleId(), first->title) << c.mode;
        EXPECT_TRUE(m_host.Heard("reset 1")) << c.mode;
        FrameDestroy(editor->m_frameId);
    }
    // The enumeration's cursor and first index.
    uint32_t cursor = 0;
    int32_t firstIndex = 7;
    EXPECT_EQ(CharAppearanceNextGroup(&m_config.def, CHAR_APPEARANCE_MODE_CHANGE_LIMITED, &cursor, &firstIndex),
              &m_config.groups[1]);
    EXPECT_EQ(firstIndex, 1);
    EXPECT_EQ(CharAppearanceNextGroup(&m_config.def, CHAR_APPEARANCE_MODE_CHANGE_LIMITED, &cursor, &firstIndex), nullptr);
    int32_t index = 0;
    EXPECT_EQ(CharAppearanceFirstSubgroup(nullptr, 0, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(CharAppearanceTest, AFirstGroupWithoutSubgroupsLeavesTheSettingsEmptyUntilAClick) {
    std::swap(m_config.groups[0], m_config.groups[2]);  // Hair first
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    EXPECT_EQ(editor->GetActiveGroup(), nullptr);
    EXPECT_EQ(editor->Settings()->ShownGroup(), nullptr);
    EXPECT_EQ(editor->Settings()->OptionCount(), 0u);
    // Hair's own panel has only its narrow button; a click shows Hair's options.
    CCharAppearanceGroup* hair = editor->GroupPanel(0);
    ASSERT_EQ(hair->ButtonCount(), 1u);
    EXPECT_FALSE(hair->Button(CHAR_APPEARANCE_FIRST_BUTTON)->HasSubgroups());
    hair->Select(&m_config.groups[0], CHAR_APPEARANCE_FIRST_BUTTON);
    EXPECT_EQ(editor->Settings()->ShownGroup(), &m_config.groups[0]);
    EXPECT_EQ(editor->Settings()->OptionCount(), 1u);
    EXPECT_TRUE(hair->Button(CHAR_APPEARANCE_FIRST_BUTTON)->IsSelected());
    // A top-level group: the settings show its first sub-group, the host
    // goes close-up for Head and hears the toggles.
    m_host.calls.clear();
    editor->SelectGroup(&m_config.groups[1]);
    EXPECT_EQ(editor->GetActiveGroup(), &m_config.groups[1]);
    EXPECT_EQ(editor->Settings()->ShownGroup(), &m_config.headGroups[0]);
    EXPECT_TRUE(editor->IsCloseUp());
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"closeUp on", "toggle on", "dyeMode off"}));
}

TEST_F(CharAppearanceTest, HidingTheEditorResetsThePreviewAndAGroupWithoutAPanelFallsBackToTheFirst) {
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    m_host.calls.clear();
    FrameShow(editor->m_frameId, false);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"reset 1", "refresh"}));
    m_host.calls.clear();
    FrameShow(editor->m_frameId, true);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"refresh"}));
    // A group the editor has no panel for (not offered in creation) is no
    // fatal fault: the first group is taken.
    CharCreateGroup stray{9, nullptr, 0, &m_config.headSubs, 0, 0, 0};
    editor->SelectGroup(&stray);
    EXPECT_EQ(editor->GetActiveGroup(), &m_config.groups[0]);
    // No configuration for the race and sex: only the settings panel.
    g_caNoConfig = true;
    editor->Rebuild();
    EXPECT_EQ(editor->GroupPanelCount(), 0u);
    EXPECT_NE(editor->Settings(), nullptr);
}

// The first group standing in for one without a panel may itself have no
// sub-groups: it is shown, nothing is read from sub-groups it lacks.
TEST_F(CharAppearanceTest, AStrayGroupFallsBackToAFirstGroupWithoutSubgroups) {
    m_config.def.groups = &m_config.groups[2];  // Hair only
    m_config.def.groupCount = 1;
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    CharCreateGroup stray{9, nullptr, 0, &m_config.headSubs, 0, 0, 0};
    editor->SelectGroup(&stray);
    EXPECT_EQ(editor->GetActiveGroup(), &m_config.groups[2]);
    EXPECT_FALSE(editor->IsCloseUp());
    EXPECT_EQ(editor->Settings()->ShownGroup(), &m_config.groups[2]);
}

// A stored byte past its slider's steps (the nose has 10) shows at the end
// of the track and is logged; the byte is kept until the player moves it.
TEST_F(CharAppearanceTest, AByteBeyondItsSlidersStepsShowsAtTheEnd) {
    m_host.bytes[7] = 200;
    CLogCapture log;
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    const uint32_t option = FrameGetChild(editor->Settings()->m_frameId, CHAR_APPEARANCE_FIRST_OPTION + 1);
    const uint32_t control =
        FrameGetChild(FrameGetChild(option, CHAR_APPEARANCE_OPTION_CONTROL), CHAR_APPEARANCE_SLIDER_CONTROL);
    EXPECT_EQ(CtlSliderGetValue(control), 10);
    EXPECT_EQ(m_host.bytes[7], 200);
    EXPECT_FALSE(CLogCapture::Take().empty());
}

// A record whose race or sex no model has (the server's, in a change):
// the editor stays empty and logs, the dye entry too, and it fills again
// once the record is sound.
TEST_F(CharAppearanceTest, ARaceOrSexNoModelHasLeavesTheEditorEmpty) {
    for (const auto& [race, sex] : {std::pair<uint8_t, uint8_t>{7, 0}, {2, 3}}) {
        m_host.bytes[CHAR_APPEARANCE_INDEX_RACE] = race;
        m_host.bytes[CHAR_APPEARANCE_INDEX_SEX] = sex;
        CLogCapture log;
        CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GroupPanelCount(), 0u) << int(race) << " " << int(sex);
        EXPECT_EQ(editor->GetRaceToken().Bits(), 0u);
        editor->SelectDyeTarget(0);
        editor->SelectDyeTarget(DYE_GLOVES);
        editor->SelectGroup(&m_config.groups[2]);
        EXPECT_EQ(editor->GetActiveGroup(), nullptr);
        // The hair dolls shown all the same make no doll.
        editor->Settings()->SetGroup(&m_config.groups[2], CHAR_APPEARANCE_MODE_CREATE);
        const uint32_t option = FrameGetChild(editor->Settings()->m_frameId, CHAR_APPEARANCE_FIRST_OPTION);
        auto* grid = Child<CCharAppearanceDollButtons>(option, CHAR_APPEARANCE_OPTION_CONTROL);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->ButtonCount(), 0u);
        editor->Settings()->RefreshOptions();
        Tick();
        EXPECT_FALSE(CLogCapture::Take().empty());
        m_host.bytes[CHAR_APPEARANCE_INDEX_RACE] = 2;
        m_host.bytes[CHAR_APPEARANCE_INDEX_SEX] = 0;
        editor->Rebuild();
        EXPECT_EQ(editor->GroupPanelCount(), 3u);
        FrameDestroy(editor->m_frameId);
    }
}

// ---- the arc ----

TEST_F(CharAppearanceTest, TheArcSpreadsTheExpandedGroupAndLaterPanelsMoveUpAsItCloses) {
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    CCharAppearanceGroup* body = editor->GroupPanel(0);
    CCharAppearanceGroup* head = editor->GroupPanel(1);
    ASSERT_EQ(body->ButtonCount(), 3u);  // the header and two sub-groups
    // Head's panel offers its Face only (the second sub-group is not for
    // creation); Face has sub-groups of its own, so it is a wide button.
    ASSERT_EQ(head->ButtonCount(), 2u);
    const CCharAppearanceGroupButton* header = head->Button(CHAR_APPEARANCE_FIRST_BUTTON);
    const CCharAppearanceGroupButton* sub = body->Button(CHAR_APPEARANCE_FIRST_BUTTON + 1);
    EXPECT_TRUE(header->HasSubgroups());
    EXPECT_TRUE(head->Button(CHAR_APPEARANCE_FIRST_BUTTON + 1)->HasSubgroups());
    EXPECT_FALSE(sub->HasSubgroups());
    // A header shows its label; a sub-group button hides it (its tooltip names it).
    EXPECT_TRUE(FrameIsShown(FrameGetChild(header->m_frameId, 0)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(sub->m_frameId, 0)));

    const float step = CHAR_APPEARANCE_ARC_STEP;
    body->SetExpansionNow(1);
    head->SetExpansionNow(0);
    EXPECT_NEAR(body->LayoutArc(0), -3 * step, 1e-5f) << "a header and two sub-groups";
    EXPECT_NEAR(head->LayoutArc(-3 * step), -5 * step, 1e-5f) << "wide buttons take a whole step, expanded or not";
    // Sub-group buttons take input only above 0.9.
    for (const auto& [expansion, enabled] : {std::pair{0.9f, false}, std::pair{0.91f, true}}) {
        body->SetExpansionNow(expansion);
        body->LayoutArc(0);
        EXPECT_EQ(FrameIsEnabled(sub->m_frameId), enabled) << expansion;
        EXPECT_NEAR(FrameGetOpacity(sub->m_frameId), expansion, 1e-5f);
    }
    // The header's place: cos/sin of the start angle on the radius, its extra offset.
    head->LayoutArc(0);
    const Rect2f r = FrameGetRect(header->m_frameId);
    const float a0 = CHAR_APPEARANCE_ARC_START, radius = CHAR_APPEARANCE_ARC_RADIUS;
    EXPECT_NEAR(r.x0, 25 + 10.5528f, 1e-3f);
    EXPECT_NEAR(r.y0, std::sin(a0) * radius + std::sin(a0) * radius + 164 - 32 - 94.9749f, 1e-3f);
    EXPECT_NEAR(r.x1 - r.x0, 128, 1e-4f);

    // Choosing Head collapses Body: as its expansion falls, Head's header
    // (laid after Body's) climbs by one step per Body sub-group.
    editor->SelectGroup(&m_config.groups[1]);
    Tick();
    const float before = FrameGetRect(header->m_frameId).y0;
    Tick(0.05f, 40);
    EXPECT_NEAR(body->Expansion(), 0, 1e-3f);
    EXPECT_GT(FrameGetRect(header->m_frameId).y0, before + 50) << "moved up";
    EXPECT_NEAR(head->Expansion(), 1, 1e-3f);
}

// ---- the settings panel ----

TEST_F(CharAppearanceTest, TheSettingsBuildOneControlPerOptionAndWriteThroughTheHost) {
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    CCharAppearanceSettings* settings = editor->Settings();
    ASSERT_EQ(settings->OptionCount(), 2u);
    EXPECT_TRUE(settings->IsFramed());
    Tick();
    // Height first: the controls move 126 right; the panel is at least 330 x 600.
    const Coord2f size = FrameGetNativeSize(settings->m_frameId);
    EXPECT_GE(size.x, 330);
    EXPECT_GE(size.y, 600);
    const uint32_t heightControl = FrameGetChild(settings->m_frameId, CHAR_APPEARANCE_FIRST_OPTION);
    const uint32_t noseControl = FrameGetChild(settings->m_frameId, CHAR_APPEARANCE_FIRST_OPTION + 1);
    const float shifted = FrameGetRect(heightControl).x0;
    editor->SelectGroup(&m_config.bodyGroups[1]);  // Colour: no height option first
    Tick();
    const float plain = FrameGetRect(FrameGetChild(settings->m_frameId, CHAR_APPEARANCE_FIRST_OPTION)).x0;
    EXPECT_NEAR(shifted - plain, 126, 1e-3f);
    editor->SelectGroup(&m_config.bodyGroups[0]);
    (void)noseControl;

    // The nose slider: labels both sides, its value from byte 7, a change written back.
    m_host.bytes[7] = 4;
    editor->SelectGroup(&m_config.bodyGroups[0]);
    const uint32_t option = FrameGetChild(settings->m_frameId, CHAR_APPEARANCE_FIRST_OPTION + 1);
    const uint32_t sliderFrame = FrameGetChild(option, CHAR_APPEARANCE_OPTION_CONTROL);
    EXPECT_NE(FrameGetChild(sliderFrame, CHAR_APPEARANCE_SLIDER_LEFT), 0u);
    EXPECT_NE(FrameGetChild(sliderFrame, CHAR_APPEARANCE_SLIDER_RIGHT), 0u);
    const uint32_t control = FrameGetChild(sliderFrame, CHAR_APPEARANCE_SLIDER_CONTROL);
    EXPECT_EQ(CtlSliderGetValue(control), 4);
    FrameNotify(control, CTL_SLIDER_NOTIFY_CHANGED, 9, nullptr);
    EXPECT_EQ(m_host.bytes[7], 9);
    // The height slider has no labels and no caption text.
    const uint32_t heightSlider = FrameGetChild(FrameGetChild(settings->m_frameId, CHAR_APPEARANCE_FIRST_OPTION),
                                                CHAR_APPEARANCE_OPTION_CONTROL);
    EXPECT_EQ(FrameGetChild(heightSlider, CHAR_APPEARANCE_SLIDER_LEFT), 0u);
    EXPECT_EQ(FrameGetNativeSize(heightSlider).x, 350);
    // The same dye target twice changes nothing; another clears the group.
    settings->SetDyeTarget(0);
    EXPECT_EQ(settings->ShownGroup(), &m_config.bodyGroups[0]);
    settings->SetDyeTarget(0x1234);
    EXPECT_EQ(settings->ShownGroup(), nullptr);
}

TEST_F(CharAppearanceTest, AColourGridListsChangeOnlyColoursFirstInAChangeAndNotInCreation) {
    for (const auto& [mode, expected] :
         {std::pair{uint32_t{CHAR_APPEARANCE_MODE_CREATE}, std::vector<uint32_t>{0, 2}},
          std::pair{uint32_t{CHAR_APPEARANCE_MODE_CHANGE}, std::vector<uint32_t>{1, 3, 0, 2}}}) {
        CCharAppearance* editor = Make(mode);
        editor->SelectGroup(&m_config.bodyGroups[1]);
        const uint32_t option = FrameGetChild(editor->Settings()->m_frameId, CHAR_APPEARANCE_FIRST_OPTION);
        auto* grid = Child<CCharAppearanceColor>(option, CHAR_APPEARANCE_OPTION_CONTROL);
        ASSERT_NE(grid, nullptr);
        std::vector<uint32_t> cells;
        for (uint32_t c = 0; c < grid->CellCount(); ++c)
            cells.push_back(grid->CellIndex(c));
        EXPECT_EQ(cells, expected) << mode;
        // Byte 14 holds 0 at first; a click on the last cell writes its palette index.
        EXPECT_EQ(grid->SelectedCell(), mode == CHAR_APPEARANCE_MODE_CREATE ? 0 : 2) << mode;
        grid->CellClicked(grid->CellCount() - 1);
        EXPECT_EQ(m_host.bytes[14], 2) << mode;
        // A value that is not in the grid leaves none selected.
        m_host.bytes[14] = 200;
        grid->Refresh();
        EXPECT_EQ(grid->SelectedCell(), -1) << mode;
        m_host.bytes[14] = 0;
        FrameDestroy(editor->m_frameId);
    }
}


// ---- dye targets ----

namespace {

CCharAppearanceColor* DyeGrid(CCharAppearanceSettings* settings, uint32_t index) {
    const uint32_t option = FrameGetChild(settings->m_frameId, CHAR_APPEARANCE_FIRST_OPTION + index);
    return option ? static_cast<CCharAppearanceColor*>(FrameGetInstance(FrameGetChild(option, CHAR_APPEARANCE_OPTION_CONTROL)))
                  : nullptr;
}
std::vector<uint32_t> DyeTitles(CCharAppearanceSettings* settings) {
    std::vector<uint32_t> titles;
    for (uint32_t i = 0; i < settings->OptionCount(); ++i)
        if (CCharAppearanceColor* grid = DyeGrid(settings, i))
            titles.push_back(grid->TitleId());
    return titles;
}

}  // namespace

TEST_F(CharAppearanceTest, TheDyeEntryEntersDyeModeOnceAndShowsTheFirstTargetsChannels) {
    m_host.targets = {0, DYE_GLOVES, DYE_NO_DATA, DYE_NO_CHANNEL, DYE_COAT};
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    CCharAppearanceDye* dye = editor->DyePanel();
    ASSERT_NE(dye, nullptr);
    // The entry, the gloves and the coat: no button without data or channels.
    ASSERT_EQ(dye->ButtonCount(), 3u);
    EXPECT_TRUE(dye->Button(CHAR_APPEARANCE_DYE_ENTRY)->IsBase());
    EXPECT_EQ(dye->Button(CHAR_APPEARANCE_DYE_ENTRY + 1)->GetToken(), DYE_GLOVES);
    EXPECT_EQ(dye->Button(CHAR_APPEARANCE_DYE_ENTRY + 2)->GetToken(), DYE_COAT);
    EXPECT_EQ(dye->GetSelectedToken(), DYE_GLOVES);
    CCharAppearanceSettings* settings = editor->Settings();

    // The coat first, then the entry: dye mode shows the first target whichever was shown.
    dye->SelectButton(CHAR_APPEARANCE_DYE_ENTRY + 2);
    EXPECT_EQ(settings->DyeTarget(), DYE_COAT);
    EXPECT_EQ(DyeTitles(settings), (std::vector<uint32_t>{48628}));
    m_host.calls.clear();
    dye->SelectButton(CHAR_APPEARANCE_DYE_ENTRY);
    EXPECT_TRUE(editor->IsDyeMode());
    EXPECT_TRUE(dye->IsExpanded());
    EXPECT_FALSE(editor->GroupPanel(0)->Button(CHAR_APPEARANCE_FIRST_BUTTON)->IsSelected());
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"closeUp off", "preview on", "toggle off", "dyeMode on", "targets"}));
    EXPECT_EQ(settings->DyeTarget(), DYE_GLOVES);
    EXPECT_EQ(settings->TitleId(), CHAR_APPEARANCE_TEXT_DYE_TITLE);
    // Channels 1, 2, 3 (channel 0 absent) are titled as the first three.
    EXPECT_EQ(DyeTitles(settings), (std::vector<uint32_t>{48628, 47173, 48180}));
    // The entry again: nothing.
    m_host.calls.clear();
    dye->SelectButton(CHAR_APPEARANCE_DYE_ENTRY);
    EXPECT_TRUE(m_host.calls.empty());

    // A top-level group leaves dye mode and collapses the dye panel.
    editor->SelectGroup(&m_config.groups[1]);
    EXPECT_FALSE(editor->IsDyeMode());
    EXPECT_FALSE(dye->IsExpanded());
    EXPECT_FALSE(dye->Button(CHAR_APPEARANCE_DYE_ENTRY)->IsSelected());
    EXPECT_EQ(settings->ShownGroup(), &m_config.headGroups[0]);
    EXPECT_TRUE(m_host.Heard("dyeMode off"));

    // A change offers no dye panel.
    FrameDestroy(editor->m_frameId);
    EXPECT_EQ(Make(CHAR_APPEARANCE_MODE_CHANGE)->DyePanel(), nullptr);
}

TEST_F(CharAppearanceTest, WithNoDyeableTargetsTheDyePanelHasOnlyItsEntry) {
    m_host.targets = {0, DYE_NO_DATA, DYE_NO_CHANNEL};
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    CCharAppearanceDye* dye = editor->DyePanel();
    ASSERT_NE(dye, nullptr);
    EXPECT_EQ(dye->ButtonCount(), 1u);
    dye->Expand(true);
    EXPECT_EQ(dye->GetSelectedToken(), 0u);
    dye->SelectButton(CHAR_APPEARANCE_DYE_ENTRY);
    EXPECT_TRUE(editor->IsDyeMode());
    EXPECT_EQ(editor->Settings()->OptionCount(), 0u);
    EXPECT_EQ(editor->Settings()->ShownGroup(), nullptr);
    // The arc still places the entry after the group panels.
    Tick(0.05f, 3);
    EXPECT_GT(FrameGetSize(dye->Button(CHAR_APPEARANCE_DYE_ENTRY)->m_frameId).x, 0);
}

TEST_F(CharAppearanceTest, ADyeChannelSelectsItsColourAndAColourNotInThePaletteReportsTheFirst) {
    m_host.targets = {DYE_GLOVES};
    m_host.dyeColor = 13;
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    editor->SelectDyeTarget(0);
    CCharAppearanceSettings* settings = editor->Settings();
    ASSERT_EQ(settings->OptionCount(), 3u);
    CCharAppearanceColor* grid = DyeGrid(settings, 0);
    ASSERT_NE(grid, nullptr);
    // Creation offers the unflagged 11 and 13; 13 is chosen.
    ASSERT_EQ(grid->CellCount(), 2u);
    EXPECT_EQ(grid->SelectedCell(), 1);
    uint32_t equipSlot = 0, colorSlot = 0, colorId = 0;
    ASSERT_TRUE(grid->GetDyeSelection(&equipSlot, &colorSlot, &colorId));
    EXPECT_EQ(std::tie(equipSlot, colorSlot, colorId), std::make_tuple(2u, 1u, 13u));  // type 9: slot 2
    // A click applies every channel's choice.
    m_host.calls.clear();
    grid->CellClicked(0);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"dye 11 2 1", "dye 13 2 2", "dye 13 2 3"}));
    // A colour the palette lacks: no swatch selected, the first entry reported.
    m_host.dyeColor = 99;
    grid->Refresh();
    EXPECT_EQ(grid->SelectedCell(), -1);
    ASSERT_TRUE(grid->GetDyeSelection(&equipSlot, &colorSlot, &colorId));
    EXPECT_EQ(colorId, 11u);
    // An option's grid has no dye selection.
    editor->SelectGroup(&m_config.groups[0]);
    editor->SelectGroup(&m_config.bodyGroups[1]);
    ASSERT_NE(DyeGrid(settings, 0), nullptr);
    EXPECT_FALSE(DyeGrid(settings, 0)->GetDyeSelection(&equipSlot, &colorSlot, &colorId));
}

// What the content decides is skipped and logged, never fatal: a target
// without composite data, of a type that is no garment's, a fifth
// channel grid, an option whose adjustment type edits no byte.
TEST_F(CharAppearanceTest, DyeTargetsTheContentGetsWrongAreSkippedAndLogged) {
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    CCharAppearanceSettings* settings = editor->Settings();
    struct Case {
        uint64_t token;
        const char* logged;
    };
    for (const Case& c : {Case{DYE_NO_DATA, "has no composite data"}, Case{DYE_TYPE_7, "composite type 7"},
                          Case{DYE_TYPE_15, "composite type 15"}}) {
        CLogCapture log;
        settings->SetDyeTarget(c.token);
        EXPECT_EQ(settings->OptionCount(), 0u) << c.token;
        bool heard = false;
        for (const std::string& line : CLogCapture::Take())
            heard = heard || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(heard) << c.logged;
    }
    // Ordinals 0-3 are titled; a fifth grid is refused.
    EXPECT_EQ(CharAppearanceDyeChannelTitle(3), 46885u);
    uint32_t slot = 0;
    for (const auto& [type, expected] : {std::pair{8u, 3u}, std::pair{11u, 5u}, std::pair{13u, 5u}, std::pair{14u, 7u}}) {
        EXPECT_TRUE(CharAppearanceDyeEquipSlot(type, &slot));
        EXPECT_EQ(slot, expected) << type;
    }
    CCharAppearanceColor* grid =
        CtlInstanceCreateChild<CCharAppearanceColor>(m_parent, 0x130, 9, static_cast<void*>(nullptr));
    ASSERT_NE(grid, nullptr);
    {
        CLogCapture log;
        EXPECT_FALSE(grid->InitDyeChannel(0, DYE_GLOVES, 9, 4));
        EXPECT_FALSE(CLogCapture::Take().empty());
    }
    EXPECT_EQ(grid->CellCount(), 0u);
    // An adjustment type past the table: the slider shows it and writes nothing.
    CharCreateConfigSlider steps{10, 0, 0, 0, 1};
    CharCreateConfigOption odd[1] = {{CHAR_ADJUSTMENT_TYPES + 3, 0, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, &steps}};
    CharCreateConfigGroup group{9, odd, 1, nullptr, 0, 0, 0};
    const std::vector<uint8_t> before(m_host.bytes, m_host.bytes + CHAR_APPEARANCES);
    settings->SetGroup(&group, CHAR_APPEARANCE_MODE_CREATE);
    ASSERT_EQ(settings->OptionCount(), 1u);
    const uint32_t slider = FrameGetChild(FrameGetChild(settings->m_frameId, CHAR_APPEARANCE_FIRST_OPTION), CHAR_APPEARANCE_OPTION_CONTROL);
    FrameNotify(FrameGetChild(slider, CHAR_APPEARANCE_SLIDER_CONTROL), CTL_SLIDER_NOTIFY_CHANGED, 4, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(m_host.bytes, m_host.bytes + CHAR_APPEARANCES), before);
}

// The content's dye palette: the dye set the generated starter content
// holds under its guid, each colour by its data id (what a dye channel
// stores) with its swatch colour; without the record there is none.
class CharAppearanceDyePaletteTest : public ContentArchiveTest {};

TEST_F(CharAppearanceDyePaletteTest, TheDefaultDyePaletteIsTheContentsDyeSetByItsGuid) {
    EXPECT_EQ(CharAppearanceDyePalette(), nullptr);
    CContentPackBuilder pack{0};
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillStarterSet(&pack);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    const CharCreateConfigPalette* palette = CharAppearanceDyePalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->count, 4u);
    const uint32_t ids[4] = {DATAGEN_DYE_CRIMSON, DATAGEN_DYE_MOSS, DATAGEN_DYE_COBALT, DATAGEN_DYE_OCHRE};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(palette->entries[i].colorId, ids[i]) << i;
        EXPECT_EQ(palette->entries[i].flag, 0u) << i;
    }
    EXPECT_EQ(palette->entries[2].rgb[2], 150);  // cobalt's blue
}

// ---- the doll grid ----

TEST_F(CharAppearanceTest, DollOrderRunsDownTheColumnsWithTheLongerColumnsFirst) {
    struct Case {
        uint32_t n, rows;
        std::vector<uint32_t> order;
    };
    for (const Case& c : {Case{7, 3, {0, 3, 5, 1, 4, 6, 2}}, Case{6, 4, {0, 3, 1, 4, 2, 5}}, Case{3, 3, {0, 1, 2}},
                          Case{5, 2, {0, 2, 4, 1, 3}}, Case{5, 1, {0, 1, 2, 3, 4}}}) {
        std::vector<uint32_t> out(c.n);
        CharAppearanceDollOrder(c.n, c.rows, out.data());
        EXPECT_EQ(out, c.order) << c.n << " on " << c.rows;
    }
}

TEST_F(CharAppearanceTest, TheDollGridHasTwoColumnsInAChangeScrollsAndWritesBothBytes) {
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CHANGE);
    editor->SelectGroup(&m_config.groups[2]);  // Hair: seven styles
    const uint32_t option = FrameGetChild(editor->Settings()->m_frameId, CHAR_APPEARANCE_FIRST_OPTION);
    auto* grid = Child<CCharAppearanceDollButtons>(option, CHAR_APPEARANCE_OPTION_CONTROL);
    ASSERT_NE(grid, nullptr);
    Tick();
    EXPECT_EQ(grid->ButtonCount(), 7u);
    EXPECT_EQ(grid->Columns(), 2u) << "a change mode";
    EXPECT_EQ(grid->Rows(), 1u);
    // Sorted by key (a, b, c ... g) on one row; each sets its list index
    // (the composite data of this test knows no hair styles).
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < grid->ButtonCount(); ++i) {
        uint8_t second = 9;
        values.push_back(grid->ButtonValue(i, &second));
        EXPECT_EQ(second, 0u) << i;
    }
    EXPECT_EQ(values, (std::vector<uint32_t>{1, 3, 5, 2, 6, 4, 0}));
    EXPECT_EQ(grid->SelectedButton(), 6) << "byte 16 holds 0: style g";
    // Scrolling: right by the visible columns, capped; left floors at 0.
    grid->Scroll(CHAR_APPEARANCE_DOLL_RIGHT);
    EXPECT_FLOAT_EQ(grid->ScrollTarget(), 2);
    for (int i = 0; i < 5; ++i)
        grid->Scroll(CHAR_APPEARANCE_DOLL_RIGHT);
    EXPECT_FLOAT_EQ(grid->ScrollTarget(), 5);
    grid->Scroll(CHAR_APPEARANCE_DOLL_LEFT);
    grid->Scroll(CHAR_APPEARANCE_DOLL_LEFT);
    grid->Scroll(CHAR_APPEARANCE_DOLL_LEFT);
    EXPECT_FLOAT_EQ(grid->ScrollTarget(), 0);
    // Half a column scrolled: the column going out and the one coming in
    // at 0.125, neither taking clicks; the middle one whole.
    grid->SetScrollNow(0.5f);
    Tick(0);
    const auto doll = [&](uint32_t i) { return FrameGetChild(grid->m_frameId, CHAR_APPEARANCE_FIRST_DOLL + i); };
    EXPECT_NEAR(FrameGetOpacity(doll(0)), 0.125f, 1e-4f);
    EXPECT_FALSE(FrameIsEnabled(doll(0)));
    EXPECT_NEAR(FrameGetOpacity(doll(1)), 1, 1e-4f);
    EXPECT_TRUE(FrameIsEnabled(doll(1)));
    EXPECT_NEAR(FrameGetOpacity(doll(2)), 0.125f, 1e-4f);
    EXPECT_FALSE(FrameIsEnabled(doll(2)));
    EXPECT_NEAR(FrameGetOpacity(doll(3)), 0, 1e-4f);
    // A choice writes the byte and its second byte (the token's number)
    // and the grid follows the new look.
    m_host.calls.clear();
    grid->Select(CHAR_APPEARANCE_FIRST_DOLL + 4, 6, 0);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"set 16=6", "set 17=0"}));
    EXPECT_EQ(grid->SelectedButton(), 4);
}

TEST_F(CharAppearanceTest, InCreationTheDollGridWidensToItsMostColumnsAndExactFitHidesTheArrows) {
    m_config.def.tokenCounts[3] = 3;  // three styles on a grid of 3 x 1
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    editor->SelectGroup(&m_config.groups[2]);
    const uint32_t option = FrameGetChild(editor->Settings()->m_frameId, CHAR_APPEARANCE_FIRST_OPTION);
    auto* grid = Child<CCharAppearanceDollButtons>(option, CHAR_APPEARANCE_OPTION_CONTROL);
    ASSERT_NE(grid, nullptr);
    Tick(0.05f, 2);
    EXPECT_EQ(grid->Columns(), 3u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(grid->m_frameId, CHAR_APPEARANCE_DOLL_LEFT)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(grid->m_frameId, CHAR_APPEARANCE_DOLL_RIGHT)));
    // The selected doll is the one whose value is the current byte.
    m_host.bytes[16] = 1;
    editor->Settings()->RefreshOptions();
    uint8_t second = 0;
    EXPECT_EQ(grid->ButtonValue(static_cast<uint32_t>(grid->SelectedButton()), &second), 1);
}

// A click where the player sees a header chooses its group.
// A collapsed group is chosen by a click on its own button where the player
// sees it: Head's wide header, and Hair's narrow one (a top-level group
// without sub-groups), which must not fade with its collapsed panel.
TEST_F(CharAppearanceTest, AClickOnAHeaderChoosesItsGroup) {
    for (const uint32_t group : {1u, 2u}) {
        SCOPED_TRACE(group);
        CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
        Tick(0.05f, 3);
        ASSERT_EQ(editor->GetActiveGroup(), &m_config.groups[0]);
        const CCharAppearanceGroupButton* header = editor->GroupPanel(group)->Button(CHAR_APPEARANCE_FIRST_BUTTON);
        EXPECT_EQ(header->HasSubgroups(), group == 1);
        const Rect2f r = FrameGetScreenRect(header->m_frameId);
        const Coord2f screen = FrameGetScreenSize();
        const float x = (r.x0 + r.x1) / 2 / screen.x * 1024, y = (r.y0 + r.y1) / 2 / screen.y * 768;
        MoveTo(x, y);
        Tick();
        EXPECT_TRUE(FrameIsVisible(header->m_frameId));
        EXPECT_TRUE(FrameIsEnabled(header->m_frameId));
        EXPECT_GT(FrameGetOpacity(header->m_frameId), 0.9f);
        EXPECT_GT(FrameGetOpacity(editor->GroupPanel(group)->m_frameId), 0.9f);
        EXPECT_EQ(FrameGetMouseFocus(), header->m_frameId);
        Click(x, y);
        Tick();
        // Head becomes the active group and shows its first sub-group; Hair,
        // like a sub-group, shows its own options beside the open Body.
        EXPECT_EQ(editor->GetActiveGroup(), &m_config.groups[group == 1 ? 1 : 0]);
        EXPECT_EQ(editor->Settings()->ShownGroup(), group == 1 ? &m_config.headGroups[0] : &m_config.groups[2]);
        EXPECT_TRUE(header->IsSelected());
        FrameDestroy(editor->m_frameId);
        Tick();
    }
    // Hair's button takes a whole step on the arc, collapsed or not, so the
    // buttons after it do not close over it.
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    CCharAppearanceGroup* hair = editor->GroupPanel(2);
    for (const float expansion : {0.0f, 1.0f}) {
        hair->SetExpansionNow(expansion);
        EXPECT_NEAR(hair->LayoutArc(0), -CHAR_APPEARANCE_ARC_STEP, 1e-5f) << expansion;
    }
}

// A click on a doll where the player sees it writes its choice.
TEST_F(CharAppearanceTest, AClickOnADollChoosesIt) {
    m_config.def.tokenCounts[3] = 3;
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    editor->SelectGroup(&m_config.groups[2]);
    Tick(0.05f, 3);
    const uint32_t option = FrameGetChild(editor->Settings()->m_frameId, CHAR_APPEARANCE_FIRST_OPTION);
    const uint32_t grid = FrameGetChild(option, CHAR_APPEARANCE_OPTION_CONTROL);
    const uint32_t doll = FrameGetChild(grid, CHAR_APPEARANCE_FIRST_DOLL + 1);
    const Rect2f r = FrameGetScreenRect(doll);
    const Coord2f screen = FrameGetScreenSize();
    EXPECT_TRUE(FrameIsEnabled(doll));
    m_host.calls.clear();
    MoveTo((r.x0 + r.x1) / 2 / screen.x * 1024, (r.y0 + r.y1) / 2 / screen.y * 768);
    Tick();
    Click((r.x0 + r.x1) / 2 / screen.x * 1024, (r.y0 + r.y1) / 2 / screen.y * 768);
    Tick();
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"set 16=2", "set 17=0"})) << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
}

// ---- what the player sees (OpenGL, the generated art) ----

namespace {

class GlCharAppearanceGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t W = 720, H = 760;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        g_caConfig = &m_config;
        g_caNoConfig = false;
        CharAppearanceSetConfigSource(CaTestSource);
        for (const auto& [id, text] : {std::pair{1u, u"Body"}, std::pair{3u, u"Head"}, std::pair{5u, u"Hair"},
                                       std::pair{11u, u"Height"}, std::pair{13u, u"Colour"}, std::pair{601u, u"Nose"},
                                       std::pair{501u, u"Narrow"}, std::pair{502u, u"Wide"}, std::pair{602u, u"Hair colour"},
                                       std::pair{49787u, u"%str1%"}, std::pair{46512u, u"Dyes"},
                                       std::pair{47673u, u"Dye the outfit"}, std::pair{48628u, u"Primary"},
                                       std::pair{47173u, u"Secondary"}, std::pair{48180u, u"Tertiary"}})
            m_strings.Set(0, id, text);
        CharAppearanceSetDyeDataSource(CaTestDyeData);
        CharAppearanceSetDyePaletteSource(CaTestDyePalette);
    }
    void StopArtUi() override {
        CharAppearanceSetDyeDataSource(nullptr);
        CharAppearanceSetDyePaletteSource(nullptr);
        CharAppearanceSetConfigSource(nullptr);
        g_caConfig = nullptr;
    }
    CCharAppearance* Make(uint32_t mode) {
        CCharAppearance* editor = CtlInstanceCreateChild<CCharAppearance>(FrameGetRootId(), 0x110, 5, &m_host);
        if (editor) {
            FrameSetPosSize(editor->m_frameId, Coord2f{0, 0}, Coord2f{static_cast<float>(W), static_cast<float>(H)});
            editor->Init(mode);
        }
        return editor;
    }
    CaTestConfig m_config;
    CAppearanceHost m_host;
};

}  // namespace

// Creation: the arc with Body spread out (its two sub-groups) and the
// collapsed Head and Hair, the framed settings with the height figure and
// the labelled nose slider.
TEST_F(GlCharAppearanceGolden, TheEditorShowsTheArcAndTheFirstSubgroupsControls) {
    m_host.bytes[CHAR_APPEARANCE_INDEX_HEIGHT] = 15;
    m_host.bytes[7] = 5;
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    ASSERT_NE(editor, nullptr);
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-appearance-editor"));
}

// A change: Hair's seven styles as dolls two columns wide, scrolled half a
// column (the column going out and the one coming in faint), one chosen.
TEST_F(GlCharAppearanceGolden, TheDollGridScrolledHalfAColumnAndAColourGrid) {
    m_host.bytes[16] = 5;
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CHANGE);
    ASSERT_NE(editor, nullptr);
    editor->SelectGroup(&m_config.groups[2]);
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    const uint32_t option = FrameGetChild(editor->Settings()->m_frameId, CHAR_APPEARANCE_FIRST_OPTION);
    auto* grid = static_cast<CCharAppearanceDollButtons*>(FrameGetInstance(FrameGetChild(option, CHAR_APPEARANCE_OPTION_CONTROL)));
    ASSERT_NE(grid, nullptr);
    grid->SetScrollNow(0.5f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-appearance-dolls"));
}

namespace {

// A model of named points only, at its own scale.
class CDollPoints final : public ICharAppearanceDollModel {
public:
    std::vector<std::pair<std::string, Coord3f>> points;
    float scale = 1, fov = 0.7f;
    bool FindPoint(uint64_t token, Coord3f* out) const override {
        for (const auto& [name, at] : points)
            if (Token64(name.c_str()).Bits() == token) {
                *out = at;
                return true;
            }
        return false;
    }
    float Scale() const override { return scale; }
    float PortraitFov(float) const override { return fov; }
};

TEST(CharAppearanceRenderDollTest, TheCameraFramesEachKindOnItsPointsAndAMissingEyeTintsTheClear) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Coord3f>> points;
        float modelScale;
        uint32_t kind;
        float scale;
        Coord3f eye, target;
        float fov, usedScale;
        uint32_t clear;
    };
    const Coord3f none{0, 0, 0};
    const Case cases[] = {
        {"a full figure framed by its points", {{"DollBodyEye", {0, -300, -90}}, {"DollBodyAim", {0, 0, -90}}}, 1, 0,
         1.5f, {0, -300, -90}, {0, 0, -90}, 0.52f, 1.5f, 0},
        {"the head ignores the scale", {{"DollHeadEye", {0, -80, -160}}, {"DollHeadAim", {0, 0, -160}}}, 1, 1, 2.0f,
         {0, -80, -160}, {0, 0, -160}, 0.52f, 1.0f, 0},
        {"points are divided by the model's scale", {{"DollHeadEye", {0, -80, -160}}, {"DollHeadAim", {0, 0, -160}}},
         2, 1, 1, {0, -40, -80}, {0, 0, -80}, 0.52f, 1.0f, 0},
        {"the portrait takes the model's field of view", {{"PortraitEye", {0, -90, -150}}, {"PortraitAim", {0, 0, -150}}},
         1, 2, 1.25f, {0, -90, -150}, {0, 0, -150}, 0.7f, 1.25f, 0},
        // Another kind's points do not frame this one.
        {"no eye point", {{"DollHeadEye", {0, -80, -160}}, {"DollBodyAim", {0, 0, -90}}}, 1, 0, 1, {0, -250, 0},
         {0, 0, -90}, 0.52f, 1, 0x50000000},
        {"neither point", {}, 1, 1, 1, {0, -250, 0}, none, 0.52f, 1, 0x50000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDollPoints model;
        model.points = c.points;
        model.scale = c.modelScale;
        const CharAppearanceDollView view = CharAppearanceDollFrame(model, c.kind, c.scale);
        EXPECT_FLOAT_EQ(view.eye.x, c.eye.x);
        EXPECT_FLOAT_EQ(view.eye.y, c.eye.y);
        EXPECT_FLOAT_EQ(view.eye.z, c.eye.z);
        EXPECT_FLOAT_EQ(view.target.y, c.target.y);
        EXPECT_FLOAT_EQ(view.target.z, c.target.z);
        EXPECT_FLOAT_EQ(view.fov, c.fov);
        EXPECT_FLOAT_EQ(view.scale, c.usedScale);
        EXPECT_EQ(view.clear, c.clear);
    }
}

TEST(CharAppearanceRenderDollTest, TheRigLeavesLightsFourSevenAndEightOut) {
    // Light 8 alone shines from the side the others leave dark: a rig with
    // it would be brighter there than the table's lit five.
    GrShLight* table = GrLightCreate();
    Ui::PortraitLoadLights(table);
    GrShLight* expected = GrLightCreate();
    for (uint32_t i : {0u, 1u, 2u, 4u, 5u}) {
        const Ui::PortraitLight& light = Ui::PORTRAIT_LIGHTS[i];
        expected->AddDirectional(Ui::PortraitLightDirection(light.azimuth, light.elevation), light.colour,
                                 light.intensity);
    }
    EXPECT_EQ(std::memcmp(&table->Record(), &expected->Record(), sizeof(GrShLightRecord)), 0);
    // Loading again starts from an empty rig.
    Ui::PortraitLoadLights(table);
    EXPECT_EQ(std::memcmp(&table->Record(), &expected->Record(), sizeof(GrShLightRecord)), 0);
    table->Release();
    expected->Release();
}

}  // namespace
// Creation in dye mode: the groups collapsed, the dye entry chosen and its
// two garments along the arc (the gloves chosen), the gloves' three channel
// grids titled Primary, Secondary and Tertiary, the blue swatch chosen.
TEST_F(GlCharAppearanceGolden, TheDyeModeShowsTheTargetsChannelGrids) {
    m_host.targets = {0, DYE_GLOVES, DYE_NO_DATA, DYE_COAT};
    m_host.dyeColor = 13;
    CCharAppearance* editor = Make(CHAR_APPEARANCE_MODE_CREATE);
    ASSERT_NE(editor, nullptr);
    editor->DyePanel()->SelectButton(CHAR_APPEARANCE_DYE_ENTRY);
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-appearance-dye"));
}
