// The character model at play size.
//
// Attitude: 2000 finalized characters, each asked for its attitude five
// times per frame, as the interface asks for every agent it draws; the
// context's per-frame cache against recomputing each answer (finding the
// character of the agent and reading its attitude) every time.
//
// Stream: a stream of character object, player and account messages, already
// unpacked, through the model's handlers against the same stream into empty
// handlers: what the model costs per message over the dispatch alone. Every
// handler must find its character by agent id through the thread's context,
// check the value, store it and compare it with what its listeners last
// heard; the floor pair runs the stream through handlers that do exactly
// that on plain records of the characters' size, so that the ratio shows
// what the model adds over the work the messages force.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliMsgDefs.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Vara/Char/CharTestAgents.h"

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
        chartest::CreateChar(FIRST_AGENT - 1, 3u << 28 | 1);
        context->CharacterGet(FIRST_AGENT - 1)->FinalizeCreate();
        context->PlayerFind(1)->SetCharControlled(FIRST_AGENT - 1);
        for (uint32_t i = 0; i < AGENTS; ++i) {
            CAgent* agent = chartest::CreateChar(FIRST_AGENT + i, 2u << 28 | (i % 50));
            CCharacter* character = context->CharacterGet(agent->GetAgentId());
            character->SetAttitude(i % 4);
            character->FinalizeCreate();
            m_agents.push_back(agent);
        }
    }
    const std::vector<CAgent*>& Agents() const { return m_agents; }
    PropContext* Context() const { return m_prop; }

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
    const CBenchUseContext use(model.Context());  // another file's benchmark may have set its own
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
    const CBenchUseContext use(model.Context());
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
    const CBenchUseContext use(Model().Context());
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

// The floor: a character as the handlers need it, allocated at the size of
// the model's characters so that the stream touches as many cache lines.
struct FloorListener {
    virtual void OnChanged(uint32_t what, uint64_t previous) = 0;
};

struct FloorCharacter {
    uint32_t agentId;
    uint32_t flags;
    uint32_t attitude;
    uint32_t rangeKind, rangeDistance, rangeValue;
    float rangeFactor;
    uint64_t valueA;
    FloorListener* listener;  // none, as in the stream of the model
};

struct FloorPlayer {
    uint32_t recordValue, vipPoints, coins;
    FloorListener* listener;
};

struct FloorContext {
    std::vector<FloorCharacter*> characters;
    FloorPlayer player;
};

thread_local FloorContext* t_floor = nullptr;

FloorCharacter* FloorFind(uint32_t agentId) {
    const FloorContext* context = t_floor;
    return agentId < context->characters.size() ? context->characters[agentId] : nullptr;
}

template <class T>
void FloorSet(T* field, T value, uint32_t what, FloorListener* listener) {
    const T previous = *field;
    *field = value;
    if (previous != value && listener)
        listener->OnChanged(what, previous);
}

bool FloorAttitude(void*, const void* record) {
    const auto& m = *static_cast<const CharMsgSrv127*>(record);
    FloorCharacter* character = FloorFind(m.agentId);
    if (!character || m.attitude >= 4)
        return true;
    FloorSet(&character->attitude, m.attitude, 127, character->listener);
    return true;
}

template <class R, uint32_t FLAG>
bool FloorFlag(void*, const void* record) {
    const auto& m = *static_cast<const R*>(record);
    if (FloorCharacter* character = FloorFind(m.agentId))
        FloorSet(&character->flags, m.flag ? character->flags | FLAG : character->flags & ~FLAG, FLAG,
                 character->listener);
    return true;
}

bool FloorValueA(void*, const void* record) {
    const auto& m = *static_cast<const CharMsgSrv125*>(record);
    if (FloorCharacter* character = FloorFind(m.agentId))
        FloorSet(&character->valueA, m.value, 125, character->listener);
    return true;
}

bool FloorRange(void*, const void* record) {
    const auto& m = *static_cast<const CharMsgSrv428*>(record);
    FloorCharacter* character = FloorFind(m.agentId);
    if (!character || m.kind >= 4)
        return true;
    character->rangeKind = m.kind;
    character->rangeDistance = m.distance;
    character->rangeFactor = m.factor;
    character->rangeValue = m.value;
    return true;
}

// The account's values: the controlled player's.
template <uint32_t FloorPlayer::*FIELD, uint32_t WHAT>
bool FloorPlayerValue(void*, const void* record) {
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + 2, sizeof value);
    FloorPlayer& player = t_floor->player;
    FloorSet(&(player.*FIELD), value, WHAT, player.listener);
    return true;
}

bool FloorRecordValue(void*, const void* record) {
    const auto& m = *static_cast<const CharMsgSrv326*>(record);
    FloorPlayer& player = t_floor->player;
    if (m.playerId == 1)
        FloorSet(&player.recordValue, m.value, 326, player.listener);
    return true;
}

MsgHandler FloorHandler(uint16_t id) {
    switch (id) {
        case 127: return &FloorAttitude;
        case 134: return &FloorFlag<CharMsgSrv134, 0x2>;
        case 178: return &FloorFlag<CharMsgSrv178, 0x80>;
        case 125: return &FloorValueA;
        case 428: return &FloorRange;
        case 326: return &FloorRecordValue;
        case 87: return &FloorPlayerValue<&FloorPlayer::vipPoints, 87>;
        case 94: return &FloorPlayerValue<&FloorPlayer::coins, 94>;
        default: std::abort();
    }
}

void StreamFloor(benchmark::State& state) {
    CBenchStream& stream = Stream();
    FloorContext context = {};
    context.characters.resize(FIRST_AGENT + AGENTS);
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    for (uint32_t i = 0; i < AGENTS; ++i) {
        blocks.emplace_back(new uint8_t[sizeof(CCharacter)]);
        static_assert(sizeof(CCharacter) >= sizeof(FloorCharacter));
        context.characters[FIRST_AGENT + i] = new (blocks.back().get()) FloorCharacter();
        context.characters[FIRST_AGENT + i]->agentId = FIRST_AGENT + i;
    }
    t_floor = &context;
    std::vector<MsgHandler> handlers;
    for (unsigned i = 0; i < stream.Count(); ++i)
        handlers.push_back(FloorHandler(stream.Id(i)));
    benchmark::DoNotOptimize(handlers.data());
    for (auto _ : state) {
        for (unsigned i = 0; i < stream.Count(); ++i)
            handlers[i](nullptr, stream.Record(i));
    }
    t_floor = nullptr;
    state.SetItemsProcessed(int64_t(state.iterations()) * stream.Count());
}

}  // namespace

BENCHMARK(AttitudeCached)->Name("CharCli/Attitude2000x5/Vl");
BENCHMARK(AttitudeRecomputed)->Name("CharCli/Attitude2000x5/Peer");
BENCHMARK(StreamModel)->Name("CharCli/ObjectAccountStream/Vl");
BENCHMARK(StreamEmpty)->Name("CharCli/ObjectAccountStream/Peer");
BENCHMARK(StreamModel)->Name("CharCli/ObjectAccountStreamVsFloor/Vl");
BENCHMARK(StreamFloor)->Name("CharCli/ObjectAccountStreamVsFloor/Peer");
