#pragma once
// A burst that draws the eye to a point: a spinning ring that zooms in and
// fades, then (for the duration the style names) a glow of two
// counter-rotating layers that fades out 1.2 s before the end. The frame
// destroys itself once both are over; a persistent one glows until Stop.
// Owners make it as their child under a code of their choosing and place
// it at a point; it runs from the per-frame update.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

// Style bits of the animation's frame.
enum AttentionAnimationStyle : uint32_t {
    ATTENTION_STYLE_SIZE_80 = 0x200,
    ATTENTION_STYLE_SIZE_128 = 0x400,
    ATTENTION_STYLE_SIZE_1024 = 0x800,
    ATTENTION_STYLE_NO_RING = 0x1000,
    ATTENTION_STYLE_DURATION_1 = 0x2000,
    ATTENTION_STYLE_DURATION_10 = 0x4000,
    ATTENTION_STYLE_DURATION_60 = 0x8000,
    ATTENTION_STYLE_PERSISTENT = 0x10000,  // 10000 s, until stopped
    ATTENTION_STYLE_PLAIN = 0x20000,       // no spin, single ring and glow
    ATTENTION_STYLE_SLOW = 0x40000,
};
constexpr uint32_t STYLE_FLAG_SIZE_MASK = 0xE00;
constexpr uint32_t STYLE_FLAG_DURATION_MASK = 0x1E000;
constexpr float ATTENTION_SIZE_DEFAULT = 45;
constexpr float ATTENTION_FADE_SECONDS = 1.2f;
constexpr uint32_t ATTENTION_TEXTURE_COUNT = 14;
extern const uint32_t ATTENTION_TEXTURES[ATTENTION_TEXTURE_COUNT];

// One eased value: smoothing time, value, target, velocity.
struct AttentionChannel {
    float smooth, current, target, velocity;
    void Step(float dt);
};

class IAttentionAnimation {
public:
    virtual void Stop() = 0;
    // Ring, second ring, glow and second glow file names; null: the default.
    virtual void SetTextures(const char16_t* ring, const char16_t* ring2, const char16_t* glow,
                             const char16_t* glow2) = 0;

protected:
    ~IAttentionAnimation() = default;
};

void AttentionAnimationProc(const FrameMsgHeader* hdr, void* in, void* out);

class AttentionAnimation final : public IAttentionAnimation, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = AttentionAnimationProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void Stop() override;
    void SetTextures(const char16_t* ring, const char16_t* ring2, const char16_t* glow, const char16_t* glow2) override;

    float GetSize() const { return m_size; }
    float GetRemaining() const { return m_remaining; }
    bool IsPersistent() const { return m_persistent; }
    const AttentionChannel& GetFlash() const { return m_flash; }
    const AttentionChannel& GetGlow() const { return m_glow; }
    const AttentionChannel& GetZoom() const { return m_zoom; }
    const AttentionChannel& GetSpin() const { return m_spin; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override { (void)record; }
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Update(float dt);
    void Draw();
    void AddQuad(uint32_t layer, const Rect2f& rect, float alpha, const char16_t* name, uint32_t entry, float angle);

    AttentionChannel m_spin{0.5f, 0, 10.0f, 0};
    AttentionChannel m_flash{0.5f, 1.0f, 0, 0};
    AttentionChannel m_zoom{0.5f, 4.0f, 1.0f, 0};
    // The file names, copied: a caller's name may be a temporary.
    static constexpr unsigned TEXTURE_NAME_CHARS = 32;
    char16_t m_names[4][TEXTURE_NAME_CHARS] = {};
    const char16_t* m_textures[4] = {};
    AttentionChannel m_glow{0.5f, 0, 1.0f, 0};
    float m_remaining = 0;
    float m_age = 0;
    float m_phase = 0;
    bool m_persistent = false;
    bool m_flashDone = false;
    uint32_t m_style = 0;
    float m_size = ATTENTION_SIZE_DEFAULT;
};

// Destroys any child under the code and makes the animation there (the
// style plus FRAME_STYLE_PARENT_ARRANGES) at the depth.
uint32_t AttentionAnimationCreate(uint32_t parentId, uint32_t childCode, uint32_t style, int depth);
uint32_t AttentionAnimationCreateTextured(uint32_t parentId, uint32_t childCode, uint32_t style, int depth,
                                          const char16_t* ring, const char16_t* ring2, const char16_t* glow,
                                          const char16_t* glow2);
// Nothing when the child is not there.
void AttentionAnimationStop(uint32_t parentId, uint32_t childCode);
void AttentionAnimationSetPos(uint32_t parentId, uint32_t childCode, Coord2f pos);

// The class the interface root pushes onto its own frame (FrameAddClass):
// on creation it clears the frame's text-tracked and excludable states, so
// that the root stays listed while the excludable interface is hidden, and
// it takes the per-frame update, which changes nothing. Every message goes
// on down the frame's chain, the update too.
void RootFrameClassProc(const FrameMsgHeader* hdr, void* in, void* out);

}  // namespace Ui
