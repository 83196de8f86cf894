#pragma once
// What the portal objects share about app data and watches:
// - the app-data key sets that the stores of channels, channel members,
//   groups, group members and users are built with;
// - the user app-data record and its packer, which turns a user's "AppData"
//   element into one packed record;
// - the watch counters that every portal object keeps, one per watch bit, so
//   that several holders can watch the same thing.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/RapidAppData/RapidAppData.h"
#include "Vara/Portal/PortalConst.h"

class CTempHeap;
class IXmlNode;
struct MsgFieldDef;

// ---- Key sets (built empty on first use) ----

void PlIntAddChannelKeys(uint32_t channelType, const RadKeyDef* keys, unsigned count);
const CRadKeyDefs* PlIntGetChannelKeys(uint32_t channelType);
void PlIntAddChannelMemberKeys(uint32_t channelType, const RadKeyDef* keys, unsigned count);
const CRadKeyDefs* PlIntGetChannelMemberKeys(uint32_t channelType);
void PlIntAddGroupKeys(uint32_t groupType, const RadKeyDef* keys, unsigned count);
const CRadKeyDefs* PlIntGetGroupKeys(uint32_t groupType);
void PlIntAddGroupMemberKeys(uint32_t groupType, const RadKeyDef* keys, unsigned count);
const CRadKeyDefs* PlIntGetGroupMemberKeys(uint32_t groupType);
const CRadKeyDefs* PlIntGetUserKeys();

// ---- User app data ----

enum PlUserAppDataFlag : uint8_t {
    PL_USER_FLAG_LFG = 0x1,
    PL_USER_FLAG_FGU = 0x2,
    PL_USER_FLAG_GM = 0x4,
    PL_USER_FLAG_SILENCED = 0x8,
};

// The unpacked record (native layout; pointers are 8 bytes here).
#pragma pack(push, 1)
struct PlUserAppData {
    uint16_t msgId;
    uint32_t changeBits;  // the change bits of every key that was read
    int32_t xB;
    int32_t hs[2];
    uint16_t xIE;
    Guid iG;
    Guid xIGG;
    uint16_t iM;
    uint16_t xIS;
    uint8_t xISD;
    Guid xTRN;
    const char16_t* xGG;
    const char16_t* xCS;
    uint16_t xM;
    int32_t xS;
    int32_t xP[2];
    uint8_t flagValues;
    uint8_t flagsPresent;
    uint8_t otherKeyCount;
    const char** otherKeys;  // names of this client's entries that are not in the table
};
#pragma pack(pop)

MsgFieldDef* PlUserAppDataDef();

// Packs the "AppData" element into msgBuffer; *outBytes is null (and
// *outCount 0) when packing fails. changeId must be 0.
void PlPackUserAppData(uint32_t changeId, const IXmlNode* appData, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap,
                       const uint8_t** outBytes, uint32_t* outCount);
// The definition's largest texts fit the app-data allocation (start-up).
void PlPackCheckDefinition();

// ---- Watch counters ----

class PlWatch {
public:
    static constexpr unsigned MAX_BIT = 10;

    // flags: bits 0 to 9 only, not 0 (the caller's mistake otherwise).
    void Add(uint32_t flags);
    // Bits whose counter is 0 are ignored.
    void Remove(uint32_t flags);
    uint32_t GetFlags() const;
    bool IsEmpty() const { return GetFlags() == 0; }
    void Clear();

private:
    uint32_t m_counts[MAX_BIT] = {};
};

// The key sets that the game modules use.
void PlAppDataStartup();
