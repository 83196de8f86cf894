#pragma once
// The world's objects the loopback game server puts beside the characters:
// keyframed agents of module 1 (message 31), each with its creation record
// as the behaviour's bytes and its place on the generated map's ground:
// a container (gadget type 3), a turret with 800 of 1000 health (gadget
// type 19) and the turret's attack target at its top (agent type 11,
// targetable). An item on the ground: a pelt (the content's item 900) of
// its own id, lying as a keyframed agent of type 15 bound to the item. And a stun of the other character by the hero: a channel
// order (behaviour kind 101) of mode 2 on the Wolf's action track.

#include <bit>
#include <cstdint>
#include <string>

#include "tests/Peers/MsgPeer.h"
#include "tools/MapGen/MapGenGround.h"

constexpr uint16_t GAME_PEER_CONTAINER_AGENT = 70;
constexpr uint16_t GAME_PEER_TURRET_AGENT = 71;
constexpr uint16_t GAME_PEER_TURRET_TARGET_AGENT = 75;
constexpr uint16_t GAME_PEER_GROUND_ITEM_AGENT = 76;
constexpr uint16_t GAME_PEER_RESOURCE_NODE_AGENT = 77;
// A second node of the same kind, placed ahead of the hero when asked for.
constexpr uint16_t GAME_PEER_NEAR_NODE_AGENT = 78;
constexpr uint16_t GAME_PEER_BOSS_AGENT = 72;
constexpr uint16_t GAME_PEER_BOSS_TARGET_AGENT = 73;
constexpr uint32_t GAME_PEER_GROUND_ITEM = 5002, GAME_PEER_GROUND_ITEM_DEF = 900;
// Where they stand: ahead of the hero's start, beside its walk.
constexpr float GAME_PEER_CONTAINER_AT[2] = {140.0f, -260.0f};
constexpr float GAME_PEER_TURRET_AT[2] = {220.0f, -140.0f};
constexpr float GAME_PEER_GROUND_ITEM_AT[2] = {-30.0f, -110.0f};
constexpr float GAME_PEER_RESOURCE_NODE_AT[2] = {-180.0f, -200.0f};
constexpr float GAME_PEER_BOSS_AT[2] = {300.0f, -350.0f};

// A keyframed agent of the type, owner value and record, standing at
// (x, y, z) with its height and radius, drawn at the scale.
inline std::string GamePlayPeerKeyframed(uint16_t agentId, uint8_t agentType, uint32_t owner,
                                         const std::string& record, float x, float y, float z, float height,
                                         float radius, float scale) {
    MsgPeerWriter writer(31);
    writer.Word(agentId).Dword(0).Byte(0);
    writer.Dword(0).Byte(static_cast<uint8_t>(record.size())).Raw(record);
    // Type, owner value, flags, collider flags, no shape.
    writer.Byte(agentType).Dword(owner).Byte(0).Word(0).Byte(0);
    // The placement: the position and section 0; the value.
    writer.Dword(std::bit_cast<uint32_t>(x)).Dword(std::bit_cast<uint32_t>(y)).Dword(std::bit_cast<uint32_t>(z));
    writer.Dword(0).Dword(0);
    // No rotation, stored or third pair; the height and radius; no model
    // file; the scale.
    writer.Byte(0).Byte(0).Byte(0).Byte(1);
    writer.Dword(std::bit_cast<uint32_t>(height)).Dword(std::bit_cast<uint32_t>(radius));
    writer.Byte(0).Byte(1).Dword(std::bit_cast<uint32_t>(scale));
    return writer.Bytes();
}

inline std::string GamePlayPeerHex(const char* hex) {
    std::string out;
    for (const char* c = hex; c[0] && c[1]; c += 2)
        out += static_cast<char>(std::stoi(std::string(c, 2), nullptr, 16));
    return out;
}

inline std::string GamePlayPeerObjectMessages() {
    // The container's record (74 bytes: the base record and its loot tail)
    // and the turret's (78 bytes: health 800 of 1000, its turn period and
    // angle).
    const std::string container = GamePlayPeerHex(
        "0000000000000000000000100000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000290010000");
    const std::string turret = GamePlayPeerHex(
        "00000000000000000000001000000000000000484400007a4400000000000048420000c842000000000000000000000000000000"
        "0000000000000000000000000000000000b80b00000000c03f00");
    // The target: its gadget's agent, targetable, the model point it stands for.
    std::string target(13, '\0');
    target[0] = static_cast<char>(GAME_PEER_TURRET_AGENT);
    target[4] = 1;
    const float cx = GAME_PEER_CONTAINER_AT[0], cy = GAME_PEER_CONTAINER_AT[1];
    const float tx = GAME_PEER_TURRET_AT[0], ty = GAME_PEER_TURRET_AT[1];
    const float cz = MapGenGroundHeight(cx, cy), tz = MapGenGroundHeight(tx, ty);
    return GamePlayPeerKeyframed(GAME_PEER_CONTAINER_AGENT, 10, 3, container, cx, cy, cz, 60.0f, 40.0f, 1.0f) +
           GamePlayPeerKeyframed(GAME_PEER_TURRET_AGENT, 10, 19, turret, tx, ty, tz, 150.0f, 50.0f, 2.0f) +
           GamePlayPeerKeyframed(GAME_PEER_TURRET_TARGET_AGENT, 11, 0, target, tx, ty, tz - 150.0f, 20.0f, 10.0f,
                                 1.0f);
}

// A boss (gadget type 12, the base record: attackable, 7000 of 10000
// health), named
// "Warden" at level 12 and hostile by its details (message 635), and the
// attack target that stands for it at its top.
inline std::string GamePlayPeerBossMessages() {
    const std::string boss = GamePlayPeerHex(
        "000000000000000000201000000000000000c0da4500401c4600000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000");
    std::string target(13, '\0');
    target[0] = static_cast<char>(GAME_PEER_BOSS_AGENT);
    target[4] = 1;
    const float x = GAME_PEER_BOSS_AT[0], y = GAME_PEER_BOSS_AT[1], z = MapGenGroundHeight(x, y);
    MsgPeerWriter details(635);
    details.Packed(GAME_PEER_BOSS_AGENT).Byte(1).String(u"Warden");
    for (unsigned i = 0; i < 6; ++i)
        details.Dword(0);
    details.Byte(12).String(u"").String(u"");
    return GamePlayPeerKeyframed(GAME_PEER_BOSS_AGENT, 10, 12, boss, x, y, z, 200.0f, 60.0f, 2.0f) +
           GamePlayPeerKeyframed(GAME_PEER_BOSS_TARGET_AGENT, 11, 0, target, x, y, z - 180.0f, 30.0f, 15.0f, 1.0f) +
           details.Bytes();
}

// A resource node (gadget type 15) of gather type 1, interactive and
// gatherable (node bits 3): the container's base record and the node's
// value, bits and word.
inline std::string GamePlayPeerResourceNodeAt(uint16_t agentId, float x, float y) {
    std::string record = GamePlayPeerHex(
        "0000000000000000000000100000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000");
    record += GamePlayPeerHex("010300000000");
    return GamePlayPeerKeyframed(agentId, 10, 15, record, x, y, MapGenGroundHeight(x, y), 40.0f, 30.0f, 1.0f);
}
inline std::string GamePlayPeerResourceNodeMessages() {
    return GamePlayPeerResourceNodeAt(GAME_PEER_RESOURCE_NODE_AGENT, GAME_PEER_RESOURCE_NODE_AT[0],
                                      GAME_PEER_RESOURCE_NODE_AT[1]);
}

// The pelt on the ground: the item (its full state, message 721), its agent
// (type 15, the item's id as owner value) and the agent's event binding it
// to the item (message 69, event 1).
inline std::string GamePlayPeerGroundItemMessages() {
    const float x = GAME_PEER_GROUND_ITEM_AT[0], y = GAME_PEER_GROUND_ITEM_AT[1];
    std::string item = MsgPeerWriter(721)
                           .Packed(GAME_PEER_GROUND_ITEM)
                           .Packed(GAME_PEER_GROUND_ITEM_DEF)
                           .Byte(0)
                           .Packed(1)
                           .Byte(0)
                           .Bytes();
    item += GamePlayPeerKeyframed(GAME_PEER_GROUND_ITEM_AGENT, 15, GAME_PEER_GROUND_ITEM, std::string(),
                                  x, y, MapGenGroundHeight(x, y), 20.0f, 15.0f, 1.0f);
    return item + MsgPeerWriter(69).Word(GAME_PEER_GROUND_ITEM_AGENT).Dword(0).Byte(0).Dword(0).Byte(1).Byte(1).Bytes();
}

// The agent (the Wolf) stunned by the source (the hero) for the duration.
inline std::string GamePlayPeerStun(uint16_t agentId, uint32_t sourceAgent, uint16_t durationMs, uint8_t mode) {
    // The behaviour: {kind 101, flags, the source agent, the duration, the mode}.
    std::string behavior(9, '\0');
    behavior[0] = 101;
    for (unsigned i = 0; i < 4; ++i)
        behavior[2 + i] = static_cast<char>(sourceAgent >> (8 * i));
    behavior[6] = static_cast<char>(durationMs & 0xFF);
    behavior[7] = static_cast<char>(durationMs >> 8);
    behavior[8] = static_cast<char>(mode);
    return MsgPeerWriter(26).Word(agentId).Dword(0).Byte(0).Dword(0).Byte(9).Raw(behavior).Word(durationMs).Bytes();
}
