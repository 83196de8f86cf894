// The battlefield of the content set: a world-versus-world map of its own
// beside the played map, the WvW definition (type 62) with its
// participation tiers, and the reward track of the WvW slot.

#include <bit>

#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "tools/ContentServer/ContentSet.h"

ContentSetWvwRecords ContentSetFillWvw(CContentPackBuilder* pack, uint32_t global) {
    ContentSetWvwRecords records;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
    records.map = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_MAP, global, nullptr, 0,
                                                            CONTENT_SET_WVW_MAP_ID, u"Maps.Battlefield", nullptr,
                                                            ContentSchema::MAP_DEF_FULL_BYTES));
    pack->SetU32(records.map + MissionMap::MAP_DEF_TYPE, CONTENT_SET_WVW_MAP_TYPE);
    pack->SetU32(records.map + MapLayoutSchema::MAP_DEF_NAME_TEXT, CONTENT_SET_TEXT_WVW_MAP);

    // The definition: the participation meter's tiers end at 100, 250 and
    // 400 of its 500; the hub counts a tier as it is.
    namespace WS = WvwSchema;
    pack->SetStandardTypeInfo(CONTENT_SET_WVW_DEF_TYPE);
    records.def = pack->RecordOffset(
        pack->AddStandardRecord(CONTENT_SET_WVW_DEF_TYPE, global, nullptr, 0, 0, nullptr, nullptr, WS::DEF_BYTES));
    const uint32_t tiers = pack->AddBytes(4 * CONTENT_SET_WVW_PARTICIPATION_TIERS);
    for (uint32_t i = 0; i < CONTENT_SET_WVW_PARTICIPATION_TIERS; ++i)
        pack->SetU32(tiers + 4 * i, std::bit_cast<uint32_t>(CONTENT_SET_WVW_PARTICIPATION[i]));
    pack->SetLocalSlot(records.def + WS::DEF_PARTICIPATION_TIERS, tiers);
    pack->SetU32(records.def + WS::DEF_PARTICIPATION_TIER_COUNT, CONTENT_SET_WVW_PARTICIPATION_TIERS);
    pack->SetU32(records.def + WS::DEF_PARTICIPATION_MAX, std::bit_cast<uint32_t>(CONTENT_SET_WVW_PARTICIPATION_MAX));
    pack->SetU32(records.def + WS::DEF_PARTICIPATION_HUB_FACTOR, std::bit_cast<uint32_t>(1.0f));

    // The WvW slot's track: three tiers of 10, 30 and 60 points, no item.
    namespace RTS = CharRewardTrackSchema;
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_REWARD_TRACK);
    records.track = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_REWARD_TRACK, global, nullptr, 0,
                                                              CONTENT_SET_REWARD_TRACK_WVW, u"RewardTracks.Battlefield",
                                                              nullptr, RTS::RECORD_BYTES));
    constexpr uint32_t TRACK_TIERS[] = {10, 30, 60};
    const uint32_t trackTiers = pack->AddBytes(3 * RTS::TIER_BYTES);
    for (uint32_t i = 0; i < 3; ++i)
        pack->SetU32(trackTiers + i * RTS::TIER_BYTES + RTS::TIER_THRESHOLD, TRACK_TIERS[i]);
    pack->SetLocalSlot(records.track + RTS::TIERS, trackTiers);
    pack->SetU32(records.track + RTS::TIER_COUNT, 3);
    return records;
}
