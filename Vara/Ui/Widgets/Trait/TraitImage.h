#pragma once
// The icon of one trait as trait slots, specialization slots, skill lists
// and reward tiers show it: the trait's icon inside the slot frame, with
// animated highlight, press and locked states, a glow, three overlays and a
// swinging pointer arrow. It keeps no game state: its host pushes the state
// in and the image draws and animates it on its own frame (no children).
//
// Made with FrameCreate(TraitImageProc) or CtlInstanceCreateChild. Client
// context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

enum TraitImageState : uint8_t {
    TRAIT_IMAGE_STATE_1 = 0x1,  // the host's; not drawn
    TRAIT_IMAGE_STATE_2 = 0x2,
    TRAIT_IMAGE_STATE_4 = 0x4,
    TRAIT_IMAGE_STATE_ARROW = 0x8,
    TRAIT_IMAGE_STATE_GLOW = 0x10,
    TRAIT_IMAGE_STATE_GLOW_ALTERNATE = 0x20,
};

// Art (archive file ids).
namespace TraitImageArt {
constexpr uint32_t ICON_MASK = 0x30792;
constexpr uint32_t LOCKED = 0x3078F;
constexpr uint32_t DEFAULT_ICON = 0x3078D;
constexpr uint32_t SLOT_FRAME = 0x30793;
constexpr uint32_t OVERLAY_4 = 0x30790;
constexpr uint32_t OVERLAY_2 = 0x3078E;
constexpr uint32_t OVERLAY_ARROW = 0x71BE1;
constexpr uint32_t GLOW = 0x30740;
constexpr uint32_t GLOW_ALTERNATE = 0x3073F;
constexpr uint32_t ARROW = 0x71B77;
}  // namespace TraitImageArt

// The native size: the part of the 128 x 128 art that covers the frame.
constexpr float TRAIT_IMAGE_WIDTH = 88;
constexpr float TRAIT_IMAGE_HEIGHT = 100;

void TraitImageProc(const FrameMsgHeader* hdr, void* in, void* out);

class TraitImage final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TraitImageProc;

    // The rectangle of the whole art such that its slot part covers the
    // frame rectangle.
    void GetIconRect(Rect2f* out, const Rect2f& frameRect) const;
    void SetGlow(bool on, bool alternate);
    void SetHighlight(bool on);
    void SetPressed(bool on);
    // Before the first update the locked look applies at once; later it
    // fades.
    void SetLocked(bool on);
    void SetArrow(bool on);
    void SetStateBit1(bool on) { SetState(TRAIT_IMAGE_STATE_1, on); }
    void SetStateBit2(bool on) { SetState(TRAIT_IMAGE_STATE_2, on); }
    void SetStateBit4(bool on) { SetState(TRAIT_IMAGE_STATE_4, on); }
    // The trait record shown (null: none) and its icon file name; nothing
    // when the record is the one shown already.
    void SetTrait(const void* traitDef, const char16_t* iconFilename);

    const void* GetTrait() const { return m_traitDef; }
    uint8_t GetState() const { return m_state; }
    float GetLocked() const { return m_locked.value; }
    float GetGlow() const { return m_glow.value; }
    float GetHighlight() const { return m_highlight.value; }
    float GetPressed() const { return m_press.value; }
    float GetPhase() const { return m_phase; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

private:
    void SetState(uint8_t bit, bool on);
    void Update(float dt);
    void Draw(const Rect2f& frameRect);

    uint8_t m_state = 0;
    SpringTween m_glow{0.06f, 0, 0, 0, 0.001f};
    SpringTween m_highlight{0.06f, 0, 0, 0, 0.001f};
    SpringTween m_press{0.03f, 0, 0, 0, 0.001f};
    // Smooth time 0 until the first update: a locked state set before it
    // shows at once.
    SpringTween m_locked{0, 0, 0, 0, 0.001f};
    float m_phase = 0;
    const void* m_traitDef = nullptr;
    TArray<char16_t> m_iconFilename;
};

inline TraitImage* TraitImageGet(uint32_t frameId) {
    return frameId ? static_cast<TraitImage*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
