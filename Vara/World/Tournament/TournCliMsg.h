#pragma once
// The custom-server messages (module 53, channel 0).
//   Server: 967 {u64, u32}, 968 status {u8}, 969/970 administrator added,
//   removed {server, account}, 971/972 banned, 976 {u8}, 977 rented
//   {server, name}, 978/980 guild added, removed {server, guild}, 979/981
//   member, 982 {u8}, 983 settings result {u8}, 984 charge extended
//   {days, server}.
//   Client: 329-336 list changes {server, id}, 338 password {server, text},
//   339 {}, 340/343/345 {id} (never sent), 341 {text}, 342 {u32, server},
//   344 settings.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/World/Frame/WldMsg.h"

namespace TournamentClient {
struct Settings;
}

constexpr uint32_t TOURN_MSG_MODULE = 53;
constexpr unsigned TOURN_SETTINGS_MAPS_MAX = 32;

bool TournSendPair(uint16_t msgId, const Guid& server, const Guid& id);   // 329-336
bool TournSendPassword(const Guid& server, const char16_t* password);    // 338
bool TournSendEmpty(uint16_t msgId);                                     // 339
bool TournSendText341(const char16_t* text);                             // 341
bool TournSendValue342(uint32_t value, const Guid& server);              // 342
bool TournSendSettings(const TournamentClient::Settings& settings);      // 344, values already bounded

void TournCliMsgStartup();
