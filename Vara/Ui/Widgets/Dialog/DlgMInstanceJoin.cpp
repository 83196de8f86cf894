// The parallel copies' join dialog.

#include "Vara/Ui/Widgets/Dialog/DlgMInstanceJoin.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Squad/SquadCli.h"

namespace DlgMInstanceJoinFile {

using InstanceClient::InstanceJoinable;
using InstanceClient::InstanceJoinableEntry;

// Builds the copies' join dialog out of nested controls: the dialog reads the offer from its
// create parameter, hands it to the page, and the page makes a row for each entry. Whether the
// rows can be joined is one verdict from CopiesEnabled, pushed to all of them when the offer is
// set and again on each squad notification. A click travels the other way: a row notes the press,
// on release asks the page to join by the row's child code, and the page gives the row its group
// for the request. The sources in s_sources, where installed, stand in for the live contexts at
// both ends.
constexpr uint32_t STYLES = 0x30, ICON_STYLES = 0x130, ROW_STYLES = 0x20130;
constexpr uint32_t ROW_MOUSE_INPUT = 0x101, BUTTON_MOUSE_INPUT = 0x11F;
constexpr int32_t TITLE_FONT = 9;
constexpr float TITLE_ICON_SIZE = 48;
constexpr int32_t HEADER_FONT = 24, RECOMMENDATION_FONT = 21, NAME_FONT = 20;
constexpr uint32_t TEXT_FLAGS = 64, TEXT_COLOR = 0xFFFFFFFF;
constexpr float ROW_WIDTH = 500, ICON_SIZE = 24;
constexpr uint32_t ROW_TOOLTIP = 10;
// Layout flags: stacked down a column (left), along a row.
constexpr uint32_t DOWN_LEFT = 0x114, ALONG = 0x86, TOP = 0x10, LEFT = 0x4;

// Shared by every dialog of this kind. The members are read at each use, so a replacement takes
// effect at the next call without the dialog being built again.
DlgMInstanceJoinSources s_sources;

// Without an installed source and without an instance world the kind is 0, which differs from
// DLG_MINSTANCE_JOIN_GROUP_KIND, so the copies are then disabled.
bool CopiesEnabled() {
    const uint32_t kind = s_sources.groupKind ? s_sources.groupKind()
                                              : (InstanceClient::InstanceClientGetWorld()
                                                     ? InstanceClient::InstanceClientGetWorld()->GetPartyGroupKind()
                                                     : 0);
    return kind == DLG_MINSTANCE_JOIN_GROUP_KIND;
}

// An installed source gets the full 32-bit entry id and its answer is returned unchanged; the
// 16-bit limit applies to the instance context alone.
bool Join(int group, uint32_t entryId) {
    if (s_sources.join)
        return s_sources.join(group, entryId);
    InstanceClient::CContext* instance = InstanceClientContext();
    // The range test comes before the cast: an id of 65536 would narrow to 0 and ask for another
    // entry, so it returns false and nothing is sent.
    return instance && entryId <= UINT16_MAX && instance->Join(group, static_cast<uint16_t>(entryId));
}

// Returns 0 when the frame cannot be made. Mouse input 0 keeps the text from taking the pointer,
// so a press over a row's name goes to the row.
uint32_t CreateText(uint32_t parent, uint32_t code, int32_t font, const char16_t* coded) {
    const uint32_t text = FrameCreate(parent, STYLES, code, CtlTextProc, nullptr);
    if (text) {
        FrameSetMouseInput(text, 0);
        CtlTextSetFont(text, font);
        CtlTextSetDrawFlags(text, TEXT_FLAGS);
        CtlTextSetColor(text, TEXT_COLOR);
        CtlTextSetCodedText(text, coded);
    }
    return text;
}

// Draws at ICON_SIZE, the same 24 by 24 that the row's layout reserves for both of its pictures;
// change the two together.
void SetArt(Ui::SimpleImage* image, uint32_t art) {
    char16_t file[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(art, 0, file);
    image->SetImageWhole(file, Coord2f{ICON_SIZE, ICON_SIZE});
}

// One copy: its status, its name and an information icon whose tooltip
// is the copy's description. A click on an enabled row joins it.
class CRow final : public CtlInstanceBase {
public:
    // Meant to be called once on a fresh row, since it creates children under fixed codes. An
    // entry whose id is 0 still gets a row, but Join refuses to send it.
    void GiveEntry(const InstanceJoinableEntry& entry) {
        InstanceClient::InsEntryDef def;
        (void)InstanceClient::InsFindEntryDef(entry.entryIndex, &def);
        m_entryId = def.id;
        m_description = def.description;
        if (auto* status = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, ICON_STYLES, DLG_MINSTANCE_JOIN_ROW_STATUS, nullptr)) {
            FrameSetMouseInput(status->m_frameId, 0);
            // Kept because SetEnabled swaps this picture later; the information icon's picture is
            // set once, so no pointer to it is stored.
            m_status = status;
        }
        if (auto* info = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, ICON_STYLES, DLG_MINSTANCE_JOIN_ROW_INFO, nullptr)) {
            SetArt(info, DLG_MINSTANCE_JOIN_ART_INFO);
            FrameSetMouseInput(info->m_frameId, 0);
        }
        TArray<char16_t> name;
        // A definition without a target map passes text id 0 instead of asking for a map name.
        TextSetBufferStr(&name, def.targetMap ? DlgInstanceMapNameText(def.targetMap) : 0);
        CreateText(m_frameId, DLG_MINSTANCE_JOIN_ROW_NAME, NAME_FONT, name.Data());
        // The status, information and name children take no pointer, which leaves the row itself
        // as the target for hovering and clicking.
        FrameSetMouseInput(m_frameId, ROW_MOUSE_INPUT);
        // BuildLayout adds items to the layout, so whatever was built before the children existed
        // is cleared first.
        m_layout.Clear();
        BuildLayout(&m_layout);
    }

    // Keeps the flag, the frame's enabled state and the status picture in step. It may be called
    // repeatedly with the same value.
    void SetEnabled(bool enabled) {
        m_enabled = enabled;
        FrameEnable(m_frameId, enabled);
        if (m_status)
            SetArt(m_status, enabled ? DLG_MINSTANCE_JOIN_ART_ENABLED : DLG_MINSTANCE_JOIN_ART_DISABLED);
        // The tooltip's text was chosen for the earlier state, so it is dropped here; the next
        // mouse-over message makes a new one if the row still needs it.
        FrameDestroyIfValid(FrameGetChild(m_frameId, ROW_TOOLTIP));
    }

    // The group comes from the page because the row stores just its entry. JOINABLE_NONE is the
    // page's group before an offer is set. The call at the end is qualified with the namespace
    // because this method's name hides the free Join.
    void Join(int group) const {
        if (group == InstanceClient::JOINABLE_NONE || !m_entryId) {
            LogPrintfA(LOG_ERROR, "instance copies: row of entry %u in group %d, no join sent", m_entryId, group);
            return;
        }
        (void)DlgMInstanceJoinFile::Join(group, m_entryId);
    }

    // The order of the calls gives the order from left to right, not the child codes: status (0),
    // name (2), then information (1).
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginRowSized(0, Coord2f{ROW_WIDTH, 0}, CTL_DIMS_FIXED);
        layout->AddSpace(10, LEFT);
        layout->AddFrameSized(DLG_MINSTANCE_JOIN_ROW_STATUS, ALONG, Coord2f{ICON_SIZE, ICON_SIZE}, CTL_DIMS_FIXED);
        layout->AddFrame(DLG_MINSTANCE_JOIN_ROW_NAME, ALONG);
        layout->AddSpace(10, LEFT);
        layout->AddFrameSized(DLG_MINSTANCE_JOIN_ROW_INFO, 0x8A, Coord2f{ICON_SIZE, ICON_SIZE}, CTL_DIMS_FIXED);
        layout->End();
    }

    // Defined after CPage, because the handler calls into the page and needs its complete type.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override;

    // The tooltip a row shows: why a disabled row cannot be joined, else
    // nothing of its own (its information icon tells the description).
    uint32_t Tooltip() const { return m_enabled ? 0 : DLG_MINSTANCE_JOIN_TEXT_DISABLED; }
    // Derived from the flag and not from the picture, so it answers even when the status icon
    // could not be created.
    uint32_t Art() const { return m_enabled ? DLG_MINSTANCE_JOIN_ART_ENABLED : DLG_MINSTANCE_JOIN_ART_DISABLED; }

    uint32_t m_entryId = 0, m_description = 0;
    // m_pressed is true from a press on an enabled row until the release or until the pointer
    // leaves.
    bool m_enabled = false, m_pressed = false;
    // The instance of a child frame; null when that child was not created, which SetEnabled
    // checks.
    Ui::SimpleImage* m_status = nullptr;
};

// The page: the header, a row a copy and the recommendation.
class CPage final : public CtlInstanceBase, private SquadClient::ISquadBroadcastNotify {
public:
    // With no squad context there is nothing to register with, and the rows keep their first
    // verdict until SquadChanged is called from outside.
    void OnCreate(void*) override {
        if ((m_squad = SquadClientContext()))
            m_squad->AddBroadcastNotify(this);
    }
    // Unregisters from the very context that OnCreate registered with, not from one fetched anew;
    // otherwise that context would go on calling a destroyed page.
    void OnDestroy() override {
        if (m_squad)
            m_squad->RemoveBroadcastNotify(this);
        m_squad = nullptr;
    }

    // Copies the group and the entry count and keeps no reference to the offer, so the offer has
    // to live just for this call. Expects a fresh page, as the children are created under fixed
    // codes.
    void SetOffer(const InstanceJoinable& offer, int group) {
        m_group = group;
        if (offer.description[0])
            CreateText(m_frameId, DLG_MINSTANCE_JOIN_PAGE_HEADER, HEADER_FONT, UiLiteral(offer.description).Data());
        TArray<char16_t> recommendation;
        // The number in the text is the same constant that CopiesEnabled compares with, so the
        // advice and the rule change together.
        TextSetBufferStrWithParams(&recommendation, DLG_MINSTANCE_JOIN_TEXT_RECOMMENDATION,
                                   {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, DLG_MINSTANCE_JOIN_GROUP_KIND)});
        CreateText(m_frameId, DLG_MINSTANCE_JOIN_PAGE_RECOMMENDATION, RECOMMENDATION_FONT, recommendation.Data());
        // Asked once, so that all rows start with the same answer.
        const bool enabled = CopiesEnabled();
        const unsigned count = offer.entries.Count();
        // Entry i becomes child 2 + i: three entries take codes 2, 3 and 4. The row gets its entry
        // before SetEnabled, which needs the status icon that GiveEntry creates.
        for (unsigned i = 0; i < count; ++i)
            if (auto* row = CtlInstanceCreateChild<CRow>(m_frameId, ROW_STYLES, DLG_MINSTANCE_JOIN_PAGE_FIRST_ROW + i, this)) {
                row->GiveEntry(offer.entries[i]);
                row->SetEnabled(enabled);
            }
        // Must be set before BuildLayout, which loops up to it. It counts the offer's entries,
        // including one whose row could not be created.
        m_count = count;
        m_layout.Clear();
        BuildLayout(&m_layout);
        // The children were added after the page itself was created, so an earlier measurement no
        // longer fits.
        FrameInvalidateMeasure(m_frameId);
    }

    // The listener methods ignore their arguments and come here, because the verdict depends on
    // the group kind as it is now and not on which change was reported.
    void SquadChanged() {
        const bool enabled = CopiesEnabled();
        for (uint32_t i = 0; i < m_count; ++i)
            if (CRow* row = Row(DLG_MINSTANCE_JOIN_PAGE_FIRST_ROW + i))
                row->SetEnabled(enabled);
    }

    // Finds the row again by its code, so a code that no longer names a row does nothing.
    void JoinRow(uint32_t code) {
        if (const CRow* row = Row(code))
            row->Join(m_group);
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        // True before SetOffer has run, when there is nothing to place. An offer without entries
        // still passes, because its recommendation exists.
        if (!m_count && !FrameGetChild(m_frameId, DLG_MINSTANCE_JOIN_PAGE_RECOMMENDATION))
            return;
        layout->BeginColumn(0);
        layout->AddSpace(7, TOP);
        // The header exists only for an offer with a description.
        if (FrameGetChild(m_frameId, DLG_MINSTANCE_JOIN_PAGE_HEADER))
            layout->AddFrameSized(DLG_MINSTANCE_JOIN_PAGE_HEADER, DOWN_LEFT, Coord2f{ROW_WIDTH, 0});
        layout->AddSpace(30, TOP);
        for (uint32_t i = 0; i < m_count; ++i) {
            // The gap goes between rows: three rows get two gaps of 7.
            if (i)
                layout->AddSpace(7, TOP);
            layout->AddFrame(DLG_MINSTANCE_JOIN_PAGE_FIRST_ROW + i, DOWN_LEFT);
        }
        layout->AddSpace(20, TOP);
        layout->AddFrameSized(DLG_MINSTANCE_JOIN_PAGE_RECOMMENDATION, DOWN_LEFT, Coord2f{ROW_WIDTH, 0});
        layout->AddSpace(10, TOP);
        layout->End();
    }

private:
    // The class test guards the cast, since the page's header and recommendation are children too
    // and are plain text frames.
    CRow* Row(uint32_t code) const {
        const uint32_t frame = FrameGetChild(m_frameId, code);
        return frame && FrameHasClass(frame, CtlInstanceProcOf<CRow>()) ? static_cast<CRow*>(FrameGetInstance(frame))
                                                                        : nullptr;
    }
    // Every squad change the context reports re-evaluates the rows.
    void SubgroupRemoved(uint32_t, uint32_t) override { SquadChanged(); }
    void SubgroupAdded(uint32_t, uint32_t) override { SquadChanged(); }
    void MemberSubgroupChanged(const Guid&, int32_t, int32_t) override { SquadChanged(); }
    void MemberLeftSubgroup(const Guid&, uint32_t) override { SquadChanged(); }
    void SquadCapacityChanged(uint32_t) override { SquadChanged(); }

    SquadClient::CContext* m_squad = nullptr;
    // JOINABLE_NONE until SetOffer; a row's Join refuses that value.
    int m_group = InstanceClient::JOINABLE_NONE;
    uint32_t m_count = 0;
};

// A join needs a press and a release on the same row with the pointer staying on it in between.
void CRow::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    // A press on a disabled row stores false, so its release does nothing.
    case FRAME_MSG_MOUSE_DOWN: m_pressed = m_enabled; break;
    case FRAME_MSG_MOUSE_OVER:
        // Zero means the pointer has left. That cancels the press, and coming back with the button
        // still held does not restore it.
        if (!CtlMsgUnsigned(in)) {
            m_pressed = false;
            FrameDestroyIfValid(FrameGetChild(m_frameId, ROW_TOOLTIP));
        } else if (const uint32_t text = Tooltip(); text && !FrameGetChild(m_frameId, ROW_TOOLTIP)) {
            // Reached only while no tooltip exists, so repeated mouse-over messages do not stack
            // them. The text is held in a local so that its pointer stays valid during the call.
            const TArray<char16_t> coded = UiText(text);
            CtlTooltipCreateText(m_frameId, ROW_TOOLTIP, CtlTooltipText{coded.Data(), 0});
        }
        break;
    case FRAME_MSG_MOUSE_UP:
        // The flag is cleared before the join, so one press sends at most one request. The cast
        // relies on CPage::SetOffer being the creator of the rows and passing itself as their
        // notify target.
        if (m_pressed && m_notifyTarget) {
            m_pressed = false;
            static_cast<CPage*>(m_notifyTarget)->JoinRow(FrameGetChildCode(m_frameId));
        }
        break;
    default: break;
    }
}


// The dialog: the icon and the title over the copies' page, and Close.
class CMInstanceJoin final : public CCtlController, public CDlgInstanceJoinRules {
public:
    // The record carries the offer as an untyped pointer, which is read during this call alone.
    // Without an offer the dialog gets no children and does not start listening.
    void OnCreate(void* param) override {
        const auto* join = static_cast<const ScnInstanceJoin*>(param);
        ASSERTMSG(join && join->offer, "msg.createParam");
        if (!join || !join->offer)
            return;
        const auto& offer = *static_cast<const InstanceJoinable*>(join->offer);
        if (auto* icon = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, ICON_STYLES, DLG_MINSTANCE_JOIN_CHILD_ICON, nullptr)) {
            char16_t file[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(DLG_MINSTANCE_JOIN_ART_ICON, 0, file);
            icon->SetImageWhole(file, Coord2f{TITLE_ICON_SIZE, TITLE_ICON_SIZE});
            FrameSetMouseInput(icon->m_frameId, 0);
        }
        if (const uint32_t title = FrameCreate(m_frameId, STYLES, DLG_MINSTANCE_JOIN_CHILD_TITLE, CtlDialogTextProc, nullptr)) {
            FrameSetMouseInput(title, 0);
            CtlTextSetFont(title, TITLE_FONT);
            CtlTextSetCodedText(title, Title(offer).Data());
        }
        // The page is created empty and filled straight away, because its create parameter carries
        // no offer.
        if (auto* page = CtlInstanceCreateChild<CPage>(m_frameId, STYLES, DLG_MINSTANCE_JOIN_CHILD_PAGE, nullptr))
            page->SetOffer(offer, offer.instanceEntryGroupIndex);
        // Held in a local because the button's create parameter is a bare pointer into it, which
        // has to stay valid through FrameCreate.
        const TArray<char16_t> close = UiText(DLG_MINSTANCE_JOIN_TEXT_CLOSE);
        if (const uint32_t button = FrameCreate(m_frameId, STYLES, DLG_MINSTANCE_JOIN_CHILD_CLOSE, CtlBtnNormalProc,
                                                const_cast<char16_t*>(close.Data())))
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
        // Hands the offer's group to the close rules shared by the join dialogs; OnDestroy ends
        // this with Unlisten.
        Listen(m_frameId, offer.instanceEntryGroupIndex);
    }
    void OnDestroy() override { Unlisten(); }

    // Icon and title share the first row, with the page and then Close below; the child codes
    // follow a different order.
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(0);
        layout->BeginRow(DOWN_LEFT);
        layout->AddFrameSized(DLG_MINSTANCE_JOIN_CHILD_ICON, ALONG, Coord2f{TITLE_ICON_SIZE, TITLE_ICON_SIZE}, CTL_DIMS_FIXED);
        layout->AddSpace(8, LEFT);
        layout->AddFrame(DLG_MINSTANCE_JOIN_CHILD_TITLE, ALONG);
        layout->End();
        layout->AddFrame(DLG_MINSTANCE_JOIN_CHILD_PAGE, DOWN_LEFT);
        layout->AddFrame(DLG_MINSTANCE_JOIN_CHILD_CLOSE, 0x112);
        layout->End();
    }

    // Close dismisses the dialog.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // Both the notification and the sender have to match, so other messages from Close or from
        // the page do not close the dialog.
        if (record->notifyId == 3 && record->childCode == DLG_MINSTANCE_JOIN_CHILD_CLOSE)
            FrameClose(m_frameId);
    }

private:
    // The offer's title, or, for an offer with an instance key, the first
    // copy's map in the keyed title.
    static TArray<char16_t> Title(const InstanceJoinable& offer) {
        static constexpr Guid NO_KEY = {};
        const bool keyed = std::memcmp(&offer.owner, &NO_KEY, sizeof NO_KEY) != 0;
        // A keyed offer skips this even when it has a name, since its title comes from the map.
        if (!keyed && offer.name[0])
            return UiLiteral(offer.name);
        InstanceClient::InsEntryDef def;
        // The tests run from left to right: the count guards the access to the first entry, and
        // the lookup fills def before its target map is read.
        const uint32_t mapName = offer.entries.Count() && InstanceClient::InsFindEntryDef(offer.entries[0].entryIndex, &def) &&
                                         def.targetMap
                                     ? DlgInstanceMapNameText(def.targetMap)
                                     : 0;
        // Reached by an unkeyed offer without a name and by a keyed one whose map has no name
        // text.
        if (!keyed || !mapName)
            return UiLiteral(u"MISSING TITLE");
        // Two steps: the map's name becomes coded text first, then goes into the title as a coded
        // parameter. The name buffer has to outlive the second call, which receives a pointer into
        // it.
        TArray<char16_t> name, coded;
        TextSetBufferStr(&name, mapName);
        TextSetBufferStrWithParams(&coded, DLG_MINSTANCE_JOIN_TEXT_KEYED_TITLE,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{name.Data()})});
        return coded;
    }
};

}  // namespace DlgMInstanceJoinFile

// Replaces the whole set, so a member left null goes back to its default; a default-constructed
// argument restores them all.
void DlgMInstanceJoinSetSources(const DlgMInstanceJoinSources& sources) { DlgMInstanceJoinFile::s_sources = sources; }

void DlgMInstanceJoinProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgMInstanceJoinFile::CMInstanceJoin>::Proc(hdr, in, out);
}

uint32_t DlgMInstanceJoinPage(uint32_t dialogPage) {
    return dialogPage ? FrameGetChild(dialogPage, DLG_MINSTANCE_JOIN_CHILD_PAGE) : 0;
}

// Frames that are not a copies' page are ignored, which also protects the cast.
void DlgMInstanceJoinSquadChanged(uint32_t pageFrame) {
    if (pageFrame && FrameHasClass(pageFrame, CtlInstanceProcOf<DlgMInstanceJoinFile::CPage>()))
        static_cast<DlgMInstanceJoinFile::CPage*>(FrameGetInstance(pageFrame))->SquadChanged();
}

// Returns 0 for a frame that is not a row.
uint32_t DlgMInstanceJoinRowArt(uint32_t rowFrame) {
    if (!rowFrame || !FrameHasClass(rowFrame, CtlInstanceProcOf<DlgMInstanceJoinFile::CRow>()))
        return 0;
    return static_cast<const DlgMInstanceJoinFile::CRow*>(FrameGetInstance(rowFrame))->Art();
}

// Here 0 has two meanings: the frame is not a row, or the row is enabled and has no tooltip of its
// own.
uint32_t DlgMInstanceJoinRowTooltip(uint32_t rowFrame) {
    if (!rowFrame || !FrameHasClass(rowFrame, CtlInstanceProcOf<DlgMInstanceJoinFile::CRow>()))
        return 0;
    return static_cast<const DlgMInstanceJoinFile::CRow*>(FrameGetInstance(rowFrame))->Tooltip();
}
