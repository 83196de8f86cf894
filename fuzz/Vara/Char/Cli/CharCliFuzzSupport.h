#pragma once
// What the character fuzz targets share: the start-up of a process that
// hands server messages to the character model, the packing of seed records
// into input steps, the reading of an input as steps, and the local player's
// controlled character every model starts from.
//
// An input is a run of steps: a word of one or two bytes (little-endian), a
// length byte and that many body bytes (fewer where the input ends). What
// the word means is the target's own.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliMsgDefs.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace CharCliFuzz {

using namespace CharClient;

// The local player's character (agent 40).
constexpr uint32_t HERO = 40;

// The field list of a server message, or null for an id with none.
inline MsgFieldDef* SrvDef(uint32_t id) {
    for (const CharMsgDefEntry& entry : g_charSrvDefs) {
        if (entry.id == id)
            return entry.def;
    }
    return nullptr;
}

// The place of a message id in a target's table of ids (plain ids or
// entries with an `id`); a seed naming an id outside it is a fault of the
// seed, so the process ends.
inline uint32_t IdOf(uint16_t id) { return id; }
template <class E>
uint32_t IdOf(const E& entry) {
    return entry.id;
}
template <class E>
unsigned FamilyIndex(const E* table, unsigned count, uint32_t id) {
    for (unsigned i = 0; i < count; ++i) {
        if (IdOf(table[i]) == id)
            return i;
    }
    std::abort();
}

// A step carrying a record: the word (`wordBytes` of it), then the record's
// wire body without its id, by the project's own packer.
template <class R>
FuzzBytes Step(const R& record, uint16_t word, unsigned wordBytes) {
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    const uint8_t* packed = MsgPackToBuffer(&buffer, SrvDef(record.msgId), sizeof record, &record, &bytes);
    if (!packed || bytes < 2 || bytes - 2 > 255)
        std::abort();
    FuzzBytes step = {static_cast<uint8_t>(word)};
    if (wordBytes > 1)
        step.push_back(static_cast<uint8_t>(word >> 8));
    step.push_back(static_cast<uint8_t>(bytes - 2));
    step.insert(step.end(), packed + 2, packed + bytes);
    return step;
}

inline FuzzBytes Join(std::initializer_list<FuzzBytes> steps) {
    FuzzBytes out;
    for (const FuzzBytes& step : steps)
        out.insert(out.end(), step.begin(), step.end());
    return out;
}

// Calls `step(word, body, length)` for each step of an input.
template <class F>
void ForEachStep(const uint8_t* data, size_t size, unsigned wordBytes, F&& step) {
    for (size_t at = 0; at + wordBytes + 1 <= size;) {
        const uint16_t word = static_cast<uint16_t>(wordBytes > 1 ? data[at] | data[at + 1] << 8 : data[at]);
        const uint8_t length = static_cast<uint8_t>(std::min<size_t>(data[at + wordBytes], size - at - wordBytes - 1));
        const uint8_t* body = data + at + wordBytes + 1;
        at += wordBytes + 1 + length;
        step(word, body, length);
    }
}

// Hands message bodies to their handlers as the game connection does: the
// id and the body are unpacked by the message's field list, and a record
// that unpacks goes to the handler. One per input.
class CDelivery {
public:
    // False when the id has no field list (nothing is handed on).
    bool Deliver(uint16_t id, const uint8_t* body, uint8_t length) {
        MsgFieldDef* def = SrvDef(id);
        if (!def)
            return false;
        m_wire.assign({static_cast<char>(id), static_cast<char>(id >> 8)});
        m_wire.append(reinterpret_cast<const char*>(body), length);
        if (const void* unpacked = MsgUnpackFromBuffer(&m_record, def, static_cast<uint32_t>(m_wire.size()), m_wire.data()))
            CharCliMsgGetHandler(id)(nullptr, unpacked);
        return true;
    }

private:
    TArray<uint8_t> m_record;
    std::string m_wire;
};

// The process's start-up: the platform, then `services` (those the target's
// handlers need besides messages, in order), messages, the character context
// and its handlers. The message channels go at exit.
inline void Startup(std::initializer_list<void (*)()> services) {
    TestPlatformStartup();
    for (void (*service)() : services)
        service();
    MsgStartup();
    CharCliContextStartup();
    CharCliMsgStartup();
    std::atexit(MsgChannelDestroyAll);
}

// A property context for the process: the context with the model lives for
// the process, emptied after each input. At exit the property context is
// released, then `release` (the target's own content) runs, both before the
// message channels go.
inline void PropContextForProcess(void (*release)() = nullptr) {
    static PropContext* s_context = PropContextCreate(0);
    static void (*s_release)() = release;
    PropContextSet(s_context);
    chartest::AgentsStart();
    std::atexit([] {
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
        if (s_release)
            s_release();
    });
}

// Players 1 (local, named "Hero") and 2, and the hero (agent HERO), created
// and finalized, owned and controlled by player 1.
inline CCharacter* CreateHero(CContext* context) {
    context->PlayerCreate(1, u"Hero", Guid{}, 1);
    context->PlayerCreate(2, u"Friend", Guid{}, 0);
    chartest::CreateChar(HERO, 3u << 28 | 1);
    CCharacter* hero = context->CharacterGet(HERO);
    hero->FinalizeCreate();
    context->PlayerFind(1)->SetCharOwned(HERO);
    context->PlayerFind(1)->SetCharControlled(HERO);
    return hero;
}

// The model emptied after an input, which leak checks then see.
inline void Empty(CContext* context) {
    context->OnVaraDisconnect();
    chartest::RemoveAll();
    chartest::Collect();
}

}  // namespace CharCliFuzz
