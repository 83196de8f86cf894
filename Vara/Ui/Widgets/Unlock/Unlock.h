#pragma once
// The unlock notice (dialog 82): the title, the marker's icon with an
// attention burst, a body text and two buttons for newly unlocked content
// that carries a marker (content type 121). The first button closes the
// notice and runs the unlock action through the portal (a chat notice
// instead while the portal blocks it); the second only closes it.
//
// The scene dialog manager opens it for a content unlock only when
// UnlockNoticeWanted answers true, which it never does: every unlock is
// announced elsewhere. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"

namespace Ui {

constexpr uint32_t UNLOCK_DIALOG = 82;
// The dialog manager's open slot that announces a content unlock.
constexpr uint32_t UNLOCK_OPEN_SLOT = 104;
constexpr uint32_t UNLOCK_CONTENT_TYPE_MARKED = 121;
// A marked record's slot of its marker, and the marker's icon (an encoded
// file name).
constexpr uint32_t UNLOCK_MARKED_MARKER = ContentSchema::RECORD_HEADER_BYTES;
constexpr uint32_t UNLOCK_MARKER_ICON = 0;
constexpr uint32_t UNLOCK_MARKER_BYTES = 4;

enum : uint32_t {
    UNLOCK_CHILD_TITLE = 0,
    UNLOCK_CHILD_ICON = 1,
    UNLOCK_CHILD_ATTENTION = 2,
    UNLOCK_CHILD_BODY = 3,
    UNLOCK_CHILD_ACCEPT = 4,
    UNLOCK_CHILD_CLOSE = 5,
};
constexpr uint32_t UNLOCK_TEXT_TITLE = 303079, UNLOCK_TEXT_BODY = 303080, UNLOCK_TEXT_BLOCKED = 303081;
constexpr uint32_t UNLOCK_TEXT_ACCEPT = 47921, UNLOCK_TEXT_CLOSE = 49370;

// Whether a content unlock gets the notice: never (the record is required).
bool UnlockNoticeWanted(const void* contentDef);

// What the first button asks of the portal; without hooks the action is
// blocked.
struct UnlockPortalHooks {
    bool (*actionBlocked)() = nullptr;
    void (*runAction)(const void* contentDef) = nullptr;
};
void UnlockSetPortalHooks(const UnlockPortalHooks& hooks);

void UnlockProc(const FrameMsgHeader* hdr, void* in, void* out);
// The dialog manager's panel of the notice: page operation 1 is SetContent
// with the record as its first argument.
ScnDialogPanel UnlockPanel();

class CUnlockNotice final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = UnlockProc;

    void SetContent(const void* contentDef);
    const void* GetContent() const { return m_content; }
    // The buttons' work (child 4 and child 5).
    void Accept();
    void Close();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    const void* m_content = nullptr;
    bool m_held = false;
};

}  // namespace Ui
