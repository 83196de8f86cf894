/*
 * Two frame controls, each split into an abstract interface for callers and a final class that
 * holds the settings in private fields and takes its frame messages through CtlInstanceBase. Each
 * frame procedure is declared ahead of its class because the class names it as FRAME_PROC. The
 * getters read the stored fields back, with an empty texture name turned into null.
 */
#pragma once
// Borders other widgets lay over their content: ScalableBorder, a
// nine-slice of one piece of artwork at a given thickness (nothing without
// a texture), and StandardBorder, the interface's standard tiled edge in a
// colour. Both fill whatever room they are given.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

class IScalableBorder {
public:
    virtual void SetBorder(const char16_t* texture, Coord2f dims, float thickness) = 0;
    virtual void SetArtworkDims(Coord2f dims) = 0;
    virtual void SetTexture(const char16_t* name) = 0;
    virtual void SetColor(uint32_t color) = 0;
    virtual void SetShader(uint32_t shader) = 0;
    virtual void SetShaderParams(const Rect2f& params) = 0;
    virtual void SetThickness(float thickness) = 0;
    virtual Coord2f GetArtworkDims() const = 0;
    virtual const char16_t* GetTexture() const = 0;
    virtual uint32_t GetColor() const = 0;
    virtual uint32_t GetShader() const = 0;
    virtual Rect2f GetShaderParams() const = 0;
    virtual float GetThickness() const = 0;

protected:
    // Protected and not virtual: code that holds only the interface cannot delete the border
    // through it.
    ~IScalableBorder() = default;
};

void ScalableBorderProc(const FrameMsgHeader* hdr, void* in, void* out);

class ScalableBorder final : public IScalableBorder, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ScalableBorderProc;

    void SetBorder(const char16_t* texture, Coord2f dims, float thickness) override;
    void SetArtworkDims(Coord2f dims) override;
    void SetTexture(const char16_t* name) override;
    void SetColor(uint32_t color) override;
    void SetShader(uint32_t shader) override;
    void SetShaderParams(const Rect2f& params) override;
    void SetThickness(float thickness) override;
    Coord2f GetArtworkDims() const override { return m_artworkDims; }
    // The count includes the terminator, so 1 means an empty name and reads as null, the same as
    // no name. The pointer leads into m_texture and lasts only until that array changes.
    const char16_t* GetTexture() const override { return m_texture.Count() > 1 ? m_texture.Data() : nullptr; }
    uint32_t GetColor() const override { return m_color; }
    uint32_t GetShader() const override { return m_shader; }
    Rect2f GetShaderParams() const override { return m_shaderParams; }
    float GetThickness() const override { return m_thickness; }

    void OnDestroy() override;
    // Asks for all the room on offer, so limits of 200 x 50 measure as 200 x 50; artwork dims and
    // thickness play no part.
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    Coord2f m_artworkDims{0, 0};
    TArray<char16_t> m_texture;
    uint32_t m_color = 0xFFFFFFFF;
    uint32_t m_shader = 2;
    Rect2f m_shaderParams{0, 0, 0, 0};
    float m_thickness = 16;
};

class IStandardBorder {
public:
    virtual void SetColor(uint32_t color) = 0;

protected:
    ~IStandardBorder() = default;
};

void StandardBorderProc(const FrameMsgHeader* hdr, void* in, void* out);

class StandardBorder final : public IStandardBorder, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = StandardBorderProc;

    void SetColor(uint32_t color) override;
    // Not part of IStandardBorder, so it can be reached only through the concrete class.
    uint32_t GetColor() const { return m_color; }

    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_color = 0xFFFFFFFF;
};

}  // namespace Ui
