#pragma once
// The hint tray: the gameplay scene's child 22, a frame without content of
// its own that shows the hint context's current hint as one popup, beside
// the anchor the hint points at (with an arrow) or floating low on the
// screen. It fades a popup in and out, ends the hint in the context when
// the player closes it or when it must give way (the world map or support
// opened, its anchor gone, an optional hint's minute up), and keeps one
// further hint waiting while the shown one fades. It never decides which
// hint is due: the context does.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Common/AttentionArrow/AttentionArrow.h"
#include "Vara/Ui/Widgets/Hint/HintText.h"
#include "Vara/World/Hint/HintContext.h"

namespace Ui {

constexpr uint32_t HINT_CHILD_POPUP = 100001;
constexpr uint32_t HINT_TIMER = 0;
constexpr float HINT_OPTIONAL_SECONDS = 60.0f;
constexpr uint32_t HINT_DIALOG_SUPPORT = 14;
constexpr uint32_t HINT_DIALOG_WORLD_MAP = 88;
constexpr uint32_t HINT_SOUND_SHOW = 44;
constexpr float HINT_POPUP_MAX_WIDTH = 450, HINT_POPUP_MAX_HEIGHT = 1000;

// Popup children (attached / floating).
enum HintPopupChild : uint32_t {
    HINT_ATTACHED_ARROW = 0,
    HINT_ATTACHED_BACKGROUND = 1,
    HINT_ATTACHED_ANIMATION = 2,
    HINT_ATTACHED_BODY = 3,
    HINT_ATTACHED_CLOSE = 4,
    HINT_ATTACHED_IMAGE = 5,
    HINT_ATTACHED_TITLE = 6,
    HINT_FLOATING_BACKGROUND = 0,
    HINT_FLOATING_ANIMATION = 1,
    HINT_FLOATING_TITLE = 2,
    HINT_FLOATING_BODY = 3,
    HINT_FLOATING_IMAGE = 4,
    HINT_FLOATING_OVERLAY = 5,
    HINT_FLOATING_CLOSE = 6,
};

// The popup's opacity: a critically damped spring toward its target.
struct HintSpring {
    float smoothing = 1.0f, current = 0, target = 0, velocity = 0;
    // True once it rests at a target of 0 (the popup has faded out).
    bool Step(float dt);
};

// Where an attached popup of that size goes beside the anchor's rectangle
// within the tray's: above-left, above-right, below-left, below-right of
// the anchor's centre, the first that fits; (0, 0) when none does.
Coord2f HintAttachedPosition(const Rect2f& tray, const Rect2f& anchor, Coord2f size);
// A floating popup: a quarter across and its top at 0.85 of the height.
Coord2f HintFloatingPosition(Coord2f traySize, Coord2f size);

void HintTrayProc(const FrameMsgHeader* hdr, void* in, void* out);
void HintAttachedProc(const FrameMsgHeader* hdr, void* in, void* out);
void HintFloatingProc(const FrameMsgHeader* hdr, void* in, void* out);
void HintCloseButtonProc(const FrameMsgHeader* hdr, void* in, void* out);

// What a popup tells the tray.
class IHintPopupNotify {
public:
    virtual void OnClosedByPlayer(const HintClient::HintDef* hint) = 0;

protected:
    ~IHintPopupNotify() = default;
};

// The close button tells its popup.
class IHintCloseNotify {
public:
    virtual void OnClosePressed(uint32_t childCode) = 0;

protected:
    ~IHintCloseNotify() = default;
};

class CHintPopup : public CtlInstanceBase, private IHintCloseNotify {
public:
    explicit CHintPopup(bool floating) : m_floating(floating) {}
    void SetHint(const HintClient::HintDef* hint);
    const HintClient::HintDef* GetHint() const { return m_hint; }
    bool IsFloating() const { return m_floating; }
    bool IsClosable() const;
    // Attached only: the anchor's and the tray's screen rectangles.
    void SetRects(const Rect2f& anchor, const Rect2f& tray);
    void StartArrow(uint32_t direction);
    void StopArrow();
    // Floating only: lays an overlay of the procedure's frames over the
    // popup, or takes the one there away.
    void ToggleOverlay(FrameProc overlayProc);
    // A popup on its way out takes no more keys or clicks: the next Escape
    // goes on down the scene's cancel chain.
    void LetGo();
    uint32_t Child(uint32_t attached, uint32_t floating) const;

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnClosePressed(uint32_t childCode) override;
    void ClosedByPlayer();
    bool CloseShown() const;

    bool m_floating;
    const HintClient::HintDef* m_hint = nullptr;
    Rect2f m_anchor{0, 0, 0, 0}, m_tray{0, 0, 0, 0};
    bool m_hasContent = true;
    bool m_letGo = false;
};

class CHintAttached final : public CHintPopup {
public:
    static constexpr FrameProc FRAME_PROC = HintAttachedProc;
    CHintAttached() : CHintPopup(false) {}
};

class CHintFloating final : public CHintPopup {
public:
    static constexpr FrameProc FRAME_PROC = HintFloatingProc;
    CHintFloating() : CHintPopup(true) {}
};

class CHintCloseButton final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = HintCloseButtonProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    bool IsPressed() const { return m_pressed; }

private:
    bool m_hovered = false, m_pressed = false;
};

class CHintTray final : public CtlInstanceBase,
                        private HintClient::IHintContextNotify,
                        private IAnchorPointNotify,
                        private IHintPopupNotify,
                        private IDialogMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = HintTrayProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    const HintClient::HintDef* GetShown() const { return m_shown; }
    const HintClient::HintDef* GetPending() const { return m_pending; }
    const HintSpring& GetSpring() const { return m_spring; }
    bool IsHighlighting() const { return m_dimmer.opacity.target > 0; }
    uint32_t GetPopup() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The hint context's notifications.
    void OnHintShown(const HintClient::HintDef* hint) override;
    void OnHintDismissed(const HintClient::HintDef* hint, uint32_t flag) override;
    void OnContextDestroyed() override;
    void OnAnchorPointChanged(const AnchorPointRecord& anchor, uint32_t anchorPointId) override;
    void DialogOpened(uint32_t dialogId) override;
    void OnClosedByPlayer(const HintClient::HintDef* hint) override;

private:
    void Started(const HintClient::HintDef* hint);
    void Ended(const HintClient::HintDef* hint);
    void FadeOut();
    void EndInContext(const HintClient::HintDef* hint, uint32_t interrupted);
    void Update(float dt);
    void SetHighlight(bool on);

    const HintClient::HintDef* m_shown = nullptr;
    const HintClient::HintDef* m_pending = nullptr;
    HintSpring m_spring;
    SpotlightDimmer m_dimmer;
    bool m_endWhenFaded = false;
    HintClient::CContext* m_context = nullptr;
    bool m_anchors = false, m_dialogs = false;
};

CHintTray* HintTrayGet(uint32_t frameId);

}  // namespace Ui
