// The guild window's join page: the form that founds a new guild. The name
// and the tag are bounded as the request carries them; the button is
// offered once both are given.

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/Cli/GldCliMsg.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"

namespace Ui {

namespace {

// Shows a form with a name field, a tag field and a create button, and sends the founding request
// through the guild client context. Each change in either field re-evaluates the button; a click
// copies both texts into local buffers, sends them and empties the form for another entry. The
// page stores nothing itself: the texts live in the edit controls and are read back by child code
// when needed. OnCreate therefore has to build the children before it calls EnableCreate.
constexpr float GLJ_LINE = 40, GLJ_NAME_WIDTH = 320, GLJ_TAG_WIDTH = 120, GLJ_BUTTON_WIDTH = 180;
// The same limits bound the edits and size the buffers in Create, so the two have to change
// together.
constexpr uint32_t GLJ_NAME_CHARS = GLD_MSG_CREATE_NAME_CHARS, GLJ_TAG_CHARS = GLD_MSG_CREATE_TAG_CHARS;

class CGljPage final : public CCtlController {
public:
    void OnCreate(void*) override {
        GuildCreateText(m_frameId, GLJ_CHILD_TITLE, UiText(GLJ_TEXT_TITLE).Data());
        Edit(GLJ_CHILD_NAME, GLJ_NAME_CHARS);
        Edit(GLJ_CHILD_TAG, GLJ_TAG_CHARS);
        const TArray<char16_t> label = UiText(GLJ_TEXT_CREATE);
        FrameCreate(m_frameId, 0, GLJ_CHILD_CREATE, CtlBtnNormalProc, const_cast<char16_t*>(label.Data()));
        GuildCreateText(m_frameId, GLJ_CHILD_STATUS, nullptr);
        EnableCreate();
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top down (y grows upwards): the title, the form in a row,
        // the status line at the bottom.
        const Rect2f& c = record->content;
        // y is the lower edge of the title band, and the form row sits one line below it. With
        // c.y1 at 600, y is 560, the title starts at 568 and the fields at 520.
        const float y = c.y1 - GLJ_LINE;
        Place(GLJ_CHILD_TITLE, c.x0, y + 8, c.x1 - c.x0, 24);
        Place(GLJ_CHILD_NAME, c.x0, y - GLJ_LINE, GLJ_NAME_WIDTH, 32);
        Place(GLJ_CHILD_TAG, c.x0 + GLJ_NAME_WIDTH + 8, y - GLJ_LINE, GLJ_TAG_WIDTH, 32);
        Place(GLJ_CHILD_CREATE, c.x0 + GLJ_NAME_WIDTH + GLJ_TAG_WIDTH + 16, y - GLJ_LINE, GLJ_BUTTON_WIDTH, 32);
        Place(GLJ_CHILD_STATUS, c.x0, c.y0 + 4, c.x1 - c.x0, 24);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY || !in)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if ((record->childCode == GLJ_CHILD_NAME || record->childCode == GLJ_CHILD_TAG) &&
            record->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            return EnableCreate();
        if (record->notifyId == CTL_BTN_NOTIFY_CLICKED && record->childCode == GLJ_CHILD_CREATE)
            Create();
    }

private:
    void Place(uint32_t code, float x, float y, float w, float h) { GuildPlace(FrameGetChild(m_frameId, code), x, y, w, h); }
    // The limit counts UTF-8 bytes. A text never has more UTF-16 units than UTF-8 bytes, so
    // whatever fits the limit also fits the buffers in Create.
    void Edit(uint32_t code, uint32_t chars) {
        if (const uint32_t edit = FrameCreate(m_frameId, 0, code, CtlEditBoxProc, nullptr)) {
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_RESET_ON_SET_TEXT, 0);
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, chars);
        }
    }
    // A control that does not exist counts as empty. Length is the sole test, so a text of spaces
    // counts as filled.
    bool Filled(uint32_t code) const {
        const uint32_t edit = FrameGetChild(m_frameId, code);
        return edit && CtlEditGetTextLength(edit) != 0;
    }
    void EnableCreate() {
        FrameEnable(FrameGetChild(m_frameId, GLJ_CHILD_CREATE), Filled(GLJ_CHILD_NAME) && Filled(GLJ_CHILD_TAG));
    }
    void Create() {
        GuildClient::CContext* guilds = GuildClientContext();
        // The fields are checked again here, so the request does not depend on the button's
        // enabled state.
        if (!guilds || !Filled(GLJ_CHILD_NAME) || !Filled(GLJ_CHILD_TAG))
            return;
        // One unit more than the limit leaves room for the terminator.
        char16_t name[GLJ_NAME_CHARS + 1] = {}, tag[GLJ_TAG_CHARS + 1] = {};
        CtlEditGetText(FrameGetChild(m_frameId, GLJ_CHILD_NAME), GLJ_NAME_CHARS + 1, name);
        CtlEditGetText(FrameGetChild(m_frameId, GLJ_CHILD_TAG), GLJ_TAG_CHARS + 1, tag);
        guilds->RequestCreateGuild(name, tag);
        CtlTextSetCodedText(FrameGetChild(m_frameId, GLJ_CHILD_STATUS), UiText(GLJ_TEXT_SENT).Data());
        for (uint32_t code : {GLJ_CHILD_NAME, GLJ_CHILD_TAG}) {
            CtlEditSetText(FrameGetChild(m_frameId, code), u"");
            FrameKillFocus(FrameGetChild(m_frameId, code));
        }
        // Both fields are empty now, so this disables the button whether or not setting the text
        // raised a change notification.
        EnableCreate();
    }
};

}  // namespace

void GljPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGljPage>::Proc(hdr, in, out); }

}  // namespace Ui
