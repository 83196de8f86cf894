// The composite manager: the per-frame walk over scheduled composites and
// its budget, scratch sets, the shared variant textures and their cache,
// and the component queries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Composite/CpsInt.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

// A composite that records its updates and answers from a script.
class CFakeComposite final : public CCompositeUpdatable {
public:
    // A new object carries one reference, which belongs to whoever created it. Construction alone
    // does not put it in the manager's walk; Add calls Schedule for that.
    CFakeComposite(std::vector<std::string>* log, const char* name, unsigned state, unsigned result)
        : m_log(log), m_name(name), m_state(state), m_result(result) {}
    void AddRef() override { ++m_refs; }
    // The last reference unschedules the object before it is deleted, so the manager keeps no
    // pointer to freed memory. The "gone" line goes into the fixture's log, which must therefore
    // outlive every composite.
    void Release() override {
        if (--m_refs == 0) {
            Unschedule();
            m_log->push_back(m_name + " gone");
            delete this;
        }
    }
    unsigned GetUpdateState() const override { return m_state; }
    bool HasWork() const override { return m_work; }
    unsigned Update(bool mayContinue) override {
        m_log->push_back(m_name + (mayContinue ? " full" : " held"));
        // The log line comes first and the flag is cleared before Release, so the drop happens
        // once. Since m_result is read afterwards, whoever calls Update has to hold a reference of
        // its own across the call.
        if (m_releaseInUpdate) {
            m_releaseInUpdate = false;
            Release();
        }
        // A finished composite takes itself out of the schedule from inside its own update, so the
        // manager's walk has to cope with an entry leaving while it runs.
        if (m_result == COMPOSITE_UPDATE_DONE)
            Unschedule();
        return m_result;
    }

    std::vector<std::string>* m_log;
    std::string m_name;
    unsigned m_state, m_result;
    unsigned m_refs = 1;
    bool m_work = true;
    bool m_releaseInUpdate = false;

private:
    // With a private destructor the object can live only on the heap and end only through Release,
    // which keeps the reference count the single owner of its lifetime.
    ~CFakeComposite() override = default;
};

class CompositeManager : public GrTexTest {
protected:
    // Composite state is shut down before the texture fixture beneath it, because scratch sets and
    // variant pairs refer to textures.
    void TearDown() override {
        CompositeShutdown();
        GrTexTest::TearDown();
    }
    // Keeps the creation reference in m_all until ReleaseAll. Entries are updated in the order
    // they were added, so the position in m_all is also the position in the walk.
    CFakeComposite* Add(const char* name, unsigned state, unsigned result) {
        CFakeComposite* composite = new CFakeComposite(&m_log, name, state, result);
        composite->Schedule();
        m_all.push_back(composite);
        return composite;
    }
    // Drops the one reference each entry holds, then empties the list so that none is released
    // twice. An entry that already finished is unscheduled a second time here, which must be
    // harmless.
    void ReleaseAll() {
        for (CFakeComposite* composite : m_all)
            composite->Release();
        m_all.clear();
    }
    std::vector<std::string> m_log;
    std::vector<CFakeComposite*> m_all;
};

TEST_F(CompositeManager, AStoppedUpdateHoldsBackScratchTakersForTheFrame) {
    // Four sets out: the first composite that needs one stops.
    GrTexture* sets[COMPOSITE_SCRATCH_SET_LIMIT][2] = {};
    for (auto& set : sets)
        ASSERT_EQ(CompositeScratchAcquire(true, &set[0], &set[1]), COMPOSITE_UPDATE_DONE);
    // A fifth request at the limit is answered with STOPPED and adds no set, so the count stays at
    // four.
    GrTexture* fifth[2] = {};
    EXPECT_EQ(CompositeScratchAcquire(true, &fifth[0], &fifth[1]), COMPOSITE_UPDATE_STOPPED);
    EXPECT_EQ(CompositeScratchSetCount(), 4u);

    // Traced with the budget full: "geometry" waits and changes nothing, then "needs" stops. From
    // there states 5 and 6 are skipped without a call, while states 3 and 2 are still updated but
    // told they may not continue.
    Add("geometry", 3, COMPOSITE_UPDATE_WAITING);
    Add("needs", 4, COMPOSITE_UPDATE_STOPPED);
    Add("painting", 5, COMPOSITE_UPDATE_WAITING);
    Add("loading", 6, COMPOSITE_UPDATE_WAITING);
    Add("regroup", 3, COMPOSITE_UPDATE_STOPPED);
    Add("repaint", 2, COMPOSITE_UPDATE_WAITING);
    Add("idle", 5, COMPOSITE_UPDATE_DONE)->m_work = false;
    CompositeAdvance();
    EXPECT_EQ(m_log, (std::vector<std::string>{"geometry full", "needs full", "regroup held", "repaint held"}));
    // The next frame starts with a full budget again.
    m_log.clear();
    for (auto& set : sets)
        CompositeScratchRelease(&set[0], &set[1]);
    EXPECT_EQ(CompositeScratchSetCount(), 0u);
    // Index 1 is "needs" and index 4 is "regroup". With neither stopping any more, nothing holds
    // back the walk and each composite with work gets a full update.
    m_all[1]->m_result = COMPOSITE_UPDATE_DONE;
    m_all[4]->m_result = COMPOSITE_UPDATE_WAITING;
    CompositeAdvance();
    EXPECT_EQ(m_log, (std::vector<std::string>{"geometry full", "needs full", "painting full", "loading full",
                                               "regroup full", "repaint full"}));
    // "needs" finished and left; "idle", with no work, counts as done without an update.
    EXPECT_EQ(CompositeScheduledCount(), 6u);
    ReleaseAll();
    EXPECT_EQ(CompositeScheduledCount(), 0u);
}

TEST_F(CompositeManager, ACompositeReleasedInItsOwnUpdateIsNotTouchedAgain) {
    Add("first", 2, COMPOSITE_UPDATE_WAITING);
    CFakeComposite* doomed = Add("doomed", 2, COMPOSITE_UPDATE_WAITING);
    Add("last", 2, COMPOSITE_UPDATE_WAITING);
    // The creation reference is the one dropped inside Update. The entry is therefore taken out of
    // m_all as well, or ReleaseAll would release it again.
    doomed->m_releaseInUpdate = true;  // its user lets go while it updates
    m_all.erase(m_all.begin() + 1);
    CompositeAdvance();
    EXPECT_EQ(m_log, (std::vector<std::string>{"first full", "doomed full", "doomed gone", "last full"}));
    EXPECT_EQ(CompositeScheduledCount(), 2u);
    ReleaseAll();
}

TEST_F(CompositeManager, LikeVariantsShareOnePairPaintedOnce) {
    const CompositeVariantKey key = CompositeVariantKeyMake(Token64("vesskm"), Token64("guard"), false, false);
    GrTexture* color = Keep(CompositeCreateFinalTexture(COMPOSITE_TEX_BASE, 64));
    GrTexture* normal = Keep(CompositeCreateFinalTexture(COMPOSITE_TEX_NORMAL, 64));
    CFakeComposite* painter = Add("painter", 4, COMPOSITE_UPDATE_WAITING);
    // The first user of a key gets false: the pair it brought becomes the shared one, and its
    // composite is the painter.
    EXPECT_FALSE(CompositeVariantJoin(key, painter, &color, &normal));
    // A second user takes the pair at once and keeps the painter alive while it paints.
    GrTexture* shared[2] = {};
    // A later user gets true and the existing pair, with a reference on each texture that it must
    // release itself, as happens further down.
    EXPECT_TRUE(CompositeVariantJoin(key, nullptr, &shared[0], &shared[1]));
    EXPECT_EQ(shared[0], color);
    EXPECT_EQ(painter->m_refs, 2u);
    // Another low-resolution or flagged look is a pair of its own.
    EXPECT_EQ(CompositeVariantUsers(key), 2u);
    EXPECT_EQ(CompositeVariantUsers(CompositeVariantKeyMake(Token64("vesskm"), Token64("guard"), true, false)), 0u);
    // Completing the painting gives back the extra reference on the painter, whose count falls
    // from 2 to 1. The pair itself stays cached for its users.
    CompositeVariantComplete(key, painter);
    EXPECT_EQ(painter->m_refs, 1u);
    // Each join needs its own leave. After the first one user remains and the entry survives; the
    // second removes it.
    CompositeVariantLeave(key);
    shared[0]->Release();
    shared[1]->Release();
    EXPECT_EQ(CompositeVariantCount(), 1u);
    CompositeVariantLeave(key);
    EXPECT_EQ(CompositeVariantCount(), 0u);
    ReleaseAll();
}

TEST(CompositeVariantCache, RemovalKeepsEveryOtherKeyFindable) {
    CCompositeVariantCache cache;
    std::vector<CompositeVariantKey> keys;
    for (uint32_t i = 0; i < 200; ++i) {
        // The second token is the loop index, so all keys differ. The two flags run through their
        // four combinations, which makes them part of what is hashed and compared.
        keys.push_back(CompositeVariantKeyMake(Token64(0x100 + i * 7), Token64(i), i & 1, i & 2));
        cache.Insert(keys.back(), CompositeVariantTextures{i, nullptr, nullptr, nullptr});
    }
    EXPECT_EQ(cache.Count(), 200u);
    // At most two thirds of the slots may be in use: 200 entries need a capacity of at least 300.
    EXPECT_GE(cache.Capacity() * 2, cache.Count() * 3);
    // Takes out 0, 3, 6 up to 198, which is 67 of the 200 keys, leaving gaps all over the table.
    for (uint32_t i = 0; i < 200; i += 3)
        EXPECT_TRUE(cache.Remove(keys[i]));
    EXPECT_FALSE(cache.Remove(keys[0]));
    for (uint32_t i = 0; i < 200; ++i) {
        // A removal that broke the search path of another key would show up as a null result here.
        // The user count was set to the index on insertion, so it also proves that the entry found
        // belongs to this key.
        CompositeVariantTextures* found = cache.Find(keys[i]);
        if (i % 3 == 0) {
            EXPECT_EQ(found, nullptr) << i;
        } else {
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(found->users, i);
        }
    }
}

TEST_F(CompositeManager, ComponentQueries) {
    CCompositeDataBuilder builder;
    CompositeRaceImage& race = builder.AddRace(u"Vessk Male", Token64("vesskm"));
    PackCompositeFileDataV18& skin = builder.AddComponent(race, Token64("skinbc"), 0);
    skin.flags = 2;
    // Channels 0 and 1 get the same dye mask, so the different answers for them below come from
    // the skin rule and not from the masks.
    skin.maskDye[0] = skin.maskDye[1] = 5;
    builder.AddComponent(race, Token64("chesta"), 8).maskDye[2] = 6;
    TArray<uint8_t> bytes;
    ASSERT_TRUE(builder.Write(&bytes));
    ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    const Token64 male("vesskm");
    EXPECT_FALSE(CompositeIsChannelDyeable(0, male, Token64("skinbc")));  // channel 0 shows the skin
    EXPECT_TRUE(CompositeIsChannelDyeable(1, male, Token64("skinbc")));
    // Only channel 2 of this component has a mask, so channel 0 is refused for lack of one. An
    // unknown component or an empty race is refused too.
    EXPECT_FALSE(CompositeIsChannelDyeable(0, male, Token64("chesta")));
    EXPECT_TRUE(CompositeIsChannelDyeable(2, male, Token64("chesta")));
    EXPECT_FALSE(CompositeIsChannelDyeable(1, male, Token64("nothing")));
    EXPECT_FALSE(CompositeIsChannelDyeable(1, Token64(), Token64("skinbc")));
    EXPECT_EQ(CompositeGetComponentType(male, Token64("chesta")), 8u);
    EXPECT_EQ(CompositeGetComponentType(male, Token64("nothing")), COMPOSITE_TYPE_UNKNOWN);
    EXPECT_EQ(CompositeGetChannelMode(1, male, Token64("nothing")), 0u);
    CompositeSetDefaultRace(male);
    EXPECT_EQ(CompositeGetDefaultRace(), male);
}

}  // namespace
