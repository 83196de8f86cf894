#pragma once
// What the world-map items draw with and on. A renderer (a map panel or the
// compass) attaches to items, asks each for its render model and sorts the
// items it shows; the items read its zoom, icon scale and floor state to
// compute their opacity.
//
// A render model here is an icon quad: a texture file id (the interface's
// material cache resolves it where the quad is drawn), the rectangle centred
// on the item, a colour and an opacity; or a mesh of its own vertices and
// 16-bit indices around the item (bands, ribbons) with its texture. Render
// models are reference-counted: the item holds one reference per renderer
// record.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/WorldMapModel/WmmTypes.h"

class IWmmRenderer;

struct WmmVertex {
    float x, y, z;
    uint32_t color;  // 0xAARRGGBB
    float u, v;
};

// One copy of a quad drawn at its own place: the position in the renderer's
// map units, the turn (radians), the scale of the quad's rectangle and the
// colour (0xAARRGGBB) it is drawn in.
struct WmmInstance {
    float x, y;
    float rotation;
    float scale;
    uint32_t color;
};

class CWmmQuad {
public:
    // A w × h quad centred on the item, colour 0xAARRGGBB.
    static CWmmQuad* Create(uint32_t textureFileId, float w, float h, uint32_t color = 0xFFFFFFFFu);
    // An empty mesh; its vertices and indices are the owner's to fill.
    static CWmmQuad* CreateMesh(uint32_t textureFileId);
    bool IsMesh() const { return m_mesh; }
    TArray<WmmVertex>& GetVertices() { return m_vertices; }
    TArray<uint16_t>& GetIndices() { return m_indices; }
    // Copies of the quad (empty: the quad once, on its item, unless the
    // quad is drawn only as its copies: then nothing).
    TArray<WmmInstance>& GetInstances() { return m_instances; }
    bool IsInstanced() const { return m_instanced; }
    void SetInstanced(bool instanced) { m_instanced = instanced; }
    const TArray<WmmInstance>& GetInstances() const { return m_instances; }
    void AddRef() { ++m_refs; }
    void Release();
    uint32_t GetTextureFileId() const { return m_textureFileId; }
    float GetWidth() const { return m_x1 - m_x0; }
    float GetHeight() const { return m_y1 - m_y0; }
    void GetRect(float out[4]) const { out[0] = m_x0, out[1] = m_y0, out[2] = m_x1, out[3] = m_y1; }
    uint32_t GetColor() const { return m_color; }
    void SetColor(uint32_t color) { m_color = color; }
    uint8_t GetOpacity() const { return m_opacity; }
    void SetOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint32_t GetRefCount() const { return m_refs; }
    // How the interface's material cache draws the texture (2 plain), the
    // mask it blends with (0 none) and the value its shader reads (a fill
    // level of 0 to 1 for the progress icons).
    uint32_t GetMaterialMode() const { return m_materialMode; }
    void SetMaterialMode(uint32_t mode, uint32_t maskFileId = 0) { m_materialMode = mode, m_maskFileId = maskFileId; }
    uint32_t GetMaskFileId() const { return m_maskFileId; }
    float GetShaderValue() const { return m_shaderValue; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    void SetShaderValue(float value) { m_shaderValue = value; }
    // Quads alive in the thread (tests check that items give theirs back).
    static unsigned GetLiveCount();

private:
    CWmmQuad() = default;
    ~CWmmQuad() = default;
    friend struct MemAccess;
    uint32_t m_refs = 1;
    uint32_t m_textureFileId = 0;
    float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    uint32_t m_color = 0xFFFFFFFFu;
    uint8_t m_opacity = 255;
    bool m_mesh = false;
    uint32_t m_materialMode = 2;
    uint32_t m_maskFileId = 0;
    float m_shaderValue = 0.0f;
    bool m_visible = true;
    bool m_instanced = false;
    TArray<WmmVertex> m_vertices;
    TArray<uint16_t> m_indices;
    TArray<WmmInstance> m_instances;
};

// What a renderer holds and sorts.
class IWmmRenderable {
public:
    virtual WmmCoordMode GetCoordMode() const = 0;
    virtual CWmmQuad* GetRendererModel(const IWmmRenderer* renderer) const = 0;
    virtual Coord2f GetPosition() const = 0;
    virtual float GetRotation(const IWmmRenderer* renderer) const = 0;
    virtual float GetIconScale(const IWmmRenderer* renderer) const = 0;
    virtual Coord2f GetSize(const IWmmRenderer* renderer) const = 0;

protected:
    ~IWmmRenderable() = default;
};

// The floor a renderer shows and the floor change in progress: the two
// floors A and B of the change and its progress (1 when none runs).
struct WmmFloorState {
    int32_t current;
    int32_t a;
    int32_t b;
    float progress;
};

class IWmmRenderer {
public:
    // The zoom value (0 to 3 for the four zoom levels; negative: icons scale).
    virtual float GetZoom() const = 0;
    virtual float GetIconScale() const = 0;
    virtual WmmFloorState GetFloorState() const = 0;
    virtual void AddItem(IWmmRenderable* item, uint32_t sortKey) = 0;
    virtual void RemoveItem(IWmmRenderable* item) = 0;
    virtual void ResortItem(IWmmRenderable* item, uint32_t sortKey) = 0;
    // A continent position in the renderer's map units.
    virtual Coord2f FromContinent(const Coord2f& point) const { return point; }
    // A position of the current map in the renderer's map units.
    virtual Coord2f FromMap(const Coord2f& point) const { return point; }

protected:
    ~IWmmRenderer() = default;
};
