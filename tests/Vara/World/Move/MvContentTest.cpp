// The movement proxy's settings and modifiers read from a content pack
// written with the project's content writer and loaded back: the settings'
// fields at their offsets, the modifier's key and lists, lists that do not
// lie in the content, and the proxy shaped by what it read.

#include <gtest/gtest.h>

#include <cstring>

#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Move/MvContent.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Movement;
namespace CS = ContentSchema;

constexpr uint32_t HELD_FORWARD = 0x2;

class MvContentTest : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        for (uint32_t type : {Content::CONTENT_TYPE_MOVEMENT_SETTINGS, Content::CONTENT_TYPE_MOVEMENT_MODIFIER})
            m_pack.SetStandardTypeInfo(type);
        m_pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        m_pack.AddBytes(4);
    }
    uint32_t Settings(uint32_t id, std::initializer_list<std::pair<uint32_t, float>> fields) {
        const uint32_t at = m_pack.RecordOffset(m_pack.AddStandardRecord(
            Content::CONTENT_TYPE_MOVEMENT_SETTINGS, 0, nullptr, 0, id, u"Movement.Run", nullptr, CS::MOVE_SETTINGS_RECORD_BYTES));
        for (const auto& [offset, value] : fields)
            m_pack.SetU32(at + offset, CContentPackBuilder::FloatWord(value));
        return at;
    }
    uint32_t Modifier(uint32_t id, uint32_t key) {
        const uint32_t at = m_pack.RecordOffset(m_pack.AddStandardRecord(
            Content::CONTENT_TYPE_MOVEMENT_MODIFIER, 0, nullptr, 0, id, nullptr, nullptr, CS::MOVE_MODIFIER_RECORD_BYTES));
        m_pack.SetU32(at + CS::MOVE_MODIFIER_KEY, key);
        return at;
    }
    void List(uint32_t record, uint32_t field, const std::vector<uint32_t>& words, uint32_t count) {
        const uint32_t at = m_pack.AddBytes(static_cast<uint32_t>(words.size()) * 4);
        for (uint32_t i = 0; i < words.size(); ++i)
            m_pack.SetU32(at + 4 * i, words[i]);
        m_pack.SetLocalSlot(record + field, at);
        m_pack.SetU32(record + field + 4, count);
    }
    static uint32_t F(float value) { return CContentPackBuilder::FloatWord(value); }
    bool WriteAndLoad() {
        WritePacks({&m_pack});
        return Load();
    }

    CContentPackBuilder m_pack{0};
};

TEST_F(MvContentTest, RecordsAreReadAtTheirOffsetsAndListsOutsideTheContentAreEmpty) {
    Settings(5, {{32, 500}, {40, 300}, {48, 1000}, {52, 2000}, {188, 5000}});
    const uint32_t half = Modifier(9, 77);
    // A multiply curve (linear, input 36 -> output 5) and a constant x0.5 on
    // the maximum forward speed.
    List(half, CS::MOVE_MODIFIER_MULTIPLY, {0, 36, 5, F(0), F(1), F(1), F(0), F(1), F(1), F(2)}, 1);
    List(half, CS::MOVE_MODIFIER_CONSTANTS, {5, F(0.5f)}, 1);
    // A list that claims more entries than the content holds.
    const uint32_t broken = Modifier(10, 78);
    List(broken, CS::MOVE_MODIFIER_BLEND, {0, 36, 5}, 0x10000000u);
    ASSERT_TRUE(WriteAndLoad());

    CMovementContentRecords records;
    const MovementSettingsDef* settings = records.FindMovementSettings(5);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->F(32), 500.0f);
    EXPECT_EQ(settings->F(40), 300.0f);
    EXPECT_EQ(settings->F(188), 5000.0f);
    EXPECT_EQ(records.FindMovementSettings(5), settings);  // read once
    EXPECT_EQ(records.FindMovementSettings(9), nullptr);   // a modifier's id
    EXPECT_EQ(records.FindMovementModifier(5), nullptr);
    EXPECT_EQ(records.FindMovementSettings(0), nullptr);

    const MovementModifierDef* def = records.FindMovementModifier(9);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->key, 77u);
    EXPECT_EQ(def->blendCount, 0u);
    ASSERT_EQ(def->multiplyCount, 1u);
    EXPECT_EQ(def->multiply[0].input, 36u);
    EXPECT_EQ(def->multiply[0].output, 5u);
    EXPECT_EQ(def->multiply[0].high, 1.0f);
    EXPECT_EQ(def->multiply[0].weight, 2.0f);
    ASSERT_EQ(def->constantCount, 1u);
    EXPECT_EQ(def->constants[0].parameter, 5u);
    EXPECT_EQ(def->constants[0].factor, 0.5f);
    const MovementModifierDef* empty = records.FindMovementModifier(10);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->blendCount + empty->multiplyCount + empty->constantCount, 0u);
}

// A forward run of one second under the settings read from the pack: the
// forward speed reaches the record's maximum, and half of it while the
// modifier halves that maximum; removing it restores the record's value.
TEST_F(MvContentTest, TheProxyRunsAtTheRecordsSpeedsAndTheModifiersScaleThem) {
    Settings(5, {{32, 500}, {40, 300}, {48, 1000}, {52, 2000}, {188, 5000}});
    List(Modifier(9, 77), CS::MOVE_MODIFIER_CONSTANTS, {5, F(0.5f)}, 1);
    ASSERT_TRUE(WriteAndLoad());
    CMovementContentRecords records;
    CAdvancedMovementProxy proxy(nullptr);
    proxy.SetContent(&records);

    struct CAgent final : IProxyAgent {
        void GetFacing(float out[3]) const override { out[0] = 1, out[1] = out[2] = 0; }
        uint32_t GetMovementInput() const override { return HELD_FORWARD; }
        void GetDesiredDirection(float out[3]) const override { out[0] = 1, out[1] = out[2] = 0; }
        float GetTurnFactor() const override { return 0; }
        void OnStepValue(float) override {}
        void OnFrame(const float*, const float*, float animationSpeed, uint32_t) override { speed = animationSpeed; }
        float speed = 0;
    } agent;
    auto run = [&](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 20)
            proxy.AdvanceProxy(1, &agent, 20);
    };
    ASSERT_TRUE(proxy.SetMovementSettings(1, 5));
    run(100);
    EXPECT_GT(agent.speed, 0.0f);
    EXPECT_LT(agent.speed, 300.0f);  // accelerating from rest
    run(1000);
    EXPECT_NEAR(agent.speed, 300.0f, 1.0f);
    ASSERT_TRUE(proxy.AddMovementModifier(1, 9));
    run(1000);
    EXPECT_NEAR(agent.speed, 150.0f, 1.0f);
    proxy.RemoveMovementModifier(1, 9);
    EXPECT_EQ(proxy.GetParameter(1, 5), 300.0f);
    EXPECT_FALSE(proxy.SetMovementSettings(1, 9));
    proxy.RemoveOwner(1);
    EXPECT_FALSE(proxy.HasRecord(1));
}

}  // namespace
