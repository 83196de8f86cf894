// The editor scene of a client without the editor.

#include "Vara/Ui/Scenes/ScnEditor.h"

#include "Core/Platform/Common/Log.h"
#include "Vara/Ui/UiRoot.h"

// Logs an error when the frame is created and then still passes that message to the default proc;
// only the view query is answered here and returns early.
void ScnEditorProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Editor frame cannot be created outside of VlTest");
        break;
    case UI_SCENE_MSG_GET_VIEW:
        *static_cast<uint32_t*>(out) = UI_SCENE_EDITOR;
        return;
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}
