#pragma once
// The vote messages (module 55, channel 0).
//   363 the local player's choice {vote id, selection}
//   364 the owner's cancel {vote id}
//   1002 a vote starts {vote id, type, owner player id, voter player ids (at most 255)}
//   1003 a voter's choice {vote id, player id, selection}
//   1004 the vote ended {vote id, result}
//   1005 a voter left {vote id, player id}

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t VOTE_MSG_MODULE = 55;
constexpr unsigned VOTE_VOTERS_MAX = 255;

#pragma pack(push, 1)
struct VoteMsgCli363 {
    uint16_t msgId;
    uint32_t voteId;
    uint32_t selection;
};
struct VoteMsgCli364 {
    uint16_t msgId;
    uint32_t voteId;
};
struct VoteMsgSrv1002_voter {
    uint32_t playerId;
};
struct VoteMsgSrv1002 {
    uint16_t msgId;
    uint32_t voteId;
    uint32_t voteType;
    uint32_t ownerPlayerId;
    uint8_t votersCount;
    const VoteMsgSrv1002_voter* voters;
};
struct VoteMsgSrv1003 {
    uint16_t msgId;
    uint32_t voteId;
    uint32_t playerId;
    uint32_t selection;
};
struct VoteMsgSrv1004 {
    uint16_t msgId;
    uint32_t voteId;
    uint32_t result;
};
struct VoteMsgSrv1005 {
    uint16_t msgId;
    uint32_t voteId;
    uint32_t playerId;
};
#pragma pack(pop)

bool VoteSendSelection(uint32_t voteId, uint32_t selection);  // 363
bool VoteSendCancel(uint32_t voteId);                         // 364

void VoteCliMsgStartup();
