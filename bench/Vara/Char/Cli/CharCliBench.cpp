// The character model at play size.
//
// Attitude: 2000 finalized characters, each asked for its attitude five
// times per frame, as the interface asks for every agent it draws; the
// context's per-frame cache against recomputing each answer (finding the
// character of the agent and reading its attitude) every time.
//
// Stream: a stream of character object, player and account messages, already
// unpacked, through the model's handlers against the same stream into empty
// handlers: what the model costs per message over the dispatch alone.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliMsgDefs.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace CharClient;

constexpr uint32_t AGENTS = 2000;
constexpr uint32_t FIRST_AGENT = 100;
constexpr unsigned QUERIES_PER_AGENT = 5;

// A message body in its wire form, field by field.
class CWire {
public:
    explicit CWire(uint16_t id) : m_id(id) {}
    CWire& Packed(uint32_t value) {
        MsgWritePacked(m_scratch, value);
        m_bytes.append(reinterpret_cast<const char*>(m_scratch), MsgWritePacked(m_scratch, value));
        return *this;
    }
    CWire& Byte(uint32_t value) { return Little(value, 1); }
    CWire& Word(uint32_t value) { return Little(value, 2); }
    CWire& Dword(uint32_t value) { return Little(value, 4); }
    CWire& Qword(uint64_t value) { return Little(value, 8); }
    uint16_t Id() const { return m_id; }
    const std::string& Body() const { return m_bytes; }

private:
    CWire& Little(uint64_t value, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i)
            m_bytes.push_back(static_cast<char>(value >> (8 * i)));
        return *this;
    }
    uint16_t m_id;
    uint8_t m_scratch[8] = {};
    std::string m_bytes;
};

MsgFieldDef* SrvDef(uint32_t id) {
    for (const CharMsgDefEntry& entry : g_charSrvDefs) {
        if (entry.id == id)
            return entry.def;
    }
    return nullptr;
}

// A context with the local player and 2000 monsters of varied attitudes.
class CBenchModel {
public:
    CBenchModel() {
        BenchPlatformStartup();
        CharCliContextStartup();
        m_prop = PropContextCreate(0);
        PropContextSet(m_prop);
        CContext* context = CharClientContext();
        context->PlayerCreate(1, u"Hero", Guid{}, 0);
        AgentWorld().Create(FIRST_AGENT - 1, AGENT_CATEGORY_CHAR, 3u << 28 | 1);
        context->CharacterGet(FIRST_AGENT - 1)->FinalizeCreate();
        context->PlayerFind(1)->SetCharControlled(FIRST_AGENT - 1);
        for (uint32_t i = 0; i < AGENTS; ++i) {
            CAgent* agent = AgentWorld().Create(FIRST_AGENT + i, AGENT_CATEGORY_CHAR, 2u << 28 | (i % 50));
            CCharacter* character = context->CharacterGet(agent->GetAgentId());
            character->SetAttitude(i % 4);
            character->FinalizeCreate();
            m_agents.push_back(agent);
        }
    }
    const std::vector<CAgent*>& Agents() const { return m_agents; }

private:
    PropContext* m_prop;
    std::vector<CAgent*> m_agents;
};

CBenchModel& Model() {
    static CBenchModel model;
    return model;
}

void AttitudeCached(benchmark::State& state) {
    CBenchModel& model = Model();
    CContext* context = CharClientContext();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (unsigned q = 0; q < QUERIES_PER_AGENT; ++q) {
            for (CAgent* agent : model.Agents())
                sum += context->GetAttitudeToward(agent);
        }
        context->Advance(16);
        benchmark::DoNotOptimize(sum);
    }
}

void AttitudeRecomputed(benchmark::State& state) {
    CBenchModel& model = Model();
    CContext* context = CharClientContext();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (unsigned q = 0; q < QUERIES_PER_AGENT; ++q) {
            for (CAgent* agent : model.Agents()) {
                const CCharacter* character = context->CharacterFind(agent);
                sum += character ? character->GetAttitudeTowardControlled() : 0;
            }
        }
        context->Advance(16);
        benchmark::DoNotOptimize(sum);
    }
}

// The stream: per monster an attitude, two flags, a 64-bit value and a
// range record; per frame the player's record value and the account's VIP
// points and coins.
class CBenchStream {
public:
    CBenchStream() {
        Model();
        CharCliMsgStartup();
        for (uint32_t i = 0; i < AGENTS; ++i) {
            const uint32_t agentId = FIRST_AGENT + i;
            Add(CWire(127).Packed(agentId).Packed((i + 1) % 4));
            Add(CWire(134).Packed(agentId).Byte(i & 1));
            Add(CWire(178).Packed(agentId).Byte(i & 2));
            Add(CWire(125).Packed(agentId).Qword(i * 77ull));
            Add(CWire(428).Packed(agentId).Word(i % 4).Packed(600 + i).Dword(0).Packed(i));
            if (i % 100 == 0) {
                Add(CWire(326).Packed(1).Packed(i));
                Add(CWire(87).Packed(i));
                Add(CWire(94).Packed(i));
            }
        }
    }
    unsigned Count() const { return static_cast<unsigned>(m_records.size()); }
    const void* Record(unsigned i) const { return m_records[i].Data(); }
    uint16_t Id(unsigned i) const { return m_ids[i]; }

private:
    void Add(const CWire& message) {
        const uint16_t id = message.Id();
        // The wire form begins with the id.
        m_packed.push_back(std::string{static_cast<char>(id), static_cast<char>(id >> 8)} + message.Body());
        m_records.emplace_back();
        const void* record = MsgUnpackFromBuffer(&m_records.back(), SrvDef(id),
                                                 static_cast<uint32_t>(m_packed.back().size()), m_packed.back().data());
        if (!record)
            std::abort();
        m_ids.push_back(id);
    }
    std::vector<std::string> m_packed;
    std::vector<TArray<uint8_t>> m_records;
    std::vector<uint16_t> m_ids;
};

CBenchStream& Stream() {
    static CBenchStream stream;
    return stream;
}

bool EmptyHandler(void*, const void* record) {
    benchmark::DoNotOptimize(record);
    return true;
}

void StreamModel(benchmark::State& state) {
    CBenchStream& stream = Stream();
    std::vector<MsgHandler> handlers;
    for (unsigned i = 0; i < stream.Count(); ++i)
        handlers.push_back(CharCliMsgGetHandler(stream.Id(i)));
    for (auto _ : state) {
        for (unsigned i = 0; i < stream.Count(); ++i)
            handlers[i](nullptr, stream.Record(i));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * stream.Count());
}

void StreamEmpty(benchmark::State& state) {
    CBenchStream& stream = Stream();
    std::vector<MsgHandler> handlers(stream.Count(), &EmptyHandler);
    benchmark::DoNotOptimize(handlers.data());
    for (auto _ : state) {
        for (unsigned i = 0; i < stream.Count(); ++i)
            handlers[i](nullptr, stream.Record(i));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * stream.Count());
}

}  // namespace

BENCHMARK(AttitudeCached)->Name("CharCli/Attitude2000x5/Vl");
BENCHMARK(AttitudeRecomputed)->Name("CharCli/Attitude2000x5/Peer");
BENCHMARK(StreamModel)->Name("CharCli/ObjectAccountStream/Vl");
BENCHMARK(StreamEmpty)->Name("CharCli/ObjectAccountStream/Peer");
