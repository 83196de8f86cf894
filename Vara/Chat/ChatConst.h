#pragma once
// Chat channel numbers and display types with their properties: who may
// send on a channel, which channels a tab filters, their display types,
// parents, preference-pack numbers and texts, and the display types'
// colours. Channel and display-type numbers reach these functions from the
// server and from stored preferences: an unknown number answers false, no
// text (0), no pack or no display type instead of failing.

#include <cstdint>

enum EChatChannel : uint32_t {
    CHAT_CHANNEL_CHATTER = 0,
    CHAT_CHANNEL_COMBAT = 1,
    CHAT_CHANNEL_COMBATINBUFF = 2,
    CHAT_CHANNEL_COMBATINHEAL = 3,
    CHAT_CHANNEL_COMBATININTERRUPT = 4,
    CHAT_CHANNEL_COMBATINMITIGATION = 5,
    CHAT_CHANNEL_COMBATINSTRIKE = 6,
    CHAT_CHANNEL_COMBATOUTBUFF = 7,
    CHAT_CHANNEL_COMBATOUTHEAL = 8,
    CHAT_CHANNEL_COMBATOUTINTERRUPT = 9,
    CHAT_CHANNEL_COMBATOUTMITIGATION = 10,
    CHAT_CHANNEL_COMBATOUTSTRIKE = 11,
    CHAT_CHANNEL_DEV = 12,
    CHAT_CHANNEL_EMOTE = 13,
    CHAT_CHANNEL_FEEDBACK = 14,
    CHAT_CHANNEL_GOD = 15,
    // Both are "Guild": 16 is the filter that shows every guild channel in
    // a tab, 17 the channel of the guild the player represents.
    CHAT_CHANNEL_GUILD_FILTER = 16,
    CHAT_CHANNEL_GUILD = 17,
    CHAT_CHANNEL_G1 = 18,
    CHAT_CHANNEL_G2 = 19,
    CHAT_CHANNEL_G3 = 20,
    CHAT_CHANNEL_G4 = 21,
    CHAT_CHANNEL_G5 = 22,
    CHAT_CHANNEL_INFO = 23,
    CHAT_CHANNEL_INFOBUCKET = 24,
    CHAT_CHANNEL_INFOCHARACTER = 25,
    CHAT_CHANNEL_INFOCONTACTS = 26,
    CHAT_CHANNEL_INFOGUILD = 27,
    CHAT_CHANNEL_INFOINVENTORY = 28,
    CHAT_CHANNEL_INFOPVE = 29,
    CHAT_CHANNEL_INFOPVP = 30,
    CHAT_CHANNEL_INFOSQUAD = 31,
    CHAT_CHANNEL_INFOWVW = 32,
    CHAT_CHANNEL_LFG = 33,
    CHAT_CHANNEL_LOCAL = 34,
    CHAT_CHANNEL_MAP = 35,
    CHAT_CHANNEL_PARTY = 36,
    CHAT_CHANNEL_SQUAD = 37,
    CHAT_CHANNEL_DEPRECATED_SUBGROUP = 38,
    CHAT_CHANNEL_TEAM = 39,
    CHAT_CHANNEL_CUSTOM = 40,
    CHAT_CHANNEL_WHISPER = 41,
    CHAT_CHANNELS = 42,
};
constexpr uint32_t CHAT_CHANNEL_STATIC_COUNT = 40;
// A channel's pack number when it has none.
constexpr uint32_t CHAT_CHANNEL_NO_PACK = 0xFFFFFFFF;

enum EChatDisplayType : uint32_t {
    CHAT_DISPLAY_TYPE_ERROR = 8,
    CHAT_DISPLAY_TYPE_GOD = 10,
    CHAT_DISPLAY_TYPE_GUILD = 11,
    CHAT_DISPLAY_TYPE_GUILD_OTHER = 12,
    CHAT_DISPLAY_TYPE_PARTY_NOTICE = 14,
    CHAT_DISPLAY_TYPE_PORTAL_MAP = 17,
    CHAT_DISPLAY_TYPE_PARTY_ROSTER = 18,
    CHAT_DISPLAY_TYPE_SQUAD_ROSTER = 19,
    CHAT_DISPLAY_TYPE_WHISPER = 21,
    CHAT_DISPLAY_TYPES = 22,
    // Passed when adding a line: the channel's own display type.
    CHAT_DISPLAY_TYPE_CHANNEL = 22,
};

// The account configuration flag that shows every guild channel as the
// represented guild's (no parent for 17, one colour for all).
constexpr uint32_t CHAT_ACCOUNT_FLAG_GUILDS_AS_ONE = 36;

// The table name ("Local", "G1", ...); null outside 0-41.
const char* ConstChatChannelName(uint32_t channel);
bool ConstChatChannelIsStatic(uint32_t channel);
bool ConstChatChannelIsDynamic(uint32_t channel);
bool ConstChatChannelIsGuild(uint32_t channel);
bool ConstChatChannelCanClientSend(uint32_t channel);
bool ConstChatChannelIsFilter(uint32_t channel);
bool ChatConstChannelIsGroupOrGuild(uint32_t channel);
bool ChatConstChannelIsInTabMenu(uint32_t channel);
// CHAT_DISPLAY_TYPES for a channel without one.
uint32_t ChatConstChannelDisplayType(uint32_t channel);
// CHAT_CHANNELS for none. guildsAsOne: account flag 36.
uint32_t ChatChannelParentFilter(uint32_t channel, bool guildsAsOne);
// CHAT_CHANNEL_NO_PACK for none.
uint32_t ChatConstChannelPackNumber(uint32_t channel);
// The channel of a pack number, CHAT_CHANNELS for none.
uint32_t ChatConstChannelFromPackNumber(uint32_t pack);
// Coded-text ids: title, name, send text; 0 for none.
uint32_t ChatConstChannelNameText(uint32_t channel);
uint32_t ChatConstChannelLabelText(uint32_t channel);
uint32_t ChatConstChannelCommandText(uint32_t channel);
// The next channel above *cursor whose parent is the given one (the cursor
// advanced to it), or CHAT_CHANNELS with the cursor past 41.
uint32_t ChatChannelNextChild(uint32_t parent, uint32_t* cursor, bool guildsAsOne);
bool ChatChannelHasChildren(uint32_t parent, bool guildsAsOne);

// The chat view of a portal channel by its portal type (EPortalChannelType):
// the display type of its lines (subGroup: the squad sub-group a squad
// channel stands for, -1 for the squad itself); the chat channel of a
// portal channel given no number; the name text of one that has no name of
// its own (0 for the custom and match types, which show the portal
// channel's name). A type chat does not show gives CHAT_DISPLAY_TYPES,
// CHAT_CHANNELS and 0.
uint32_t ChatPortalChannelDisplayType(uint32_t portalType, int32_t subGroup);
uint32_t ChatPortalChannelChatChannel(uint32_t portalType);
uint32_t ChatPortalChannelNameText(uint32_t portalType);
// A guild channel's lines (18-22): the represented guild's colours on the
// represented guild's channel, and on every one while guilds show as one.
uint32_t ChatPortalGuildDisplayType(bool guildsAsOne, bool represented);

// Display types: ARGB colours (0 outside 0-21), alerts and plain text.
uint32_t ChatConstDisplayTypeColor(uint32_t displayType);
uint32_t ChatConstDisplayTypeColor2(uint32_t displayType);
bool ChatConstDisplayTypeAlerts(uint32_t displayType);
bool ChatConstDisplayTypeIsPlain(uint32_t displayType);
