#pragma once
// The reward-progress card: the frame the reward-progress tray queues for
// every alert of group 3. It draws the common frame (background by hover,
// icon with a shadow, title, caption), runs the reveal, releases the
// experience held back for its alert once (1.5 s into the reveal, or when it
// goes), and hosts one kind's content frame chosen by the alert's type. A
// kind fills the card through the card's setters.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/World/Alert/AlertContext.h"

namespace Ui {

class AlAlertRewardBase;

// The card's listener: the tray.
class IAlCardNotify {
public:
    virtual void OnCardClicked(uint32_t alertId) = 0;

protected:
    ~IAlCardNotify() = default;
};

// What every kind's content frame offers the card, in the order it calls
// them.
class IAlAlertKind {
public:
    virtual void SetAlert(const Alert::CAlert& alert) = 0;
    virtual void Show() = 0;
    virtual void FillCard(AlAlertRewardBase* card) = 0;

protected:
    ~IAlAlertKind() = default;
};

// Children of the card.
enum AlCardChild : uint32_t {
    AL_CARD_CHILD_ATTENTION = 0,
    AL_CARD_CHILD_ICON = 1,
    AL_CARD_CHILD_SHADOW = 2,
    AL_CARD_CHILD_TITLE = 3,
    AL_CARD_CHILD_CAPTION = 4,
    AL_CARD_CHILD_KIND = 5,
};
// Card art: 512 x 128, the region (240, 28)-(512, 92) on the card.
constexpr uint32_t AL_CARD_ART = 0x2FEF1, AL_CARD_ART_HOVER = 0x2FEF2;
constexpr float AL_CARD_WIDTH = 272.0f, AL_CARD_HEIGHT = 64.0f;
// The title and the kind stand right of the icon, inset from the top and right.
constexpr float AL_CARD_TEXT_LEFT = 69.0f, AL_CARD_TEXT_INSET = 5.0f;
constexpr float AL_CARD_RELEASE_SECONDS = 1.5f, AL_CARD_REVEAL_SECONDS = 0.6f;
constexpr uint32_t AL_REASON_NONE = 19;

// The kind's frame procedure of an alert type, null for a type without one.
FrameProc AlKindProcOfType(uint32_t type);

void AlAlertRewardBaseProc(const FrameMsgHeader* hdr, void* in, void* out);

class AlAlertRewardBase final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void SetAlert(const Alert::CAlert& alert);
    void Show();
    void SetIcon(uint32_t fileId, Coord2f size, const Rect2f& rect);
    // The icon by its art's file name (a content record's icon text).
    void SetIconNamed(const char16_t* name, Coord2f size, const Rect2f& rect);
    void SetIconColor(uint32_t color);
    void SetIconScale(float scale);
    void SetCaption(const char16_t* codedText);
    void SetTitle(const char16_t* codedText);

    // The reveal step of one frame.
    void Step(float dt);

    uint32_t AlertId() const { return m_alertId; }
    uint32_t Reason() const { return m_reason; }
    bool Released() const { return (m_flags & 1) != 0; }
    bool Shown() const { return (m_flags & 2) != 0; }
    float IconScale() const { return m_iconScale; }
    // The art the icon shows, empty while it shows none.
    const char16_t* IconName() const { return m_iconName.Str(); }
    IAlAlertKind* Kind() const;

private:
    void Release();
    void Draw(const Rect2f& rect);

    uint32_t m_reason = AL_REASON_NONE;
    uint8_t m_flags = 0;  // bit 0 experience released, bit 1 shown
    uint32_t m_alertId = 0;
    float m_iconScale = 1.0f;
    TString<char16_t> m_iconName;
    float m_progress = 0;
    float m_elapsed = 0;
};

// Where released experience goes; the game installs it (null: the
// experience context's consumption toward the card's frame).
using AlExperienceRelease = void (*)(uint32_t reason, uint32_t cardFrameId);
void AlSetExperienceRelease(AlExperienceRelease release);

}  // namespace Ui
