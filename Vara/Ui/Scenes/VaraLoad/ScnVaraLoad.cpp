// The game-load scene's second variant: a white page. Like the first
// variant it clears the frame's excludable state when it is made.

#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/UiRoot.h"

namespace {

constexpr uint32_t VARA_LOAD_SECOND_COLOR = 0xFFFFFFFFu;

class CVaraLoadSecond : public CCtlController {
public:
    void OnCreate(void*) override { FrameSetExcludable(m_frameId, false); }
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = UI_SCENE_GAME_LOAD_SECOND;
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_CONTENT)
            FrameAddContentSolid(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, VARA_LOAD_SECOND_COLOR,
                                 0);
    }
};

}  // namespace

void ScnVaraLoadSecondProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CVaraLoadSecond>::Proc(hdr, in, out);
}
