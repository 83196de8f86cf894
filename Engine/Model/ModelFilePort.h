#pragma once
// What the shared model files need from the layers around them, reached
// through tables that those layers install: the render port (device check,
// textures, materials, geosets) that the graphics layer fills, and the
// runtime handlers (shutdown flag, animation-bank waiters, leak report,
// trace location) that the model runtime registers. Tests install fakes.

#include <cstdint>

#include "Core/Collections/List.h"

struct ModelMeshDataV66;
struct ModelTexture;   // the graphics layer's texture
struct ModelMaterial;  // the graphics layer's material
struct ModelGeoset;    // the graphics layer's geometry of one mesh and level of detail
class GrTexture;       // a texture of the graphics layer made elsewhere (a render target)

// Texture pixel formats the manager's own textures use.
constexpr uint32_t MODEL_TEXTURE_ARGB8888 = 21;
constexpr uint32_t MODEL_TEXTURE_XRGB8888 = 22;

class IModelRenderPort {
public:
    virtual bool DeviceIsAvailable() = 0;
    // One reference for the caller; null when the texture cannot be made.
    virtual ModelTexture* TextureCreateFromFile(const char16_t* fileName, bool cube, uint32_t variantFlags,
                                                int category, uint32_t memTagOrValue, uint32_t textureArgument) = 0;
    // levels: 32-bit texels of each mip level, level n of side size >> n.
    virtual ModelTexture* TextureCreateFromBits(uint32_t width, uint32_t height, uint32_t format, uint32_t levelCount,
                                                const uint32_t* const* levels, uint32_t flags, int category) = 0;
    virtual void TextureAddRef(ModelTexture* texture) = 0;
    virtual void TextureRelease(ModelTexture* texture) = 0;
    // The handle of a texture the graphics layer made itself (a render
    // target, say), with one reference for the caller; null when the port
    // cannot hand graphics textures to models.
    virtual ModelTexture* TextureFromRenderTarget(GrTexture* texture) {
        (void)texture;
        return nullptr;
    }
    // The material holds its own references to the textures.
    virtual ModelMaterial* MaterialCreateFromFile(const char16_t* fileName, uint32_t textureCount,
                                                  ModelTexture* const* textures, uint32_t grFlags,
                                                  uint32_t grSortOrder) = 0;
    virtual bool MaterialIsLoaded(ModelMaterial* material) = 0;  // without waiting
    virtual bool MaterialIsValid(ModelMaterial* material) = 0;   // false once its load failed
    virtual void MaterialAddRef(ModelMaterial* material) = 0;
    virtual void MaterialRelease(ModelMaterial* material) = 0;
    // Whether the material takes the model's world position as a shader
    // constant (bit 0 of the material's flags); the default says no.
    virtual bool MaterialTakesPosition(ModelMaterial*) { return false; }
    // Null when the mesh gives no geometry at that level.
    virtual ModelGeoset* GeosetCreate(const ModelMeshDataV66& mesh, uint32_t lod, int category) = 0;
    virtual void GeosetAddRef(ModelGeoset* geoset) = 0;
    virtual void GeosetRelease(ModelGeoset* geoset) = 0;

protected:
    ~IModelRenderPort() = default;
};

// A model instance that waits for the model files of its animation banks
// carries this link; the manager only visits the list.
struct ModelBankWaiter {
    TLink<ModelBankWaiter> link;
};

struct ModelRuntimeHandlers {
    bool (*isShuttingDown)() = nullptr;
    bool (*loadCancelled)(ModelBankWaiter* model) = nullptr;
    bool (*animationBanksReady)(ModelBankWaiter* model) = nullptr;
    // Sets the banks up and unlinks the model from the waiter list.
    void (*finishAnimationBanks)(ModelBankWaiter* model, bool blocking) = nullptr;
    void (*reportLeaks)() = nullptr;
    // Where the current model load was asked for (leak reports of preloads).
    void (*traceLocation)(const char** file, unsigned* line) = nullptr;
};

// Installed before the manager is created; null port: no graphics device.
void ModelFileSetRenderPort(IModelRenderPort* port);
IModelRenderPort* ModelFileGetRenderPort();
void ModelFileSetRuntimeHandlers(const ModelRuntimeHandlers& handlers);

// The monotonic counter that the per-frame budget is measured on; null
// restores the platform's performance counter.
void ModelFileSetClock(int64_t (*ticks)(), int64_t ticksPerSecond);
