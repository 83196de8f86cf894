// Preloaded composites on the agent world's clock: an interest given back
// and taken again within two seconds keeps the one load; two seconds of no
// interest unload it; a removal of a key never added only logs; keys of the
// same ids in another order are other entries; a clear unloads everything.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Vara/World/Preload/PrldContext.h"
#include "Services/Token/Token.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// Stands in for the loader: it writes one line for each load and unload and hands out the
// addresses of two members as the composite and model.
class CComposites : public Preload::IComposites, public CTestLines {
public:
    // The ids arrive as second, third, first; the line puts them back in the order
    // PreloadCompositeAdd takes them. Of the arguments only the first is written.
    bool Create(uint64_t id2, uint64_t id3, uint64_t id1, const uint32_t args[3], uint32_t flags, void** composite,
                void** model) override {
        lines.push_back("load " + std::to_string(id1) + " " + std::to_string(id2) + " " + std::to_string(id3) + " " +
                        std::to_string(args[0]) + " flags " + std::to_string(flags));
        *composite = &m_composite;
        *model = &m_model;
        return true;
    }
    // Checks that the pair given back is the one Create handed out.
    void Release(void* composite, void* model) override {
        lines.push_back(composite == &m_composite && model == &m_model ? "unload" : "unload of another");
    }
    bool FullDetail() override { return fullDetail; }
    // When false, loads carry flags 8 instead of 0.
    bool fullDetail = true;

private:
    int m_composite = 0, m_model = 0;
};

class PrldContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        Preload::PreloadSetComposites(&m_composites);
    }
    void TearDown() override {
        // Has to run while the composites are still set, since unloading goes through their
        // Release.
        PreloadClear();
        Preload::PreloadSetComposites(nullptr);
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    CComposites m_composites;
    const uint32_t m_args[3] = {7, 8, 9};
};

TEST_F(PrldContextTest, AnInterestTakenAgainWithinTheDelayKeepsTheOneLoad) {
    EXPECT_EQ(PreloadCompositeAdd(1, 2, 3, m_args), 0u);
    // The second interest joins the first without another load. Two interests need two removals
    // before the wait begins.
    EXPECT_EQ(PreloadCompositeAdd(1, 2, 3, m_args), 2u);
    PreloadCompositeRemove(1, 2, 3);
    PreloadCompositeRemove(1, 2, 3);
    chartest::Advance(1500);
    EXPECT_EQ(PreloadCompositeAdd(1, 2, 3, m_args), 0u);  // counted 0 before: the wait ends
    // Goes well past the end of the first wait; an unload here would mean that the new interest
    // had not ended it.
    chartest::Advance(5000);
    EXPECT_EQ(m_composites.Take(), std::vector<std::string>{"load 1 2 3 7 flags 0"});
}

TEST_F(PrldContextTest, TwoSecondsWithoutInterestUnloadAndALaterAddLoadsAgain) {
    // Set before the first add, because the flags are settled when the load is made.
    m_composites.fullDetail = false;
    PreloadCompositeAdd(1, 2, 0, m_args);
    PreloadCompositeRemove(1, 2, 0);
    chartest::Advance(1900);
    EXPECT_TRUE(PreloadContextGet()->Find(1, 2, 0)->IsLoaded());
    // 1900 + 200 = 2100 ms, just past the two seconds. The entry can still be found after the
    // unload; only its composite is gone.
    chartest::Advance(200);
    EXPECT_FALSE(PreloadContextGet()->Find(1, 2, 0)->IsLoaded());
    const uint32_t other[3] = {1, 1, 1};
    // The reload line shows 7 and not 1, so the entry kept the arguments of its first add.
    PreloadCompositeAdd(1, 2, 0, other);  // the first arguments stay
    EXPECT_EQ(m_composites.Take(),
              (std::vector<std::string>{"load 1 2 0 7 flags 8", "unload", "load 1 2 0 7 flags 8"}));
}

TEST_F(PrldContextTest, RemovingAKeyNeverAddedLogsAndChangesNothing) {
    // Drops what the set-up logged, leaving only the removal's lines.
    m_log.Take();
    // The log prints token ids as lower-case names and an id of 0 as nothing, hence "(hero, armor,
    // )".
    PreloadCompositeRemove(Token64("Hero").Bits(), Token64("Armor").Bits(), 0);
    EXPECT_EQ(PreloadContextGet()->GetCount(), 0u);
    const std::vector<std::string> lines = m_log.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Debug:PreloadCompositeRemove called for (hero, armor, ), but the file is not preloaded"),
              lines.end());
    EXPECT_TRUE(m_composites.Take().empty());
}

TEST_F(PrldContextTest, IdsInAnotherOrderAreAnotherEntryAndAClearUnloadsEveryOne) {
    PreloadCompositeAdd(1, 2, 3, m_args);
    PreloadCompositeAdd(3, 2, 1, m_args);
    PreloadCompositeRemove(3, 2, 1);  // waiting, still loaded
    EXPECT_EQ(PreloadContextGet()->GetCount(), 2u);
    // Unloads the entry that still has an interest as well as the one that is waiting, which gives
    // two unload lines.
    PreloadClear();
    EXPECT_EQ(PreloadContextGet()->GetCount(), 0u);
    // Goes past the removed key's two seconds; a third unload line would mean its wait had
    // outlived the clear.
    chartest::Advance(3000);  // the cleared timer never fires
    EXPECT_EQ(m_composites.Take(),
              (std::vector<std::string>{"load 1 2 3 7 flags 0", "load 3 2 1 7 flags 0", "unload", "unload"}));
}

}  // namespace
