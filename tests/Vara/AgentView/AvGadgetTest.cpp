/*
 * Checks the gadget views, their specialised kinds, attack targets and capture points against
 * fakes that record what a view asks for. Most tests make a Gadget, create its view, change the
 * gadget's fields or send it a notice, run frames, and then read the model, the effect records or
 * the view's own state. Three things move separately: Frames advances the clock and the views, Run
 * advances a model's animations, and direct changes to the clock test waiting times without a
 * frame. AvCaptureTest adds a renderer for decals and bands on top of the same fixture.
 */
#include <cmath>

#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvCapturePoint.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/AgentView/AvGadgetKinds.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/AgentView/AvFixture.h"
#include "tests/Vara/AgentView/AvGadgetFakes.h"

namespace {

using namespace AgentView;
using avfake::Gadget;
using avfake::Model;
using avfake::s_nowMs;

// One number serves as gadget state and as animation token, because a view plays the animation
// that has the token of its state.
constexpr uint64_t kIdle = 0x1111;
constexpr uint64_t kOpen = 0x2222;

class AvGadgetTest : public avfake::ViewTest {
protected:
    CAvGadget* Create(Gadget* gadget) { return AvGadgetCreate(gadget); }
    Model* ModelOf(CAvGadget* view) {
        IAvModel* model = view->GetModel();
        // GetModel hands out a reference. It is given back at once so that the tests do not
        // disturb the count, and the pointer stays readable because the maker or the fixture owns
        // the model.
        if (model)
            model->Release();
        return static_cast<Model*>(model);
    }
};

TEST_F(AvGadgetTest, TheFactoryPicksTheKindByGadgetType) {
    // The plain gadget is compared by exact type, because a dynamic cast to the base class would
    // succeed for the specialised kinds as well.
    struct Case {
        uint32_t type;
        bool (*is)(CAvGadget*);
    } cases[] = {
        {2, [](CAvGadget* v) { return dynamic_cast<CAvGadgetCapturePoint*>(v) != nullptr; }},
        {3, [](CAvGadget* v) { return dynamic_cast<CAvGadgetContainer*>(v) != nullptr; }},
        {8, [](CAvGadget* v) { return dynamic_cast<CAvGadgetMeter*>(v) != nullptr; }},
        {12, [](CAvGadget* v) { return dynamic_cast<CAvGadgetPropBoss*>(v) != nullptr; }},
        {15, [](CAvGadget* v) { return dynamic_cast<CAvGadgetResourceNode*>(v) != nullptr; }},
        {19, [](CAvGadget* v) { return dynamic_cast<CAvGadgetTurret*>(v) != nullptr; }},
        {7, [](CAvGadget* v) { return typeid(*v) == typeid(CAvGadget); }},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        CAvGadget* view = Create(NewGadget(++id, c.type));
        EXPECT_TRUE(c.is(view)) << "type " << c.type;
        EXPECT_EQ(AvGadgetFromAgentId(id), view);
        EXPECT_EQ(view->GetKind(), c.type);
    }
}

TEST_F(AvGadgetTest, AFileModelShowsWhenLoadedAndStartsAnOldStateItsWholeSecondsIn) {
    // Set before Create, so the view starts out with a model that is still loading.
    maker.loadAtOnce = false;
    maker.animations = {{kIdle, 10.0f}, {kOpen, 10.0f}};
    Gadget* gadget = NewGadget(20, 7);
    gadget->state = kIdle;
    // 4.9 s into the state. The view keeps the whole seconds, so the animation is expected to
    // start at offset 4.0 and the 0.9 is dropped.
    gadget->stateElapsedMs = 4900;
    CAvGadget* view = Create(gadget);
    Model* model = ModelOf(view);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(maker.lastFlags, 0x100000u);
    EXPECT_EQ(model->fade, 0.0f) << "invisible while loading";
    Frames(1);
    EXPECT_EQ(model->fade, 0.0f);

    // Nothing tells the view about the load. It finds out on the next frame, and then shows the
    // model and starts the state's animation.
    model->loaded = true;
    Frames(1);
    EXPECT_EQ(model->fade, 1.0f);
    ASSERT_NE(model->Last(0), nullptr);
    EXPECT_EQ(model->Last(0)->play.token, kIdle);
    EXPECT_EQ(model->Last(0)->play.offset, 4.0f);
    EXPECT_EQ(model->Last(0)->play.flags, 0x0Cu);

    gadget->state = kOpen;
    // A change that happens while the view watches starts at 0, although stateElapsedMs still
    // holds 4900. The elapsed time matters only for a state that was already running when the view
    // appeared.
    gadget->notify->OnStateChanged();
    EXPECT_EQ(model->Last(0)->play.token, kOpen);
    EXPECT_EQ(model->Last(0)->play.offset, 0.0f);
}

TEST_F(AvGadgetTest, TheAppearStatePlaysItsAnimationOrElseTheStockEffect) {
    effects.guids.push_back({AVGADGET_APPEAR_EFFECT, 77});
    for (bool hasAnimation : {false, true}) {
        SCOPED_TRACE(hasAnimation);
        maker.loadAtOnce = false;
        // Emptied before Create, because the maker copies the table into each new model and the
        // two passes need different ones.
        maker.animations.clear();
        if (hasAnimation)
            maker.animations[AVGADGET_ANIM_APPEAR] = 2.0f;
        Gadget* gadget = NewGadget(hasAnimation ? 31 : 30, 7);
        gadget->state = AVGADGET_STATE_APPEAR;
        CAvGadget* view = Create(gadget);
        // Records stay for the whole test, so the second pass would otherwise count the effect of
        // the first.
        const size_t before = effects.OfDef(77).size();
        ModelOf(view)->loaded = true;
        Frames(1);
        EXPECT_EQ(ModelOf(view)->fade, 1.0f);
        EXPECT_EQ(effects.OfDef(77).size() - before, hasAnimation ? 0u : 1u);
        if (!hasAnimation) {
            EXPECT_EQ(effects.OfDef(77).back()->playFlags, 7u);
        }
    }
}

TEST_F(AvGadgetTest, RemovalFadesOverASecondAfterASecondAndIgnoresEffectEventsMeanwhile) {
    Gadget* gadget = NewGadget(40, 7);
    CAvGadget* view = Create(gadget);
    Model* model = ModelOf(view);
    Frames(1);
    gadget->notify->OnRemoveStarted();
    ASSERT_TRUE(view->IsFadePending());

    // The event names this gadget, 40, as its target, so it would count if no removal were
    // pending.
    view->OnEffectEvent(0, 5, 40, 0, 0, 0, 0, false);
    EXPECT_TRUE(effects.effects.empty()) << "no effects while the fade timer is queued";

    // Twenty frames of 50 ms reach the 1000 ms. Had the second notice restarted the timer, the
    // fade would still be pending after them.
    Frames(10);  // 500 ms
    gadget->notify->OnRemoveStarted();  // a second notice does not restart the timer
    Frames(10);  // the timer fires on the frame that reaches 1000 ms
    EXPECT_FALSE(view->IsFadePending());
    EXPECT_FLOAT_EQ(model->fade, view->GetFadeValue());

    // A critically damped run to 0 with a smooth time of 1 s: (1 + 2t) e^-2t,
    // whose first step is the frame on which the timer fired.
    Frames(20);
    // The frame that fired plus 20 more make 21 steps of 0.05 s, so t = 1.05 and 2t = 2.1. The
    // formula gives 3.1 * e^-2.1, about 0.38.
    EXPECT_NEAR(model->fade, 3.1f * std::exp(-2.1f), 0.005f);
    Frames(100);
    // Another 5 s on, the curve is far below the bound.
    EXPECT_LT(model->fade, 0.01f);
}

TEST_F(AvGadgetTest, AnchorsAreCollectedOncePerModelAndAgainAfterItsPartsChange) {
    Gadget* gadget = NewGadget(41, 7);
    CAvGadget* view = Create(gadget);
    Model* model = ModelOf(view);
    // The view has already collected once, during Create, and found both sets empty. These ids
    // become anchors only through the notice below.
    model->swapIds[0] = {0xA, 0xB};
    model->swapIds[1] = {0xC};
    view->OnModelPartsChanged();
    Frames(3);
    // Three frames pass but the count rises just once more, so the anchors are not gathered again
    // per frame.
    EXPECT_EQ(model->swapQueries, 4);  // both sets at creation, both again after the notice
    ASSERT_EQ(view->GetAnchors().Count(), 3u);
    ASSERT_NE(view->FindAnchor(0xC), nullptr);
    // The kind is the number of the set the id came from: 0xC is in set 1.
    EXPECT_EQ(view->FindAnchor(0xC)->kind, 1u);
    EXPECT_EQ(view->FindAnchor(0xD), nullptr);
}

TEST_F(AvGadgetTest, APropModelThatChangesIsDroppedThenLoadedAgainWithItsEmblem) {
    Model& first = propA;
    Model& second = propB;
    Gadget* gadget = NewGadget(42, 7);
    gadget->prop = true;
    gadget->propModel = &first;
    CAvGadget* view = Create(gadget);
    EXPECT_EQ(ModelOf(view), &first);
    gadget->notify->OnEmblemChanged();
    // The notice applies the emblem to the model in place. Creating the view had not applied one,
    // as the count of 1 shows.
    EXPECT_EQ(gadget->emblems, 1);

    gadget->propModel = &second;
    // The change takes two frames, one to drop the old model and one to load the new. Between them
    // the view has no model, so code that uses the model has to accept null.
    Frames(1);
    EXPECT_EQ(view->GetModel(), nullptr) << "dropped in the frame that sees the change";
    Frames(1);
    EXPECT_EQ(ModelOf(view), &second);
    // The new model gets the emblem without a further notice.
    EXPECT_EQ(gadget->emblems, 2);
    // What is left is the test's own reference, so the view returned as many as it took.
    EXPECT_EQ(first.refs, 1) << "the view let go of the first model";
}

TEST_F(AvGadgetTest, AHoveredGadgetIsOutlinedInItsClassColourAndADroppedModelLosesTheOutline) {
    avtest::FakeHooks hooks;
    // These hooks are a local object. They are cleared at the end of the test, before the object
    // dies.
    AvSetHooks(&hooks);
    Gadget* gadget = NewGadget(43, 7);
    gadget->prop = true;
    gadget->propModel = &propA;
    CAvGadget* view = Create(gadget);
    hooks.hovered = 43;
    Frames(1);
    // Hovering alone does nothing while the outline setting is off.
    EXPECT_EQ(propA.renderFlags, 0u) << "outlines are off";
    hooks.outlines = true;
    hooks.colorClass = 7;
    Frames(1);
    EXPECT_EQ(propA.renderFlags, AV_RENDER_FLAG_OUTLINE_SEE_THROUGH);
    EXPECT_FLOAT_EQ(view->GetSelection().GetLastOutline().a, AV_OUTLINE_HOVER);
    EXPECT_FLOAT_EQ(view->GetSelection().GetLastOutline().r, 0.914f);
    // The model changes while it is outlined. The view has to take the flag off the old one before
    // it lets go, since nothing would clear it afterwards.
    gadget->propModel = &propB;
    Frames(1);
    EXPECT_EQ(propA.renderFlags, 0u) << "the old model is let go without its outline";
    Frames(1);
    EXPECT_EQ(propB.renderFlags, AV_RENDER_FLAG_OUTLINE_SEE_THROUGH);
    // Deleted here and not left to TearDown, so that the view goes while the local hooks are still
    // installed.
    MemDelete(view);
    EXPECT_EQ(propB.renderFlags, 0u);
    AvSetHooks(nullptr);
}

TEST_F(AvGadgetTest, AMissingPropIsLoggedOnceAndLeavesTheViewWithoutAModel) {
    Gadget* gadget = NewGadget(43, 7);
    gadget->prop = true;
    // The lookup itself fails, which is different from a prop that is found without a model.
    gadget->propFound = false;
    CAvGadget* view = Create(gadget);
    Frames(3);
    EXPECT_EQ(view->GetModel(), nullptr);
    // The flag is how the view remembers that it has logged the missing prop.
    EXPECT_TRUE(view->GetGadgetFlags() & AVGADGET_FLAG_PROP_MISSING_LOGGED);
}

// A moving gadget builds its transform every frame: angles that give no
// valid matrix are said once, not every frame, and again only after a
// valid matrix came.
TEST_F(AvGadgetTest, AnInvalidMatrixIsLoggedOnceWhileItStaysInvalid) {
    Gadget* gadget = NewGadget(44, 7);
    gadget->moving = true;
    CAvGadget* view = Create(gadget);
    Frames(1);
    // Capturing starts after a frame with good angles, so the counts below belong to the bad ones.
    CLogCapture log;
    gadget->euler = {NAN, 0, 0};
    Frames(5);
    // Five bad frames give one line. Take also empties the capture, so the next check sees just
    // what was logged since.
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
    gadget->euler = {0, 0, 0};
    // One valid frame is enough to arm the message again.
    Frames(1);
    EXPECT_TRUE(CLogCapture::Take().empty());
    gadget->euler = {0, NAN, 0};
    Frames(3);
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
    (void)view;
}

TEST_F(AvGadgetTest, StacksOfOneBuffShareOneEffectThatTheLastStackStops) {
    // The last number of an entry is its slot. This buff has one in slot 8 and one in slot 1, and
    // the slot-1 entry is what starts effect 90.
    const AvSkillEffectEntry entries[] = {{0, 0, 0, 0, 8}, {90, 1, 0x55, 0, 1}};
    const AvSkillDef buff{.id = 7, .kind = 1, .entries = entries, .entryCount = 2};
    const AvSkillEffectEntry noEffect[] = {{91, 1, 0, 0, 8}};
    const AvSkillDef plain{.id = 8, .kind = 1, .entries = noEffect, .entryCount = 1};
    Gadget* gadget = NewGadget(44, 7);
    gadget->combatant = true;
    CAvGadget* view = Create(gadget);
    gadget->AddBuff(&buff, 3);
    // The second stack comes from another source. It starts no effect of its own, and the running
    // one keeps source 3 of the first stack.
    gadget->AddBuff(&buff, 4);
    gadget->AddBuff(&plain, 3);
    ASSERT_EQ(effects.OfDef(90).size(), 1u);
    EXPECT_TRUE(effects.OfDef(91).empty()) << "a buff without a slot-1 entry starts nothing";
    // The reference points into the effect list, so it is used only until something creates
    // another effect.
    const avfake::EffectRecord& effect = *effects.OfDef(90)[0];
    // A buff effect has no fixed length. It runs until the last stack goes.
    EXPECT_EQ(effect.durationMs, -1);
    EXPECT_EQ(effect.source, 3u);
    EXPECT_EQ(effect.target, 44u);
    EXPECT_EQ(effect.attachPoint, 0x55u);
    EXPECT_EQ(effect.targetModel, view->GetModel()) << "target kind 1 aims at the gadget's own model";
    view->GetModel()->Release();

    gadget->RemoveBuff(&buff);
    // One stack of two is gone, so the effect has to live on.
    EXPECT_TRUE(effects.OfDef(90)[0]->alive);
    gadget->RemoveBuff(&buff);
    EXPECT_FALSE(effects.OfDef(90)[0]->alive);
    EXPECT_EQ(view->GetBuffEffectCount(), 0u);
}

TEST_F(AvGadgetTest, AHitFeedsTheAudioScriptAndADamageTypePastTheTableOnlyLosesItsImpact) {
    Gadget* gadget = NewGadget(45, 12);
    gadget->combatant = true;
    gadget->health = 30;
    gadget->healthMax = 50;
    maker.animations[AVPROPBOSS_ANIM_FLINCH] = 1.0f;
    CAvGadget* view = Create(gadget);
    // Assigned after Create, because the view makes its own model. The frame that follows lets the
    // view find the script and feed it the health values.
    ModelOf(view)->script = &script;
    Frames(1);
    EXPECT_EQ(script.floats[AVGADGET_SCRIPT_HEALTH], 30.0f);
    EXPECT_EQ(script.floats[AVGADGET_SCRIPT_HEALTH_MAX], 50.0f);

    // One type inside the impact table, one just past it and the largest possible number. The last
    // two must cost the hit its impact and nothing else.
    for (uint32_t damageType : {1u, 9u, 0xFFFFFFFFu}) {
        script.triggers.clear();
        // Moves past the 500 ms wait between flinches, so that each of the three hits can cause
        // one.
        s_nowMs += 1000;
        gadget->notify->OnHit(3.0f, 4.0f, nullptr, 0, damageType, AV_HIT_FLAG_CRITICAL | AV_HIT_FLAG_10);
        // The two amounts of the hit are added: 3 + 4.
        EXPECT_EQ(script.floats[0x0A70B424], 7.0f);
        EXPECT_EQ(script.floats[0x0A2643], 1.0f);
        EXPECT_EQ(script.floats[0x8A04A4], 0.0f);
        EXPECT_EQ(script.floats[0x136A6], 1.0f);
        EXPECT_EQ(script.triggers.size(), 1u);
    }
    EXPECT_EQ(ModelOf(view)->CountPlayed(AVPROPBOSS_ANIM_FLINCH), 3) << "the kind still reacts";
    EXPECT_GE(script.refs, 1);
}

TEST_F(AvGadgetTest, DamageTypesFiveToEightUseTheImpactOfTypeOne) {
    // Compares the contents of the guids, since the table may hold equal ones at different
    // addresses.
    for (uint32_t type = 5; type <= 8; ++type)
        EXPECT_EQ(std::memcmp(AvGadgetImpactGuid(type, false), AvGadgetImpactGuid(1, true), sizeof(Guid)), 0);
    EXPECT_NE(std::memcmp(AvGadgetImpactGuid(2, false), AvGadgetImpactGuid(1, false), sizeof(Guid)), 0);
    // AV_DAMAGE_TYPES is the first number past the table and gives null, so a caller has to check
    // before it reads the guid.
    EXPECT_EQ(AvGadgetImpactGuid(AV_DAMAGE_TYPES, false), nullptr);
}

TEST_F(AvGadgetTest, TheConfiguredHitEffectPlaysOnTheModelByTheScriptsKey) {
    script.hitKey = 0xBEEF;
    // The key ties the model's script to effect 66. The table is global, which is why the test
    // clears it at the end.
    AvGadgetSetHitEffect(0xBEEF, 66);
    Gadget* gadget = NewGadget(46, 7);
    CAvGadget* view = Create(gadget);
    ModelOf(view)->script = &script;
    Frames(1);
    // No skill is given, so the effect can only come from the key in the script. The 9 is the
    // agent that hit and becomes the effect's source.
    gadget->notify->OnHit(1, 1, nullptr, 9, 0, 0);
    ASSERT_EQ(effects.OfDef(66).size(), 1u);
    EXPECT_EQ(effects.OfDef(66)[0]->source, 9u);
    EXPECT_EQ(effects.OfDef(66)[0]->playFlags, 7u);
    AvGadgetClearHitEffects();
}

TEST_F(AvGadgetTest, EffectEventsPlayOnTheGadgetOrOnAViewItAimsAt) {
    Gadget* gadget = NewGadget(47, 7);
    Gadget* other = NewGadget(48, 7);
    CAvGadget* view = Create(gadget);
    CAvGadget* target = Create(other);

    view->OnEffectEvent(0, 5, 47, 250, 2, 0, 9, true);
    ASSERT_EQ(effects.OfDef(5).size(), 1u);
    // The usual flags are 7. Without bit 1, whose value is 2, they are 5.
    EXPECT_EQ(effects.OfDef(5)[0]->playFlags, 5u) << "placement 2 leaves bit 1 out";
    EXPECT_EQ(effects.OfDef(5)[0]->createFlags, 1u);
    EXPECT_EQ(effects.OfDef(5)[0]->param, 9u);

    // The view of the source, 47, handles an event aimed at 48: the effect plays on the model of
    // 48 and takes its own model as the other end.
    view->OnEffectEvent(47, 6, 48, 0, 4, 0x77, 0, false);
    ASSERT_EQ(effects.OfDef(6).size(), 1u);
    EXPECT_EQ(effects.OfDef(6)[0]->model, ModelOf(target));
    EXPECT_EQ(effects.OfDef(6)[0]->targetModel, ModelOf(view));
    EXPECT_EQ(effects.OfDef(6)[0]->attachPoint, 0x77u);
    EXPECT_EQ(effects.OfDef(6)[0]->playFlags, 7u);

    // A target without a character or gadget view, and an event about others.
    view->OnEffectEvent(47, 8, 999, 0, 4, 0, 0, false);
    // Sent to the view of 47, but with 48 as the source. The view acts as the source only for its
    // own agent.
    view->OnEffectEvent(48, 8, 47, 0, 4, 0, 0, false);
    EXPECT_TRUE(effects.OfDef(8).empty());
}

TEST_F(AvGadgetTest, PlacementKindsPutTheEffectWhereTheyShould) {
    Gadget* gadget = NewGadget(49, 7);
    gadget->facing = {1, 0, 0};
    CAvGadget* view = Create(gadget);
    effects.kinds[1] = 0;
    auto place = [&](uint32_t kind, SectionPoint from, SectionPoint at) {
        // A fresh effect per call, so transforms starts at 0. The lambda returns a copy of the
        // record, which later calls cannot move.
        const AvEffect e = effects.Create(1, 0, 0, 0, 0, 1, 0);
        view->PlaceEffect(e, kind, 0, from, at, false, false);
        return effects.At(e);
    };
    const SectionPoint g = gadget->position;
    // An infinite position stands for an unknown origin, which leaves the gadget's facing to give
    // the direction.
    const SectionPoint invalid{INFINITY, INFINITY, INFINITY, 0};
    // Only 0.005 units away, too close for a usable direction, so this too falls back to the
    // facing along x.
    const SectionPoint near{g.x + 0.005f, g.y, g.z, 0};
    const SectionPoint away{g.x, g.y + 10.0f, g.z, 0};
    // The effect's forward is the negated second column.
    auto forward = [](const avfake::EffectRecord& r) {
        return Coord3f{-r.frame.m[0][1], -r.frame.m[1][1], -r.frame.m[2][1]};
    };
    EXPECT_FLOAT_EQ(forward(place(6, invalid, g)).x, 1.0f);
    EXPECT_FLOAT_EQ(forward(place(6, near, g)).x, 1.0f);
    // The origin lies 10 units along y and the forward comes out as +y, so the effect looks from
    // the gadget back toward where it came from.
    EXPECT_FLOAT_EQ(forward(place(6, away, g)).y, 1.0f);
    // No transform at all: the effect is left where its model puts it.
    EXPECT_EQ(place(2, g, g).transforms, 0);
    EXPECT_EQ(place(1, g, g).transforms, 0) << "kind 1 needs a target agent";

    // Kind 3 casts from the camera side onto the gadget and sits on what it hits.
    ground.plane = true;
    ground.z = -5.0f;
    // The ray runs from z -50 to the gadget at 0 and meets the plane at -5, so the effect sits
    // above the gadget. Binding the returned copy to a const reference keeps it alive for the
    // checks.
    const avfake::EffectRecord& hit = place(3, {g.x, g.y, -50.0f, 0}, g);
    EXPECT_EQ(ground.lastMask, 0x7830u);
    EXPECT_FLOAT_EQ(hit.frame.m[2][3], -5.0f);
    EXPECT_FLOAT_EQ(hit.scale, 1.0f);
}

TEST_F(AvGadgetTest, EffectMaterialsKeepTheHighestPriorityFirst) {
    Gadget* gadget = NewGadget(50, 7);
    CAvGadget* view = Create(gadget);
    for (AvEffectDef def : {1u, 2u, 3u})
        effects.kinds[def] = AV_EFFECT_DEF_KIND_MATERIAL;
    // The steps give: low alone, then high in front of it because 9 beats 5, then equal behind low
    // because a tie does not overtake.
    effects.priorities = {{1, 5}, {2, 9}, {3, 5}};
    const AvEffect low = effects.Create(1, 0, 0, 0, 0, 1, 0);
    const AvEffect high = effects.Create(2, 0, 0, 0, 0, 1, 0);
    const AvEffect equal = effects.Create(3, 0, 0, 0, 0, 1, 0);
    view->AddEffectMaterial(low);
    view->AddEffectMaterial(high);
    view->AddEffectMaterial(equal);
    ASSERT_EQ(view->GetEffectMaterialCount(), 3u);
    EXPECT_EQ(view->GetEffectMaterial(0), high);
    EXPECT_EQ(view->GetEffectMaterial(1), low);
    EXPECT_EQ(view->GetEffectMaterial(2), equal) << "an equal priority goes after";
    EXPECT_TRUE(view->IsMaterialFileEffect(low));
    view->OnEffectRemoved(low);
    EXPECT_FALSE(view->IsMaterialFileEffect(low));
    // Three additions and one removal lead to two reapplies, so a change to the list does not
    // always touch the material.
    EXPECT_EQ(effects.reapplies, 2);
}

// Agent 52 belongs to gadget 51 and reports a fixed position of its own. Only the point token
// changes during the test.
class FakeAttackTarget final : public IAvAttackTargetSource {
public:
    uint32_t GetAgentId() override { return 52; }
    uint32_t GetGadgetAgentId() override { return 51; }
    void GetPosition(SectionPoint* out) override { *out = {1, 2, 3, 0xC0000007u}; }
    uint64_t GetPointToken() override { return token; }
    uint64_t token = 0;
};

TEST_F(AvGadgetTest, AnAttackTargetStandsAtItsGadgetsModelPointWhenItNamesOne) {
    FakeAttackTarget target;
    CAvAttackTarget* view = AvAttackTargetCreate(&target);
    // Made after the target's view, which works because the position is looked up through the
    // gadget's agent id when it is asked for.
    CAvGadget* gadget = Create(NewGadget(51, 7));
    ModelOf(gadget)->points[0x44] = {10, 20, 30};
    SectionPoint p;
    view->GetPosition(&p);
    EXPECT_EQ(p.x, 1.0f) << "no point token: the agent's own position";
    // The model has a point 0x44 but no 0x45, so the view falls back to the agent's own position.
    target.token = 0x45;
    view->GetPosition(&p);
    EXPECT_EQ(p.x, 1.0f) << "a point the model lacks";
    target.token = 0x44;
    view->GetPosition(&p);
    EXPECT_EQ(p.x, 10.0f);
    // A model point has three coordinates and no section, so the section still comes from the
    // agent's own position.
    EXPECT_EQ(p.section, 0xC0000007u);
    EXPECT_EQ(view->GetKind(), AV_AGENT_TYPE_GADGET_ATTACK_TARGET);
    EXPECT_EQ(AgentViewContextGet()->GetManager().GetById(52), view);
    // Deleted here because the source is a local object and would be gone when TearDown destroys
    // the remaining views.
    MemDelete(view);
}

// ---- Kinds ----

TEST_F(AvGadgetTest, APropBossReturnsToRestButNeverFromARestState) {
    maker.animations = {{kIdle, 10}, {kOpen, 1}, {0x3333, 1}};
    Gadget* gadget = NewGadget(60, 12);
    // The boss has a main rest state and an alternative one. It goes back to the first when
    // another state's animation ends, and it may stay in either.
    gadget->propBoss.restState = kIdle;
    gadget->propBoss.restStateAlt1 = 0x3333;
    auto* view = static_cast<CAvGadgetPropBoss*>(Create(gadget));
    Model* model = ModelOf(view);
    view->SetState(kOpen, 0);
    EXPECT_EQ(model->Last(0)->play.flags, 0x4u);
    // The animation lasts 1 s, so 0.5 s past its end the next frame has to see it as over.
    model->Run(1.5f);
    Frames(1);
    EXPECT_EQ(view->GetCurrentState(), kIdle);
    EXPECT_EQ(model->Last(0)->play.token, kIdle);

    view->SetState(0x3333, 0);
    // Also far past the end of a 1 s animation, but this state is itself a rest state, so the boss
    // stays in it.
    model->Run(5.0f);
    Frames(2);
    EXPECT_EQ(view->GetCurrentState(), 0x3333u);
    EXPECT_EQ(model->Last(0)->play.token, 0x3333u);
}

TEST_F(AvGadgetTest, APropBossFlinchesOncePer500MsAndNotForShieldedHits) {
    maker.animations[AVPROPBOSS_ANIM_FLINCH] = 1;
    Gadget* gadget = NewGadget(61, 12);
    CAvGadget* view = Create(gadget);
    Model* model = ModelOf(view);
    view->ReactToHit(nullptr, 0, 0, 0);
    // One millisecond short of the wait, so the second hit is swallowed. The single millisecond
    // added below reaches 500 exactly, which is enough.
    s_nowMs += 499;
    view->ReactToHit(nullptr, 0, 0, 0);
    EXPECT_EQ(model->CountPlayed(AVPROPBOSS_ANIM_FLINCH), 1);
    s_nowMs += 1;
    // The wait is over, so only the flags can hold these two back. They do not restart the wait
    // either: the plain hit that follows in the same millisecond flinches.
    view->ReactToHit(nullptr, 0, 0, AV_HIT_FLAG_02);
    view->ReactToHit(nullptr, 0, 0, AV_HIT_FLAG_04);
    EXPECT_EQ(model->CountPlayed(AVPROPBOSS_ANIM_FLINCH), 1);
    view->ReactToHit(nullptr, 0, 0, 0);
    EXPECT_EQ(model->CountPlayed(AVPROPBOSS_ANIM_FLINCH), 2);
    EXPECT_EQ(model->Last(1)->play.flags, 1u);
}

TEST_F(AvGadgetTest, TimedEffectsFireOncePerRunFromTheFirstFrameAndNotPastTheEnd) {
    maker.animations = {{kIdle, 10}, {kOpen, 2}};
    // Each row holds the duration, the effect id, the placement and the delay in ms. The three are
    // due at 0, 1500 and 5000 ms of the state's animation, which lasts 2000.
    const AvTimedEffect timed[] = {{100, 501, 4, 0}, {100, 502, 1, 1500}, {100, 503, 4, 5000}};
    effects.byId = {{501, 11}, {502, 12}, {503, 13}};
    Gadget* gadget = NewGadget(62, 12);
    gadget->propBoss = {kIdle, 0, 0, timed, 3};
    auto* view = static_cast<CAvGadgetPropBoss*>(Create(gadget));
    Model* model = ModelOf(view);
    view->SetState(kOpen, 0);
    // Frames does not move the animation, so it still stands at 0 here: only the effect without
    // delay is due.
    Frames(1);
    ASSERT_EQ(effects.OfDef(11).size(), 1u);
    EXPECT_EQ(effects.OfDef(11)[0]->playFlags, 6u);
    EXPECT_EQ(effects.OfDef(11)[0]->durationMs, 100);
    EXPECT_TRUE(effects.OfDef(12).empty());
    // Moves the animation to 1600 ms, past the delay of 1500, and the next frame fires the second
    // effect.
    model->Run(1.6f);
    Frames(1);
    EXPECT_EQ(effects.OfDef(12).size(), 1u);
    // Now at 2600 ms, past the end at 2000. The effect due at 5000 cannot come, and the first one
    // must not repeat.
    model->Run(1.0f);
    Frames(3);
    EXPECT_TRUE(effects.OfDef(13).empty()) << "past the animation's end";
    EXPECT_EQ(effects.OfDef(11).size(), 1u);

    // The reset re-arms them for the next run.
    view->OnPropBossReset();
    view->SetState(kOpen, 0);
    Frames(1);
    EXPECT_EQ(effects.OfDef(11).size(), 2u);
}

TEST_F(AvGadgetTest, AMeterScrubsOneSubObjectJumpsWithTwoAndReachesFullOnce) {
    for (size_t subObjects : {1u, 2u}) {
        SCOPED_TRACE(subObjects);
        Gadget* gadget = NewGadget(70 + static_cast<uint32_t>(subObjects), 8);
        auto* view = static_cast<CAvGadgetMeter*>(Create(gadget));
        Model* model = ModelOf(view);
        // Both passes use sub-objects of 2 s; only their number differs, and that number chooses
        // between a gradual fill and a jump.
        model->subObjectLengths.assign(subObjects, 2.0f);
        gadget->meter = 1.0f;
        Frames(1, 0.5f);
        if (subObjects == 1) {
            EXPECT_EQ(view->GetCurrentState(), AVMETER_STATE_FILL);
            // One frame of 0.5 s brings the shown value to 0.25, and the sub-object is put at 0.25
            // of its 2 s, which is 0.5. Three more such steps reach 1.
            EXPECT_FLOAT_EQ(view->GetShownValue(), 0.25f);
            EXPECT_FLOAT_EQ(model->subObjectTimes[0], 0.5f);
            Frames(3, 0.5f);
        }
        // With two sub-objects the very first frame gets here, because the shown value jumps to
        // the target.
        EXPECT_EQ(view->GetShownValue(), 1.0f);
        EXPECT_EQ(view->GetCurrentState(), AVMETER_STATE_FULL);
        // Taken before the extra frames. A view that entered the full state again on each frame
        // would raise it.
        const int fulls = model->CountPlayed(AVMETER_STATE_FULL);
        Frames(3, 0.5f);
        EXPECT_EQ(model->CountPlayed(AVMETER_STATE_FULL), fulls) << "full is entered once";
        EXPECT_EQ(fulls, 1);
    }
}

TEST_F(AvGadgetTest, TurretsTurnTheShortWayAndAZeroPeriodSnaps) {
    // 3 rad a second, from -3 to +3: the short way is 0.283 through -pi, so
    // the first step lands between +3 and +pi.
    const float yaw = AvTurretStep(-3.0f, 3.0f, 3.0f, 0.05f);
    // The step is 3 * 0.05 = 0.15, which leads from -3 to -3.15. Wrapped by a full turn that is
    // about 3.133, between the two bounds.
    EXPECT_GT(yaw, 3.0f);
    EXPECT_LT(yaw, 3.1416f);
    // The mirrored turn has to give the mirrored result, so neither direction is favoured at the
    // wrap.
    EXPECT_NEAR(AvTurretStep(3.0f, -3.0f, 3.0f, 0.05f), -yaw, 1e-5f);
    // A step of 3 is far more than the 0.283 left, so the turn stops at the target and does not
    // overshoot.
    EXPECT_FLOAT_EQ(AvTurretStep(-3.0f, 3.0f, 3.0f, 1.0f), 3.0f);
    EXPECT_EQ(AvTurretStep(1.0f, 2.0f, 0.0f, 0.01f), 2.0f);

    Gadget* gadget = NewGadget(80, 19);
    gadget->euler = {0, 0, 1.0f};
    // The leading 0 takes the same path as the snap above, so one frame is enough to bring the aim
    // from 1.0 to 2.5.
    gadget->turret = {0, 1.0f, false};
    auto* view = static_cast<CAvGadgetTurret*>(Create(gadget));
    EXPECT_EQ(ModelOf(view)->flags & 1u, 1u);
    gadget->euler.z = 2.5f;
    Frames(1);
    EXPECT_EQ(view->GetAimYaw(), 2.5f);
}

TEST_F(AvGadgetTest, TheTurretsRangeBoxWaitsForItsTextureStaysHiddenUntilShownAndFollowsTheTurret) {
    Gadget* gadget = NewGadget(82, 19);
    auto* view = static_cast<CAvGadgetTurret*>(Create(gadget));
    view->OnTurretRangeVisible(true);
    EXPECT_EQ(view->GetRangeModel(), nullptr) << "no texture yet";
    // Withdrawn before the texture arrives, so the box that is then made has to start hidden.
    view->OnTurretRangeVisible(false);
    view->OnTurretRangeTexture(u"range.tex");
    // GetRangeModel adds no reference, unlike GetModel, so there is nothing to release here.
    auto* box = static_cast<Model*>(view->GetRangeModel());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->file, u"box:range.tex");
    EXPECT_TRUE(box->hidden);
    EXPECT_FLOAT_EQ(box->transform.m[0][3], 100.0f);  // at the turret, unscaled
    EXPECT_FLOAT_EQ(box->transform.m[0][0], 1.0f);
    EXPECT_EQ(box->constants[AVTURRET_RANGE_CONSTANT_COLOR][1], 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(box->transform.m[0][0], 1.0f) << "hidden: not moved";
    view->OnTurretRangeVisible(true);
    EXPECT_FALSE(box->hidden);
    gadget->euler = {0, 0, 1.5707964f};
    Frames(1);
    // A quarter turn carries the x axis onto y, so the scale moves from m[0][0] to m[1][0].
    EXPECT_NEAR(box->transform.m[1][0], AVTURRET_RANGE_SCALE, 1e-3f) << "turned a quarter and scaled";
    // The position is the gadget's own y of 200, so the scale does not reach the translation.
    EXPECT_FLOAT_EQ(box->transform.m[1][3], 200.0f);
    view->OnTurretRangeTexture(nullptr);
    EXPECT_EQ(view->GetRangeModel(), nullptr);
    // The count goes from the maker's 1 to 0. The object can still be read, because the maker
    // keeps its memory.
    EXPECT_EQ(box->refs, 0) << "the box is let go";
}

TEST_F(AvGadgetTest, ResourceSparklesLastWhileTheNodeCanBeGathered) {
    // The sparkle is looked up through the effect configuration, so without this entry the view
    // would have nothing to create.
    effects.configured[AVGADGET_CONFIG_SPARKLE] = 44;
    Gadget* gadget = NewGadget(81, 15);
    auto* view = static_cast<CAvGadgetResourceNode*>(Create(gadget));
    Frames(1);
    EXPECT_EQ(view->GetSparkle(), 0u);
    gadget->interactable = gadget->gatherable = true;
    // Two frames and still one effect: a running sparkle is not started again.
    Frames(2);
    ASSERT_EQ(effects.OfDef(44).size(), 1u);
    gadget->gatherable = false;
    Frames(1);
    EXPECT_FALSE(effects.OfDef(44)[0]->alive);
}

TEST_F(AvGadgetTest, AContainerStaysTransparentUntilItHoldsLootUnlessAlwaysShown) {
    effects.configured[AVGADGET_CONFIG_SPARKLE] = 44;
    Gadget* hidden = NewGadget(82, 3);
    Gadget* shown = NewGadget(83, 3);
    // Set before Create, since the view decides on its first opacity while it is being made.
    shown->alwaysShown = true;
    CAvGadget* a = Create(hidden);
    CAvGadget* b = Create(shown);
    EXPECT_EQ(ModelOf(a)->fade, 0.0f);
    // A model's fade starts at -1 here, so this checks that the view did not make the container
    // invisible, not that it set it to 1.
    EXPECT_NE(ModelOf(b)->fade, 0.0f);
    hidden->lootRecord = hidden->lootAvailable = hidden->interactable = true;
    // The fields alone change nothing that is checked here. The notice makes the view read them
    // again, with no frame in between.
    hidden->notify->OnInteractionChanged();
    EXPECT_EQ(ModelOf(a)->fade, 1.0f);
    ASSERT_EQ(effects.OfDef(44).size(), 1u);
    hidden->notify->OnLootRemoved();
    EXPECT_FALSE(effects.OfDef(44)[0]->alive);
}

// ---- Capture points ----

class FakeCapture final : public IAvCapturePoint {
public:
    // Fills the output even when hasShape is off, so a caller has to go by the answer.
    bool GetShape(AvCaptureShape* out) override {
        *out = shape;
        return hasShape;
    }
    float GetCaptureValue() override { return value; }
    uint32_t GetDecalTexture() override { return decalTexture; }
    uint32_t GetDecalSize() override { return 10; }
    bool IsDecalHidden() override { return decalHidden; }
    bool IsNeutralAllowed() override { return neutral; }
    uint32_t GetRadiusColor() override { return radiusColor; }
    uint32_t GetCaptureColor() override { return captureColor; }
    uint32_t GetOwnedColor() override { return ownedColor; }
    Coord2f GetCenter() override { return center; }
    bool GetCollisionFlag() override { return false; }

    // A circle of radius 100, with a height range of 100 to either side of the centre.
    AvCaptureShape shape{false, 100.0f, nullptr, 0, {-100.0f, 100.0f}};
    bool hasShape = true;
    float value = 0.0f;
    uint32_t decalTexture = 0;
    bool decalHidden = false, neutral = false;
    uint32_t radiusColor = 1, captureColor = 2, ownedColor = 1;
    Coord2f center{100.0f, 200.0f};
};

class FakeBand final : public IAvCaptureBand {
public:
    // Only counts. FakeRender owns the memory, so a band that was replaced can still be checked.
    void Release() override { ++releases; }
    void SetVisible(bool on) override { visible = on; }
    void SetPosition(const Coord3f& p) override { position = p; }
    void SetTextureScroll(float u) override { scroll = u; }
    void SetColor(uint64_t, const float rgba[4]) override { color.assign(rgba, rgba + 4); }
    void SetShaderConstant(uint32_t, const float[4]) override {}
    // Keeps the sizes of the mesh and counts the builds. The vertices themselves are tested on
    // AvBuildRibbonMesh.
    void SetGeometry(const AvBandVertex*, uint32_t vertices, const uint16_t*, uint32_t indices, const Coord3f&,
                     const Coord3f&) override {
        vertexCount = vertices, indexCount = indices;
        ++builds;
    }
    int releases = 0, builds = 0;
    // Starts visible, so a test can see that the view has hidden it.
    bool visible = true;
    Coord3f position{};
    float scroll = 0;
    std::vector<float> color;
    uint32_t vertexCount = 0, indexCount = 0;
};

class FakeRender final : public IAvCaptureRender {
public:
    IAvModel* CreateDecal(uint32_t texture) override {
        decals.push_back(std::make_unique<Model>(u"decal"));
        lastTexture = texture;
        return decals.back().get();
    }
    IAvCaptureBand* CreateBand() override {
        bands.push_back(std::make_unique<FakeBand>());
        return bands.back().get();
    }
    std::vector<std::unique_ptr<Model>> decals;
    std::vector<std::unique_ptr<FakeBand>> bands;
    uint32_t lastTexture = 0;
};

class AvCaptureTest : public AvGadgetTest {
protected:
    void SetUp() override {
        // The base installs the clock and the other fakes. The renderer has to be set before a
        // capture point is created, because the decal is made together with the view.
        AvGadgetTest::SetUp();
        AvSetCaptureRender(&render);
    }
    void TearDown() override {
        // The base destroys the views, which may still release bands and decals, so the renderer
        // is taken away only afterwards.
        AvGadgetTest::TearDown();
        AvSetCaptureRender(nullptr);
    }
    CAvGadgetCapturePoint* CreatePoint(uint32_t id) {
        Gadget* gadget = NewGadget(id, AV_GADGET_TYPE_CAPTURE_POINT);
        // The points of one test share this capture object, so a change to it reaches each of
        // them.
        gadget->capture = &capture;
        return static_cast<CAvGadgetCapturePoint*>(Create(gadget));
    }
    FakeCapture capture;
    FakeRender render;
};

TEST_F(AvCaptureTest, CircleOutlinesTakeAPointEveryEightUnitsAndAtLeastTwelve) {
    TArray<Coord2f> out;
    // The count follows the radius divided by 8, not the circumference: 200 gives 25 and 1000
    // gives 125. 50 would give about 6 and is raised to 12, and 96 lands on 12 by itself.
    for (auto [radius, points] : {std::pair{50.0f, 12u}, {96.0f, 12u}, {200.0f, 25u}, {1000.0f, 125u}}) {
        ASSERT_TRUE(AvCaptureOutline({false, radius, nullptr, 0, {0, 0}}, {10, 20}, &out));
        EXPECT_EQ(out.Count(), points) << radius;
        // The fourth point stands for the rest: it has to lie on the circle around the given
        // centre. The tolerance grows with the radius, as float error does.
        EXPECT_NEAR(std::hypot(out[3].x - 10, out[3].y - 20), radius, radius * 1e-5f);
    }
    // Radii that no outline can follow are refused, not asserted.
    for (float radius : {0.0f, -5.0f, NAN, INFINITY, 1e9f})
        EXPECT_FALSE(AvCaptureOutline({false, radius, nullptr, 0, {0, 0}}, {0, 0}, &out)) << radius;
}

TEST_F(AvCaptureTest, PolygonCornersUpTo45DegreesStayAndRightAnglesBecomeFiveArcPoints) {
    // A square: four right angles.
    const Coord2f square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    TArray<Coord2f> out;
    ASSERT_TRUE(AvCaptureOutline({true, 0, square, 4, {0, 0}}, {50, 50}, &out));
    // Four corners with five points each.
    ASSERT_EQ(out.Count(), 20u);
    // The first corner's arc lies on a circle of 12.5 around a point inside it.
    const Coord2f q{0 + 12.5f * std::sqrt(0.5f), 0 + 12.5f * std::sqrt(0.5f)};
    // The corner (0, 0) is itself 12.5 away from q, so the arc passes through the old corner's
    // distance on the circle and does not shrink the shape by an unrelated amount.
    for (unsigned j = 0; j < 5; ++j)
        EXPECT_NEAR(std::hypot(out[j].x - q.x, out[j].y - q.y), 12.5f, 1e-3f);

    // A ten-sided polygon turns by 36 degrees and a corner of 44 degrees
    // stays too: every corner one point.
    Coord2f ten[10];
    for (int i = 0; i < 10; ++i)
        ten[i] = {100 * std::cos(i * 0.62831853f), 100 * std::sin(i * 0.62831853f)};
    ASSERT_TRUE(AvCaptureOutline({true, 0, ten, 10, {0, 0}}, {0, 0}, &out));
    EXPECT_EQ(out.Count(), 10u);
    const float t44 = 44.0f * 3.14159265f / 180.0f;
    // The edge leaving (100, 0) is turned by 44 degrees against the one arriving, just inside the
    // limit of 45.
    const Coord2f wedge[] = {{0, 0}, {100, 0}, {100 + 100 * std::cos(t44), 100 * std::sin(t44)}, {0, 300}};
    ASSERT_TRUE(AvCaptureOutline({true, 0, wedge, 4, {0, 0}}, {0, 0}, &out));
    bool kept = false;
    // Compares exactly, because a corner that stays is copied and not computed.
    for (const Coord2f& p : out)
        kept = kept || (p.x == 100.0f && p.y == 0.0f);
    EXPECT_TRUE(kept) << "the 44-degree corner is kept as it is";

    const Coord2f two[] = {{0, 0}, {1, 1}};
    const Coord2f bad[] = {{0, 0}, {NAN, 1}, {2, 2}};
    // Two points enclose no area, and the second list has a coordinate that is not a number. Both
    // are refused before an outline is built.
    EXPECT_FALSE(AvCaptureOutline({true, 0, two, 2, {0, 0}}, {0, 0}, &out));
    EXPECT_FALSE(AvCaptureOutline({true, 0, bad, 3, {0, 0}}, {0, 0}, &out));
    // Finite points too far apart for some of their directions: no assertion.
    const Coord2f far[] = {{-3e38f, 0}, {3e38f, 0}, {0, 3e38f}};
    // The x distance between the first two points is 6e38, more than a float can hold, so it
    // becomes infinite. The outline still has to come out with at least a point per corner.
    ASSERT_TRUE(AvCaptureOutline({true, 0, far, 3, {0, 0}}, {0, 0}, &out));
    EXPECT_GE(out.Count(), 3u);
}

TEST_F(AvCaptureTest, TheRibbonRunsUForthAndBackAndItsSecondPassTheOtherWay) {
    // Four points in a row, 100 apart. The mesh closes the line into a ring, so there are four
    // segments and not three.
    const Coord2f line[] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
    const float range[2] = {-100.0f, 100.0f};
    ground.plane = true;
    ground.z = 40.0f;
    AvBandMesh mesh;
    AvBuildRibbonMesh(line, 4, {0, 0, 10}, range, false, &mesh);
    EXPECT_EQ(ground.lastMask, 0x7800u);
    // Two passes with an upper and a lower vertex for each of the 4 points: 2 * 2 * 4.
    ASSERT_EQ(mesh.vertices.Count(), 16u);
    // Two passes over 4 segments, each with two triangles of three indices: 2 * 4 * 6.
    ASSERT_EQ(mesh.indices.Count(), 48u);
    // u: 0, +1, 0, +1 on the first pass, 0, -1, 0, -1 on the second.
    const float u[8] = {0, 1, 0, 1, 0, -1, 0, -1};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(mesh.vertices[2 * i].u, u[i]) << i;
    // 25 below and 75 above the ground, relative to the centre.
    EXPECT_FLOAT_EQ(mesh.vertices[0].position[2], 40.0f - 10.0f + 25.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[1].position[2], 40.0f - 10.0f - 75.0f);
    EXPECT_EQ(mesh.vertices[1].v, 1.0f);
    // The closing triangles join the last point to the first.
    EXPECT_EQ(mesh.indices[18], 6u);
    EXPECT_EQ(mesh.indices[19], 0u);
    // The second pass starts at index 24 and has its own vertices from 8 on, so it closes at 8 and
    // not at 0.
    EXPECT_EQ(mesh.indices[24 + 19], 8u);
    // Without ground the band lies at the bottom of its range.
    ground.plane = false;
    AvBuildRibbonMesh(line, 4, {0, 0, 0}, range, true, &mesh);
    // The flag passed as true changes what the ray may hit: the mask was 0x7800 without it.
    EXPECT_EQ(ground.lastMask, 0x3000u);
    // The bottom of the range is 100 and the lower edge reaches 25 further down, with a centre at
    // height 0.
    EXPECT_FLOAT_EQ(mesh.vertices[0].position[2], 125.0f);
}

TEST_F(AvCaptureTest, TheBandComesWithTheShapeRebuildsAfterFiveUnitsAndHidesForColourFive) {
    // With no side the band is made but starts hidden.
    capture.radiusColor = AVCAPTURE_NO_SIDE;
    CAvGadgetCapturePoint* view = CreatePoint(90);
    Frames(1);
    EXPECT_EQ(view->GetTextureScroll(), 0.0f) << "nothing happens before the shape";
    view->OnCapturePointShapeSet();
    // The band is held through unique_ptr, so this pointer stays good when a second band joins the
    // list.
    FakeBand* band = render.bands.at(0).get();
    EXPECT_FALSE(band->visible);
    Frames(1, 0.4f);
    // The shape creates the band, and the first frame after it builds the mesh.
    EXPECT_EQ(band->builds, 1);
    // The texture moves a quarter of its width a second: 0.4 s gives 0.1.
    EXPECT_FLOAT_EQ(view->GetTextureScroll(), 0.1f);
    // A radius of 100 gives 100 / 8 = 12.5, rounded up to 13 points, and each point has two
    // vertices in each of the two passes.
    EXPECT_EQ(band->vertexCount, 4u * 13u);
    capture.center.x += 4.9f;
    Frames(1);
    EXPECT_EQ(band->builds, 1);
    // Only 0.2 more, but 5.1 from where the mesh was built. The distance is measured from the last
    // build and not from the last frame, so slow drift rebuilds too.
    capture.center.x += 0.2f;
    Frames(1);
    EXPECT_EQ(band->builds, 2);

    view->OnCapturePointRadiusShow(3);
    EXPECT_TRUE(band->visible);
    EXPECT_EQ(band->color, std::vector<float>(AvCaptureColor(3), AvCaptureColor(3) + 4));
    view->OnCapturePointRadiusUpdate(6);  // past the table: the colour stays
    EXPECT_EQ(band->color, std::vector<float>(AvCaptureColor(3), AvCaptureColor(3) + 4));
    view->OnCapturePointRadiusHide();
    EXPECT_FALSE(band->visible);

    // A second shape builds a new band in place of the first.
    view->OnCapturePointShapeSet();
    // The view releases the old band once, and the new one is built on the next frame like the
    // first.
    EXPECT_EQ(band->releases, 1);
    ASSERT_EQ(render.bands.size(), 2u);
    Frames(1);
    EXPECT_EQ(render.bands[1]->builds, 1);
}

TEST_F(AvCaptureTest, TheDecalShowsClampedProgressAndKeepsItsColoursForNoSide) {
    CAvGadgetCapturePoint* without = CreatePoint(91);
    EXPECT_EQ(without->GetDecal(), nullptr);
    // A progress notice has to be harmless for a point that has no decal.
    without->OnCapturePointProgress();
    EXPECT_TRUE(render.decals.empty());

    // Set before the second point is created, because the texture is read at creation.
    capture.decalTexture = 4242;
    CAvGadgetCapturePoint* view = CreatePoint(92);
    ASSERT_NE(view->GetDecal(), nullptr);
    EXPECT_EQ(render.lastTexture, 4242u);
    Model* decal = render.decals.at(0).get();
    // Values outside 0 to 1 are clamped. A value of 0.3 is shown as it is or turned round to 1 -
    // 0.3 = 0.7, depending on who captures, who owns the point and whether a neutral state is
    // allowed.
    struct Case {
        float value;
        uint32_t capturing, owned;
        bool neutral;
        float progress;
    } cases[] = {
        {1.7f, 2, 5, false, 1.0f}, {-0.2f, 2, 5, false, 0.0f}, {0.3f, 2, 1, true, 0.3f},
        {0.3f, 2, 1, false, 0.7f}, {0.3f, 0, 5, true, 0.7f},
    };
    for (const Case& c : cases) {
        capture.value = c.value, capture.captureColor = c.capturing, capture.ownedColor = c.owned;
        capture.neutral = c.neutral;
        view->OnCapturePointProgress();
        EXPECT_FLOAT_EQ(decal->constants[AVCAPTURE_CONST_PROGRESS][0], c.progress) << c.value << " " << c.capturing;
    }
    // Colour 5 leaves the owned colour as the last real side set it.
    EXPECT_EQ(decal->constants[AVCAPTURE_CONST_OWNED], std::vector<float>(AvCaptureColor(1), AvCaptureColor(1) + 4));
    capture.decalHidden = true;
    view->OnCapturePointDecalHidden();
    EXPECT_TRUE(decal->hidden);
}

// The server's words for a gadget's view: the last of each of operations
// 33 to 35 kept, at most six words, other operations ignored.
TEST_F(AvGadgetTest, AGadgetViewKeepsTheServersLastWordsOfEachOperation) {
    CAvGadget* view = Create(NewGadget(40, 7));
    const uint32_t first[5] = {1, 2, 3, 4, 5}, second[8] = {6, 7, 8, 9, 10, 11, 12, 13};
    // Five words fit. The eight words of operation 35 are cut to the first six, 6 to 11, which is
    // why the last kept word is 11.
    view->OnServerWords(33, first, 5);
    view->OnServerWords(35, second, 8);
    // Replaces the earlier five words as a whole. The count drops to 2, and nothing of the longer
    // message stays behind.
    view->OnServerWords(33, second, 2);
    view->OnServerWords(36, first, 5);
    uint32_t out[AV_SERVER_WORDS] = {};
    ASSERT_EQ(view->GetServerWords(33, out), 2u);
    EXPECT_EQ(out[1], 7u);
    ASSERT_EQ(view->GetServerWords(35, out), AV_SERVER_WORDS);
    EXPECT_EQ(out[5], 11u);
    // Operation 34 is one that is kept but none has come, so it reads as empty, just as 36 does,
    // which is ignored.
    EXPECT_EQ(view->GetServerWords(34, out), 0u);
    EXPECT_EQ(view->GetServerWords(36, out), 0u);
}

}  // namespace
