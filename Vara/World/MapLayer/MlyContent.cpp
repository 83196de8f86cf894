// The map layer records of the content, read once.

#include "Vara/World/MapLayer/MlyContent.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Frame/WldMsg.h"

namespace {

namespace MLS = MapLayerSchema;
using CharClient::ProgressContentU32;
using MapLayerClient::AudioEffect;
using MapLayerClient::BlendDefinition;
using MapLayerClient::BlendEntry;
using MapLayerClient::Layer;
using MapLayerClient::PropEffect;
using MapLayerCommon::EvaluatorBlueprint;

// One record as the context reads it; every address stays put.
struct CMapLayerRead {
    // Its list pointers lead into props and audio below, so they are set only once both vectors
    // are full.
    Layer layer{};
    std::vector<PropEffect> props;
    std::vector<AudioEffect> audio;
    // Deques, because adding at the end leaves the elements already there in place: prop effects
    // point at blends, blends at entry lists, and entries and parent blueprints at blueprints.
    std::deque<BlendDefinition> blends;
    std::deque<std::vector<BlendEntry>> entries;
    std::deque<EvaluatorBlueprint> blueprints;
    bool blueprintsRefused = false;
};

// Only records that were read successfully are kept. One that was refused is read again, and
// logged again, each time it is asked for.
std::map<uint32_t, std::unique_ptr<CMapLayerRead>> s_layers;

// Slot 0 means that nothing is named, so it gives null without asking the arena.
const uint8_t* LayerSlotRange(uint32_t slot, uint32_t bytes) { return slot ? ContentArenaRange(slot, bytes) : nullptr; }

// Reads the tree under the slot, parent before operands, and returns null for slot 0, an
// unreadable range or a spent budget. An add of two integers takes three blueprints of the
// record's budget: the add, then its first and second operand.
const EvaluatorBlueprint* ReadBlueprint(CMapLayerRead* read, uint32_t slot, unsigned depth) {
    const uint8_t* at = LayerSlotRange(slot, MLS::BLUEPRINT_BYTES);
    if (!at)
        return nullptr;
    if (read->blueprints.size() >= MLS::BLUEPRINTS_MAX) {
        // Only the first refusal of a record is logged; otherwise one damaged tree could fill the
        // log.
        if (!read->blueprintsRefused)
            DATA_CHECK_OK(false, "map layer: more than %u evaluator blueprints", MLS::BLUEPRINTS_MAX);
        read->blueprintsRefused = true;
        return nullptr;
    }
    // The reference has to stay valid while the recursion below adds more blueprints. A deque
    // allows that; a vector could move its elements.
    EvaluatorBlueprint& out = read->blueprints.emplace_back();
    out = {BytesLoadLe32(at), nullptr, nullptr, 0, 0};
    // Past the evaluators' depth the tree is refused there anyway: not read further.
    if (depth > MapLayerCommon::EVALUATOR_DEPTH_MAX) {
        // The type read from the content is overwritten, so a node cut off here does not pass for
        // an add or subtract with null operands. The depth limit also ends a blueprint that names
        // itself.
        out.type = MapLayerCommon::MAP_LAYER_EFFECT_EVALUATOR_TYPES;
        return &out;
    }
    // This word is a slot, an integer or the bits of a float depending on the type, so it is not
    // followed as a slot before the switch.
    const uint32_t a = BytesLoadLe32(at + 4);
    switch (out.type) {
    case MapLayerCommon::MAP_LAYER_EVALUATOR_ADD:
    case MapLayerCommon::MAP_LAYER_EVALUATOR_SUBTRACT:
        out.first = ReadBlueprint(read, a, depth + 1);
        out.second = ReadBlueprint(read, BytesLoadLe32(at + 8), depth + 1);
        break;
    case MapLayerCommon::MAP_LAYER_EVALUATOR_INTEGER:
        out.integer = static_cast<int32_t>(a);
        break;
    case MapLayerCommon::MAP_LAYER_EVALUATOR_NUMBER:
        out.number = WldMsgFloat(a);
        break;
    default:
        break;
    }
    return &out;
}

const BlendDefinition* ReadBlend(CMapLayerRead* read, uint32_t slot) {
    const uint8_t* at = LayerSlotRange(slot, MLS::BLEND_BYTES);
    if (!at)
        return nullptr;
    const uint32_t count = BytesLoadLe32(at + 4);
    // Tested before the multiplication below: at most 256 entries of 16 bytes make 4096, so the
    // product cannot overflow.
    if (!DATA_CHECK_OK(count <= MLS::EFFECTS_MAX, "blend entries %u <= %u", count, MLS::EFFECTS_MAX))
        return nullptr;
    const uint8_t* entries = LayerSlotRange(BytesLoadLe32(at), count * MLS::BLEND_ENTRY_BYTES);
    if (count && !DATA_CHECK_OK(entries, "animBlend->entries"))
        return nullptr;
    std::vector<BlendEntry>& list = read->entries.emplace_back();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * MLS::BLEND_ENTRY_BYTES;
        // Both evaluators are roots and start at depth 1. Either may be null, and the entry is
        // kept all the same.
        list.push_back({BytesLoadLe64(e), ReadBlueprint(read, BytesLoadLe32(e + 8), 1),
                        ReadBlueprint(read, BytesLoadLe32(e + 12), 1)});
    }
    // The data pointer is taken after the last push_back, since growth could move the entries. The
    // list must not be added to afterwards.
    return &read->blends.emplace_back(BlendDefinition{list.data(), static_cast<unsigned>(list.size())});
}

// A bad count or an unreadable list refuses the whole record. A bad blend definition only leaves
// that effect's blend null, which the context tests when it applies the layer.
std::unique_ptr<CMapLayerRead> ReadLayerRecord(uint32_t layerId, const void* record) {
    auto read = std::make_unique<CMapLayerRead>();
    const uint32_t propCount = ProgressContentU32(record, MLS::LAYER_PROP_EFFECT_COUNT);
    const uint32_t audioCount = ProgressContentU32(record, MLS::LAYER_AUDIO_EFFECT_COUNT);
    if (!DATA_CHECK_OK(propCount <= MLS::EFFECTS_MAX && audioCount <= MLS::EFFECTS_MAX,
                       "map layer %u: effects %u and %u <= %u", layerId, propCount, audioCount, MLS::EFFECTS_MAX))
        return nullptr;
    const uint8_t* props =
        LayerSlotRange(ProgressContentU32(record, MLS::LAYER_PROP_EFFECTS), propCount * MLS::PROP_EFFECT_BYTES);
    const uint8_t* audio =
        LayerSlotRange(ProgressContentU32(record, MLS::LAYER_AUDIO_EFFECTS), audioCount * MLS::AUDIO_EFFECT_BYTES);
    if (!DATA_CHECK_OK((props || !propCount) && (audio || !audioCount), "map layer %u: effect lists", layerId))
        return nullptr;
    for (uint32_t i = 0; i < propCount; ++i) {
        const uint8_t* e = props + i * MLS::PROP_EFFECT_BYTES;
        PropEffect effect{BytesLoadLe32(e), BytesLoadLe32(e + 4), BytesLoadLe64(e + 8), nullptr};
        if (effect.type == MapLayerClient::MAP_LAYER_EFFECT_ANIM_CONTINUOUS_BLEND) {
            // For a continuous blend the first four of the eight data bytes are a slot. The
            // animation read from the same bytes above is therefore meaningless and is set to
            // zero.
            effect.blend = ReadBlend(read.get(), BytesLoadLe32(e + 8));
            effect.animation = 0;
        }
        read->props.push_back(effect);
    }
    for (uint32_t i = 0; i < audioCount; ++i)
        read->audio.push_back({BytesLoadLe32(audio + i * MLS::AUDIO_EFFECT_BYTES),
                               BytesLoadLe32(audio + i * MLS::AUDIO_EFFECT_BYTES + 4)});
    read->layer = {layerId, read->props.data(), static_cast<unsigned>(read->props.size()), read->audio.data(),
                   static_cast<unsigned>(read->audio.size())};
    return read;
}

}  // namespace

const Layer* MapLayerContentFind(uint32_t layerId) {
    auto it = s_layers.find(layerId);
    if (it != s_layers.end())
        return &it->second->layer;
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByDataId(MLS::CONTENT_TYPE_MAP_LAYER, layerId) : nullptr;
    // The whole fixed part of the record must lie in the arena before ReadLayerRecord takes its
    // counts and slots from it.
    if (!record || !ContentArenaRange(ContentArenaOffsetOf(record), MLS::LAYER_BYTES))
        return nullptr;
    std::unique_ptr<CMapLayerRead> read = ReadLayerRecord(layerId, record);
    if (!read)
        return nullptr;
    return &s_layers.emplace(layerId, std::move(read)).first->second->layer;
}

// Every Layer pointer handed out ends here, including those a context still has waiting in
// m_pending, so none may be used afterwards.
void MapLayerContentClear() { s_layers.clear(); }
