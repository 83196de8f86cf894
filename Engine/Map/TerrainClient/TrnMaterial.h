#pragma once
// The terrain's materials: per chunk a high-detail material for chunks near
// the viewer, a low-detail one for the rest and a fader used while detail
// changes, as the map file describes them. Materials share named shader
// constants and textures; a texture is an image file or a layer of the
// terrain's paged image. Counts and indices come from the file and are
// checked at load: a sub-material that names what the file does not hold,
// or a vertex format the terrain cannot write, is drawn with the fallback
// colour material instead.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Format/MapFormatTerrain.h"

constexpr unsigned MAP_TRN_UV_SETS = 3;
constexpr uint8_t TRN_TILING_DEFAULT = 8;
// Colour of the material drawn when a chunk's own cannot be made, and of
// the texture that stands in for one that yields none.
constexpr uint32_t TRN_MATERIAL_FALLBACK_COLOUR = 0xFFF64AAF;
constexpr uint32_t TRN_TEXTURE_FALLBACK_COLOUR = 0xFF0000FF;
// Material flags handed to the render code; the variant bit marks chunks
// whose texture coordinates move.
constexpr uint32_t TRN_MATERIAL_FLAGS = 0x40000000;
constexpr uint32_t TRN_MATERIAL_FLAG_VARIANT = 0x8;
// The file's vertex format word without bits 5, 6, 7 and 29.
constexpr uint32_t TRN_SUBMATERIAL_FVF_MASK = 0xDFFFFF1F;
// Position, normal and two texture sets (count in bits 8-15, as the file stores it).
constexpr uint32_t TRN_DEFAULT_FVF = 0x1 | 0x8 | 0x300;
// The global shader constant of the fade values, and the paged image's option word.
constexpr uint32_t TRN_FADE_CONSTANT_TOKEN = 0x54730E9A;
constexpr uint32_t TRN_PAGED_IMAGE_OPTION = 0x3400;
// Paged layers are requested at a quarter of their stored size: (w A / C, h B / D).
constexpr unsigned TRN_LAYER_SCALE_NUM = 128, TRN_LAYER_SCALE_DEN = 512;
constexpr uint32_t TRN_TEXTURE_KIND_FILE = 1;
constexpr uint32_t TRN_TEXTURE_KIND_PAGED = 4;

// Texture-coordinate animation of a chunk: the 9 floats of the file's record.
struct TrnUvData {
    float translation[2];
    float xScaleRange[2];
    float yScaleRange[2];
    float scaleSpeed[2];
    float rotation;
};
inline constexpr TrnUvData TRN_UV_DEFAULT = {{0, 0}, {1, 1}, {1, 1}, {0, 0}, 0};

enum TrnSubMaterialKind : unsigned { TRN_MTL_LOW = 0, TRN_MTL_HIGH = 1, TRN_MTL_FADER = 2, TRN_MTL_KINDS = 3 };

struct TrnMtlConstant {
    uint32_t key;
    uint32_t token;
    float value[4];
    unsigned refs;
};

struct TrnMtlTexture {
    uint32_t key;
    uint32_t kind;  // TRN_TEXTURE_KIND_*
    uint32_t token;
    uint32_t flags;  // bit 0: the paged image was not ready when the layer was requested
    uint32_t layer;
    uint32_t size[2];  // paged: the requested size
    TArray<char16_t> fileName;
    unsigned uses;
    void* texture;  // file: the loaded texture while used
    unsigned refs;
};

struct TrnSubMaterial {
    TArray<uint32_t> constants;  // keys
    TArray<uint32_t> textures;   // keys
    TArray<char16_t> fileName;   // empty: no material file
    uint32_t flags = TRN_DEFAULT_FVF;
};

struct TrnMaterial {
    TrnSubMaterial sub[TRN_MTL_KINDS];
    uint8_t tiling[MAP_TRN_UV_SETS] = {TRN_TILING_DEFAULT, TRN_TILING_DEFAULT, TRN_TILING_DEFAULT};
    TrnUvData uv = TRN_UV_DEFAULT;
    Coord2u coord{0, 0};
};

class CTrnMaterialMgr {
public:
    CTrnMaterialMgr() = default;
    CTrnMaterialMgr(const CTrnMaterialMgr&) = delete;
    CTrnMaterialMgr& operator=(const CTrnMaterialMgr&) = delete;
    ~CTrnMaterialMgr();

    // One material per chunk (vertDims / 32), with the defaults.
    void Create(Coord2u vertDims);
    // Loads the 'trn' chunk's materials (null: the file has none, every
    // chunk keeps the defaults). False only when the file offers none.
    bool Load(const PackMapTerrainMaterialsV14* materials);
    // Requests the textures of the chunk's high-detail material.
    void Request(Coord2u coord);
    // Whether the paged image is ready (true without one).
    bool ImageReady() const;
    // The chunk's render material (one reference; the fallback colour
    // material when its own cannot be made) and its fader (one reference, or null).
    void CreateMaterials(Coord2u coord, bool highDetail, bool variant, void** material, void** fader);
    const TrnUvData& GetUv(Coord2u coord) const { return Mtl(coord).uv; }
    uint8_t GetTiling(Coord2u coord, unsigned uvSet) const;
    void SetTiling(Coord2u coord, unsigned uvSet, uint8_t tiling);
    // The sub-material's vertex format word (texture-set count in bits 8-15).
    uint32_t GetFlags(Coord2u coord, bool highDetail) const;
    unsigned ChunkIndex(Coord2u coord) const;
    // Sets the sub-material's constants on submodel 0 of a render model.
    void ApplyConstants(Coord2u coord, bool highDetail, void* model) const;
    const TrnMaterial& Mtl(Coord2u coord) const { return m_mtls[ChunkIndex(coord)]; }
    unsigned ConstantCount() const { return m_constants.Count(); }
    unsigned TextureCount() const { return m_textures.Count(); }
    const TrnMtlTexture* FindTexture(uint32_t key) const;
    void* GetPagedImage() const { return m_image; }

private:
    uint32_t AddConstant(const PackMapTerrainConstV14& entry);
    uint32_t AddTexture(const PackMapTerrainTexV14& entry);
    bool LoadSubMaterial(TrnSubMaterial* sub, const PackMapTerrainMaterialV14& entry, const TArray<uint32_t>& constKeys,
                         const TArray<uint32_t>& texKeys, unsigned chunk);
    void ClearSubMaterial(TrnSubMaterial* sub);
    void RetainConstant(uint32_t key);
    void ReleaseConstant(uint32_t key);
    void RetainTexture(uint32_t key);
    void ReleaseTexture(uint32_t key);
    void UseTexture(TrnMtlTexture* texture);
    void* GetRenderTexture(TrnMtlTexture* texture);
    void* CreateRenderMaterial(const TrnSubMaterial& sub, uint32_t flags);

    Coord2u m_gridDims{0, 0};
    TArray<TrnMaterial> m_mtls;
    TDictionary<uint32_t, TrnMtlConstant*> m_constants;
    TDictionary<uint32_t, TrnMtlTexture*> m_textures;
    uint32_t m_serial = 1;
    void* m_image = nullptr;
    float m_fade[4] = {};
};
