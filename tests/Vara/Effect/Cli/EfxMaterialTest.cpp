// The material effect: the colour modes' constants, the weight's fades,
// and which of several effects owns a model's colour.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "tests/Vara/Effect/Cli/EfxTestKinds.h"

namespace {

using namespace EfxTest;

// A recording model: each call that matters to the material effect is kept in plain members, so a
// test can read back what reached the model. The calls with empty bodies have no bearing on
// materials or colours.
class CColourModel final : public AgentView::IAvModel {
public:
    // References are only counted and the object is not deleted at zero, since the tests hold
    // their models by value. A count of 0 after the effects have gone proves that every AddRef had
    // its Release.
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    bool IsLoaded() override { return loaded; }
    void SetHidden(bool) override {}
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override {}
    void SetDetailLevel(uint32_t) override {}
    // Keeps the last value per token and counts the calls. The count lets a test show that nothing
    // at all was sent, which the map alone could not tell from the same value being sent again.
    void SetShaderConstant(uint32_t token, const float value[4]) override {
        constants[token] = {value[0], value[1], value[2], value[3]};
        ++sets;
    }
    void UpdateForCamera(const float*, float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0; }
    // Material slots when some are named (else the whole model is slot 0).
    uint32_t GetMaterialSlotCount() override { return slots.empty() ? 1 : static_cast<uint32_t>(slots.size()); }
    // An index past the named slots gives token 0 and lock 0, so the single unnamed slot of a
    // plain model reads as unlocked.
    uint64_t GetMaterialSlotToken(uint32_t slot) override { return slot < slots.size() ? slots[slot].token : 0; }
    uint32_t GetMaterialSlotLock(uint32_t slot) override { return slot < slots.size() ? slots[slot].lock : 0; }
    bool ReplaceSlotMaterial(uint32_t slot, const char16_t* material, const char16_t* decal,
                             const char16_t* decalNormal) override {
        // Refusal comes before any write, so a failed replacement leaves the slot's material as it
        // was. The per-slot priority test depends on that.
        if (!replaces || slot >= slots.size())
            return false;
        // A null material is recorded as a marker text, because an empty string already means that
        // the slot was not replaced or has been restored.
        slots[slot].material = material ? material : u"(own)";
        slots[slot].decal = decal ? decal : u"";
        slots[slot].decalNormal = decalNormal ? decalNormal : u"";
        return true;
    }
    // The other form of replacement: textures arrive as pairs of name and file instead of the
    // fixed decal pair. Both arrays must hold count entries, and each file must be a real string,
    // as it is copied into a std::u16string.
    bool ReplaceSlotMaterialTextures(uint32_t slot, const char16_t* material, uint32_t count, const uint64_t* names,
                                     const char16_t* const* files) override {
        if (!replaces || slot >= slots.size())
            return false;
        slots[slot].material = material ? material : u"(own)";
        // Drops the pairs of an earlier call, so the map shows just what the latest replacement
        // brought.
        slots[slot].textures.clear();
        for (uint32_t i = 0; i < count; ++i)
            slots[slot].textures[names[i]] = files[i];
        return true;
    }
    // Resolves one known token and gives null for the others. The operations test uses that token
    // as a source without naming a file itself.
    const char16_t* GetMaterialFileForToken(uint64_t token) override {
        return token == 0x53544F4E ? u"Stone.mat" : nullptr;
    }
    // Rebuilds the slot from its token and lock alone, which clears the recorded textures and
    // constants along with the material. Read a slot's constants before its material is given
    // back.
    void RestoreSlotMaterial(uint32_t slot) override {
        if (slot < slots.size())
            slots[slot] = Named(slots[slot].token, slots[slot].lock);
    }
    // Without named slots the value goes to the whole model's map and raises the call count. With
    // named slots it lands in that slot only and the count stays put, so tests on named slots must
    // look at the slot's own constants.
    void SetSlotShaderConstant(uint32_t slot, uint32_t token, const float value[4]) override {
        if (slots.empty())
            return SetShaderConstant(token, value);
        if (slot < slots.size())
            slots[slot].constants[token] = {value[0], value[1], value[2], value[3]};
    }
    // What one slot has received. An empty material means that the model's own one is showing; the
    // decal pair and the texture map are filled by different replacement calls.
    struct Slot {
        uint64_t token = 0;
        uint32_t lock = 0;
        std::u16string material, decal, decalNormal;
        std::map<uint64_t, std::u16string> textures;
        std::map<uint32_t, std::array<float, 4>> constants;
    };
    // Gives a slot with nothing replaced on it. It serves both to set up a model and to put a slot
    // back in RestoreSlotMaterial.
    static Slot Named(uint64_t token, uint32_t lock) {
        Slot slot;
        slot.token = token;
        slot.lock = lock;
        return slot;
    }
    int refs = 0, sets = 0;
    // Switches for the failure cases: loaded is what IsLoaded reports, and replaces set to false
    // makes both replacement calls refuse.
    bool loaded = true, replaces = true;
    std::vector<Slot> slots;
    std::map<uint32_t, std::array<float, 4>> constants;
};

// The smallest host an effect can attach to: it hands out whatever model it is given and passes
// notifications to the effects registered in its list. The model is borrowed, so it must outlive
// its use through the host.
class CModelHost final : public IEffectHost {
public:
    // Tells the effects still registered that the host is going, while the list can still be
    // walked.
    ~CModelHost() { list.NotifyDestroyed(); }
    void AddEffectNotify(IEffectHostNotify* notify) override { list.Add(notify); }
    void RemoveEffectNotify(IEffectHostNotify* notify) override { list.Remove(notify); }
    AgentView::IAvModel* GetHostModel() override { return model; }
    CEffectHostList list;
    AgentView::IAvModel* model = nullptr;
};

TEST(EfxMaterialBlend, TheFiveModesAndTheOneWithoutAConstant) {
    const float c[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The rows fit a strength of scale * (1 - amount). Mode 0 multiplies every channel by it: 0.25
    // * 0.5 * 0.5 = 0.0625. Mode 1 leaves the colour alone and multiplies only alpha: 1 * 0.5 *
    // 0.5 = 0.25. Mode 3 moves from 0.5 towards the colour: 0.5 + (0.25 - 0.5) * 0.5 = 0.375, and
    // at strength 0 every channel is 0.5.
    struct {
        uint32_t mode;
        float scale, amount;
        float want[4];
    } const table[] = {
        {0, 0.5f, 0.5f, {0.0625f, 0.125f, 0.1875f, 0.25f}},
        {1, 0.5f, 0.5f, {0.25f, 0.5f, 0.75f, 0.25f}},
        {3, 1.0f, 0.5f, {0.375f, 0.5f, 0.625f, 0.75f}},
        {3, 0.0f, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {5, 1.0f, 0.5f, {-1.0f, 0.0f, 1.0f, 0.0f}},
        {6, 1.0f, 0.5f, {0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const auto& row : table) {
        float out[4];
        // An assertion and not an expectation, because the channels are read next and out has no
        // initial value if the mode is refused.
        ASSERT_TRUE(EffectMaterialBlend(row.mode, c, row.scale, row.amount, out)) << row.mode;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], row.want[i]) << "mode " << row.mode << " channel " << i;
    }
    float out[4];
    EXPECT_FALSE(EffectMaterialBlend(4, c, 1, 0, out));
    EXPECT_FALSE(EffectMaterialBlend(2, c, 1, 0, out)) << "the material-file form has no colour";
}

class EfxMaterialTest : public ::testing::Test {
protected:
    void SetUp() override { host.model = &model; }
    // Builds an effect from a record and attaches it. The record is copied into storage obtained
    // from the context's definitions, so a test may change its own data and call Make again
    // without touching effects made earlier. Attaching is what gives the effect its model, and the
    // tests read weights and ownership straight after this returns.
    CEffectMaterial* Make(const EffectMaterialData& data) {
        EffectMaterialData* kept = context.Defs().Make<EffectMaterialData>();
        *kept = data;
        EffectDef def;
        def.type = EFFECT_DEF_TYPE_MATERIAL;
        def.typeData = kept;
        auto* effect =
            static_cast<CEffectMaterial*>(context.CreateEffect(context.Defs().Add(def), 0, 0, 0, 0, 0, 1.0f, 0));
        EffectAttach attach;
        effect->AttachToHost(&host, attach, 0);
        return effect;
    }
    uint32_t Token(uint32_t mode) const { return EFFECT_MATERIAL_TOKEN_FIRST + mode; }

    // The order matters: members are destroyed in reverse, so the context goes first, while the
    // host and model its effects point to still exist, and the host goes before the model.
    CColourModel model;
    CModelHost host;
    CContext context;
};

TEST_F(EfxMaterialTest, WeightFadesInAfterTheDelayHoldsAndRestartsAtOneWhenStopped) {
    EffectMaterialData data;
    data.fadeInMs = 200;
    data.holdMs = 300;
    data.fadeOutMs = 100;
    data.startDelayMs = 100;
    CEffectMaterial* effect = Make(data);
    EXPECT_EQ(effect->GetWeight(), 0.0f);
    // The rate is weight per second: a fade-in of 200 ms gives 1 / 0.2 = 5.
    EXPECT_FLOAT_EQ(effect->GetRate(), 5.0f);
    context.Update(0.05f);
    EXPECT_EQ(effect->GetWeight(), 0.0f) << "the start delay";
    // This frame runs from 50 ms to 150 ms and crosses the end of the delay at 100 ms. The whole
    // frame counts towards the fade, 0.1 * 5 = 0.5, not just the 50 ms after the delay.
    context.Update(0.1f);
    EXPECT_FLOAT_EQ(effect->GetWeight(), 0.5f);
    // Stopped while fading in: the fade-out starts from 1.
    context.StopEffect(effect, false);
    EXPECT_EQ(effect->GetWeight(), 1.0f);
    // Negative while fading out: 100 ms gives -1 / 0.1 = -10, so the next 50 ms take the weight
    // from 1 to 0.5.
    EXPECT_FLOAT_EQ(effect->GetRate(), -10.0f);
    context.Update(0.05f);
    EXPECT_FLOAT_EQ(effect->GetWeight(), 0.5f);
    // 60 ms more carries the fade past zero. The zero-length frame after it gives the context
    // another pass to drop the finished effect without adding time.
    context.Update(0.06f);
    context.Update(0.0f);
    EXPECT_EQ(context.GetEffectCount(), 0u);
    EXPECT_EQ(model.refs, 0) << "the model is let go";

    data.fadeInMs = 0;
    data.fadeOutMs = 0;
    data.startDelayMs = 0;
    CEffectMaterial* instant = Make(data);
    EXPECT_EQ(instant->GetWeight(), 1.0f) << "no fade-in: full at once";
    EXPECT_EQ(instant->GetRate(), 0.0f);
    // With no delay and no fade-in the end lies at 0 + 300 ms, which a single frame of 310 ms
    // passes.
    context.Update(0.31f);
    EXPECT_TRUE(instant->IsStopping()) << "fade-in + hold reached";
    EXPECT_EQ(instant->GetWeight(), 0.0f) << "no fade-out: gone at once";
}

TEST_F(EfxMaterialTest, AnEqualOrHigherPriorityTakesTheColourALowerOneNeverDoes) {
    EffectMaterialData data;
    data.mode = 0;
    data.holdMs = 10000;
    data.priority = 5;
    data.colour[0] = 255;
    data.blendMax = 0;  // the amount stays 0: the colour goes as it is
    CEffectMaterial* first = Make(data);
    EXPECT_TRUE(first->OwnsColour());
    // The byte 255 becomes 1.0, and with an amount of 0 mode 0 sends it undiminished. The model
    // has no named slots, so the value is found in its own map.
    EXPECT_FLOAT_EQ(model.constants[Token(0)][0], 1.0f) ;
    data.priority = 4;
    CEffectMaterial* lower = Make(data);
    context.Update(0.016f);
    EXPECT_TRUE(first->OwnsColour());
    EXPECT_FALSE(lower->OwnsColour());
    data.priority = 5;
    CEffectMaterial* equal = Make(data);
    EXPECT_TRUE(equal->OwnsColour()) << "a tie: the later claim wins";
    // The owner leaves: its constant goes back to zero and the colour is
    // free for the next claim, even a lower one.
    context.StopEffect(equal, true);
    // Several frames are run so that the stopped effect can detach and a remaining one can claim.
    // Colour claims are made again while an effect runs, which is how one that was refused or lost
    // the colour can still get it.
    context.Update(0.016f);
    context.Update(0.016f);
    context.Update(0.016f);
    // Either may claim first once the colour is free, so the test accepts both. Stopping the
    // higher one next leaves a single possible owner.
    EXPECT_TRUE(first->OwnsColour() || lower->OwnsColour());
    context.StopEffect(first, true);
    context.Update(0.016f);
    context.Update(0.016f);
    EXPECT_TRUE(lower->OwnsColour());
    context.StopEffect(lower, true);
    for (int i = 0; i < 3; ++i)
        context.Update(0.016f);
    EXPECT_EQ(model.constants[Token(0)], (std::array<float, 4>{0, 0, 0, 0}));
    // A model not loaded yet gets nothing.
    model.loaded = false;
    // Compares the number of calls, since the map still holds values from the effects above.
    const int sets = model.sets;
    Make(data);
    context.Update(0.016f);
    EXPECT_EQ(model.sets, sets);
}


// A model of three named slots, the last one locked.
class EfxMaterialSlotTest : public EfxMaterialTest {
protected:
    static constexpr uint64_t ARMS = 0x41524D53, BODY = 0x424F4459, HELM = 0x48454C4D;
    void SetUp() override {
        // The base SetUp puts the model on the host; the slots must be named before the first
        // Make, because effects claim them on attaching.
        EfxMaterialTest::SetUp();
        model.slots = {CColourModel::Named(ARMS, 0), CColourModel::Named(BODY, 0), CColourModel::Named(HELM, 1)};
    }
    // A record in the material-file form with a long hold, so that it does not end by itself
    // during a test. Equal blend limits keep the amount at 0.25 whatever the weight is.
    static EffectMaterialData FileForm(int32_t priority, uint32_t flags = 0) {
        EffectMaterialData data;
        data.mode = EFFECT_MATERIAL_MODE_FILE;
        data.holdMs = 10000;
        data.fadeOutMs = 200;
        data.priority = priority;
        data.flags = flags;
        data.blendMin = 0.25f;
        data.blendMax = 0.25f;  // m stays 0.25: the blend constant is 0.75
        return data;
    }
    // Appends one entry to the record's list. The count is not checked against the list's
    // capacity, so callers must stay within it. Only the red channel is set; the others keep the
    // record's defaults.
    static void Replace(EffectMaterialData* data, uint64_t slot, const char16_t* material, uint8_t red = 255,
                        const char16_t* decal = nullptr, const char16_t* decalNormal = nullptr) {
        EffectMaterialReplacement& entry = data->replacements[data->replacementCount++];
        entry.slot = slot;
        entry.material = material;
        entry.colour[0] = red;
        entry.decal = decal;
        entry.decalNormal = decalNormal;
    }
    // Reads the fixture's own model, even when a test has put another one on the host.
    CColourModel::Slot& At(uint32_t slot) { return model.slots[slot]; }
};

TEST_F(EfxMaterialSlotTest, TheFileFormReplacesItsSlotsSkipsLockedOnesAndGivesThemBackOnDetach) {
    EffectMaterialData data = FileForm(3);
    Replace(&data, ARMS, u"Glow.mat", 128, u"Glow.dds", u"GlowN.dds");
    Replace(&data, HELM, u"Glow.mat");
    Replace(&data, 0x4E4F4E45, u"Glow.mat");  // a slot the model lacks
    Replace(&data, BODY, u"Ice.mat", 255, u"Ice.dds");  // one texture named: none used
    CEffectMaterial* effect = Make(data);
    EXPECT_TRUE(effect->IsApplied());
    EXPECT_EQ(At(0).material, u"Glow.mat");
    EXPECT_EQ(At(0).decal, u"Glow.dds");
    EXPECT_EQ(At(0).decalNormal, u"GlowN.dds");
    EXPECT_EQ(At(1).material, u"Ice.mat");
    EXPECT_EQ(At(1).decal, u"") << "textures go only as a pair";
    EXPECT_EQ(At(2).material, u"") << "a locked slot without the force flag";
    EXPECT_FALSE(effect->OwnsMaterial(2));
    // Colour bytes are scaled by 255, so 128 arrives as about 0.502.
    EXPECT_FLOAT_EQ(At(0).constants[EFFECT_MATERIAL_TOKEN_COLOUR][0], 128 / 255.0f);
    EXPECT_EQ(At(0).constants[EFFECT_MATERIAL_TOKEN_BLEND], (std::array<float, 4>{0.75f, 0.75f, 0.75f, 0.75f}));
    EXPECT_TRUE(At(2).constants.empty());

    // The force flag takes the locked slot; detaching gives every owned
    // slot its own material back.
    EffectMaterialData forced = FileForm(3, EFFECT_MATERIAL_FLAG_FORCE);
    Replace(&forced, HELM, u"Gold.mat");
    CEffectMaterial* force = Make(forced);
    EXPECT_EQ(At(2).material, u"Gold.mat");
    // Passing true does not wait for the fade-out: the slots are back after two frames of 16 ms,
    // though this record's fade lasts 200 ms.
    context.StopEffect(effect, true);
    context.Update(0.016f);
    context.Update(0.016f);
    EXPECT_EQ(At(0).material, u"");
    EXPECT_EQ(At(1).material, u"");
    EXPECT_EQ(At(2).material, u"Gold.mat") << "another effect's slot stays";
    EXPECT_TRUE(force->OwnsMaterial(2));

    // Without a list the record's file goes over every slot it may take.
    EffectMaterialData every = FileForm(3);
    every.materialFile = u"Stone.mat";
    Make(every);
    EXPECT_EQ(At(0).material, u"Stone.mat");
    EXPECT_EQ(At(1).material, u"Stone.mat");
    EXPECT_EQ(At(2).material, u"Gold.mat");
}

TEST_F(EfxMaterialSlotTest, PriorityDecidesPerSlotAndAModelThatCannotReplaceKeepsItsOwner) {
    EffectMaterialData high = FileForm(5);
    Replace(&high, ARMS, u"High.mat");
    CEffectMaterial* first = Make(high);
    EffectMaterialData low = FileForm(4);
    Replace(&low, ARMS, u"Low.mat");
    Replace(&low, BODY, u"Low.mat");
    CEffectMaterial* lower = Make(low);
    EXPECT_EQ(At(0).material, u"High.mat") << "a lower priority never takes a slot";
    EXPECT_EQ(At(1).material, u"Low.mat") << "a free slot goes to any claim";
    EXPECT_TRUE(first->OwnsMaterial(0));
    EXPECT_TRUE(lower->OwnsMaterial(1));
    context.Update(0.016f);
    EXPECT_EQ(At(0).material, u"High.mat") << "once applied nothing is claimed again";

    // From here the model refuses replacements. An effect must become a slot's owner only when the
    // replacement succeeds; otherwise the earlier owner would lose a slot that still shows its
    // material.
    model.replaces = false;
    EffectMaterialData equal = FileForm(5);
    Replace(&equal, ARMS, u"Equal.mat");
    CEffectMaterial* failed = Make(equal);
    EXPECT_TRUE(first->OwnsMaterial(0)) << "the replacement failed: the slot keeps its owner";
    EXPECT_FALSE(failed->OwnsMaterial(0));
    model.replaces = true;
    // The same record made again, now that the model accepts: the tie wins, so the refusal alone
    // had held it back.
    CEffectMaterial* tie = Make(equal);
    EXPECT_TRUE(tie->OwnsMaterial(0)) << "a tie: the later claim wins";
    EXPECT_EQ(At(0).material, u"Equal.mat");

    // A new model on the host: the old one gets its own materials back and
    // the new one the replacements.
    CColourModel next;
    next.slots = {CColourModel::Named(ARMS, 0)};
    // The host's model is changed before the event is sent, so that GetHostModel and the event's
    // argument agree on the new one.
    host.model = &next;
    host.list.NotifyEvent(&next);
    EXPECT_EQ(At(0).material, u"");
    EXPECT_EQ(At(1).material, u"");
    EXPECT_NE(next.slots[0].material, u"") << "the claims run again on the new model";
    // High.mat and Equal.mat have the same priority, so which of them ends up here depends on the
    // order of the claims. Low.mat cannot: it is refused after a higher one and replaced if it
    // came first.
    EXPECT_NE(next.slots[0].material, u"Low.mat");
    // The second model is local to this test and dies before the fixture's context, so the effects
    // have to let go of it here.
    context.Clear();
    EXPECT_EQ(next.slots[0].material, u"");
    EXPECT_EQ(next.refs, 0);
    EXPECT_EQ(model.refs, 0);
}

TEST_F(EfxMaterialSlotTest, TheColourGoesToEverySlotItMayTakeAndBackToZero) {
    EffectMaterialData data;
    data.mode = 6;
    data.holdMs = 10000;
    // With alpha 0 the alpha that mode 6 sends shows the blend amount, 0.5 here. A full alpha
    // would stay 1, as in the blend table above.
    data.colour[3] = 0;
    data.blendMin = data.blendMax = 0.5f;
    CEffectMaterial* plain = Make(data);
    data.flags = EFFECT_MATERIAL_FLAG_FORCE;
    // Below the other record's priority, so this effect can win only where that one may not go, on
    // the locked slot.
    data.priority = -1;
    CEffectMaterial* forced = Make(data);
    const uint32_t token = Token(6);
    EXPECT_TRUE(plain->OwnsColour(0));
    EXPECT_TRUE(plain->OwnsColour(1));
    EXPECT_TRUE(forced->OwnsColour(2)) << "only the forced record reaches the locked slot";
    EXPECT_FALSE(forced->OwnsColour(0)) << "and it is below the owner elsewhere";
    EXPECT_FLOAT_EQ(At(2).constants[token][3], 0.5f);
    context.StopEffect(forced, true);
    context.Update(0.016f);
    context.Update(0.016f);
    EXPECT_EQ(At(2).constants[token], (std::array<float, 4>{0, 0, 0, 0}));
    // The other effect's slots keep their colour: only the constants of the effect that left are
    // zeroed.
    EXPECT_FLOAT_EQ(At(0).constants[token][3], 0.5f);
}

// Which slots a list entry acts on.
TEST(EfxMaterialFilter, TheListsAndTheSourceToken) {
    constexpr uint64_t A = 0x41, B = 0x42, S = 0x53;
    EffectMaterialSlotFilter none;
    // An exclude list without an include list lets nothing through, not even A, which is not on
    // it.
    EffectMaterialSlotFilter excludeB;
    excludeB.exclude[excludeB.excludeCount++] = B;
    // An include list that is present but empty acts as if there were none: A passes without a
    // source token and is refused with one.
    EffectMaterialSlotFilter emptyInclude;
    emptyInclude.hasInclude = true;
    // Starts as a copy of the exclude filter, so B stands on both lists.
    EffectMaterialSlotFilter includeA = excludeB;
    includeA.hasInclude = true;
    includeA.include[includeA.includeCount++] = A;
    includeA.include[includeA.includeCount++] = B;  // the exclude list wins
    // A source token without lists limits the filter to the slot of the same token: S passes and A
    // does not. S also passes the last filter, although its include list does not name it.
    struct {
        const EffectMaterialSlotFilter* filter;
        uint64_t slot, source;
        bool passes;
    } const table[] = {
        {&none, 0, 0, true},           {&none, A, 0, true},           {&none, A, S, false},
        {&none, S, S, true},           {&excludeB, 0, 0, false},      {&excludeB, B, 0, false},
        {&excludeB, A, 0, false},      {&emptyInclude, A, 0, true},   {&emptyInclude, A, S, false},
        {&includeA, A, 0, true},       {&includeA, B, 0, false},      {&includeA, S, S, true},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.filter->Passes(row.slot, row.source), row.passes)
            << "slot " << row.slot << " source " << row.source;
}

TEST(EfxMaterialTrackTest, KeysAreLinesAndTheTrackEndsAtTheLastKey) {
    EffectMaterialTrack track;
    track.keys[0] = {100, {0, 0, 0, 1}};
    track.keys[1] = {300, {1, 0.5f, 0, 1}};
    track.count = 2;
    struct {
        uint32_t ms;
        float red;
        bool running;
    } const table[] = {{0, 0, true}, {100, 0, true}, {200, 0.5f, true}, {299, 0.995f, true}, {300, 1, false}, {900, 1, false}};
    // Before the first key its value holds, and between keys the value is linear: at 299 ms it is
    // (299 - 100) / (300 - 100) = 0.995. From the last key on Evaluate returns false but still
    // writes that key's value, so callers can use the output of an ended track.
    for (const auto& row : table) {
        float out[4];
        EXPECT_EQ(track.Evaluate(row.ms, out), row.running) << row.ms;
        EXPECT_FLOAT_EQ(out[0], row.red) << row.ms;
    }
}

// Operations: the source material with its textures over the slots the
// lists let through (the model's file for a source token), the parameters
// on the owned slots from their tracks while they run, and all given back.
TEST_F(EfxMaterialSlotTest, OperationsPutTheirSourceOverTheSlotsTheirListsLetThroughAndAnimateParameters) {
    EffectMaterialData data = FileForm(3);
    EffectMaterialOperation& glow = data.operations[data.operationCount++];
    glow.source = u"Glow.mat";
    glow.textureSlots[0] = 0x44494646;  // 'DIFF'
    glow.textureFiles[0] = u"Glow.dds";
    glow.textureCount = 1;
    glow.filter.hasInclude = true;
    glow.filter.include[glow.filter.includeCount++] = ARMS;
    glow.filter.include[glow.filter.includeCount++] = HELM;  // locked: skipped
    EffectMaterialParam& pulse = glow.params[glow.paramCount++];
    pulse.constant = 0x50554C53;
    pulse.track.keys[0] = {0, {0, 0, 0, 0}};
    pulse.track.keys[1] = {1000, {1, 1, 1, 1}};
    pulse.track.count = 2;
    EffectMaterialParam& tint = glow.params[glow.paramCount++];
    tint.constant = 0x54494E54;
    // This parameter has no track, so its fixed colour is sent: 51 / 255 = 0.2.
    tint.colour[0] = 51;
    EffectMaterialOperation& stone = data.operations[data.operationCount++];
    stone.sourceToken = 0x53544F4E;  // the model names the file
    stone.filter.hasInclude = true;
    stone.filter.include[stone.filter.includeCount++] = BODY;
    stone.filter.include[stone.filter.includeCount++] = ARMS;
    // ARMS is on both lists and the exclusion wins. Otherwise this second operation would also
    // reach the slot that the first one covers.
    stone.filter.exclude[stone.filter.excludeCount++] = ARMS;
    CEffectMaterial* effect = Make(data);
    EXPECT_TRUE(effect->IsApplied());
    EXPECT_EQ(At(0).material, u"Glow.mat");
    EXPECT_EQ(At(0).textures[0x44494646], u"Glow.dds");
    EXPECT_EQ(At(1).material, u"Stone.mat") << "the second operation, ARMS excluded";
    EXPECT_EQ(At(2).material, u"") << "locked";
    EXPECT_FLOAT_EQ(At(0).constants[0x54494E54][0], 0.2f);
    EXPECT_FLOAT_EQ(At(0).constants[0x50554C53][0], 0.0f);
    EXPECT_TRUE(At(2).constants.empty()) << "parameters go only to the slots this effect owns";
    // Half a second in the track stands halfway; once it ends it is left alone.
    context.Update(0.5f);
    EXPECT_FLOAT_EQ(At(0).constants[0x50554C53][0], 0.5f);
    // Now at 1.1 s, past the last key at 1 s. The frame in which the track ends still sends the
    // end value, so the parameter does not stop just short of 1.
    context.Update(0.6f);
    EXPECT_FLOAT_EQ(At(0).constants[0x50554C53][0], 1.0f);
    // A value the track could not produce. If the effect still wrote the parameter, the next frame
    // would put 1 back.
    At(0).constants[0x50554C53][0] = 7;
    context.Update(0.1f);
    EXPECT_FLOAT_EQ(At(0).constants[0x50554C53][0], 7.0f) << "an ended track stops animating";
    // Detaching gives the materials back at once; no further frame is needed.
    effect->Detach();
    EXPECT_EQ(At(0).material, u"");
    EXPECT_EQ(At(1).material, u"");
}

// A blender list: each entry its track's colour by its own mode on its own
// slots; the record's colour and mode are not used. An entry without a
// track stops the effect and logs.
TEST_F(EfxMaterialSlotTest, ColourBlendersFollowTheirTracksOnTheirSlotsAndOneWithoutATrackStopsTheEffect) {
    EffectMaterialData data;
    data.mode = 0;
    data.holdMs = 10000;
    data.blendMin = data.blendMax = 0;
    // The record's green is 0, so the green of 1 found on the BODY slot below can only come from
    // that blender's track.
    data.colour[1] = 0;
    EffectMaterialBlender& arms = data.blenders[data.blenderCount++];
    arms.filter.hasInclude = true;
    arms.filter.include[arms.filter.includeCount++] = ARMS;
    arms.mode = 6;
    arms.track.keys[0] = {0, {1, 0, 0, 0}};
    arms.track.keys[1] = {1000, {0, 0, 1, 0}};
    arms.track.count = 2;
    EffectMaterialBlender& body = data.blenders[data.blenderCount++];
    body.filter.hasInclude = true;
    body.filter.include[body.filter.includeCount++] = BODY;
    body.mode = 1;
    // A track with one key at 0 has ended from the start, yet its colour is still sent.
    body.track.keys[0] = {0, {0, 1, 0, 1}};
    body.track.count = 1;
    CEffectMaterial* effect = Make(data);
    context.Update(0.5f);
    // Halfway between red and blue after 0.5 s of a 1 s track, so both channels stand at 0.5.
    const auto armsColour = At(0).constants[Token(6)];
    EXPECT_FLOAT_EQ(armsColour[0], 0.5f);
    EXPECT_FLOAT_EQ(armsColour[2], 0.5f);
    // Asked with count because indexing the map would insert a zero entry for the token.
    EXPECT_FALSE(At(0).constants.count(Token(0))) << "the record's own mode is not used";
    EXPECT_FLOAT_EQ(At(1).constants[Token(1)][1], 1.0f);
    EXPECT_FALSE(At(1).constants.count(Token(6)));
    EXPECT_TRUE(At(2).constants.empty()) << "locked";
    effect->Detach();
    EXPECT_EQ(At(0).constants[Token(6)], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(At(1).constants[Token(1)], (std::array<float, 4>{0, 0, 0, 0}));

    EffectMaterialData broken = data;
    // Only the second entry loses its track; the first one is still complete, and the effect must
    // stop all the same.
    broken.blenders[1].track.count = 0;
    // Without a track the blender stops its effect: it may be gone within
    // the frame, so it is watched through a weak reference.
    const CEffectRef stopped(Make(broken));
    context.Update(0.1f);
    EXPECT_TRUE(!stopped || stopped.Get()->IsStopping());
}

}  // namespace
