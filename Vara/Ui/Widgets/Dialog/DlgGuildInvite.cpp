// The guild invitation notice and the invitations waiting behind it.

#include "Vara/Ui/Widgets/Dialog/DlgGuildInvite.h"

#include <cstring>
#include <utility>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Guild/GldNotify.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"

namespace DlgGuildInviteFile {

// Shows one guild invitation at a time and queues the others by guild id. An invitation enters
// through DlgGuildInviteOffer, which opens the notice, queues the id or drops a repeat.
// CGuildInvite listens to its guild while it is up, and its Dismiss destroys the dialog before it
// calls ShowNext for the head of the queue. The statics s_showing, s_shown and s_waiting tie the
// offers to the notice, and DlgGuildInviteStartUp must find a guild context before invitations
// reach them.
constexpr uint32_t STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr uint32_t DOWN_CENTRED = 0x112, ALONG = 0x86, TOP = 0x10, LEFT = 0x4;
constexpr float GAP = 3;

// The guild shown now and the ones waiting, by id.
Guid s_shown{};
// s_shown keeps its last id after the notice closes, so it means something only while this is
// true.
bool s_showing = false;
// Ids and not pointers, because a guild may leave the context while its invitation waits.
TArray<Guid> s_waiting;

bool Same(const Guid& a, const Guid& b) { return !std::memcmp(&a, &b, sizeof a); }

bool Waiting(const Guid& id) {
    for (const Guid& waiting : s_waiting)
        if (Same(waiting, id))
            return true;
    return false;
}

// The first waiting guild the context still knows is shown; one the
// dialog manager cannot show yet keeps its place.
void ShowNext() {
    const GuildClient::CContext* guilds = GuildClientContext();
    while (s_waiting.Count()) {
        // Guilds that are gone are dropped until one is found, so the loop either opens a single
        // notice, leaves the head in place or empties the queue.
        GuildClient::CGuild* guild = guilds ? guilds->FindGuild(s_waiting[0]) : nullptr;
        if (!guild) {
            s_waiting.RemoveAt(0);
            continue;
        }
        // The id is removed only after Open succeeds, so a refused invitation stays at the front
        // and keeps its turn.
        if (Ui::DialogManagerGet()->Open(DLG_GUILD_INVITE_SLOT, ScnDialogArgs{.record = guild}))
            s_waiting.RemoveAt(0);
        return;
    }
}

class CGuildInvite final : public CCtlController, private GuildClient::IGuildNotify {
public:
    void OnCreate(void* param) override {
        m_guild = static_cast<GuildClient::CGuild*>(param);
        ASSERTMSG(m_guild, "m_guild");
        if (!m_guild)
            return;
        // The guild now holds a pointer to this controller; Forget must take it back before the
        // controller goes.
        m_guild->AddNotify(this);
        s_shown = m_guild->GetGroupId();
        s_showing = true;
        if (const uint32_t text = FrameCreate(m_frameId, STYLES, DLG_GUILD_INVITE_CHILD_TEXT, CtlDialogTextProc, nullptr))
            FrameSetMouseInput(text, 0);
        // Fills the text child made just above, so it has to come after that FrameCreate.
        Refresh();
        for (const auto& [code, textId] : {std::pair{DLG_GUILD_INVITE_CHILD_DISMISS, DLG_GUILD_INVITE_TEXT_DISMISS},
                                           std::pair{DLG_GUILD_INVITE_CHILD_OPEN, DLG_GUILD_INVITE_TEXT_OPEN}}) {
            TArray<char16_t> label;
            TextSetBufferStr(&label, textId);
            if (const uint32_t button = FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, label.Data()))
                FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
        }
    }
    void OnDestroy() override {
        Forget();
        s_showing = false;
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(0);
        layout->AddFrame(DLG_GUILD_INVITE_CHILD_TEXT, DOWN_CENTRED);
        layout->AddSpace(GAP, TOP);
        layout->BeginRow(DOWN_CENTRED);
        // The button that opens the panel stands first in the row, though it is created second;
        // the layout sets the order.
        layout->AddFrame(DLG_GUILD_INVITE_CHILD_OPEN, ALONG);
        layout->AddSpace(GAP, LEFT);
        layout->AddFrame(DLG_GUILD_INVITE_CHILD_DISMISS, ALONG);
        layout->End();
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        // The panel is asked for before Dismiss, because destroying the notice runs OnDestroy,
        // which clears m_guild.
        if (record->childCode == DLG_GUILD_INVITE_CHILD_OPEN && m_guild)
            Ui::DialogManagerGet()->Open(DLG_GUILD_INVITE_GUILD_PANEL_SLOT, ScnDialogArgs{.record = m_guild});
        if (record->childCode == DLG_GUILD_INVITE_CHILD_OPEN || record->childCode == DLG_GUILD_INVITE_CHILD_DISMISS)
            Dismiss();
    }

private:
    void OnNameChanged(GuildClient::CGuild* guild) override {
        if (guild == m_guild)
            Refresh();
    }
    void OnTagChanged(GuildClient::CGuild* guild) override {
        if (guild == m_guild)
            Refresh();
    }
    void OnGuildDestroying(GuildClient::CGuild* guild) override {
        if (guild != m_guild)
            return;
        // Letting go of the guild first means OnDestroy finds m_guild null and does not touch a
        // guild that is being destroyed.
        Forget();
        Dismiss();
    }

    void Refresh() {
        const uint32_t text = FrameGetChild(m_frameId, DLG_GUILD_INVITE_CHILD_TEXT);
        if (!text || !m_guild)
            return;
        // The name and tag buffers stay in scope until the text is composed, since a TextCoded
        // refers to characters held elsewhere.
        TArray<char16_t> name, tag, coded;
        const TextCoded nameText = m_guild->GetNameText(&name);
        const TextCoded tagText = m_guild->GetTagText(&tag);
        TextSetBufferStrWithParams(&coded, DLG_GUILD_INVITE_TEXT,
                                   {TextParam::Coded(13, nameText), TextParam::Coded(14, tagText)});
        CtlTextSetCodedText(text, coded.Data());
        // A new name or tag can change the size of the text, so the notice is measured again.
        FrameInvalidateMeasure(m_frameId);
    }
    // May be called twice, as when the guild is destroyed: the second call finds null and does
    // nothing.
    void Forget() {
        if (m_guild)
            m_guild->RemoveNotify(this);
        m_guild = nullptr;
    }
    // The notice's dialog goes at once, and the next invitation comes up.
    void Dismiss() {
        // The order matters. The old notice's OnDestroy clears s_showing, so it has to finish
        // before ShowNext can open a notice that sets it again. Once the frame is destroyed no
        // member may be used; ShowNext is a free function working on the statics.
        s_showing = false;
        FrameDestroy(FrameGetParent(m_frameId));
        ShowNext();
    }

    GuildClient::CGuild* m_guild = nullptr;
};

// The guild context's invitations reach the notice.
class CInvitations final : public GuildClient::IContextNotify {
public:
    void OnGuildInvited(GuildClient::CGuild* guild) override { DlgGuildInviteOffer(guild); }
};
// Static, so the pointer given to the guild context stays good between start up and shut down.
CInvitations s_invitations;
bool s_listening = false;

}  // namespace DlgGuildInviteFile

void DlgGuildInviteProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgGuildInviteFile::CGuildInvite>::Proc(hdr, in, out);
}

void DlgGuildInviteOffer(GuildClient::CGuild* guild) {
    if (!guild)
        return;
    const Guid id = guild->GetGroupId();
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    // Both have to hold: the flag alone does not prove that the dialog manager still has the
    // dialog open.
    const bool shown = DlgGuildInviteFile::s_showing && dialogs->IsDialogOpen(DLG_GUILD_INVITE_DIALOG);
    if (shown && DlgGuildInviteFile::Same(DlgGuildInviteFile::s_shown, id))
        return;
    // With A on screen, an offer of B is queued, a second offer of B changes nothing, and an offer
    // of A has already returned above.
    if (shown || DlgGuildInviteFile::Waiting(id)) {
        if (!DlgGuildInviteFile::Waiting(id)) {
            LogPrintfA(LOG_DEBUG, "guild invitation: another notice is up, this one waits (%u waiting)",
                       DlgGuildInviteFile::s_waiting.Count() + 1);
            DlgGuildInviteFile::s_waiting.Add(id);
        }
        return;
    }
    if (!dialogs->Open(DLG_GUILD_INVITE_SLOT, ScnDialogArgs{.record = guild})) {
        LogPrintfA(LOG_DEBUG, "guild invitation: no notice can show yet, it waits for play");
        DlgGuildInviteFile::s_waiting.Add(id);
    }
}

void DlgGuildInviteShowWaiting() {
    // While a notice is up nothing is done, because its own Dismiss brings up the next one.
    if (!DlgGuildInviteFile::s_showing)
        DlgGuildInviteFile::ShowNext();
}

uint32_t DlgGuildInviteWaiting() { return DlgGuildInviteFile::s_waiting.Count(); }

void DlgGuildInviteStartUp() {
    GuildClient::CContext* guilds = GuildClientContext();
    // The flag keeps the listener from being added twice. Without a guild context the flag stays
    // false, so a later call can still register.
    if (!guilds || DlgGuildInviteFile::s_listening)
        return;
    guilds->AddNotify(&DlgGuildInviteFile::s_invitations);
    DlgGuildInviteFile::s_listening = true;
}

void DlgGuildInviteShutDown() {
    // The guild context may already be gone; the flag and the queue are reset either way, so a
    // later start up begins empty.
    if (DlgGuildInviteFile::s_listening)
        if (GuildClient::CContext* guilds = GuildClientContext())
            guilds->RemoveNotify(&DlgGuildInviteFile::s_invitations);
    DlgGuildInviteFile::s_listening = false;
    DlgGuildInviteFile::s_waiting.Clear();
}
