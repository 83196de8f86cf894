// The map descriptions of the portal loader and the river defaults.

#include "Vara/World/MapPortal/MapPortalLoader.h"

#include <cstring>
#include <iterator>

#include "Core/Basics/Str.h"
#include "Engine/Map/River/RiRiver.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Layout/MlSchema.h"

namespace {

// A manifest name keeps at most this many characters.
constexpr unsigned PORTAL_MANIFEST_NAME_CHARS = 260;

// The first map definition whose GUID (or, without one, map id) matches, in
// content order; null without one.
const void* FindMapDef(const PoGuid* guid, uint32_t mapId) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    uint32_t cursor = 0;
    while (const void* mapDef = content->GetNext(Content::CONTENT_TYPE_MAP, &cursor)) {
        if (guid ? std::memcmp(mapDef, *guid, sizeof *guid) == 0 : CharClient::ProgressContentId(mapDef) == mapId)
            return mapDef;
    }
    return nullptr;
}

class CMapDescription final : public IPoMapDescription {
public:
    // A GUID no definition has is a missing map, not a fault: the engine
    // read it from a manifest, so it answers null.
    const char16_t* GetManifestName(const PoGuid& map) override {
        const void* mapDef = FindMapDef(&map, 0);
        const uint32_t slot = CharClient::ProgressContentU32(mapDef, MapLayoutSchema::MAP_DEF_MANIFEST_NAME);
        const char16_t* name = slot ? ContentArenaText(slot) : nullptr;
        if (!name || !name[0])
            return nullptr;
        StrPrintf(m_name, PORTAL_MANIFEST_NAME_CHARS, u"Map%s", name);
        return m_name;
    }
    // The content names no content manifests of a map.
    uint32_t GetContentManifestId(const PoGuid&, unsigned) override { return 0; }
    void GetMapGuid(uint32_t mapKey, PoGuid* out) override {
        if (!out)
            return;
        std::memset(*out, 0, sizeof *out);
        if (const void* mapDef = FindMapDef(nullptr, mapKey))
            std::memcpy(*out, mapDef, sizeof *out);
    }

private:
    char16_t m_name[PORTAL_MANIFEST_NAME_CHARS];
};

CMapDescription s_description;

}  // namespace

IPoMapDescription* MapPortalDescription() { return &s_description; }

void MapPortalLoaderSetRiverDefaults() {
    char16_t materials[RIVER_DEFAULT_MATERIALS][FILE_ID_PATH_CHARS];
    char16_t textures[RIVER_DEFAULT_TEXTURES][FILE_ID_PATH_CHARS];
    const char16_t* materialNames[RIVER_DEFAULT_MATERIALS];
    const char16_t* textureNames[RIVER_DEFAULT_TEXTURES];
    static_assert(std::size(MAP_PORTAL_RIVER_MATERIALS) == RIVER_DEFAULT_MATERIALS);
    static_assert(std::size(MAP_PORTAL_RIVER_TEXTURES) == RIVER_DEFAULT_TEXTURES);
    for (unsigned i = 0; i < RIVER_DEFAULT_MATERIALS; ++i) {
        FileConvertIdToPath(MAP_PORTAL_RIVER_MATERIALS[i], 0, materials[i]);
        materialNames[i] = materials[i];
    }
    for (unsigned i = 0; i < RIVER_DEFAULT_TEXTURES; ++i) {
        FileConvertIdToPath(MAP_PORTAL_RIVER_TEXTURES[i], 0, textures[i]);
        textureNames[i] = textures[i];
    }
    RiverSetDefaultMaterials(materialNames, RIVER_DEFAULT_MATERIALS);
    RiverSetDefaultTextures(textureNames, RIVER_DEFAULT_TEXTURES);
}
