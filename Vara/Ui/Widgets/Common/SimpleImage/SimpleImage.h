#pragma once
// The picture widget most of the interface is drawn with: one quad in its
// frame, cut from a piece of artwork (the artwork's content rectangle fills
// the frame, its margin falls outside), optionally cropped on one side of
// each axis instead of scaled, tinted, rotated and shaded, with an optional
// second texture for two-texture shaders and a text tooltip. Without a
// texture it draws nothing, or a plain quad of its colour in fill mode.
//
// Owners make it with CtlInstanceCreateChild<SimpleImage> (or FrameCreate
// with SimpleImageProc) and call ISimpleImage directly. Only
// SetArtworkContentRect changes the measured size; the other setters redraw,
// so owners set texture rectangle, dims and flags before the first measure.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum SimpleImageFlag : uint32_t {
    SIMPLE_IMAGE_FLAG_TRIM_BOTTOM = 0x01,  // crop the bottom, anchored to the top
    SIMPLE_IMAGE_FLAG_TRIM_LEFT = 0x02,    // crop the left, anchored to the right
    SIMPLE_IMAGE_FLAG_TRIM_RIGHT = 0x04,   // crop the right, anchored to the left
    SIMPLE_IMAGE_FLAG_TRIM_TOP = 0x08,     // crop the top, anchored to the bottom
    SIMPLE_IMAGE_FLAG_CLAMP_SIZE = 0x10,   // measure clamps each axis on its own
    SIMPLE_IMAGE_FLAG_FILL = 0x20,         // no texture: a plain quad of the colour
};
constexpr uint32_t SIMPLE_IMAGE_TRIM_FLAGS = 0x0F;
constexpr uint32_t SIMPLE_IMAGE_DEFAULT_SHADER = 2;

// Rectangles are (x0, y0, x1, y1); names are encoded file names, null
// meaning none.
class ISimpleImage {
public:
    virtual void SetImageShaded(uint32_t shader, const char16_t* texture, const char16_t* secondTexture,
                                Coord2f dims, const Rect2f& contentRect) = 0;
    virtual void SetImageShadedWhole(uint32_t shader, const char16_t* texture, const char16_t* secondTexture,
                                     Coord2f dims) = 0;
    virtual void SetImage(const char16_t* texture, Coord2f dims, const Rect2f& contentRect) = 0;
    virtual void SetImageWhole(const char16_t* texture, Coord2f dims) = 0;
    virtual void SetFill() = 0;
    // Keeps a content rectangle already set; an all-zero one becomes the
    // whole artwork.
    virtual void SetArtworkDims(Coord2f dims) = 0;
    virtual void SetArtworkContentRect(const Rect2f& rect) = 0;
    virtual void SetTexture(const char16_t* name) = 0;
    virtual void SetSecondTexture(const char16_t* name) = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual void SetColor(uint32_t color) = 0;
    virtual void SetRotation(float radians) = 0;
    virtual void SetShader(uint32_t shader) = 0;
    virtual void SetShaderParams(const Rect2f& params) = 0;
    // Unit texture coordinates (uMin, vMin, uMax, vMax), v upward.
    virtual void SetTextureRect(const Rect2f& rect) = 0;
    // A coded text; an empty one turns the frame's mouse input off.
    virtual void SetTooltip(const char16_t* text) = 0;
    virtual Coord2f GetArtworkDims() const = 0;
    virtual Rect2f GetArtworkContentRect() const = 0;
    virtual const char16_t* GetTexture() const = 0;
    virtual const char16_t* GetSecondTexture() const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual uint32_t GetColor() const = 0;
    virtual float GetRotation() const = 0;
    virtual uint32_t GetShader() const = 0;
    virtual Rect2f GetShaderParams() const = 0;
    virtual Rect2f GetTextureRect() const = 0;

protected:
    ~ISimpleImage() = default;
};

// The quad a frame of the given local rectangle shows.
struct SimpleImageQuad {
    bool textured;      // else a plain-colour quad, when fill is set
    bool drawn;
    Rect2f modelRect;   // frame-local
    Matrix43 textureTransform;
    Coord2f rotationCenter;  // from the model rectangle's corner
};

void SimpleImageProc(const FrameMsgHeader* hdr, void* in, void* out);

class SimpleImage final : public ISimpleImage, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SimpleImageProc;

    SimpleImage();

    void SetImageShaded(uint32_t shader, const char16_t* texture, const char16_t* secondTexture, Coord2f dims,
                        const Rect2f& contentRect) override;
    void SetImageShadedWhole(uint32_t shader, const char16_t* texture, const char16_t* secondTexture,
                             Coord2f dims) override;
    void SetImage(const char16_t* texture, Coord2f dims, const Rect2f& contentRect) override;
    void SetImageWhole(const char16_t* texture, Coord2f dims) override;
    void SetFill() override;
    void SetArtworkDims(Coord2f dims) override;
    void SetArtworkContentRect(const Rect2f& rect) override;
    void SetTexture(const char16_t* name) override;
    void SetSecondTexture(const char16_t* name) override;
    void SetFlags(uint32_t flags) override;
    void SetColor(uint32_t color) override;
    void SetRotation(float radians) override;
    void SetShader(uint32_t shader) override;
    void SetShaderParams(const Rect2f& params) override;
    void SetTextureRect(const Rect2f& rect) override;
    void SetTooltip(const char16_t* text) override;
    Coord2f GetArtworkDims() const override { return m_artworkDims; }
    Rect2f GetArtworkContentRect() const override { return m_artworkContentRect; }
    const char16_t* GetTexture() const override;
    const char16_t* GetSecondTexture() const override;
    uint32_t GetFlags() const override { return m_flags; }
    uint32_t GetColor() const override { return m_color; }
    float GetRotation() const override { return m_rotation; }
    uint32_t GetShader() const override { return m_shader; }
    Rect2f GetShaderParams() const override { return m_shaderParams; }
    Rect2f GetTextureRect() const override { return m_textureRect; }

    // What the content message draws in a frame of that local rectangle.
    SimpleImageQuad ComputeQuad(const Rect2f& frameRect) const;
    // The native size within the limits.
    Coord2f Measure(Coord2f limits) const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& frameRect);

    Rect2f m_artworkContentRect{0, 0, 0, 0};
    Coord2f m_artworkDims{0, 0};
    TArray<char16_t> m_texture;
    TArray<char16_t> m_secondTexture;
    uint32_t m_flags = 0;
    uint32_t m_color = 0xFFFFFFFF;
    float m_rotation = 0;
    uint32_t m_shader = SIMPLE_IMAGE_DEFAULT_SHADER;
    Rect2f m_shaderParams{0, 0, 0, 0};
    Rect2f m_textureRect{0, 0, 1, 1};
    Matrix43 m_textureTransform;
    TArray<char16_t> m_tooltip;
};

inline SimpleImage* SimpleImageGet(uint32_t frameId) {
    return frameId ? static_cast<SimpleImage*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
