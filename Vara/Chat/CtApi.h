#pragma once
// Chat lines led by a clickable speaker: a user link (a portal user's id
// and name) or a name link (a coded name), then the line's text, as text
// 47557. Results are the calling thread's scratch text (TextApi.h).

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextFormat.h"

constexpr uint32_t ENCODE_LINKED_NAME_DIRECTION_IN = 1;
constexpr uint32_t ENCODE_LINKED_NAME_DIRECTION_OUT = 2;
constexpr uint32_t ENCODE_LINKED_NAME_DIRECTION_MASK = 3;
constexpr uint32_t ENCODE_LINKED_NAME_FLAG_WHISPER = 1u << 2;
constexpr uint32_t ENCODE_LINKED_NAME_FLAG_LEADER = 1u << 3;
constexpr uint32_t ENCODE_LINKED_NAME_FLAG_SPECIAL = 1u << 4;

constexpr uint32_t CHAT_TEXT_LINKED_LINE = 47557;
constexpr uint32_t CHAT_TEXT_WHISPER_FROM = 47356;
constexpr uint32_t CHAT_TEXT_WHISPER_TO = 47248;
constexpr uint32_t CHAT_TEXT_LEADER = 317629;
constexpr uint32_t CHAT_TEXT_SPECIAL = 616382;
// A portal channel's broadcast: the sender's line, then the text (on the
// whole channel or on a sub-group).
constexpr uint32_t CHAT_TEXT_BROADCAST_FROM = 691060;
constexpr uint32_t CHAT_TEXT_BROADCAST = 615205;
constexpr uint32_t CHAT_TEXT_BROADCAST_SUBGROUP = 615940;
// Party notices, each with the user's link: invited, joined, left.
constexpr uint32_t CHAT_TEXT_PARTY_INVITED = 242575;
constexpr uint32_t CHAT_TEXT_PARTY_JOINED = 242574;
constexpr uint32_t CHAT_TEXT_PARTY_LEFT = 488759;
// Votes to remove a member: in a party (the member, the voter), its
// withdrawal (the member), in a squad (the voter, the member).
constexpr uint32_t CHAT_TEXT_PARTY_VOTE = 549987;
constexpr uint32_t CHAT_TEXT_PARTY_VOTE_WITHDRAWN = 518792;
constexpr uint32_t CHAT_TEXT_SQUAD_VOTE = 691504;
// Squad markers, each with the player who placed them (and the marker's
// name): a location marker placed or cleared, an agent marker set or
// cleared; every marker cleared, the agent markers cleared (locations
// remain), the location markers cleared (agent markers remain).
constexpr uint32_t CHAT_TEXT_SQUAD_LOCATION_SET = 691245;
constexpr uint32_t CHAT_TEXT_SQUAD_LOCATION_CLEARED = 691250;
constexpr uint32_t CHAT_TEXT_SQUAD_AGENT_SET = 690697;
constexpr uint32_t CHAT_TEXT_SQUAD_AGENT_CLEARED = 689459;
constexpr uint32_t CHAT_TEXT_SQUAD_MARKERS_CLEARED = 689645;
constexpr uint32_t CHAT_TEXT_SQUAD_AGENTS_CLEARED = 691663;
constexpr uint32_t CHAT_TEXT_SQUAD_LOCATIONS_CLEARED = 692008;

// The user's display name (the part after the last dot, at most 72
// characters) linked to the user. A name that is not a valid literal, or a
// zero id, gives the line without a link (logged): both come from the
// portal and the server.
TextCoded EncodeLinkedUser(const char16_t* rawName, const Guid& userGuid, TextCoded codedText, uint32_t flags);
// A coded name linked as a name. A name that is no valid coded text gives
// the line without a link.
TextCoded ChatEncodeLinkedName(TextCoded codedName, TextCoded codedText);
