// The skill bar's widgets: the skill icon's looks read back from the pieces
// it drew, the seconds text, and the slots and rows over the real character
// client with the skill bar's test content (clicks, the auto slot, the
// recharge and ammunition a slot shows, the groups of a row).

#include <gtest/gtest.h>

#include <map>

#include <bit>
#include <string>
#include <tuple>
#include <cmath>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Services/Skillbar/Skillbar.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "Vara/Ui/Widgets/Skillbar/SbFormat.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBreakBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/Ui/Widgets/AgentStatus/AsExperienceBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelfMeters.h"
#include "Vara/Ui/Widgets/AgentStatus/AsDeathPenalty.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/Hud/HudModeRoot.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlInventoryAnnouncement.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Ui/Widgets/Hud/HudRoot.h"
#include "Vara/Ui/Widgets/Hud/HudSide.h"
#include "Vara/Ui/Widgets/Hud/HudKeyPrompt.h"
#include "Vara/Ui/Controls/CtlModel.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Services/Token/Token.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/Ui/Widgets/AgentStatus/AsMetersSab.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"
#include "Vara/Ui/Widgets/Skillbar/SbSkillFlyout.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Skillbar/SbCombatStance.h"
#include "Vara/Ui/Widgets/Skillbar/SbGuardianSmite.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliCommon.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Ui/Widgets/SkillDescription/SdCost.h"
#include "Vara/Ui/Widgets/SkillDescription/SdEval.h"
#include "Vara/Ui/Widgets/Unlock/Unlock.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Ui/Widgets/Skillbar/SbWeaponSwap.h"
#include "Vara/Ui/Widgets/Skillbar/SbSwapCooldown.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFact.h"
#include "Vara/Ui/Widgets/SkillDescription/SdRoot.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;

namespace {

constexpr uint32_t SB_HERO = 40, SB_WOLF = 41;

// ---- the seconds text ----

class SbSecondsText : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 49780, u"%num1%");
    }
};

TEST_F(SbSecondsText, OneCutDecimalBelowFiveSecondsAndWholeSecondsFromFive) {
    const struct {
        float seconds;
        const char16_t* want;
    } cases[] = {
        {4.99f, u"4.9"}, {5.0f, u"5"}, {12.7f, u"12"}, {0.3f, u"0.3"}, {0.0f, u"0.0"}, {-0.25f, u"-0.2"},
        {NAN, u"0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(WordsOf(SbFormatSeconds(c.seconds))), c.want) << c.seconds;
}

// ---- the skill icon ----

class SkillImageTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
    }
    SkillImage* Make() {
        SkillImage* image = CtlInstanceCreateChild<SkillImage>(m_parent, 0, 3, nullptr);
        FrameSetPosSize(image->m_frameId, Coord2f{100, 100}, Coord2f{96, 96});
        Draw();
        return image;
    }
    static void Draw() {
        Update();
        Update();
    }
    static const CtlArtPiece* Find(const SkillImage* image, uint32_t file) {
        for (const CtlArtPiece& p : Pieces(image->m_frameId))
            if (p.files[0] == file)
                return CtlArtFindPiece(image->m_frameId, p.layer, file);
        return nullptr;
    }
};

TEST_F(SkillImageTest, AnEmptyImageShowsTheEmptyIconAndPlainBorderWithoutTheReadyLook) {
    SkillImage* image = Make();
    const CtlArtPiece* icon = Find(image, SkillImageArt::EMPTY_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->layer, 0u);
    EXPECT_EQ(icon->files[1], SkillImageArt::ICON_MASK);
    ASSERT_NE(Find(image, SkillImageArt::BORDER[0]), nullptr);
    EXPECT_EQ(Find(image, SkillImageArt::BORDER[0])->layer, 1u);
    EXPECT_EQ(Find(image, SkillImageArt::READY), nullptr);
    // No slot: no key bar and no indicator.
    EXPECT_EQ(Find(image, SkillImageArt::INDICATOR_SHEET), nullptr);
    // The overlays reach a sixth of the side past the frame: 96 over 128 texels.
    EXPECT_FLOAT_EQ(icon->rect.x1 - icon->rect.x0, 128.0f);
}

TEST_F(SkillImageTest, BothSweepsTakeTheirLayersAndTheRechargeTintCrossFades) {
    SkillImage* image = Make();
    image->SetAmmunitionRecharge(true, 0.25f);
    image->SetRecharge(true, 0.5f, 1.0f);
    image->SetWarriorStage(2);
    Draw();
    const auto pieces = Pieces(image->m_frameId);
    std::vector<uint32_t> sweeps;
    for (const CtlArtPiece& p : pieces)
        if (p.files[0] == SkillImageArt::SWEEP)
            sweeps.push_back(p.layer);
    EXPECT_EQ(sweeps, (std::vector<uint32_t>{1, 2}));
    // Two sweeps leave no room for the warrior's art: the plain border at 3.
    EXPECT_EQ(Find(image, SkillImageArt::WARRIOR_FILL[1]), nullptr);
    ASSERT_NE(Find(image, SkillImageArt::BORDER[0]), nullptr);
    EXPECT_EQ(Find(image, SkillImageArt::BORDER[0])->layer, 3u);
    EXPECT_EQ(CtlArtFindPiece(image->m_frameId, 1, SkillImageArt::SWEEP)->color, SKILL_IMAGE_AMMUNITION_COLOR);
    EXPECT_EQ(image->GetRechargeTint(), SKILL_IMAGE_TINT_NORMAL);
    // A faster recharge fades to green over a quarter second.
    image->SetRecharge(true, 0.5f, 1.5f);
    EXPECT_EQ(image->GetRechargeTint(), SKILL_IMAGE_TINT_NORMAL);
    Step(0.125f);
    const uint32_t half = image->GetRechargeTint();
    EXPECT_NE(half, SKILL_IMAGE_TINT_NORMAL);
    EXPECT_NE(half, SKILL_IMAGE_TINT_FASTER);
    Step(0.2f);
    EXPECT_EQ(image->GetRechargeTint(), SKILL_IMAGE_TINT_FASTER);
    // One sweep leaves room: the warrior's fill and glow replace the border.
    image->SetAmmunitionRecharge(false, 0);
    Draw();
    ASSERT_NE(Find(image, SkillImageArt::WARRIOR_FILL[1]), nullptr);
    EXPECT_EQ(Find(image, SkillImageArt::WARRIOR_FILL[1])->layer, 2u);
    EXPECT_EQ(Find(image, SkillImageArt::BORDER[0]), nullptr);
    // A stage past the art's table (the server's profession state) draws no
    // stage art: the plain border again, and no assertion.
    image->SetWarriorStage(4);
    Draw();
    for (uint32_t stage = 0; stage < 3; ++stage) {
        EXPECT_EQ(Find(image, SkillImageArt::WARRIOR_FILL[stage]), nullptr) << stage;
        EXPECT_EQ(Find(image, SkillImageArt::WARRIOR_GLOW[stage]), nullptr) << stage;
    }
    EXPECT_NE(Find(image, SkillImageArt::BORDER[0]), nullptr);
}

// The sweep's inner rectangle as its model holds it: {1, ratio, 0, 0}.
float SweepRatioOnModel(uint32_t frame, uint32_t layer) {
    GrModel* const* models = nullptr;
    if (FrameGetContentModels(frame, layer, &models) != 1 || models[0]->m_submodel.Count() == 0)
        return -1;
    uint32_t count = 0;
    const uint32_t* tokens = nullptr;
    const GrConstantValue* values = nullptr;
    GrSubmodelWinGetShaderConstants(models[0]->m_submodel[0].renderData, &count, &tokens, &values);
    for (uint32_t i = 0; i < count; ++i)
        if (tokens[i] == FRAME_CONTENT_INNER_RECT_TOKEN)
            return values[i].v[1];
    return -1;
}

// The slot sets its image's recharge, ammunition sweep and border at every
// update: the same values again queue no redraw (a bar at rest redrew all
// its icons every frame), a changed one does; a sweep that only moves sets
// its ratio on its drawn quad and queues none either (a recharging bar
// redrew every icon every frame).
TEST_F(SkillImageTest, SettingTheSameRechargeAmmunitionOrBorderAgainQueuesNoRedraw) {
    SkillImage* image = Make();
    image->SetRecharge(true, 0.5f, 1.0f);
    image->SetAmmunitionRecharge(true, 0.25f);
    image->SetBorderStyle(1);
    Draw();
    const auto queued = [&] { return FrameFromId(image->m_frameId)->dirtyLink.IsLinked(); };
    const struct {
        const char* what;
        void (*set)(SkillImage*);
        bool redraw;
    } CASES[] = {
        {"same recharge", [](SkillImage* i) { i->SetRecharge(true, 0.5f, 1.0f); }, false},
        {"same ammunition", [](SkillImage* i) { i->SetAmmunitionRecharge(true, 0.25f); }, false},
        {"same border", [](SkillImage* i) { i->SetBorderStyle(1); }, false},
        {"recharge moves", [](SkillImage* i) { i->SetRecharge(true, 0.51f, 1.0f); }, false},
        {"recharge rate", [](SkillImage* i) { i->SetRecharge(true, 0.52f, 1.5f); }, true},
        {"ammunition moves", [](SkillImage* i) { i->SetAmmunitionRecharge(true, 0.3f); }, false},
        {"recharge ends", [](SkillImage* i) { i->SetRecharge(false, 0.52f, 1.5f); }, true},
        {"ammunition ends", [](SkillImage* i) { i->SetAmmunitionRecharge(false, 0.3f); }, true},
        {"border", [](SkillImage* i) { i->SetBorderStyle(2); }, true},
    };
    for (const auto& c : CASES) {
        Step(1.0f);  // the tint's fade over
        Draw();
        ASSERT_FALSE(queued()) << c.what;
        c.set(image);
        EXPECT_EQ(queued(), c.redraw) << c.what;
    }
    // The moves reached the quads: the ammunition's on layer 1, the
    // recharge's on 2 (a zero total's no-number reads as ready).
    image->SetAmmunitionRecharge(true, 0.25f);
    image->SetRecharge(true, 0.5f, 1.0f);
    Draw();
    EXPECT_FLOAT_EQ(SweepRatioOnModel(image->m_frameId, 1), 0.25f);
    EXPECT_FLOAT_EQ(SweepRatioOnModel(image->m_frameId, 2), 0.5f);
    image->SetRecharge(true, 0.75f, 1.0f);
    image->SetAmmunitionRecharge(true, NAN);
    EXPECT_FALSE(queued());
    EXPECT_FLOAT_EQ(SweepRatioOnModel(image->m_frameId, 2), 0.75f);
    EXPECT_FLOAT_EQ(SweepRatioOnModel(image->m_frameId, 1), 1.0f);
    // A drawn ratio stays what the next full drawing draws.
    image->SetBorderStyle(0);
    Draw();
    EXPECT_FLOAT_EQ(SweepRatioOnModel(image->m_frameId, 2), 0.75f);
}

TEST_F(SkillImageTest, TheSkillLockIsDarkRedForReasonZeroAndBlackOtherwise) {
    SkillImage* image = Make();
    image->SetSkillLocked(true);
    Draw();
    ASSERT_NE(Find(image, SkillImageArt::SKILL_LOCKED), nullptr);
    EXPECT_EQ(Find(image, SkillImageArt::SKILL_LOCKED)->color, SKILL_IMAGE_LOCK_OTHER_COLOR);  // the initial reason
    image->SetLockReason(0);
    Draw();
    EXPECT_EQ(Find(image, SkillImageArt::SKILL_LOCKED)->color, SKILL_IMAGE_LOCK_REASON_0_COLOR);
    image->SetLockReason(-3);
    Draw();
    EXPECT_EQ(Find(image, SkillImageArt::SKILL_LOCKED)->color, SKILL_IMAGE_LOCK_OTHER_COLOR);
    EXPECT_ASSERTION(image->SetLockReason(1), "reasonOverride < SKILL_IMAGE_LOCK_REASONS");
}

TEST_F(SkillImageTest, UnlockingShowsStrictlyBetweenNoneAndAllWithTheWipeAtTheFramesMiddle) {
    SkillImage* image = Make();
    for (float ratio : {0.0f, 1.0f}) {
        image->SetUnlockRatio(ratio);
        EXPECT_FALSE(image->GetFlags() & SKILL_IMAGE_FLAG_SKILL_IS_UNLOCKING) << ratio;
    }
    image->SetUnlockRatio(0.25f);
    EXPECT_TRUE(image->GetFlags() & SKILL_IMAGE_FLAG_SKILL_IS_UNLOCKING);
    Draw();
    const CtlArtPiece* rest = Find(image, SkillImageArt::UNLOCK_REMAINING);
    const CtlArtPiece* fill = Find(image, SkillImageArt::UNLOCK_FILLED);
    ASSERT_TRUE(rest && fill);
    // The split is a quarter across the 96-wide frame (24), not across the
    // 128-texel artwork rectangle that reaches 16 past it (16).
    EXPECT_FLOAT_EQ(rest->rect.x0, fill->rect.x1);
    EXPECT_FLOAT_EQ(rest->rect.x0, 24.0f);
    EXPECT_EQ(rest->layer, 5u);
    EXPECT_EQ(fill->layer, 6u);
}

TEST_F(SkillImageTest, KeyLabelsOfFourCharactersBecomeAnEllipsisAndSlotsWithoutKeysAreRefused) {
    EXPECT_TRUE(SkillImageKeyLabelIsShort(u"F12"));
    EXPECT_FALSE(SkillImageKeyLabelIsShort(u"Num4"));
    const struct {
        uint32_t slot, action;
    } actions[] = {{0, 26}, {4, 30}, {5, 21}, {9, 25}, {12, 31}, {16, 35}, {18, 141}, {10, 0}, {11, 0}, {17, 0}};
    for (const auto& a : actions)
        EXPECT_EQ(SkillImageSlotAction(a.slot), a.action) << a.slot;
    SkillImage* image = Make();
    image->SetSkillbarSlot(5, false);
    Draw();
    EXPECT_NE(FrameGetChild(image->m_frameId, SKILL_IMAGE_CHILD_KEY_LABEL), 0u);
    // With a slot the key bar (clear while in range) and indicator cell 0.
    ASSERT_NE(Find(image, SkillImageArt::INDICATOR_SHEET), nullptr);
    image->SetOutOfRange(true);
    Draw();
    bool red = false;
    for (const CtlArtPiece& p : Pieces(image->m_frameId))
        red = red || (p.layer == 7 && p.color == SKILL_IMAGE_OUT_OF_RANGE_COLOR);
    EXPECT_TRUE(red);
    image->SetSkillbarSlot(5, true);
    EXPECT_EQ(FrameGetChild(image->m_frameId, SKILL_IMAGE_CHILD_KEY_LABEL), 0u);
    EXPECT_ASSERTION(image->SetSkillbarSlot(17, false), "No valid case for switch variable 'm_skillbarSlot'");
}

// The key bar is clear while the target is in range: it is recorded as a
// piece but draws no quad; out of range its red quad is drawn.
TEST_F(SkillImageTest, AClearKeyBarDrawsNoQuad) {
    SkillImage* image = Make();
    image->SetSkillbarSlot(5, false);
    Draw();
    bool clear = false;
    for (const CtlArtPiece& p : Pieces(image->m_frameId))
        clear = clear || (p.layer == 7 && p.color == 0);
    EXPECT_TRUE(clear);
    GrModel* const* models = nullptr;
    EXPECT_EQ(FrameGetContentModels(image->m_frameId, 7, &models), 0u);
    image->SetOutOfRange(true);
    Draw();
    EXPECT_EQ(FrameGetContentModels(image->m_frameId, 7, &models), 1u);
}

TEST_F(SkillImageTest, AFlipCollapsesTheIconAndTellsTheOwnerOnceItPassedTheMiddle) {
    struct Owner final : ISkillImageNotify {
        void OnFlipPassedMidpoint() override { ++told; }
        int told = 0;
    } owner;
    CtlCreateParam param{static_cast<ISkillImageNotify*>(&owner), 0};
    const uint32_t frame = FrameCreate(m_parent, FRAME_STYLE_INSTANCE_PRESET, 4, SkillImageProc, &param);
    FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{96, 96});
    SkillImage* image = SkillImageGet(frame);
    image->StartFlip(true);
    EXPECT_FLOAT_EQ(image->GetFlipValue(), -1.0f);
    Step(0.05f);
    EXPECT_EQ(owner.told, 0);
    for (int i = 0; i < 60 && image->GetFlags() & SKILL_IMAGE_FLAG_FLIP_IS_ACTIVE; ++i)
        Step(0.02f);
    EXPECT_FALSE(image->GetFlags() & SKILL_IMAGE_FLAG_FLIP_IS_ACTIVE);
    EXPECT_FLOAT_EQ(image->GetFlipValue(), 1.0f);
    EXPECT_GT(owner.told, 0);
}

// ---- slots and rows over the character client ----

class SkillbarWidgets : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        // The character client's property context takes the texts too.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 49780, u"%num1%");
        ASSERT_TRUE(m_content.Open(m_root));
        ASSERT_TRUE(m_content.Load());
        hero = JoinLocalPlayer(1, SB_HERO);
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(Feed(One(452, SB_HERO)));  // the skill bar
        bar = hero->GetSkillbar();
        ASSERT_NE(bar, nullptr);
        // Mend in slot 1, the charged skill in 2, Bolt in 3.
        Equip(SkillContent::HEAL, 1);
        Equip(SkillContent::CHARGES, 2);
        Equip(SkillContent::BOLT, 3);
        Equip(SkillContent::IGNORED, 4);
        SetFlag(SKILLBAR_SLOT_UI_FLAG_SECONDS, true);
    }
    void TearDown() override {
        if (m_row)
            FrameDestroy(m_row);
        Update();
        CharCliLocalOn<UiCtlTest>::TearDown();
        m_content.Close();
    }
    // The heal, utility and elite row, centred on the screen's middle row
    // of pixels so that a click's height reads the same from either edge.
    uint32_t MakeUtilities() {
        m_row = FrameCreate(m_parent, SKILLBAR_ROOT_STYLE_UTILITIES, 17, SkillbarRootProc, nullptr);
        FrameSetPosSize(m_row, Coord2f{300, 384 - 22 - 26 - 22}, Coord2f{SbRootWidth(5, 10, false), 74});
        FrameSendMsg(m_row, SKILLBAR_ROOT_MSG_SET_CHARACTER, hero, nullptr);
        Update();
        Update();
        return m_row;
    }
    // The player learns the skill and places it in the slot.
    void Equip(uint32_t skill, uint32_t slot) {
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(448).Packed(skill).Byte(0).Packed(1)) +
                         std::string(MsgPeerWriter(447).Packed(skill).Byte(static_cast<uint8_t>(slot)).Byte(0).Packed(1))));
    }
    uint32_t SlotFrame(uint32_t position) const {
        return FrameGetChild(m_row, SKILLBAR_ROOT_FIRST_SLOT_CHILD + position);
    }
    // A press of the button at the middle of a slot, with the modifier word.
    void PressSlot(uint32_t position, uint32_t button, uint32_t modifiers, bool release = true) {
        const Rect2f r = FrameGetScreenRect(SlotFrame(position));
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        FrameMouseEvent down{button, 0, x / 1024.0f, y / 768.0f, 1u << button, modifiers};
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        if (!release)
            return;
        FrameMouseEvent up{button, 0, x / 1024.0f, y / 768.0f, 0, modifiers};
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
    }
    std::u16string Text(uint32_t position, uint32_t child) const {
        TArray<char16_t> text;
        CtlTextGetDecodedText(FrameGetChild(SlotFrame(position), child), &text);
        return std::u16string(text.Data(), text.Count() && !text[text.Count() - 1] ? text.Count() - 1 : text.Count());
    }

    SkillContent::CArchive m_content;
    CharClient::CCharacter* hero = nullptr;
    CharClient::CSkillbar* bar = nullptr;
    uint32_t m_row = 0;
};

TEST_F(SkillbarWidgets, TheUtilityRowHoldsHealUtilitiesAndEliteInThreePlatesWithGaps) {
    const uint32_t row = MakeUtilities();
    CSkillbarRoot* root = SkillbarRootGet(row);
    EXPECT_EQ(root->GetFirst(), 5u);
    EXPECT_EQ(root->GetEnd(), 10u);
    // Positions 5..9 are slots 0..4.
    for (uint32_t p = 5; p < 10; ++p)
        EXPECT_EQ(SkillbarSlotGet(SlotFrame(p))->GetSlot(), p - 5) << p;
    std::vector<std::pair<uint32_t, uint32_t>> plates;  // (file, colour)
    for (const CtlArtPiece& piece : Pieces(row))
        plates.emplace_back(piece.files[0], piece.color);
    EXPECT_EQ(plates, (std::vector<std::pair<uint32_t, uint32_t>>{
                          {0x3071E, 0xFF398E17}, {0x3071F, 0xFFC0C0C0}, {0x3071E, 0xFFD0AB00}}));
    // 52 a slot, 11 between groups.
    EXPECT_FLOAT_EQ(SbRootWidth(5, 10, false), 5 * 52 + 2 * 11);
    EXPECT_FLOAT_EQ(FrameGetRect(SlotFrame(6)).x0 - FrameGetRect(SlotFrame(5)).x0, 63);
    EXPECT_FLOAT_EQ(FrameGetRect(SlotFrame(7)).x0 - FrameGetRect(SlotFrame(6)).x0, 52);
    EXPECT_FLOAT_EQ(FrameGetRect(SlotFrame(5)).y0, 22);
}

TEST_F(SkillImageTest, WeaponGroupsAreThreeAndTwoOneHandedAndOnePlateOfFiveTwoHanded) {
    EXPECT_EQ(SbRootGroup(2, false)->end, 3u);
    EXPECT_EQ(SbRootGroup(3, false)->first, 3u);
    EXPECT_EQ(SbRootGroup(2, true)->end, 5u);
    // Two-handed: one gap fewer, and the row keeps its right end.
    EXPECT_FLOAT_EQ(SbRootWidth(0, 5, false) - SbRootWidth(0, 5, true), 11);
    SbPlate plate{};
    EXPECT_TRUE(SbRootPlate(5, &plate));
    EXPECT_EQ(plate.fileId, 0x3071Du);
    EXPECT_ASSERTION(SbRootPlate(4, &plate), "No valid case for switch variable 'size'");
    EXPECT_ASSERTION(SbRootGroup(10, false), "slotIndex");
}

TEST_F(SkillbarWidgets, AClickUsesTheSlotsSkillAndLettingGoReleasesIt) {
    MakeUtilities();
    const uint32_t position = 6;  // slot 1
    ASSERT_NE(bar->GetSlotSkillDef(1), nullptr);
    PressSlot(position, 0, 0, false);
    EXPECT_TRUE(bar->IsActivationInputPressed(1));
    Update();
    EXPECT_TRUE(SkillbarSlotGet(SlotFrame(position))->GetImage()->GetFlags() & SKILL_IMAGE_FLAG_INPUT_IS_PRESSED);
    const Rect2f r = FrameGetScreenRect(SlotFrame(position));
    FrameMouseEvent up{0, 0, (r.x0 + r.x1) / 2 / 1024.0f, (r.y0 + r.y1) / 2 / 768.0f, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
    EXPECT_FALSE(bar->IsActivationInputPressed(1));
    // A Ctrl click puts the skill's link in the chat's input line, a Shift
    // click sends it; neither uses the skill.
    struct Chat final : IUiChatLinkTarget {
        void InsertLinkCode(const char16_t*, unsigned) override { ++inserted; }
        bool HasSendTarget() override { return true; }
        void SendLinkText(const char16_t*) override { ++sent; }
        int inserted = 0, sent = 0;
    } chat;
    UiChatLinkSetTarget(&chat);
    PressSlot(position, 0, 2);
    PressSlot(position, 0, 4);
    UiChatLinkSetTarget(nullptr);
    EXPECT_FALSE(bar->IsActivationInputPressed(1));
    EXPECT_EQ(chat.inserted, 1);
    EXPECT_EQ(chat.sent, 1);
}

TEST_F(SkillbarWidgets, HoveringASlotOpensItsSkillsDescriptionWhichFollowsTheSlot) {
    m_strings.Set(0, 47494, u"%str1%: %str2%");
    m_strings.Set(0, 48645, u"%num1%");
    m_strings.Set(0, 49800, u"?");
    m_strings.Set(0, SkillContent::BOLT_NAME_TEXT, u"Bolt");
    m_strings.Set(0, SkillContent::BOLT_DESCRIPTION_TEXT, u"A bolt of force.");
    m_strings.Set(0, SkillContent::BOLT_FACT_TEXT, u"Range");
    m_strings.Set(0, SkillContent::BOLT_FACT_TEXT + 1, u"Hidden");
    m_strings.Set(0, SkillContent::BOLT_FACT_TEXT + 2, u"Unblockable");
    MakeUtilities();
    const uint32_t position = 8;  // slot 3: Bolt
    const Rect2f r = FrameGetScreenRect(SlotFrame(position));
    FrameMouseEvent move{0, 0, (r.x0 + r.x1) / 2 / 1024.0f, (r.y0 + r.y1) / 2 / 768.0f, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
    Update();
    Update();
    // The pointer moves on inside the slot, over where the tooltip stands:
    // the tooltip keeps out of its way.
    for (float dy : {0.0f, 6.0f}) {
        move.y = ((r.y0 + r.y1) / 2 + dy) / 768.0f;
        FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
        Update();
    }
    const uint32_t tooltip = FrameGetChild(SlotFrame(position), SKILLBAR_SLOT_CHILD_TOOLTIP);
    ASSERT_NE(tooltip, 0u);
    TtSkill* content = TtSkillGet(CtlTooltipGetContentFrame(tooltip));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetShownSkill(), bar->GetSlotSkillDef(3));
    SdRoot* root = SdRootGet(content->GetPage());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetSource(), nullptr);
    EXPECT_EQ(root->GetSource()->GetCharacter(), hero);
    const auto text = [&](uint32_t child) {
        TArray<char16_t> words;
        CtlTextGetDecodedText(FrameGetChild(root->m_frameId, child), &words);
        return std::u16string(words.Data(), words.Count() && !words[words.Count() - 1] ? words.Count() - 1
                                                                                        : words.Count());
    };
    EXPECT_EQ(text(SD_ROOT_CHILD_NAME), u"Bolt");
    EXPECT_EQ(text(SD_ROOT_CHILD_DESCRIPTION), u"A bolt of force.");
    // The first fact hides the second; the other two sort by their keys.
    ASSERT_EQ(root->GetFactCount(), 2u);
    const auto factText = [&](uint32_t i) {
        TArray<char16_t> words;
        CtlTextGetDecodedText(FrameGetChild(FrameGetChild(root->m_frameId, SD_ROOT_CHILD_FACT_FIRST + i), SD_FACT_CHILD_TEXT),
                              &words);
        return std::u16string(words.Data(), words.Count() && !words[words.Count() - 1] ? words.Count() - 1
                                                                                        : words.Count());
    };
    EXPECT_EQ(factText(0), u"Unblockable");
    EXPECT_EQ(factText(1), u"Range: 600");
    // The lines stand below the name, inside the tooltip's width.
    EXPECT_GT(FrameGetScreenRect(FrameGetChild(root->m_frameId, SD_ROOT_CHILD_NAME)).y0,
              FrameGetScreenRect(FrameGetChild(root->m_frameId, SD_ROOT_CHILD_FACT_FIRST)).y0);
    EXPECT_LE(FrameGetScreenRect(root->m_frameId).x1 - FrameGetScreenRect(root->m_frameId).x0, SD_ROOT_MAX_WIDTH);

    // Another skill in the slot: the description follows, without facts.
    Equip(SkillContent::HEAL, 3);
    Update();
    EXPECT_EQ(content->GetShownSkill(), bar->GetSlotSkillDef(3));
    root = SdRootGet(content->GetPage());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetFactCount(), 0u);
    EXPECT_EQ(text(SD_ROOT_CHILD_NAME), u"?");
}

TEST_F(SkillbarWidgets, ASlotsTooltipShowsAPagePerSkillItsPaletteOffersStackedFromThePointersSide) {
    MakeUtilities();
    const uint32_t position = 8;  // slot 3: Bolt
    const Rect2f r = FrameGetScreenRect(SlotFrame(position));
    FrameMouseEvent move{0, 0, (r.x0 + r.x1) / 2 / 1024.0f, (r.y0 + r.y1) / 2 / 768.0f, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof move);
    Update();
    Update();
    const uint32_t tooltip = FrameGetChild(SlotFrame(position), SKILLBAR_SLOT_CHILD_TOOLTIP);
    TtSkill* content = TtSkillGet(CtlTooltipGetContentFrame(tooltip));
    ASSERT_NE(content, nullptr);
    const auto pages = [&] {
        std::vector<std::pair<const void*, uint32_t>> shown;  // skill, border
        for (uint32_t i = 0; i < content->GetPageCount(); ++i) {
            CtlDialogState state{};
            EXPECT_TRUE(CtlDialogGetState(FrameGetChild(content->m_frameId, TT_SKILL_CHILD_PAGE + i), &state));
            const SdRoot* root = SdRootGet(content->GetPage(i));
            shown.emplace_back(root ? root->GetSkill() : nullptr, state.borderType);
        }
        return shown;
    };
    const auto skill = [](uint32_t id) { return ContentContext()->GetSkillDef(id); };
    using Pages = std::vector<std::pair<const void*, uint32_t>>;
    // Bolt, its chain and its alternative; Bolt's page, the slot's skill, has the current border.
    EXPECT_EQ(pages(), (Pages{{skill(SkillContent::BOLT), TT_SKILL_BORDER_CURRENT},
                              {skill(SkillContent::STRIKE), TT_SKILL_BORDER_PLAIN},
                              {skill(SkillContent::COSTLY), TT_SKILL_BORDER_PLAIN}}));
    // The pointer is below the tooltip: the first page at the bottom, the
    // others above it, 10 apart.
    Update();
    const auto rect = [&](uint32_t i) { return FrameGetScreenRect(FrameGetChild(content->m_frameId, TT_SKILL_CHILD_PAGE + i)); };
    const Rect2f whole = FrameGetScreenRect(content->m_frameId);
    const float pointerY = (r.y0 + r.y1) / 2;
    const bool pointerInUpperHalf = pointerY > (whole.y0 + whole.y1) / 2;
    for (uint32_t i = 1; i < 3; ++i) {
        if (pointerInUpperHalf)
            EXPECT_NEAR(rect(i).y1, rect(i - 1).y0 - TT_SKILL_PAGE_GAP, 0.01f) << i;
        else
            EXPECT_NEAR(rect(i).y0, rect(i - 1).y1 + TT_SKILL_PAGE_GAP, 0.01f) << i;
    }
    EXPECT_NEAR(pointerInUpperHalf ? rect(0).y1 : rect(0).y0, pointerInUpperHalf ? whole.y1 : whole.y0, 0.01f);

    // A skill of another palette in the slot: its own single page, plain.
    Equip(SkillContent::HEAL, 3);
    Update();
    EXPECT_EQ(pages(), (Pages{{skill(SkillContent::HEAL), TT_SKILL_BORDER_PLAIN}}));
    // Downed: the downed palette's skill (learned) and its alternative.
    ASSERT_TRUE(Feed(MsgPeerWriter(448).Packed(SkillContent::DOWNED).Byte(0).Packed(1)));
    const uint8_t downed[12] = {38};
    chartest::PostEvent(SB_HERO, 0x10, downed, 12);
    Update();
    ASSERT_TRUE(hero->IsDowned());
    content->SetSlot(hero, 3);
    EXPECT_EQ(bar->GetSlotSkillOrDefault(3), skill(SkillContent::DOWNED));
    EXPECT_EQ(pages(), (Pages{{skill(SkillContent::DOWNED), TT_SKILL_BORDER_CURRENT},
                              {skill(SkillContent::HEAL), TT_SKILL_BORDER_PLAIN}}));
    // The same slot again only refreshes: the pages stay the same frames.
    const uint32_t first = content->GetPage(0);
    content->SetSlot(hero, 3);
    EXPECT_EQ(content->GetPage(0), first);
}

TEST(TtSkillProgressPercent, AWeaponSkillsProgressShowsInWholePercentRoundedDown) {
    const struct {
        float progress;
        uint32_t percent;
    } cases[] = {{0.999f, 99}, {0.5f, 50}, {0.0f, 0}, {1.0f, 100}, {1.5f, 100}, {-0.25f, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TtSkillProgress::Percent(c.progress), c.percent) << c.progress;
}

TEST_F(SkillbarWidgets, ACharacterSourceAnswersTheDefaultsOnceItsCharacterWentAway) {
    CharClient::CCharacter* wolf = Monster(SB_WOLF);
    ASSERT_NE(wolf, nullptr);
    ASSERT_TRUE(Feed(One(136, SB_WOLF)));  // finalized: it tells its listeners when it goes
    CharClient::CCoreStats* stats = wolf->CreateCoreStats();
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(stats->SetLevel(30));
    ASSERT_TRUE(stats->SetAttributeValue(1, 480));
    CSdSourceRef source(new CSdCharacter(wolf));
    EXPECT_EQ(source->GetAttribute(1), 480u);
    EXPECT_EQ(source->GetLevel(), 30u);
    EXPECT_EQ(source->GetCharacter(), wolf);
    chartest::Remove(SB_WOLF);
    EXPECT_EQ(source->GetCharacter(), nullptr);
    EXPECT_EQ(source->GetLevel(), 1u);
    for (uint32_t attribute = 0; attribute <= 10; ++attribute)
        EXPECT_EQ(source->GetAttribute(attribute), 0u) << attribute;
}

TEST_F(SkillbarWidgets, AnAbilityThatTakesNoInputShowsTheEnergyNeededLook) {
    MakeUtilities();
    EXPECT_TRUE(SkillbarSlotGet(SlotFrame(9))->GetImage()->GetFlags() & SKILL_IMAGE_FLAG_ENERGY_IS_NEEDED);  // slot 4
    EXPECT_FALSE(SkillbarSlotGet(SlotFrame(6))->GetImage()->GetFlags() & SKILL_IMAGE_FLAG_ENERGY_IS_NEEDED);
}

TEST_F(SkillbarWidgets, CtrlRightClickTogglesTheAutoSlotAndTheSecondClearsIt) {
    MakeUtilities();
    PressSlot(8, 2, 2);  // slot 3, Bolt
    EXPECT_TRUE(bar->IsServerValue(3));
    Update();
    // Bolt is aimed at an agent: the first auto-slot border.
    EXPECT_EQ(SkillbarSlotGet(SlotFrame(8))->GetImage()->GetBorderStyle(), 1);
    PressSlot(8, 2, 2);
    EXPECT_TRUE(bar->IsServerValue(-1));
    Update();
    EXPECT_EQ(SkillbarSlotGet(SlotFrame(8))->GetImage()->GetBorderStyle(), 0);
    // A plain right click, or Ctrl with Shift, changes nothing.
    PressSlot(8, 2, 0);
    PressSlot(8, 2, 6);
    EXPECT_TRUE(bar->IsServerValue(-1));
}

TEST_F(SkillbarWidgets, ARechargingSlotShowsItsSweepAndSecondsAndAnEmptyAmmunitionTheLongerWait) {
    MakeUtilities();
    const void* skill = bar->GetSlotSkillDef(1);
    ASSERT_NE(skill, nullptr);
    bar->StartRecharge(skill, 0, 6000, 12000, 0);
    Update();
    SkillImage* image = SkillbarSlotGet(SlotFrame(6))->GetImage();
    EXPECT_TRUE(image->GetFlags() & SKILL_IMAGE_FLAG_RECHARGE_IS_ACTIVE);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(SlotFrame(6), SKILLBAR_SLOT_CHILD_SECONDS)));
    EXPECT_EQ(Text(6, SKILLBAR_SLOT_CHILD_SECONDS), u"6");
    // Without UI flag 25 the seconds stay hidden.
    SetFlag(SKILLBAR_SLOT_UI_FLAG_SECONDS, false);
    Update();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(SlotFrame(6), SKILLBAR_SLOT_CHILD_SECONDS)));

    // A skill with three charges, none left and the next coming after the
    // skill's own recharge: the charge's wait is what shows.
    const void* charges = SkillContent::Skill(SkillContent::CHARGES);
    ASSERT_NE(charges, nullptr);
    bar->StartRecharge(charges, 0, 1000, 2000, 0);
    bar->StartRecharge(charges, 1, 8000, 10000, 0);
    ASSERT_EQ(bar->GetSlotSkillDef(2), charges);
    const SbRechargeState state = SbGetRechargeState(*bar, 2, charges);
    EXPECT_TRUE(state.hasAmmunition);
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.ammunition, 0u);
    EXPECT_FALSE(state.ammunitionActive);
    EXPECT_NEAR(state.ratio, 0.2f, 1e-4f);
    EXPECT_EQ(state.remainingMs, 8000u);
    SetFlag(SKILLBAR_SLOT_UI_FLAG_SECONDS, true);
    Update();
    EXPECT_EQ(Text(7, SKILLBAR_SLOT_CHILD_AMMUNITION), u"0");
    EXPECT_EQ(Text(7, SKILLBAR_SLOT_CHILD_SECONDS), u"8");
    // One charge back: the count and the next charge's own sweep.
    bar->StartRecharge(charges, 1, 8000, 10000, 1);
    const SbRechargeState one = SbGetRechargeState(*bar, 2, charges);
    EXPECT_EQ(one.ammunition, 1u);
    EXPECT_TRUE(one.ammunitionActive);
    EXPECT_NEAR(one.ratio, 0.5f, 1e-4f);
}

TEST(SbRechargeRatio, AZeroTotalReadsAsReadyNeverAsNoNumber) {
    EXPECT_FLOAT_EQ(SbRatio(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(SbRatio(500, 0), 1.0f);
    EXPECT_FLOAT_EQ(SbRatio(250, 1000), 0.75f);
    EXPECT_FLOAT_EQ(SbRatio(2000, 1000), 0.0f);
}

TEST_F(SkillbarWidgets, TheHudRootHandsBothHalvesAndTheMetersTheControlledCharacter) {
    // Without the interface's art the panel stays empty.
    const uint32_t bare = FrameCreate(m_parent, 0, 22, HudRootProc, nullptr);
    EXPECT_EQ(FrameGetChild(bare, HUD_CHILD_WEAPONS), 0u);
    FrameDestroy(bare);
    MaterialCacheGet()->Initialize();
    const uint32_t hud = FrameCreate(m_parent, 0, 23, HudRootProc, nullptr);
    FrameSetPosSize(hud, Coord2f{0, 0}, Coord2f{1024, 120});
    Update();
    Update();
    for (uint32_t code : {HUD_CHILD_WEAPONS, HUD_CHILD_UTILITIES}) {
        CSkillbarRoot* root = SkillbarRootGet(FrameGetChild(hud, code));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetCharacter(), hero) << code;
    }
    auto* health = static_cast<AgentStatus::CAsSelfMetersHealth*>(FrameGetInstance(FrameGetChild(hud, HUD_CHILD_HEALTH)));
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->GetAgent(), hero->GetAgentId());
    auto* bar = static_cast<AgentStatus::CAsExperienceBar*>(FrameGetInstance(FrameGetChild(hud, HUD_CHILD_EXPERIENCE)));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetCharacter(), hero);
    // The weapon half ends left of the orb, the other begins right of it;
    // the orb stands on the middle over the experience bar.
    const Rect2f orb = FrameGetRect(FrameGetChild(hud, HUD_CHILD_HEALTH));
    EXPECT_LE(FrameGetRect(FrameGetChild(hud, HUD_CHILD_WEAPONS)).x1, orb.x0 + 0.5f);
    EXPECT_GE(FrameGetRect(FrameGetChild(hud, HUD_CHILD_UTILITIES)).x0, orb.x1 - 0.5f);
    EXPECT_FLOAT_EQ((orb.x0 + orb.x1) / 2, 512.0f);
    EXPECT_FLOAT_EQ(orb.y0, 14.0f);
    // The weapon half has the special slot, hidden while slot 18 is empty.
    const uint32_t special = FrameGetChild(FrameGetChild(hud, HUD_CHILD_WEAPONS), SKILLBAR_ROOT_CHILD_SPECIAL);
    ASSERT_NE(special, 0u);
    EXPECT_FALSE(FrameIsShown(special));
    FrameDestroy(hud);
    Update();
    MaterialCacheGet()->Shutdown();
}

// A hosted panel of another part of the interface: a frame of fixed size.
void HostedPanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        FrameDefaultProc(hdr, in, out);
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{200, 30};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class HudRootOverHero : public SkillbarWidgets {
protected:
    void SetUp() override {
        TestRandomStartup();  // the sparks' paths
        SkillbarWidgets::SetUp();
        for (HudPanel panel : {HUD_PANEL_BREAK_BAR, HUD_PANEL_BUFF_BAR, HUD_PANEL_RANGER_PET})
            HudPanelSet(panel, HostedPanelProc);
        MaterialCacheGet()->Initialize();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_hud);
        Update();
        MaterialCacheGet()->Shutdown();
        for (HudPanel panel : {HUD_PANEL_BREAK_BAR, HUD_PANEL_BUFF_BAR, HUD_PANEL_RANGER_PET})
            HudPanelSet(panel, nullptr);
        SkillbarWidgets::TearDown();
    }
    CHudRoot* Make() {
        m_hud = FrameCreate(m_parent, 0, 23, HudRootProc, nullptr);
        FrameSetPosSize(m_hud, Coord2f{0, 0}, Coord2f{1024, 140});
        Update();
        Update();
        return static_cast<CHudRoot*>(FrameGetInstance(m_hud));
    }
    // The hero's core stats (level 2) come with their profession, which
    // 157 changes afterwards.
    void Profession(uint32_t profession) {
        if (!hero->GetCoreStats()) {
            EXPECT_TRUE(Feed(std::string(
                MsgPeerWriter(147).Packed(SB_HERO).Raw(std::string(45, '\x01')).Byte(2).Byte(2).Byte(3))));
        }
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(157).Packed(SB_HERO).Byte(static_cast<uint8_t>(profession)))));
        Update();
    }
    bool Has(uint32_t code) const { return FrameGetChild(m_hud, code) != 0; }
    uint32_t m_hud = 0;
};

// The buff and break bars the program hosts in the HUD are handed the hero's
// agent (the HUD's message reaches them).
TEST_F(HudRootOverHero, TheHostedBuffAndBreakBarsFollowTheHerosAgent) {
    HudPanelSet(HUD_PANEL_BUFF_BAR, AgentStatus::AsBuffProc);
    HudPanelSet(HUD_PANEL_BREAK_BAR, AgentStatus::AsBreakBarProc);
    ASSERT_NE(Make(), nullptr);
    ASSERT_NE(hero->GetAgentId(), 0u);
    auto* buffs = static_cast<AgentStatus::CAsBuff*>(FrameGetInstance(FrameGetChild(m_hud, HUD_CHILD_BUFF_BAR)));
    auto* breakBar = static_cast<AgentStatus::CAsBreakBar*>(FrameGetInstance(FrameGetChild(m_hud, HUD_CHILD_BREAK_BAR)));
    ASSERT_NE(buffs, nullptr);
    ASSERT_NE(breakBar, nullptr);
    EXPECT_EQ(buffs->GetAgent(), hero->GetAgentId());
    EXPECT_EQ(breakBar->GetAgent(), hero->GetAgentId());
    // Without a character both follow nothing (and nothing asserts).
    static_cast<CHudRoot*>(FrameGetInstance(m_hud))->Bind(nullptr);
    EXPECT_EQ(buffs->GetAgent(), 0u);
    EXPECT_EQ(breakBar->GetAgent(), 0u);
}

TEST_F(HudRootOverHero, TheProfessionDecidesTheModelsAndTheRangerGetsItsPetPanel) {
    Profession(4);
    CHudRoot* hud = Make();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(Has(HUD_CHILD_MODEL_BACK) && Has(HUD_CHILD_MODEL_FRONT));
    ASSERT_TRUE(Has(HUD_CHILD_RANGER_PET));
    EXPECT_EQ(FrameGetDepth(FrameGetChild(m_hud, HUD_CHILD_MODEL_FRONT)), 19);
    // Profession 3 removes all three; 8 brings the models back, without a pet.
    Profession(3);
    EXPECT_FALSE(Has(HUD_CHILD_MODEL_BACK) || Has(HUD_CHILD_MODEL_FRONT) || Has(HUD_CHILD_RANGER_PET));
    Profession(8);
    EXPECT_TRUE(Has(HUD_CHILD_MODEL_BACK) && !Has(HUD_CHILD_RANGER_PET));
    // Without a character the profession reads 11: nothing of either.
    hud->Bind(nullptr);
    EXPECT_EQ(hud->GetProfession(), HUD_NO_PROFESSION);
    EXPECT_FALSE(Has(HUD_CHILD_MODEL_BACK) || Has(HUD_CHILD_RANGER_PET));
}

TEST_F(HudRootOverHero, WithoutABreakBarItsChildHidesAndTheRightStackLeavesItsRoomOut) {
    Make();
    const uint32_t breakBar = FrameGetChild(m_hud, HUD_CHILD_BREAK_BAR);
    ASSERT_NE(breakBar, 0u);
    EXPECT_FALSE(FrameIsShown(breakBar));
    // The buff bar stands 10 + 8 over the utilities' half, the break bar's
    // 256 x 10 and its 8 left out.
    const Rect2f utilities = FrameGetRect(FrameGetChild(m_hud, HUD_CHILD_UTILITIES));
    const Rect2f buffs = FrameGetRect(FrameGetChild(m_hud, HUD_CHILD_BUFF_BAR));
    EXPECT_FLOAT_EQ(buffs.y0, utilities.y1 + 10 + 8);
    EXPECT_FLOAT_EQ(buffs.x0, utilities.x0 + 13);
    // However wide the screen, never wider than 1024.
    EXPECT_FLOAT_EQ(FrameMeasure(m_hud, Coord2f{2560, 400}).x, HUD_MAX_WIDTH);
    EXPECT_FLOAT_EQ(FrameMeasure(m_hud, Coord2f{800, 400}).x, 800.0f);
}

TEST_F(HudRootOverHero, TheOrbReadsTheServersHealthWithoutALimitAndDrawsEmptyWithoutARecord) {
    Make();
    const uint32_t orb = FrameGetChild(m_hud, HUD_CHILD_HEALTH);
    uint32_t count = 0;
    // The server's record, then a bite of 350 from it: the orb shows 650
    // (numbers beyond 4 194 303 round as well).
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(187).Packed(SB_HERO).Byte(0).Dword(bits(1000)).Dword(bits(1000))
                                     .Dword(0).Dword(0).Dword(0).Dword(0).Dword(0))));
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(186).Packed(SB_HERO).Dword(bits(-350.0f)).Dword(0).Word(0).Byte(0)
                                     .Packed(0).Packed(0))));
    Update();
    Update();
    std::u16string number;
    TArray<char16_t> text;
    CtlTextGetPlainText(FrameGetChild(orb, AgentStatus::AS_ORB_CHILD_HEALTH), &text);
    for (char16_t c : text)
        if (c)
            number += c;
    EXPECT_EQ(number, u"650");
    EXPECT_EQ(CtlArtFindPiece(orb, 1, AgentStatus::AS_ORB_FILL) != nullptr, true);
    CtlArtGetPieces(orb, &count);
    EXPECT_GE(count, 6u);
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(187).Packed(SB_HERO).Byte(0).Dword(bits(6e6f)).Dword(bits(8e6f))
                                     .Dword(0).Dword(0).Dword(0).Dword(0).Dword(0))));
    Update();
    Update();
    CtlTextGetPlainText(FrameGetChild(orb, AgentStatus::AS_ORB_CHILD_HEALTH), &text);
    number.clear();
    for (char16_t c : text)
        if (c)
            number += c;
    EXPECT_EQ(number, u"6,000,000");
    // The record goes (the character is down to its agent): the orb draws
    // empty, its socket alone, and says nothing.
    EXPECT_TRUE(hero->DestroyHealth());
    Update();
    Update();
    const CtlArtPiece* pieces = CtlArtGetPieces(orb, &count);
    ASSERT_EQ(count >= 1, true);
    EXPECT_EQ(pieces[0].files[0], AgentStatus::AS_ORB_BASE);
    EXPECT_EQ(CtlArtFindPiece(orb, 4, AgentStatus::AS_ORB_LEVEL) != nullptr, true);  // at 0
}

// A wipe whose range is empty shows nothing: the orb records it among its
// pieces but draws no quad for it. A full orb without a barrier draws no
// barrier, no empty part and no trail. After a bite the empty part's range
// is open but its colour is clear while the pulse rests: no quad either.
TEST_F(HudRootOverHero, TheOrbDrawsNoQuadForAnEmptyWipe) {
    Make();
    const uint32_t orb = FrameGetChild(m_hud, HUD_CHILD_HEALTH);
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(187).Packed(SB_HERO).Byte(0).Dword(bits(1000)).Dword(bits(1000))
                                     .Dword(0).Dword(0).Dword(0).Dword(0).Dword(0))));
    Update();
    Update();
    GrModel* const* models = nullptr;
    EXPECT_EQ(FrameGetContentModels(orb, 1, &models), 1u) << "the fill";
    EXPECT_NE(CtlArtFindPiece(orb, 2, AgentStatus::AS_ORB_TINT), nullptr) << "the barrier, recorded";
    EXPECT_EQ(FrameGetContentModels(orb, 2, &models), 0u) << "the barrier, not drawn";
    EXPECT_NE(CtlArtFindPiece(orb, 5, AgentStatus::AS_ORB_TINT), nullptr) << "the empty part and the trail, recorded";
    EXPECT_EQ(FrameGetContentModels(orb, 5, &models), 0u) << "the empty part and the trail, not drawn";
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(186).Packed(SB_HERO).Dword(bits(-350.0f)).Dword(0).Word(0).Byte(0)
                                     .Packed(0).Packed(0))));
    Update();
    Update();
    EXPECT_EQ(FrameGetContentModels(orb, 1, &models), 1u) << "the fill";
    EXPECT_EQ(FrameGetContentModels(orb, 4, &models), 1u) << "the level line";
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(orb, &count);
    bool clearEmptyPart = false;
    for (uint32_t i = 0; i < count; ++i)
        clearEmptyPart = clearEmptyPart || (pieces[i].layer == 5 && (pieces[i].color >> 24) == 0);
    EXPECT_TRUE(clearEmptyPart);
    EXPECT_EQ(FrameGetContentModels(orb, 5, &models), 0u) << "a clear empty part, no trail";
}

TEST_F(HudRootOverHero, GainsFlyUpToTheCapAndASparkLandingAfterACharacterChangeFindsNothingToRemove) {
    CHudRoot* hud = Make();
    auto* bar = static_cast<AgentStatus::CAsExperienceBar*>(FrameGetInstance(FrameGetChild(m_hud, HUD_CHILD_EXPERIENCE)));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetCharacter(), hero);
    // Every piece past the cap is counted in at once, without a spark.
    for (uint32_t i = 0; i < AgentStatus::AS_EXPERIENCE_MAX_SPARKS + 8; ++i)
        bar->ReceivePiece(nullptr, 0, 10);
    EXPECT_EQ(bar->GetFlyingCount(), AgentStatus::AS_EXPERIENCE_MAX_SPARKS);
    EXPECT_EQ(bar->GetFlyingTotal(), AgentStatus::AS_EXPERIENCE_MAX_SPARKS * 10);
    // Each flies as the fly-to manager's trail, a child of the bar.
    const uint32_t barFrame = FrameGetChild(m_hud, HUD_CHILD_EXPERIENCE);
    EXPECT_TRUE(FrameHasClass(FrameGetChild(barFrame, AgentStatus::AS_EXPERIENCE_FIRST_SPARK), SwirlTrailProc));
    EXPECT_EQ(FlyToManagerGet()->GetFlightCount(bar->AsFlyToOwner()), AgentStatus::AS_EXPERIENCE_MAX_SPARKS);
    // A spark that lands takes its piece off the flying ones.
    Step(0.4f);
    bar->OnSparkArrived(AgentStatus::AS_EXPERIENCE_FIRST_SPARK);
    EXPECT_EQ(bar->GetFlyingCount(), AgentStatus::AS_EXPERIENCE_MAX_SPARKS - 1);
    // The character goes: what flew for it is forgotten, and the sparks
    // still in the air land on nothing.
    hud->Bind(nullptr);
    EXPECT_EQ(bar->GetFlyingCount(), 0u);
    for (int i = 0; i < 60; ++i) {
        FlyToManagerGet()->Advance(0.1f);
        Step(0.1f);
    }
    EXPECT_EQ(FlyToManagerGet()->GetFlightCount(bar->AsFlyToOwner()), 0u);
    EXPECT_EQ(bar->GetFlyingCount(), 0u);
    EXPECT_EQ(FrameGetChild(m_hud, HUD_CHILD_EXPERIENCE) != 0, true);
}

TEST_F(HudRootOverHero, TheDeathPenaltyIconFollowsTheServersLevel) {
    Make();
    auto* icon = static_cast<AgentStatus::CAsDeathPenalty*>(FrameGetInstance(FrameGetChild(m_hud, HUD_CHILD_DEATH_PENALTY)));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetRecord(), &hero->GetDeathPenalty());
    EXPECT_FALSE(icon->IsActive());
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(168).Packed(SB_HERO).Byte(5))));
    EXPECT_TRUE(icon->IsActive());
    EXPECT_EQ(AgentStatus::AsDeathPenaltyCell(true, hero->GetDeathPenalty().GetValue()), 2u);
}

// The space left of the bar reserves 165 x 90 and follows the controlled
// character; the sweep over the HUD lies over the whole HUD and takes no
// pointer.
TEST_F(HudRootOverHero, TheSideFramesStandBesideAndOverTheBars) {
    Make();
    const uint32_t left = FrameGetChild(m_hud, HUD_CHILD_LEFT), overlay = FrameGetChild(m_hud, HUD_CHILD_ANIM_OVERLAY);
    ASSERT_NE(left, 0u);
    ASSERT_NE(overlay, 0u);
    auto* space = static_cast<CHudLeft*>(FrameGetInstance(left));
    EXPECT_EQ(space->GetCharacter(), hero);
    const Coord2f native = FrameMeasure(left, Coord2f{1000, 1000});
    EXPECT_FLOAT_EQ(native.x, HUD_LEFT_WIDTH);
    EXPECT_FLOAT_EQ(native.y, HUD_LEFT_HEIGHT);
    // It ends where the weapon half begins; the sweep covers the HUD.
    EXPECT_FLOAT_EQ(FrameGetRect(left).x1, FrameGetRect(FrameGetChild(m_hud, HUD_CHILD_WEAPONS)).x0);
    const Rect2f all = FrameGetRect(overlay);
    EXPECT_FLOAT_EQ(all.x1 - all.x0, 1024.0f);
    EXPECT_EQ(FrameGetDepth(overlay), 0);
    auto* sweep = static_cast<CHudAnimOverlay*>(FrameGetInstance(overlay));
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->GetCharacter(), hero);
}

// At rest no band lies on the art; a change into state 1 starts A at 0
// and B behind it, a repeat of the state restarts nothing, and the pair
// settles back where nothing is drawn.
TEST_F(HudRootOverHero, TheSweepPlaysOnAStateChangeAndRestsUndrawn) {
    Make();
    const uint32_t overlay = FrameGetChild(m_hud, HUD_CHILD_ANIM_OVERLAY);
    auto* sweep = static_cast<CHudAnimOverlay*>(FrameGetInstance(overlay));
    ASSERT_NE(sweep, nullptr);
    const auto drawn = [&] {
        Update();
        uint32_t count = 0;
        CtlArtGetPieces(overlay, &count);
        return count;
    };
    EXPECT_EQ(drawn(), 0u);
    for (const auto& [value, scale, offset, on] :
         {std::tuple{0.75f, 0.5f, 0.25f, false}, {1.25f, 0.75f, 0.5f, false}, {0.0f, 0.5f, 0.25f, false},
          {-0.15f, 0.5f, 0.25f, false}, {0.3f, 0.5f, 0.25f, true}, {0.01f, 0.75f, 0.5f, true}})
        EXPECT_EQ(HudSweepBandOf(value, scale, offset).drawn, on) << value;
    sweep->OnHudAnimationState(0, 1);
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_A).value, 0.0f);
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_B).value, -0.15f);
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_C).value, 1.25f);
    sweep->Advance(0.1f);
    const float a = sweep->GetSpring(CHudAnimOverlay::SPRING_A).value;
    EXPECT_GT(a, 0.0f);
    EXPECT_LT(sweep->GetSpring(CHudAnimOverlay::SPRING_B).value, a);
    EXPECT_GE(drawn(), 1u);
    // The same state again: no restart.
    sweep->OnHudAnimationState(1, 1);
    EXPECT_GE(sweep->GetSpring(CHudAnimOverlay::SPRING_A).value, a);
    sweep->OnHudAnimationState(1, 2);
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_D).value, -0.5f);
    for (int i = 0; i < 400; ++i)
        sweep->Advance(0.05f);
    EXPECT_NEAR(sweep->GetSpring(CHudAnimOverlay::SPRING_A).value, 0.75f, 1e-3f);
    EXPECT_NEAR(sweep->GetSpring(CHudAnimOverlay::SPRING_D).value, 1.25f, 1e-3f);
}

// The hub button only asks; the confirmation takes the player back.
TEST_F(HudRootOverHero, TheHubButtonLeavesOnlyWhenConfirmed) {
    static int returns = 0;
    returns = 0;
    BrixHubButtonSetReturn([] { return ++returns, true; });
    const uint32_t hub = FrameCreate(m_parent, 0, 6, BrixHubButtonProc, nullptr);
    FrameSetPosSize(hub, Coord2f{100, 100}, Coord2f{HUD_HUB_SIZE, HUD_HUB_SIZE});
    Update();
    const uint32_t button = FrameGetChild(hub, HUD_HUB_CHILD_BUTTON);
    ASSERT_NE(button, 0u);
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(returns, 0);
    const uint32_t box = FrameGetChild(hub, HUD_HUB_CHILD_CONFIRM);
    EXPECT_NE(box, 0u);
    // Pressed again while asking: still that box, still nothing sent.
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(FrameGetChild(hub, HUD_HUB_CHILD_CONFIRM), box);
    EXPECT_EQ(returns, 0);
    FrameNotify(box, CTL_MESSAGE_BOX_NOTIFY_OK, 0, nullptr);
    EXPECT_EQ(returns, 1);
    FrameDestroy(hub);
    BrixHubButtonSetReturn(nullptr);
}

// The hero's agent state 61 (an agent event): it begins, with its value,
// or ends. The controlled hero begins it only from agent state 4.
bool HeroBusy(bool start) {
    std::vector<uint8_t> event(22);
    event[0] = 61;
    event[1] = start ? 1 : 0;
    event[2] = 7;
    return chartest::PostEvent(SB_HERO, 0x10, event);
}

TEST(HudKeyPromptText, FadesInOverTheLastFifteenthsOfTheWipeInAndOutOverTheFirst) {
    for (const auto& [state, in, out, opacity] :
         {std::tuple{WIPE_STATE_IN, 0.5f, 0.0f, 0.0f}, {WIPE_STATE_IN, 0.85f, 0.0f, 0.0f}, {WIPE_STATE_IN, 0.925f, 0.0f, 0.5f},
          {WIPE_STATE_SHOWN, 1.0f, 0.0f, 1.0f}, {WIPE_STATE_OUT, 1.0f, 0.075f, 0.5f}, {WIPE_STATE_OUT, 1.0f, 0.2f, 0.0f},
          {WIPE_STATE_HIDDEN, 0.0f, 0.0f, 0.0f}})
        EXPECT_NEAR(HudPromptTextOpacity(state, in, out), opacity, 1e-5f) << state << " " << in << " " << out;
}

// Full while the hero is busy, gone once it is free with the meter full,
// dimmed below full; a change between two values below full moves the fill
// only, and the drawn value runs on by at most 0.02 past the last sample.
TEST_F(HudRootOverHero, TheCentreMeterShowsFullWhileBusyDimmedBelowFullAndGoesWhenFull) {
    // The fades run on a clock of the steps.
    static uint32_t s_ms = 0;
    FrameSetTweenClock([] { return s_ms; });
    struct ClockBack {
        ~ClockBack() { FrameSetTweenClock(nullptr); }
    } clockBack;
    const auto Step = [](float seconds) {
        s_ms += static_cast<uint32_t>(seconds * 1000);
        UiCtlTest::Step(seconds);
    };
    Make();
    const uint32_t frame = FrameGetChild(m_hud, HUD_CHILD_METER);
    auto* meter = static_cast<CHudMeter*>(FrameGetInstance(frame));
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(FrameIsShown(frame));
    hero->OnMovementStateChanged(0, 0, 4, 0);
    ASSERT_TRUE(HeroBusy(true));
    ASSERT_TRUE(hero->IsBusy());
    EXPECT_TRUE(FrameIsShown(frame));
    EXPECT_EQ(meter->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_IN));
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_NEAR(FrameGetOpacity(frame), 1.0f, 1e-3f);
    ASSERT_TRUE(HeroBusy(false));
    EXPECT_EQ(meter->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_OUT));
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_FALSE(FrameIsShown(frame));
    // Below full: dimmed.
    ASSERT_TRUE(hero->SetMeterValue(0.5f));
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_TRUE(FrameIsShown(frame));
    EXPECT_NEAR(FrameGetOpacity(frame), HUD_METER_DIMMED, 1e-3f);
    // 0.5 then 0.6 a tenth of a second later: a second on it would read 1.6,
    // the meter shows 0.62 at most.
    Step(0.1f);
    ASSERT_TRUE(hero->SetMeterValue(0.6f));
    EXPECT_NEAR(meter->GetShown(), 0.6f, 1e-5f);
    Step(1.0f);
    EXPECT_NEAR(meter->GetShown(), 0.62f, 1e-4f);
    EXPECT_NEAR(FrameGetOpacity(frame), HUD_METER_DIMMED, 1e-3f);
    // Not a number is refused; past the ends is clamped; full again: gone.
    EXPECT_FALSE(hero->SetMeterValue(std::nanf("")));
    ASSERT_TRUE(hero->SetMeterValue(7.0f));
    EXPECT_FLOAT_EQ(hero->GetMeterValue(), 1.0f);
    EXPECT_EQ(meter->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_OUT));
}

// Each character gets a buff manager whose status keys are its combat
// handle's states, as the game's combat context gives them.
class CKeyedCombat final : public CombatClient::ICombatContext {
public:
    CombatClient::CombatHandle* RegisterCombatant(CombatClient::ICombatant* c) override {
        return c ? MemNew<CombatClient::CBuffManager>(MemCategoryGetCharClient(), c) : nullptr;
    }
    void ReleaseCombatant(CombatClient::CombatHandle* handle) override {
        MemDelete(static_cast<CombatClient::CBuffManager*>(handle));
    }
    bool GetHandleState(const CombatClient::CombatHandle* handle, uint32_t key) const override {
        return handle && static_cast<const CombatClient::CBuffManager*>(handle)->IsStatusKeyOn(key);
    }
};

// The hero with its buffs' status keys, which offer (19) and bar (18) the
// key prompt.
class HudPromptOverHero : public HudRootOverHero {
protected:
    void SetUp() override {
        m_previousCombat = CombatClient::CombatGetContext();
        CombatClient::CombatSetContext(&m_combat);
        HudRootOverHero::SetUp();
        m_buffs = CombatClient::CombatGetBuffManager(hero->GetCombatant());
        m_strings.Set(0, HUD_KEY_PROMPT_TEXT, u"Press %str1%");
        InputBinding::InputBindingContext()->ReloadActions();
    }
    void TearDown() override {
        HudRootOverHero::TearDown();
        CombatClient::CombatSetContext(m_previousCombat);
    }
    // A buff holding the status key on the hero (its id is the key's), or
    // taken off.
    void Key(uint32_t key, bool on) {
        ASSERT_NE(m_buffs, nullptr);
        CombatClient::BuffRecord record;
        record.statusKey = key;
        const void* skill = ContentContext()->FindByDataId(Content::CONTENT_TYPE_SKILL, SkillContent::BOLT);
        ASSERT_NE(skill, nullptr);
        if (on)
            m_buffs->AddBuff(SB_HERO, skill, record, 700 + key, 10000, 0, 1);
        else
            m_buffs->RemoveBuff(700 + key);
    }
    void Click(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        const Coord2f screen = FrameGetScreenSize();
        FrameMouseEvent down{0, 0, (r.x0 + r.x1) / 2 / screen.x, (r.y0 + r.y1) / 2 / screen.y, 1, 0};
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    }

    CKeyedCombat m_combat;
    CombatClient::ICombatContext* m_previousCombat = nullptr;
    CombatClient::CBuffManager* m_buffs = nullptr;
};

// The offer's status key brings the prompt at once, naming the jump key; a
// click takes it once and puts the hero in its timed movement state, which
// the HUD's meter shows full and draining.
TEST_F(HudPromptOverHero, TheOfferKeyShowsThePromptAtOnceAndAClickEntersTheTimedState) {
    Make();
    const uint32_t frame = FrameGetChild(m_hud, HUD_CHILD_KEY_PROMPT);
    auto* prompt = static_cast<CHudKeyPrompt*>(FrameGetInstance(frame));
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(hero->HasPrompt());
    Key(CharClient::CCharacter::PROMPT_KEY_OFFER, true);
    ASSERT_TRUE(hero->HasPrompt());
    Step(0.05f);
    ASSERT_TRUE(prompt->IsArmed());
    EXPECT_TRUE(FrameIsShown(frame));
    TArray<char16_t> words;
    CtlTextGetCodedText(FrameGetChild(frame, HUD_KEY_PROMPT_CHILD_TEXT), &words);
    EXPECT_GT(words.Count(), 1u);
    for (int i = 0; i < 5; ++i)
        Step(0.1f);
    EXPECT_EQ(prompt->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_SHOWN));
    Click(frame);
    EXPECT_EQ(hero->GetPromptsTaken(), 1u);
    ASSERT_TRUE(hero->IsBusy());
    EXPECT_FALSE(hero->HasPrompt());
    EXPECT_EQ(hero->GetHudAnimationState(), 1u);
    EXPECT_EQ(prompt->GetWipeState(), static_cast<uint32_t>(WIPE_STATE_OUT));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_hud, HUD_CHILD_METER)));
    // The reserve drains while the state runs: a second of it spends a third.
    hero->StepMeter(1000);
    EXPECT_NEAR(hero->GetMeterValue(), 2.0f / 3, 1e-4f);
    EXPECT_TRUE(hero->IsBusy());
}

// A bar key coming on ends a shown prompt, going off brings it back; the
// offer going off ends it for good; while busy nothing is offered.
TEST_F(HudPromptOverHero, TheBarKeyEndsThePromptAndItsEndBringsItBack) {
    Make();
    const uint32_t frame = FrameGetChild(m_hud, HUD_CHILD_KEY_PROMPT);
    auto* prompt = static_cast<CHudKeyPrompt*>(FrameGetInstance(frame));
    ASSERT_NE(prompt, nullptr);
    Key(CharClient::CCharacter::PROMPT_KEY_OFFER, true);
    Step(0.05f);
    ASSERT_TRUE(prompt->IsArmed());
    Key(CharClient::CCharacter::PROMPT_KEY_BAR, true);
    EXPECT_FALSE(hero->HasPrompt());
    EXPECT_FALSE(prompt->IsArmed());
    for (int i = 0; i < 15; ++i)
        Step(0.1f);
    EXPECT_FALSE(prompt->IsArmed());
    EXPECT_FALSE(FrameIsShown(frame));
    Key(CharClient::CCharacter::PROMPT_KEY_BAR, false);
    Step(0.05f);
    ASSERT_TRUE(prompt->IsArmed());
    Key(CharClient::CCharacter::PROMPT_KEY_OFFER, false);
    EXPECT_FALSE(prompt->IsArmed());
    // Busy with the offer held: no prompt, and none while the state runs.
    hero->OnMovementStateChanged(0, 0, 4, 0);
    ASSERT_TRUE(HeroBusy(true));
    Key(CharClient::CCharacter::PROMPT_KEY_OFFER, true);
    for (int i = 0; i < 15; ++i)
        Step(0.1f);
    EXPECT_FALSE(prompt->IsArmed());
    // Free again: a second later the prompt comes.
    ASSERT_TRUE(HeroBusy(false));
    Step(0.5f);
    EXPECT_FALSE(prompt->IsArmed());
    Step(0.6f);
    EXPECT_TRUE(prompt->IsArmed());
    EXPECT_EQ(hero->GetPromptsTaken(), 0u);
}

// Where the map's rules have no timed movement state (another game mode,
// world versus world) neither the prompt nor the meter shows, offer and
// reserve as they may be; on an ordinary map both do.
TEST_F(HudPromptOverHero, TheMapsGameModeKeepsThePromptAndTheMeterAway) {
    struct Case {
        const char* what;
        bool nonDefault, pvp, wvw;
        bool shown;
    } cases[] = {
        {"an ordinary map", false, false, false, true},
        {"a PvP match", true, true, false, false},
        {"an activity or another mode", true, false, false, false},
        {"a world-versus-world map", false, false, true, false},
    };
    for (const Case& c : cases) {
        CTestWorld world;
        world.nonDefault = c.nonDefault, world.pvp = c.pvp, world.wvw = c.wvw;
        CCharWorldQueryScope scope(&world);
        EXPECT_EQ(HudMapExcludesPrompt(), !c.shown) << c.what;
        Make();
        const uint32_t promptFrame = FrameGetChild(m_hud, HUD_CHILD_KEY_PROMPT);
        const uint32_t meterFrame = FrameGetChild(m_hud, HUD_CHILD_METER);
        auto* prompt = static_cast<CHudKeyPrompt*>(FrameGetInstance(promptFrame));
        ASSERT_NE(prompt, nullptr);
        Key(CharClient::CCharacter::PROMPT_KEY_OFFER, true);
        ASSERT_TRUE(hero->HasPrompt()) << c.what;
        // At once and still after the timer's second.
        Step(0.05f);
        EXPECT_EQ(prompt->IsArmed(), c.shown) << c.what;
        Step(1.1f);
        EXPECT_EQ(prompt->IsArmed(), c.shown) << c.what;
        ASSERT_TRUE(hero->SetMeterValue(0.5f));
        Step(0.05f);
        EXPECT_EQ(FrameIsShown(meterFrame), c.shown) << c.what;
        Key(CharClient::CCharacter::PROMPT_KEY_OFFER, false);
        ASSERT_TRUE(hero->SetMeterValue(1.0f));
        FrameDestroy(m_hud);
        m_hud = 0;
        Update();
    }
}

TEST(HudOrnamentModel, TheMechanicsStateChoosesTheModelAndStatusKey49TheSecondProfessions) {
    struct Case {
        uint32_t kind, profession;
        bool keyed;
        uint32_t model;
    } cases[] = {
        {5, 4, false, 0xBEBD7},  {10, 4, false, 0x8FFAC}, {11, 4, false, 0x8FFB1},
        {12, 4, false, 0x91498}, {13, 4, false, 0x8FFB2}, {14, 4, false, 0x8FFB3},
        {15, 2, true, 0},        {16, 4, false, 0x93CAF}, {3, 2, true, 0x9B8B0},
        {HUD_ORNAMENT_KIND_NONE, 2, true, 0x9B8B0},       {3, 2, false, 0},
        {3, 4, true, 0},         {17, 8, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HudOrnamentModel(c.kind, c.profession, c.keyed), c.model)
            << "kind " << c.kind << ", profession " << c.profession << (c.keyed ? ", keyed" : "");
}

// The models behind and in front of the bars take their sequences when the
// mechanic's state names a model and let them go when it names none; the
// second profession's follow status key 49.
TEST_F(HudPromptOverHero, TheOrnamentModelsFollowTheMechanicsStateAndStatusKey49) {
    Profession(4);
    Make();
    const auto Sequence = [&](uint32_t code) {
        const uint32_t child = FrameGetChild(m_hud, code);
        const auto* model = child ? static_cast<const CtlModel*>(FrameGetInstance(child)) : nullptr;
        return model ? model->GetAnimation() : ~uint64_t{0};
    };
    const uint64_t back = Token64("back").Bits(), front = Token64("front").Bits();
    // No mechanic yet: nothing plays.
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_BACK), 0u);
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_FRONT), 0u);
    ASSERT_TRUE(hero->SetProfession(MemNew<CharClient::CProfession>(MemCategoryGetCharClient(), CharClient::PROF_KIND_A,
                                                                     nullptr, 0u)));
    ASSERT_TRUE(hero->GetProfession()->SetState(10));
    Step(0.05f);
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_BACK), back);
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_FRONT), front);
    ASSERT_TRUE(hero->GetProfession()->SetState(15));
    Step(0.05f);
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_BACK), 0u);
    // The second profession in a state of no model of its own: the key decides.
    ASSERT_TRUE(hero->GetProfession()->SetState(3));
    Profession(HUD_ORNAMENT_PROFESSION_KEYED);
    ASSERT_TRUE(Has(HUD_CHILD_MODEL_BACK));
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_BACK), 0u);
    Key(HUD_ORNAMENT_STATUS_KEY, true);
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_BACK), back);
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_FRONT), front);
    Key(HUD_ORNAMENT_STATUS_KEY, false);
    EXPECT_EQ(Sequence(HUD_CHILD_MODEL_FRONT), 0u);
}

// The hero's timed movement state starts the sweep's first pair as it
// begins and the second as it ends; a state the server repeats restarts
// neither.
TEST_F(HudRootOverHero, TheHerosTimedStateStartsTheSweepsPairs) {
    Make();
    auto* sweep = static_cast<CHudAnimOverlay*>(FrameGetInstance(FrameGetChild(m_hud, HUD_CHILD_ANIM_OVERLAY)));
    ASSERT_NE(sweep, nullptr);
    hero->OnMovementStateChanged(0, 0, 4, 0);
    ASSERT_TRUE(HeroBusy(true));
    EXPECT_EQ(hero->GetHudAnimationState(), 1u);
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_A).value, 0.0f);
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_C).value, 1.25f);
    sweep->Advance(0.1f);
    const float a = sweep->GetSpring(CHudAnimOverlay::SPRING_A).value;
    ASSERT_TRUE(HeroBusy(true));
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_A).value, a);
    ASSERT_TRUE(HeroBusy(false));
    EXPECT_EQ(hero->GetHudAnimationState(), 2u);
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_C).value, 0.0f);
    EXPECT_FLOAT_EQ(sweep->GetSpring(CHudAnimOverlay::SPRING_D).value, -0.5f);
}

class HudModeRootOverHero : public HudRootOverHero {
protected:
    void SetUp() override {
        HudRootOverHero::SetUp();
        HudPanelSet(HUD_PANEL_MODE_HEALTH, AgentStatus::AsMetersSabHealthProc);
        HudPanelSet(HUD_PANEL_MODE_ENDURANCE, AgentStatus::AsMetersSabEnduranceProc);
        HudPanelSet(HUD_PANEL_MODE_LIVES, AgentStatus::AsLivesCounterProc);
        HudPanelSet(HUD_PANEL_MODE_ORBS, AgentStatus::AsOrbsCounterProc);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_hud);
        m_hud = 0;
        for (HudPanel panel : {HUD_PANEL_MODE_HEALTH, HUD_PANEL_MODE_ENDURANCE, HUD_PANEL_MODE_LIVES, HUD_PANEL_MODE_ORBS})
            HudPanelSet(panel, nullptr);
        HudModeRootSetInstanceTest(nullptr);
        HudRootOverHero::TearDown();
    }
    CHudModeRoot* MakeMode() {
        m_hud = FrameCreate(m_parent, 0, 23, HudModeRootProc, nullptr);
        FrameSetPosSize(m_hud, Coord2f{0, 0}, Coord2f{1024, 160});
        Update();
        Update();
        return static_cast<CHudModeRoot*>(FrameGetInstance(m_hud));
    }
};

// Off an instance map there is no hub button; the hearts stand 14 over
// the weapon half and the bar 4 over them, lives and orbs over the other
// half; every child follows the hero.
TEST_F(HudModeRootOverHero, TheModeHudHoldsItsMetersAndCountersAndTheHubOnlyOnAnInstance) {
    HudModeRootSetInstanceTest([] { return false; });
    CHudModeRoot* mode = MakeMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetCharacter(), hero);
    for (uint32_t code : {HUD_MODE_CHILD_LEFT, HUD_MODE_CHILD_WEAPONS, HUD_MODE_CHILD_SWAP, HUD_MODE_CHILD_ENDURANCE,
                          HUD_MODE_CHILD_HEALTH, HUD_MODE_CHILD_UTILITIES, HUD_MODE_CHILD_LIVES, HUD_MODE_CHILD_ORBS})
        EXPECT_TRUE(Has(code)) << code;
    EXPECT_FALSE(Has(HUD_MODE_CHILD_HUB));
    const Rect2f weapons = FrameGetRect(FrameGetChild(m_hud, HUD_MODE_CHILD_WEAPONS));
    const Rect2f hearts = FrameGetRect(FrameGetChild(m_hud, HUD_MODE_CHILD_HEALTH));
    const Rect2f bar = FrameGetRect(FrameGetChild(m_hud, HUD_MODE_CHILD_ENDURANCE));
    const Rect2f utilities = FrameGetRect(FrameGetChild(m_hud, HUD_MODE_CHILD_UTILITIES));
    const Rect2f lives = FrameGetRect(FrameGetChild(m_hud, HUD_MODE_CHILD_LIVES));
    const Rect2f orbs = FrameGetRect(FrameGetChild(m_hud, HUD_MODE_CHILD_ORBS));
    EXPECT_FLOAT_EQ(hearts.x0, weapons.x0);
    EXPECT_FLOAT_EQ(hearts.y0, weapons.y1 + 14);
    EXPECT_FLOAT_EQ(bar.y0, hearts.y1 + 4);
    EXPECT_FLOAT_EQ(hearts.x1 - hearts.x0, AgentStatus::AS_SAB_WIDTH);
    EXPECT_FLOAT_EQ(lives.y0, utilities.y1 + 14);
    EXPECT_FLOAT_EQ(orbs.x0, lives.x1);
    EXPECT_FLOAT_EQ(orbs.y0, lives.y0 - 9);
    EXPECT_FLOAT_EQ(FrameMeasure(m_hud, Coord2f{2560, 400}).x, HUD_MAX_WIDTH);
    // The counters read zeros without their records (the hero holds none).
    uint32_t count = 0;
    const CtlArtPiece* digits = CtlArtGetPieces(FrameGetChild(m_hud, HUD_MODE_CHILD_ORBS), &count);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(digits[0].files[0], AgentStatus::AS_DIGIT_ART_FIRST);
    EXPECT_EQ(digits[3].files[0], AgentStatus::AS_ORBS_ICON_ART);
    // Without a character the bars and meters follow nothing.
    mode->Bind(nullptr);
    EXPECT_EQ(mode->GetCharacter(), nullptr);
    FrameDestroy(m_hud);
    m_hud = 0;
    HudModeRootSetInstanceTest([] { return true; });
    MakeMode();
    ASSERT_TRUE(Has(HUD_MODE_CHILD_HUB));
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(m_hud, HUD_MODE_CHILD_HUB)).x0,
                    FrameGetRect(FrameGetChild(m_hud, HUD_MODE_CHILD_UTILITIES)).x1 + 10);
}

// One heart is 20 health, six at most, halves rounding up; the hearts draw
// containers, full and half hearts, and missing hearts past the containers.
TEST_F(HudModeRootOverHero, TheRetroHeartsCountTwentyHealthAHeart) {
    const struct {
        float current, maximum;
        uint32_t containers, full;
        bool half;
    } cases[] = {{130, 130, 6, 6, false}, {45, 50, 3, 2, true}, {0, 0, 0, 0, false},
                 {-5, 3e9f, 6, 0, false}, {20, 40, 2, 1, false}, {9, 20, 1, 0, true}};
    for (const auto& c : cases) {
        const AgentStatus::AsSabHearts h = AgentStatus::AsSabHeartsOf(c.current, c.maximum);
        EXPECT_EQ(h.containers, c.containers) << c.current << "/" << c.maximum;
        EXPECT_EQ(h.full, c.full) << c.current << "/" << c.maximum;
        EXPECT_EQ(h.half, c.half) << c.current << "/" << c.maximum;
    }
    MakeMode();
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    EXPECT_TRUE(Feed(std::string(MsgPeerWriter(187).Packed(SB_HERO).Byte(0).Dword(bits(45)).Dword(bits(50))
                                     .Dword(0).Dword(0).Dword(0).Dword(0).Dword(0))));
    Update();
    Update();
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(FrameGetChild(m_hud, HUD_MODE_CHILD_HEALTH), &count);
    std::vector<uint32_t> files;
    for (uint32_t i = 0; i < count; ++i)
        files.push_back(pieces[i].files[0]);
    using namespace AgentStatus;
    EXPECT_EQ(files, (std::vector<uint32_t>{AS_SAB_HEART_CONTAINER, AS_SAB_HEART_CONTAINER, AS_SAB_HEART_CONTAINER,
                                            AS_SAB_HEART_FULL, AS_SAB_HEART_FULL, AS_SAB_HEART_HALF,
                                            AS_SAB_HEART_MISSING, AS_SAB_HEART_MISSING, AS_SAB_HEART_MISSING}));
}

// Configuration entry 101 names the coins (currency 1).
class CAnnounceConfig final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        if (entry != QL_ANNOUNCE_COIN_CONFIG)
            return nullptr;
        cell = ContentValueInitInteger(1);
        return &cell;
    }
    ContentValueCell cell = {};
};

class InventoryAnnouncementOverHero : public SkillbarWidgets {
protected:
    void SetUp() override {
        SkillbarWidgets::SetUp();
        ContentConfigSetTable(&m_config);
        m_strings.Set(0, QL_ANNOUNCE_TEXT_CURRENCY_COUNT, u"%num1% %str1%");
        m_frame = FrameCreate(m_parent, 0x10, 2, QlInventoryAnnouncementProc, nullptr);
        FrameSetPosSize(m_frame, Coord2f{600, 100}, Coord2f{300, 600});
        Update();
        m_announce = static_cast<CQlInventoryAnnouncement*>(FrameGetInstance(m_frame));
    }
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        QlInventoryAnnouncementSetCurrencyLook(nullptr);
        QlInventoryAnnouncementSetQuestItemTest(nullptr);
        ContentConfigSetTable(nullptr);
        SkillbarWidgets::TearDown();
    }
    CharClient::CCurrencyMgr& Wallet() { return hero->GetPlayer()->GetCurrencyMgr(); }
    // The entries the queue holds, oldest first.
    std::vector<QlAnnounceEntryFacts> Entries() const {
        std::vector<QlAnnounceEntryFacts> out;
        const uint32_t queue = FrameGetChild(m_frame, QL_ANNOUNCE_CHILD_QUEUE);
        for (uint32_t code = 0; code < m_announce->GetNextCode(); ++code) {
            QlAnnounceEntryFacts facts;
            if (QlAnnounceEntryRead(FrameGetChild(queue, code), &facts))
                out.push_back(facts);
        }
        return out;
    }
    CAnnounceConfig m_config;
    uint32_t m_frame = 0;
    CQlInventoryAnnouncement* m_announce = nullptr;
};

// The wallet's gains become coin entries whose pile grows with the amount
// and currency entries; a loss or an unchanged amount makes none.
TEST_F(InventoryAnnouncementOverHero, CoinAndCurrencyGainsAreAnnouncedAndLossesAreNot) {
    ASSERT_NE(m_announce, nullptr);
    ASSERT_EQ(m_announce->GetCurrencyMgr(), &Wallet());
    QlInventoryAnnouncementSetCurrencyLook([](uint32_t id, QlCurrencyLook* look) {
        if (id != 2)
            return false;
        look->name = TextEncodeStr(49787).words;
        look->color = 0xFF8080FF;
        look->icon = 0x305F8;
        return true;
    });
    Wallet().SetCurrencyAmount(1, 99);     // +99
    Wallet().SetCurrencyAmount(1, 199);    // +100
    Wallet().SetCurrencyAmount(1, 10199);  // +10000
    Wallet().SetCurrencyAmount(1, 50);     // a loss
    Wallet().SetCurrencyAmount(1, 50);     // unchanged
    Wallet().SetCurrencyAmount(2, 1);      // one karma: its name alone
    Wallet().SetCurrencyAmount(2, 3);      // two more
    Wallet().SetCurrencyAmount(7, 5);      // a currency without a look
    Update();
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 6u);
    const struct {
        FrameProc kind;
        uint32_t count, icon;
    } expected[] = {{QlAnnounceCoinEntryProc, 99, QL_ANNOUNCE_COIN_ART_SMALL},
                    {QlAnnounceCoinEntryProc, 100, QL_ANNOUNCE_COIN_ART_MEDIUM},
                    {QlAnnounceCoinEntryProc, 10000, QL_ANNOUNCE_COIN_ART_LARGE},
                    {QlAnnounceCurrencyEntryProc, 1, 0x305F8},
                    {QlAnnounceCurrencyEntryProc, 2, 0x305F8},
                    {QlAnnounceCurrencyEntryProc, 5, 0}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].kind, expected[i].kind) << i;
        EXPECT_EQ(entries[i].count, expected[i].count) << i;
        EXPECT_EQ(entries[i].icon, expected[i].icon) << i;
    }
    // The currency's texts: its name for one, the count before it for more.
    const uint32_t queue = FrameGetChild(m_frame, QL_ANNOUNCE_CHILD_QUEUE);
    const auto text = [&](uint32_t code) {
        TArray<char16_t> out;
        CtlTextGetDecodedText(FrameGetChild(FrameGetChild(queue, code), 0), &out);
        return out.Count() ? std::u16string(out.Data()) : u"";
    };
    EXPECT_EQ(text(3).find(u"2 "), std::u16string::npos);
    EXPECT_EQ(text(4).rfind(u"2 ", 0), 0u);
    EXPECT_EQ(text(5), u"5");
}

// Eleven gains keep the ten newest; child codes keep growing; an item of
// the active quest's list is not announced, any other is, with its count.
TEST_F(InventoryAnnouncementOverHero, TenEntriesAtMostAndTheQuestsOwnItemsAreLeftOut) {
    ASSERT_NE(m_announce, nullptr);
    ASSERT_EQ(m_announce->GetInventory(), hero->GetInventory());
    for (uint32_t i = 1; i <= 11; ++i)
        Wallet().SetCurrencyAmount(1, i * 10);
    Update();
    // The oldest fades out at once.
    ASSERT_NE(m_announce->Queue(), nullptr);
    EXPECT_EQ(m_announce->Queue()->GetCount(), QL_ANNOUNCE_MAX_ITEMS);
    EXPECT_EQ(m_announce->GetNextCode(), 11u);
    QlInventoryAnnouncementSetQuestItemTest([](CharClient::CCharacter*, uint32_t def) { return def == 900; });
    CharClient::CInvItemDef pelt, fang;
    pelt.id = 900;
    fang.id = 901;
    pelt.stackable = fang.stackable = true;
    CharClient::CInvItem questItem(7001, &pelt, 3), other(7002, &fang, 4);
    m_announce->AnnounceItem(hero, &questItem, 3);
    m_announce->AnnounceItem(hero, &other, 4);
    Update();
    EXPECT_EQ(m_announce->Queue()->GetCount(), QL_ANNOUNCE_MAX_ITEMS);
    const auto entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().kind, QlAnnounceItemEntryProc);
    EXPECT_EQ(entries.back().itemDefId, 901u);
    EXPECT_EQ(entries.back().count, 4u);
    EXPECT_EQ(m_announce->GetNextCode(), 12u);
}

TEST_F(SkillbarWidgets, TheSwapCooldownDarkensAndCountsWhileTheSwapRechargesAndNothingWhenReady) {
    const uint32_t kind = SB_SWAP_COOLDOWN_WEAPONS;
    const uint32_t frame = FrameCreate(m_parent, 0, 9, SbSwapCooldownProc, const_cast<uint32_t*>(&kind));
    FrameSetPosSize(frame, Coord2f{200, 200}, Coord2f{48, 48});
    Update();
    Update();
    const uint32_t text = FrameGetChild(frame, SB_SWAP_COOLDOWN_CHILD_TEXT);
    EXPECT_FALSE(FrameIsShown(text));
    EXPECT_TRUE(Pieces(frame).empty());
    bar->StartServerTimer(8000);
    Update();
    Update();
    EXPECT_TRUE(FrameIsShown(text));
    TArray<char16_t> shown;
    CtlTextGetDecodedText(text, &shown);
    EXPECT_EQ(std::u16string(shown.Data()), u"8");
    const auto pieces = Pieces(frame);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].files[0], SkillImageArt::SWEEP);
    EXPECT_EQ(pieces[0].color, SB_SWAP_COOLDOWN_COLOR);
    // Without UI flag 25 it still darkens but prints nothing.
    SetFlag(SKILLBAR_SLOT_UI_FLAG_SECONDS, false);
    Update();
    EXPECT_FALSE(FrameIsShown(text));
    // A swap recharge of no length from the server is ready, not 0 / 0.
    SetFlag(SKILLBAR_SLOT_UI_FLAG_SECONDS, true);
    bar->StartServerTimer(0);
    Update();
    Update();
    EXPECT_TRUE(Pieces(frame).empty());
    EXPECT_FALSE(FrameIsShown(text));
    FrameDestroy(frame);
}

TEST(SbWeaponSets, EachSetHasItsPartnerAndItsHands) {
    const struct {
        uint32_t set, other, main, off;
    } sets[] = {{0, 1, 24, 60}, {1, 0, 25, 60}, {4, 5, 29, 30}, {5, 4, 31, 32}, {7, 8, 48, 60},
                {8, 7, 49, 60}, {9, 10, 50, 51}, {10, 9, 52, 53}, {2, 11, 60, 60}, {6, 11, 60, 60}};
    for (const auto& s : sets) {
        EXPECT_EQ(SbSwapOtherSet(s.set), s.other) << s.set;
        EXPECT_EQ(SbSwapMainHandSlot(s.set), s.main) << s.set;
        EXPECT_EQ(SbSwapOffHandSlot(s.set), s.off) << s.set;
    }
}

TEST_F(SkillbarWidgets, TheStanceButtonFollowsFlag40AndOnlyTheControlledCharacterToggles) {
    const uint32_t frame = FrameCreate(m_parent, FRAME_STYLE_PARENT_ARRANGES, 7, SbCombatStanceProc, nullptr);
    FrameSetPosSize(frame, Coord2f{10, 10}, Coord2f{40, 40});
    auto* stance = static_cast<CCombatStance*>(FrameGetInstance(frame));
    const uint32_t button = FrameGetChild(frame, SB_COMBAT_STANCE_CHILD_BUTTON);
    // No character: hidden, disabled, and a press sends nothing.
    EXPECT_FALSE(FrameIsShown(button));
    EXPECT_EQ(stance->PressCommand(), 0u);
    FrameSendMsg(frame, SB_COMBAT_STANCE_MSG_SET_CHARACTER, hero, nullptr);
    EXPECT_TRUE(FrameIsShown(button));
    EXPECT_EQ(stance->PressCommand(), uint32_t{SB_COMBAT_STANCE_ENTER});
    hero->SetState40(0x8, 0x8);  // the server puts the character in its stance
    EXPECT_EQ(stance->PressCommand(), uint32_t{SB_COMBAT_STANCE_LEAVE});
    // Another player's character shows its stance; a press sends nothing.
    CharClient::CCharacter* wolf = Monster(SB_WOLF);
    FrameSendMsg(frame, SB_COMBAT_STANCE_MSG_SET_CHARACTER, wolf, nullptr);
    EXPECT_TRUE(FrameIsShown(button));
    EXPECT_EQ(stance->PressCommand(), 0u);
    FrameSendMsg(frame, SB_COMBAT_STANCE_MSG_SET_CHARACTER, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(button));
    FrameDestroy(frame);
}

TEST_F(SkillbarWidgets, TheSwapButtonWaitsHiddenUntilTheCharacterHasItsInventory) {
    const uint32_t frame = FrameCreate(m_parent, FRAME_STYLE_PARENT_ARRANGES, 6, SbWeaponSwapProc, nullptr);
    FrameSetPosSize(frame, Coord2f{60, 10}, Coord2f{40, 40});
    auto* swap = static_cast<CWeaponSwap*>(FrameGetInstance(frame));
    const uint32_t button = FrameGetChild(frame, SB_WEAPON_SWAP_CHILD_BUTTON);
    EXPECT_FALSE(swap->GetState().shown);
    FrameSendMsg(frame, SB_WEAPON_SWAP_MSG_SET_CHARACTER, hero, nullptr);
    // The test's hero has no inventory yet: nothing to swap, nothing shown.
    ASSERT_EQ(hero->GetInventory(), nullptr);
    EXPECT_FALSE(FrameIsShown(button));
    EXPECT_FALSE(FrameIsEnabled(button));
    swap->Swap();
    // The inventory that comes later (208, then 209's ready) is followed, and
    // letting go of the character lets go of it (unbinding once asserted on
    // an inventory the button had never listened to).
    CharClient::CInvItemStore items;
    CharClient::CharCliSetItemContext(&items);
    ASSERT_NE(hero->CreateInventory(), nullptr);
    hero->Notify(&CharClient::ICharacterNotify::OnInventoryReady);
    FrameSendMsg(frame, SB_WEAPON_SWAP_MSG_SET_CHARACTER, nullptr, nullptr);
    FrameSendMsg(frame, SB_WEAPON_SWAP_MSG_SET_CHARACTER, hero, nullptr);
    FrameDestroy(frame);
    EXPECT_TRUE(hero->DestroyInventory());
    CharClient::CharCliSetItemContext(nullptr);
}

// The land set opens at level 10; the underwater one's value is negative
// in the content, which opens it at once.
constexpr int32_t SB_SWAP_LAND_LEVEL = 10, SB_SWAP_AQUATIC_LEVEL = -3;
constexpr uint32_t SB_SWAP_WEAPON_DEF = 911;

class SbWeaponSwapLevels : public SkillbarWidgets {
protected:
    void SetUp() override {
        static const bool configured = (CfgTableStartup(), true);
        (void)configured;
        TestRandomStartup();  // the attention burst's sparkles
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t) {
            using namespace ContentSchema;
            pack.SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
            for (const auto& [row, level] : {std::pair{624u, SB_SWAP_LAND_LEVEL}, std::pair{623u, SB_SWAP_AQUATIC_LEVEL}}) {
                const Guid guid = CfgTableRowGuid(row);
                const uint32_t config = pack.RecordOffset(pack.AddStandardRecord(
                    Content::CONTENT_TYPE_CONFIGURATION, 0, &guid, 0, 0, nullptr, nullptr, CONFIG_RECORD_BYTES));
                pack.SetU32(config + CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_INTEGER);
                pack.SetU32(config + CONFIG_RECORD_VALUE + VALUE_CELL_PAYLOAD, static_cast<uint32_t>(level));
            }
        };
        SkillbarWidgets::SetUp();
        SkillContent::g_moreContent = nullptr;
        CharClient::CharCliSetItemContext(&m_items);
        ASSERT_NE(hero->CreateInventory(), nullptr);
        m_items.AddDef(SB_SWAP_WEAPON_DEF, 18);
        if (!hero->GetCoreStats()) {
            ASSERT_NE(hero->CreateCoreStats(), nullptr);
        }
    }
    void TearDown() override {
        hero->DestroyInventory();
        CharClient::CharCliSetItemContext(nullptr);
        SkillbarWidgets::TearDown();
    }
    CharClient::CInvItemStore m_items;
};

// Below the content's level a second set shows the locked button (hidden,
// naming the level) until it holds weapons; a first set of a pair is never
// locked; past the level an empty other set reads unavailable, shown.
TEST_F(SbWeaponSwapLevels, ASecondSetOpensAtTheContentsLevel) {
    EXPECT_EQ(SbSwapUnlockLevel(false), 10u);
    EXPECT_EQ(SbSwapUnlockLevel(true), 0u);  // negative: at once
    const uint32_t frame = FrameCreate(m_parent, FRAME_STYLE_PARENT_ARRANGES, 6, SbWeaponSwapProc, nullptr);
    auto* swap = static_cast<CWeaponSwap*>(FrameGetInstance(frame));
    FrameSendMsg(frame, SB_WEAPON_SWAP_MSG_SET_CHARACTER, hero, nullptr);
    // The button measures as its icon, as the stance button does (the HUD
    // gives it that size: none would leave it unseen and unclickable).
    const Coord2f size = FrameMeasureOrZero(frame, Coord2f{200, 200});
    EXPECT_EQ(size.x, 32.0f);
    EXPECT_EQ(size.y, 41.0f);
    CharClient::CInventory* inventory = hero->GetInventory();
    const struct {
        uint32_t level, active, weaponSlot;  // 60: the other set is empty
        SbSwapArt art;
        bool shown;
    } CASES[] = {
        {5, 4, 60, SB_SWAP_ART_LOCKED, false},      // set 5 is a second set
        {5, 4, 31, SB_SWAP_ART_READY, true},        // with a weapon in it
        {10, 4, 60, SB_SWAP_ART_UNAVAILABLE, true}, // open but empty
        {5, 5, 60, SB_SWAP_ART_UNAVAILABLE, false}, // set 4 is a first set
        {1, 0, 25, SB_SWAP_ART_READY, true},        // underwater: open at once
    };
    uint32_t item = 7100;
    for (const auto& c : CASES) {
        ASSERT_TRUE(hero->GetCoreStats()->SetLevel(c.level));
        ASSERT_TRUE(inventory->SetActiveWeaponSet(c.active));
        CharClient::CInvItem* weapon = nullptr;
        if (c.weaponSlot != 60) {
            weapon = m_items.CreateItem(++item, SB_SWAP_WEAPON_DEF);
            ASSERT_TRUE(inventory->AddToEquipment(weapon, c.weaponSlot)) << c.weaponSlot;
        }
        const SbSwapState state = swap->GetState();
        EXPECT_EQ(state.art, c.art) << c.level << " " << c.active << " " << c.weaponSlot;
        EXPECT_EQ(state.shown, c.shown) << c.level << " " << c.active << " " << c.weaponSlot;
        if (c.art == SB_SWAP_ART_LOCKED) {
            EXPECT_EQ(state.tooltip, uint32_t{SB_SWAP_TEXT_LOCKED});
            EXPECT_EQ(state.level, 10u);
        }
        if (weapon) {
            ASSERT_TRUE(inventory->RemoveFromEquipment(weapon));
        }
    }
    FrameDestroy(frame);
}

// The level-up that reaches the land set's level draws the eye to the
// button, once; levels below or past it, and a profession that keeps one
// set, do not. The button's ready tooltip names the swap.
TEST_F(SbWeaponSwapLevels, TheLevelUpThatOpensTheSecondSetDrawsTheEyeToTheButton) {
    const uint32_t frame = FrameCreate(m_parent, FRAME_STYLE_PARENT_ARRANGES, 6, SbWeaponSwapProc, nullptr);
    FrameSetPosSize(frame, Coord2f{60, 10}, Coord2f{32, 41});
    FrameSendMsg(frame, SB_WEAPON_SWAP_MSG_SET_CHARACTER, hero, nullptr);
    CharClient::CCoreStats* stats = hero->GetCoreStats();
    const auto attention = [&] { return FrameGetChild(frame, SB_WEAPON_SWAP_CHILD_ATTENTION); };
    const struct {
        uint32_t profession, from, to;
        bool burst;
    } CASES[] = {
        {1, 5, 9, false},   // still below 10
        {1, 9, 10, true},   // reaches it
        {1, 10, 11, false}, // past it already
        {1, 3, 20, true},   // jumps over it
        {3, 9, 10, false},  // a profession that keeps one set
    };
    for (const auto& c : CASES) {
        stats->SetProfession(c.profession);
        ASSERT_TRUE(stats->SetLevel(c.from));
        FrameDestroyIfValid(attention());
        ASSERT_TRUE(stats->SetLevel(c.to));
        Update();
        EXPECT_EQ(attention() != 0, c.burst) << c.profession << " " << c.from << " -> " << c.to;
        if (attention()) {
            // Centred on the button, above everything.
            const Rect2f r = FrameGetRect(attention());
            EXPECT_FLOAT_EQ((r.x0 + r.x1) / 2, 16.0f);
            EXPECT_FLOAT_EQ((r.y0 + r.y1) / 2, 20.5f);
            EXPECT_TRUE(FrameTestStyles(attention(), ATTENTION_STYLE_PLAIN | ATTENTION_STYLE_DURATION_1));
        }
    }
    // Ready (a weapon in the other set): the swap's own tooltip.
    stats->SetProfession(1);
    ASSERT_TRUE(hero->GetInventory()->SetActiveWeaponSet(4));
    CharClient::CInvItem* weapon = m_items.CreateItem(7200, SB_SWAP_WEAPON_DEF);
    ASSERT_TRUE(hero->GetInventory()->AddToEquipment(weapon, 31));
    const SbSwapState ready = static_cast<CWeaponSwap*>(FrameGetInstance(frame))->GetState();
    EXPECT_EQ(ready.art, SB_SWAP_ART_READY);
    EXPECT_EQ(ready.tooltip, 48364u);
    ASSERT_TRUE(hero->GetInventory()->RemoveFromEquipment(weapon));
    // The inventory going while the button watches it: the button lets go
    // (it stayed registered and the inventory's check failed).
    EXPECT_TRUE(hero->DestroyInventory());
    EXPECT_EQ(static_cast<CWeaponSwap*>(FrameGetInstance(frame))->GetCharacter(), nullptr);
    ASSERT_NE(hero->CreateInventory(), nullptr);
    FrameDestroy(frame);
}

// ---- the skill choice ----

class SbSkillChoice : public SkillbarWidgets {
protected:
    void SetUp() override {
        TestRandomStartup();  // the attention pulse's sparkles
        SkillbarWidgets::SetUp();
    }
    void TearDown() override {
        DialogManagerGet()->SetDialogValue(SKILLBAR_SLOT_HERO_PAGE_VALUE, 0);
        SkillbarWidgets::TearDown();
    }
    CSkillbarSlot* Slot(uint32_t slot) const { return SkillbarSlotGet(SlotFrame(slot + 5)); }
    uint32_t Choice(uint32_t slot) const { return FrameGetChild(SlotFrame(slot + 5), SKILLBAR_SLOT_CHILD_CHOICE); }
    CSkillFlyout* Flyout(uint32_t slot) const { return Slot(slot)->GetFlyout(); }
    // A click on the slot's choice button, where it straddles the slot's top.
    void ClickChoice(uint32_t slot) { ClickAt(Choice(slot), 0); }
    void ClickAt(uint32_t frame, uint32_t button) {
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = (r.x0 + r.x1) / 2 / 1024.0f, y = (r.y0 + r.y1) / 2 / 768.0f;
        FrameMouseEvent down{button, 0, x, y, 1u << button, 0};
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameMouseEvent up{button, 0, x, y, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
        Update();
    }
    // The flyout's entries: (skill id or 0, selected, locked).
    struct Entry {
        uint32_t skill;
        bool selected, locked;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> Entries(uint32_t slot) const {
        std::vector<Entry> entries;
        GridSelect* grid = Flyout(slot)->GetGrid();
        for (uint32_t code = 0; code < grid->GetEntryCount(); ++code) {
            const CSkillFlyoutEntry* entry = SkillFlyoutEntryGet(grid->GetEntryFrame(code));
            const uint32_t flags = entry->GetImage()->GetFlags();
            entries.push_back({entry->GetSkill() ? CharClient::SkillGetId(entry->GetSkill()) : 0,
                               (flags & SKILL_IMAGE_FLAG_SKILL_IS_EQUIPPED) != 0,
                               (flags & SKILL_IMAGE_FLAG_SKILL_IS_LOCKED) != 0});
        }
        return entries;
    }
    void Unlearn(uint32_t skill) { ASSERT_TRUE(Feed(MsgPeerWriter(445).Packed(skill).Packed(1))); }
};

TEST_F(SbSkillChoice, TheChoiceButtonOpensTheFlyoutOfTheSlotsSkillsAndClosesItAgain) {
    MakeUtilities();
    for (uint32_t slot = 0; slot <= 4; ++slot) {
        EXPECT_TRUE(FrameIsEnabled(Choice(slot))) << slot;
        EXPECT_TRUE(FrameIsShown(Choice(slot))) << slot;
    }
    // The button straddles the slot's top edge.
    EXPECT_GT(FrameGetScreenRect(Choice(1)).y1, FrameGetScreenRect(SlotFrame(6)).y1);
    EXPECT_LT(FrameGetScreenRect(Choice(1)).y0, FrameGetScreenRect(SlotFrame(6)).y1);
    g_uiSounds.clear();
    ClickChoice(1);
    ASSERT_NE(Flyout(1), nullptr);
    EXPECT_EQ(g_uiSounds, std::vector<uint32_t>{SKILLBAR_SLOT_SOUND_CHOICE_OPEN});
    // Every skill of the content fits (each palette takes any slot); Mend,
    // the slot's, is the selected one, the unlearned ones are locked.
    std::vector<Entry> expected;
    for (uint32_t id = 1; id <= SkillContent::SKILLS; ++id)
        expected.push_back({id, id == SkillContent::HEAL,
                            id != SkillContent::HEAL && id != SkillContent::CHARGES && id != SkillContent::BOLT &&
                                id != SkillContent::IGNORED});
    EXPECT_EQ(Entries(1), expected);
    GridSelect* grid = Flyout(1)->GetGrid();
    EXPECT_EQ(grid->GetSelected(), static_cast<int32_t>(SkillContent::HEAL - 1));
    // The flyout's title is the utility slots' (49299), and the grid opens
    // upwards from the slot.
    EXPECT_NE(FrameGetChild(grid->m_frameId, GRID_SELECT_CHILD_TITLE), 0u);
    EXPECT_FALSE(grid->IsMirrored());
    ClickChoice(1);
    EXPECT_EQ(Flyout(1), nullptr);
    // An open flyout's entries name the slot's character, slot and locale:
    // the character going, or another locale, closes it.
    ClickChoice(1);
    ASSERT_NE(Flyout(1), nullptr);
    FrameSendMsg(SlotFrame(6), SKILLBAR_SLOT_MSG_SET_CHARACTER, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(SlotFrame(6), SKILLBAR_SLOT_CHILD_FLYOUT), 0u);
    FrameSendMsg(SlotFrame(6), SKILLBAR_SLOT_MSG_SET_CHARACTER, hero, nullptr);
    Update();
    ClickChoice(1);
    ASSERT_NE(Flyout(1), nullptr);
    FrameSendMsg(SlotFrame(6), SKILLBAR_SLOT_MSG_SET_LOCALE, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(SlotFrame(6), SKILLBAR_SLOT_CHILD_FLYOUT), 0u);
}

// The button follows the character's right to choose (flag 0x20) both ways,
// with no other change to the bar in between.
TEST_F(SbSkillChoice, TheChoiceButtonHidesWhileTheCharacterMayNotChooseAndComesBack) {
    MakeUtilities();
    ASSERT_TRUE(FrameIsShown(Choice(1)));
    hero->SetState20(true);
    Update();
    EXPECT_FALSE(FrameIsShown(Choice(1)));
    EXPECT_FALSE(FrameIsEnabled(Choice(1)));
    hero->SetState20(false);
    Update();
    EXPECT_TRUE(FrameIsShown(Choice(1)));
    EXPECT_TRUE(FrameIsEnabled(Choice(1)));
}

TEST_F(SbSkillChoice, AFlyoutClosesWhenItsCharacterGoesDownDiesOrComesBack) {
    MakeUtilities();
    const uint8_t downed[12] = {38}, dead[12] = {37}, alive[2] = {58, 1};
    for (const auto& [event, bytes] : std::initializer_list<std::pair<const uint8_t*, uint32_t>>{
             {downed, 12}, {dead, 12}, {alive, 2}}) {
        if (!Flyout(1))
            ClickChoice(1);
        ASSERT_NE(Flyout(1), nullptr) << unsigned(event[0]);
        chartest::PostEvent(SB_HERO, 0x10, event, bytes);
        EXPECT_EQ(FrameGetChild(SlotFrame(6), SKILLBAR_SLOT_CHILD_FLYOUT), 0u) << unsigned(event[0]);
        Update();
    }
}

TEST_F(SbSkillChoice, SlotsPublishTheirAnchorsWhileShownAndSlotOneItsChoiceButtons) {
    AnchorPointReset();
    MakeUtilities();
    Update();
    const Rect2f slot = FrameGetScreenRect(SlotFrame(6)), button = FrameGetScreenRect(Choice(1));
    const uint32_t G = SbSlotAnchorId(1);
    EXPECT_EQ(G, uint32_t('G'));
    EXPECT_EQ(AnchorPointGetFlags(G), ANCHOR_POINT_FLAG_USABLE);
    const Coord2f point = AnchorPointGetPoint(G);
    EXPECT_FLOAT_EQ(point.x, (slot.x0 + slot.x1) / 2);
    EXPECT_FLOAT_EQ(point.y, slot.y1);
    EXPECT_EQ(AnchorPointGetFlags(SB_SLOT_ANCHOR_CHOICE), ANCHOR_POINT_FLAG_USABLE);
    EXPECT_NEAR(AnchorPointGetPoint(SB_SLOT_ANCHOR_CHOICE).x, button.x0, 0.01f);
    EXPECT_NEAR(AnchorPointGetPoint(SB_SLOT_ANCHOR_CHOICE).y, button.y0, 0.01f);
    EXPECT_NEAR(AnchorPointGetRect(SB_SLOT_ANCHOR_CHOICE).x1, button.x1, 0.01f);
    const Rect2f image = FrameGetScreenRect(FrameGetChild(SlotFrame(6), SKILLBAR_SLOT_CHILD_IMAGE));
    EXPECT_NEAR(AnchorPointGetRect(G).x0, image.x0, 0.01f);
    EXPECT_NEAR(AnchorPointGetRect(G).y1, image.y1, 0.01f);
    EXPECT_EQ(AnchorPointGetFlags(SbSlotAnchorId(4)), ANCHOR_POINT_FLAG_USABLE);  // 'K'
    // Hidden, then gone: no longer usable.
    FrameShow(SlotFrame(6), false);
    EXPECT_EQ(AnchorPointGetFlags(G), 0u);
    EXPECT_EQ(AnchorPointGetFlags(SB_SLOT_ANCHOR_CHOICE), 0u);
    FrameShow(SlotFrame(6), true);
    EXPECT_EQ(AnchorPointGetFlags(G), ANCHOR_POINT_FLAG_USABLE);
    const uint32_t lone = FrameCreate(m_parent, 0, 70, SkillbarSlotProc, nullptr);
    const uint32_t four = 4;
    FrameSendMsg(lone, SKILLBAR_SLOT_MSG_SET_SLOT, const_cast<uint32_t*>(&four), nullptr);
    EXPECT_EQ(AnchorPointGetFlags(uint32_t('K')), ANCHOR_POINT_FLAG_USABLE);
    FrameDestroy(lone);
    EXPECT_EQ(AnchorPointGetFlags(uint32_t('K')), 0u);
    // Under the no-anchor style a slot writes none.
    const uint32_t quiet = FrameCreate(m_parent, SKILLBAR_SLOT_STYLE_NO_ANCHOR, 71, SkillbarSlotProc, nullptr);
    FrameSendMsg(quiet, SKILLBAR_SLOT_MSG_SET_SLOT, const_cast<uint32_t*>(&four), nullptr);
    EXPECT_EQ(AnchorPointGetFlags(uint32_t('K')), 0u);
    FrameDestroy(quiet);
    // Slot 11's id would be the screen centre's and slot 17 has none.
    EXPECT_EQ(SbSlotAnchorId(11), ANCHOR_POINTS);
    EXPECT_EQ(SbSlotAnchorId(17), ANCHOR_POINTS);
    EXPECT_EQ(SbSlotAnchorId(18), uint32_t('/'));
}

TEST_F(SbSkillChoice, APickOfAnOwnedSkillClosesTheFlyoutAnUnownedOneKeepsItAndTheEmptyEntryAssignsNothing) {
    MakeUtilities();
    // Slot 0 holds nothing: a click on the slot itself opens its choice,
    // whose last entry is the empty one, selected.
    PressSlot(5, 0, 0);
    Update();
    ASSERT_NE(Flyout(0), nullptr);
    std::vector<Entry> entries = Entries(0);
    ASSERT_EQ(entries.size(), SkillContent::SKILLS + 1);
    EXPECT_EQ(entries.back(), (Entry{0, true, false}));
    GridSelect* grid = Flyout(0)->GetGrid();
    const auto entryFrame = [&grid](uint32_t skill) { return grid->GetEntryFrame(skill ? skill - 1 : SkillContent::SKILLS); };
    // A right click chooses nothing; a left click on Strike, not learned
    // and sold by the hero's profession, offers it on the hero panel's
    // skills page and keeps the flyout.
    ASSERT_TRUE(hero->GetCoreStats() || hero->CreateCoreStats());
    hero->GetCoreStats()->SetProfession(SkillContent::PROFESSION);
    g_uiSounds.clear();
    ClickAt(entryFrame(SkillContent::STRIKE), 2);
    ASSERT_NE(Flyout(0), nullptr);
    EXPECT_TRUE(g_uiSounds.empty());
    ClickAt(entryFrame(SkillContent::STRIKE), 0);
    ASSERT_NE(Flyout(0), nullptr);
    EXPECT_EQ(g_uiSounds, std::vector<uint32_t>{SKILLBAR_SLOT_SOUND_CHOICE_PICK});
    EXPECT_EQ(DialogManagerGet()->GetDialogValue(SKILLBAR_SLOT_HERO_PAGE_VALUE), SKILLBAR_SLOT_HERO_PAGE_SKILLS);
    // Ground, not learned and sold by no one: nothing is offered and the
    // flyout goes without equipping it.
    ClickAt(entryFrame(SkillContent::GROUND), 0);
    EXPECT_EQ(Flyout(0), nullptr);
    EXPECT_EQ(bar->GetSlotSkillDef(0), nullptr);
    ClickChoice(0);
    ASSERT_NE(Flyout(0), nullptr);
    grid = Flyout(0)->GetGrid();
    ClickAt(entryFrame(0), 0);
    EXPECT_EQ(Flyout(0), nullptr);
    EXPECT_EQ(bar->GetSlotSkillDef(0), nullptr);
    // Bolt, learned: asked of the server (which answers with the slot), and
    // the flyout goes.
    ClickChoice(0);
    ASSERT_NE(Flyout(0), nullptr);
    grid = Flyout(0)->GetGrid();
    ClickAt(entryFrame(SkillContent::BOLT), 0);
    EXPECT_EQ(Flyout(0), nullptr);
}

TEST_F(SbSkillChoice, AnEmptySlotPulsesWhenOwnedSkillsCouldFillItTheSharedSlotsNeedingOneEachBefore) {
    MakeUtilities();
    // Owned skills -> which of slots 0 to 4 may be filled anew: the second
    // and third utility slots want two and three.
    const struct {
        uint32_t unlearn;
        uint32_t owned;
        std::vector<bool> flags;
    } steps[] = {
        {0, 4, {true, true, true, true, true}},
        {SkillContent::IGNORED, 3, {true, true, true, true, true}},
        {SkillContent::BOLT, 2, {true, true, true, false, true}},
        {SkillContent::CHARGES, 1, {true, true, false, false, true}},
    };
    for (const auto& step : steps) {
        if (step.unlearn)
            Unlearn(step.unlearn);
        for (uint32_t slot = 0; slot <= 4; ++slot)
            FrameSendMsg(SlotFrame(slot + 5), SKILLBAR_SLOT_MSG_SET_SLOT, &slot, nullptr);
        Update();
        for (uint32_t slot = 0; slot <= 4; ++slot)
            EXPECT_EQ((Slot(slot)->GetFlags() & CSkillbarSlot::FLAG_NEW_SKILLS_AVAILABLE) != 0, step.flags[slot])
                << step.owned << " owned, slot " << slot;
    }
    // Every 5 seconds the empty slot 0 pulses; the filled ones do not.
    Step(5);
    EXPECT_NE(FrameGetChild(SlotFrame(5), SKILLBAR_SLOT_CHILD_ATTENTION), 0u);
    EXPECT_EQ(FrameGetChild(SlotFrame(6), SKILLBAR_SLOT_CHILD_ATTENTION), 0u);
}

// Account flag 47: an unowned pick is equipped, and with nothing owned the
// hero panel opens on its first page; profession state 5 takes the standard
// slots' choice away.
TEST_F(SbSkillChoice, AccountFlag47EquipsAnyPickAndProfessionState5OffersNoChoice) {
    // The account of the test's own in the calling thread's account slot.
    AccountClient::CContext own;
    void*& slot = PropContextGetSafe()->slots[PROP_SLOT_ACCOUNT_CLIENT];
    void* const saved = slot;
    slot = &own;
    struct Restore {
        void*& slot;
        void* saved;
        ~Restore() { slot = saved; }
    } restore{slot, saved};
    AccountClient::CContext* account = AccountClientContext();
    ASSERT_EQ(account, &own);
    const AccountClient::ConfigFlagBit bit = AccountClient::ConfigFlagPosition(SKILLBAR_SLOT_ACCOUNT_FLAG_ANY_SKILL);
    uint32_t words[AccountClient::CONFIG_WORDS] = {};
    words[bit.word] = bit.mask;
    account->StoreConfigWords(words, AccountClient::CONFIG_WORDS);
    ASSERT_TRUE(AccountCliTestConfigFlag(SKILLBAR_SLOT_ACCOUNT_FLAG_ANY_SKILL));
    MakeUtilities();
    // Strike, not learned, is equipped: the flyout goes as for an owned pick.
    ClickChoice(1);
    ASSERT_NE(Flyout(1), nullptr);
    ClickAt(Flyout(1)->GetGrid()->GetEntryFrame(SkillContent::STRIKE - 1), 0);
    EXPECT_EQ(Flyout(1), nullptr);
    for (uint32_t skill : {SkillContent::HEAL, SkillContent::CHARGES, SkillContent::BOLT, SkillContent::IGNORED})
        Unlearn(skill);
    Update();
    ClickChoice(1);
    EXPECT_EQ(Flyout(1), nullptr);
    EXPECT_EQ(DialogManagerGet()->GetDialogValue(SKILLBAR_SLOT_HERO_PAGE_VALUE), SKILLBAR_SLOT_HERO_PAGE_ANY_SKILL);
    EXPECT_EQ(DialogManagerGet()->GetDialogValue(SKILLBAR_SLOT_HERO_SUBPAGE_VALUE), 0);
    const uint32_t cleared[AccountClient::CONFIG_WORDS] = {};
    account->StoreConfigWords(cleared, AccountClient::CONFIG_WORDS);

    ASSERT_TRUE(hero->GetProfession() || hero->SetProfession(MemNew<CharClient::CProfession>(
                                             MemCategoryGetCharClient(), CharClient::PROF_KIND_A, nullptr, 0u)));
    Equip(SkillContent::HEAL, 1);
    Update();
    ASSERT_TRUE(FrameIsEnabled(Choice(1)));
    ASSERT_TRUE(hero->GetProfession()->SetState(SKILLBAR_SLOT_PROFESSION_STATE_NO_CHOICE));
    for (uint32_t slot = 0; slot <= 4; ++slot)
        FrameSendMsg(SlotFrame(slot + 5), SKILLBAR_SLOT_MSG_SET_SLOT, &slot, nullptr);
    Update();
    EXPECT_FALSE(FrameIsEnabled(Choice(1)));
}

TEST_F(SbSkillChoice, WithNothingOwnedToPickTheChoiceOpensTheHeroPanelsSkillsPageInstead) {
    MakeUtilities();
    for (uint32_t skill : {SkillContent::HEAL, SkillContent::CHARGES, SkillContent::BOLT, SkillContent::IGNORED})
        Unlearn(skill);
    Update();
    // The content still offers skills to learn: the button stays.
    ASSERT_TRUE(FrameIsEnabled(Choice(1)));
    ClickChoice(1);
    EXPECT_EQ(Flyout(1), nullptr);
    EXPECT_EQ(DialogManagerGet()->GetDialogValue(SKILLBAR_SLOT_HERO_PAGE_VALUE), SKILLBAR_SLOT_HERO_PAGE_SKILLS);
    // A downed bar's slots have no button.
    const uint32_t downed = FrameCreate(m_parent, SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR, 30, SkillbarSlotProc, nullptr);
    EXPECT_EQ(FrameGetChild(downed, SKILLBAR_SLOT_CHILD_CHOICE), 0u);
    FrameDestroy(downed);
}


// The flyout's own rules over three more skills: one offered on a map of
// another game mode too (ability flag 0x100), one only in the mechanic's
// state 4 and one behind an unlock the player does not have.
constexpr uint32_t SB_ANY_MODE = 20, SB_STATE_4 = 21, SB_BEHIND_UNLOCK = 22, SB_UNLOCK_ID = 77;

class CModeWorld final : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return nonDefault; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    bool IsPvpBuildLocked() const override { return locked; }
    bool nonDefault = false, locked = false;
};

class CHintRules final : public CharClient::ICharRuleContexts {
public:
    void OnHint(uint32_t hintId) const override { hints.push_back(hintId); }
    mutable std::vector<uint32_t> hints;
};

class SbSkillChoiceRules : public SbSkillChoice {
protected:
    void SetUp() override {
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t global) {
            using namespace ContentSchema;
            for (const uint32_t id : {SB_ANY_MODE, SB_STATE_4, SB_BEHIND_UNLOCK}) {
                const uint32_t skill = pack.RecordOffset(pack.AddStandardRecord(
                    Content::CONTENT_TYPE_SKILL, global, nullptr, 0, id, nullptr, nullptr, SKILL_RECORD_BYTES));
                pack.SetU32(skill + SKILL_FLAGS, SkillContent::LAND);
                const uint32_t ability = pack.AddBytes(ABILITY_BYTES);
                pack.SetU32(ability + ABILITY_FLAGS, id == SB_ANY_MODE ? SKILLBAR_SLOT_ABILITY_FLAG_ANY_MODE : 0);
                pack.SetLocalSlot(skill + SKILL_ABILITY, ability);
                CContentPackBuilder::PaletteCandidate candidate[1] = {{skill}};
                if (id == SB_STATE_4)
                    candidate[0].profession = 4;
                if (id == SB_BEHIND_UNLOCK)
                    candidate[0].requirementA = SB_UNLOCK_ID;
                const CContentPackBuilder::PaletteEntry entry[1] = {{0, 25, candidate, 1}};
                pack.SetLocalSlot(skill + SKILL_PALETTE, pack.RecordOffset(pack.AddSkillPalette(
                                                             global, nullptr, SKILL_PALETTE_UTILITY, 0, entry, 1)));
            }
        };
        SbSkillChoice::SetUp();
        SkillContent::g_moreContent = nullptr;
        m_world.Install(&m_mode);
        CharClient::CharCliSetRuleContexts(&m_rules);
    }
    void TearDown() override {
        CharClient::CharCliSetRuleContexts(nullptr);
        m_world.Restore();
        SbSkillChoice::TearDown();
    }
    // The skills slot 0's flyout lists (0: the empty entry).
    std::vector<uint32_t> Offered() {
        ClickChoice(0);
        std::vector<uint32_t> skills;
        if (Flyout(0))
            for (const Entry& e : Entries(0))
                skills.push_back(e.skill);
        ClickChoice(0);
        return skills;
    }
    CModeWorld m_mode;
    CCharWorldQueryScope m_world;
    CHintRules m_rules;
};

TEST_F(SbSkillChoiceRules, TheFlyoutKeepsToTheMapsModeTheMechanicsStateAndTheUnlocks) {
    MakeUtilities();
    // The default map: every skill of the content that fits, none behind
    // the unlock, then the empty entry (slot 0 holds nothing).
    const std::vector<uint32_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, SB_ANY_MODE, SB_STATE_4, 0};
    EXPECT_EQ(Offered(), all);
    // Another game mode: only the skill flagged for any mode.
    m_mode.nonDefault = true;
    EXPECT_EQ(Offered(), (std::vector<uint32_t>{SB_ANY_MODE, 0}));
    m_mode.nonDefault = false;
    // The mechanic that offers by state: nothing in state 0, the state's
    // own candidates otherwise.
    ASSERT_TRUE(hero->GetCoreStats() || hero->CreateCoreStats());
    hero->GetCoreStats()->SetProfession(SKILLBAR_SLOT_PROFESSION_BY_STATE);
    ASSERT_TRUE(hero->GetProfession() || hero->SetProfession(MemNew<CharClient::CProfession>(
                                             MemCategoryGetCharClient(), CharClient::PROF_KIND_A, nullptr, 0u)));
    EXPECT_EQ(Offered(), (std::vector<uint32_t>{0}));
    ASSERT_TRUE(hero->GetProfession()->SetState(4));
    EXPECT_EQ(Offered(), (std::vector<uint32_t>{SB_STATE_4, 0}));
    ASSERT_TRUE(hero->GetProfession()->SetState(3));
    EXPECT_EQ(Offered(), (std::vector<uint32_t>{0}));
    // Slots past the standard ones do not filter by state.
    ASSERT_NE(bar->GetSlotSkillDef(3), nullptr);
    EXPECT_EQ(SbFlyoutOffers(*hero, 5, bar->GetSlotSkillDef(3)), SbFlyoutOffer::OFFERED);
    EXPECT_EQ(SbFlyoutOffers(*hero, 0, bar->GetSlotSkillDef(3)), SbFlyoutOffer::SKIPPED);
}

TEST_F(SbSkillChoiceRules, AMatchThatLocksBuildsWithholdsTheChoiceAndTheFlyoutRaisesItsSlotsHint) {
    MakeUtilities();
    const auto refresh = [&] {
        for (uint32_t slot = 0; slot <= 4; ++slot)
            FrameSendMsg(SlotFrame(slot + 5), SKILLBAR_SLOT_MSG_SET_SLOT, &slot, nullptr);
        Update();
    };
    const struct {
        bool nonDefault, locked, offered;
    } CASES[] = {{false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const auto& c : CASES) {
        m_mode.nonDefault = c.nonDefault;
        m_mode.locked = c.locked;
        refresh();
        EXPECT_EQ(FrameIsEnabled(Choice(1)), c.offered) << c.nonDefault << c.locked;
        EXPECT_EQ(SbChoiceLockedByMatch(), !c.offered);
    }
    m_mode = CModeWorld{};
    refresh();
    // The utility row's slots carry hint 7, raised as a flyout opens (not
    // as it closes).
    ClickChoice(1);
    ASSERT_NE(Flyout(1), nullptr);
    ClickChoice(1);
    EXPECT_EQ(m_rules.hints, std::vector<uint32_t>{7});
    // A slot made without a hint raises none.
    const uint32_t plain = FrameCreate(m_parent, 0, 31, SkillbarSlotProc, nullptr);
    const uint32_t slot = 1;
    FrameSendMsg(plain, SKILLBAR_SLOT_MSG_SET_SLOT, const_cast<uint32_t*>(&slot), nullptr);
    FrameSendMsg(plain, SKILLBAR_SLOT_MSG_SET_CHARACTER, hero, nullptr);
    Update();
    SkillbarSlotGet(plain)->OpenChoice();
    EXPECT_NE(SkillbarSlotGet(plain)->GetFlyout(), nullptr);
    EXPECT_EQ(m_rules.hints.size(), 1u);
    FrameDestroy(plain);
}

// ---- the guardian's smite meter ----

constexpr const char* SMITE_GUIDS[SB_SMITE_BUFFS] = {"C293CFA7-0497-469F-A855-CE85E2DBE018",
                                                     "5910F7D1-AB1D-418E-9A02-5D2D73B074FC",
                                                     "254C5C29-B390-4035-A24B-10E1A323A3BF"};

// Each character gets a buff manager, as the combat context gives them.
class CSmiteCombat final : public CombatClient::ICombatContext {
public:
    CombatClient::CombatHandle* RegisterCombatant(CombatClient::ICombatant* c) override {
        return c ? MemNew<CombatClient::CBuffManager>(MemCategoryGetCharClient(), c) : nullptr;
    }
    void ReleaseCombatant(CombatClient::CombatHandle* handle) override {
        MemDelete(static_cast<CombatClient::CBuffManager*>(handle));
    }
    bool GetHandleState(const CombatClient::CombatHandle*, uint32_t) const override { return false; }
};

// The hero, with its buff manager, over content that holds the three buffs
// the meter watches.
class SbSmiteMeter : public HudRootOverHero {
protected:
    void SetUp() override {
        m_previousCombat = CombatClient::CombatGetContext();
        CombatClient::CombatSetContext(&m_combat);
        // A fixture built on this one may add content of its own instead.
        if (!SkillContent::g_moreContent)
            SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t global) {
            for (uint32_t b = 0; b < SB_SMITE_BUFFS; ++b) {
                Guid guid{};
                GuidFromStr(SMITE_GUIDS[b], &guid);
                pack.AddStandardRecord(Content::CONTENT_TYPE_SKILL, global, &guid, 0, 60 + b, nullptr, nullptr,
                                       ContentSchema::SKILL_RECORD_BYTES);
            }
        };
        HudRootOverHero::SetUp();
        SkillContent::g_moreContent = nullptr;
        SbGuardianSmiteFindBuffs(m_records);
        m_buffs = CombatClient::CombatGetBuffManager(hero->GetCombatant());
    }
    void TearDown() override {
        HudRootOverHero::TearDown();
        CombatClient::CombatSetContext(m_previousCombat);
    }
    void Buff(unsigned which, bool on) {
        ASSERT_NE(m_buffs, nullptr);
        if (on)
            m_buffs->AddBuff(SB_HERO, m_records[which], CombatClient::BuffRecord{}, 900 + which, 10000, 0, 1);
        else
            m_buffs->RemoveBuff(900 + which);
    }
    // The hero's profession meter at value of maximum.
    void Meter(uint32_t value, uint32_t maximum) {
        if (!hero->GetProfession()) {
            ASSERT_TRUE(hero->SetProfession(
                MemNew<CharClient::CProfession>(MemCategoryGetCharClient(), CharClient::PROF_KIND_A, nullptr, 0u)));
        }
        hero->GetProfession()->SetInts(maximum, value);
    }
    float Target() const { return SbGuardianSmiteTarget(hero, m_records); }

    const void* m_records[SB_SMITE_BUFFS] = {};
    CombatClient::CBuffManager* m_buffs = nullptr;
    CSmiteCombat m_combat;
    CombatClient::ICombatContext* m_previousCombat = nullptr;
};

TEST_F(SbSmiteMeter, TheTargetIsFullWithSmitingAndFollowsAGuardiansMeterUnderASelfBuff) {
    for (const void* record : m_records)
        ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(SbGuardianSmiteTarget(nullptr, m_records), SbSmite::REST);
    Profession(1);
    Meter(5, 10);
    EXPECT_FLOAT_EQ(Target(), SbSmite::REST);  // no buff
    const struct {
        unsigned buff;
        uint32_t profession, value, maximum;
        float want;
    } cases[] = {
        {SB_SMITE_BUFF_SELF_SMITING, 1, 5, 10, -0.535f}, {SB_SMITE_BUFF_SELF_SPEAR, 1, 5, 10, -0.535f},
        {SB_SMITE_BUFF_SELF_SMITING, 1, 10, 10, 0.0f},   {SB_SMITE_BUFF_SELF_SMITING, 1, 0, 10, SbSmite::REST},
        {SB_SMITE_BUFF_SELF_SMITING, 1, 0, 0, 0.0f},  // no maximum: full, not 0 / 0
        {SB_SMITE_BUFF_SELF_SMITING, 4, 5, 10, SbSmite::REST},  // not a guardian
        {SB_SMITE_BUFF_SMITING, 4, 5, 10, 0.0f},                // smiting fills any profession's
    };
    for (const auto& c : cases) {
        Profession(c.profession);
        Meter(c.value, c.maximum);
        Buff(c.buff, true);
        EXPECT_NEAR(Target(), c.want, 1e-6f) << c.buff << " " << c.profession << " " << c.value << "/" << c.maximum;
        Buff(c.buff, false);
    }
    // Content without the records: the meter sees no buff (and asserts nothing).
    const void* none[SB_SMITE_BUFFS] = {};
    Buff(SB_SMITE_BUFF_SMITING, true);
    EXPECT_FLOAT_EQ(SbGuardianSmiteTarget(hero, none), SbSmite::REST);
}

TEST_F(SbSmiteMeter, LosingSmitingLeavesAGhostThatRisesAwayWhileTheFillRestartsBelow) {
    // The weapon row makes the meter as its child 0 and hands it the hero.
    Make();
    const uint32_t weapons = FrameGetChild(m_hud, HUD_CHILD_WEAPONS);
    const uint32_t frame = FrameGetChild(weapons, SKILLBAR_ROOT_CHILD_SMITE);
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(FrameGetChild(FrameGetChild(m_hud, HUD_CHILD_UTILITIES), SKILLBAR_ROOT_CHILD_SMITE), 0u);
    auto* meter = static_cast<CSmiteMeter*>(FrameGetInstance(frame));
    ASSERT_EQ(meter->GetCharacter(), hero);
    // At rest nothing is drawn.
    Update();
    EXPECT_TRUE(Pieces(frame).empty());
    Buff(SB_SMITE_BUFF_SMITING, true);
    for (int i = 0; i < 60; ++i)
        meter->Advance(0.05f);
    EXPECT_NEAR(meter->GetLevel().value, 0.0f, 1e-3f);
    FrameInvalidate(frame);
    Update();
    auto pieces = Pieces(frame);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, SbSmite::MATERIAL_KIND);
    EXPECT_EQ(pieces[0].files[1], SbSmite::FILE_LEVEL);
    // The fill is square: 1.25 of the row's width across and up.
    const Rect2f r = FrameGetRect(frame);
    EXPECT_NEAR(pieces[0].rect.x1 - pieces[0].rect.x0, 1.25f * (r.x1 - r.x0), 0.5f);
    EXPECT_NEAR(pieces[0].rect.y1 - pieces[0].rect.y0, pieces[0].rect.x1 - pieces[0].rect.x0, 0.5f);
    Buff(SB_SMITE_BUFF_SMITING, false);
    meter->Advance(0.05f);
    ASSERT_EQ(meter->GetGhosts().Count(), 1u);
    EXPECT_EQ(meter->GetGhosts()[0].target, SbSmite::GHOST_TARGET);
    EXPECT_EQ(meter->GetLevel().value, SbSmite::REST);
    EXPECT_EQ(meter->GetLevel().target, SbSmite::REST);
    FrameInvalidate(frame);
    Update();
    EXPECT_EQ(Pieces(frame).size(), 1u);  // the ghost alone
    // The ghost goes once it reaches 0.74 on its way to 0.75.
    float last = meter->GetGhosts()[0].value;
    int steps = 0;
    while (meter->GetGhosts().Count() && steps < 1000) {
        last = meter->GetGhosts()[0].value;
        meter->Advance(0.05f);
        ++steps;
    }
    EXPECT_EQ(meter->GetGhosts().Count(), 0u);
    EXPECT_LT(last, SbSmite::GHOST_GONE);
    EXPECT_GT(steps, 20);
    FrameInvalidate(frame);
    Update();
    EXPECT_TRUE(Pieces(frame).empty());
    // A new character (or none) reaches the meter through the row.
    FrameSendMsg(weapons, SKILLBAR_ROOT_MSG_SET_CHARACTER, nullptr, nullptr);
    EXPECT_EQ(meter->GetCharacter(), nullptr);
}

// A guardian's meter falling a little on every update leaves ghosts only
// while the fill is in view, and never more than the meter holds.
TEST_F(SbSmiteMeter, AMeterFallingOnEveryUpdateKeepsItsGhostsBounded) {
    Make();
    const uint32_t frame = FrameGetChild(FrameGetChild(m_hud, HUD_CHILD_WEAPONS), SKILLBAR_ROOT_CHILD_SMITE);
    ASSERT_NE(frame, 0u);
    auto* meter = static_cast<CSmiteMeter*>(FrameGetInstance(frame));
    Profession(1);
    Meter(59, 60);
    Buff(SB_SMITE_BUFF_SELF_SMITING, true);
    for (int i = 0; i < 60; ++i)
        meter->Advance(0.05f);
    ASSERT_GT(meter->GetLevel().value, SbSmite::DRAWN_ABOVE);
    unsigned most = 0;
    for (uint32_t value = 58; value > 0; --value) {
        Meter(value, 60);
        meter->Advance(0.05f);
        most = std::max(most, meter->GetGhosts().Count());
    }
    EXPECT_GE(most, 1u);
    EXPECT_LE(most, SbSmite::GHOSTS_MAX);
    FrameInvalidate(frame);
    Update();
    EXPECT_LE(Pieces(frame).size(), SbSmite::GHOSTS_MAX + 1);
    Buff(SB_SMITE_BUFF_SELF_SMITING, false);
}


// ---- buff modifiers worked out for the hero ----

constexpr uint32_t SB_FURY = 70, SB_WRATH = 71;  // stacking 1 and 0
// Stacking 0, with the stop flag between two Power modifiers and on the last.
constexpr uint32_t SB_STOP_BETWEEN = 72, SB_STOP_LAST = 73;
// Category 2, with modifiers of game modes and one that needs a category-0
// buff on the hero.
constexpr uint32_t SB_GATED = 74;
// A category-0 buff, a buff that lengthens it by half (type 23 limited
// to it), and one that would shorten it past nothing.
constexpr uint32_t SB_BOON = 75, SB_LASTING = 76, SB_WANING = 77;

// The hero with two buffs of the same modifiers: 3 and 2 Power, 10 on type
// 61, 50 on type 90 with the stop flag, then 7 on type 62, which the walk
// never reaches.
class SbBuffModifiers : public SbSmiteMeter {
protected:
    void SetUp() override {
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t global) {
            namespace CS = CombatSchema;
            struct Modifier {
                uint32_t evalType, flags;
                float base;
                uint32_t context = 0;
                uint32_t filter = 0;  // the buff's id the modifier is limited to
            };
            const std::vector<Modifier> MODIFIERS = {
                {1, 0, 3}, {1, 0, 2}, {61, 0, 10}, {90, CS::MODIFIER_FLAG_STOP, 50}, {62, 0, 7}};
            const std::vector<Modifier> STOP_BETWEEN = {{1, 0, 3}, {61, CS::MODIFIER_FLAG_STOP, 50}, {1, 0, 2}};
            const std::vector<Modifier> STOP_LAST = {{1, 0, 3}, {61, 0, 10}, {1, CS::MODIFIER_FLAG_STOP, 2}};
            // Power in every mode and in a mode the rules do not know (9),
            // Flame only on competitive maps (2) and only off them (1), Haste
            // with a category-0 buff.
            const std::vector<Modifier> GATED = {
                {1, 0, 3}, {61, 0, 10, 2}, {61, 0, 20, 1}, {90, COMBAT_REQUIRE_CATEGORY_0, 50}, {1, 0, 4, 9}};
            const std::vector<Modifier> BOON = {{1, 0, 3}};
            const std::vector<Modifier> LASTING = {{23, 0, 50, 0, SB_BOON}};
            const std::vector<Modifier> WANING = {{23, 0, -300, 0, SB_BOON}};
            const struct {
                uint32_t id, stacking;
                const std::vector<Modifier>& modifiers;
                uint32_t category = 0;
            } BUFFS[] = {{SB_FURY, 1, MODIFIERS},
                         {SB_WRATH, 0, MODIFIERS},
                         {SB_STOP_BETWEEN, 0, STOP_BETWEEN},
                         {SB_STOP_LAST, 0, STOP_LAST},
                         {SB_GATED, 0, GATED, 2},
                         {SB_BOON, 0, BOON},
                         {SB_LASTING, 0, LASTING},
                         {SB_WANING, 0, WANING}};
            std::map<uint32_t, uint32_t> records;
            for (const auto& buff : BUFFS) {
                const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                    Content::CONTENT_TYPE_SKILL, global, nullptr, 0, buff.id, nullptr, nullptr,
                    ContentSchema::SKILL_RECORD_BYTES));
                records[buff.id] = record;
                const uint32_t block = pack.AddBytes(CS::BUFF_BYTES);
                pack.SetU32(block + CS::BUFF_STACKING, buff.stacking);
                pack.SetU32(block + CS::BUFF_CATEGORY, buff.category);
                const uint32_t count = static_cast<uint32_t>(buff.modifiers.size());
                const uint32_t entries = pack.AddBytes(count * CS::MODIFIER_BYTES);
                for (uint32_t i = 0; i < count; ++i) {
                    const uint32_t at = entries + i * CS::MODIFIER_BYTES;
                    pack.SetU32(at + CS::MODIFIER_FORMULA, 4);  // the base alone
                    pack.SetU32(at + CS::MODIFIER_BASE, std::bit_cast<uint32_t>(buff.modifiers[i].base));
                    pack.SetU32(at + CS::MODIFIER_EVAL_TYPE, buff.modifiers[i].evalType);
                    pack.SetU32(at + CS::MODIFIER_FLAGS, buff.modifiers[i].flags);
                    pack.SetU32(at + CS::MODIFIER_CONTEXT, buff.modifiers[i].context);
                    if (buff.modifiers[i].filter)
                        pack.SetLocalSlot(at + CS::MODIFIER_SKILL_FILTER, records.at(buff.modifiers[i].filter));
                }
                pack.SetLocalSlot(block + CS::BUFF_MODIFIERS, entries);
                pack.SetU32(block + CS::BUFF_MODIFIER_COUNT, count);
                pack.SetLocalSlot(record + CS::SKILL_BUFF, block);
            }
        };
        SbSmiteMeter::SetUp();
        for (const auto& [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {71083, u"+%num1% %str1%"}, {82509, u"+%num1%p %str1%"}, {216712, u"Power"}, {187872, u"Flame"},
                 {187888, u"Haste"}, {49779, u" / "}, {49789, u""}})
            m_strings.Set(0, id, text);
    }
    const void* Skill(uint32_t id) const { return ContentContext()->FindByDataId(Content::CONTENT_TYPE_SKILL, id); }
    void Apply(uint32_t id, uint32_t buffId) {
        ASSERT_NE(m_buffs, nullptr);
        m_buffs->AddBuff(SB_HERO, Skill(id), CombatClient::BuffRecord{}, buffId, 10000, 0, 1);
    }
    // The buff under its own record (its category), as the server's buffs come.
    void ApplyAsRecorded(uint32_t id, uint32_t buffId) {
        ASSERT_NE(m_buffs, nullptr);
        CombatClient::BuffRecord record;
        ASSERT_TRUE(CombatClient::CmbtSkillGetBuff(Skill(id), &record));
        m_buffs->AddBuff(SB_HERO, Skill(id), record, buffId, 10000, 0, 1);
    }
    // The text as a text control shows it.
    std::u16string Decoded(TextCoded coded) {
        const uint32_t frame = FrameCreate(m_parent, 0, 60, CtlTextProc, nullptr);
        CtlTextSetCodedText(frame, coded.words);
        Decode();
        TArray<char16_t> text;
        CtlTextGetDecodedText(frame, &text);
        FrameDestroy(frame);
        return std::u16string(text.Data(), text.Count() && !text[text.Count() - 1] ? text.Count() - 1 : text.Count());
    }
};

TEST_F(SbBuffModifiers, ABuffFactShowsALinePerStatisticTimesItsStacksUpToTheStopFlag) {
    ASSERT_NE(Skill(SB_FURY), nullptr);
    Profession(3);
    CSdSourceRef source(new CSdCharacter(hero));
    SdFactView fact;
    fact.dataType = 2;
    fact.cells[0] = {SD_CELL_INTEGER, 2};
    fact.cells[1] = {SD_CELL_SKILL, ContentArenaOffsetOf(Skill(SB_FURY))};
    // One line a statistic, each count-scaled under stacking 1 (two stacks):
    // Power 3 + 2, type 61, then type 90, whose stop flag ends the walk.
    EXPECT_EQ(Decoded(SdFactGetValue(fact, false, nullptr, source.Get())), u"+10 Power / +20p Flame / +100p Haste");
    // Stacking 0 multiplies only the ticking statistics.
    fact.cells[1] = {SD_CELL_SKILL, ContentArenaOffsetOf(Skill(SB_WRATH))};
    EXPECT_EQ(Decoded(SdFactGetValue(fact, false, nullptr, source.Get())), u"+5 Power / +10p Flame / +50p Haste");
    // The stop ends the list where it stands: a Power after it is not added,
    // and a Flame before it is still shown.
    fact.cells[1] = {SD_CELL_SKILL, ContentArenaOffsetOf(Skill(SB_STOP_BETWEEN))};
    EXPECT_EQ(Decoded(SdFactGetValue(fact, false, nullptr, source.Get())), u"+3 Power / +50p Flame");
    fact.cells[1] = {SD_CELL_SKILL, ContentArenaOffsetOf(Skill(SB_STOP_LAST))};
    EXPECT_EQ(Decoded(SdFactGetValue(fact, false, nullptr, source.Get())), u"+5 Power / +10p Flame");
}

TEST_F(SbBuffModifiers, ABuffFactShowsTheModifiersOfTheGameModeAndThoseWhoseBuffsTheHeroHas) {
    Profession(3);
    CSdSourceRef source(new CSdCharacter(hero));
    SdFactView fact;
    fact.dataType = 2;
    fact.cells[0] = {SD_CELL_INTEGER, 1};
    fact.cells[1] = {SD_CELL_SKILL, ContentArenaOffsetOf(Skill(SB_GATED))};
    // Off competitive maps (the test has no map): Flame's 20, not its 10;
    // Haste waits for a category-0 buff on the hero.
    EXPECT_EQ(Decoded(SdFactGetValue(fact, false, nullptr, source.Get())), u"+7 Power / +20p Flame");
    Apply(SB_FURY, 811);
    EXPECT_EQ(Decoded(SdFactGetValue(fact, false, nullptr, source.Get())), u"+7 Power / +20p Flame / +50p Haste");
    // A source without a character has no buffs to meet the need.
    CSdSourceRef plain(new CSdSource);
    EXPECT_EQ(Decoded(SdFactGetValue(fact, false, nullptr, plain.Get())), u"+7 Power / +20p Flame");
}

TEST_F(SbBuffModifiers, TheSumTakesAModifierOnlyInItsGameModeAndWithTheBuffsItNeeds) {
    CSdSourceRef source(new CSdCharacter(hero));
    uint32_t count = 7;
    ApplyAsRecorded(SB_GATED, 821);  // category 2: Haste needs a category-0 buff beside it
    EXPECT_EQ(SdSumBuffModifiers(90, nullptr, source.Get(), &count), 0.0f);
    EXPECT_EQ(count, 0u);
    // Flame counts only in the game mode it applies in: off competitive maps
    // (the test has no map) its 20, not its 10.
    EXPECT_EQ(SdSumBuffModifiers(61, nullptr, source.Get(), &count), 20.0f);
    EXPECT_EQ(count, 1u);
    ApplyAsRecorded(SB_FURY, 822);  // category 0, with a Haste of its own
    EXPECT_EQ(SdSumBuffModifiers(90, nullptr, source.Get(), &count), 100.0f);
    EXPECT_EQ(count, 2u);
}

TEST_F(SbBuffModifiers, ABuffLastsLongerByTheModifiersOfItsCategoryLimitedToIt) {
    CSdSourceRef source(new CSdCharacter(hero));
    SdFactView boon;
    boon.dataType = 2;
    boon.cells[0] = {SD_CELL_INTEGER, 1};
    boon.cells[1] = {SD_CELL_SKILL, ContentArenaOffsetOf(Skill(SB_BOON))};
    boon.cells[2] = {SD_CELL_DURATION, 4000};
    SdFactView other = boon;  // category 2: type 23 is not its duration
    other.cells[1] = {SD_CELL_SKILL, ContentArenaOffsetOf(Skill(SB_GATED))};
    EXPECT_EQ(SdFactGetBuffDuration(boon, source.Get()), 4.0f);
    ApplyAsRecorded(SB_LASTING, 831);
    EXPECT_EQ(SdFactGetBuffDuration(boon, source.Get()), 6.0f);
    EXPECT_EQ(SdFactGetBuffDuration(other, source.Get()), 4.0f);
    EXPECT_EQ(SdFactGetBuffDuration(boon, nullptr), 4.0f);  // no source, no lengthening
    // Shortened by more than its whole length, the buff lasts nothing, not
    // a negative time.
    ApplyAsRecorded(SB_WANING, 832);
    EXPECT_EQ(SdFactGetBuffDuration(boon, source.Get()), 0.0f);
}

TEST_F(SbBuffModifiers, TheSumCountsAStackingBuffPerEntryAndAnotherOncePerBuff) {
    CSdSourceRef source(new CSdCharacter(hero));
    uint32_t count = 7;
    EXPECT_EQ(SdSumBuffModifiers(1, nullptr, source.Get(), &count), 0.0f);
    EXPECT_EQ(count, 0u);
    Apply(SB_FURY, 801);
    Apply(SB_FURY, 802);
    EXPECT_EQ(SdSumBuffModifiers(1, nullptr, source.Get(), &count), 10.0f);  // 3 + 2, twice
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(SdSumBuffModifiers(62, nullptr, source.Get(), &count), 0.0f);  // past the stop
    EXPECT_EQ(count, 0u);
    Apply(SB_WRATH, 803);
    Apply(SB_WRATH, 804);
    EXPECT_EQ(SdSumBuffModifiers(90, nullptr, source.Get(), &count), 150.0f);  // Fury twice, Wrath once
    EXPECT_EQ(count, 3u);
    // A source without a character has no buffs.
    CSdSourceRef plain(new CSdSource);
    EXPECT_EQ(SdSumBuffModifiers(90, nullptr, plain.Get(), &count), 0.0f);
    EXPECT_EQ(count, 0u);
}


// ---- the cost bar ----

// A skill with a 20 s recharge, taking half the endurance and 7 of its
// user's resource, and buffs of one modifier each: 80 and -50 on the
// recharge limited to it, 80 limited to another skill, and 25 and -100 on
// the profession recharge.
constexpr uint32_t SB_SLOW = 80, SB_OTHER = 81, SB_HASTE = 82, SB_DRAG = 83, SB_ELSEWHERE = 84, SB_PROF = 85,
                   SB_PROF_ALL = 86;
// The slow skill's sequence again, under a description that keeps its
// activation time out, and once without a description.
constexpr uint32_t SB_HUSHED = 87, SB_UNDESCRIBED = 88;
// Skills whose own fields give lines: one with every field and a described
// ability, one with the same fields and no description.
constexpr uint32_t SB_FIELDS = 91, SB_FIELDS_BARE = 92;

class SbCostBar : public SbSmiteMeter {
protected:
    void SetUp() override {
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t global) {
            namespace CS = CombatSchema;
            uint32_t skills[2] = {};
            for (uint32_t i = 0; i < 2; ++i) {
                skills[i] = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_SKILL, global, nullptr, 0,
                                                                     SB_SLOW + i, nullptr, nullptr,
                                                                     ContentSchema::SKILL_RECORD_BYTES));
                const uint32_t ability = pack.AddBytes(ContentSchema::ABILITY_BYTES);
                pack.SetU64(ability + ContentSchema::ABILITY_RECHARGE, i == 0 ? 20000 : 0);
                pack.SetU32(ability + ContentSchema::ABILITY_ENDURANCE_COST, i == 0 ? 50 : 0);
                pack.SetU32(ability + ContentSchema::ABILITY_RESOURCE_COST, i == 0 ? 7 : 0);
                // The slow skill winds up for 0.5 s before it executes.
                if (i == 0) {
                    pack.SetU64(ability + ContentSchema::ABILITY_SEQUENCE, Token64("Slow").Bits());
                    pack.SetU64(ability + ContentSchema::ABILITY_SEQUENCE + 8, Token64("Cast").Bits());
                }
                pack.SetLocalSlot(skills[i] + ContentSchema::SKILL_ABILITY, ability);
            }
            uint32_t hushed = 0, fields[2] = {}, fieldAbilities[2] = {}, hasteBuff = 0;
            // Described skills: the slow one plainly, the hushed one with
            // the flag that leaves the activation time out.
            for (const uint32_t id : {SB_SLOW, SB_HUSHED, SB_UNDESCRIBED}) {
                uint32_t record = skills[0];
                if (id != SB_SLOW) {
                    record = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_SKILL, global, nullptr,
                                                                      0, id, nullptr, nullptr,
                                                                      ContentSchema::SKILL_RECORD_BYTES));
                    const uint32_t ability = pack.AddBytes(ContentSchema::ABILITY_BYTES);
                    pack.SetU64(ability + ContentSchema::ABILITY_SEQUENCE, Token64("Slow").Bits());
                    pack.SetU64(ability + ContentSchema::ABILITY_SEQUENCE + 8, Token64("Cast").Bits());
                    pack.SetLocalSlot(record + ContentSchema::SKILL_ABILITY, ability);
                }
                if (id == SB_HUSHED)
                    hushed = record;
                if (id == SB_UNDESCRIBED)
                    continue;
                const uint32_t description = pack.AddBytes(ContentSchema::DESCRIPTION_BYTES);
                pack.SetU32(description + ContentSchema::DESCRIPTION_FLAGS, id == SB_HUSHED ? 1 : 0);
                pack.SetLocalSlot(record + ContentSchema::SKILL_DESCRIPTION, description);
            }
            for (const uint32_t id : {SB_FIELDS, SB_FIELDS_BARE}) {
                const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                    Content::CONTENT_TYPE_SKILL, global, nullptr, 0, id, nullptr, nullptr,
                    ContentSchema::SKILL_RECORD_BYTES));
                pack.SetU32(record + ContentSchema::SKILL_FLAGS, 0x20);
                pack.SetU32(record + ContentSchema::SKILL_AREA_TYPE, 1 + 1);
                pack.SetU32(record + ContentSchema::SKILL_INTERACT_TYPE, 2 + 1);
                const uint32_t ability = pack.AddBytes(ContentSchema::ABILITY_BYTES);
                pack.SetU64(ability + ContentSchema::ABILITY_SEQUENCE, Token64("Slow").Bits());
                pack.SetU64(ability + ContentSchema::ABILITY_SEQUENCE + 8, Token64("Cast").Bits());
                pack.SetU32(ability + ContentSchema::ABILITY_LINE_VALUE, std::bit_cast<uint32_t>(2.5f));
                pack.SetLocalSlot(record + ContentSchema::SKILL_ABILITY, ability);
                fields[id - SB_FIELDS] = record;
                fieldAbilities[id - SB_FIELDS] = ability;
                if (id == SB_FIELDS_BARE)
                    continue;
                const uint32_t description = pack.AddBytes(ContentSchema::DESCRIPTION_BYTES);
                pack.SetU32(description + ContentSchema::DESCRIPTION_FLAGS, SD_ROOT_DESCRIPTION_FLAG_LINE);
                pack.SetLocalSlot(record + ContentSchema::SKILL_DESCRIPTION, description);
            }
            const struct {
                uint32_t id, evalType;
                float base;
                int filter;  // index into skills, -1 none
            } BUFFS[] = {{SB_HASTE, 90, 80, 0}, {SB_DRAG, 90, -50, 0}, {SB_ELSEWHERE, 90, 80, 1},
                         {SB_PROF, 88, 25, -1}, {SB_PROF_ALL, 88, -100, -1}};
            for (const auto& b : BUFFS) {
                const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                    Content::CONTENT_TYPE_SKILL, global, nullptr, 0, b.id, nullptr, nullptr,
                    ContentSchema::SKILL_RECORD_BYTES));
                const uint32_t block = pack.AddBytes(CS::BUFF_BYTES);
                pack.SetU32(block + CS::BUFF_STACKING, 1);
                const uint32_t at = pack.AddBytes(CS::MODIFIER_BYTES);
                pack.SetU32(at + CS::MODIFIER_FORMULA, 4);  // the base alone
                pack.SetU32(at + CS::MODIFIER_BASE, std::bit_cast<uint32_t>(b.base));
                pack.SetU32(at + CS::MODIFIER_EVAL_TYPE, b.evalType);
                if (b.filter >= 0)
                    pack.SetLocalSlot(at + CS::MODIFIER_SKILL_FILTER, skills[b.filter]);
                pack.SetLocalSlot(block + CS::BUFF_MODIFIERS, at);
                pack.SetU32(block + CS::BUFF_MODIFIER_COUNT, 1);
                pack.SetLocalSlot(record + CS::SKILL_BUFF, block);
                if (b.id == SB_HASTE)
                    hasteBuff = block;
            }
            // Related skills: three on the described fields' ability, one on
            // the haste buff, and on the bare fields' ability a list whose
            // count runs past the content.
            const auto related = [&](uint32_t at, std::initializer_list<uint32_t> records, uint32_t count) {
                const uint32_t slots = pack.AddBytes(static_cast<uint32_t>(records.size()) * 4);
                uint32_t i = 0;
                for (const uint32_t record : records)
                    pack.SetLocalSlot(slots + 4 * i++, record);
                const uint32_t list = pack.AddBytes(ContentSchema::RELATED_BYTES);
                pack.SetLocalSlot(list + ContentSchema::RELATED_SKILLS, slots);
                pack.SetU32(list + ContentSchema::RELATED_SKILL_COUNT, count);
                pack.SetLocalSlot(at, list);
            };
            related(fieldAbilities[0] + ContentSchema::ABILITY_RELATED_SKILLS, {skills[0], hushed, fields[1]}, 3);
            related(hasteBuff + CS::BUFF_RELATED_SKILLS, {skills[0]}, 1);
            related(fieldAbilities[1] + ContentSchema::ABILITY_RELATED_SKILLS, {skills[0]}, 0x7FFFFFF);
        };
        SbSmiteMeter::SetUp();
        // The animation pack with the slow skill's sequence.
        AnimPackDesc desc;
        AnimPackSequenceData data;
        data.token = Token64("Cast").Bits();
        // Its wind-up is an activation step; the follow-through is not.
        data.steps = {{0, 1.0f, 0x1, 500}, {0, 1.0f, 0, 200}};
        data.triggers = {{3, 500, 0}};
        desc.sequences.push_back({Token64("Slow").Bits(), {data}});
        TArray<uint8_t> bytes;
        ASSERT_TRUE(AnimPackWrite(desc, &bytes));
        IPackFile* file = PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes.Count(), bytes.Data());
        ASSERT_TRUE(m_animations.LoadFrom(file, true));
        file->Release();
        m_oldAnimations = PropContextGet()->slots[PROP_SLOT_ANIM_MANAGER];
        PropContextGet()->slots[PROP_SLOT_ANIM_MANAGER] = &m_animations;
    }
    void TearDown() override {
        PropContextGet()->slots[PROP_SLOT_ANIM_MANAGER] = m_oldAnimations;
        m_animations.Unload();
        SbSmiteMeter::TearDown();
    }
    CAnimManager m_animations;
    void* m_oldAnimations = nullptr;
    const void* Skill(uint32_t id) const { return ContentContext()->FindByDataId(Content::CONTENT_TYPE_SKILL, id); }
    void Apply(uint32_t id, uint32_t buffId) {
        ASSERT_NE(m_buffs, nullptr);
        m_buffs->AddBuff(SB_HERO, Skill(id), CombatClient::BuffRecord{}, buffId, 10000, 0, 1);
    }
    static bool Shown(uint32_t bar, uint32_t code) { return FrameIsShown(FrameGetChild(bar, code)); }
};

TEST_F(SbCostBar, TheRechargeFactorSumsTheSkillsModifiersAndDividesInProfessionSlots) {
    const void* slow = Skill(SB_SLOW);
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(CharClient::SkillGetRechargeMs(slow), 20000u);
    const struct {
        std::vector<uint32_t> buffs;
        uint32_t slot;
        float factor;
    } CASES[] = {
        {{}, 0, 1.0f},
        {{SB_ELSEWHERE}, 0, 1.0f},               // limited to another skill
        {{SB_HASTE}, 0, 0.8f},                   // 20 s shows 16 s
        {{SB_HASTE, SB_HASTE}, 0, 0.6f},         // two of them
        {{SB_HASTE, SB_DRAG}, 0, 0.0f},          // below 0: none
        {{SB_PROF}, 0, 1.0f},                    // the profession sum only counts in slots 12 to 16
        {{SB_HASTE, SB_PROF}, 12, 0.8f / 1.25f},
        {{SB_PROF}, 16, 1.0f / 1.25f},
        {{SB_PROF}, 17, 1.0f},
        {{SB_PROF_ALL}, 12, 0.0f},               // -100: no quotient, no recharge
    };
    uint32_t id = 700;
    for (const auto& c : CASES) {
        const uint32_t first = id + 1;
        for (uint32_t buff : c.buffs)
            Apply(buff, ++id);
        CSdSourceRef source(new CSdCharacter(hero));
        EXPECT_NEAR(SdGetRechargeFactor(c.slot, slow, source.Get()), c.factor, 1e-6f)
            << c.buffs.size() << " buffs, slot " << c.slot;
        for (uint32_t b = first; b <= id; ++b)
            m_buffs->RemoveBuff(b);
    }
}

TEST_F(SbCostBar, TheBarShowsOnlyTheCostsTheSkillHasForItsUser) {
    SdRoot* root = CtlInstanceCreateChild<SdRoot>(m_parent, 0, 61, nullptr);
    ASSERT_NE(root, nullptr);
    const uint32_t rootFrame = FrameGetChild(m_parent, 61);
    const uint32_t bar = FrameGetChild(rootFrame, SD_ROOT_CHILD_COST);
    ASSERT_NE(SdCostGet(bar), nullptr);
    // No costs at all: every entry hidden, the bar 0 wide.
    root->SetSkill(Skill(SB_OTHER), hero, 0);
    for (uint32_t code = 0; code < SD_COST_ENTRIES; ++code)
        EXPECT_FALSE(Shown(bar, code)) << code;
    EXPECT_EQ(FrameMeasureOrZero(bar, Coord2f{300, 100}).x, 0.0f);
    // The recharge shows; the endurance needs a pool; the resource only
    // the professions that have one.
    Profession(3);
    root->SetSkill(Skill(SB_SLOW), hero, 0);
    EXPECT_TRUE(Shown(bar, SD_COST_RECHARGE));
    EXPECT_FALSE(Shown(bar, SD_COST_ENDURANCE));
    EXPECT_FALSE(Shown(bar, SD_COST_RESOURCE));
    // Its sequence's wind-up is its cast time.
    EXPECT_TRUE(Shown(bar, SD_COST_CAST));
    const float twoEntries = FrameMeasureOrZero(bar, Coord2f{300, 100}).x;
    EXPECT_GT(twoEntries, 0.0f);
    // The same skill for the same user changes nothing, not even in another slot.
    if (!hero->GetEndurance()) {
        ASSERT_NE(hero->CreateEndurance(100, 100, 100), nullptr);
    }
    Profession(5);
    root->SetSkill(Skill(SB_SLOW), hero, 12);
    EXPECT_FALSE(Shown(bar, SD_COST_ENDURANCE));
    root->SetSkill(Skill(SB_OTHER), hero, 0);
    root->SetSkill(Skill(SB_SLOW), hero, 0);
    EXPECT_TRUE(Shown(bar, SD_COST_ENDURANCE));
    EXPECT_TRUE(Shown(bar, SD_COST_RESOURCE));
    // Entries lie left to right 8 apart, and the bar is as wide as they are.
    const float width = FrameMeasureOrZero(bar, Coord2f{300, 100}).x;
    float sum = 0;
    for (uint32_t code : {SD_COST_CAST, SD_COST_ENDURANCE, SD_COST_RESOURCE, SD_COST_RECHARGE})
        sum += FrameMeasureOrZero(FrameGetChild(bar, code), Coord2f{300, 100}).x;
    EXPECT_FLOAT_EQ(width, sum + 3 * SD_COST_GAP);
    // A buff that takes the recharge to 0 hides it.
    Apply(SB_HASTE, 711);
    Apply(SB_DRAG, 712);
    root->SetSkill(Skill(SB_OTHER), hero, 0);
    root->SetSkill(Skill(SB_SLOW), hero, 0);
    EXPECT_FALSE(Shown(bar, SD_COST_RECHARGE));
    FrameDestroy(rootFrame);
}

TEST_F(SbCostBar, ADescribedAbilityEndsWithItsActivationTimeUnlessItsDescriptionLeavesItOut) {
    m_strings.Set(0, 47494, u"%str1%: %str2%");
    m_strings.Set(0, 49204, u"%str1% second");
    m_strings.Set(0, 49808, u"%str1%s");
    m_strings.Set(0, 242609, u"Activation");
    SdRoot* root = CtlInstanceCreateChild<SdRoot>(m_parent, 0, 61, nullptr);
    ASSERT_NE(root, nullptr);
    const auto lastLine = [&]() {
        TArray<char16_t> words;
        CtlTextGetDecodedText(
            FrameGetChild(FrameGetChild(root->m_frameId, SD_ROOT_CHILD_FACT_FIRST + root->GetFactCount() - 1),
                          SD_FACT_CHILD_TEXT),
            &words);
        return std::u16string(words.Data(), words.Count() && !words[words.Count() - 1] ? words.Count() - 1
                                                                                        : words.Count());
    };
    // Only the 0.5 s wind-up counts (in quarters), not the follow-through after it.
    root->SetSkill(Skill(SB_SLOW), hero, 0);
    Update();  // the line's text decodes
    ASSERT_EQ(root->GetFactCount(), 1u);
    EXPECT_EQ(lastLine(), u"Activation: \u00BD seconds");
    // The flag leaves it out, and so does a missing description; the
    // header-only root shows no lines at all.
    SdRoot* headerOnly = CtlInstanceCreateChild<SdRoot>(m_parent, SD_ROOT_STYLE_HEADER_ONLY, 62, nullptr);
    ASSERT_NE(headerOnly, nullptr);
    const struct {
        SdRoot* root;
        uint32_t skill;
    } NONE[] = {{root, SB_HUSHED}, {root, SB_UNDESCRIBED}, {root, SB_OTHER}, {headerOnly, SB_SLOW}};
    for (const auto& c : NONE) {
        c.root->SetSkill(Skill(c.skill), hero, 0);
        EXPECT_EQ(c.root->GetFactCount(), 0u) << c.skill;
    }
    FrameDestroy(headerOnly->m_frameId);
    FrameDestroy(root->m_frameId);
}

TEST_F(SbCostBar, TheSkillsOwnFieldsAddTheirLinesAfterTheActivationTime) {
    for (const auto& [id, text] : {std::pair<uint32_t, const char16_t*>{47494, u"%str1%: %str2%"},
                                   {49204, u"%str1% second"}, {49808, u"%str1%s"}, {242609, u"Activation"},
                                   {141456, u"Area"}, {141457, u"Used on"}, {73001, u"Circle"}, {187503, u"Ally"},
                                   {224044, u"Strength"}, {48645, u"%num1%"}, {171917, u"Unblockable"},
                                   {49151, u"Stuns"}})
        m_strings.Set(0, id, text);
    SdRoot* root = CtlInstanceCreateChild<SdRoot>(m_parent, 0, 61, nullptr);
    ASSERT_NE(root, nullptr);
    const auto lines = [&]() {
        std::vector<std::u16string> all;
        for (uint32_t i = 0; i < root->GetFactCount(); ++i) {
            TArray<char16_t> words;
            CtlTextGetDecodedText(
                FrameGetChild(FrameGetChild(root->m_frameId, SD_ROOT_CHILD_FACT_FIRST + i), SD_FACT_CHILD_TEXT),
                &words);
            all.emplace_back(words.Data(), words.Count() && !words[words.Count() - 1] ? words.Count() - 1
                                                                                       : words.Count());
        }
        return all;
    };
    // A described ability: its activation, then its skill flag, area type,
    // interact type, line value (2.5 rounds to 3) and description flag.
    root->SetSkill(Skill(SB_FIELDS), hero, 0);
    Update();
    EXPECT_EQ(lines(), (std::vector<std::u16string>{u"Activation: \u00BD seconds", u"Stuns", u"Area: Circle",
                                                    u"Used on: Ally", u"Strength: 3", u"Unblockable"}));
    // Without a description: no activation, line value or flag line, but
    // the skill's own flag and types still show.
    root->SetSkill(Skill(SB_FIELDS_BARE), hero, 0);
    Update();
    EXPECT_EQ(lines(), (std::vector<std::u16string>{u"Stuns", u"Area: Circle", u"Used on: Ally"}));
    // A skill whose fields are all empty adds none of them.
    root->SetSkill(Skill(SB_HUSHED), hero, 0);
    Update();
    EXPECT_TRUE(lines().empty());
    FrameDestroy(root->m_frameId);
}

TEST_F(SbCostBar, ARelatedSkillsPageFollowsThePagesCountsThemAndCyclesRoundTheList) {
    m_strings.Set(0, SD_ROOT_TEXT_VARIANT_COUNTER, u"%str1%: %num1% of %num2%");
    m_strings.Set(0, 49787, u"%str1%");
    const uint32_t tooltip = CtlTooltipCreate(FrameGetRootId(), 30, CtlTooltipContent{0, TtSkillProc, nullptr});
    TtSkill* content = TtSkillGet(CtlTooltipGetContentFrame(tooltip));
    ASSERT_NE(content, nullptr);
    const auto variant = [&] {
        const SdRoot* root = SdRootGet(content->GetVariantPage());
        return root ? root->GetSkill() : nullptr;
    };
    const auto counter = [&]() -> std::u16string {
        const SdRoot* root = SdRootGet(content->GetPage());
        const uint32_t text = root ? FrameGetChild(root->m_frameId, SD_ROOT_CHILD_VARIANT_COUNTER) : 0;
        if (!text)
            return u"(none)";
        TArray<char16_t> words;
        CtlTextGetDecodedText(text, &words);
        std::u16string all(words.Data(), words.Count());
        // The key's name (none is bound here) comes before the colon.
        const size_t colon = all.find(u": ");
        return colon == std::u16string::npos ? all : all.substr(colon + 2, all.find(char16_t(0)) - colon - 2);
    };
    // Three related skills: the first previewed at once, counted on the
    // first page; cycling goes round to the first again.
    content->SetSkillDef(hero, Skill(SB_FIELDS));
    Update();
    EXPECT_EQ(content->GetPageCount(), 1u);
    const struct {
        uint32_t skill;
        const char16_t* count;
    } ROUND[] = {{SB_SLOW, u"1 of 3"}, {SB_HUSHED, u"2 of 3"}, {SB_FIELDS_BARE, u"3 of 3"}, {SB_SLOW, u"1 of 3"}};
    for (const auto& step : ROUND) {
        EXPECT_EQ(variant(), Skill(step.skill)) << step.skill;
        EXPECT_EQ(counter(), step.count) << step.skill;
        content->CycleVariant();
        Update();
    }
    // The related-skill page lies 10 past the first page, inside the whole.
    const Rect2f page = FrameGetScreenRect(FrameGetChild(content->m_frameId, TT_SKILL_CHILD_PAGE));
    const Rect2f extra = FrameGetScreenRect(FrameGetChild(content->m_frameId, TT_SKILL_CHILD_VARIANT));
    const Rect2f whole = FrameGetScreenRect(content->m_frameId);
    EXPECT_NEAR(std::max(extra.y0 - page.y1, page.y0 - extra.y1), TT_SKILL_PAGE_GAP, 0.01f);
    EXPECT_NEAR(whole.y1 - whole.y0, (page.y1 - page.y0) + (extra.y1 - extra.y0) + TT_SKILL_PAGE_GAP, 0.01f);
    // The controlled hero's skill bar learns the first page's skill.
    ASSERT_TRUE(hero->IsControlled());
    EXPECT_EQ(bar->GetInspectedSkill(), Skill(SB_FIELDS));

    // A buff's single related skill: its page without a count, and cycling
    // keeps it.
    content->SetSkillDef(hero, Skill(SB_HASTE));
    Update();
    const uint32_t single = content->GetVariantPage();
    EXPECT_EQ(variant(), Skill(SB_SLOW));
    EXPECT_EQ(counter(), u"(none)");
    content->CycleVariant();
    EXPECT_EQ(content->GetVariantPage(), single);
    EXPECT_EQ(content->GetVariantIndex(), 0u);
    // A list whose count runs past the content, and a skill with none: no
    // related-skill page.
    for (const uint32_t id : {SB_FIELDS_BARE, SB_SLOW}) {
        content->SetSkillDef(hero, Skill(id));
        Update();
        EXPECT_EQ(content->GetVariantPage(), 0u) << id;
        content->CycleVariant();
    }
    EXPECT_EQ(bar->GetInspectedSkill(), Skill(SB_SLOW));
    // The tooltip gone, the skill bar inspects nothing.
    FrameDestroy(tooltip);
    EXPECT_EQ(bar->GetInspectedSkill(), nullptr);
}

// ---- the unlock notice ----

constexpr uint32_t SB_MARKED = 5, SB_UNMARKED = 6;  // data ids of a marked record and one without its marker

class CUnlockChat final : public IWldChat {
public:
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded coded, const char16_t*) override {
        lines.push_back({channel, kind, WordsOf(coded)});
    }
    std::vector<std::tuple<uint32_t, uint32_t, std::u16string>> lines;
};

class SbUnlockNotice : public SkillbarWidgets {
protected:
    void SetUp() override {
        TestRandomStartup();  // the burst's spin
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t global) {
            pack.SetStandardTypeInfo(UNLOCK_CONTENT_TYPE_MARKED);
            for (uint32_t id : {SB_MARKED, SB_UNMARKED}) {
                const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                    UNLOCK_CONTENT_TYPE_MARKED, global, nullptr, 0, id, nullptr, nullptr,
                    UNLOCK_MARKED_MARKER + UNLOCK_MARKER_BYTES));
                if (id != SB_MARKED)
                    continue;
                const uint32_t marker = pack.AddBytes(UNLOCK_MARKER_BYTES);
                pack.SetTextSlot(marker + UNLOCK_MARKER_ICON, CtlArtFileName(0x30501).chars);
                pack.SetLocalSlot(record + UNLOCK_MARKED_MARKER, marker);
            }
        };
        SkillbarWidgets::SetUp();
        SkillContent::g_moreContent = nullptr;
        WldSetChat(&m_chat);
    }
    void TearDown() override {
        WldSetChat(nullptr);
        UnlockSetPortalHooks({});
        SkillbarWidgets::TearDown();
    }
    const void* Record(uint32_t id) const { return ContentContext()->FindByDataId(UNLOCK_CONTENT_TYPE_MARKED, id); }
    CUnlockNotice* Make(const void* content) {
        m_notice = FrameCreate(m_parent, 0, 44, UnlockProc, nullptr);
        auto* notice = static_cast<CUnlockNotice*>(FrameGetInstance(m_notice));
        notice->SetContent(content);
        FrameSetPosSize(m_notice, Coord2f{300, 300}, Coord2f{400, 200});
        Update();
        return notice;
    }
    bool Has(uint32_t code) const { return FrameGetChild(m_notice, code) != 0; }
    CUnlockChat m_chat;
    uint32_t m_notice = 0;
    static inline std::vector<const void*> s_ran;
    static inline bool s_blocked = false;
};

TEST_F(SbUnlockNotice, NoContentUnlockGetsTheNoticeAndAMarkedRecordShowsItsIconAndTexts) {
    ASSERT_NE(Record(SB_MARKED), nullptr);
    EXPECT_FALSE(UnlockNoticeWanted(Record(SB_MARKED)));
    EXPECT_FALSE(UnlockNoticeWanted(SkillContent::Skill(SkillContent::BOLT)));
    CUnlockNotice* notice = Make(Record(SB_MARKED));
    EXPECT_TRUE(DialogManagerGet()->IsDialogOpen(UNLOCK_DIALOG));  // held while it lives
    for (uint32_t code : {UNLOCK_CHILD_TITLE, UNLOCK_CHILD_ICON, UNLOCK_CHILD_ATTENTION, UNLOCK_CHILD_BODY,
                          UNLOCK_CHILD_ACCEPT, UNLOCK_CHILD_CLOSE})
        EXPECT_TRUE(Has(code)) << code;
    EXPECT_EQ(FrameGetSize(FrameGetChild(m_notice, UNLOCK_CHILD_ICON)).x, 64.0f);
    // A record of another type, or one without its marker: only the buttons.
    for (const void* other : {SkillContent::Skill(SkillContent::BOLT), Record(SB_UNMARKED)}) {
        notice->SetContent(other);
        EXPECT_FALSE(Has(UNLOCK_CHILD_TITLE) || Has(UNLOCK_CHILD_ICON) || Has(UNLOCK_CHILD_BODY));
        EXPECT_TRUE(Has(UNLOCK_CHILD_ACCEPT) && Has(UNLOCK_CHILD_CLOSE));
    }
    FrameDestroy(m_notice);
    Update();
    EXPECT_FALSE(DialogManagerGet()->IsDialogOpen(UNLOCK_DIALOG));
}

TEST_F(SbUnlockNotice, TheFirstButtonRunsTheUnlockThroughThePortalOrSaysItIsBlocked) {
    UnlockSetPortalHooks({[] { return s_blocked; }, [](const void* c) { s_ran.push_back(c); }});
    s_ran.clear();
    s_blocked = true;
    Make(Record(SB_MARKED))->Accept();
    ASSERT_EQ(m_chat.lines.size(), 1u);
    EXPECT_EQ(std::get<0>(m_chat.lines[0]), WLD_CHAT_CHANNEL_SYSTEM);
    EXPECT_EQ(std::get<1>(m_chat.lines[0]), 8u);
    EXPECT_EQ(std::get<2>(m_chat.lines[0]), WordsOf(TextEncodeStr(UNLOCK_TEXT_BLOCKED)));
    EXPECT_TRUE(s_ran.empty());
    FrameDestroyIfValid(m_notice);
    s_blocked = false;
    Make(Record(SB_MARKED))->Accept();
    EXPECT_EQ(s_ran, std::vector<const void*>{Record(SB_MARKED)});
    EXPECT_EQ(m_chat.lines.size(), 1u);
    FrameDestroyIfValid(m_notice);
    // A record of another type: the first button only closes.
    Make(SkillContent::Skill(SkillContent::BOLT))->Accept();
    EXPECT_EQ(s_ran.size(), 1u);
    FrameDestroyIfValid(m_notice);
}


// ---- the creature and gadget sources ----

constexpr uint32_t SB_BEAST = 1, SB_MINION = 2, SB_GADGET_TYPE = 201, SB_TURRET = 1, SB_DUD = 2;
constexpr uint32_t SB_SUMMONER = 90;

class SbSummonSources : public SkillbarWidgets {
protected:
    void SetUp() override {
        SkillContent::g_moreContent = [](CContentPackBuilder& pack, uint32_t global) {
            namespace KS = CharClient::CharKennelSchema;
            pack.SetStandardTypeInfo(CharClient::CHAR_KENNEL_SPECIES_CONTENT_TYPE);
            uint32_t beast = 0;
            for (uint32_t id : {SB_BEAST, SB_MINION}) {
                const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                    CharClient::CHAR_KENNEL_SPECIES_CONTENT_TYPE, global, nullptr, 0, id, nullptr, nullptr,
                    KS::SPECIES_BYTES));
                pack.SetU32(record + KS::SPECIES_FLAGS, id == SB_MINION ? 1u << 26 : CharClient::CHAR_KENNEL_SPECIES_LAND);
                if (id == SB_BEAST)
                    beast = record;
            }
            pack.SetStandardTypeInfo(SB_GADGET_TYPE);
            uint32_t turret = 0;
            for (uint32_t id : {SB_TURRET, SB_DUD}) {
                const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                    SB_GADGET_TYPE, global, nullptr, 0, id, nullptr, nullptr, CSdGadget::POWER_SCALE + 4));
                pack.SetU32(record + CSdGadget::POWER_SCALE, std::bit_cast<uint32_t>(id == SB_TURRET ? 2.0f : 0.0f));
                if (id == SB_TURRET)
                    turret = record;
            }
            // A skill that summons a beast and places a turret: one power
            // fact (attribute 1 times 1) each for its user, the beast and
            // the turret, and the beast's once more.
            using namespace ContentSchema;
            const uint32_t skill = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_SKILL, global, nullptr, 0, SB_SUMMONER, nullptr, nullptr, SKILL_RECORD_BYTES));
            const uint32_t block = pack.AddBytes(DESCRIPTION_BYTES);
            const uint32_t facts = pack.AddBytes(4 * FACT_BYTES);
            const uint32_t whose[4][2] = {{0, 0}, {beast, 0}, {0, turret}, {beast, 0}};
            for (uint32_t i = 0; i < 4; ++i) {
                const uint32_t at = facts + i * FACT_BYTES;
                pack.SetU32(at + FACT_DATA_TYPE, 5);
                pack.SetU32(at + FACT_LABEL_TEXT, SkillContent::BOLT_FACT_TEXT);
                pack.SetU32(at + FACT_SORT_KEY, i);
                const uint32_t cells[4][2] = {{SD_CELL_INTEGER, 0}, {SD_CELL_ATTRIBUTE, 1},
                                              {SD_CELL_NUMBER, std::bit_cast<uint32_t>(1.0f)}, {SD_CELL_INTEGER, 1}};
                for (uint32_t c = 0; c < 4; ++c) {
                    pack.SetU32(at + FACT_CELLS + c * FACT_CELL_BYTES, cells[c][0]);
                    pack.SetU32(at + FACT_CELLS + c * FACT_CELL_BYTES + 4, cells[c][1]);
                }
                if (whose[i][0])
                    pack.SetLocalSlot(at + FACT_SPECIES, whose[i][0]);
                if (whose[i][1])
                    pack.SetLocalSlot(at + FACT_GADGET, whose[i][1]);
            }
            pack.SetLocalSlot(block + DESCRIPTION_FACTS, facts);
            pack.SetU32(block + DESCRIPTION_FACT_COUNT, 4);
            pack.SetLocalSlot(skill + SKILL_DESCRIPTION, block);
        };
        SkillbarWidgets::SetUp();
        SkillContent::g_moreContent = nullptr;
    }
    // The Wolf as an owner: attribute 1 at 480, attribute 5 at 77.
    CharClient::CCharacter* Owner() {
        CharClient::CCharacter* wolf = Monster(SB_WOLF);
        EXPECT_NE(wolf, nullptr);
        EXPECT_TRUE(Feed(One(136, SB_WOLF)));  // finalized: it tells its listeners when it goes
        CharClient::CCoreStats* stats = wolf->CreateCoreStats();
        EXPECT_TRUE(stats && stats->SetAttributeValue(1, 480) && stats->SetAttributeValue(5, 77));
        return wolf;
    }
    const void* Find(uint32_t type, uint32_t id) const { return ContentContext()->FindByDataId(type, id); }
};

TEST_F(SbSummonSources, ACreatureReadsTheTableAtItsLevelOrItsOwnersAttributesAndAGadgetItsScaledPower) {
    const void* beast = Find(CharClient::CHAR_KENNEL_SPECIES_CONTENT_TYPE, SB_BEAST);
    const void* minion = Find(CharClient::CHAR_KENNEL_SPECIES_CONTENT_TYPE, SB_MINION);
    ASSERT_TRUE(beast && minion);
    CharClient::CCharacter* owner = Owner();
    const struct {
        const void* species;
        bool owned;
        uint32_t level, wantLevel, want1, want5;
    } cases[] = {
        {beast, true, 0, 0, static_cast<uint32_t>(ConstGetMonsterAttribute(0)), 0},
        {beast, true, 80, 80, static_cast<uint32_t>(ConstGetMonsterAttribute(80)), 0},
        {beast, false, 250, 100, static_cast<uint32_t>(ConstGetMonsterAttribute(100)), 0},  // clamped
        {minion, true, 80, 80, 480, 77},                                                 // its owner's
        {minion, false, 80, 80, static_cast<uint32_t>(ConstGetMonsterAttribute(80)), 0}, // no owner: the table
    };
    for (const auto& c : cases) {
        CSdSourceRef source(new CSdSpecies(c.species, c.owned ? owner : nullptr, c.level));
        EXPECT_EQ(source->GetLevel(), c.wantLevel);
        EXPECT_EQ(source->GetAttribute(1), c.want1) << c.level;
        // The table gives attributes 1 to 4 alike; the owner has no attribute 4.
        EXPECT_EQ(source->GetAttribute(4), c.want5 ? 0u : c.want1) << c.level;
        EXPECT_EQ(source->GetAttribute(5), c.want5) << c.level;
        EXPECT_EQ(source->GetProfession(), CSdSpecies::PROFESSION);
        EXPECT_EQ(source->GetSpeciesDef(), c.species);
    }
    CSdSourceRef turret(new CSdGadget(Find(SB_GADGET_TYPE, SB_TURRET), 300));
    EXPECT_TRUE(turret->IsGadget());
    EXPECT_EQ(turret->GetLevel(), 100u);
    EXPECT_EQ(turret->GetAttribute(1), static_cast<uint32_t>(std::lround(2.0 * ConstGetGadgetPower(100))));
    EXPECT_EQ(turret->GetAttribute(2), 0u);
    // A power scale of 0 still gives attribute 1 as 1.
    CSdSourceRef dud(new CSdGadget(Find(SB_GADGET_TYPE, SB_DUD), 10));
    EXPECT_EQ(dud->GetAttribute(1), 1u);
}

// A fact that names a creature or a gadget gives that one's numbers, at its
// user's level; each is made once for the description and kept.
TEST_F(SbSummonSources, AFactAboutASummonedCreatureOrAPlacedGadgetIsWorkedOutForIt) {
    m_strings.Set(0, 49415, u"%num1%");
    m_strings.Set(0, 47494, u"%str1%: %str2%");
    m_strings.Set(0, SkillContent::BOLT_FACT_TEXT, u"Power");
    ASSERT_TRUE(hero->GetCoreStats() || hero->CreateCoreStats());
    ASSERT_TRUE(hero->GetCoreStats()->SetLevel(40) && hero->GetCoreStats()->SetAttributeValue(1, 321));
    SdRoot* root = CtlInstanceCreateChild<SdRoot>(m_parent, 0, 61, nullptr);
    ASSERT_NE(root, nullptr);
    const auto line = [&](uint32_t i) {
        TArray<char16_t> words;
        CtlTextGetDecodedText(
            FrameGetChild(FrameGetChild(root->m_frameId, SD_ROOT_CHILD_FACT_FIRST + i), SD_FACT_CHILD_TEXT), &words);
        return std::u16string(words.Data(), words.Count() && !words[words.Count() - 1] ? words.Count() - 1
                                                                                        : words.Count());
    };
    // The line's number in thousands.
    const auto number = [](double v) {
        std::string digits = std::to_string(static_cast<uint32_t>(std::lround(v)));
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<size_t>(at), ",");
        digits = "Power: " + digits;
        return std::u16string(digits.begin(), digits.end());
    };
    const void* skill = Find(Content::CONTENT_TYPE_SKILL, SB_SUMMONER);
    ASSERT_NE(skill, nullptr);
    for (int shown = 0; shown < 2; ++shown) {
        root->SetSkill(skill, hero, 0);
        Update();  // the lines' texts decode
        ASSERT_EQ(root->GetFactCount(), 4u);
        EXPECT_EQ(line(0), u"Power: 321");                                    // the user's power
        EXPECT_EQ(line(1), number(ConstGetMonsterAttribute(40)));             // the beast at the user's level
        EXPECT_EQ(line(2), number(2.0 * ConstGetGadgetPower(40)));            // the turret's scaled power
        EXPECT_EQ(line(3), line(1));
        // One beast and one turret, however often they are named or shown.
        EXPECT_EQ(root->GetSourceCacheCount(), 2u) << shown;
    }
    FrameDestroy(root->m_frameId);
}

TEST_F(SbSummonSources, ACreatureWhoseOwnerWentAwayReadsTheTable) {
    const void* minion = Find(CharClient::CHAR_KENNEL_SPECIES_CONTENT_TYPE, SB_MINION);
    auto* species = new CSdSpecies(minion, Owner(), 30);
    CSdSourceRef source(species);
    EXPECT_EQ(source->GetAttribute(1), 480u);
    chartest::Remove(SB_WOLF);
    EXPECT_EQ(species->GetOwner(), nullptr);
    EXPECT_EQ(source->GetAttribute(1), static_cast<uint32_t>(ConstGetMonsterAttribute(30)));
}

}  // namespace
