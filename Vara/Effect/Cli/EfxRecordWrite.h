#pragma once
// Effect records written into a content pack in the layouts the effect
// layer reads (EfxDefTable.h and the kinds' headers): the tools' data
// generator and the tests build their effects with these.

#include <cstdint>
#include <vector>

#include "Vara/Content/ContentWrite.h"

namespace EffectClient {

struct EfxRecordDesc {
    uint32_t uid = 0;
    const char16_t* name = nullptr;
    uint32_t type = 0;
    uint32_t flags = 0;
    uint32_t cost = 0;
    uint32_t emitterKey = 0;
    uint32_t typeData = 0;  // content offset of the kind's data (0: none)
    // The record's GUID, for an effect the client finds by a fixed GUID
    // (a stun's, a knockdown's); none: one made from the uid.
    const char* guid = nullptr;
};
// The record (type 150, found by its uid) in namespace ns; its index entry.
uint32_t EfxWriteRecord(CContentPackBuilder* pack, uint32_t ns, const EfxRecordDesc& desc);

struct EfxAudioDesc {
    uint64_t name = 0;
    float duration = 0.0f;
    const char16_t* script = nullptr;
    uint32_t mode = 0;
    float radius = 0.0f;
    std::vector<std::pair<uint64_t, float>> properties;
};
uint32_t EfxWriteAudio(CContentPackBuilder* pack, const EfxAudioDesc& desc);

struct EfxModelDesc {
    const char16_t* file = nullptr;
    uint64_t animation = 0;
    uint64_t attachPoint = 0;
    float scale = 1.0f;
    float randomMin = 1.0f, randomMax = 1.0f;
    uint32_t delayMs = 0;
    uint32_t attachMs = 0;
    uint32_t flags = 0;
    std::vector<uint32_t> children;  // effect uids
    std::vector<uint64_t> bones;
    const char16_t* sound = nullptr;  // the model's audio script
    uint64_t link = 0;
};
uint32_t EfxWriteModel(CContentPackBuilder* pack, const EfxModelDesc& desc);

// The compound's lists of effect uids.
uint32_t EfxWriteCompound(CContentPackBuilder* pack, const std::vector<uint32_t>& first,
                          const std::vector<uint32_t>& second);

struct EfxSpawnerDesc {
    uint32_t intervalMs = 0;
    uint32_t spawned = 0;  // effect uid
    int32_t offsetMin[3] = {}, offsetMax[3] = {};
    int32_t turnMin = 0, turnMax = 0;
};
uint32_t EfxWriteSpawner(CContentPackBuilder* pack, const EfxSpawnerDesc& desc);

}  // namespace EffectClient
