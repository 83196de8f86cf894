#pragma once
// The group-finding app data of an advertised portal channel: its member
// count (CrCnt), member limit (MxCnt), description (Dscpt), language (Lng)
// and leader (Ldr, "<GUID>,<profession>,<name>"). The portal's channel
// node carries them as app-data entries; each added or changed entry sets
// its field, each removed one resets it.
//
//   LfgClient::LfgAppData data;
//   LfgClient::LfgAppDataRead(&data, channelNode);

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Services/RapidAppData/RapidAppData.h"

class IXmlNode;
struct PlLfgChannelData;

namespace LfgClient {

constexpr uint32_t LFG_APP_KEY_MEMBER_COUNT = 100;  // CrCnt
constexpr uint32_t LFG_APP_KEY_MEMBER_LIMIT = 101;  // MxCnt
constexpr uint32_t LFG_APP_KEY_DESCRIPTION = 102;   // Dscpt
constexpr uint32_t LFG_APP_KEY_LANGUAGE = 103;      // Lng
constexpr uint32_t LFG_APP_KEY_LEADER = 104;        // Ldr
// The description as the listing shows it: "<GUID>;<text>" with the
// terminator, fewer than this many characters.
constexpr unsigned LFG_APP_DESCRIPTION_CHARS = 133;
constexpr unsigned LFG_APP_LEADER_NAME_CHARS = 64;

class LfgAppData final : public IRadListener {
public:
    LfgAppData();
    LfgAppData(const LfgAppData&) = delete;
    LfgAppData& operator=(const LfgAppData&) = delete;

    // The key's default: -1 for the numbers, an empty description, a zero
    // leader id (the leader's profession and name stay).
    void ResetKey(uint32_t keyId);
    // The key's value text; numbers read as far as they parse (0x and 0
    // prefixes as C does), a leader needs all three parts. An unknown key
    // or a value that does not parse changes nothing.
    void SetKey(uint32_t keyId, const char* value);

    uint32_t memberCount = 0xFFFFFFFF;
    uint32_t memberLimit = 0xFFFFFFFF;
    char description[LFG_APP_DESCRIPTION_CHARS] = {};  // UTF-8, cut to fit
    int32_t language = -1;
    Guid leaderId{};
    int32_t leaderProfession = 0;
    char16_t leaderName[LFG_APP_LEADER_NAME_CHARS + 1] = {};

private:
    void OnRemoved(const CRadEntry& entry) override { ResetKey(entry.keyId); }
    void OnChanged(const CRadEntry& entry) override { SetKey(entry.keyId, entry.value.Str()); }

    friend void LfgAppDataRead(LfgAppData* data, const IXmlNode* channelNode);
    CRadData m_entries;
};

// Applies the channel node's app data (its "AppData" child, or the node
// itself) to the record.
void LfgAppDataRead(LfgAppData* data, const IXmlNode* channelNode);

// The portal model's reader of a listed channel's member counts and leader
// (LfgCliStartup installs it): the record read from the node; a key the
// node does not give in the game's scope is left to the model.
bool LfgAppDataReadListing(const IXmlNode* channelNode, PlLfgChannelData* out);

}  // namespace LfgClient
