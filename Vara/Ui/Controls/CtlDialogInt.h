/*
 * Holds one dialog frame's state, such as art names, texts, margins, fade settings and its wipe
 * transition, in a controller that receives frame messages, UI flag changes and wipe callbacks
 * through its three bases. The data fields are public, so code outside the class can read and
 * change them, while the helpers that act on them are private. The wipe notifier is a private
 * base, so outside code cannot treat the controller as one.
 */
#pragma once
// The game dialog's controller, shared by its lifecycle and its drawing.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

class CtlDialogCtl final : public CCtlController, public ICtlUiFlagNotify, private Ui::IWipeTransitionNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CtlDialogCtl();
    ~CtlDialogCtl() override;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnUiFlagChanged(uint32_t flag, bool set) override;

    float Fade() const;

    TArray<char16_t> m_base, m_mask, m_mask2;
    TArray<char16_t> m_titleArt[4];
    TArray<char16_t> m_wipeFile;
    uint32_t m_borderType = 0;
    Rect2f m_rect{0, 0, 0, 0};
    TArray<char16_t> m_subtitle, m_title;
    int32_t m_bindingId = 145;
    TArray<char16_t> m_cornerIcon;
    // Four insets, not two corners: x0 is 25 and x1 is 20, so using this as a rectangle would give
    // a width of -5.
    Rect2f m_margins{25, 17, 20, 10};  // {left, bottom, right, top}
    float m_fadeSpan = 0.2f;
    float m_minimumOpacity = 0;
    uint32_t m_layoutSlot = DIALOG_LAYOUT_NONE;
    float m_startDelay = 0;
    Ui::CWipeTransition m_wipe;
    bool m_plainTitle = true;
    bool m_closeKey = false;
    bool m_pageGone = false;

private:
    bool HasStyle(uint32_t style) const;
    uint32_t Page() const;
    void SendPage(uint32_t msgId, void* in, void* out);
    void Activate();
    void ChooseDefaultArt(uint32_t childCode);
    void SetWipeState(uint32_t state);
    void OnWipeStateChanged(uint32_t oldState) override;
    // Drops both tween values. OnWipeValueChanged takes no arguments, so it has to work from the
    // controller's own state.
    void OnWipeTweensChanged(float, float) override { OnWipeValueChanged(); }
    void OnWipeValueChanged();
    void AdvanceWipe(float seconds);
    void ApplyFade();
    void RequestClose();
    void Update(float elapsed);
    void EvaluateCloseKey();
    void RefreshTitleTexts();
    float TitleShare() const;
    Coord2f MinimumSize() const;
    Coord2f SideStripSize() const;
    Rect2f PageRect(const Rect2f& dialog) const;
    Rect2f TitleBand() const;
    Rect2f CloseRect() const;
    void ArrangeTitleTexts();
    void PlaceAdjust(FramePlaceAdjustRecord* record);
    Coord2f ResizeAnswer(Coord2f proposed);
    uint32_t HitTest(Coord2f point) const;
    void StoreLayout();
    void SetLayoutSlot(uint32_t slot);
    void OnChildNotify(FrameNotifyRecord* record, void* out);
    void Draw(const FrameContentRecord* record);
};
