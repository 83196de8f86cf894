// The character's movement link against the loopback game peer: the point
// and state messages it sends, and what it forwards to the movement context.

#include <cstring>
#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliMoveLink.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"

namespace {

using namespace CharClient;

// Records what the link asks of the movement context as short "op N" strings, so a test can
// compare the whole sequence in order. Methods of the interface that it does not override leave no
// trace in the list.
class CContext final : public IMovementLinkContext {
public:
    void Call(uint32_t operation, CMoverRecord&) override { calls.push_back("op " + std::to_string(operation)); }
    void SetPoint(CMoverRecord&, const float point[3]) override {
        // The cast truncates, and only the first coordinate is kept: point (1, 2, 3) becomes "op
        // 20 1". The y and z values are checked in the sent bytes instead.
        calls.push_back("op 20 " + std::to_string(static_cast<int>(point[0])));
    }
    void Advance(CMoverRecord&, IMoveLinkListener*, float) override { calls.push_back("op 14"); }
    bool CanControl(const CMoverRecord&) const override { return control; }
    std::vector<std::string> calls;
    // Stays true throughout the test, so the silence at its end comes from account flag 59 and not
    // from this answer.
    bool control = true;
};

class CHost final : public IMoveLinkHost {
public:
    bool AccountFlag59() const override { return flag59; }
    void SetMovementSync(bool on) override { syncs.push_back(on); }
    bool flag59 = false;
    std::vector<bool> syncs;
};

class CharCliMoveLink : public CharCliRequestTest {
protected:
    void SetUp() override {
        CharCliRequestTest::SetUp();
        CharCliSetMovementLinkContext(&context);
    }
    // The context is a member of the fixture, so the global pointer to it has to be cleared before
    // the fixture is destroyed.
    void TearDown() override {
        CharCliSetMovementLinkContext(nullptr);
        CharCliRequestTest::TearDown();
    }
    CContext context;
    CHost host;
    // Declared last and therefore destroyed first, while the host it points to still exists.
    CCharMovementLink link{nullptr, &host};
};

TEST_F(CharCliMoveLink, PointsAndStateWordsAreSentOnceEach) {
    const float a[3] = {1.0f, 2.0f, 3.0f}, nearA[3] = {1.0f, 2.0f, 3.0000005f}, b[3] = {4.0f, 0.0f, 0.0f};
    // The seven elements not listed start as false. Element i is bit i of the state word, so
    // elements 0 and 2 give 1 + 4 = 0x0005.
    bool flags[10] = {true, false, true};
    const std::vector<std::string> sent = Sent([&] {
        link.ReportPoint(a);
        link.ReportPoint(a);  // still pending: nothing
        link.Update(0.016f);
        link.ReportPoint(nearA);  // the reported point within 1e-6
        link.Update(0.016f);
        link.Update(0.016f);  // no point pending: the report ends (102)
        link.ReportPoint(b);
        link.ReportStateFlags(flags);
        link.ReportStateFlags(flags);
        // Bit 9 adds 0x200, so the word becomes 0x205 and differs from the last one sent, which
        // makes the next call send again.
        flags[9] = true;
        link.ReportStateFlags(flags);
        // Account flag 59: nobody controls, nothing is reported.
        host.flag59 = true;
        link.ReportPoint(a);
        link.Update(0.016f);
    });
    // Ids and values are little-endian: 6500 is message 101, followed by the floats 1, 2 and 3
    // (0000803f is 1.0f). 6600 is message 102, and 6b00 is message 107 with the state word, where
    // 0502 reads as 0x0205.
    EXPECT_EQ(sent, (std::vector<std::string>{"65000000803f0000004000004040", "6600", "6500000080400000000000000000",
                                              "6b000500", "6b000502"}));
    // The context gets a point from Update, not from ReportPoint: b is sent to the server, yet no
    // "op 20 4" appears, because the only Update after it runs under flag 59. The near point still
    // reaches the context although it causes no message.
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{"op 20 1", "op 14", "op 20 1", "op 14", "op 21", "op 14"}));
    EXPECT_EQ(host.syncs, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(link.GetMovementState(), 0x205);
}

}  // namespace

namespace {

using namespace CharClient;

// What the server sets for a character's movement (messages 285-291)
// reaches the movement context through the character's link: the records by
// data id once the content has them, the input vector as given.
class CRecordingContext final : public IMovementLinkContext {
public:
    void ForwardRecord(uint32_t operation, CMoverRecord& mover, uint32_t id) override {
        calls.push_back("op " + std::to_string(operation) + " " + std::to_string(id) + Who(mover));
    }
    void SetMoveInput(CMoverRecord& mover, const float input[3]) override {
        // The middle component is left out, so a wrong y would go unnoticed here. std::to_string
        // prints six decimals, hence "0.500000".
        calls.push_back("op 13 " + std::to_string(input[0]) + " " + std::to_string(input[2]) + Who(mover));
    }
    void Listen(CMoverRecord& mover, IMoveLinkListener* listener) override {
        // A missing listener changes the text, so the plain "op 16" expected below also proves
        // that a listener was passed.
        calls.push_back(std::string("op 16") + (listener ? "" : " no listener") + Who(mover));
    }
    void Call(uint32_t operation, CMoverRecord& mover) override {
        calls.push_back("op " + std::to_string(operation) + Who(mover));
    }
    static std::string Who(const CMoverRecord& mover) {
        return mover.character ? " agent " + std::to_string(mover.character->GetAgentId()) : " nobody";
    }
    std::vector<std::string> calls;
};

class CharCliMoveMessages : public CharCliContentTest {
protected:
    // The records must be added before LoadContent. Id 5 exists only as settings and id 9 only as
    // a modifier, which lets the test ask for an id under the wrong type.
    void SetUp() override {
        CharCliContentTest::SetUp();
        m_content.pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MOVEMENT_SETTINGS);
        m_content.pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MOVEMENT_MODIFIER);
        m_content.Record(Content::CONTENT_TYPE_MOVEMENT_SETTINGS, 5, ContentSchema::MOVE_SETTINGS_RECORD_BYTES);
        m_content.Record(Content::CONTENT_TYPE_MOVEMENT_MODIFIER, 9, ContentSchema::MOVE_MODIFIER_RECORD_BYTES);
        ASSERT_TRUE(LoadContent());
        CharCliSetMovementLinkContext(&context);
    }
    void TearDown() override {
        CharCliSetMovementLinkContext(nullptr);
        CharCliContentTest::TearDown();
    }
    // Copies the float's bit pattern, since the message writer takes floats as dwords: 0.5f
    // becomes 0x3F000000.
    static uint32_t Bits(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    CRecordingContext context;
};

TEST_F(CharCliMoveMessages, SettingsModifiersAndInputReachTheLinkAndUnknownRecordsDrop) {
    CCharacter* character = JoinLocalPlayer(1, 40);
    ASSERT_NE(character, nullptr);
    // The ASSERT inside returns from the lambda only, so the checks after it still run.
    EXPECT_EQ(DropsDuring([&] {
                  ASSERT_TRUE(Feed(MsgPeerWriter(290).Packed(40).Packed(5).Bytes() +
                                   MsgPeerWriter(286).Packed(40).Packed(9).Bytes() +
                                   MsgPeerWriter(289).Packed(40).Dword(Bits(0.5f)).Dword(Bits(0)).Dword(Bits(-2)).Bytes() +
                                   MsgPeerWriter(285).Packed(40).Word(0x12).Bytes() +
                                   MsgPeerWriter(287).Packed(40).Packed(9).Bytes() +
                                   MsgPeerWriter(291).Packed(40).Bytes() + MsgPeerWriter(288).Packed(40).Bytes()));
              }),
              0u);
    // Seven messages give six calls: 285 only stores its state word in the link, which the check
    // of 0x12 below covers.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"op 15 5 agent 40", "op 17 9 agent 40",
                                                       "op 13 0.500000 -2.000000 agent 40", "op 18 9 agent 40",
                                                       "op 16 agent 40", "op 19 agent 40"}));
    EXPECT_EQ(character->GetMovementLink().GetMovementState(), 0x12);

    // Records the content lacks (a settings id that is a modifier's, id 0),
    // an input that is not a number and a character nobody knows: nothing
    // reaches the context.
    context.calls.clear();
    // An exponent of all ones with a nonzero fraction is a quiet NaN.
    const uint32_t nan = 0x7FC00000u;
    // Each of the five messages counts as one drop. Id 6 exists under neither type.
    EXPECT_EQ(DropsDuring([&] {
                  ASSERT_TRUE(Feed(MsgPeerWriter(290).Packed(40).Packed(9).Bytes() +
                                   MsgPeerWriter(290).Packed(40).Packed(0).Bytes() +
                                   MsgPeerWriter(286).Packed(40).Packed(5).Bytes() +
                                   MsgPeerWriter(287).Packed(40).Packed(6).Bytes() +
                                   MsgPeerWriter(289).Packed(40).Dword(nan).Dword(0).Dword(0).Bytes()));
              }),
              5u);
    (void)DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(290).Packed(41).Packed(5).Bytes())); });
    // Also covers the message for agent 41, whose drop count is deliberately ignored.
    EXPECT_TRUE(context.calls.empty());
}

}  // namespace
