// The character view: what it answers of its character and the flags its
// notifications keep.
#include <cmath>

#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvUtil.h"
#include "tests/Vara/AgentView/AvFixture.h"
#include "tests/Vara/AgentView/AvGearFakes.h"

using namespace AgentView;

namespace {

class AvCharacterTest : public avtest::AgentViewTest {
protected:
    // Frames enough for the motion to close any gap of these tests.
    void Settle(unsigned frames = 60) {
        for (unsigned i = 0; i < frames; ++i)
            Frame();
    }
};

// The motion carries the model to its agent: a jump too fast to follow
// snaps, the facing turns over frames, the land locale sits the model 3.5
// units lower (larger z is lower), and no agent value that is not finite
// reaches the transform.
TEST_F(AvCharacterTest, TheMotionCarriesTheModelToItsAgent) {
    MakeChar(2, {}, 10, 20, 30);
    CAvCharacter* view = View(2);
    ASSERT_NE(view, nullptr);
    Controller(2)->facing[0] = 0.0f;
    Controller(2)->facing[1] = 1.0f;
    Controller(2)->position[0] = 400.0f;
    Frame();
    EXPECT_LT(view->GetYaw(), 3.14159265f / 2 - 0.01f) << "the facing turns over frames";
    Settle();
    SectionPoint at;
    EXPECT_NEAR(view->GetYaw(), 3.14159265f / 2, 1e-3f);
    view->GetPosition(&at);
    EXPECT_NEAR(at.x, 400.0f, 1e-3f);
    EXPECT_NEAR(at.z, 33.5f, 1e-3f);
    view->GetAttachPosition(&at);
    EXPECT_FLOAT_EQ(at.z, 30.0f - 132.0f);
    Controller(2)->facing[0] = NAN;
    Controller(2)->position[1] = INFINITY;
    Controller(2)->velocity[2] = NAN;
    Settle(5);
    Matrix43 transform;
    view->GetTransform(&transform, 1.0f);
    for (const auto& row : transform.m)
        for (float value : row)
            EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(transform.m[1][3], 20.0f, 1e-3f);
}

// The model's transform is the motion's: its first column the facing, its
// translation the motion's model position, scaled by the character.
TEST_F(AvCharacterTest, TheModelTransformIsTheMotions) {
    AvCharFacts facts;
    facts.scale = 2.0f;
    MakeChar(2, facts, 10, 20, 30);
    CAvCharacter* view = View(2);
    auto* model = static_cast<avtest::FakeModel*>(view->GetModelComponent().GetShownModel());
    ASSERT_NE(model, nullptr);
    Controller(2)->position[0] = 550.0f;
    Controller(2)->facing[0] = 0.0f;
    Controller(2)->facing[1] = -1.0f;
    Settle();
    const Matrix43& m = model->transform;
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-3f);
    EXPECT_NEAR(m.m[1][0], -2.0f, 1e-3f);
    EXPECT_NEAR(m.m[2][0], 0.0f, 1e-3f);
    EXPECT_NEAR(m.m[0][3], 550.0f, 1e-3f);
    EXPECT_NEAR(m.m[1][3], 20.0f, 1e-3f);
    EXPECT_NEAR(m.m[2][3], 33.5f, 1e-3f);
    SectionPoint at;
    view->GetMotionPosition(&at);
    EXPECT_EQ(at.x, m.m[0][3]);
}

// The view owns its effects, equipment and sound: what the character's
// client reports (items, the weapon set, the drawn state, buffs, hits)
// reaches them, and the view's frame runs them.
TEST_F(AvCharacterTest, EquipmentBuffsAndHitsReachTheViewsOwnComponents) {
    avtest::RecordingEffects fx;
    MakeChar(2);
    CAvCharacter* view = View(2);
    ASSERT_NE(view, nullptr);
    CAvCharGear& gear = view->GetGear();

    AvItemDef swordDef;
    swordDef.id = 9;
    swordDef.itemType = AV_ITEM_TYPE_WEAPON;
    swordDef.weaponType = 5;
    swordDef.modelFile = u"sword.mdl";
    AvItem sword;
    sword.def = &swordDef;
    view->OnEquipmentChanged(27, &sword);
    view->OnWeaponSlotsChanged(27, AV_EQUIP_SLOTS);
    view->OnWeaponsDrawnChanged(true);
    view->OnEquipmentChanged(AV_EQUIP_SLOTS, &sword);  // past the slots: ignored
    Frame();
    EXPECT_EQ(gear.GetMainHandWeapon(), &swordDef);
    bool linked = false;
    for (uint32_t s = 0; s < AV_EQUIP_SOCKETS; ++s)
        linked |= gear.Equipment().GetSocket(s).linkedEquipment != nullptr;
    EXPECT_TRUE(linked) << "the drawn sword sits in a socket of the view's model";

    const AvAttachEntry entries[1] = {{fx.Def("{00000000-0000-0000-0000-000000000040}"), 1, Token64{"chest"}, 0, 0}};
    AvCharSkillDef buff;
    buff.id = 40;
    buff.hasBuff = true;
    buff.entries = entries;
    buff.entryCount = 1;
    gear.Facts().skills = {&buff};
    view->OnBuffAdded({40, 7});
    view->OnBuffAdded({40, 8});
    Frame();
    EXPECT_EQ(gear.Effects().GetBuffEffectCount(), 1u) << "two stacks share one effect";
    view->OnBuffRemoved({40, 8});
    EXPECT_EQ(gear.Effects().GetBuffEffectCount(), 1u);
    view->OnBuffRemoved({40, 7});
    EXPECT_EQ(gear.Effects().GetBuffEffectCount(), 0u);
    EXPECT_TRUE(gear.Facts().buffs.empty());

    // A hit from nobody known, of a damage type past the table: no impact
    // effect and nothing else amiss.
    const size_t before = fx.alive.size();
    view->OnHit(50.0f, 5.0f, nullptr, 0, 200, 0);
    Frame();
    EXPECT_EQ(fx.alive.size(), before);
}

TEST_F(AvCharacterTest, OnlyTypeTwoAndThreeStunsMarkTheView) {
    MakeChar(2);
    CAvCharacter* view = View(2);
    for (uint32_t type : {1u, 2u, 3u, 4u}) {
        view->OnStun(type);
        EXPECT_EQ((view->GetCharFlags() & AVCHAR_FLAG_STUNNED) != 0, type == 2 || type == 3) << type;
        view->OnStunEnd(type);
        EXPECT_EQ(view->GetCharFlags() & AVCHAR_FLAG_STUNNED, 0u) << type;
    }
    view->OnPresentationFlag(false);
    EXPECT_TRUE(view->GetCharFlags() & AVCHAR_FLAG_PRESENTATION_OFF);
    view->OnPresentationFlag(true);
    EXPECT_FALSE(view->GetCharFlags() & AVCHAR_FLAG_PRESENTATION_OFF);
}

TEST_F(AvCharacterTest, AChangedControlledCharacterTakesTheFocus) {
    MakeChar(2);
    MakeChar(3);
    context->OnControlledCharacterChanged(AvCharSourceOf(AgentGet(3)));
    EXPECT_EQ(context->GetFocusView(), View(3));
    EXPECT_EQ(context->GetControlledCharacterView(), View(3));
    context->OnControlledCharacterChanged(nullptr);
    EXPECT_EQ(context->GetControlledCharacterView(), nullptr);
    EXPECT_EQ(context->GetFocusView(), View(3));
}

// The views' weapons come from equipment models that outlive them.
class AvCharacterWeaponTest : public AvCharacterTest {
protected:
    void SetUp() override {
        AvCharacterTest::SetUp();
        AvSetEquipModels(&equipModels);
    }
    void TearDown() override {
        AvCharacterTest::TearDown();
        AvSetEquipModels(nullptr);
    }
    avtest::FakeEquipModels equipModels;
};

TEST_F(AvCharacterWeaponTest, WeaponTrailsPlayOnTheWeaponInTheHandAndOnTheBodyWithoutOne) {
    avtest::RecordingEffects fx;
    MakeChar(4);
    CAvCharacter* view = View(4);
    ASSERT_NE(view, nullptr);
    const AvAttachEntry entries[2] = {{fx.Def("{00000000-0000-0000-0000-000000000051}"), 0, {}, 0, 14},
                                      {fx.Def("{00000000-0000-0000-0000-000000000052}"), 0, {}, 0, 16}};
    AvCharSkillDef swing;
    swing.entries = entries;
    swing.entryCount = 2;
    AvItemDef swordDef = avtest::WeaponDef(9, 5, u"sword.mdl");
    AvItem sword{&swordDef};
    view->OnEquipmentChanged(27, &sword);
    view->OnWeaponSlotsChanged(27, AV_EQUIP_SLOTS);
    view->OnWeaponsDrawnChanged(true);
    Frame();
    avtest::FakeEquipModel* swordModel = equipModels.Find(u"sword.mdl");
    ASSERT_NE(swordModel, nullptr);
    CAvCharEffect& effects = view->GetGear().Effects();
    effects.StartStreaks(&swing, 0, 0, nullptr);  // the skill's own trails
    EXPECT_EQ(fx.playedOn[effects.GetStreak(0, 0)], &swordModel->viewModel);
    EXPECT_NE(fx.playedOn[effects.GetStreak(1, 0)], &swordModel->viewModel) << "nothing in the off hand";
    EXPECT_NE(fx.playedOn[effects.GetStreak(1, 0)], nullptr);
}

TEST_F(AvCharacterTest, AnItemEquippedUnderTheOutlineIsOutlinedWithTheNextUpdate) {
    hooks.outlines = true;
    hooks.hovered = 6;
    MakeChar(6);
    CAvCharacter* view = View(6);
    ASSERT_NE(view, nullptr);
    Frame();
    ASSERT_TRUE(view->GetSelection().IsApplied());
    AvItemDef helmDef;
    helmDef.id = 4;
    AvItem helm{&helmDef};
    view->OnEquipmentChanged(3, &helm);
    EXPECT_FALSE(view->GetSelection().IsApplied()) << "the outline is laid again over the new models";
    Frame();
    EXPECT_TRUE(view->GetSelection().IsApplied());
}

}  // namespace
