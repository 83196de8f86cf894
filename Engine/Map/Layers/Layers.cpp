/*
 * Loads a map's layers and props into tables that can be asked in both directions. Load builds the
 * layer list first, then goes through each prop's bit set and adds the prop's GUID to the layers
 * it names, so both directions come from the same bits. m_layerIndex holds positions in m_layers
 * rather than pointers, which stay valid while the list grows. LayersLoad and LayersCopy are the
 * entry points for loading the module and for carrying its chunk to another pack.
 */
#include "Engine/Map/Layers/Layers.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"

bool CLayers::EnumLayerIds(unsigned* enumIndex, uint32_t* outId) const {
    ASSERT(enumIndex);
    ASSERT(outId);
    if (*enumIndex >= m_layers.Count())
        return false;
    *outId = m_layers[(*enumIndex)++].id;
    return true;
}

const CLayers::Layer& CLayers::GetLayer(uint32_t layerId) const {
    const unsigned* index = m_layerIndex.Get(layerId);
    ASSERTMSG(index, "m_table[index].hash != 0");
    return m_layers[*index];
}

bool CLayers::EnumLayerMetaData(uint32_t layerId, unsigned* enumIndex, LayerMetaData* out) const {
    ASSERT(enumIndex);
    const Layer& layer = GetLayer(layerId);
    if (*enumIndex >= layer.metaData.Count())
        return false;
    *out = layer.metaData[(*enumIndex)++];
    return true;
}

bool CLayers::EnumLayerProps(uint32_t layerId, unsigned* enumIndex, uint64_t* outGuid) const {
    ASSERT(enumIndex);
    const Layer& layer = GetLayer(layerId);
    if (*enumIndex >= layer.props.Count())
        return false;
    *outGuid = layer.props[(*enumIndex)++];
    return true;
}

unsigned CLayers::GetLayerPropCount(uint32_t layerId) const { return GetLayer(layerId).props.Count(); }

bool CLayers::GetPropLayerMask(uint64_t guid, TArray<uint32_t>* layerMask) const {
    ASSERT(layerMask);
    const TArray<uint32_t>* mask = m_props.Get(guid);
    if (!mask)
        return false;
    *layerMask = *mask;
    return true;
}

// Adds to the tables without clearing them, so it expects a fresh module. A pack without the chunk
// leaves the module empty.
void CLayers::Load(IPackFile* pack) {
    const auto* chunk =
        static_cast<const PackMapLayers*>(MapLockChunk(pack, MAP_CHUNK_LAYE, MAP_LAYE_VERSION, sizeof(PackMapLayers)));
    if (!chunk)
        return;
    for (uint32_t i = 0; i < chunk->layerCount; ++i) {
        PackMapLayer src;
        std::memcpy(&src, &chunk->layers[i], sizeof(src));
        // The first record of an id wins; a repeated one is skipped along with its metadata.
        if (!DATA_CHECK_OK(!m_layerIndex.Get(src.layerId), "laye: layer id %u twice", src.layerId))
            continue;
        // The index is taken before New() adds the layer, when the count is still the position it
        // will get.
        m_layerIndex.Add(src.layerId, m_layers.Count());
        Layer& layer = m_layers.New();
        layer.id = src.layerId;
        layer.metaData.SetCount(src.metaDataCount);
        if (src.metaDataCount)
            std::memcpy(layer.metaData.Data(), src.metaData, src.metaDataCount * sizeof(LayerMetaData));
    }
    // Props come after all layers, since resolving their bits needs the complete index.
    for (uint32_t i = 0; i < chunk->propCount; ++i) {
        PackMapLayerProp src;
        std::memcpy(&src, &chunk->props[i], sizeof(src));
        TArray<uint32_t>& mask = m_props[src.guid];
        mask.SetCount(src.layerIdCount);
        if (src.layerIdCount)
            std::memcpy(mask.Data(), src.layerIds, src.layerIdCount * sizeof(uint32_t));
        for (uint32_t word = 0; word < src.layerIdCount; ++word) {
            for (uint32_t bit = 0; bit < 32; ++bit) {
                if (!(mask[word] & (1u << bit)))
                    continue;
                // Bit 3 of word 1 is layer 35.
                const uint32_t layerId = word * 32 + bit;
                const unsigned* index = m_layerIndex.Get(layerId);
                // Only the layer's list goes without the prop; the mask keeps the bits as they
                // were read.
                if (DATA_CHECK_OK(index, "laye: prop %u names layer %u, which the map lacks", i, layerId))
                    m_layers[*index].props.Add(src.guid);
            }
        }
    }
    pack->UnlockChunk(MAP_CHUNK_LAYE);
}

IMapModule* LayersLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)map;
    (void)args;
    // The module is made even without a pack and then simply has no layers.
    CLayers* layers = MemNew<CLayers>(MemCategoryGetMapAssets());
    if (pack)
        layers->Load(pack);
    return layers;
}

bool LayersCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    const void* chunk = MapLockChunk(source, MAP_CHUNK_LAYE, MAP_LAYE_VERSION, sizeof(PackMapLayers));
    // A source without layers counts as a successful copy of nothing.
    if (!chunk)
        return true;
    // The chunk is read in place, so it stays locked until it has been written.
    destination->WriteChunk(MAP_CHUNK_LAYE, MAP_LAYE_VERSION, PACK_MAP_LAYERS_V0, chunk);
    source->UnlockChunk(MAP_CHUNK_LAYE);
    return true;
}
