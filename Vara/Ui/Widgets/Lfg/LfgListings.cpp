// The listing browser of the looking-for-group tab: its rows, their join
// states and menu, and the advertisement dialog.

#include "Vara/Ui/UiConst.h"

#include <algorithm>
#include <cstring>
#include "Vara/Ui/Widgets/Lfg/LfgInt.h"

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"
#include "Vara/Ui/Widgets/Dialog/DlgConductReport.h"

namespace Ui {

using LfgClient::CLfgGroupData;

namespace {

constexpr uint32_t LFG_POST_DIALOG_STYLES = 0x1286;
constexpr float LFG_ROW_HEIGHT = 60, LFG_ROW_MIN_WIDTH = 100, LFG_ACTION_WIDTH = 120, LFG_ACTION_HEIGHT = 30;
constexpr float LFG_COUNT_WIDTH = 60, LFG_LINE_HEIGHT = 28, LFG_BUTTON_WIDTH = 150, LFG_GAP = 5;
// A new row starts LFG_SLIDE_UNITS to the right of its place and reaches it after
// LFG_SLIDE_SECONDS, so it covers 250 units in half a second.
constexpr float LFG_SLIDE_UNITS = 250, LFG_SLIDE_SECONDS = 0.5f, LFG_TEXT_LINE = 30;

void SetButtonText(uint32_t button, uint32_t textId) {
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    CtlBtnSetText(button, TextCoded(coded.Data()));
}
void SetButtonTip(uint32_t button, uint32_t textId) {
    TArray<char16_t> coded;
    TextSetBufferStr(&coded, textId);
    CtlBtnNormalSetToolTipTexts(button, coded.Data(), nullptr);
}

// Treats null and the empty string as the same text, so callers can compare names and descriptions
// that may be missing without checking first.
bool SameText(const char16_t* a, const char16_t* b) { return StrCmp(a ? a : u"", b ? b : u"") == 0; }

// A null reason counts as the party type. IsPartyReason therefore holds for a listing without a
// reason, and code in a branch where it fails may rely on the reason being non-null.
uint32_t ChannelTypeOf(const LfgReason* reason) {
    return reason ? LfgClient::LfgConstGetChannelType(reason) : uint32_t{PORTAL_CHANNEL_TYPE_PARTY};
}
bool IsPartyReason(const LfgReason* reason) { return ChannelTypeOf(reason) == PORTAL_CHANNEL_TYPE_PARTY; }

// The player's group of the channel type and its capacity (its limit, else
// the reason's group size).
bool OwnGroup(uint32_t channelType, const LfgReason* reason, LfgClient::LfgOwnChannel* out, uint32_t* capacity) {
    // Both outputs count only when this returns true. The capacity is the channel's own limit when
    // it has one, else the reason's group size, but only if the reason is of the asked channel
    // type. Failing both, it is LFG_GROUP_MAX_SIZE for a party and 50 for other types.
    if (!LfgClient::LfgOwnGroup(channelType, out) || !out->member)
        return false;
    *capacity = out->memberLimit ? out->memberLimit
                : reason && ChannelTypeOf(reason) == channelType
                    ? LfgClient::LfgConstGetGroupMaxSize(reason)
                    : channelType == PORTAL_CHANNEL_TYPE_PARTY ? LfgClient::LFG_GROUP_MAX_SIZE : 50;
    return true;
}
// The services are optional callbacks. One that is not set answers no, so here the player is taken
// not to be under another's lead, and below not to have the right to invite.
bool SquadLedByOther() { return LfgServices().squadLedByOther && LfgServices().squadLedByOther(); }
bool MayInviteToSquad() { return LfgServices().mayInviteToSquad && LfgServices().mayInviteToSquad(); }

}  // namespace

// ---- the join state and the post check ----

uint32_t LfgJoinStatusOf(const LfgJoinFacts& facts) {
    // The first match wins, so the order is the rule: a disabled or invalid listing is unusable
    // even when it is the player's own, and the own group is recognised before the cooldown, which
    // would otherwise hide its label while a request waits.
    if (facts.disabled || !facts.valid)
        return LFG_JOIN_UNUSABLE;
    if (facts.own)
        return LFG_JOIN_OWN;
    if (facts.cooldownMs > 0)
        return LFG_JOIN_COOLDOWN;
    if (facts.hasGroup) {
        if (facts.memberOnInstance)
            return LFG_JOIN_ON_INSTANCE;
        // Clamped at 0 because the counts are unsigned: a listing with 6 members and room for 5
        // would otherwise wrap to a huge number of free places. With capacity 5 and 3 members, 2
        // places are free, so the player's group of 3 is too large and a group of 2 passes.
        const uint32_t free = facts.capacity > facts.listingMembers ? facts.capacity - facts.listingMembers : 0;
        if (free < facts.groupMembers)
            return LFG_JOIN_TOO_LARGE;
    }
    // Reached by a player without a group too, since the instance and size checks above apply only
    // to groups.
    return facts.invites ? LFG_JOIN_INVITE : LFG_JOIN_MAY;
}

// Returns 0 when the group may be advertised, else the id of the text that tells why not. For a
// party reason the party decides: a player in a party that is not full passes even if a squad
// exists as well, and a squad stands in the way only when there is no party.
uint32_t LfgPostRefusal(const LfgPostFacts& f) {
    if (f.partyReason) {
        if (f.inParty && f.partyFull)
            return LFG_TEXT_PARTY_FULL;
        if (!f.inParty && f.inSquad)
            return LFG_TEXT_LEAVE_SQUAD;
        return 0;
    }
    if (f.inSquad) {
        if (f.squadFull)
            return LFG_TEXT_SQUAD_FULL;
        if (f.squadLedByOther)
            return LFG_TEXT_NOT_SQUAD_LEADER;
        if (f.reasonGroupSize >= f.squadCapacity)
            return 0;
        return LFG_TEXT_SQUAD_TOO_SMALL;
    }
    // Only reached for a squad reason without a squad. A party alone cannot take such a reason,
    // while a player in neither group may advertise.
    if (f.inParty)
        return LFG_TEXT_LEAVE_PARTY;
    return 0;
}

uint32_t LfgMemberKindColor(uint32_t kind) {
    switch (kind) {
    case LFG_MEMBER_GUILD: return 0xFFEED135;
    case LFG_MEMBER_SELF: return 0xFF35EE35;
    case LFG_MEMBER_FRIEND: return 0xFF55B5FF;
    default: return 0xFFFFFFFF;
    }
}

namespace {

// Maps the relation the listing holds for a slot to the kind that picks its colour. A relation not
// named here falls back to a plain member.
uint32_t MemberKind(const CLfgGroupData& listing, unsigned slot) {
    switch (listing.GetMemberRelation(slot)) {
    case LfgClient::LFG_RELATION_SELF: return LFG_MEMBER_SELF;
    case 4: return LFG_MEMBER_FRIEND;
    case 2: return LFG_MEMBER_GUILD;
    default: return LFG_MEMBER_PLAIN;
    }
}

bool IsEmptyKey(const Guid& id) { return GuidIsZero(id); }

// The icons a listing shows, slot by slot: the party's members (an empty
// slot leaves its place), or the squad's leader alone.
struct MemberIcon {
    // The place in the listing, not the index in the filled array: entries are packed while slots
    // may have gaps. With slots 0 and 2 taken, two entries come out, carrying slots 0 and 2.
    unsigned slot;
    uint32_t file, color;
};
// Fills the array from its start and returns how many entries are valid; the rest stay unset, so
// callers must stop at the count. The row's drawing and its tooltip both use this, which keeps
// their icons and colours the same for a party.
unsigned ListingIcons(const CLfgGroupData& listing, MemberIcon (&out)[LfgClient::LFG_GROUP_MAX_SIZE]) {
    unsigned count = 0;
    if (IsPartyReason(listing.GetReason())) {
        const unsigned members = listing.GetMemberCount() < LfgClient::LFG_GROUP_MAX_SIZE ? listing.GetMemberCount()
                                                                                          : LfgClient::LFG_GROUP_MAX_SIZE;
        for (unsigned slot = 0; slot < members; ++slot)
            if (!IsEmptyKey(listing.GetMemberId(slot)))
                out[count++] = {slot, LfgProfessionIcon(listing.GetMemberWord(slot)),
                                LfgMemberKindColor(MemberKind(listing, slot))};
    } else {
        // The tag is copied byte by byte into a Guid instead of being read through a cast pointer,
        // so its alignment and declared type do not matter. It must hold at least sizeof(Guid)
        // bytes. An all-zero id means no leader and yields no icon.
        Guid leader{};
        std::memcpy(&leader, listing.GetSecondTag(), sizeof leader);
        if (!GuidIsZero(leader))
            out[count++] = {0, LfgProfessionIcon(static_cast<uint32_t>(listing.GetLeaderProfession())),
                            LfgMemberKindColor(LFG_MEMBER_PLAIN)};
    }
    return count;
}

// ---- a row's member tooltip ----

constexpr float LFG_MEMBER_TIP_WIDTH = 180, LFG_MEMBER_ICON = 18;
constexpr uint32_t LFG_TEXT_NO_LEADER_NAME = 49800;

// Shows a listing's text, its members or leader, and its language. OnCreate makes the children and
// shows those that have content; Lay then goes by which children exist and are shown, so
// visibility decides the layout and no separate list of lines is kept.
class CLfgPlayerListEntryTooltip final : public CCtlController {
public:
    void OnCreate(void* param) override {
        // Copied because the pointer leads to the row's own listing, which the row overwrites on
        // an update while the tooltip may still be open.
        if (param)
            m_listing = *static_cast<const CLfgGroupData*>(param);
        const uint32_t text = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_MEMBER_TIP_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetFont(text, 3);
        LfgSetLiteral(text, m_listing.GetDescription().Str());
        FrameShow(text, !m_listing.GetDescription().IsEmpty());
        // A hidden name and icon are made for every slot up front, and SetMember later fills and
        // shows those in use. Children are found by base code plus slot, so the codes from each
        // base up to LFG_GROUP_MAX_SIZE - 1 must stay free for them.
        for (uint32_t slot = 0; slot < LfgClient::LFG_GROUP_MAX_SIZE; ++slot) {
            FrameShow(FrameCreate(m_frameId, 0x20, LFG_MEMBER_TIP_CHILD_NAME + slot, CtlTextProc, nullptr), false);
            const uint32_t icon = FrameCreate(m_frameId, 0x20, LFG_MEMBER_TIP_CHILD_ICON + slot, CtlArtImageProc, nullptr);
            if (CtlArtImage* image = CtlArtImageGet(icon)) {
                image->SetSize(Coord2f{32, 32});
                // Cuts a 4-texel border off the 32 by 32 art and shows the inner 24 by 24 texels,
                // the same cut DrawIcons makes in the row.
                image->SetImageRect(Rect2f{4, 4, 28, 28});
            }
            FrameShow(icon, false);
        }
        if (IsPartyReason(m_listing.GetReason())) {
            MemberIcon icons[LfgClient::LFG_GROUP_MAX_SIZE];
            const unsigned count = ListingIcons(m_listing, icons);
            for (unsigned i = 0; i < count; ++i) {
                // Uses the entry's slot and not i, because the entries are packed: with slot 1
                // empty, entry 1 belongs to slot 2 and its name must be read from there.
                const TString<char16_t>& name = m_listing.GetMemberName(icons[i].slot);
                SetMember(icons[i].slot, name.IsEmpty() ? nullptr : name.Str(), icons[i].file, icons[i].color);
            }
        } else {
            Guid leader{};
            std::memcpy(&leader, m_listing.GetSecondTag(), sizeof leader);
            // Without a leader the first name child carries the notice. Its icon stays hidden, so
            // Lay starts the text at the left edge.
            if (GuidIsZero(leader)) {
                const uint32_t name = FrameGetChild(m_frameId, LFG_MEMBER_TIP_CHILD_NAME);
                LfgSetLiteral(name, u"No Squad Leader");
                FrameShow(name, true);
            } else {
                const TString<char16_t>& name = m_listing.GetSecondText();
                SetMember(0, name.IsEmpty() ? nullptr : name.Str(),
                          LfgProfessionIcon(static_cast<uint32_t>(m_listing.GetLeaderProfession())), 0xFFFFFFFF);
            }
        }
        // The language child is made only when the listing names a language. Lay takes its mere
        // existence as the sign to place it, without asking whether it is shown.
        const int32_t language = static_cast<int32_t>(m_listing.GetListingWord());
        if (language != LfgClient::LANGUAGE_INVALID) {
            const uint32_t line = FrameCreate(m_frameId, 0x20, LFG_MEMBER_TIP_CHILD_LANGUAGE, CtlTextProc, nullptr);
            LfgSetText(line, LfgLanguageText(language));
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{LFG_MEMBER_TIP_WIDTH, Lay(0, false)};
    }
    // The same routine that measured now places, so the height asked for and the lines laid out
    // cannot drift apart. A change to a gap belongs in Lay alone.
    void OnArrange(FrameArrangeRecord* record) override { (void)Lay(record->height, true); }

private:
    // A null name is replaced by the fallback text, for a party member as well as for a squad's
    // leader. The slot must be below LFG_GROUP_MAX_SIZE, since only those children were created.
    void SetMember(unsigned slot, const char16_t* name, uint32_t icon, uint32_t color) {
        const uint32_t text = FrameGetChild(m_frameId, LFG_MEMBER_TIP_CHILD_NAME + slot);
        if (name) {
            LfgSetLiteral(text, name);
        } else {
            LfgSetText(text, LFG_TEXT_NO_LEADER_NAME);
        }
        CtlTextSetColor(text, color);
        FrameShow(text, true);
        const uint32_t image = FrameGetChild(m_frameId, LFG_MEMBER_TIP_CHILD_ICON + slot);
        if (CtlArtImage* art = CtlArtImageGet(image)) {
            art->SetFile(icon);
            art->SetColor(color);
        }
        // An icon file of 0 leaves the image hidden, and Lay then gives the name the full width.
        FrameShow(image, icon != 0);
    }
    // From the top down: the advertisement between two 5-unit gaps, a line
    // per member (icon, gap, name) each after 3 units, the language after
    // 3 more, and 3 units at the end. Without placing: the height.
    float Lay(float height, bool place) {
        // The vertical axis grows upward here, so the running top starts at the height and sinks.
        // When only measuring it starts at 0 and goes negative: one member line of 18 units gives
        // -3, -21, then -24 after the closing gap, and 0 - (-24) makes the height 24.
        float top = height;
        const auto line = [&](uint32_t child, float x, float gap, float width) {
            const float h = FrameMeasure(child, Coord2f{width, 1000}).y;
            top -= gap;
            if (place)
                FrameSetPosSize(child, Coord2f{x, top - h}, Coord2f{width, h});
            top -= h;
        };
        if (const uint32_t text = FrameGetChild(m_frameId, LFG_MEMBER_TIP_CHILD_TEXT); text && FrameIsShown(text)) {
            line(text, 0, 5, LFG_MEMBER_TIP_WIDTH);
            top -= 5;
        }
        for (uint32_t slot = 0; slot < LfgClient::LFG_GROUP_MAX_SIZE; ++slot) {
            const uint32_t name = FrameGetChild(m_frameId, LFG_MEMBER_TIP_CHILD_NAME + slot);
            if (!name || !FrameIsShown(name))
                continue;
            const uint32_t icon = FrameGetChild(m_frameId, LFG_MEMBER_TIP_CHILD_ICON + slot);
            const bool hasIcon = icon && FrameIsShown(icon);
            const float x = hasIcon ? LFG_MEMBER_ICON + 5 : 0;
            // A line is at least as tall as the icon, and taller when a long name wraps in the
            // width left beside it. Measuring and placing must use the same reduced width, or the
            // wrapped height would differ.
            const float h = std::max(LFG_MEMBER_ICON, FrameMeasure(name, Coord2f{LFG_MEMBER_TIP_WIDTH - x, 1000}).y);
            top -= 3;
            if (place) {
                // Centres the icon on its line. With a name 30 units tall, (30 + 18) / 2 puts the
                // icon's lower edge 24 units below the top, which leaves 6 units above it and 6
                // below.
                if (hasIcon)
                    FrameSetPosSize(icon, Coord2f{0, top - (h + LFG_MEMBER_ICON) / 2}, Coord2f{LFG_MEMBER_ICON, LFG_MEMBER_ICON});
                FrameSetPosSize(name, Coord2f{x, top - h}, Coord2f{LFG_MEMBER_TIP_WIDTH - x, h});
            }
            top -= h;
        }
        if (const uint32_t language = FrameGetChild(m_frameId, LFG_MEMBER_TIP_CHILD_LANGUAGE))
            line(language, 0, 3, LFG_MEMBER_TIP_WIDTH);
        top -= 3;
        return height - top;
    }

    CLfgGroupData m_listing;
};

// ---- a row ----

class IListOwner {
public:
    // The reference is to the row's own listing, which may change while the call runs. An
    // implementation that goes on using it after changing the listings needs its own copy.
    virtual void JoinListing(const CLfgGroupData& listing) = 0;

protected:
    ~IListOwner() = default;
};
// Lives on the caller's stack and is read while the row is being created. The row copies the
// listing but keeps the owner as a bare pointer, so the owner has to outlive its rows.
struct RowParam {
    const CLfgGroupData* listing;
    IListOwner* owner;
};

// One listing in the list. New listing data goes through Update, which works out m_own and
// m_invites and then calls Present. Hovering, enabling and the list's refresh go to Present alone,
// which derives m_status from fresh facts and adjusts buttons, tooltip and opacity to it.
class CLfgPlayerListEntry final : public CCtlController {
public:
    void OnCreate(void* param) override {
        const auto* row = static_cast<const RowParam*>(param);
        m_owner = row ? row->owner : nullptr;
        if (row && row->listing)
            m_listing = *row->listing;
        const uint32_t text = FrameCreate(m_frameId, 0x1830, LFG_ENTRY_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetFont(text, 3);
        const uint32_t own = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_ENTRY_CHILD_OWN, CtlTextProc, nullptr);
        LfgSetText(own, LFG_TEXT_OWN_GROUP);
        // Made without a text, because Present sets it each time: the wording depends on whether
        // the player is in a group at that moment.
        FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_ENTRY_CHILD_JOIN, CtlBtnNormalProc, nullptr);
        const uint32_t invite = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_ENTRY_CHILD_INVITE, CtlBtnNormalProc, nullptr);
        SetButtonText(invite, LFG_TEXT_INVITE);
        FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_ENTRY_CHILD_COUNT, CtlTextProc, nullptr);
        FrameSetMouseInput(m_frameId, FRAME_MOUSE_BUTTON2 | FRAME_MOUSE_HOVER);
        SlideIn();
        Update();
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth > LFG_ROW_MIN_WIDTH ? record->maxWidth : LFG_ROW_MIN_WIDTH,
                                      LFG_ROW_HEIGHT};
    }
    // Shifted right while it slides in: the action on the right, the
    // squad's count before it, the text across the rest.
    void OnArrange(FrameArrangeRecord* record) override {
        // The slide is added to the x of the children here and to that of the icons in DrawIcons.
        // Both have to use it, or the icons would part from the text while the row moves.
        const float x = m_slide;
        const float actionY = record->height - 10 - LFG_ACTION_HEIGHT;
        const float right = record->width + x;
        // Only the child that fits the current status is placed. A change of status can bring up
        // another one, which is why Present asks for a new arrangement.
        FrameSetPosSize(ActionChild(), Coord2f{right - 6 - LFG_ACTION_WIDTH, actionY},
                        Coord2f{LFG_ACTION_WIDTH, LFG_ACTION_HEIGHT});
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_ENTRY_CHILD_COUNT),
                        Coord2f{right - 6 - LFG_ACTION_WIDTH - LFG_COUNT_WIDTH, actionY},
                        Coord2f{LFG_COUNT_WIDTH, LFG_ACTION_HEIGHT});
        // The text's line above the members' icons (drawn 30 to 48 units
        // down the row).
        const float rest = record->width - 126 - LFG_COUNT_WIDTH;
        // The 126 units taken off the width are the action's 120 and its 6-unit margin. A row 400
        // wide leaves 400 - 126 - 60 = 214 for the text; below 286 the text keeps its minimum of
        // 100.
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_ENTRY_CHILD_TEXT), Coord2f{x + 6, record->height - LFG_TEXT_LINE},
                        Coord2f{rest > LFG_ROW_MIN_WIDTH ? rest : LFG_ROW_MIN_WIDTH, LFG_TEXT_LINE});
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId != LFG_ENTRY_MSG_UPDATE || !in)
            return;
        const auto* listing = static_cast<const CLfgGroupData*>(in);
        // Rows are kept by position, so a row can be handed a different listing. A changed group
        // name marks that case and slides the row in again, while an update of the same group
        // stays in place. The comparison has to come before the old listing is overwritten.
        if (!SameText(listing->GetGroupName().Str(), m_listing.GetGroupName().Str()))
            SlideIn();
        m_listing = *listing;
        Update();
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_ENABLE:
            // A disabled row counts as unusable, so Present starts to fade it out unless the
            // pointer is over it.
            m_disabled = !FrameIsEnabled(m_frameId);
            Present();
            return;
        case FRAME_MSG_MOUSE_OVER:
            // The frame system's flag: non-null while the pointer is over the row.
            m_hovered = in != nullptr;
            // Present goes first so that m_status is current when the tooltip chooses between the
            // members and a reason.
            Present();
            ShowTooltip();
            return;
        case FRAME_MSG_CONTENT:
            DrawIcons(static_cast<const FrameContentRecord*>(in)->rect);
            return;
        case FRAME_MSG_MOUSE_DOWN: {
            const auto* mouse = static_cast<const FrameMouseRecord*>(in);
            // Only the second mouse button opens the menu, and not on the player's own listing,
            // whose single entry would be a report of the own group.
            if (!mouse || mouse->button != 2 || m_status == LFG_JOIN_OWN)
                return;
            // The menu is a child of the row with a fixed code. The choice comes back below as a
            // notification that carries this code, so the two must match.
            const uint32_t menu = ContextMenuCreate(m_frameId, LFG_ENTRY_CHILD_MENU);
            TArray<char16_t> report;
            TextSetBufferStr(&report, LFG_TEXT_REPORT);
            ContextMenuAddEntry(menu, LFG_ENTRY_MENU_REPORT, report.Data(), 0);
            ContextMenuPlaceAt(menu, Coord2f{mouse->x, mouse->y});
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const auto* notice = static_cast<const FrameNotifyRecord*>(in);
            if (notice->childCode == LFG_ENTRY_CHILD_MENU && notice->notifyId == CONTEXT_MENU_NOTIFY_CHOSEN &&
                notice->value == LFG_ENTRY_MENU_REPORT) {
                Report();
            } else if ((notice->childCode == LFG_ENTRY_CHILD_JOIN || notice->childCode == LFG_ENTRY_CHILD_INVITE) &&
                       notice->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                // Asked again at the click, as the listing may have been updated since the button
                // was drawn. If it can no longer be joined, the row only brings its look up to
                // date. The join and invite buttons take the same path.
                if (m_listing.HasRoom() && m_owner)
                    m_owner->JoinListing(m_listing);
                else
                    Present();
            }
            return;
        }
        default: return;
        }
    }

    // The list's refresh: the join state is read again.
    void Refresh() { Present(); }
    uint32_t Status() const { return m_status; }
    const CLfgGroupData& Listing() const { return m_listing; }
    // The opacity the row is heading for, not the one it has reached, so the answer does not
    // depend on how far the fade has come.
    float OpacityTarget() const { return FrameTweenGetTarget(&m_opacity); }
    // Reports the files of the last drawing, members first and then the language, cut off at max.
    // It is 0 until the row has drawn its content once.
    uint32_t Icons(uint32_t* files, uint32_t max) const {
        uint32_t count = 0;
        for (uint32_t i = 0; i < m_drawn.Count() && count < max; ++i)
            files[count++] = m_drawn[i];
        return count;
    }

private:
    // The members' profession icons in their slots' places, tinted by
    // their kind, then the language's after the icons drawn.
    void DrawIcons(const Rect2f& rect) {
        CtlArtBeginContent(m_frameId);
        // Starts afresh with each drawing, so Icons never reports files of an earlier one.
        m_drawn.Clear();
        MemberIcon icons[LfgClient::LFG_GROUP_MAX_SIZE];
        const unsigned count = ListingIcons(m_listing, icons);
        const float left = rect.x0 + m_slide;
        for (unsigned i = 0; i < count; ++i) {
            // Slots are 20 units apart: 18 for the icon and 2 between. Slot 0 starts at 7 and slot
            // 2 at 47, even when slot 1 is empty, because the slot and not the loop index sets the
            // place.
            const float x = left + 7 + 20.0f * static_cast<float>(icons[i].slot);
            LfgDrawIcon(m_frameId, 1, Rect2f{x, rect.y0 + 30, x + 18, rect.y0 + 48}, Rect2f{4, 4, 28, 28},
                        Coord2f{32, 32}, icons[i].color, icons[i].file);
            m_drawn.Add(icons[i].file);
        }
        if (const uint32_t language = LfgLanguageIcon(static_cast<int32_t>(m_listing.GetListingWord()))) {
            const float x = left + 12 + 20.0f * static_cast<float>(count + 1);
            LfgDrawIcon(m_frameId, 1, Rect2f{x, rect.y0 + 30, x + 16, rect.y0 + 46}, Rect2f{0, 0, 16, 16},
                        Coord2f{16, 16}, 0xFFFFFFFF, language);
            m_drawn.Add(language);
        }
    }
    // While the pointer is over the row: the members for a listing the
    // player may join or owns, else why it cannot be joined.
    void ShowTooltip() {
        // The old tooltip goes in every case, so leaving the row closes it and a change of status
        // replaces it under the same child code.
        FrameDestroyIfValid(FrameGetChild(m_frameId, LFG_ENTRY_CHILD_TOOLTIP));
        // Remembers which status the tooltip was built for. Present compares against it, and
        // setting it here keeps Present from building the same tooltip again on each call.
        m_tipStatus = m_status;
        if (!m_hovered)
            return;
        if (m_status == LFG_JOIN_MAY || m_status == LFG_JOIN_OWN) {
            CtlTooltipCreate(m_frameId, LFG_ENTRY_CHILD_TOOLTIP,
                             CtlTooltipContent{0, LfgPlayerListEntryTooltipProc, &m_listing});
            return;
        }
        const TArray<char16_t> tip = StatusTip();
        CtlTooltipCreateText(m_frameId, LFG_ENTRY_CHILD_TOOLTIP, CtlTooltipText{tip.Data(), 0});
    }
    // The text that explains a status the player cannot join in.
    TArray<char16_t> StatusTip() const {
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, m_status == LFG_JOIN_ON_INSTANCE ? LFG_TIP_ON_INSTANCE
                                 : m_status == LFG_JOIN_COOLDOWN  ? LFG_TIP_COOLDOWN
                                                                  : LFG_TIP_CANNOT_JOIN);
        return coded;
    }

    uint32_t ActionChild() const {
        return FrameGetChild(m_frameId, m_status == LFG_JOIN_OWN      ? LFG_ENTRY_CHILD_OWN
                                        : m_status == LFG_JOIN_INVITE ? LFG_ENTRY_CHILD_INVITE
                                                                      : LFG_ENTRY_CHILD_JOIN);
    }
    // The tween writes straight into m_slide. Its change has to reach both the children's
    // positions and the drawn icons, hence the arrange and the invalidate flag together.
    void SlideIn() {
        m_slide = LFG_SLIDE_UNITS;
        FrameTweenStart(m_frameId, &m_slide, LFG_SLIDE_SECONDS, 0, FRAME_TWEEN_EASE_OUT_QUAD,
                        FRAME_TWEEN_FLAG_INVALIDATE | FRAME_TWEEN_FLAG_ARRANGE, nullptr, nullptr);
    }

    // The player's own group, and whether it may invite the listed party.
    void Update() {
        // Everything here depends on the listing and the player's groups, not on the clock. It
        // ends in Present because the join facts read m_own and m_invites, which must be settled
        // first.
        const LfgReason* reason = m_listing.GetReason();
        const uint32_t type = ChannelTypeOf(reason);
        LfgClient::LfgOwnChannel own;
        uint32_t capacity = 0;
        bool self = false;
        // The listing is the player's own if one of its relation entries is the player, or,
        // failing that, if the player's channel of the same type bears the listing's group name.
        for (unsigned slot = 0; slot < LfgClient::LFG_GROUP_RELATION_ENTRIES; ++slot)
            self = self || MemberKind(m_listing, slot) == LFG_MEMBER_SELF;
        m_own = self || (OwnGroup(type, reason, &own, &capacity) && own.name &&
                         SameText(own.name, m_listing.GetGroupName().Str()));
        // Inviting applies to another group's party when the player may invite to a squad and the
        // squad can take the whole party. In a squad of 50 with 45 members a party of 5 just fits,
        // since 50 >= 45 + 5; with 46 it does not.
        m_invites = false;
        if (!m_own && IsPartyReason(reason) && MayInviteToSquad() &&
            OwnGroup(PORTAL_CHANNEL_TYPE_SQUAD2, nullptr, &own, &capacity))
            m_invites = capacity >= own.memberCount + m_listing.GetMemberCount();
        TArray<char16_t> text;
        // The advertisement as its group wrote it; one without a text
        // leaves the line empty.
        UiLiteral(&text, m_listing.GetDescription().Str());
        CtlTextSetCodedText(FrameGetChild(m_frameId, LFG_ENTRY_CHILD_TEXT), text.Data());
        const uint32_t count = FrameGetChild(m_frameId, LFG_ENTRY_CHILD_COUNT);
        FrameShow(count, !IsPartyReason(reason));
        // A null reason counts as a party, so the reason is non-null inside this branch and can be
        // asked for its group size. The listing's own capacity is preferred when positive: 12
        // members with capacity 50 show as 12/50.
        if (!IsPartyReason(reason)) {
            char16_t numbers[32];
            const uint32_t size = m_listing.GetCapacity() > 0 ? static_cast<uint32_t>(m_listing.GetCapacity())
                                                              : LfgClient::LfgConstGetGroupMaxSize(reason);
            StrPrintf(numbers, 32, u"%u/%u", m_listing.GetMemberCount(), size);
            LfgSetLiteral(count, numbers);
        }
        Present();
    }

    // Collected anew for each Present, because the request wait and the player's groups change
    // without the listing changing. Only m_disabled, m_own and m_invites come from stored state.
    LfgJoinFacts Facts() const {
        LfgJoinFacts facts;
        const LfgReason* reason = m_listing.GetReason();
        facts.disabled = m_disabled;
        facts.valid = m_listing.HasRoom();
        facts.own = m_own;
        const LfgClient::CContext* lfg = LfgClientContext();
        facts.cooldownMs = lfg ? lfg->GetRequestWaitMs() : 0;
        LfgClient::LfgOwnChannel own;
        uint32_t ownCapacity = 0;
        // Without a reason the listing does not tell which channel type to compare with, so the
        // player's party is used if there is one, else the squad.
        const uint32_t type = reason ? ChannelTypeOf(reason)
                              : LfgClient::LfgOwnGroup(PORTAL_CHANNEL_TYPE_PARTY, &own) ? uint32_t{PORTAL_CHANNEL_TYPE_PARTY}
                                                                                         : uint32_t{PORTAL_CHANNEL_TYPE_SQUAD2};
        facts.hasGroup = OwnGroup(type, reason, &own, &ownCapacity);
        facts.groupMembers = facts.hasGroup ? own.memberCount : 0;
        facts.memberOnInstance =
            facts.hasGroup && LfgServices().memberOnInstance && LfgServices().memberOnInstance(type);
        // The listing's capacity if positive, else the reason's group size, else 0. With 0 no
        // place is free, so a grouped player with at least one member counted gets the too-large
        // status.
        facts.capacity = m_listing.GetCapacity() > 0 ? static_cast<uint32_t>(m_listing.GetCapacity())
                         : reason                    ? LfgClient::LfgConstGetGroupMaxSize(reason)
                                                     : 0;
        facts.listingMembers = m_listing.GetMemberCount();
        facts.invites = m_invites;
        return facts;
    }

    // The status, the join button and the row's fading follow the facts.
    void Present() {
        // The status is settled first, as the rest of this method and ActionChild read it.
        m_status = LfgJoinStatusOf(Facts());
        const uint32_t join = FrameGetChild(m_frameId, LFG_ENTRY_CHILD_JOIN);
        LfgClient::LfgOwnChannel own;
        // A group with one member counts as being alone, so the button then offers a plain join.
        const bool grouped = (LfgClient::LfgOwnGroup(PORTAL_CHANNEL_TYPE_PARTY, &own) && own.memberCount > 1) ||
                             (LfgClient::LfgOwnGroup(PORTAL_CHANNEL_TYPE_SQUAD2, &own) && own.memberCount > 1);
        SetButtonText(join, grouped ? LFG_TEXT_JOIN_WITH_GROUP : LFG_TEXT_JOIN);
        const uint32_t tip = m_status == LFG_JOIN_ON_INSTANCE ? LFG_TIP_ON_INSTANCE
                             : m_status == LFG_JOIN_COOLDOWN  ? LFG_TIP_COOLDOWN
                             : m_status == LFG_JOIN_INVITE || m_status == LFG_JOIN_TOO_LARGE ||
                                     m_status == LFG_JOIN_UNUSABLE
                                 ? LFG_TIP_CANNOT_JOIN
                                 : LFG_TEXT_JOIN;
        SetButtonTip(join, tip);
        // The action shown: the label for the own group, the invite for a
        // party the squad can take, the join button otherwise; none in a
        // squad led by someone else, nor for a listing that went.
        const bool shown = m_status == LFG_JOIN_OWN || (!SquadLedByOther() && m_listing.HasRoom());
        FrameShow(FrameGetChild(m_frameId, LFG_ENTRY_CHILD_OWN), m_status == LFG_JOIN_OWN);
        FrameShow(FrameGetChild(m_frameId, LFG_ENTRY_CHILD_INVITE), shown && m_status == LFG_JOIN_INVITE);
        if (m_status != LFG_JOIN_OWN) {
            const bool usable = m_status == LFG_JOIN_MAY || m_status == LFG_JOIN_INVITE;
            // During the cooldown the join button stays visible but disabled. For a group that is
            // too large or on an instance it is hidden, and the row's fading and tooltip explain
            // why.
            FrameShow(join, shown && m_status != LFG_JOIN_INVITE &&
                                (usable || m_status == LFG_JOIN_COOLDOWN));
            FrameEnable(join, usable);
        } else {
            FrameShow(join, false);
        }
        // The target is where the opacity goes, perUnit how many seconds a full unit of change
        // takes. From 1 to 0.5 takes 0.5 s, from 0.5 back to 1 under the pointer 0.125 s, and
        // fading out from 1 takes 3 s.
        float target = 1.0f, perUnit = 1.0f;
        FrameTweenCallback done = nullptr;
        // Hovering comes before the status: a row under the pointer returns to full opacity and is
        // not given the callback that drops its listing. Once the pointer leaves, Present runs
        // again and the fade begins.
        if (m_hovered) {
            perUnit = 0.25f;
        } else if (m_status == LFG_JOIN_TOO_LARGE || m_status == LFG_JOIN_ON_INSTANCE) {
            target = 0.5f;
        } else if (m_status == LFG_JOIN_UNUSABLE) {
            target = 0;
            perUnit = 3;
            done = &Faded;
        }
        // The status changed while the tooltip was open, so its content no longer fits.
        // ShowTooltip records the new status, which ends the mismatch.
        if (m_hovered && m_status != m_tipStatus)
            ShowTooltip();
        FrameTweenStop(&m_opacity);
        // The duration follows the distance left, so a fade interrupted halfway needs half the
        // time and keeps its average speed.
        const float change = target > m_opacity ? target - m_opacity : m_opacity - target;
        FrameTweenStart(m_frameId, &m_opacity, change * perUnit, target, FRAME_TWEEN_EASE_OUT_QUAD,
                        FRAME_TWEEN_FLAG_OPACITY, done, nullptr);
        // The status may have brought up a different action child, which OnArrange has not yet
        // placed for the row's current size.
        FrameInvalidateArrange(m_frameId);
    }
    // A listing that faded out is dropped; the next fill loses its row.
    static void Faded(uint32_t frame, float*, void*) {
        // A static callback receives only the frame id, so the row is looked up through it.
        const auto* row = static_cast<const CLfgPlayerListEntry*>(FrameGetInstance(frame));
        if (LfgClient::CContext* lfg = LfgClientContext(); lfg && row) {
            // The name is held in a copy, so it stays valid even if removing the listing updates
            // or destroys the row it was read from.
            const TString<char16_t> name = row->m_listing.GetGroupName();
            lfg->RemoveListing(name.Str());
        }
    }

    // The conduct report of the listing, by its channel name.
    void Report() {
        // The buffer lives until this method returns, and args.record points into it, so the
        // pointer is good only while Open runs.
        char channel[128];
        (void)StrConvertWideToUtf8(channel, m_listing.GetGroupName().Str(), sizeof channel);
        ScnDialogArgs args;
        args.record = channel;
        if (CDialogManager* dialogs = DialogManagerGet())
            (void)dialogs->Open(DLG_CONDUCT_REPORT_SLOT_CHANNEL, args);
    }

    IListOwner* m_owner = nullptr;
    CLfgGroupData m_listing;
    // Both start as unusable, before the first Present has looked at the facts.
    uint32_t m_status = LFG_JOIN_UNUSABLE, m_tipStatus = LFG_JOIN_UNUSABLE;
    TArray<uint32_t> m_drawn;
    bool m_disabled = false, m_hovered = false, m_own = false, m_invites = false;
    float m_slide = 0, m_opacity = 1;
};

// The class is checked before the cast, so an id of 0 or of another kind of frame gives null. The
// row queries at the end of the file rely on this for their fallback values.
const CLfgPlayerListEntry* ListingEntryOf(uint32_t frame) {
    return frame && FrameHasClass(frame, LfgPlayerListEntryProc)
               ? static_cast<const CLfgPlayerListEntry*>(FrameGetInstance(frame))
               : nullptr;
}

// ---- the advertisement dialog ----

class ILfgPost {
public:
    // Sends the listing when true and withdraws it when false. The dialog hands over a changed
    // text through SetDescription before it calls this.
    virtual void Post(bool advertise) = 0;
    virtual void SetDescription(const char16_t* text) = 0;

protected:
    ~ILfgPost() = default;
};
// Built on the stack for the dialog's creation. The dialog copies both pointers, so the object
// behind post has to outlive it.
struct PostParam {
    ILfgPost* post;
    const LfgReason* reason;
};

// A snapshot for LfgPostRefusal, taken when the player confirms, so it reflects the groups as they
// are then and not as they were when the dialog opened.
LfgPostFacts PostFacts(const LfgReason* reason) {
    LfgPostFacts f;
    f.partyReason = IsPartyReason(reason);
    LfgClient::LfgOwnChannel own;
    uint32_t capacity = 0;
    // The assignment inside the condition is meant: it stores the membership and lets the capacity
    // be read only when OwnGroup filled it. The same variables then serve the squad, so the
    // party's result must be taken first.
    if ((f.inParty = OwnGroup(PORTAL_CHANNEL_TYPE_PARTY, reason, &own, &capacity)))
        f.partyFull = own.memberCount >= capacity;
    if ((f.inSquad = OwnGroup(PORTAL_CHANNEL_TYPE_SQUAD2, reason, &own, &capacity))) {
        f.squadFull = own.memberCount >= capacity;
        f.squadCapacity = capacity;
    }
    f.squadLedByOther = SquadLedByOther();
    // A null reason counts as a party reason, and LfgPostRefusal does not look at this size on
    // that path, so the 0 has no effect there.
    f.reasonGroupSize = reason ? LfgClient::LfgConstGetGroupMaxSize(reason) : 0;
    return f;
}

// The content of the advertisement dialog. It does not list the group itself: Confirm passes the
// text and then the request to the list through ILfgPost, with the refusal check between them.
class CLfgPostDialog final : public CCtlController {
public:
    void OnCreate(void* param) override {
        const auto* post = static_cast<const PostParam*>(param);
        m_post = post ? post->post : nullptr;
        m_reason = post ? post->reason : nullptr;
        const LfgClient::CContext* lfg = LfgClientContext();
        // Having an own reason means the group is advertised already. That selects the wording of
        // the title and the button, and in Confirm it decides whether an unchanged text may be
        // skipped.
        const bool advertising = lfg && lfg->GetOwnReason();
        const uint32_t edit = FrameCreate(m_frameId, 0x2E030, LFG_POST_CHILD_TEXT, CtlEditBoxProc, nullptr);
        // The same limit sizes the buffer in Confirm, which adds one place for the terminator.
        // Changing one without the other would cut the text short.
        CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, LFG_POST_CHARS);
        // Kept in a member because the edit box is given a raw pointer to it; the buffer then
        // lives as long as this controller.
        TextSetBufferStr(&m_hint, LFG_TEXT_POST_HINT);
        CtlEditSendValue(edit, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(m_hint.Data()));
        // The text the player starts from. Confirm compares with this copy to find out whether
        // anything was changed.
        m_copy = lfg ? lfg->GetOwnDescription() : u"";
        CtlEditSetText(edit, m_copy.Str());
        const uint32_t name = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_POST_CHILD_REASON, CtlTextProc, nullptr);
        LfgSetReasonName(name, m_reason);
        const uint32_t refusal = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_POST_CHILD_REFUSAL, CtlTextProc, nullptr);
        CtlTextSetColor(refusal, 0xFFFF6060);
        FrameShow(refusal, false);
        const uint32_t confirm = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_POST_CHILD_CONFIRM, CtlBtnNormalProc, nullptr);
        SetButtonText(confirm, advertising ? LFG_TEXT_UPDATE : LFG_TEXT_ADVERTISE);
        if (const uint32_t dialog = Dialog()) {
            CtlDialogSetContentMargins(dialog, Rect2f{5, 5, 5, 5});
            TArray<char16_t> title;
            TextSetBufferStr(&title, advertising ? LFG_TEXT_POST_TITLE_ADVERTISING : LFG_TEXT_ADVERTISE);
            CtlDialogSetTitle(dialog, TextCoded(title.Data()));
            CtlDialogSetBackgroundBase(dialog, 3);
        }
        // The text box gets the focus when this timer fires a tenth of a second later, not during
        // creation.
        FrameSetTimer(m_frameId, 0, 0.1f);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{370, 190}; }
    // From the top down: the reason, the text, the refusal, the button.
    void OnArrange(FrameArrangeRecord* record) override {
        // At the measured height of 190 the reason takes 161 to 185, the text 96 to 156 and the
        // refusal 51 to 91, counted from the bottom. The button sits at 5 to 35, so 16 units
        // remain above it for the refusal to grow into.
        float top = record->height - LFG_GAP;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_POST_CHILD_REASON), Coord2f{10, top - 24}, Coord2f{350, 24});
        top -= 24 + LFG_GAP;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_POST_CHILD_TEXT), Coord2f{10, top - 60}, Coord2f{350, 60});
        top -= 60 + LFG_GAP;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_POST_CHILD_REFUSAL), Coord2f{10, top - 40}, Coord2f{350, 40});
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_POST_CHILD_CONFIRM), Coord2f{(record->width - 140) / 2, 5},
                        Coord2f{140, 30});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            FrameSetFocus(FrameGetChild(m_frameId, LFG_POST_CHILD_TEXT));
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        // Pressing Enter in the text box does the same as the button.
        if ((notice->childCode == LFG_POST_CHILD_CONFIRM && notice->notifyId == CTL_BTN_NOTIFY_CLICKED) ||
            (notice->childCode == LFG_POST_CHILD_TEXT && notice->notifyId == CTL_EDIT_NOTIFY_ENTER))
            Confirm();
    }

    // An unchanged text of a group that advertises already is not sent
    // again; a group that does not fit the reason is told why.
    void Confirm() {
        // Zeroed first, so it reads as an empty text if the edit box writes nothing.
        char16_t text[LFG_POST_CHARS + 1] = {};
        CtlEditGetText(FrameGetChild(m_frameId, LFG_POST_CHILD_TEXT), LFG_POST_CHARS + 1, text);
        const LfgClient::CContext* lfg = LfgClientContext();
        const bool advertising = lfg && lfg->GetOwnReason();
        // The text is skipped only if the player left it alone, the context still holds the text
        // the dialog opened with, and the group is advertising. If the stored description changed
        // meanwhile, the dialog's text is sent even though it was not edited. The null check on
        // lfg must precede its use here.
        if (!SameText(text, m_copy.Str()) || !lfg || !SameText(m_copy.Str(), lfg->GetOwnDescription()) || !advertising)
            if (m_post)
                m_post->SetDescription(text);
        // The text has already been handed over at this point, so a refusal does not lose it. The
        // dialog stays open and the player can confirm again once the group fits.
        if (const uint32_t refusal = LfgPostRefusal(PostFacts(m_reason))) {
            const uint32_t line = FrameGetChild(m_frameId, LFG_POST_CHILD_REFUSAL);
            LfgSetText(line, refusal);
            FrameShow(line, true);
            return;
        }
        if (m_post)
            m_post->Post(true);
        // Comes last because this frame is a child of the dialog and goes with it; members must
        // not be touched afterwards.
        FrameDestroyIfValid(Dialog());
    }

private:
    // Gives 0 when the parent is not a dialog, in which case OnCreate skips the title and margins
    // and Confirm closes nothing.
    uint32_t Dialog() const {
        const uint32_t parent = FrameGetParent(m_frameId);
        return parent && FrameHasClass(parent, CtlDialogProc) ? parent : 0;
    }

    ILfgPost* m_post = nullptr;
    const LfgReason* m_reason = nullptr;
    TString<char16_t> m_copy;
    TArray<char16_t> m_hint;
};

// ---- the list ----

class CLfgPlayerList final : public CCtlController, private IListOwner, private ILfgPost,
                             private LfgClient::ILfgContextNotify {
public:
    void OnCreate(void* param) override {
        // The pointer arrives as void*, so the creator has to pass an ILfgTab* itself. A pointer
        // to the derived tab would only be right if the base happened to start at the same
        // address.
        m_tab = static_cast<ILfgTab*>(param);
        const uint32_t heading = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_LIST_CHILD_HEADING, CtlTextProc, nullptr);
        CtlTextSetFont(heading, 0);
        LfgSetReasonName(heading, nullptr);
        SetButtonText(FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_LIST_CHILD_REFRESH, CtlBtnNormalProc, nullptr),
                      LFG_TEXT_REFRESH);
        const uint32_t search = FrameCreate(m_frameId, 0x2030, LFG_LIST_CHILD_SEARCH, CtlEditBoxProc, nullptr);
        CtlEditSendValue(search, CTL_EDIT_MSG_SET_MAX_CHARS, LFG_SEARCH_CHARS);
        TextSetBufferStr(&m_hint, LFG_TEXT_SEARCH_HINT);
        CtlEditSendValue(search, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(m_hint.Data()));
        SetButtonText(FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_LIST_CHILD_ADVERTISE, CtlBtnNormalProc, nullptr),
                      LFG_TEXT_ADVERTISE);
        SetButtonText(FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_LIST_CHILD_EDIT, CtlBtnNormalProc, nullptr),
                      LFG_TEXT_EDIT);
        SetButtonText(FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_LIST_CHILD_WITHDRAW, CtlBtnNormalProc, nullptr),
                      LFG_TEXT_WITHDRAW);
        const uint32_t none = FrameCreate(m_frameId, 0x10, LFG_LIST_CHILD_NONE_FOUND, CtlTextProc, nullptr);
        LfgSetText(none, LFG_TEXT_NO_LISTING);
        FrameShow(none, false);
        const uint32_t choose = FrameCreate(m_frameId, 0x10, LFG_LIST_CHILD_CHOOSE, CtlTextProc, nullptr);
        LfgSetText(choose, LFG_TEXT_CHOOSE_REASON);
        FrameShow(choose, false);
        const uint32_t view = FrameCreate(m_frameId, LFG_VIEW_STYLES, LFG_LIST_CHILD_VIEW, CtlGameScrollViewProc, nullptr);
        // The view's page is itself a frame list that holds the rows; Page() fetches it for each
        // use.
        CtlViewSetPageContent(view, LFG_CHILD_STYLES, CtlFrameListProc, nullptr);
        // There may be no context, so the members test m_lfg before using it. The registration is
        // undone in OnDestroy, without which the context would keep calling a list that is gone.
        if ((m_lfg = LfgClientContext()))
            m_lfg->AddNotify(this);
        // These two need the children and m_lfg, so they come after both are set.
        UpdateButtons();
        Fill();
    }
    void OnDestroy() override {
        if (m_lfg)
            m_lfg->RemoveNotify(this);
        m_lfg = nullptr;
    }
    // From the top down: the heading; the refresh button and the search
    // box; the view (or its empty texts); the advertise buttons along the
    // bottom.
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width;
        float top = record->height;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_LIST_CHILD_HEADING), Coord2f{0, top - LFG_LINE_HEIGHT},
                        Coord2f{w, LFG_LINE_HEIGHT});
        top -= LFG_LINE_HEIGHT + LFG_GAP;
        const float refreshWidth = 90;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_LIST_CHILD_SEARCH), Coord2f{0, top - LFG_LINE_HEIGHT},
                        Coord2f{w > refreshWidth + LFG_GAP ? w - refreshWidth - LFG_GAP : 0, LFG_LINE_HEIGHT});
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_LIST_CHILD_REFRESH),
                        Coord2f{w - refreshWidth, top - LFG_LINE_HEIGHT}, Coord2f{refreshWidth, LFG_LINE_HEIGHT});
        top -= LFG_LINE_HEIGHT + LFG_GAP;
        const float bottom = LFG_LINE_HEIGHT + LFG_GAP * 2;
        // Edit and withdraw are centred as a pair, 150 + 5 + 150 units wide. The advertise button
        // is centred alone and overlaps them, which works because UpdateButtons shows either it or
        // the pair.
        const float buttonsX = (w - LFG_BUTTON_WIDTH * 2 - LFG_GAP) / 2;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_LIST_CHILD_ADVERTISE), Coord2f{(w - LFG_BUTTON_WIDTH) / 2, LFG_GAP},
                        Coord2f{LFG_BUTTON_WIDTH, LFG_LINE_HEIGHT});
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_LIST_CHILD_EDIT), Coord2f{buttonsX, LFG_GAP},
                        Coord2f{LFG_BUTTON_WIDTH, LFG_LINE_HEIGHT});
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_LIST_CHILD_WITHDRAW),
                        Coord2f{buttonsX + LFG_BUTTON_WIDTH + LFG_GAP, LFG_GAP}, Coord2f{LFG_BUTTON_WIDTH, LFG_LINE_HEIGHT});
        const float height = top > bottom ? top - bottom : 0;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_LIST_CHILD_VIEW), Coord2f{0, bottom}, Coord2f{w, height});
        // Leaves 42 units free on either side of the empty texts; a list no wider than 84 gives
        // them its whole width.
        const float textWidth = w > 84 ? w - 84 : w;
        for (uint32_t code : {LFG_LIST_CHILD_NONE_FOUND, LFG_LIST_CHILD_CHOOSE})
            FrameSetPosSize(FrameGetChild(m_frameId, code), Coord2f{42, bottom + height / 2 - 20},
                            Coord2f{textWidth, 40});
        // The dialog exists only while it is open and is centred over the whole list, not just the
        // view.
        if (const uint32_t post = FrameGetChild(m_frameId, LFG_LIST_CHILD_POST)) {
            const Coord2f size = FrameMeasure(post, Coord2f{w, record->height});
            FrameSetPosSize(post, Coord2f{(w - size.x) / 2, (record->height - size.y) / 2}, size);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            const auto* timer = static_cast<const FrameTimerRecord*>(in);
            if (timer->id == LFG_LIST_TIMER_COOLDOWN) {
                // If a wait is still running when the timer fires, it is set again for the rest:
                // 2500 ms becomes 2.5 s.
                if (const uint32_t wait = m_lfg ? m_lfg->GetRequestWaitMs() : 0)
                    FrameSetTimer(m_frameId, LFG_LIST_TIMER_COOLDOWN, static_cast<float>(wait) / 1000.0f);
                RefreshRows();
            }
            ++m_reveal;
            Fill();
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        switch (notice->childCode) {
        case LFG_LIST_CHILD_REFRESH:
            if (notice->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                // The rows are cleared before the search starts again, so results are not mixed
                // with rows of the former one.
                Restart();
                if (m_lfg)
                    m_lfg->RestartSearch();
                Fill();
            }
            return;
        case LFG_LIST_CHILD_SEARCH:
            // Each change of the text starts the reveal over, as the same position can now mean
            // another listing.
            if (notice->notifyId == CTL_EDIT_NOTIFY_CHANGED || notice->notifyId == CTL_EDIT_NOTIFY_ENTER) {
                Restart();
                Fill();
            }
            return;
        case LFG_LIST_CHILD_ADVERTISE:
        case LFG_LIST_CHILD_EDIT:
            if (notice->notifyId == CTL_BTN_NOTIFY_CLICKED)
                OpenPost();
            return;
        case LFG_LIST_CHILD_WITHDRAW:
            // Withdrawing needs no dialog and goes straight to Post.
            if (notice->notifyId == CTL_BTN_NOTIFY_CLICKED)
                Post(false);
            return;
        default: return;
        }
    }

    // The argument only feeds the heading. The rows and buttons read the reason from the context,
    // so the context's search reason has to be set before this is called, or the list would show
    // listings for the old one.
    void SetReason(const LfgReason* reason) {
        m_reasonSet = true;
        LfgSetReasonName(FrameGetChild(m_frameId, LFG_LIST_CHILD_HEADING), reason);
        UpdateButtons();
        Restart();
        Fill();
    }
    // The lock disables advertising and editing. Withdrawing stays possible, as UpdateButtons
    // enables it regardless.
    void SetLocked(bool locked) {
        m_locked = locked;
        UpdateButtons();
    }
    bool Locked() const { return m_locked; }
    uint32_t Shown() const { return m_shown; }
    uint32_t Row(uint32_t position) const { return CtlFrameListGetItemFrameId(Page(), position); }

    // Positions of the context's enumeration are revealed one at a time,
    // every tenth of a second, after the list restarts.
    void Fill() {
        const uint32_t list = Page();
        char16_t text[LFG_SEARCH_CHARS + 1] = {};
        CtlEditGetText(FrameGetChild(m_frameId, LFG_LIST_CHILD_SEARCH), LFG_SEARCH_CHARS + 1, text);
        // A null reason covers both a missing context and no chosen reason. Where it is non-null,
        // m_lfg is too, so the enumeration below may use it without another check.
        const LfgReason* reason = m_lfg ? m_lfg->GetSearchReason() : nullptr;
        LfgClient::LfgFilter filter;
        LfgClient::CContext::InitFilter(&filter, text, reason);
        int position = 0;
        unsigned shown = 0;
        bool ended = true;
        const CLfgGroupData* listing =
            reason ? m_lfg->EnumerateListings(&position, m_lfg->GetDefaultFilter(), filter) : nullptr;
        // Noted before the loop, because listing is null again after a complete pass.
        const bool any = listing != nullptr;
        // Stays at -1 when nothing matches, so the removal below starts at position 0 and empties
        // the list.
        int last = -1;
        while (listing) {
            // Stops at the first position not yet revealed: with m_reveal at 2, a listing at
            // position 3 has to wait. Clearing ended keeps the removal below from touching later
            // rows, since this pass did not see what belongs there.
            if (static_cast<int>(m_reveal) < position) {
                ended = false;
                // Stopped before it is set again, as Fill also runs outside the timer and each run
                // starts the delay anew.
                FrameKillTimer(m_frameId, LFG_LIST_TIMER_REVEAL);
                FrameSetTimer(m_frameId, LFG_LIST_TIMER_REVEAL, LFG_REVEAL_SECONDS);
                break;
            }
            const uint32_t code = static_cast<uint32_t>(position);
            // An existing row is updated in place, which keeps its fade, hover and tooltip. The
            // const_cast only satisfies the message's signature: the row reads the listing and
            // copies it.
            if (const uint32_t row = CtlFrameListGetItemFrameId(list, code)) {
                FrameSendMsg(row, LFG_ENTRY_MSG_UPDATE, const_cast<CLfgGroupData*>(listing), nullptr);
            } else {
                RowParam param{listing, this};
                CtlFrameListAddItem(list, LFG_CHILD_STYLES, code, LfgPlayerListEntryProc, &param);
            }
            last = position;
            ++shown;
            listing = m_lfg->EnumerateListings(&position, m_lfg->GetDefaultFilter(), filter);
        }
        // At the end of a whole pass the positions past the last go.
        if (ended)
            for (uint32_t code = static_cast<uint32_t>(last + 1); code <= LfgClient::LFG_PAGE_SLOTS; ++code)
                if (CtlFrameListGetItemFrameId(list, code))
                    CtlFrameListRemoveItem(list, code);
        // Counts the listings this pass revealed, so the number grows while the reveal is still
        // running.
        m_shown = shown;
        // Exactly one of the three is shown: the rows, the notice that nothing was found, or,
        // before a reason was set, the request to choose one.
        FrameShow(FrameGetChild(m_frameId, LFG_LIST_CHILD_VIEW), any);
        FrameShow(FrameGetChild(m_frameId, LFG_LIST_CHILD_NONE_FOUND), !any && m_reasonSet);
        FrameShow(FrameGetChild(m_frameId, LFG_LIST_CHILD_CHOOSE), !any && !m_reasonSet);
        FrameInvalidateArrange(m_frameId);
    }

private:
    uint32_t Page() const { return CtlViewGetPageFrame(FrameGetChild(m_frameId, LFG_LIST_CHILD_VIEW)); }
    // Rows and reveal counter are reset together. Callers run Fill afterwards, which makes the
    // rows anew, and each of them slides in.
    void Restart() {
        CtlFrameListClear(Page());
        m_reveal = 0;
    }
    // Rereads the join state of the present rows without fetching listings. It covers the same
    // codes as the removal in Fill, up to and including LFG_PAGE_SLOTS.
    void RefreshRows() {
        for (uint32_t code = 0; code <= LfgClient::LFG_PAGE_SLOTS; ++code)
            if (const uint32_t row = CtlFrameListGetItemFrameId(Page(), code); row && FrameHasClass(row, LfgPlayerListEntryProc))
                static_cast<CLfgPlayerListEntry*>(FrameGetInstance(row))->Refresh();
    }

    // The reason the group is advertised for goes before the one being browsed, so looking at
    // another reason does not redirect the buttons or the dialog.
    const LfgReason* ButtonReason() const {
        return !m_lfg ? nullptr : m_lfg->GetOwnReason() ? m_lfg->GetOwnReason() : m_lfg->GetSearchReason();
    }
    // Hides the three buttons first and then shows what applies, so each early return leaves a
    // consistent set.
    void UpdateButtons() {
        const LfgReason* reason = ButtonReason();
        const uint32_t advertise = FrameGetChild(m_frameId, LFG_LIST_CHILD_ADVERTISE);
        const uint32_t edit = FrameGetChild(m_frameId, LFG_LIST_CHILD_EDIT);
        const uint32_t withdraw = FrameGetChild(m_frameId, LFG_LIST_CHILD_WITHDRAW);
        for (uint32_t button : {advertise, edit, withdraw})
            FrameShow(button, false);
        if (!reason)
            return;
        LfgClient::LfgOwnChannel own;
        uint32_t capacity = 0;
        // Checked before the rest, so a full group sees only the disabled advertise button with
        // its explanation, whether or not it is advertising.
        const bool full = OwnGroup(ChannelTypeOf(reason), reason, &own, &capacity) && own.memberCount >= capacity;
        if (full) {
            FrameShow(advertise, true);
            FrameEnable(advertise, false);
            SetButtonTip(advertise, LFG_TIP_FULL);
            return;
        }
        if (SquadLedByOther())
            return;
        // The reason above was non-null, which implies a context, so m_lfg needs no check here.
        if (!m_lfg->GetOwnReason()) {
            FrameShow(advertise, true);
            FrameEnable(advertise, !m_locked);
            SetButtonTip(advertise, LFG_TIP_ADVERTISE);
        } else {
            FrameShow(edit, true);
            FrameShow(withdraw, true);
            FrameEnable(edit, !m_locked);
            FrameEnable(withdraw, true);
            SetButtonTip(edit, LFG_TIP_EDIT);
        }
    }

    void OpenPost() {
        // The dialog has a fixed child code, so one that is still open is removed before the new
        // one is made.
        FrameDestroyIfValid(FrameGetChild(m_frameId, LFG_LIST_CHILD_POST));
        PostParam param{static_cast<ILfgPost*>(this), ButtonReason()};
        CtlDialogCreate(m_frameId, LFG_POST_DIALOG_STYLES, LFG_LIST_CHILD_POST, LFG_CHILD_STYLES, LfgPostDialogProc,
                        &param);
        // The new dialog is centred by OnArrange, so it needs an arrangement to get its place.
        FrameInvalidateArrange(m_frameId);
    }

    void JoinListing(const CLfgGroupData& listing) override {
        if (!m_lfg)
            return;
        // The argument is a row's own listing. The copy keeps it intact if the join changes the
        // listings and with them the row.
        const CLfgGroupData copy = listing;
        m_lfg->JoinListing(copy);
        Fill();
        // Fill renews the listing data; this pass makes sure the rows also notice the request wait
        // that may have begun. The timer set below brings them back when it ends.
        RefreshRows();
        FrameKillTimer(m_frameId, LFG_LIST_TIMER_COOLDOWN);
        if (const uint32_t wait = m_lfg->GetRequestWaitMs())
            FrameSetTimer(m_frameId, LFG_LIST_TIMER_COOLDOWN, static_cast<float>(wait) / 1000.0f);
    }

    void Post(bool advertise) override {
        if (!m_lfg)
            return;
        if (!advertise) {
            m_lfg->UnlistOwnGroup();
            return;
        }
        // The answer is ignored on purpose: the tab's limiter covers its button, and the listing
        // goes ahead either way.
        if (m_tab)
            (void)m_tab->AdvertiseToggled(true);
        const LfgReason* reason = ButtonReason();
        LfgClient::LfgOwnChannel own;
        uint32_t capacity = 0;
        // Checked here as well as in the dialog, so a group that has filled up is not listed
        // whichever way the call came.
        if (reason && OwnGroup(ChannelTypeOf(reason), reason, &own, &capacity) && own.memberCount >= capacity)
            return;
        m_lfg->ListOwnGroup(reason);
    }
    void SetDescription(const char16_t* text) override {
        if (m_lfg)
            (void)m_lfg->SetOwnDescription(text);
    }

    // Fills without Restart, so rows already revealed stay and only take their new data.
    void OnListingsChanged() override {
        Fill();
        UpdateButtons();
    }
    void OnOwnReasonChanged() override { UpdateButtons(); }

    ILfgTab* m_tab = nullptr;
    LfgClient::CContext* m_lfg = nullptr;
    // m_reasonSet turns true with the first SetReason and stays so; it decides which text an empty
    // list shows.
    bool m_reasonSet = false, m_locked = false;
    // m_reveal is the highest position Fill may show at present; m_shown is the count from its
    // last pass.
    uint32_t m_reveal = 0, m_shown = 0;
    TArray<char16_t> m_hint;
};

CLfgPlayerList* PlayerListOf(uint32_t frame) {
    return frame && FrameHasClass(frame, LfgPlayerListProc) ? static_cast<CLfgPlayerList*>(FrameGetInstance(frame))
                                                            : nullptr;
}

}  // namespace

// Besides forwarding messages, these functions identify their class: FrameHasClass is asked with
// them before a frame's instance is cast, so each class needs its own.
void LfgPlayerListProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CLfgPlayerList>::Proc(hdr, in, out); }
void LfgPlayerListEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLfgPlayerListEntry>::Proc(hdr, in, out);
}
void LfgPostDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CLfgPostDialog>::Proc(hdr, in, out); }
void LfgPlayerListEntryTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLfgPlayerListEntryTooltip>::Proc(hdr, in, out);
}

// Does nothing if the frame is not a player list, so a caller may pass 0 or the id of a list that
// was never made.
void LfgPlayerListSetReason(uint32_t playerList, const LfgReason* reason) {
    if (CLfgPlayerList* list = PlayerListOf(playerList))
        list->SetReason(reason);
}
void LfgPlayerListSetLocked(uint32_t playerList, bool locked) {
    if (CLfgPlayerList* list = PlayerListOf(playerList))
        list->SetLocked(locked);
}
uint32_t LfgPlayerListRow(uint32_t playerList, uint32_t position) {
    const CLfgPlayerList* list = PlayerListOf(playerList);
    return list ? list->Row(position) : 0;
}
uint32_t LfgPlayerListShownRows(uint32_t playerList) {
    const CLfgPlayerList* list = PlayerListOf(playerList);
    return list ? list->Shown() : 0;
}
bool LfgPlayerListIsLocked(uint32_t playerList) {
    const CLfgPlayerList* list = PlayerListOf(playerList);
    return list && list->Locked();
}
// A frame that is not a row reports the unusable status, which a real row can have too, so the
// answer alone does not tell the two apart.
uint32_t LfgPlayerListEntryStatus(uint32_t row) {
    const CLfgPlayerListEntry* entry = ListingEntryOf(row);
    return entry ? entry->Status() : LFG_JOIN_UNUSABLE;
}
TString<char16_t> LfgPlayerListEntryName(uint32_t row) {
    const CLfgPlayerListEntry* entry = ListingEntryOf(row);
    return entry ? entry->Listing().GetGroupName() : TString<char16_t>{};
}
// Gives 0 for a frame that is not a row, the same value as for a row that is fading out.
float LfgPlayerListEntryOpacityTarget(uint32_t row) {
    const CLfgPlayerListEntry* entry = ListingEntryOf(row);
    return entry ? entry->OpacityTarget() : 0;
}
uint32_t LfgPlayerListEntryIcons(uint32_t row, uint32_t* files, uint32_t max) {
    const CLfgPlayerListEntry* entry = ListingEntryOf(row);
    return entry ? entry->Icons(files, max) : 0;
}

}  // namespace Ui
