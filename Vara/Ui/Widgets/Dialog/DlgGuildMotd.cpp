// The guild message of the day editor.

#include "Vara/Ui/Widgets/Dialog/DlgGuildMotd.h"

#include <algorithm>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"

namespace DlgGuildMotdFile {

// Edits a guild's message of the day in a text box with a save button under it. OnCreate remembers
// which guild is meant, fills the box with its current message if the player may set it, and then
// makes the button. Changes in the box run EnableSave, and a click runs Save, which sends the text
// and closes the dialog. Guild() looks the guild up afresh for each use, so no guild pointer is
// held between messages.
constexpr uint32_t EDIT_STYLES = 0xE030, BUTTON_STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr Coord2f EDIT_SIZE{400, 300};
constexpr float GAP = 5;
// Top, centred across; the box also takes its height off the rest.
constexpr uint32_t EDIT_PLACEMENT = 0x112, BUTTON_PLACEMENT = 0x12;

class CGuildMotd final : public CCtlController {
public:
    void OnCreate(void* param) override {
        // The guild is kept by its id: it may leave the guild context
        // while the dialog is up.
        if (const auto* guild = static_cast<const GuildClient::CGuild*>(param)) {
            m_guildId = guild->GetGroupId();
            // A separate flag tells a named guild that has since gone from no guild being named at
            // all.
            m_named = true;
        }
        if (const uint32_t edit = FrameCreate(m_frameId, EDIT_STYLES, DLG_GUILD_MOTD_CHILD_EDIT, CtlEditBoxProc, nullptr)) {
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_RESET_ON_SET_TEXT, 0);
            TextSetBufferStr(&m_hint, DLG_GUILD_MOTD_TEXT_HINT);
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(m_hint.Data()));
            CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_UTF8_BYTES, DLG_GUILD_MOTD_BYTES);
            // The message is preset only when the player may set it and there is one; otherwise
            // the box starts with just the hint.
            if (const GuildClient::CGuild* guild = Guild(); guild && guild->CanSetMotd() && guild->GetMotd())
                CtlEditSetText(edit, guild->GetMotd());
            FrameSetFocus(edit);
        }
        TArray<char16_t> save;
        TextSetBufferStr(&save, DLG_GUILD_MOTD_TEXT_SAVE);
        if (const uint32_t button = FrameCreate(m_frameId, BUTTON_STYLES, DLG_GUILD_MOTD_CHILD_SAVE, CtlBtnNormalProc, save.Data())) {
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
            FrameEnable(button, false);
            // The preset text went in before the button existed, so its state has to be worked out
            // here from the box.
            EnableSave();
        }
    }

    // The box at its fixed size, centred at the top; the button centred
    // 5 below it at its own size. A button wider than the box widens the
    // editor, not the box.
    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f r = record->content;
        if (const uint32_t edit = Edit()) {
            FrameMarginsParams params{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED,
                                      EDIT_SIZE.x, EDIT_SIZE.y};
            FrameSetMargins(edit, EDIT_PLACEMENT, &r, &params);
        } else {
            // Without a box its height is still taken off, so the button keeps its usual place.
            r.y1 -= EDIT_SIZE.y;
        }
        FrameMarginsInset(FRAME_MARGINS_PLACE_TOP, &r, GAP);
        if (const uint32_t save = FrameGetChild(m_frameId, DLG_GUILD_MOTD_CHILD_SAVE))
            FrameSetMargins(save, BUTTON_PLACEMENT, &r, nullptr);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        const uint32_t save = FrameGetChild(m_frameId, DLG_GUILD_MOTD_CHILD_SAVE);
        // The width is the larger of button and box, the height their sum plus the gap: a button
        // of 120 by 30 gives 400 by 335, and one 450 wide gives a width of 450.
        const Coord2f button = save ? FrameGetNativeSize(save) : Coord2f{0, 0};
        *record->nativeSize = Coord2f{std::max(button.x, EDIT_SIZE.x), EDIT_SIZE.y + button.y + GAP};
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->childCode == DLG_GUILD_MOTD_CHILD_EDIT && record->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            EnableSave();
        else if (record->childCode == DLG_GUILD_MOTD_CHILD_SAVE && record->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Save();
    }

private:
    // The panel's guild, else the one the player represents.
    GuildClient::CGuild* Guild() const {
        const GuildClient::CContext* guilds = GuildClientContext();
        if (!guilds)
            return nullptr;
        // A named guild that is no longer found gives null and not the player's own guild, so the
        // message cannot go to the wrong one.
        return m_named ? guilds->FindGuild(m_guildId) : guilds->GetLocalCheckedGuild();
    }
    uint32_t Edit() const { return FrameGetChild(m_frameId, DLG_GUILD_MOTD_CHILD_EDIT); }
    void EnableSave() {
        // The button is usable only while the box holds at least one character; spaces count.
        if (const uint32_t save = FrameGetChild(m_frameId, DLG_GUILD_MOTD_CHILD_SAVE))
            FrameEnable(save, Edit() && CtlEditGetTextLength(Edit()) != 0);
    }
    void Save() {
        const uint32_t edit = Edit();
        if (!edit)
            return;
        // The box is limited to 1000 UTF-8 bytes, and each UTF-16 unit takes at least one of them.
        // So 1000 plain letters are the longest case, and the extra element holds the terminator.
        char16_t text[DLG_GUILD_MOTD_BYTES + 1] = {};
        CtlEditGetText(edit, DLG_GUILD_MOTD_BYTES + 1, text);
        FrameKillFocus(edit);
        // A message the guild could not send stays in the box.
        if (GuildClient::CGuild* guild = Guild(); guild && guild->CanSetMotd() && !guild->SetMotd(text))
            return;
        // Reached after a successful send, but also when there is no guild or the player may not
        // set its message; in those cases nothing was sent.
        CtlEditSetText(edit, u"");
        FrameClose(m_frameId);
    }

    Guid m_guildId{};
    bool m_named = false;
    // Kept as a member because the box is handed a bare pointer to its characters, which stays
    // good for as long as the controller lives.
    TArray<char16_t> m_hint;
};

}  // namespace DlgGuildMotdFile

void DlgGuildMotdProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgGuildMotdFile::CGuildMotd>::Proc(hdr, in, out);
}
