// The character's movement link against the loopback game peer: the point
// and state messages it sends, and what it forwards to the movement context.

#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliMoveLink.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"

namespace {

using namespace CharClient;

class CContext final : public IMovementLinkContext {
public:
    void Call(uint32_t operation, CMoverRecord&) override { calls.push_back("op " + std::to_string(operation)); }
    void SetPoint(CMoverRecord&, const float point[3]) override {
        calls.push_back("op 20 " + std::to_string(static_cast<int>(point[0])));
    }
    void Advance(CMoverRecord&, IMoveLinkListener*, float) override { calls.push_back("op 14"); }
    bool CanControl(const CMoverRecord&) const override { return control; }
    std::vector<std::string> calls;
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
    void TearDown() override {
        CharCliSetMovementLinkContext(nullptr);
        CharCliRequestTest::TearDown();
    }
    CContext context;
    CHost host;
    CCharMovementLink link{nullptr, &host};
};

TEST_F(CharCliMoveLink, PointsAndStateWordsAreSentOnceEach) {
    const float a[3] = {1.0f, 2.0f, 3.0f}, nearA[3] = {1.0f, 2.0f, 3.0000005f}, b[3] = {4.0f, 0.0f, 0.0f};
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
        flags[9] = true;
        link.ReportStateFlags(flags);
        // Account flag 59: nobody controls, nothing is reported.
        host.flag59 = true;
        link.ReportPoint(a);
        link.Update(0.016f);
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"65000000803f0000004000004040", "6600", "6500000080400000000000000000",
                                              "6b000500", "6b000502"}));
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{"op 20 1", "op 14", "op 20 1", "op 14", "op 21", "op 14"}));
    EXPECT_EQ(host.syncs, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(link.GetMovementState(), 0x205);
}

}  // namespace
