// Transformations through messages 504 and 505: the slot in force, the
// camera pair the controlled player's transformation borrows and gives
// back, and the slots the messages may not name.

#include <string>
#include <utility>
#include <vector>

#include "Vara/Char/Cli/CharCliTransform.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// Transformations 10 and 11 have camera pairs, 12 none; species 20.
class CTransformTestContent final : public ITransformationContent {
public:
    bool FindTransformation(uint32_t id, TransformationDef* out) override {
        if (id < 10 || id > 12)
            return false;
        *out = {id, id != 12, {static_cast<float>(id), static_cast<float>(id) + 0.5f}, 0};
        return true;
    }
    bool FindSpecies(uint32_t id, TransformationDef* out) override {
        *out = {id, false, {}, 0};
        return id == 20;
    }
    bool HasSkill(uint32_t transformationId, uint32_t skillId) override { return skillId == transformationId * 100; }
};

// Records every set of the pair; starts at (1, 2).
class CRecordedCamera final : public IWorldCameraPair {
public:
    void GetCameraPair(float* a, float* b) const override {
        *a = pair[0];
        *b = pair[1];
    }
    void SetCameraPair(float a, float b) override {
        pair[0] = a;
        pair[1] = b;
        sets.push_back(std::to_string(a) .substr(0, 4) + " " + std::to_string(b).substr(0, 4));
    }
    float pair[2] = {1, 2};
    std::vector<std::string> sets;
};

class CTransformHeard final : public ITransformationSlotsNotify {
public:
    void OnTransformationChanged(CTransformationMgr*, uint32_t now, uint32_t before) override {
        heard.push_back(std::to_string(before) + "->" + std::to_string(now));
    }
    void OnTransformationMgrDestroyed(CTransformationMgr* m) override { m->UnregisterNotify(this); }
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

class CharCliTransform : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharSetTransformationContent(&m_content);
        CharSetWorldCameraPair(&m_camera);
        JoinLocalPlayer(1, 40);
        ASSERT_TRUE(Feed(Player(2, u"Friend")));
        chartest::CreateChar(41, CHAR_KEY_PLAYER | 2);
        ASSERT_TRUE(Feed(One(136, 41)));
        m_mgr = &Context()->PlayerFind(1)->GetTransformationMgr();
        m_mgr->RegisterNotify(&m_heard);
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        CharSetWorldCameraPair(nullptr);
        CharSetTransformationContent(nullptr);
    }
    static std::string Set(uint32_t agent, uint32_t id, uint8_t slot) {
        return MsgPeerWriter(504).Packed(agent).Packed(id).Byte(slot);
    }

    CTransformTestContent m_content;
    CRecordedCamera m_camera;
    CTransformHeard m_heard;
    CTransformationMgr* m_mgr = nullptr;
};

TEST_F(CharCliTransform, TheFirstHeldSlotIsInForceAndTheCameraComesBackFromBeforeBoth) {
    ASSERT_TRUE(Feed(Set(40, 11, 1)));
    ASSERT_TRUE(Feed(Set(40, 11, 1)));  // the same again: nothing
    ASSERT_TRUE(Feed(Set(40, 10, 0)));  // slot 0 hides slot 1
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"0->11", "11->10"}));
    uint32_t slot = 9;
    EXPECT_EQ(m_mgr->GetActive(&slot), 10u);
    EXPECT_EQ(slot, 0u);
    EXPECT_TRUE(m_mgr->IsTransformationSkill(1000));
    EXPECT_FALSE(m_mgr->IsTransformationSkill(1100));
    ASSERT_TRUE(Feed(Set(40, 0, 0)));
    ASSERT_TRUE(Feed(Set(40, 0, 1)));
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"10->11", "11->0"}));
    // Each change ends the old transformation (the camera's own pair back)
    // before the new one saves it again and sets its own: the pair saved is
    // always the one from before the first transformation.
    EXPECT_EQ(m_camera.sets, (std::vector<std::string>{"11.0 11.5", "1.00 2.00", "10.0 10.5", "1.00 2.00",
                                                       "11.0 11.5", "1.00 2.00"}));
    EXPECT_EQ(m_camera.pair[0], 1.0f);
    EXPECT_FALSE(m_mgr->HasSavedCamera());
    EXPECT_FALSE(m_mgr->IsTransformed());
}

TEST_F(CharCliTransform, OtherPlayersLeaveTheCameraAndBadSlotsAreDropped) {
    const std::vector<std::string> messages = {Set(41, 10, 0), Set(40, 12, 3), Set(40, 12, 2), Set(40, 999, 0)};
    std::vector<uint32_t> drops;
    for (const std::string& message : messages)
        drops.push_back(DropsDuring([&] { EXPECT_TRUE(Feed(message)); }));
    EXPECT_EQ(drops, (std::vector<uint32_t>{0, 1, 1, 0}));  // an unknown id empties its slot
    EXPECT_EQ(Context()->PlayerFind(2)->GetTransformationMgr().GetActive(), 10u);
    EXPECT_TRUE(m_camera.sets.empty());
    // The debug species takes slot 2 and is heard only when it is in force.
    ASSERT_TRUE(Feed(MsgPeerWriter(505).Packed(40).Packed(20)));
    ASSERT_TRUE(Feed(Set(40, 12, 1)));
    ASSERT_TRUE(Feed(MsgPeerWriter(505).Packed(40).Packed(0)));
    EXPECT_EQ(m_heard.Take(), (std::vector<std::string>{"0->20", "20->12"}));
}

}  // namespace
