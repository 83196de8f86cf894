#pragma once
// The Layers module: numbered groups of map props (props are named by
// 64-bit GUIDs), read from the map file's 'laye' chunk. Answers a layer's
// metadata records and props, and the layers a prop belongs to.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/MapModule.h"

struct LayerMetaData {
    uint32_t words[4];
};

class CLayers final : public IMapModule {
public:
    // Enumerations: *enumIndex starts at 0 and advances; false at the end.
    bool EnumLayerIds(unsigned* enumIndex, uint32_t* outId) const;
    // Layer ids that no layer has are misuse (asserted).
    bool EnumLayerMetaData(uint32_t layerId, unsigned* enumIndex, LayerMetaData* out) const;
    bool EnumLayerProps(uint32_t layerId, unsigned* enumIndex, uint64_t* outGuid) const;
    unsigned GetLayerPropCount(uint32_t layerId) const;
    // A copy of the prop's layer bit set (bit n of word n / 32: layer n);
    // false, leaving the output untouched, when the prop is in no layer.
    bool GetPropLayerMask(uint64_t guid, TArray<uint32_t>* layerMask) const;

    // Reads the 'laye' chunk; a prop's bit naming no layer is dropped (logged).
    void Load(IPackFile* pack);

private:
    struct Layer {
        uint32_t id = 0;
        TArray<LayerMetaData> metaData;
        TArray<uint64_t> props;
    };
    const Layer& GetLayer(uint32_t layerId) const;

    TArray<Layer> m_layers;
    TDictionary<uint32_t, unsigned> m_layerIndex;
    TDictionary<uint64_t, TArray<uint32_t>> m_props;
};

IMapModule* LayersLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool LayersCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
