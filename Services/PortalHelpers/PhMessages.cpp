/*
 * Turns the message name of a portal reply or event into its number by searching a small table per
 * protocol. The numbers overlap between protocols, so a result means something only together with
 * the protocol whose function gave it.
 */
#include "Services/PortalHelpers/PhMessages.h"

#include "Core/Basics/Str.h"

namespace {

struct PhMessageName {
    const char* name;
    uint32_t id;
};

// The table's length is deduced from the array, so a new row needs no count to be kept in step.
// The search is linear, and a null name gives 0 just as an unknown one does; ids must therefore
// start at 1.
template <unsigned N>
uint32_t PhFindMessage(const PhMessageName (&table)[N], const char* name) {
    if (!name)
        return 0;
    for (const PhMessageName& entry : table)
        if (StrCmpI(entry.name, name) == 0)
            return entry.id;
    return 0;
}

constexpr PhMessageName s_channelMessages[] = {{"ChannelInfo", PH_CHANNEL_MSG_CHANNEL_INFO},
                                               {"Talk", PH_CHANNEL_MSG_TALK}};
constexpr PhMessageName s_groupMessages[] = {{"GroupInfo", PH_GROUP_MSG_GROUP_INFO},
                                             {"GetGroupInfo", PH_GROUP_MSG_GET_GROUP_INFO}};
constexpr PhMessageName s_ladderMessages[] = {{"LeaderInfo", PH_LADDER_MSG_LEADER_INFO}};
constexpr PhMessageName s_presenceMessages[] = {{"Broadcast", PH_PRESENCE_MSG_BROADCAST},
                                                {"UserInfo", PH_PRESENCE_MSG_USER_INFO},
                                                {"Whisper", PH_PRESENCE_MSG_WHISPER}};
constexpr PhMessageName s_walletMessages[] = {{"WalletInfo", PH_WALLET_MSG_WALLET_INFO}};

}  // namespace

uint32_t PhChannelGetMessageId(const char* name) { return PhFindMessage(s_channelMessages, name); }
uint32_t PhGroupGetMessageId(const char* name) { return PhFindMessage(s_groupMessages, name); }
uint32_t PhLadderGetMessageId(const char* name) { return PhFindMessage(s_ladderMessages, name); }
uint32_t PhPresenceGetMessageId(const char* name) { return PhFindMessage(s_presenceMessages, name); }
uint32_t PhWalletGetMessageId(const char* name) { return PhFindMessage(s_walletMessages, name); }
