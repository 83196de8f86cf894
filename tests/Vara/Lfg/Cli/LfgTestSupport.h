#pragma once
// Group finding's tests: a portal that records the requests it gets and
// answers for the player's party, and the relations of member ids (100 and
// up friends, 200 and up guild mates, 50 to 99 blocked, 900 the player).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"

namespace LfgTest {

using namespace LfgClient;

inline std::vector<std::string> s_calls;
inline bool s_hasParty = false, s_hasSquad = false;
inline const char16_t* s_partyName = u"00000000-0000-0000-0000-0000000000aa";
inline uint32_t s_partyMembers = 1;
// The fake clock the tests set, read through the time override by the
// network threads too.
inline std::atomic<uint32_t> s_now{0};

inline std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}
inline std::string GuidText(const Guid& id) {
    char text[40];
    GuidToStr(id, text, sizeof text);
    return text;
}

inline const LfgPortal FAKE_PORTAL{
    [](uint32_t index, uint32_t world, uint32_t value) {
        s_calls.push_back("start " + std::to_string(index) + " " + std::to_string(world) + " " +
                          std::to_string(value));
        return 1u;
    },
    [](const char16_t* name) {
        s_calls.push_back("stop " + Narrow(name));
        return 2u;
    },
    [](uint32_t type, LfgOwnChannel* out) {
        const bool has = type == 4 ? s_hasParty : s_hasSquad;
        if (has) {
            out->name = s_partyName;
            out->memberCount = s_partyMembers;
            out->memberLimit = 0;
            out->member = true;
        }
        return has;
    },
    [](uint32_t type) {
        s_calls.push_back("create " + std::to_string(type));
        return 3u;
    },
    [](uint32_t type, const char16_t* name) {
        s_calls.push_back("join " + std::to_string(type) + " " + Narrow(name));
        return 0u;
    },
    [](uint32_t type, const Guid& user) {
        s_calls.push_back("with " + std::to_string(type) + " " + GuidText(user));
        return 5u;
    },
    [](uint32_t type) {
        s_calls.push_back("leave " + std::to_string(type));
        return 6u;
    },
    [] { return 1002u; },
};

// A reason record of the group type, alone in the content arena (it lasts
// until content is released).
inline const LfgReasonRecord* ReasonOfType(uint32_t groupType) {
    if (!ContentArenaStartup())
        return nullptr;
    const uint32_t at = ContentArenaAlloc(LFG_REASON_RECORD_BYTES);
    uint8_t* record = ContentArenaRange(at, LFG_REASON_RECORD_BYTES);
    if (record)
        BytesStoreLe32(record + LFG_REASON_GROUP_TYPE, groupType);
    return record;
}

inline Guid Id(uint32_t n) { return Guid{n, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}; }

// Members 100 and up are friends, 200 and up guild mates, 900 the player;
// 50 to 99 have relation 0 (a block).
inline int Relation(const Guid& member) {
    const uint32_t n = member.data1;
    if (n >= 200 && n < 300)
        return 2;
    if (n >= 100 && n < 200)
        return 4;
    if (n >= 50 && n < 100)
        return 0;
    return LFG_RELATION_EMPTY;
}
inline const Guid* LocalUser() {
    static const Guid self = Id(900);
    return &self;
}
inline bool OwnGroupName(uint32_t kind, const char16_t** name) {
    *name = kind == LFG_GROUP_KIND_PARTY && s_hasParty ? s_partyName : nullptr;
    return *name != nullptr;
}

}  // namespace LfgTest
