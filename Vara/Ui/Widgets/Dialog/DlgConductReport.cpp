// The conduct report.

#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/UiConst.h"

// Lets the player choose a reason and report one target: a user, a parcel, a chat channel or a
// server. The kind of target, fixed on create from the record, filters this table's rows into the
// drop list, decides which id member is filled and picks the send function. Choosing a reason sets
// m_row and enables the send button; sending works once, writes a chat line and closes the dialog.
// For a user the dialog also listens to the portal context, so that a name arriving late is still
// shown. The sinks can stand in for the requests, the chat line and the user name lookup.
const DlgConductReason DLG_CONDUCT_REASONS[DLG_CONDUCT_REPORT_REASONS_COUNT] = {
    {0, 348551, 274808, 0x0E}, {1, 348552, 274804, 0x1E},  {2, 348553, 274805, 0x1E},  {3, 348554, 274806, 0x0E},
    {4, 348555, 274807, 0x1E}, {5, 38317, 274811, 0x1E},   {6, 248461, 274822, 0x01},  {8, 280519, 280518, 0x01},
    {7, 271061, 274812, 0x1C}, {9, 704750, 703560, 0x08},  {10, 705837, 704255, 0x08},
};

namespace DlgConductReportFile {

constexpr uint32_t STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
// Both the drop list and the send button are answered on this one notification; OnFrameMsg tells
// them apart by child code.
constexpr uint32_t NOTIFY_CHOSEN = 3;
constexpr uint32_t CHAT_CHANNEL = 14, CHAT_DISPLAY = 9;
constexpr uint32_t DOWN = 0x112, DOWN_LEFT = 0x114, DOWN_RIGHT = 0x118, TOP = 0x10;
constexpr float WIDTH = 550, EXPLANATION_HEIGHT = 90, BUTTON_WIDTH = 100, BUTTON_HEIGHT = 26;
constexpr float LIST_WIDTH = 300;

// Shared by all the reports. Each sink is tested by itself, so a caller may set some and leave the
// rest on the real path.
DlgConductReportSinks s_sinks;

// Null while there is no character context; the send functions test for it and then return false.
CharClient::CPlayer* Player() {
    const CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledPlayer() : nullptr;
}

bool SendUser(uint8_t reason, const Guid& id) {
    if (s_sinks.user)
        return s_sinks.user(reason, id);
    CharClient::CPlayer* player = Player();
    return player && player->SendToUser(reason, id);
}
bool SendParcel(uint8_t reason, uint32_t id) {
    if (s_sinks.parcel)
        return s_sinks.parcel(reason, id);
    CharClient::CPlayer* player = Player();
    return player && player->SendToParcel(reason, id);
}
// The name must end in a zero byte, since the loop below runs until it meets one.
bool SendChannel(uint8_t reason, const char* name) {
    if (s_sinks.channel)
        return s_sinks.channel(reason, name);
    CharClient::CPlayer* player = Player();
    if (!player)
        return false;
    TArray<char16_t> wide;
    // The step through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9 where char is signed.
    for (const char* c = name; *c; ++c)
        wide.Add(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    wide.Add(u'\0');
    return player->SendToChannel(reason, wide.Data(), nullptr, nullptr, nullptr, 0);
}
bool SendServer(uint8_t reason, const Guid& id) {
    if (s_sinks.server)
        return s_sinks.server(reason, id);
    // The client keeps no custom server list: the server is unknown here.
    (void)reason, (void)id;
    return DATA_CHECK_OK(false, "conduct report: the reported server is not known");
}
// Without a sink and without a chat context the line is dropped.
void ChatLine(const char16_t* coded) {
    if (s_sinks.chatLine) {
        s_sinks.chatLine(coded);
        return;
    }
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->AddMessage(CHAT_CHANNEL, CHAT_DISPLAY, TextCoded{coded}, nullptr, Guid{}, -1, 0);
}
// Null when the portal or the user is not known yet; RefreshTarget then shows an empty name, and
// the portal's notifications lead to another try.
const char16_t* UserName(const Guid& id, PortalClient::CContext* portal) {
    if (s_sinks.userName)
        return s_sinks.userName(id);
    const PortalClient::CUser* user = portal ? portal->FindUser(id) : nullptr;
    return user ? user->GetName() : nullptr;
}

class CConductReport final : public CCtlController, private PortalClient::IContextNotify {
public:
    // Forget may run twice, here and from OnDestroy. It clears m_portal, so the second call does
    // nothing.
    ~CConductReport() override { Forget(); }

    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "msg.createParam");
        const auto* record = static_cast<const ScnConductReport*>(createParam);
        m_target = record ? DlgConductReportTargetOf(record->kind) : 0;
        // A null record and an unknown kind both end here as target 0. The return has to follow
        // the destroy at once, before any child is made on the dying frame.
        if (!m_target) {
            (void)DATA_CHECK_OK(false, "conduct report: no target");
            FrameDestroy(m_frameId);
            return;
        }
        // Only the member that belongs to the target is filled and the others keep their zero
        // values. Users and servers share the default case, as both are named by a guid.
        switch (m_target) {
        case DLG_CONDUCT_TARGET_CHANNEL:
            // The record's name may fill all its bytes: always terminated.
            std::memcpy(m_channel, record->channel, sizeof m_channel);
            m_channel[sizeof m_channel - 1] = '\0';
            break;
        case DLG_CONDUCT_TARGET_PARCEL: m_parcel = record->number; break;
        default: std::memcpy(&m_id, record->guid, sizeof m_id); break;
        }

        const uint32_t target = FrameCreate(m_frameId, STYLES, DLG_CONDUCT_REPORT_TARGET, CtlTextProc, nullptr);
        if (target) {
            FrameSetMouseInput(target, 0);
            CtlTextSetCodedText(target, UiLiteral(u". . .").Data());
        }
        if (const uint32_t list = FrameCreate(m_frameId, STYLES, DLG_CONDUCT_REPORT_REASONS, CtlDropListStdProc, nullptr)) {
            for (uint32_t row = 0; row < DLG_CONDUCT_REPORT_REASONS_COUNT; ++row) {
                // The mask has a bit for each kind of target the reason suits. A mask of 0x0E
                // keeps the row for target bit 0x02 (0x0E & 0x02 is not 0) and skips it for 0x01.
                if (!(DLG_CONDUCT_REASONS[row].targetMask & m_target))
                    continue;
                const TArray<char16_t> label = UiText(DLG_CONDUCT_REASONS[row].label);
                // The value is the table index plus one, not the position in the list, so skipped
                // rows do not shift it. The row at index 8 has value 9 however many rows above it
                // were left out.
                CtlDropListAddText(list, static_cast<int32_t>(row + 1), TextCoded{label.Data()});
            }
        }
        if (const uint32_t explanation =
                FrameCreate(m_frameId, STYLES, DLG_CONDUCT_REPORT_EXPLANATION, CtlTextProc, nullptr))
            FrameSetMouseInput(explanation, 0);
        if (const uint32_t warning = FrameCreate(m_frameId, STYLES, DLG_CONDUCT_REPORT_WARNING, CtlTextProc, nullptr)) {
            FrameSetMouseInput(warning, 0);
            CtlTextSetCodedText(warning, UiText(DLG_CONDUCT_REPORT_TEXT_WARNING).Data());
            CtlTextSetColor(warning, DLG_CONDUCT_REPORT_WARNING_COLOR);
        }
        // The array is held in a local because the button gets a bare pointer to its text, which
        // must stay alive through the create call.
        const TArray<char16_t> send = UiText(DLG_CONDUCT_REPORT_TEXT_SEND);
        if (const uint32_t button =
                FrameCreate(m_frameId, STYLES, DLG_CONDUCT_REPORT_SEND, CtlBtnNormalProc, const_cast<char16_t*>(send.Data()))) {
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
            // Stays disabled until Chosen finds a valid row.
            FrameEnable(button, false);
        }
        // Only a user's name can arrive later through the portal, so other targets do not
        // register. This comes before RefreshTarget, which looks the name up through m_portal.
        if (m_target == DLG_CONDUCT_TARGET_USER) {
            m_portal = PortalClientContextGet();
            if (m_portal)
                m_portal->RegisterContextNotify(this);
        }
        RefreshTarget();
        BuildLayout(&m_layout);
    }
    void OnDestroy() override { Forget(); }

    // Clears first, so it can be run again on the same layout. The frames are added from top to
    // bottom.
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->Clear();
        layout->BeginColumn(0);
        layout->AddFrameSized(DLG_CONDUCT_REPORT_TARGET, DOWN_LEFT, Coord2f{WIDTH, 0}, CTL_DIMS_MAX);
        layout->AddSpace(5, TOP);
        layout->AddFrameSized(DLG_CONDUCT_REPORT_REASONS, DOWN_LEFT, Coord2f{LIST_WIDTH, 0}, CTL_DIMS_FIXED);
        layout->AddSpace(5, TOP);
        // A fixed height, so that a long or short explanation does not move the warning and the
        // button below it.
        layout->AddFrameSized(DLG_CONDUCT_REPORT_EXPLANATION, DOWN_LEFT, Coord2f{WIDTH, EXPLANATION_HEIGHT},
                              CTL_DIMS_FIXED);
        layout->AddFrameSized(DLG_CONDUCT_REPORT_WARNING, DOWN, Coord2f{WIDTH, 0}, CTL_DIMS_MAX);
        layout->AddSpace(5, TOP);
        layout->AddFrameSized(DLG_CONDUCT_REPORT_SEND, DOWN_RIGHT, Coord2f{BUTTON_WIDTH, BUTTON_HEIGHT}, CTL_DIMS_FIXED);
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != NOTIFY_CHOSEN)
            return;
        if (record->childCode == DLG_CONDUCT_REPORT_REASONS)
            Chosen();
        else if (record->childCode == DLG_CONDUCT_REPORT_SEND)
            Send();
    }

private:
    // The portal holds a bare pointer to this object while it is registered, so this must run
    // before the object goes away.
    void Forget() {
        if (m_portal)
            m_portal->UnregisterContextNotify(this);
        m_portal = nullptr;
    }
    // Sets the target line anew from what is known now. A user's name comes from the sink or the
    // portal, a parcel's sender from the mailbox; for the other targets, or when nothing is found,
    // the name is empty.
    void RefreshTarget() {
        const char16_t* name = m_target == DLG_CONDUCT_TARGET_USER ? UserName(m_id, m_portal) : nullptr;
        if (m_target == DLG_CONDUCT_TARGET_PARCEL)
            if (const MailClient::CParcel* parcel = HeldParcel())
                name = parcel->GetSenderRaw();
        // The raw name is wrapped as a literal before it goes into the coded line, and that array
        // has to live until the line is formatted.
        TArray<char16_t> literal = UiLiteral(name ? name : u""), line;
        TextSetBufferStrWithParams(&line, DLG_CONDUCT_REPORT_TEXT_TARGET,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{literal.Data()})});
        if (const uint32_t target = FrameGetChild(m_frameId, DLG_CONDUCT_REPORT_TARGET))
            CtlTextSetCodedText(target, line.Data());
    }
    void Chosen() {
        const uint32_t list = FrameGetChild(m_frameId, DLG_CONDUCT_REPORT_REASONS);
        int32_t value = -1;
        // Undoes the plus one from OnCreate and keeps m_row a valid table index or -1. Value 11
        // gives row 10, the last; 0, 12 or no selection give -1.
        m_row = list && CtlDropListGetSelection(list, &value) && value >= 1 &&
                        value <= static_cast<int32_t>(DLG_CONDUCT_REPORT_REASONS_COUNT)
                    ? value - 1
                    : -1;
        if (const uint32_t explanation = FrameGetChild(m_frameId, DLG_CONDUCT_REPORT_EXPLANATION)) {
            if (m_row >= 0)
                CtlTextSetCodedText(explanation, UiText(DLG_CONDUCT_REASONS[m_row].explanation).Data());
            else
                CtlTextSetCodedText(explanation, UiLiteral(u"").Data());
        }
        // Follows m_row both ways, so losing the selection disables the button again.
        if (const uint32_t button = FrameGetChild(m_frameId, DLG_CONDUCT_REPORT_SEND))
            FrameEnable(button, m_row >= 0);
        FrameInvalidateArrange(m_frameId);
    }
    void Send() {
        // m_sent is set before anything is sent and is not cleared again, so a second click
        // arriving meanwhile sends nothing.
        if (m_row < 0 || m_sent)
            return;
        m_sent = true;
        // The row index is not the reason id: the row at index 7 carries reason 8 and the row at
        // index 8 carries reason 7.
        const auto reason = static_cast<uint8_t>(DLG_CONDUCT_REASONS[m_row].reasonId);
        switch (m_target) {
        case DLG_CONDUCT_TARGET_SERVER:
            // An all-zero guid names nobody, so no request is made for it. The parcel number and
            // the channel name are tested for empty in the same way.
            if (!GuidIsZero(m_id))
                (void)SendServer(reason, m_id);
            break;
        case DLG_CONDUCT_TARGET_PARCEL:
            // The parcel is looked up only after the request, and when it is found Delete is
            // called on it.
            if (m_parcel) {
                (void)SendParcel(reason, m_parcel);
                // A letter the mailbox still holds is marked as reported;
                // one already gone is reported all the same.
                if (MailClient::CParcel* parcel = HeldParcel())
                    parcel->Delete();
            }
            break;
        case DLG_CONDUCT_TARGET_USER:
            // The player's own account is refused by the request itself.
            if (!GuidIsZero(m_id))
                (void)SendUser(reason, m_id);
            break;
        case DLG_CONDUCT_TARGET_CHANNEL:
            if (m_channel[0])
                (void)SendChannel(reason, m_channel);
            break;
        default: break;
        }
        ChatLine(UiText(DLG_CONDUCT_REPORT_TEXT_SENT).Data());
        if (const uint32_t button = FrameGetChild(m_frameId, DLG_CONDUCT_REPORT_SEND))
            FrameEnable(button, false);
        // Closing comes last, after the chat line and the button, because the children and this
        // object may not outlast it.
        FrameClose(m_frameId);
    }

    // Looks the parcel up on every call and keeps no pointer, since the mailbox may drop it while
    // the dialog is open. Null for other targets, whose m_parcel is 0.
    MailClient::CParcel* HeldParcel() const {
        const MailClient::CContext* mail = m_parcel ? MailClientContext() : nullptr;
        return mail ? mail->FindParcel(m_parcel) : nullptr;
    }

    void OnUserUpdateEnd(uint32_t, PortalClient::CUser* user) override { UserKnown(user); }
    void OnUserCreated(PortalClient::CUser* user) override { UserKnown(user); }
    void OnUserNameChanged(PortalClient::CUser* user) override { UserKnown(user); }
    // The portal reports on all its users, so the guid is compared before the line is refreshed. A
    // frame already being destroyed is left alone, as its children may be gone.
    void UserKnown(PortalClient::CUser* user) {
        if (user && m_target == DLG_CONDUCT_TARGET_USER && GuidEqual(user->GetUserId(), m_id) &&
            !FrameIsDestroying(m_frameId))
            RefreshTarget();
    }

    // Borrowed, not owned. Non-null means that this dialog is registered with it.
    PortalClient::CContext* m_portal = nullptr;
    uint32_t m_target = 0;
    // Index into DLG_CONDUCT_REASONS, or -1 while no reason is chosen.
    int32_t m_row = -1;
    bool m_sent = false;
    Guid m_id{};
    uint32_t m_parcel = 0;
    // Sized from the record's own field, so the copy in OnCreate fits exactly; its last byte is
    // then overwritten with the terminator.
    char m_channel[sizeof(ScnConductReport::channel)] = {};
};

}  // namespace DlgConductReportFile

// Copies the whole set, replacing every earlier sink; dialogs already open use the new ones from
// their next call.
void DlgConductReportSetSinks(const DlgConductReportSinks& sinks) { DlgConductReportFile::s_sinks = sinks; }

void DlgConductReportProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgConductReportFile::CConductReport>::Proc(hdr, in, out);
}

// Returns 0 for an unknown kind, on which OnCreate destroys the dialog.
uint32_t DlgConductReportTargetOf(uint32_t recordKind) {
    switch (recordKind) {
    case SCN_REPORT_CHANNEL: return DLG_CONDUCT_TARGET_CHANNEL;
    case SCN_REPORT_USER: return DLG_CONDUCT_TARGET_USER;
    case SCN_REPORT_PARCEL: return DLG_CONDUCT_TARGET_PARCEL;
    case SCN_REPORT_GUID: return DLG_CONDUCT_TARGET_SERVER;
    default: return 0;
    }
}
