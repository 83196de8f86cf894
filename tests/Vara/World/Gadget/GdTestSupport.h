#pragma once
// Gadgets under test: the world contexts over a running agent world, the
// gadget agents made with the creation records a server would send, their
// agent data posted as agent events, and a clock set by hand.

#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgKinds.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliKinds.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestText.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

// A creation record: the base fields a test sets, the kind's tail after.
struct GdRecord {
    std::vector<uint8_t> bytes;
    explicit GdRecord(uint32_t size = GadgetClient::GADGET_BASE_BYTES) : bytes(size, 0) {}
    GdRecord& U8(uint32_t at, uint8_t v) { return bytes[at] = v, *this; }
    GdRecord& U32(uint32_t at, uint32_t v) { return std::memcpy(&bytes[at], &v, 4), *this; }
    GdRecord& F32(uint32_t at, float v) { return std::memcpy(&bytes[at], &v, 4), *this; }
    GdRecord& U64(uint32_t at, uint64_t v) { return std::memcpy(&bytes[at], &v, 8), *this; }
    // Health current, maximum, rate; barrier current, maximum, age, amount.
    GdRecord& Health(float current, float max, float rate = 0, float barrier = 0, float barrierMax = 0,
                     float age = 0, float amount = 0) {
        return F32(17, current).F32(21, max).F32(25, rate).F32(29, barrier).F32(33, barrierMax).F32(37, age).F32(41, amount);
    }
};

class CGdChat : public IWldChat, public CTestLines {
public:
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded, const char16_t* literal) override {
        std::string line = std::to_string(channel) + "/" + std::to_string(kind) + " ";
        for (; literal && *literal; ++literal)
            line += static_cast<char>(*literal);
        lines.push_back(line);
    }
};

class GadgetTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        WldSetChat(&m_chat);
    }
    void TearDown() override {
        WldSetChat(nullptr);
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        m_log.Take();
        WorldContextTest::TearDown();
    }

    static GadgetClient::CContext* Gadgets() { return GadgetClient::GadgetClientContext(); }

    // A keyframed agent of the type whose create command carried the bytes.
    static CAgent* MakeAgent(uint32_t agentId, uint32_t agentType, uint32_t ownerValue, const std::vector<uint8_t>& bytes) {
        static chartest::CStillBodyMaker bodies;
        if (!AgentGetColliderMaker())
            AgentSetColliderMaker(&bodies);
        AgentBehavior create{AgentBehavior::FromMessage{}};
        if (!bytes.empty())
            std::memcpy(create.SetSize(static_cast<uint32_t>(bytes.size())), bytes.data(), bytes.size());
        CAgentKeyframed::Desc desc;
        desc.agentType = agentType;
        desc.ownerValue = ownerValue;
        return CAgentKeyframed::Create(chartest::World(), agentId, desc, &create);
    }
    // A gadget of the type (its owner value) from the record.
    static GadgetClient::CGadget* MakeGadget(uint32_t agentId, uint32_t type, const GdRecord& record) {
        (void)MakeAgent(agentId, GadgetClient::AGENT_TYPE_GADGET, type, record.bytes);
        return Gadgets()->GetGadget(agentId);
    }
    static GadgetClient::CGadget* MakeGadget(uint32_t agentId, uint32_t type) {
        return MakeGadget(agentId, type, GdRecord(GadgetClient::GadgetCreationBytes(type)));
    }
    static bool PostData(uint32_t agentId, const std::vector<uint8_t>& data) {
        return chartest::PostEvent(agentId, 0, data);
    }
    static std::vector<uint8_t> Data(uint8_t code, const std::vector<uint8_t>& fields = {}) {
        std::vector<uint8_t> out{code};
        out.insert(out.end(), fields.begin(), fields.end());
        return out;
    }
    static std::vector<uint8_t> F32s(std::initializer_list<float> values) {
        std::vector<uint8_t> out;
        for (float v : values) {
            uint8_t b[4];
            std::memcpy(b, &v, 4);
            out.insert(out.end(), b, b + 4);
        }
        return out;
    }
    // Data-check lines written over the call.
    template <class F>
    static unsigned ChecksDuring(F action) {
        const unsigned before = DataCheckGetFailures();
        action();
        return DataCheckGetFailures() - before;
    }

    CFakeClock m_clock{50000};
    CGdChat m_chat;
};
