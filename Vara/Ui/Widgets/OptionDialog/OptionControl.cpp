// The controls page: the actions of the input bindings in their groups,
// each with its primary and secondary bind buttons. A bind button starts
// the bindings' recorder for its action and slot; the capture band at the
// top of the page shows the captured keys and whether another action has
// them, and accepts or cancels the capture. Restore puts back every
// default bind after the player confirms.

#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"
#include "Vara/World/Input/IbContext.h"



namespace OptControl {
using namespace InputBinding;

// Fixed codes name the single controls. The three bases at the end start ranges: group headers
// from 100, action labels from 1000, bind buttons from 2000. OnNotify turns a clicked child's code
// back into a group or an action and slot, so the bases and the arithmetic there must agree.
// Labels stay below BIND_FIRST only while INPUT_ACTIONS is at most 1000.
enum Code : uint32_t {
    TITLE = 0,
    BUTTON_RESTORE = 2,
    BUTTON_RESTORE_CONFIRM = 3,
    BUTTON_RESTORE_CANCEL = 5,
    CAPTURE_TITLE = 10,
    CAPTURE_KEYS = 11,
    CAPTURE_STATUS = 12,
    CAPTURE_ACCEPT = 13,
    CAPTURE_CANCEL = 14,
    CAPTURE_UNBIND = 15,
    CAPTURE_DEFAULT = 16,
    BOX_LIGHTING = 17,
    GROUP_FIRST = 100,
    ROW_LABEL_FIRST = 1000,
    BIND_FIRST = 2000,
};
// Groups 0 to 12 are matched against the actions' categories. Number 13 is the lighting header,
// which holds no actions and is built after the loop over the groups.
constexpr uint32_t GROUPS = 13;
constexpr uint32_t GROUP_LIGHTING = 13;
constexpr uint32_t TIMER_REBUILD = 0;
constexpr uint32_t CLASH_COLOR_GROUP = 0xFFFF6060;
constexpr uint32_t CLASH_COLOR_OTHER = 0xFFFFC040;
constexpr float BIND_WIDTH = 140;

// Indexed by group number, so the order must follow the action categories; the extra last entry
// belongs to GROUP_LIGHTING.
constexpr const char16_t* GROUP_NAMES[GROUPS + 1] = {
    u"Movement", u"Camera",   u"Combat",        u"Targeting", u"Interface", u"Screenshots",   u"Spectators",
    u"Map",      u"Other",    u"Squad",         u"Staff",     u"Dev",       u"VlTest",        u"Keyboard lighting",
};

// Actions 13 and 122 never get a row, whatever their category.
bool Listed(uint32_t action) { return action != 13 && action != 122; }

// With two slots, action 5 and slot 1 give 2000 + 5 * 2 + 1 = 2011. OnNotify undoes this with a
// division and a remainder by BINDS.
uint32_t BindCode(uint32_t action, uint32_t slot) { return BIND_FIRST + action * BINDS + slot; }

// Each multi-byte UTF-8 character becomes a single question mark, not one per byte: E2 86 90 takes
// the other branch once, and its two trailing bytes are skipped.
std::u16string Wide(const std::string& utf8) {
    std::u16string wide;
    for (size_t i = 0; i < utf8.size();) {
        // The bind texts are ASCII but for a few key names; keep what is not.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            wide.push_back(c);
            ++i;
        } else {
            wide.push_back(u'?');
            ++i;
            // Continuation bytes have the form 10xxxxxx. The size test comes first, so a sequence
            // cut off at the end of the string stops there.
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return wide;
}

void SetText(uint32_t frame, const std::string& utf8) {
    TArray<char16_t> coded;
    UiLiteral(&coded, Wide(utf8).c_str());
    CtlTextSetCodedText(frame, coded.Data());
}

class COptionControlsPage final : public CCtlController, public InputBinding::IContextNotify {
public:
    void OnCreate(void*) override {
        // Registered before the first Build and removed in OnDestroy; the recorder's callbacks are
        // what rebuild the page when a capture starts or ends.
        if (InputBinding::CContext* ib = InputBindingContext())
            ib->AddNotify(this);
        Build();
    }
    void OnDestroy() override {
        if (InputBinding::CContext* ib = InputBindingContext()) {
            // Removed before the cancel below, so that an end notice from it cannot set a rebuild
            // timer on a page that is going away.
            ib->RemoveNotify(this);
            // Leaving the tab during a capture ends it.
            if (ib->GetRecording().IsActive())
                ib->RecordCancel();
        }
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        // Each axis has a floor of 100, so a page without rows still has a size: 80 by 300 becomes
        // 100 by 300.
        Coord2f size = m_rows.Measure();
        if (size.x < 100)
            size.x = 100;
        if (size.y < 100)
            size.y = 100;
        *record->nativeSize = size;
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // Must come first: the loop below reads the label positions this call sets. The bind
        // buttons are not in m_rows and get their place only here. Actions in closed groups have
        // no label and are skipped.
        m_rows.Arrange(m_frameId, record->width, record->height);
        // The bind buttons stand at the right of their rows.
        for (uint32_t action = 0; action < INPUT_ACTIONS; ++action) {
            const uint32_t label = FrameGetChild(m_frameId, ROW_LABEL_FIRST + action);
            if (!label)
                continue;
            const Rect2f rect = FrameGetRect(label);
            const float right = record->width - OPTION_PAGE_MARGIN;
            // The label is cut to end where the first button begins. With right at 500 and two
            // slots, the buttons start at 500 - 2 * 142 = 216 and 500 - 142 = 358, and the label
            // ends at 500 - 280 - 4 = 216. The 4 is the 2 of spacing for each of two buttons, so
            // this width must change along with BINDS or the spacing.
            FrameSetPosSize(label, Coord2f{rect.x0, rect.y0},
                            Coord2f{right - 2 * BIND_WIDTH - 4 - rect.x0, rect.y1 - rect.y0});
            for (uint32_t slot = 0; slot < BINDS; ++slot)
                FrameSetPosSize(FrameGetChild(m_frameId, BindCode(action, slot)),
                                Coord2f{right - (BINDS - slot) * (BIND_WIDTH + 2), rect.y0},
                                Coord2f{BIND_WIDTH, rect.y1 - rect.y0});
        }
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // The rebuild that Later asked for runs here, once the click or recorder callback behind
        // it has returned.
        if (msgId == FRAME_MSG_TIMER && static_cast<const FrameTimerRecord*>(in)->id == TIMER_REBUILD) {
            Build();
            return;
        }
        if (msgId == FRAME_MSG_NOTIFY)
            OnNotify(*static_cast<FrameNotifyRecord*>(in));
    }

    // IContextNotify
    void OnRecordStart(uint32_t, uint32_t) override { Later(); }
    void OnRecordEnd(uint32_t, uint32_t) override { Later(); }
    // Handled at once, unlike start and end: it only changes texts, a colour and the Accept
    // button's state, and destroys no frames.
    void OnRecordUpdate(uint32_t, uint32_t) override { UpdateCapture(); }

private:
    // The rows are made again in the next update: the button whose click
    // led here is still at work.
    void Later() { FrameSetTimer(m_frameId, TIMER_REBUILD, 0); }

    // Makes the whole page anew from the bindings' state. The old children go first because the
    // new ones reuse their codes, and m_rows is cleared with them so the layout does not refer to
    // destroyed rows. Without a binding context the page stays empty.
    void Build() {
        for (uint32_t code : m_made)
            FrameDestroyIfValid(FrameGetChild(m_frameId, code));
        m_made.Clear();
        m_rows.Clear();
        InputBinding::CContext* ib = InputBindingContext();
        if (!ib)
            return;
        Make(OptionCreateSubHeader(m_frameId, &m_rows, TITLE, u"Key bindings"));
        const InputBinding::CRecording& recording = ib->GetRecording();
        // A running capture takes precedence over a pending restore question; m_confirmRestore is
        // left set, so the question shows again after the capture.
        if (recording.IsActive())
            BuildCapture(*ib);
        else if (m_confirmRestore)
            BuildRestoreConfirm();
        else
            Make(OptionCreateButton(m_frameId, &m_rows, BUTTON_RESTORE, u"Restore defaults"));

        const uint32_t expanded = ib->GetExpandedGroups();
        const OptionDialogHooks& hooks = OptionDialogGetHooks();
        for (uint32_t group = 0; group < GROUPS; ++group) {
            // Group 12 is never shown. Groups 10 and 11 need player flag 3 and 2 respectively, and
            // stay hidden when no playerFlag hook is set.
            if (group == 12 || ((group == 10 || group == 11) &&
                                !(hooks.playerFlag && hooks.playerFlag(group == 10 ? 3 : 2))))
                continue;
            // One bit per group: a mask of 5 opens groups 0 and 2. A closed group keeps its header
            // but gets no rows.
            const bool open = expanded >> group & 1;
            Header(group, open);
            if (!open)
                continue;
            // The full action list is scanned for each open group, so rows within a group follow
            // the order of the action ids.
            for (uint32_t id = 0; id < INPUT_ACTIONS; ++id) {
                InputBinding::CAction* action = ib->GetAction(id);
                if (!Listed(id) || !action || action->Category() != group)
                    continue;
                Row(*action);
            }
        }
        const bool lightingOpen = expanded >> GROUP_LIGHTING & 1;
        Header(GROUP_LIGHTING, lightingOpen);
        if (lightingOpen) {
            // The keyboard-lighting library is absent on this platform.
            const uint32_t box = Make(OptionCreateCheckBox(m_frameId, &m_rows, BOX_LIGHTING, false,
                                                           u"Keyboard lighting", u"Not available on this system"));
            FrameEnable(box, false);
        }
        // The set of children has changed, so both passes are needed; the arrange pass is also
        // what places the new bind buttons.
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    // Every child Build creates must pass through here. One that does not would survive the next
    // rebuild and still hold its code when its successor is created.
    uint32_t Make(uint32_t frame) {
        m_made.Add(FrameGetChildCode(frame));
        return frame;
    }

    // A header is a plain button whose sign shows whether the group is open; its click flips the
    // group's bit in OnNotify.
    void Header(uint32_t group, bool open) {
        char16_t text[64];
        StrPrintf(text, 64, u"%s %s", open ? u"-" : u"+", GROUP_NAMES[group]);
        Make(OptionCreateButton(m_frameId, &m_rows, GROUP_FIRST + group, text));
    }

    void Row(const InputBinding::CAction& action) {
        const uint32_t id = action.Id();
        const uint32_t label = FrameCreate(m_frameId, 48, ROW_LABEL_FIRST + id, CtlTextProc, nullptr);
        CtlTextSetFont(label, 16);
        TArray<char16_t> coded;
        UiLiteral(&coded, action.Name() ? action.Name() : u"");
        CtlTextSetCodedText(label, coded.Data());
        Make(label);
        // Only the label takes a layout row. The buttons made below are set beside it by
        // OnArrange.
        m_rows.Add(OPTION_ROW_WIDE, ROW_LABEL_FIRST + id, 0);
        for (uint32_t slot = 0; slot < BINDS; ++slot) {
            TArray<char16_t> bind;
            UiLiteral(&bind, Wide(action.Bind(slot).GetText(1)).c_str());
            Make(FrameCreate(m_frameId, 0, BindCode(id, slot), CtlBtnNormalProc, bind.Data()));
        }
    }

    void BuildCapture(InputBinding::CContext& ib) {
        const InputBinding::CRecording& recording = ib.GetRecording();
        const InputBinding::CAction* action = ib.GetAction(recording.TargetAction());
        char16_t title[96];
        StrPrintf(title, 96, u"Press the keys for %s", action && action->Name() ? action->Name() : u"");
        Make(OptionCreateSubHeader(m_frameId, &m_rows, CAPTURE_TITLE, title));
        Make(OptionCreateSubHeader(m_frameId, &m_rows, CAPTURE_KEYS, nullptr));
        Make(OptionCreateSubHeader(m_frameId, &m_rows, CAPTURE_STATUS, nullptr));
        Make(OptionCreateButton(m_frameId, &m_rows, CAPTURE_ACCEPT, u"Accept"));
        Make(OptionCreateButton(m_frameId, &m_rows, CAPTURE_CANCEL, u"Cancel"));
        Make(OptionCreateButton(m_frameId, &m_rows, CAPTURE_UNBIND, u"Unbind"));
        Make(OptionCreateButton(m_frameId, &m_rows, CAPTURE_DEFAULT, u"Default"));
        // Has to come last: it fills the two lines created without text and enables or disables
        // the Accept button, so all three must exist.
        UpdateCapture();
    }

    void BuildRestoreConfirm() {
        Make(OptionCreateSubHeader(m_frameId, &m_rows, BUTTON_RESTORE_CONFIRM + 100, u"Restore every default key?"));
        Make(OptionCreateButton(m_frameId, &m_rows, BUTTON_RESTORE_CONFIRM, u"OK"));
        Make(OptionCreateButton(m_frameId, &m_rows, BUTTON_RESTORE_CANCEL, u"Cancel"));
    }

    void UpdateCapture() {
        InputBinding::CContext* ib = InputBindingContext();
        // The recorder can report keys after a capture has started but before the delayed rebuild
        // has made the band; there is nothing to fill in then.
        if (!ib || !FrameGetChild(m_frameId, CAPTURE_STATUS))
            return;
        const InputBinding::CRecording& recording = ib->GetRecording();
        SetText(FrameGetChild(m_frameId, CAPTURE_KEYS), recording.GetText());
        const uint32_t match = recording.Match();
        const uint32_t status = FrameGetChild(m_frameId, CAPTURE_STATUS);
        if (IbMatchIsConflict(match)) {
            const InputBinding::CAction* other = ib->GetAction(recording.ConflictAction());
            const uint32_t group = other ? other->Category() : 0;
            char16_t text[160];
            // The index is limited because the category comes from the action: a missing action or
            // a category of 13 or more uses entry 0.
            StrPrintf(text, 160, u"%s: already bound to %s (%s)",
                      match == MATCH_CONFLICT_GROUP ? u"Taken in this group" : u"Taken elsewhere",
                      other && other->Name() ? other->Name() : u"", GROUP_NAMES[group < GROUPS ? group : 0]);
            TArray<char16_t> coded;
            UiLiteral(&coded, text);
            CtlTextSetCodedText(status, coded.Data());
            CtlTextSetColor(status, match == MATCH_CONFLICT_GROUP ? CLASH_COLOR_GROUP : CLASH_COLOR_OTHER);
        } else {
            TArray<char16_t> coded;
            UiLiteral(&coded, match == MATCH_UNUSED  ? u"That key cannot be bound."
                                  : match == MATCH_FREE  ? u"Free: Accept binds it."
                                                         : u"Press a key.");
            CtlTextSetCodedText(status, coded.Data());
            // The status frame is kept between updates, so the colour of an earlier clash has to
            // be reset.
            CtlTextSetColor(status, 0xFFFFFFFF);
        }
        FrameEnable(FrameGetChild(m_frameId, CAPTURE_ACCEPT), IbMatchIsAcceptable(match));
    }

    void OnNotify(FrameNotifyRecord& record) {
        if (record.notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        InputBinding::CContext* ib = InputBindingContext();
        if (!ib)
            return;
        const uint32_t code = record.childCode;
        // Set before the code is examined, so every click that gets this far counts as handled,
        // even one that does nothing.
        record.handled = 1;
        if (code >= BIND_FIRST && code < BIND_FIRST + INPUT_ACTIONS * BINDS) {
            // Code 2011 with two slots: 11 / 2 gives action 5, 11 % 2 gives slot 1. A bind button
            // clicked during a capture is ignored, and the capture keeps its target.
            const uint32_t action = (code - BIND_FIRST) / BINDS, slot = (code - BIND_FIRST) % BINDS;
            if (!ib->GetRecording().IsActive())
                ib->RecordBegin(action, slot);
            return;
        }
        // The upper bound is inclusive because the lighting header has code 113. The exclusive or
        // flips one bit: code 102 turns a mask of 5 into 1, closing group 2.
        if (code >= GROUP_FIRST && code <= GROUP_FIRST + GROUP_LIGHTING) {
            ib->SetExpandedGroups(ib->GetExpandedGroups() ^ (1u << (code - GROUP_FIRST)));
            Later();
            return;
        }
        switch (code) {
        case CAPTURE_ACCEPT: {
            InputBinding::CRecording& recording = ib->GetRecording();
            // Target and text are copied before RecordAccept, since the recording is held by
            // reference and the report below needs the values from before the accept.
            const uint32_t action = recording.TargetAction(), slot = recording.TargetSlot();
            const std::string text = recording.GetText();
            // The band stays up until the delayed rebuild, so the button is disabled first to keep
            // a second click from accepting again. Cancel does the same.
            FrameEnable(FrameGetChild(m_frameId, CAPTURE_ACCEPT), false);
            ib->RecordAccept();
            const InputBinding::CAction* bound = ib->GetAction(action);
            if (bound && bound->Name()) {
                char name[64];
                StrConvertWideToUtf8(name, bound->Name(), sizeof name);
                OptionReport("controls: %s slot %u bound to %s", name, slot, text.c_str());
            }
            return;
        }
        case CAPTURE_CANCEL:
            FrameEnable(FrameGetChild(m_frameId, CAPTURE_CANCEL), false);
            ib->RecordCancel();
            return;
        case CAPTURE_UNBIND:
            // This changes the recording only, as does Default below; the handler leaves the
            // capture open, and Accept is still the step that applies the result.
            ib->GetRecording().SetUnbound();
            UpdateCapture();
            return;
        case CAPTURE_DEFAULT:
            ib->GetRecording().SetDefault();
            UpdateCapture();
            return;
        case BUTTON_RESTORE:
            m_confirmRestore = true;
            Later();
            return;
        case BUTTON_RESTORE_CONFIRM:
            // Cleared so that the rebuild shows the Restore button again; the same rebuild renews
            // the bind texts after the reset.
            m_confirmRestore = false;
            ib->ResetAllBinds();
            OptionReport("controls: every default bind restored");
            Later();
            return;
        case BUTTON_RESTORE_CANCEL:
            m_confirmRestore = false;
            Later();
            return;
        default: return;
        }
    }

    COptionRows m_rows;
    // Child codes, not frame ids, of what the last Build made; Build looks each one up again to
    // destroy it.
    TArray<uint32_t> m_made;
    // Set between the click on Restore and its answer. It only chooses what Build shows; the binds
    // are reset by the confirming click alone.
    bool m_confirmRestore = false;
};

}  // namespace OptControl

void OptionControlsPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<OptControl::COptionControlsPage>::Proc(hdr, in, out);
}
