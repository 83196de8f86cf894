/*
 * Builds effect records and the data blocks of their kinds inside a content pack. Each kind's
 * writer adds a fixed-size block, fills it at offsets from the block's start and returns its
 * content offset. That offset goes into EfxRecordDesc::typeData, so the kind's data has to be
 * written before EfxWriteRecord is called. Lists of variable length become blocks of their own,
 * which the parent reaches through a slot and a count.
 */
#include "Vara/Effect/Cli/EfxRecordWrite.h"

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxCompound.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxModel.h"

namespace EffectClient {

namespace {

// Stores a 64-bit token as two words, low word first: 0x1122334455667788 puts 0x55667788 at the
// offset and 0x11223344 four bytes on.
void SetToken(CContentPackBuilder* pack, uint32_t at, uint64_t token) {
    pack->SetU32(at, static_cast<uint32_t>(token));
    pack->SetU32(at + 4, static_cast<uint32_t>(token >> 32));
}

void SetFloat(CContentPackBuilder* pack, uint32_t at, float v) { pack->SetU32(at, CContentPackBuilder::FloatWord(v)); }

// A list of words; its offset (0 for none).
uint32_t Words(CContentPackBuilder* pack, const std::vector<uint32_t>& words) {
    // An empty list adds no bytes, and the 0 lets callers skip both the slot and the count.
    if (words.empty())
        return 0;
    const uint32_t at = pack->AddBytes(static_cast<uint32_t>(words.size() * 4));
    for (size_t i = 0; i < words.size(); ++i)
        pack->SetU32(at + static_cast<uint32_t>(i * 4), words[i]);
    return at;
}

}  // namespace

// Returns the index entry, not a content offset as the kind writers do, so the two results must
// not be mixed up.
uint32_t EfxWriteRecord(CContentPackBuilder* pack, uint32_t ns, const EfxRecordDesc& desc) {
    Guid guid{};
    // A missing GUID and one that does not parse are treated alike. The value is cleared again
    // first, so nothing a failed parse may have written survives. Uid 0x123 then gives data1
    // 0xEFF00123; uids below 0x100000 leave the 0xEFF prefix as it is.
    if (!desc.guid || !GuidFromStr(desc.guid, &guid)) {
        guid = {};
        guid.data1 = 0xEFF00000u | desc.uid;
    }
    const uint32_t entry = pack->AddStandardRecord(Content::CONTENT_TYPE_EFFECT, ns, &guid, desc.uid, EFFECT_RECORD_VERSION, desc.name,
                                                   nullptr, EFFECT_RECORD_BYTES);
    // The field offsets below count from the start of the record, which has to be looked up from
    // its index entry.
    const uint32_t record = pack->RecordOffset(entry);
    pack->SetU32(record + EFFECT_RECORD_TYPE, desc.type);
    pack->SetU32(record + EFFECT_RECORD_FLAGS, desc.flags);
    pack->SetU32(record + EFFECT_RECORD_COST, desc.cost);
    pack->SetU32(record + EFFECT_RECORD_EMITTER, desc.emitterKey);
    // With no kind data the slot is left unset instead of pointing at offset 0.
    if (desc.typeData)
        pack->SetLocalSlot(record + EFFECT_RECORD_TYPE_DATA, desc.typeData);
    return entry;
}

// The script and the property list are optional; when either is absent, its slot is not written.
uint32_t EfxWriteAudio(CContentPackBuilder* pack, const EfxAudioDesc& desc) {
    const uint32_t at = pack->AddBytes(EFFECT_AUDIO_BYTES);
    SetToken(pack, at + EFFECT_AUDIO_NAME, desc.name);
    SetFloat(pack, at + EFFECT_AUDIO_DURATION, desc.duration);
    if (desc.script)
        pack->SetTextSlot(at + EFFECT_AUDIO_SCRIPT, desc.script);
    if (!desc.properties.empty()) {
        const uint32_t list =
            pack->AddBytes(static_cast<uint32_t>(desc.properties.size()) * EFFECT_AUDIO_PROPERTY_BYTES);
        for (size_t i = 0; i < desc.properties.size(); ++i) {
            // Each property holds its token in the first 8 bytes and its float right after, at 8.
            const uint32_t e = list + static_cast<uint32_t>(i) * EFFECT_AUDIO_PROPERTY_BYTES;
            SetToken(pack, e, desc.properties[i].first);
            SetFloat(pack, e + 8, desc.properties[i].second);
        }
        // Slot and count are written together, so a reader never finds a count without a list.
        pack->SetLocalSlot(at + EFFECT_AUDIO_PROPERTIES, list);
        pack->SetU32(at + EFFECT_AUDIO_PROPERTY_COUNT, static_cast<uint32_t>(desc.properties.size()));
    }
    pack->SetU32(at + EFFECT_AUDIO_MODE, desc.mode);
    SetFloat(pack, at + EFFECT_AUDIO_RADIUS, desc.radius);
    return at;
}

uint32_t EfxWriteModel(CContentPackBuilder* pack, const EfxModelDesc& desc) {
    const uint32_t at = pack->AddBytes(EFFECT_MODEL_BYTES);
    if (desc.file)
        pack->SetTextSlot(at + EFFECT_MODEL_FILE, desc.file);
    SetToken(pack, at + EFFECT_MODEL_ANIMATION, desc.animation);
    SetToken(pack, at + EFFECT_MODEL_POINT, desc.attachPoint);
    SetToken(pack, at + EFFECT_MODEL_LINK, desc.link);
    if (desc.sound)
        pack->SetTextSlot(at + EFFECT_MODEL_SOUND, desc.sound);
    SetFloat(pack, at + EFFECT_MODEL_SCALE, desc.scale);
    SetFloat(pack, at + EFFECT_MODEL_RANDOM_MIN, desc.randomMin);
    SetFloat(pack, at + EFFECT_MODEL_RANDOM_MAX, desc.randomMax);
    pack->SetU32(at + EFFECT_MODEL_DELAY, desc.delayMs);
    pack->SetU32(at + EFFECT_MODEL_ATTACH_MS, desc.attachMs);
    pack->SetU32(at + EFFECT_MODEL_FLAGS, desc.flags);
    // The children are 32-bit effect uids, so the shared word-list helper can write them.
    if (const uint32_t list = Words(pack, desc.children)) {
        pack->SetLocalSlot(at + EFFECT_MODEL_CHILDREN, list);
        pack->SetU32(at + EFFECT_MODEL_CHILD_COUNT, static_cast<uint32_t>(desc.children.size()));
    }
    // Bones are 64-bit tokens and need 8 bytes each: three bones take 24 bytes, at 0, 8 and 16.
    if (!desc.bones.empty()) {
        const uint32_t list = pack->AddBytes(static_cast<uint32_t>(desc.bones.size() * 8));
        for (size_t i = 0; i < desc.bones.size(); ++i)
            SetToken(pack, list + static_cast<uint32_t>(i * 8), desc.bones[i]);
        pack->SetLocalSlot(at + EFFECT_MODEL_BONES, list);
        pack->SetU32(at + EFFECT_MODEL_BONE_COUNT, static_cast<uint32_t>(desc.bones.size()));
    }
    return at;
}

// Either list may be empty, in which case its slot and count stay unwritten and the other is still
// stored.
uint32_t EfxWriteCompound(CContentPackBuilder* pack, const std::vector<uint32_t>& first,
                          const std::vector<uint32_t>& second) {
    const uint32_t at = pack->AddBytes(EFFECT_COMPOUND_BYTES);
    if (const uint32_t list = Words(pack, first)) {
        pack->SetLocalSlot(at + EFFECT_COMPOUND_FIRST, list);
        pack->SetU32(at + EFFECT_COMPOUND_FIRST_COUNT, static_cast<uint32_t>(first.size()));
    }
    if (const uint32_t list = Words(pack, second)) {
        pack->SetLocalSlot(at + EFFECT_COMPOUND_SECOND, list);
        pack->SetU32(at + EFFECT_COMPOUND_SECOND_COUNT, static_cast<uint32_t>(second.size()));
    }
    return at;
}

uint32_t EfxWriteSpawner(CContentPackBuilder* pack, const EfxSpawnerDesc& desc) {
    const uint32_t at = pack->AddBytes(EFFECT_SPAWNER_BYTES);
    pack->SetU32(at + EFFECT_SPAWNER_INTERVAL, desc.intervalMs);
    pack->SetU32(at + EFFECT_SPAWNER_SPAWNED, desc.spawned);
    // Minimum and maximum are interleaved per axis: axis 1 has its minimum at 8 and its maximum at
    // 12. The cast keeps the bits of negative values, so -5 is stored as 0xFFFFFFFB.
    for (unsigned i = 0; i < 3; ++i) {
        pack->SetU32(at + EFFECT_SPAWNER_OFFSETS + 8 * i, static_cast<uint32_t>(desc.offsetMin[i]));
        pack->SetU32(at + EFFECT_SPAWNER_OFFSETS + 8 * i + 4, static_cast<uint32_t>(desc.offsetMax[i]));
    }
    // The turn range uses the same layout, minimum first and maximum four bytes later.
    pack->SetU32(at + EFFECT_SPAWNER_TURN, static_cast<uint32_t>(desc.turnMin));
    pack->SetU32(at + EFFECT_SPAWNER_TURN + 4, static_cast<uint32_t>(desc.turnMax));
    return at;
}

}  // namespace EffectClient
