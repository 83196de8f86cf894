/*
 * Each function packs one message, numbered 535 to 541, into a byte string, with the agent id as
 * its first field. The fields follow in the order of the calls, which need not be that of the
 * parameters.
 */
#pragma once
// The combat messages as the game server writes them, with the peer's
// writer, over the doubles of CmbtFakes.h and the world contexts under test.

#include <bit>
#include <string>
#include <vector>

#include "tests/Vara/World/Combat/CmbtFakes.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace CmbtTest {

// The source is the last parameter but the second field: Add(1, 100, 7) writes 1, 0, 100, 7, 5000,
// then the bytes 0 and 1.
inline std::string Add(uint32_t agent, uint32_t skill, uint32_t buff, uint32_t duration = 5000, uint8_t input = 0,
                       uint8_t active = 1, uint32_t source = 0) {
    return MsgPeerWriter(536).Packed(agent).Packed(source).Packed(skill).Packed(buff).Packed(duration).Byte(input).Byte(
        active);
}
inline std::string Activate(uint32_t agent, uint32_t buff) { return MsgPeerWriter(535).Packed(agent).Packed(buff); }
inline std::string Duration(uint32_t agent, uint32_t buff, uint32_t duration) {
    return MsgPeerWriter(537).Packed(agent).Packed(buff).Packed(duration);
}
inline std::string RemoveSkill(uint32_t agent, uint32_t skill) {
    return MsgPeerWriter(538).Packed(agent).Packed(0).Packed(skill);
}
inline std::string Remove(uint32_t agent, uint32_t buff) { return MsgPeerWriter(539).Packed(agent).Packed(0).Packed(buff); }
inline std::string Values(uint32_t agent, uint32_t group, const std::vector<std::pair<int32_t, float>>& entries) {
    MsgPeerWriter writer(540);
    // The count is a single byte, so at most 255 entries fit.
    writer.Packed(agent).Packed(group).Byte(static_cast<uint8_t>(entries.size()));
    // A negative key is packed as its unsigned value, -1 as 0xFFFFFFFF.
    for (const auto& [key, value] : entries)
        writer.Packed(static_cast<uint32_t>(key)).Dword(std::bit_cast<uint32_t>(value));
    return writer;
}
inline std::string DropGroup(uint32_t agent, uint32_t group) { return MsgPeerWriter(541).Packed(agent).Packed(group); }

}  // namespace CmbtTest
