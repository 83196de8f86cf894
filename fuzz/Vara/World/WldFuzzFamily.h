#pragma once
// The driver of the world fuzz targets that each take one message family:
// the input is a run of steps, each a selector byte (the family's message it
// names), a length byte and that many wire bytes of the body; every body is
// unpacked with the message's own field list and handed to the world
// dispatcher, which must take it whatever it says.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Net/NetInt.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Mission/MsCliRejoin.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"

namespace WldFuzz {

struct CFamily {
    uint16_t ids[64];
    unsigned count = 0;

    uint8_t Selector(uint16_t id) const {
        for (unsigned i = 0; i < count; ++i)
            if (ids[i] == id)
                return static_cast<uint8_t>(i);
        std::abort();
    }
};

inline FuzzBytes Step(uint8_t selector, const FuzzBytes& body) {
    FuzzBytes step = {selector, static_cast<uint8_t>(body.size())};
    step.insert(step.end(), body.begin(), body.end());
    return step;
}

inline FuzzBytes Concat(std::initializer_list<FuzzBytes> steps) {
    FuzzBytes all;
    for (const FuzzBytes& step : steps)
        all.insert(all.end(), step.begin(), step.end());
    return all;
}

// The process's start-up: content, the world contexts and their message
// modules; the family is every registered id in [first, last].
inline void StartFamily(CFamily* family, uint16_t first, uint16_t last) {
    StartContent();
    MissionCliSetRejoinStore(ArchiveWithMaps(), 1);
    MsgStartup();
    WldContextsStartup();
    WldMsgsStartup();
    for (uint32_t id = first; id <= last && family->count < 64; ++id)
        if (WldMsgGetDef(id))
            family->ids[family->count++] = static_cast<uint16_t>(id);
    if (!family->count)
        std::abort();
    std::atexit(MsgChannelDestroyAll);
    std::atexit(GcTransDestroyAll);
    // The contexts go before the channels (the exit list runs backwards).
    PropContextForProcess();
}

inline void RunFamily(const CFamily& family, const uint8_t* data, size_t size) {
    TArray<uint8_t> record;
    uint8_t packed[2 + 256];
    for (size_t at = 0; at + 2 <= size;) {
        const uint16_t id = family.ids[data[at] % family.count];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        std::memcpy(packed, &id, 2);
        std::memcpy(packed + 2, data + at + 2, length);
        at += 2 + length;
        const void* unpacked = MsgUnpackFromBuffer(&record, WldMsgGetDef(id), static_cast<uint32_t>(2 + length), packed);
        if (unpacked && !WldMsgDispatch(unpacked))
            std::abort();
    }
}

}  // namespace WldFuzz
