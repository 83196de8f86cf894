// The chat channel and display-type tables.

#include "Vara/Chat/ChatConst.h"

#include "Vara/Portal/PortalConst.h"

namespace {

constexpr uint32_t NONE = 0;
// One past the last channel, so it can't be mistaken for a real parent. It also equals the
// CHAT_CHANNELS that callers get for an unknown channel.
constexpr uint32_t NO_PARENT = CHAT_CHANNELS;
constexpr uint32_t NO_TYPE = CHAT_DISPLAY_TYPES;
constexpr uint32_t NO_PACK = CHAT_CHANNEL_NO_PACK;

// The properties of one channel. The row's position is its channel number, parent is another row's
// position, and title, label and command are text ids with 0 for none.
struct Channel {
    const char* name;
    bool send;
    bool filter;
    uint32_t displayType;
    uint32_t parent;
    uint32_t pack;
    uint32_t title;
    uint32_t label;
    uint32_t command;
};

// Rows must stay in the order of EChatChannel, as they are found by index. Inserting one shifts
// the numbers after it and breaks the parent column: 1 is Combat, 16 the guild filter and 23 Info.
// Pack numbers are a separate numbering that does not follow the row order, and no two rows share
// one apart from NO_PACK.
constexpr Channel CHANNELS[CHAT_CHANNELS] = {
    {"Chatter", false, true, 0, NO_PARENT, 0, 49069, 49069, NONE},
    {"Combat", false, true, 2, NO_PARENT, 1, 179817, 47894, NONE},
    {"CombatInBuff", false, true, 3, 1, 13, 179817, 47894, NONE},
    {"CombatInHeal", false, true, 3, 1, 14, 179817, 47894, NONE},
    {"CombatInInterrupt", false, true, 3, 1, 15, 179817, 47894, NONE},
    {"CombatInMitigation", false, true, 3, 1, 16, 179817, 47894, NONE},
    {"CombatInStrike", false, true, 3, 1, 17, 179817, 47894, NONE},
    {"CombatOutBuff", false, true, 4, 1, 18, 179817, 47894, NONE},
    {"CombatOutHeal", false, true, 4, 1, 19, 179817, 47894, NONE},
    {"CombatOutInterrupt", false, true, 4, 1, 20, 179817, 47894, NONE},
    {"CombatOutMitigation", false, true, 4, 1, 21, 179817, 47894, NONE},
    {"CombatOutStrike", false, true, 4, 1, 22, 179817, 47894, NONE},
    {"Dev", false, false, 6, NO_PARENT, NO_PACK, 179817, 169663, NONE},
    {"Emote", false, true, 7, NO_PARENT, 3, 179817, 47320, NONE},
    {"Feedback", false, false, 9, NO_PARENT, NO_PACK, 179817, 169664, NONE},
    {"God", false, false, 10, NO_PARENT, NO_PACK, 179817, 48133, NONE},
    {"Guild", false, true, 11, NO_PARENT, 23, 176246, 46543, NONE},
    {"Guild", true, true, 11, 16, 4, 176246, 46543, 48816},
    {"G1", true, true, 12, 16, 24, 547842, 504192, 481324},
    {"G2", true, true, 12, 16, 25, 517603, 485183, 487978},
    {"G3", true, true, 12, 16, 26, 528739, 468468, 517574},
    {"G4", true, true, 12, 16, 27, 493573, 418166, 549442},
    {"G5", true, true, 12, 16, 28, 367861, 387359, 489530},
    {"Info", false, true, 13, NO_PARENT, 5, 179817, 48169, NONE},
    {"InfoBucket", false, true, 13, 23, 30, 179817, 48169, NONE},
    {"InfoCharacter", false, true, 13, 23, 31, 179817, 48169, NONE},
    {"InfoContacts", false, true, 13, 23, 32, 179817, 48169, NONE},
    {"InfoGuild", false, true, 13, 23, 33, 179817, 48169, NONE},
    {"InfoInventory", false, true, 13, 23, 34, 179817, 48169, NONE},
    {"InfoPve", false, true, 13, 23, 35, 179817, 48169, NONE},
    {"InfoPvp", false, true, 13, 23, 36, 179817, 48169, NONE},
    {"InfoSquad", false, true, 13, 23, 37, 179817, 48169, NONE},
    {"InfoWvw", false, true, 13, 23, 38, 179817, 48169, NONE},
    {"LFG", false, true, 14, NO_PARENT, 12, 274820, 274820, NONE},
    {"Local", true, true, 15, NO_PARENT, 6, 175388, 49507, 185880},
    {"Map", true, true, 16, NO_PARENT, 7, 289055, 47207, 185881},
    {"Party", true, true, 18, NO_PARENT, 8, 175386, 46994, 185882},
    {"Squad", true, true, 19, NO_PARENT, 9, 175387, 178246, 185883},
    {"DEPRECATED-Subgroup", false, false, NO_TYPE, NO_PARENT, 29, NONE, NONE, NONE},
    {"Team", true, true, 20, NO_PARENT, 10, 176374, 46918, 185884},
    {"Custom", true, false, 5, NO_PARENT, 2, 179817, 169661, NONE},
    {"Whisper", true, true, 21, NO_PARENT, 11, 172681, 169660, 185885},
};

// The two colours of a display type, whether its lines may raise an alert, and its plain flag.
// CChannel::AddLine reads alerts to decide on sound and unread marks.
struct DisplayType {
    uint32_t color;
    uint32_t color2;
    bool alerts;
    bool plain;
};

// Sets the alpha byte to opaque: 0x68C076 becomes 0xFF68C076. No table colour is therefore 0,
// which leaves 0 free as the answer for an unknown type.
constexpr uint32_t Rgb(uint32_t rgb) { return 0xFF000000u | rgb; }

// Indexed by display type, two entries to a line, so the fifth line starts with type 8,
// CHAT_DISPLAY_TYPE_ERROR. New entries must keep these positions.
constexpr DisplayType DISPLAY_TYPES[CHAT_DISPLAY_TYPES] = {
    {Rgb(0x68C076), Rgb(0xAAAAAA), false, true},  {Rgb(0xEF8CFF), Rgb(0xFFFFFF), false, true},
    {Rgb(0xAAAAAA), Rgb(0xAAAAAA), false, false}, {Rgb(0xAAAAAA), Rgb(0xAAAAAA), false, false},
    {Rgb(0xAAAAAA), Rgb(0xFFFFFF), false, false}, {Rgb(0xE055E0), Rgb(0xFFFFFF), true, true},
    {Rgb(0xFF6400), Rgb(0xFF6400), false, true},  {Rgb(0xAAAAAA), Rgb(0xAAAAAA), false, true},
    {Rgb(0xFF2400), Rgb(0xFF2400), false, true},  {Rgb(0xD8FE72), Rgb(0xD8FE72), false, true},
    {Rgb(0xFFFF00), Rgb(0xFFFF00), true, true},   {Rgb(0xFFBC3C), Rgb(0xFFEDA7), true, true},
    {Rgb(0x9E8E5A), Rgb(0xFFEDA7), true, true},   {Rgb(0x88FF88), Rgb(0x88FF88), false, false},
    {Rgb(0xD8FE72), Rgb(0xD8FE72), true, false},  {Rgb(0x88FF88), Rgb(0xFFFFFF), true, true},
    {Rgb(0xF36952), Rgb(0xFFD7D0), true, true},   {Rgb(0xF998EB), Rgb(0xF998EB), true, true},
    {Rgb(0x46B4FF), Rgb(0xB3DFFF), true, true},   {Rgb(0xCCFF66), Rgb(0xCCFFEE), true, true},
    {Rgb(0xF12D2D), Rgb(0xFFFFFF), true, true},   {Rgb(0xFF6BEF), Rgb(0xFFA1F2), true, true},
};

// The bounds check behind the table lookups by channel. The number is unsigned, so a negative
// value cast to it becomes large and also gives null.
const Channel* Find(uint32_t channel) { return channel < CHAT_CHANNELS ? &CHANNELS[channel] : nullptr; }

}  // namespace

const char* ConstChatChannelName(uint32_t channel) {
    const Channel* c = Find(channel);
    return c ? c->name : nullptr;
}

// Channels 0 to 39 are static and the two after them, 40 and 41, dynamic; a number from 42 up is
// neither.
bool ConstChatChannelIsStatic(uint32_t channel) { return channel < CHAT_CHANNEL_STATIC_COUNT; }
bool ConstChatChannelIsDynamic(uint32_t channel) {
    return channel == CHAT_CHANNEL_CUSTOM || channel == CHAT_CHANNEL_WHISPER;
}
// Covers 18 to 22. The filter 16 and the represented guild's channel 17 are not included, so
// callers that mean them must test for them separately.
bool ConstChatChannelIsGuild(uint32_t channel) { return channel >= CHAT_CHANNEL_G1 && channel <= CHAT_CHANNEL_G5; }

bool ConstChatChannelCanClientSend(uint32_t channel) {
    const Channel* c = Find(channel);
    return c && c->send;
}

bool ConstChatChannelIsFilter(uint32_t channel) {
    const Channel* c = Find(channel);
    return c && c->filter;
}

// The second range is 36 to 38, Party, Squad and the old subgroup; it relies on these staying
// adjacent in the enum.
bool ChatConstChannelIsGroupOrGuild(uint32_t channel) {
    return ConstChatChannelIsGuild(channel) || (channel >= CHAT_CHANNEL_PARTY && channel <= CHAT_CHANNEL_DEPRECATED_SUBGROUP);
}

bool ChatConstChannelIsInTabMenu(uint32_t channel) {
    return channel == CHAT_CHANNEL_COMBATOUTSTRIKE || channel == CHAT_CHANNEL_DEV ||
           (channel >= CHAT_CHANNEL_GOD && channel <= CHAT_CHANNEL_G4);
}

// NO_TYPE can mean an unknown channel or row 38, which has no display type; the caller can't tell
// them apart.
uint32_t ChatConstChannelDisplayType(uint32_t channel) {
    const Channel* c = Find(channel);
    return c ? c->displayType : NO_TYPE;
}

uint32_t ChatChannelParentFilter(uint32_t channel, bool guildsAsOne) {
    const Channel* c = Find(channel);
    // With guilds shown as one, channel 17 moves from under the filter 16 to the top level, while
    // 18 to 22 keep 16 as their parent.
    if (!c || (channel == CHAT_CHANNEL_GUILD && guildsAsOne))
        return NO_PARENT;
    return c->parent;
}

uint32_t ChatConstChannelPackNumber(uint32_t channel) {
    const Channel* c = Find(channel);
    return c ? c->pack : NO_PACK;
}

// Scans the table and returns the first row with this number. Pack 23 gives channel 16 and pack 4
// gives 17, although both rows are named "Guild".
uint32_t ChatConstChannelFromPackNumber(uint32_t pack) {
    for (uint32_t channel = 0; channel < CHAT_CHANNELS; ++channel) {
        if (CHANNELS[channel].pack == pack)
            return channel;
    }
    return CHAT_CHANNELS;
}

uint32_t ChatConstChannelNameText(uint32_t channel) {
    const Channel* c = Find(channel);
    return c ? c->title : NONE;
}

uint32_t ChatConstChannelLabelText(uint32_t channel) {
    const Channel* c = Find(channel);
    return c ? c->label : NONE;
}

// Has a second use: CChannelPortal::GetNameText takes the name of the channels 18 to 22 from this
// column.
uint32_t ChatConstChannelCommandText(uint32_t channel) {
    const Channel* c = Find(channel);
    return c ? c->command : NONE;
}

// Start with *cursor at 0 and call until CHAT_CHANNELS comes back. For parent 16 this yields 17,
// 18 and so on to 22, then 42; with guildsAsOne it begins at 18. A parent of CHAT_CHANNELS walks
// the top-level channels.
uint32_t ChatChannelNextChild(uint32_t parent, uint32_t* cursor, bool guildsAsOne) {
    // The search begins after the cursor, so a start at 0 passes over channel 0. That channel has
    // no parent and could be missed just in a walk of the top level.
    for (uint32_t channel = *cursor + 1; channel < CHAT_CHANNELS; ++channel) {
        if (ChatChannelParentFilter(channel, guildsAsOne) == parent) {
            *cursor = channel;
            return channel;
        }
    }
    *cursor = CHAT_CHANNELS;
    // The cursor is left at 42, so a further call finds nothing again instead of starting over.
    return CHAT_CHANNELS;
}

bool ChatChannelHasChildren(uint32_t parent, bool guildsAsOne) {
    // A throwaway cursor: the walk stops at the first child, so for Combat it ends at channel 2.
    uint32_t cursor = 0;
    return ChatChannelNextChild(parent, &cursor, guildsAsOne) != CHAT_CHANNELS;
}

uint32_t ChatConstDisplayTypeColor(uint32_t displayType) {
    return displayType < CHAT_DISPLAY_TYPES ? DISPLAY_TYPES[displayType].color : 0;
}
uint32_t ChatConstDisplayTypeColor2(uint32_t displayType) {
    return displayType < CHAT_DISPLAY_TYPES ? DISPLAY_TYPES[displayType].color2 : 0;
}
bool ChatConstDisplayTypeAlerts(uint32_t displayType) {
    return displayType < CHAT_DISPLAY_TYPES && DISPLAY_TYPES[displayType].alerts;
}
bool ChatConstDisplayTypeIsPlain(uint32_t displayType) {
    return displayType < CHAT_DISPLAY_TYPES && DISPLAY_TYPES[displayType].plain;
}

// The result is fixed by the portal type, and by the sub-group for squads. CChannelPortal takes it
// once in its constructor and replaces it per line for the guild channels 18 to 22.
uint32_t ChatPortalChannelDisplayType(uint32_t portalType, int32_t subGroup) {
    switch (portalType) {
        case PORTAL_CHANNEL_TYPE_ALL:
        case PORTAL_CHANNEL_TYPE_MATCH: return 5;
        case PORTAL_CHANNEL_TYPE_GUILD: return CHAT_DISPLAY_TYPE_GUILD;
        case PORTAL_CHANNEL_TYPE_PARTY: return 18;
        case PORTAL_CHANNEL_TYPE_ROSTER:
        case PORTAL_CHANNEL_TYPE_TEAM:
        case PORTAL_CHANNEL_TYPE_WVW: return 20;
        case PORTAL_CHANNEL_TYPE_SQUAD:
        // The squad itself has its own type 19; a sub-group's lines look like party lines, type
        // 18.
        case PORTAL_CHANNEL_TYPE_SQUAD2: return subGroup == -1 ? 19 : 18;
        default: return CHAT_DISPLAY_TYPES;
    }
}

// Narrower than the display types above: match, roster and WvW channels have a display type but
// get no chat channel here, so the result must be checked before use.
uint32_t ChatPortalChannelChatChannel(uint32_t portalType) {
    switch (portalType) {
        case PORTAL_CHANNEL_TYPE_ALL: return CHAT_CHANNEL_CUSTOM;
        case PORTAL_CHANNEL_TYPE_GUILD: return CHAT_CHANNEL_GUILD;
        case PORTAL_CHANNEL_TYPE_PARTY: return CHAT_CHANNEL_PARTY;
        case PORTAL_CHANNEL_TYPE_SQUAD:
        case PORTAL_CHANNEL_TYPE_SQUAD2: return CHAT_CHANNEL_SQUAD;
        case PORTAL_CHANNEL_TYPE_TEAM: return CHAT_CHANNEL_TEAM;
        default: return CHAT_CHANNELS;
    }
}

// The ids repeat the label column of the channel table, so a change there belongs here too. A
// result of 0 is what makes CChannelPortal::GetOwnName use the portal channel's own name.
uint32_t ChatPortalChannelNameText(uint32_t portalType) {
    switch (portalType) {
        case PORTAL_CHANNEL_TYPE_GUILD: return 46543;
        case PORTAL_CHANNEL_TYPE_PARTY: return 46994;
        case PORTAL_CHANNEL_TYPE_ROSTER:
        case PORTAL_CHANNEL_TYPE_TEAM:
        case PORTAL_CHANNEL_TYPE_WVW: return 46918;
        case PORTAL_CHANNEL_TYPE_SQUAD:
        case PORTAL_CHANNEL_TYPE_SQUAD2: return 178246;
        default: return 0;
    }
}

// Gives 11 when either condition holds and 12 otherwise.
uint32_t ChatPortalGuildDisplayType(bool guildsAsOne, bool represented) {
    return guildsAsOne || represented ? CHAT_DISPLAY_TYPE_GUILD : CHAT_DISPLAY_TYPE_GUILD_OTHER;
}
