#pragma once
// A simple image: one archive file drawn as a single quad of a given native
// size, with a texel rectangle, a rotation about its centre, a colour and an
// optional shader whose four parameters ride as the quad's inner rect. The
// game controls use it for icons and arrows.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

class CtlArtImage final : public CCtlController {
public:
    // 0: no image (nothing drawn).
    void SetFile(uint32_t fileId);
    // By encoded name; null or empty clears it.
    void SetMaterialName(const char16_t* name);
    // The native size; the texel rectangle becomes the whole size.
    void SetSize(Coord2f size);
    // Texels (x0, y0)-(x1, y1) of the size.
    void SetImageRect(const Rect2f& texels);
    void SetRotation(float radians);
    void SetColor(uint32_t color);
    void SetShader(uint32_t shader);
    void SetShaderParams(const Rect2f& params);

    uint32_t GetFile() const { return m_file; }
    Coord2f GetSize() const { return m_size; }
    Rect2f GetImageRect() const { return m_texels; }
    float GetRotation() const { return m_rotation; }
    uint32_t GetShader() const { return m_shader; }
    Rect2f GetShaderParams() const { return m_shaderParams; }

    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_file = 0;
    Coord2f m_size{0, 0};
    Rect2f m_texels{0, 0, 0, 0};
    float m_rotation = 0;
    uint32_t m_color = 0xFFFFFFFF;
    uint32_t m_shader = 2;  // the plain art shader
    Rect2f m_shaderParams{0, 0, 0, 0};
};

void CtlArtImageProc(const FrameMsgHeader* hdr, void* in, void* out);
inline CtlArtImage* CtlArtImageGet(uint32_t frameId) {
    return frameId ? static_cast<CtlArtImage*>(FrameGetInstance(frameId)) : nullptr;
}
