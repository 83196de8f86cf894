/*
 * Checks how item and missile views behave against scripted records, without a real map, renderer
 * or effect system. A fake record supplies the ids, positions and files a view reads, and stores
 * what the view hands back: its notify pointer, an emblem model or a launch point. A test changes
 * a record's fields or calls its notify pointer, advances a frame where needed, then reads the
 * result from the fake models and recorded effects. Item views belong to the test, which deletes
 * them; missile views are filed in a shared manager and must be destroyed before the records they
 * point to.
 */
#include <cmath>

#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/AgentView/AvItem.h"
#include "Vara/AgentView/AvMissile.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/AgentView/AvFixture.h"
#include "tests/Vara/AgentView/AvGadgetFakes.h"
#include "tests/Vara/AgentView/AvGearFakes.h"
#include "Engine/Map/MapMorphRegion.h"

namespace {

using namespace AgentView;
using avfake::Model;

// Serves as both input and recorder: tests change the public fields between calls to steer the
// view, call through notify to send it events, and read emblemModel and notify to see what it did.
class FakeItem final : public IAvItemSource {
public:
    explicit FakeItem(uint32_t id) : id(id) {}
    uint32_t GetAgentId() override { return id; }
    const char16_t* GetName() override { return u"Sword"; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    void GetEulerAngles(float out[3]) override { out[0] = out[1] = 0, out[2] = yaw; }
    float GetHeight() override { return 30.0f; }
    const char16_t* GetModelFile() override { return file; }
    bool WantsWorldEffect() override { return worldEffect; }
    void ApplyEmblemWhenLoaded(const Guid&, IAvModel* model) override { emblemModel = model; }
    void RegisterNotify(IAvItemNotify* n) override { notify = n; }
    // Clears the pointer only for the view that is registered now, so a late call from an earlier
    // view cannot drop a newer registration.
    void UnregisterNotify(IAvItemNotify* n) override {
        if (notify == n)
            notify = nullptr;
    }
    uint32_t id;
    // The agent stands at z 0, which makes the ground heights in the slope test distances from the
    // item as well.
    SectionPoint position{10, 20, 0, 0};
    float yaw = 0;
    const char16_t* file = u"item.mdl";
    bool worldEffect = false;
    IAvModel* emblemModel = nullptr;
    IAvItemNotify* notify = nullptr;
};

class AvItemTest : public avfake::ViewTest {
protected:
    // GetModel hands out a counted reference, and this drops it at once. The returned pointer is
    // therefore borrowed and lasts only while something else, normally the view, holds the model.
    // The cast relies on every model here coming from the fake maker.
    Model* ModelOf(CAvItem* view) {
        IAvModel* model = view->GetModel();
        if (model)
            model->Release();
        return static_cast<Model*>(model);
    }
    // The model's up vector (negated third column; z grows downward).
    static Coord3f Up(const Matrix43& m) { return {-m.m[0][2], -m.m[1][2], -m.m[2][2]}; }
};

TEST_F(AvItemTest, AnItemTiltsToTheSlopeOrStandsUprightWithoutGroundWithinReach) {
    // About 0.7071, so the normal {s, 0, -s} has length 1 and describes a 45 degree slope. Its
    // negative z points up.
    const float s = std::sqrt(0.5f);
    ground.plane = true;
    ground.normal = {s, 0, -s};
    // With the item at z 0, ground 30 away counts and ground 37 away does not, in both directions.
    // The limit lies somewhere between the two, above as well as below the item.
    struct Case {
        float groundZ;
        bool tilted;
    } cases[] = {{30.0f, true}, {-30.0f, true}, {37.0f, false}, {-37.0f, false}};
    uint32_t id = 100;
    for (const Case& c : cases) {
        ground.z = c.groundZ;
        // Each round takes a fresh id, 101 to 104.
        FakeItem item(++id);
        CAvItem* view = AvItemCreate(&item);
        Model* model = ModelOf(view);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(maker.lastFlags, AVITEM_MODEL_LOAD_FLAGS);
        const Coord3f up = Up(model->transform);
        // On the slope the model's up vector equals the ground normal, so its x is s. The fourth
        // column holds the translation, so m[2][3] is the height at which the model was placed.
        if (c.tilted) {
            EXPECT_NEAR(up.x, s, 1e-5f) << c.groundZ;
            EXPECT_FLOAT_EQ(model->transform.m[2][3], c.groundZ) << "placed at the hit point";
        } else {
            // Out of reach of the ground, up is plain {0, 0, -1} and the model stays at the
            // agent's own z of 0 instead of moving to the plane.
            EXPECT_NEAR(up.z, -1.0f, 1e-5f) << c.groundZ;
            EXPECT_FLOAT_EQ(model->transform.m[2][3], 0.0f);
        }
        EXPECT_EQ(model->Last(0)->play.token, AVITEM_ANIM_IDLE);
        MemDelete(view);
    }
}

// An item whose angles give no valid matrix is said once while it stays
// so, and again only after a valid one came.
TEST_F(AvItemTest, AnInvalidMatrixIsLoggedOnceWhileItStaysInvalid) {
    FakeItem item(90);
    // Created while the yaw is still 0 and before the capture starts, so nothing from creation
    // enters the counts below.
    CAvItem* view = AvItemCreate(&item);
    CLogCapture log;
    Matrix43 m;
    item.yaw = NAN;
    for (int frame = 0; frame < 5; ++frame)
        view->GetTransform(&m, 1.0f);
    // Five bad calls give one message. Take also empties the capture, which is why the later
    // checks count from zero.
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
    item.yaw = 0;
    // One valid matrix rearms the message without logging anything itself.
    view->GetTransform(&m, 1.0f);
    EXPECT_TRUE(CLogCapture::Take().empty());
    // Going bad a second time is reported again, and the second of these two calls stays silent
    // like the repeats above.
    item.yaw = NAN;
    view->GetTransform(&m, 1.0f);
    view->GetTransform(&m, 1.0f);
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
    MemDelete(view);
}

TEST_F(AvItemTest, AnItemWithoutAModelFileHasNoModelAndItsAttachPointIsItsHeightUp) {
    FakeItem item(120);
    item.file = nullptr;
    CAvItem* view = AvItemCreate(&item);
    EXPECT_EQ(view->GetModel(), nullptr);
    // Advancing and receiving an emblem must both cope with a missing model. The record's
    // emblemModel starts null, so the check below shows that no model was passed to it.
    view->Advance(0.1f, nullptr);
    item.notify->OnItemEmblem(Guid{});
    EXPECT_EQ(item.emblemModel, nullptr);
    SectionPoint attach;
    view->GetAttachPosition(&attach);
    // z grows downward, so 30 up from z 0 is -30.
    EXPECT_FLOAT_EQ(attach.z, -30.0f);
    // The lack of a model does not keep the view from being filed under its agent id.
    EXPECT_EQ(AgentViewContextGet()->GetManager().GetById(120), view);
    MemDelete(view);
}

// Item records name their agent ids: one that no agent can have, or one
// that has a view already, gets no view, and the manager's table does not
// grow to it.
TEST_F(AvItemTest, AnIdNoAgentCanHaveOrOneAlreadyFiledGetsNoView) {
    CAvManager& manager = AgentViewContextGet()->GetManager();
    // Taken before the two refused ids, so the comparison below would show a table that had grown
    // to reach either of them.
    const unsigned before = manager.GetCount();
    FakeItem far(0xFFFFFFF0u);
    EXPECT_EQ(AvItemCreate(&far), nullptr);
    // The first value past the valid range, to catch an off-by-one in the bounds check that the
    // huge id above would not reveal.
    FakeItem justPast(AGENT_ID_COUNT);
    EXPECT_EQ(AvItemCreate(&justPast), nullptr);
    EXPECT_EQ(manager.GetCount(), before);
    // Two records claim one id. The first view keeps it and the second create returns null, unlike
    // missiles, where the newer view replaces the older.
    FakeItem first(130), again(130);
    CAvItem* view = AvItemCreate(&first);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(AvItemCreate(&again), nullptr);
    EXPECT_EQ(manager.GetById(130), view);
    // Deleting the view also takes it out of the manager's table, which frees the id.
    MemDelete(view);
    EXPECT_EQ(manager.GetById(130), nullptr);
}

TEST_F(AvItemTest, AnItemIsOutlinedWhileHoveredAndOnlyWithItsModel) {
    avtest::FakeHooks hooks;
    hooks.outlines = true;
    hooks.hovered = 121;
    AvSetHooks(&hooks);
    FakeItem item(121);
    CAvItem* view = AvItemCreate(&item);
    Model* model = ModelOf(view);
    ASSERT_NE(model, nullptr);
    // Hover is read again on each advance: the outline flag appears while the hook reports id 121
    // and is gone one advance after it reports 0.
    AgentViewContextGet()->GetManager().Advance(0.1f);
    EXPECT_EQ(model->renderFlags, AV_RENDER_FLAG_OUTLINE_SEE_THROUGH);
    hooks.hovered = 0;
    AgentViewContextGet()->GetManager().Advance(0.1f);
    EXPECT_EQ(model->renderFlags, 0u);
    MemDelete(view);

    FakeItem bare(122);
    bare.file = nullptr;
    // This agent is hovered too, so the missing model is what keeps the selection from being
    // applied.
    hooks.hovered = 122;
    CAvItem* none = AvItemCreate(&bare);
    none->Advance(0.1f, nullptr);
    EXPECT_FALSE(none->GetSelection().IsApplied());
    MemDelete(none);
    // The hooks live on this test's stack, so the global pointer is cleared before they go out of
    // scope.
    AvSetHooks(nullptr);
}

TEST_F(AvItemTest, TheWorldEffectStartsWhenAskedAndStopsWithTheView) {
    // Maps the effect's guid to definition 33, the number under which the recorder lists it below.
    effects.guids.push_back({AVITEM_WORLD_EFFECT, 33});
    FakeItem item(121);
    item.worldEffect = true;
    CAvItem* view = AvItemCreate(&item);
    ASSERT_EQ(effects.OfDef(33).size(), 1u);
    // The effect is started with a duration of -1 and placed once during creation. It is the
    // deletion of the view that stops it.
    EXPECT_EQ(effects.OfDef(33)[0]->durationMs, -1);
    EXPECT_EQ(effects.OfDef(33)[0]->transforms, 1);
    // With a model present, the emblem event makes the view hand that model to the record, the
    // counterpart of the test without a model file.
    item.notify->OnItemEmblem(Guid{});
    EXPECT_EQ(item.emblemModel, view->GetModel());
    view->GetModel()->Release();
    MemDelete(view);
    // The recorder keeps entries of stopped effects, so the same lookup still finds this one and
    // can read its alive flag.
    EXPECT_FALSE(effects.OfDef(33)[0]->alive);
    EXPECT_EQ(item.notify, nullptr);
}

// ---- Missiles ----

class FakeMissile final : public IAvMissileSource {
public:
    // Position, velocity, direction and step are independent fields. Changing one does not update
    // the others, so a test must set each value it wants the view to see.
    FakeMissile(uint32_t id, const AvSkillDef* skill, uint32_t source) : id(id), skill(skill), source(source) {}
    uint32_t GetMissileId() override { return id; }
    const AvSkillDef* GetSkill() override { return skill; }
    uint32_t GetSourceAgentId() override { return source; }
    const AvWeaponSkin* GetWeapon() override { return weapon; }
    bool HasExplicitStart() override { return explicitStart; }
    uint64_t GetLaunchToken() override { return launchToken; }
    void GetPosition(SectionPoint* out) override { *out = position; }
    // Straight-line motion: from x 0 at the default velocity of 100, a dt of 0.1 gives x 10.
    void GetPositionAhead(float dt, SectionPoint* out) override {
        *out = {position.x + velocity.x * dt, position.y + velocity.y * dt, position.z + velocity.z * dt, 0};
    }
    Coord3f GetVelocity() override { return velocity; }
    Coord3f GetDirection() override { return direction; }
    Coord3f GetStep() override { return step; }
    // The counter tells a launch point that was never set from one set to zero, which start alone
    // could not show.
    void SetStartPosition(const SectionPoint& p) override {
        start = p;
        ++starts;
    }
    void RegisterNotify(IAvMissileNotify* n) override { notify = n; }
    void UnregisterNotify(IAvMissileNotify* n) override {
        if (notify == n)
            notify = nullptr;
    }
    uint32_t id;
    const AvSkillDef* skill;
    uint32_t source;
    const AvWeaponSkin* weapon = nullptr;
    bool explicitStart = false;
    uint64_t launchToken = 0;
    SectionPoint position{0, 0, 0, 0};
    Coord3f velocity{100, 0, 0};
    Coord3f direction{1, 0, 0};
    // Points 20 units downward, since z grows that way. The impact test relies on this length.
    Coord3f step{0, 0, 20};
    SectionPoint start{};
    int starts = 0;
    IAvMissileNotify* notify = nullptr;
};

class AvMissileTest : public avfake::ViewTest {
protected:
    // Views go first, while the base fixture is still set up and the records in missiles still
    // exist. Each view can then unregister from its record, as the members are destroyed only
    // after TearDown.
    void TearDown() override {
        AvMissileManager().DestroyAll();
        avfake::ViewTest::TearDown();
    }
    // Records outlive their views.
    FakeMissile& Missile(uint32_t id, const AvSkillDef* skill, uint32_t source) {
        // Each record has its own allocation, so the returned reference and the pointer held by a
        // view stay valid when the vector grows.
        missiles.push_back(std::make_unique<FakeMissile>(id, skill, source));
        return *missiles.back();
    }
    std::vector<std::unique_ptr<FakeMissile>> missiles;
    // The kind field decides the use: 41 flies with the missile and 42 plays on impact. Tests
    // recognise the effects by these numbers.
    const AvSkillEffectEntry entries[2] = {{41, 0, 0, 0, AVMISSILE_EFFECT_KIND_PROJECTILE},
                                           {42, 0, 0, 0, AVMISSILE_EFFECT_KIND_IMPACT}};
    const AvSkillDef skill{.id = 5, .name = u"Arrow", .entries = entries, .entryCount = 2, .launchToken = 0x99};
};

TEST_F(AvMissileTest, TheProjectileFollowsTheMissileAndStaysPutWhenItDoesNotMove) {
    FakeMissile& missile = Missile(3, &skill, 0);
    CAvMissile* view = AvMissileCreate(&missile);
    // Just the projectile is started at creation; the impact entry waits for its event.
    ASSERT_EQ(view->GetEffectCount(), 1u);
    avfake::EffectRecord& projectile = effects.At(view->GetEffect(0));
    EXPECT_EQ(projectile.def, 41u);
    EXPECT_EQ(projectile.createFlags, 1u) << "mode 1 for a source that is not the player";
    EXPECT_EQ(missile.starts, 0) << "no source: no launch point";

    // Position and velocity disagree on purpose. At 1500 for 0.1 seconds the missile would cover
    // 150, but the effect and the end of the morph are expected at 50, so both follow the reported
    // position.
    missile.position = {50, 0, 0, 0};
    missile.velocity = {1500, 0, 0};
    AgentViewContextGet()->Advance(0.1f);
    EXPECT_EQ(projectile.transforms, 1);
    EXPECT_FLOAT_EQ(projectile.frame.m[0][3], 50.0f);
    // The ground cover parts along the last step, as strongly as it flies.
    const MorphSource* morph = view->GetMorphSource();
    EXPECT_FLOAT_EQ(morph->p0.x, 0.0f);
    EXPECT_FLOAT_EQ(morph->p1.x, 50.0f);
    EXPECT_FLOAT_EQ(morph->radius, AVMISSILE_MORPH_RADIUS);
    EXPECT_FLOAT_EQ(morph->strength, 5.0f);
    // The position stays at 50, so this frame's step is zero. The start of the morph catches up to
    // 50 and its strength falls to 0, while the projectile keeps its earlier transform and with it
    // its heading.
    missile.velocity = {0, 0, 0};
    AgentViewContextGet()->Advance(0.1f);
    EXPECT_EQ(projectile.transforms, 1) << "a zero step keeps the effects";
    EXPECT_EQ(morph->strength, 0.0f);
    EXPECT_FLOAT_EQ(morph->p0.x, 50.0f);
}

TEST_F(AvMissileTest, ASkillWithoutAProjectileShowsNoneAndTheWeaponsEffectsComeFirst) {
    // A skill without effect entries still gets a view; it simply has no effects.
    const AvSkillDef bare{.id = 6, .name = u"Bare"};
    FakeMissile& plain = Missile(4, &bare, 0);
    EXPECT_EQ(AvMissileCreate(&plain)->GetEffectCount(), 0u);

    const AvSkillEffectEntry weaponEntries[] = {{77, 0, 0, 0, AVMISSILE_EFFECT_KIND_PROJECTILE}};
    const AvWeaponSkin skin{18, weaponEntries, 1};
    FakeMissile& armed = Missile(5, &skill, 0);
    armed.weapon = &skin;
    CAvMissile* view = AvMissileCreate(&armed);
    EXPECT_EQ(effects.At(view->GetEffect(0)).def, 77u);
    // This flag makes the skill's own entries win, so 41 flies although the same weapon skin is
    // set.
    const AvSkillDef own{.id = 7, .flags = AV_SKILL_FLAG_OWN_EFFECTS, .entries = entries, .entryCount = 2};
    FakeMissile& kept = Missile(6, &own, 0);
    kept.weapon = &skin;
    EXPECT_EQ(effects.At(AvMissileCreate(&kept)->GetEffect(0)).def, 41u);

    // In another game mode a source without a character view fires the
    // skill's own missile unless the player asks for weapon effects.
    avtest::FakeHooks hooks;
    // The mode is consulted when a missile is created, so the two missiles below differ only in
    // the hook set before each.
    hooks.otherMode = true;
    AvSetHooks(&hooks);
    FakeMissile& plainLook = Missile(15, &skill, 0);
    plainLook.weapon = &skin;
    EXPECT_EQ(effects.At(AvMissileCreate(&plainLook)->GetEffect(0)).def, 41u);
    hooks.weaponEffectsInOtherModes = true;
    FakeMissile& skinned = Missile(16, &skill, 0);
    skinned.weapon = &skin;
    EXPECT_EQ(effects.At(AvMissileCreate(&skinned)->GetEffect(0)).def, 77u);
    AvSetHooks(nullptr);
}

TEST_F(AvMissileTest, AGadgetSourceLaunchesFromItsModelPointAndAnExplicitStartIsKept) {
    avfake::Gadget gadget(70, 7);
    CAvGadget* gadgetView = AvGadgetCreate(&gadget);
    IAvModel* model = gadgetView->GetModel();
    // The launch point is looked up inside AvMissileCreate, so it has to be on the model before
    // the missile is made.
    static_cast<Model*>(model)->points[AVMISSILE_GADGET_LAUNCH_TOKEN] = {1, 2, -3};
    model->Release();

    FakeMissile& launched = Missile(7, &skill, 70);
    AvMissileCreate(&launched);
    ASSERT_EQ(launched.starts, 1);
    EXPECT_EQ(launched.start.x, 1.0f);
    EXPECT_EQ(launched.start.z, -3.0f);

    FakeMissile& explicitStart = Missile(8, &skill, 70);
    // Same gadget and skill as above, but a record that already has its own start is left alone.
    explicitStart.explicitStart = true;
    AvMissileCreate(&explicitStart);
    EXPECT_EQ(explicitStart.starts, 0);
    // Missiles go before the gadget view they were launched from, and both go before the gadget
    // record leaves scope.
    AvMissileManager().DestroyAll();
    MemDelete(gadgetView);
}

TEST_F(AvMissileTest, AFiledMissileIdReplacesTheOldViewAndARecordWithoutASkillGetsNone) {
    FakeMissile& first = Missile(9, &skill, 0);
    FakeMissile& second = Missile(9, &skill, 0);
    CAvMissile* a = AvMissileCreate(&first);
    // The handle is copied now because creating the second view destroys the first, after which it
    // can no longer be asked.
    const AvEffect firstEffect = a->GetEffect(0);
    CAvMissile* b = AvMissileCreate(&second);
    EXPECT_EQ(AvMissileManager().Get(9), b);
    EXPECT_EQ(AvMissileManager().GetCount(), 1u);
    EXPECT_FALSE(effects.At(firstEffect).alive) << "the old view's effects went with it";
    EXPECT_EQ(first.notify, nullptr);

    FakeMissile& noSkill = Missile(10, nullptr, 0);
    // Without a skill there is no view, and the count stays at 1.
    EXPECT_EQ(AvMissileCreate(&noSkill), nullptr);
    EXPECT_EQ(AvMissileManager().GetCount(), 1u);

    // Any 32-bit id is filed under itself: the largest ones too, and ids
    // far apart cost no room between them.
    FakeMissile& last = Missile(0xFFFFFFFFu, &skill, 0);
    FakeMissile& zero = Missile(0, &skill, 0);
    CAvMissile* lastView = AvMissileCreate(&last);
    CAvMissile* zeroView = AvMissileCreate(&zero);
    ASSERT_NE(lastView, nullptr);
    EXPECT_EQ(AvMissileManager().Get(0xFFFFFFFFu), lastView);
    EXPECT_EQ(AvMissileManager().Get(0), zeroView);
    EXPECT_EQ(AvMissileManager().Get(0xFFFFFFFEu), nullptr);
    // Missile 9 from above plus the two extremes makes 3.
    EXPECT_EQ(AvMissileManager().GetCount(), 3u);
    AvMissileDestroy(lastView);
    EXPECT_EQ(AvMissileManager().Get(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(last.notify, nullptr);
    EXPECT_EQ(AvMissileManager().GetCount(), 2u);
}

TEST_F(AvMissileTest, AnEffectEndStopsTheEffectsPlayedUnderItsNumberAndNeverTheProjectile) {
    FakeMissile& missile = Missile(15, &skill, 0);
    CAvMissile* view = AvMissileCreate(&missile);
    // As used in these tests, the arguments are the effect definition, the number it plays under,
    // the other missile's id, the other agent's id and the connection token.
    missile.notify->OnPlayEffect(70, 4, 0, 0, 0);
    missile.notify->OnPlayEffect(71, 5, 0, 0, 0);
    missile.notify->OnEndEffect(4);
    // Number 0 must not reach the projectile, which no play event started.
    missile.notify->OnEndEffect(0);
    // An ended effect keeps its place in the list, so the indexes of the others do not shift:
    // projectile 0, effect 70 at 1 and effect 71 at 2.
    ASSERT_EQ(view->GetEffectCount(), 3u);
    EXPECT_TRUE(effects.At(view->GetEffect(0)).alive) << "the projectile";
    EXPECT_FALSE(effects.At(view->GetEffect(1)).alive);
    EXPECT_TRUE(effects.At(view->GetEffect(2)).alive);
}

TEST_F(AvMissileTest, AnImpactPlaysWhereTheStepMeetsTheGroundAndBeamsNeedASecondModel) {
    FakeMissile& missile = Missile(11, &skill, 0);
    // With the default step of 20 the path runs from z -5 to 15. The plane placed at z 2 below
    // lies within it, so the impact is expected at exactly 2.
    missile.position = {0, 0, -5, 0};
    CAvMissile* view = AvMissileCreate(&missile);
    missile.notify->OnImpact();
    EXPECT_TRUE(effects.OfDef(42).empty()) << "no ground within the step";
    ground.plane = true;
    ground.z = 2.0f;
    missile.notify->OnImpact();
    ASSERT_EQ(effects.OfDef(42).size(), 1u);
    EXPECT_FLOAT_EQ(effects.OfDef(42)[0]->frame.m[2][3], 2.0f);

    missile.notify->OnPlayEffect(50, 0, 0, 0, 0);
    missile.notify->OnPlayEffect(51, 0, 0, 999, 0);
    EXPECT_EQ(effects.OfDef(50).size(), 1u);
    EXPECT_TRUE(effects.OfDef(51).empty()) << "another agent without a model";
    // The projectile and effect 50. The impact effect plays at a place on the ground and does not
    // join the list that moves with the missile.
    EXPECT_EQ(view->GetEffectCount(), 2u);
    EXPECT_FALSE(view->IsEffectFixed(1));
}

TEST_F(AvMissileTest, ABeamToAnotherMissileJoinsTheirProjectilesAndStaysOutOfTheFlight) {
    FakeMissile& from = Missile(13, &skill, 0);
    FakeMissile& to = Missile(14, &skill, 0);
    CAvMissile* fromView = AvMissileCreate(&from);
    CAvMissile* toView = AvMissileCreate(&to);
    Model arrow, bolt;
    from.notify->OnPlayEffect(60, 0, 14, 0, 0x77);
    EXPECT_TRUE(effects.OfDef(60).empty()) << "the first projectile shows no model yet";
    // Setting ownModel on the recorded effect stands for its model having appeared. A beam needs
    // this at both ends, so the next attempt still fails until the other projectile has one too.
    effects.At(fromView->GetEffect(0)).ownModel = &arrow;
    from.notify->OnPlayEffect(61, 0, 14, 0, 0x77);
    EXPECT_TRUE(effects.OfDef(61).empty()) << "nor does the other missile's";
    effects.At(toView->GetEffect(0)).ownModel = &bolt;
    // Now both ends have a model. The number 3 must arrive as the beam's param and 0x77 as its
    // connection token.
    from.notify->OnPlayEffect(62, 3, 14, 0, 0x77);
    ASSERT_EQ(effects.OfDef(62).size(), 1u);
    const avfake::EffectRecord& beam = *effects.OfDef(62)[0];
    EXPECT_EQ(beam.connectFrom, &arrow);
    EXPECT_EQ(beam.connectTo, &bolt);
    EXPECT_EQ(beam.connectToken, 0x77u);
    EXPECT_EQ(beam.param, 3u);
    ASSERT_EQ(fromView->GetEffectCount(), 2u);
    // A fixed effect is skipped when the view moves its effects. That is why the advance below
    // gives the projectile a transform and the beam none.
    EXPECT_TRUE(fromView->IsEffectFixed(1));
    from.position = {30, 0, 0, 0};
    AgentViewContextGet()->Advance(0.1f);
    EXPECT_EQ(effects.OfDef(62)[0]->transforms, 0) << "the beam keeps its own placement";
    EXPECT_EQ(effects.At(fromView->GetEffect(0)).transforms, 1);
    from.notify->OnPlayEffect(63, 0, 99, 0, 0);
    EXPECT_TRUE(effects.OfDef(63).empty()) << "a missile that is not filed";
}

class AvMissileCharTest : public avtest::AgentViewTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and the fakes are then installed on top of it, so they
        // are in place before a test makes a character.
        avtest::AgentViewTest::SetUp();
        AvSetEffects(&effects);
        AvSetEquipModels(&equipModels);
    }
    void TearDown() override {
        // The base fixture is torn down while the fakes are still installed, so whatever it
        // destroys can still reach them.
        avtest::AgentViewTest::TearDown();
        AvSetEquipModels(nullptr);
        AvSetEffects(nullptr);
    }
    avfake::RecordingEffects effects;
    // Outlives the views, whose weapons it made.
    avtest::FakeEquipModels equipModels;
};

TEST_F(AvMissileCharTest, ACharacterWithoutTheLaunchPointLaunchesFromHalfItsHeightUp) {
    MakeChar(5, {}, 10, 20, 0);
    // A frame has to run before the character's view is looked up and can serve as a launch
    // source.
    Frame();
    ASSERT_NE(View(5), nullptr);
    const AvSkillDef skill{.id = 5, .name = u"Arrow", .launchToken = 0x99};
    FakeMissile missile(12, &skill, 5);
    AvMissileCreate(&missile);
    ASSERT_EQ(missile.starts, 1);
    EXPECT_FLOAT_EQ(missile.start.x, 10.0f);
    // z grows downward: half of 132 up from the model, which stands 3.5
    // below its agent on land.
    EXPECT_FLOAT_EQ(missile.start.z, 3.5f - 66.0f);

    // A character shown as itself keeps its weapon's missiles in another mode.
    hooks.otherMode = true;
    // The same mode as in the test with source 0, where the skill's 41 flew. Here agent 5 has a
    // character view, so the weapon's 77 is expected without asking for weapon effects.
    const AvSkillEffectEntry weaponEntries[] = {{77, 0, 0, 0, AVMISSILE_EFFECT_KIND_PROJECTILE}};
    const AvWeaponSkin skin{18, weaponEntries, 1};
    FakeMissile armed(13, &skill, 5);
    armed.weapon = &skin;
    CAvMissile* view = AvMissileCreate(&armed);
    ASSERT_EQ(view->GetEffectCount(), 1u);
    EXPECT_EQ(effects.At(view->GetEffect(0)).def, 77u);
    // The records here are locals, not held by the fixture, so their views must be gone before the
    // function ends.
    AvMissileManager().DestroyAll();
}

TEST_F(AvMissileCharTest, HandLaunchesLeaveFromThePointOnTheWeaponInThatHand) {
    MakeChar(6, {}, 10, 20, 0);
    Frame();
    CAvCharacter* view = View(6);
    ASSERT_NE(view, nullptr);
    AvItemDef bowDef = avtest::WeaponDef(9, 4, u"bow.mdl");
    bowDef.name = u"Longbow";
    AvItem bow{&bowDef};
    view->OnEquipmentChanged(27, &bow);
    // Makes slot 27 the main hand's weapon. AV_EQUIP_SLOTS leaves the off hand without one, which
    // the off-hand case below depends on.
    view->OnWeaponSlotsChanged(27, AV_EQUIP_SLOTS);
    Frame();
    avtest::FakeEquipModel* bowModel = equipModels.Find(u"bow.mdl");
    ASSERT_NE(bowModel, nullptr);
    // Puts the point on the weapon's model, not the character's, so a start at z -40 proves that
    // the weapon was asked.
    bowModel->points[Token64{"nock"}.Bits()] = {11, 21, -40};

    // A held weapon lacking the named point falls back to half the character's height, 3.5 - 66 =
    // -62.5. An empty hand or an unknown launch type sets no start at all.
    struct Case {
        uint32_t type;
        uint64_t token;
        bool started;
        float z;
    } cases[] = {
        {AVMISSILE_LAUNCH_MAIN_HAND, Token64{"nock"}.Bits(), true, -40.0f},
        {AVMISSILE_LAUNCH_MAIN_HAND, Token64{"tip"}.Bits(), true, 3.5f - 66.0f},  // no such point: half height
        {AVMISSILE_LAUNCH_OFF_HAND, Token64{"nock"}.Bits(), false, 0.0f},         // nothing in the off hand
        {7, Token64{"nock"}.Bits(), false, 0.0f},                                 // no such launch type
    };
    uint32_t id = 20;
    for (const Case& c : cases) {
        const AvSkillDef skill{.id = 5, .name = u"Arrow", .launchToken = c.token, .launchType = c.type};
        FakeMissile missile(id++, &skill, 6);
        AvMissileCreate(&missile);
        EXPECT_EQ(missile.starts, c.started ? 1 : 0) << "type " << c.type;
        if (c.started) {
            EXPECT_FLOAT_EQ(missile.start.z, c.z) << "type " << c.type;
        }
        // The skill and missile live for one round of the loop, so their view is destroyed before
        // they are.
        AvMissileManager().DestroyAll();
    }
}

}  // namespace
