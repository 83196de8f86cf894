#pragma once
// The capture-point view: the gadget view of a capture area with a decal on
// the ground that shows the capture progress and the sides' colours, and a
// band of geometry around the area (a circle or a polygon with rounded
// corners) that follows the ground, takes the colour the server gives and
// scrolls its texture. The band's and the decal's render objects come from
// the capture render port, which the program installs; without it there is
// neither.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/AgentView/AvGadget.h"

namespace AgentView {

// The band's vertex: position, normal, texture coordinates.
struct AvBandVertex {
    float position[3];
    float normal[3];
    float u, v;
};
static_assert(sizeof(AvBandVertex) == 32);

// 16-bit indices: an outline past this many points cannot be drawn.
constexpr uint32_t AVCAPTURE_MAX_OUTLINE_POINTS = 16383;
constexpr uint32_t AVCAPTURE_NO_SIDE = 5;
constexpr uint32_t AVCAPTURE_DECAL_MODEL_FILE = 307615;
// Shader constants of the decal and the band, and the band's colour value.
constexpr uint32_t AVCAPTURE_CONST_PROGRESS = 0x8D80FCFC;
constexpr uint32_t AVCAPTURE_CONST_OWNED = 0xC13BAB16;
constexpr uint32_t AVCAPTURE_CONST_CAPTURING = 0xC13BAD61;
constexpr uint32_t AVCAPTURE_CONST_BAND = 0x5472FF5C;
constexpr uint64_t AVCAPTURE_BAND_COLOR_VALUE = 0x00000000018011EDull;

// The colour row of a side's colour number (0 to 5).
const float* AvCaptureColor(uint32_t index);

// The band of a capture point: dynamic geometry under one shared material.
class IAvCaptureBand {
public:
    virtual void Release() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetPosition(const Coord3f& position) = 0;
    virtual void SetTextureScroll(float u) = 0;
    virtual void SetColor(uint64_t renderValue, const float rgba[4]) = 0;
    virtual void SetShaderConstant(uint32_t token, const float value[4]) = 0;
    virtual void SetGeometry(const AvBandVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                             uint32_t indexCount, const Coord3f& boxMin, const Coord3f& boxMax) = 0;

protected:
    ~IAvCaptureBand() = default;
};

class IAvCaptureRender {
public:
    // The decal model with the decal texture of the file (one reference).
    virtual IAvModel* CreateDecal(uint32_t textureFileId) {
        (void)textureFileId;
        return nullptr;
    }
    virtual IAvCaptureBand* CreateBand() { return nullptr; }

protected:
    ~IAvCaptureRender() = default;
};

void AvSetCaptureRender(IAvCaptureRender* render);
IAvCaptureRender* AvCaptureRender();

// The outline of a capture shape around the centre: a circle of
// ceil(r / 8) points (at least 12); a polygon whose corners that turn by
// more than 45 degrees are rounded. False when the shape gives no outline
// that can be drawn (fewer than three points, more than the index limit, or
// values that are not finite).
bool AvCaptureOutline(const AvCaptureShape& shape, const Coord2f& center, TArray<Coord2f>* out);

// The band's mesh over the outline: ground heights by rays within the
// height range, two passes of the same triangles with opposite texture
// directions. Positions are relative to the centre.
struct AvBandMesh {
    TArray<AvBandVertex> vertices;
    TArray<uint16_t> indices;
    // The ground points of the last build, kept for the next one's storage.
    TArray<Coord3f> positions;
    Coord3f boxMin{0, 0, 0};
    Coord3f boxMax{0, 0, 0};
};
void AvBuildRibbonMesh(const Coord2f* points, uint32_t count, const Coord3f& center, const float heightRange[2],
                       bool collisionFlag, AvBandMesh* out);

class CAvGadgetCapturePoint final : public CAvGadget {
public:
    explicit CAvGadgetCapturePoint(IAvGadgetSource* gadget);
    ~CAvGadgetCapturePoint() override;

    void AdvanceKind(float dt) override;
    void OnCapturePointDecalHidden() override { UpdateDecal(); }
    void OnCapturePointNeutralAllowed() override { UpdateDecal(); }
    void OnCapturePointProgress() override { UpdateDecal(); }
    void OnCapturePointRadiusHide() override;
    void OnCapturePointShapeSet() override;
    void OnCapturePointRadiusShow(uint32_t color) override;
    void OnCapturePointRadiusUpdate(uint32_t color) override;

    IAvModel* GetDecal() const { return m_decal.Get(); }
    IAvCaptureBand* GetBand() const { return m_band; }
    float GetTextureScroll() const { return m_textureScroll; }
    uint32_t GetBuildCount() const { return m_buildCount; }

private:
    void UpdateDecal();
    void ReleaseBand();
    Coord3f GetCenter() const;

    IAvCaptureBand* m_band = nullptr;
    CAvModelRef m_decal;
    float m_textureScroll = 0.0f;
    Coord3f m_lastCenter;
    uint32_t m_buildCount = 0;
    bool m_decalHidden = false;
    TArray<Coord2f> m_outline;
    AvBandMesh m_mesh;
};

}  // namespace AgentView
