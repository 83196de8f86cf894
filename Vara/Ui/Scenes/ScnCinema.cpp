// The cinema loading scenes: a frame with its widget layout and nothing
// else, which answers its scene kind to the root frame.

#include "Vara/Ui/Scenes/ScnCinema.h"

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/UiRoot.h"

namespace {

template <uint32_t KIND>
class CSimpleLayoutFrame : public CCtlController {
public:
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = KIND;
    }
};

}  // namespace

void ScnCinemaLoadProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSimpleLayoutFrame<UI_SCENE_CINEMA_LOAD>>::Proc(hdr, in, out);
}

void ScnCinemaCharCreateLoadProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSimpleLayoutFrame<UI_SCENE_CINEMA_CHAR_CREATE_LOAD>>::Proc(hdr, in, out);
}
