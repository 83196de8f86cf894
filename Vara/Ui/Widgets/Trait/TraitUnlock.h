#pragma once
// The widgets that show a trait in lists of traits and the two dialogs of
// the trait system:
// - TraitUnlockEntry: a 60 x 60 trait button (the trait's icon or the
//   locked art, shaded by hover, press and dim) that opens the trait's
//   tooltip while the pointer is over it;
// - TtTrait: the trait tooltip, the skill tooltip of the trait presented as
//   a buff skill (TraitWrapper);
// - TraitUnlock (dialog 78): one trait not unlocked yet, its name, button,
//   description with tier and line, the line's artwork over the
//   profession's background, a button to the hero panel and Close;
// - TraitPreview (dialog 79): a small panel at the top right with a title
//   and the trait's tooltip.
// The scene dialog manager opens the dialogs (slots 99 and 100). Client
// context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Mouse/Mouse.h"
#include "Vara/Ui/Services/Trait/TraitWrapper.h"

namespace CharClient {
class CCharacter;
}

namespace Ui {

void TraitUnlockEntryProc(const FrameMsgHeader* hdr, void* in, void* out);
void TtTraitProc(const FrameMsgHeader* hdr, void* in, void* out);
void TraitUnlockProc(const FrameMsgHeader* hdr, void* in, void* out);
void TraitPreviewProc(const FrameMsgHeader* hdr, void* in, void* out);

enum TraitUnlockEntryState : uint8_t {
    TRAIT_ENTRY_LOCKED = 0x1,           // the locked art in place of the icon
    TRAIT_ENTRY_STATE_2 = 0x2,          // the host's; with locked, the tooltip's extra line
    TRAIT_ENTRY_DIM_UNLESS_HOVER = 0x4,
    TRAIT_ENTRY_ALTERNATE_MASK = 0x8,
    TRAIT_ENTRY_TINTED = 0x10,
    TRAIT_ENTRY_NO_HOVER_HIGHLIGHT = 0x20,
};

namespace TraitUnlockArt {
constexpr uint32_t LOCKED = 0x3078F;
constexpr uint32_t MASK_ROUND = 0x94F23;  // traits of kind 2
constexpr uint32_t MASK_SQUARE = 0x94F24;
constexpr uint32_t DIVIDER = 0x302E8;
}  // namespace TraitUnlockArt

constexpr float TRAIT_ENTRY_SIZE = 60;
constexpr uint32_t TRAIT_ENTRY_CHILD_TOOLTIP = 0;
// The tooltip's extra line for a locked trait the host marks.
constexpr uint32_t TRAIT_ENTRY_LOCKED_TEXT = 300439;

class TraitUnlockEntry final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TraitUnlockEntryProc;

    void SetTinted(bool on);
    void SetHoverMode(bool dimUnlessHovered, bool hoverHighlight);
    void SetDimmed(bool on);
    void SetLocked(bool locked, bool alternateMask);
    void SetStateBit2(bool on);
    void SetTrait(const void* traitDef);

    const void* GetTrait() const { return m_trait; }
    uint8_t GetState() const { return m_state; }
    float GetHover() const { return m_hover.value; }
    float GetDim() const { return m_dim; }
    float GetPress() const { return m_press; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SetBit(uint8_t bit, bool on);
    void Hover(bool gained);
    void Draw(const Rect2f& frameRect);

    MouseHoverGlow m_hover;
    float m_dim = 0;
    float m_press = 0;
    const void* m_trait = nullptr;
    uint8_t m_state = 0;
};

inline TraitUnlockEntry* TraitUnlockEntryGet(uint32_t frameId) {
    return frameId ? static_cast<TraitUnlockEntry*>(FrameGetInstance(frameId)) : nullptr;
}

// Create parameter of TtTraitProc (optional; with style 0x100 the second
// word of a CtlCreateParam).
struct TtTraitCreate {
    const void* traitDef;
    CharClient::CCharacter* character;
};
constexpr uint32_t TT_TRAIT_CHILD_SKILL = 0;
constexpr uint32_t TT_TRAIT_CHILD_TEXT = 1;
constexpr uint32_t TT_TRAIT_SKILL_STYLES = 0x430;

class TtTrait final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TtTraitProc;

    // The skill tooltip of the trait for the character, with an extra line
    // (a coded text; null none) under it.
    void SetTrait(const void* traitDef, CharClient::CCharacter* character, const char16_t* text);
    // The skill tooltip shows the next of the skill's related skills.
    void CycleVariant();
    const TraitWrapper& GetWrapper() const { return m_wrapper; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    TraitWrapper m_wrapper;
};

inline TtTrait* TtTraitGet(uint32_t frameId) {
    return frameId ? static_cast<TtTrait*>(FrameGetInstance(frameId)) : nullptr;
}

// ---- the dialogs ----

constexpr uint32_t TRAIT_UNLOCK_DIALOG = 78;
constexpr uint32_t TRAIT_PREVIEW_DIALOG = 79;
constexpr uint32_t TRAIT_UNLOCK_OPEN_SLOT = 99;
constexpr uint32_t TRAIT_PREVIEW_OPEN_SLOT = 100;
constexpr uint32_t TRAIT_UNLOCK_MSG_SET_TRAIT = 77;
constexpr Coord2f TRAIT_UNLOCK_SIZE{400, 350};

enum TraitUnlockChild : uint32_t {
    TRAIT_UNLOCK_CHILD_TITLE = 0,
    TRAIT_UNLOCK_CHILD_DIVIDER = 1,
    TRAIT_UNLOCK_CHILD_ENTRY = 2,
    TRAIT_UNLOCK_CHILD_DESCRIPTION = 3,
    TRAIT_UNLOCK_CHILD_FOOTER = 4,
    TRAIT_UNLOCK_CHILD_UNLOCK = 5,
    TRAIT_UNLOCK_CHILD_CLOSE = 6,
};
enum TraitPreviewChild : uint32_t {
    TRAIT_PREVIEW_CHILD_TITLE = 0,
    TRAIT_PREVIEW_CHILD_TOOLTIP = 1,
};

// The background of a profession's trait dialog (0: none).
uint32_t TraitUnlockProfessionBackground(uint32_t profession);

class TraitUnlock final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TraitUnlockProc;

    // Fills the dialog for the trait (an open one is refilled).
    void SetTrait(const void* traitDef);
    // The unlock button: the hero panel at its trait page; then closes.
    void Unlock();

    uint32_t GetProfession() const { return m_profession; }
    const void* GetTrait() const { return m_trait; }
    const void* GetLine() const { return m_line; }
    // Why the unlock button is disabled (coded; empty while it is enabled).
    const char16_t* GetUnlockHint() const { return m_unlockHint.Count() ? m_unlockHint.Data() : u""; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    void Draw(const Rect2f& frameRect);

    uint32_t m_profession = 0;
    const void* m_trait = nullptr;
    const void* m_line = nullptr;
    bool m_held = false;
    TArray<char16_t> m_unlockHint;
};

class TraitPreview final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = TraitPreviewProc;

    // The title names the owner record (its name text; none without).
    void SetTrait(const void* traitDef, const void* ownerDef);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    TraitWrapper m_wrapper;  // kept as the dialog's, unused
    bool m_held = false;
};

// The panels of the dialog manager's slots 99 and 100: dialog 78 gets the
// trait in args.a (message 77), dialog 79 the trait and owner records in
// args.a and args.b (page operation 1).
ScnDialogPanel TraitUnlockPanel();
ScnDialogPanel TraitPreviewPanel();
// Opens the dialogs through the dialog manager (false when it refuses).
bool TraitUnlockOpen(const void* traitDef);
bool TraitPreviewOpen(const void* traitDef, const void* ownerDef);

}  // namespace Ui
