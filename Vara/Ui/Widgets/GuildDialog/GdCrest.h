#pragma once
// A guild's crest: its emblem drawn in a square, at most 75 a side, over an
// opaque black backing (style GD_CREST_STYLE_NO_BACKING leaves it out). It is
// given an emblem description (SetEmblemData) and draws the emblem
// context's texture of it (which fills in as the context builds it); for a
// description the content has no background or colour of, the placeholder
// icon. A tooltip text makes it hoverable.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Emblem/EmContext.h"

class GrTexture;

namespace Ui {

constexpr float GD_CREST_SIZE_MAX = 75;
constexpr uint32_t GD_CREST_STYLE_NO_BACKING = 1024;
constexpr uint32_t GD_CREST_PLACEHOLDER_FILE = 16975928;

void GdCrestProc(const FrameMsgHeader* hdr, void* in, void* out);

class CGdCrest final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = GdCrestProc;

    // Drops the texture and asks the emblem context for the description's.
    void SetEmblemData(const EmblemRecord& emblem);
    // Empty: no mouse input and no tooltip.
    void SetTooltip(const char16_t* text);
    bool HasTexture() const { return m_texture != nullptr; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void ReleaseTexture();
    void Draw(const Rect2f& rect);

    GrTexture* m_texture = nullptr;  // with a reference
    TString<char16_t> m_tooltip;
};

}  // namespace Ui
