// The looking-for-group tab, its click limiters and the reason list.

#include "Vara/Ui/UiConst.h"

#include <algorithm>
#include "Vara/Ui/Widgets/Lfg/LfgInt.h"

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlCollapsible.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace Ui {

namespace {

// Builds the tab where a player picks a reason for finding a group, and limits how fast picks and
// advertisement toggles may follow one another. The tab collects the reasons, then creates the
// listings and the collapsible reason list, which ask it for every choice through ILfgTab. A click
// on a row goes to the list's RowClicked and on to the tab's SelectReason, which either updates
// the search and the listings at once or parks the reason until a timer repeats it. Whether a row
// can be chosen depends on the level, ranks and flags read through the host callbacks kept here in
// s_services. Rows, section bands and tooltips are separate frames, found again by frame id and
// class.
constinit LfgPanelServices s_services{};

// The column gap of 20 matches the 10 units that OnArrange takes off each half of the width, so
// both have to change together.
constexpr float LFG_TAB_LEFT_SHIFT = 27, LFG_TAB_TOP_GAP = 5, LFG_TAB_COLUMN_GAP = 20;
constexpr float LFG_FILTER_TOP_GAP = 15, LFG_FILTER_ROW_HEIGHT = 30, LFG_FILTER_ROW_OPACITY_LOCKED = 0.5f;

// The reason record's fields beyond those the context reads.
constexpr uint32_t LFG_REASON_CATEGORY = LfgClient::LFG_REASON_KIND;
constexpr uint32_t LFG_REASON_DESCRIPTION_TEXT = LfgClient::LFG_REASON_DESCRIPTION_TEXT;

// Reads a little-endian 32-bit field of a content record. A null reason, or an offset for which
// the arena yields no range, reads as 0, so callers get a level, category, rank or text id of 0
// instead of an error.
uint32_t ReasonWord(const LfgReason* reason, uint32_t offset) {
    const uint8_t* field = reason ? ContentArenaRange(ContentArenaOffsetOf(reason) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

constexpr float LFG_CATEGORY_ICON = 32, LFG_GROUP_ICON = 16, LFG_FILTER_TIP_WIDTH = 220;
// The picture is drawn 220 x 110, the same 2:1 shape as its 256 x 128 art. The 120 units of space
// set aside for it leave 10 free between the picture and the text below.
constexpr float LFG_FILTER_TIP_PICTURE_HEIGHT = 110, LFG_FILTER_TIP_PICTURE_SPACE = 120;
constexpr uint32_t LFG_TEXT_DESCRIPTION_DISABLED = 704482, LFG_TEXT_LEVEL_TOO_LOW = 271090;

// The sections' header bands: the dark strip of the tab strips, a band
// that fades while hovered.
constexpr CtlArtFileRecord LFG_SECTION_ART{16975640, 0}, LFG_SECTION_HOVER_ART{16975636, 0};

// The text control takes coded text, so a plain literal is encoded into a local buffer first.
void SetLiteral(uint32_t text, const char16_t* literal) {
    TArray<char16_t> coded;
    UiLiteral(&coded, literal);
    CtlTextSetCodedText(text, coded.Data());
}

struct LfgLanguage {
    int32_t code;
    uint32_t icon, text;
};
// Entries are searched by code, not indexed, so codes may have gaps and the order is free. An icon
// of 0 means no icon: LfgDrawIcon draws nothing for file 0.
constexpr LfgLanguage LFG_LANGUAGES[] = {
    {LfgClient::LANGUAGE_INVALID, 0, 300373}, {0, 0x71BC3, 300376}, {2, 0x71BC5, 300375},
    {3, 0x71BC2, 300372},                     {4, 0x71BC4, 300371},
};

}  // namespace

// Types 1 and 2 have their own icon; every other value, 0 included, gets the third one.
uint32_t LfgGroupTypeIcon(uint32_t groupType) {
    return groupType == 1 ? 0xBEC08 : groupType == 2 ? 0xD60B0 : 0xBEC0B;
}
// Professions count from 1, so profession 1 reads FILES[0] and 9 reads FILES[8]; 0 and anything
// above 9 get the no-profession art. The bound 9 has to grow with the table.
uint32_t LfgProfessionIcon(uint32_t profession) {
    static constexpr uint32_t FILES[] = {130098, 130106, 130096, 130102, 130104, 130094, 130100, 197935, 587605};
    return profession >= 1 && profession <= 9 ? FILES[profession - 1] : LFG_ART_NO_PROFESSION;
}
uint32_t LfgLanguageIcon(int32_t language) {
    for (const LfgLanguage& entry : LFG_LANGUAGES)
        if (entry.code == language)
            return entry.icon;
    // A language without an entry gets the same 0 as an entry without an icon, so callers cannot
    // tell the two apart.
    return 0;
}
uint32_t LfgLanguageText(int32_t language) {
    for (const LfgLanguage& entry : LFG_LANGUAGES)
        if (entry.code == language)
            return entry.text;
    // An unknown language still needs some text to show, so it borrows the one used for a missing
    // reason.
    return LFG_TEXT_NO_REASON;
}

void LfgDrawIcon(uint32_t frame, uint32_t layer, const Rect2f& model, const Rect2f& texels, Coord2f dims,
                 uint32_t color, uint32_t file) {
    // Written as negated comparisons, so a rectangle with a NaN edge is dropped along with the
    // empty and inverted ones.
    if (!file || !(model.x1 > model.x0) || !(model.y1 > model.y0))
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(model);
    params.SetColor(color);
    // Texels are given in pixels of the art and divided by its size. The advertised mark's 4..28
    // out of 32 becomes 0.125..0.875, which cuts off a 4-pixel rim.
    params.SetTextureRects(Rect2f{texels.x0 / dims.x, texels.y0 / dims.y, texels.x1 / dims.x, texels.y1 / dims.y});
    params.materialDims = dims;
    CtlArtAddQuad(frame, &params, 2, &file, 1);
}

// ---- shared ----

float LfgLimiter::Add(float cost, uint32_t nowMs) {
    // The unsigned difference stays right when the millisecond clock wraps past 32 bits, as long
    // as calls are less than one full wrap apart.
    const float elapsed = static_cast<float>(nowMs - lastMs) / 1000.0f;
    // The penalty drains by one per second. With 5 left, a call 2 seconds later at cost 3 drains
    // it to 3 and returns 6, provided the cap is not below 3.
    float value = penalty - elapsed;
    // The clamp comes before the cost is added, so the result can exceed LFG_LIMIT_MAX by one cost
    // but no more, however fast the calls come. Long idle time earns no credit, because the value
    // stops at 0.
    value = value < 0 ? 0 : value > LFG_LIMIT_MAX ? LFG_LIMIT_MAX : value;
    lastMs = nowMs;
    penalty = value + cost;
    return penalty;
}

// Replaces the whole set of callbacks. Each of them may be empty: the code here tests a callback
// before calling it and falls back to a default.
void LfgPanelSetServices(const LfgPanelServices& services) { s_services = services; }

const LfgPanelServices& LfgServices() { return s_services; }

// A missing callback and a reported level of 0 are treated alike, as having no user, so callers
// never compare a reason's minimum level with 0.
uint32_t LfgGroupLevel() {
    if (s_services.groupLevel) {
        const uint32_t level = s_services.groupLevel();
        return level ? level : LFG_GROUP_LEVEL_NO_USER;
    }
    return LFG_GROUP_LEVEL_NO_USER;
}

// Gives 0 for a null reason, which any level satisfies; LfgReasonAllowed therefore rejects null
// before it looks at the level.
uint32_t LfgReasonMinLevel(const LfgReason* reason) { return ReasonWord(reason, LfgClient::LFG_REASON_MIN_LEVEL); }
uint32_t LfgReasonCategory(const LfgReason* reason) { return ReasonWord(reason, LFG_REASON_CATEGORY); }
uint32_t LfgReasonDescription(const LfgReason* reason) { return ReasonWord(reason, LFG_REASON_DESCRIPTION_TEXT); }
// Turns the record's picture path into a file id. The result is 0 when the reason, the path or its
// first character is missing, and the tooltip then neither draws a picture nor reserves room for
// one.
uint32_t LfgReasonPicture(const LfgReason* reason) {
    const char16_t* name = reason ? ItemConstRecordText(reason, LfgClient::LFG_REASON_PICTURE) : nullptr;
    return name && name[0] ? FileConvertPathToId(name, nullptr) : 0;
}
namespace {

uint32_t LfgReasonRequiredRank(const LfgReason* reason) {
    return ReasonWord(reason, LfgClient::LFG_REASON_REQUIRED_RANK);
}
// A flag counts as not set while the host has supplied no callback.
bool LfgAccountFlag(uint32_t flag) { return s_services.accountFlag && s_services.accountFlag(flag); }
// The party's members, or the player alone.
unsigned LfgGroupProgress(LfgMemberProgress* out, unsigned max) {
    const unsigned count = s_services.partyProgress ? s_services.partyProgress(out, max) : 0;
    // The callback may report more members than fit, so the count is cut to the array's size
    // before anyone loops over it.
    if (count)
        return count < max ? count : max;
    // The fallback below writes out[0], which needs room for at least one entry.
    if (!max)
        return 0;
    if (s_services.ownProgress) {
        out[0] = s_services.ownProgress();
    } else {
        // Without progress data the player still gets a record, with default ranks and whatever
        // name is available, so the tooltip has someone to list.
        out[0] = LfgMemberProgress{};
        out[0].name = s_services.playerName ? s_services.playerName() : nullptr;
    }
    return 1;
}

}  // namespace

// The two ranked categories follow opposite rules: one good member is enough for the first rank,
// while every member must reach the second. With 20 required, first ranks of 10 and 25 pass
// because of the 25. Second ranks stored as 24 and 18 count as 25 and 19, so the 19 fails the
// group. Other categories have no rank requirement.
bool LfgRankRequirementMet(uint32_t category, uint32_t requiredRank, const LfgMemberProgress* members,
                           unsigned count, bool noFirstRank, bool noSecondRankCategory) {
    // Ranks are compared as signed 64-bit values, so a large unsigned requirement does not turn
    // negative and the +1 below cannot overflow.
    const auto rank = static_cast<int64_t>(requiredRank);
    if (category == LFG_CATEGORY_FIRST_RANK) {
        // The two flags act in opposite directions: this one lifts the first-rank requirement,
        // whereas the other closes the second category completely.
        if (noFirstRank)
            return true;
        // An empty group counts as having rank 1, so a requirement of 0 or 1 is still met.
        int64_t best = count ? members[0].first : 1;
        for (unsigned i = 1; i < count; ++i)
            best = members[i].first > best ? members[i].first : best;
        return best >= rank;
    }
    if (category == LFG_CATEGORY_SECOND_RANK) {
        if (noSecondRankCategory)
            return false;
        // The stored second rank is one below the rank it is compared as, hence the +1. With no
        // members the loop finds nobody too low and the requirement counts as met.
        for (unsigned i = 0; i < count; ++i)
            if (static_cast<int64_t>(members[i].second) + 1 < rank)
                return false;
        return true;
    }
    return true;
}

namespace {

// Gathers the members and flags anew on each call, so the answer follows changes in the party
// without anything to reset.
bool LfgReasonRanked(const LfgReason* reason) {
    LfgMemberProgress members[LFG_PROGRESS_MEMBERS_MAX];
    const unsigned count = LfgGroupProgress(members, LFG_PROGRESS_MEMBERS_MAX);
    return LfgRankRequirementMet(LfgReasonCategory(reason), LfgReasonRequiredRank(reason), members, count,
                                 LfgAccountFlag(LFG_FLAG_NO_FIRST_RANK), LfgAccountFlag(LFG_FLAG_NO_SECOND_RANK_CATEGORY));
}

}  // namespace

bool LfgReasonAllowed(const LfgReason* reason) {
    // The order matters: null is ruled out first, and the level is tested before the ranks so that
    // a reason out of reach costs no member query.
    return reason && LfgGroupLevel() >= LfgReasonMinLevel(reason) && LfgReasonRanked(reason);
}

void LfgSetLiteral(uint32_t text, const char16_t* literal) { SetLiteral(text, literal); }

void LfgSetText(uint32_t text, uint32_t textId) {
    TArray<char16_t> coded;
    // The text id is expanded into a local buffer that only has to last until the control has been
    // given the text.
    TextSetBufferStr(&coded, textId);
    CtlTextSetCodedText(text, coded.Data());
}

void LfgSetReasonName(uint32_t text, const LfgReason* reason) {
    const LfgClient::CContext* lfg = LfgClientContext();
    // The name needs both the client context and a reason. Without either, or when the context has
    // no text for the reason, the placeholder is shown instead of a blank row.
    const TextCoded name = lfg && reason ? lfg->GetReasonText(reason) : TextCoded{};
    if (name.IsEmpty())
        LfgSetText(text, LFG_TEXT_NO_REASON);
    else
        CtlTextSetCodedText(text, name.words);
}

// ---- the reason list ----

namespace {

// Declared ahead because rows hold a pointer to their list, while the list's code in turn uses the
// rows' members.
class CLfgFilterList;

// Lives on the stack in Fill's loop, so a row has to copy both pointers while it is being created
// and must not keep the address of the parameter.
struct LfgFilterRowParam {
    CLfgFilterList* list;
    const LfgReason* reason;
};

// One selectable reason. Fill creates it, Mark gives it the selected or pending state, and its
// clicks go back to the list, which passes them to the tab. The row never selects itself, so its
// colours change only once the tab has answered.
class CLfgFilterEntry final : public CCtlController {
public:
    void OnCreate(void* param) override {
        // A row created without a parameter stays empty: it has no reason, so Refresh finds it not
        // allowed and disables it.
        const auto* row = static_cast<const LfgFilterRowParam*>(param);
        m_list = row ? row->list : nullptr;
        m_reason = row ? row->reason : nullptr;
        const uint32_t name = FrameCreate(m_frameId, 0x10, LFG_FILTER_ENTRY_CHILD_NAME, CtlTextProc, nullptr);
        LfgSetReasonName(name, m_reason);
        const uint32_t icon = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_FILTER_ENTRY_CHILD_GROUP_ICON, CtlArtImageProc,
                                          nullptr);
        if (CtlArtImage* image = CtlArtImageGet(icon)) {
            image->SetSize(Coord2f{LFG_GROUP_ICON, LFG_GROUP_ICON});
            image->SetFile(LfgGroupTypeIcon(LfgClient::LfgConstGetGroupType(m_reason)));
        }
        // The button is needed for the click that chooses the reason, hovering for the tooltip.
        FrameSetMouseInput(m_frameId, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER);
        // Comes last because it colours the name child created above and sets the enabled state
        // for the first time.
        Refresh();
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, LFG_FILTER_ROW_HEIGHT};
    }
    // The group-type icon's place on the left, the name after it.
    void OnArrange(FrameArrangeRecord* record) override {
        // The 26 units are the icon's 5-unit margin, its width of 16 and another 5 before the
        // name.
        const float left = 26;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_FILTER_ENTRY_CHILD_GROUP_ICON),
                        Coord2f{5, (record->height - LFG_GROUP_ICON) / 2}, Coord2f{LFG_GROUP_ICON, LFG_GROUP_ICON});
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_FILTER_ENTRY_CHILD_NAME), Coord2f{left, 0},
                        Coord2f{record->width > left ? record->width - left : 0, record->height});
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void*) override {
        // Lets code outside the list make a row check level, ranks and advertisement again without
        // knowing its class.
        if (hdr->msgId == LFG_FILTER_ENTRY_MSG_REFRESH)
            Refresh();
    }
    // Defined further down, after CLfgFilterList, because it calls the list's RowClicked and needs
    // the complete type for that.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override;

    // Mark passes at most one of the two as true. The refresh that follows also updates the
    // permission, which may have changed since the last mark.
    void SetMarks(bool selected, bool pending) {
        m_selected = selected;
        m_pending = pending;
        Refresh();
    }
    // A reason above the group's level is shown faded and takes no click.
    void Refresh() {
        // Worked out anew each time, because the level, the party and the flags come from
        // callbacks and can change while the row exists.
        m_allowed = LfgReasonAllowed(m_reason);
        const LfgClient::CContext* lfg = LfgClientContext();
        // Reasons are compared by address: the context and the row have to point at the same
        // content record for the mark to show.
        m_advertised = lfg && m_reason && lfg->GetOwnReason() == m_reason;
        const uint32_t name = FrameGetChild(m_frameId, LFG_FILTER_ENTRY_CHILD_NAME);
        // The first match wins: grey for a reason out of reach even if it is selected, then the
        // selected colour, then the pending one, then white.
        CtlTextSetColor(name, !m_allowed ? 0xFF808080u : m_selected ? 0xFFFFE08Au : m_pending ? 0xFFB0B0FFu : 0xFFFFFFFFu);
        // The disabled state does more than stop clicks: the tooltip reads it through
        // EnabledWithOwners to decide which description to show.
        FrameEnable(m_frameId, m_allowed);
        FrameInvalidate(m_frameId);
    }

    const LfgReason* m_reason = nullptr;
    CLfgFilterList* m_list = nullptr;
    // m_allowed is the answer of the last Refresh, and the click handler relies on it, so a change
    // in level or party needs a refresh before it counts.
    bool m_selected = false, m_pending = false, m_allowed = true, m_advertised = false;
};

// A section's band: the category's icon and name, its tooltip while the
// pointer is over it, and a mark while the section is closed over the
// chosen reason. The collapsible's header around it takes the clicks.
class CLfgFilterHeader final : public CCtlController {
public:
    void OnCreate(void*) override {
        const uint32_t icon = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_FILTER_HEADER_CHILD_ICON, CtlArtImageProc,
                                          nullptr);
        if (CtlArtImage* image = CtlArtImageGet(icon))
            image->SetSize(Coord2f{LFG_CATEGORY_ICON, LFG_CATEGORY_ICON});
        FrameCreate(m_frameId, 0x10, LFG_FILTER_HEADER_CHILD_NAME, CtlTextProc, nullptr);
        FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    }
    // Drops the art that the content handler drew for this frame.
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, std::min(record->maxHeight, CTL_COLLAPSIBLE_HEADER_HEIGHT)};
    }
    // The icon on the left, the name after it.
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_FILTER_HEADER_CHILD_ICON),
                        Coord2f{0, (record->height - LFG_CATEGORY_ICON) / 2},
                        Coord2f{LFG_CATEGORY_ICON, LFG_CATEGORY_ICON});
        // The name starts at 37, the 32 of the icon plus 5. On a band narrower than that it gets a
        // width of 0 rather than a negative one.
        const float left = LFG_CATEGORY_ICON + 5, width = record->width > left ? record->width - left : 0;
        const uint32_t name = FrameGetChild(m_frameId, LFG_FILTER_HEADER_CHILD_NAME);
        // The name is measured at its final width, so a wrapped name gets its true height, and is
        // then centred: a text 20 high in a band of 40 starts at 10. A text taller than the band
        // is cut to the band's height.
        const float height = std::min(FrameMeasure(name, Coord2f{width, record->height}).y, record->height);
        FrameSetPosSize(name, Coord2f{left, (record->height - height) / 2}, Coord2f{width, height});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_CONTENT) {
            CtlArtBeginContent(m_frameId);
            const Rect2f& rect = static_cast<const FrameContentRecord*>(in)->rect;
            // Once the section is open the chosen row shows its own colour, so the band needs the
            // mark only while closed. The mark is 25 x 25 and sits 2.78 units in from the right
            // edge.
            if (m_holdsSelection && !m_open)
                LfgDrawIcon(m_frameId, 1, Rect2f{rect.x1 - 27.78f, rect.y0 + 2, rect.x1 - 2.78f, rect.y0 + 27},
                            Rect2f{4, 4, 28, 28}, Coord2f{32, 32}, 0xFFFFFFFF, LFG_ART_ADVERTISED);
            return;
        }
        if (msgId != FRAME_MSG_MOUSE_OVER)
            return;
        // Any earlier tooltip is removed first on both entering and leaving. Entering then creates
        // a new one, while leaving, which comes with a null argument, stops here.
        FrameDestroyIfValid(FrameGetChild(m_frameId, LFG_FILTER_HEADER_CHILD_TOOLTIP));
        // The stored text includes its terminator, so a count of 1 is an empty text and shows no
        // tooltip.
        if (in && m_tooltip.Count() > 1)
            CtlTooltipCreateText(m_frameId, LFG_FILTER_HEADER_CHILD_TOOLTIP, CtlTooltipText{m_tooltip.Data(), 0});
        // The band behind lights up while the pointer is over its content.
        FrameInvalidate(FrameGetParent(m_frameId));
    }

    // The category's record (null: a category the content lacks, shown
    // without a name, an icon or a tooltip).
    void SetCategory(const void* record) {
        if (CtlArtImage* image = CtlArtImageGet(FrameGetChild(m_frameId, LFG_FILTER_HEADER_CHILD_ICON)))
            image->SetFile(LfgClient::LfgConstGetCategoryIcon(record));
        LfgSetText(FrameGetChild(m_frameId, LFG_FILTER_HEADER_CHILD_NAME),
                   record ? LfgClient::LfgConstGetCategoryNameText(record) : LFG_TEXT_NO_REASON);
        // Cleared first so that a category without a tooltip does not keep the text of the one
        // before it.
        m_tooltip.Clear();
        if (const uint32_t tip = LfgClient::LfgConstGetCategoryTooltipText(record))
            TextSetBufferStr(&m_tooltip, tip);
        FrameInvalidate(m_frameId);
    }
    // Only stores the state and asks for a redraw; whether the mark appears is decided when the
    // content is drawn, together with m_open.
    void SetHoldsSelection(bool holds) {
        m_holdsSelection = holds;
        FrameInvalidate(m_frameId);
    }
    void SetOpen(bool open) {
        m_open = open;
        FrameInvalidate(m_frameId);
    }

    bool m_holdsSelection = false, m_open = false;

private:
    TArray<char16_t> m_tooltip;  // coded, with its terminator; empty: none
};

// The instance pointer comes back untyped, so the frame's class is checked before the cast. A
// frame of another class, or id 0, gives null.
CLfgFilterHeader* FilterHeaderOf(uint32_t frame) {
    return frame && FrameHasClass(frame, LfgFilterListHeaderProc)
               ? static_cast<CLfgFilterHeader*>(FrameGetInstance(frame))
               : nullptr;
}
// Goes from a section to the band inside its collapsible's header; section 0 gives null, so
// callers can pass a failed lookup straight in.
CLfgFilterHeader* SectionHeader(uint32_t section) {
    return FilterHeaderOf(section ? CtlCollapsibleGetHeaderContent(section) : 0);
}

// Owns the sections and rows and keeps their marks in step with the tab's choice. It does not
// decide about a choice itself: it asks the tab through SelectReason and marks rows only after a
// yes. It also listens to the client context, so advertising a reason selects it here.
class CLfgFilterList final : public CCtlController, private LfgClient::ILfgContextNotify {
public:
    void OnCreate(void* param) override {
        // The parameter has to be an ILfgTab pointer, not a pointer to the tab's own class,
        // because it arrives as void* and is cast straight back to the interface.
        m_tab = static_cast<ILfgTab*>(param);
        const uint32_t view = FrameCreate(m_frameId, LFG_VIEW_STYLES, LFG_FILTER_CHILD_VIEW, CtlGameScrollViewProc, nullptr);
        CtlViewSetPageContent(view, LFG_CHILD_STYLES, CtlFrameListProc, nullptr);
        // The rows have to exist before the advertised reason is chosen below, since Mark can only
        // highlight and open what Fill has created.
        Fill();
        // The context is kept in m_lfg so that OnDestroy unregisters from the same object the list
        // registered with.
        if ((m_lfg = LfgClientContext())) {
            m_lfg->AddNotify(this);
            // Forced, so opening the tab with a running advertisement shows its reason at once and
            // adds nothing to the click penalty.
            if (const LfgReason* advertised = m_lfg->GetOwnReason())
                RowClicked(advertised, true);
        }
    }
    void OnDestroy() override {
        // The context holds this object's address, so it must be unregistered before the object
        // goes away.
        if (m_lfg)
            m_lfg->RemoveNotify(this);
        m_lfg = nullptr;
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // Y runs up, so a view placed at 0 with 15 units less height leaves the gap at the top: a
        // height of 300 gives a view of 285. Heights of 15 or less give 0.
        const float height = record->height > LFG_FILTER_TOP_GAP ? record->height - LFG_FILTER_TOP_GAP : 0;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_FILTER_CHILD_VIEW), Coord2f{0, 0}, Coord2f{record->width, height});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // A section's header opened or closed it (the sections' list passes
        // its items' notifications on wrapped): the section's band learns
        // its state, the view follows.
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // After unwrapping, frameId names the section itself rather than the list that passed the
        // message on, and that id is what the band is looked up with.
        if (record->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && record->data)
            record = static_cast<const FrameNotifyRecord*>(record->data);
        if (record->notifyId != CTL_COLLAPSIBLE_NOTIFY_STATE)
            return;
        const uint32_t section = record->frameId;
        if (CLfgFilterHeader* header = FrameIsValid(section) ? SectionHeader(section) : nullptr)
            header->SetOpen(CtlCollapsibleGetHeaderState(section));
        // An opened or closed section changes the height of the page, so the list needs a new
        // layout.
        FrameInvalidateArrange(m_frameId);
    }

    // One section per category, in the content's order of the categories;
    // each holds its reasons in table order and starts closed.
    void Fill() {
        const uint32_t list = Page();
        // Clearing the list removes the sections, so the remembered row ids are dropped along with
        // it.
        CtlFrameListClear(list);
        m_rows.Clear();
        // The list borrows the tab's reasons and keeps only the record pointers, so those records
        // have to outlive the rows.
        const TArray<const LfgReason*>* reasons = m_tab ? &m_tab->Reasons() : nullptr;
        if (!reasons || !reasons->Count()) {
            LogPrintfA(LOG_ERROR, "group finding: no reasons to list");
            return;
        }
        // The content's categories in their order, each with a reason;
        // then, in the order of their ids, those the table does not hold.
        TArray<uint32_t> categories;
        const auto hasReason = [&](uint32_t category) {
            for (const LfgReason* reason : *reasons)
                if (LfgReasonCategory(reason) == category)
                    return true;
            return false;
        };
        // Guards against a second section for the same category, which matters in the second pass,
        // where many reasons share one category.
        const auto known = [&](uint32_t category) {
            for (uint32_t listed : categories)
                if (listed == category)
                    return true;
            return false;
        };
        // The second ranked category is closed to the account altogether.
        const bool noSecondRank = LfgAccountFlag(LFG_FLAG_NO_SECOND_RANK_CATEGORY);
        // Both passes below use this test, so a closed category cannot return through the second
        // pass after being skipped in the first.
        const auto shown = [&](uint32_t category) {
            return !known(category) && !(noSecondRank && category == LFG_CATEGORY_SECOND_RANK);
        };
        uint32_t cursor = 0;
        while (const void* record = LfgClient::LfgConstNextCategory(&cursor)) {
            const uint32_t category = LfgClient::LfgConstGetCategoryId(record);
            if (hasReason(category) && shown(category))
                categories.Add(category);
        }
        // Marks where the content's own order ends. Only the categories added after this point are
        // sorted by id.
        const unsigned listed = categories.Count();
        for (const LfgReason* reason : *reasons)
            if (shown(LfgReasonCategory(reason)))
                categories.Add(LfgReasonCategory(reason));
        // Insertion sort over the tail only. With 3, 1 from the content and 9, 7 added later,
        // listed is 2: i starts at 3, swaps 9 and 7, and j stops at 2, giving 3, 1, 7, 9. A tail
        // of one entry needs no step.
        for (unsigned i = listed + 1; i < categories.Count(); ++i)
            for (unsigned j = i; j > listed && categories[j - 1] > categories[j]; --j)
                std::swap(categories[j - 1], categories[j]);
        m_sections.Clear();
        for (uint32_t category : categories) {
            CtlCollapsibleParams params;
            CtlCollapsibleParamInit(&params);
            params.contentStyles = LFG_CHILD_STYLES;
            params.contentProc = CtlFrameListProc;
            params.headerProc = LfgFilterListHeaderProc;
            params.backgroundArt = &LFG_SECTION_ART;
            params.hoveredArt = &LFG_SECTION_HOVER_ART;
            params.arrowSize = Coord2f{0, 0};  // the band itself is the toggle
            // The category serves as the item's code, which is how FindSection gets back to the
            // section later.
            const uint32_t section = CtlFrameListAddItem(list, LFG_CHILD_STYLES, category, CtlCollapsibleProc, &params);
            m_sections.Add(section);
            CLfgFilterHeader* header = SectionHeader(section);
            // Categories from the second pass have no record in the content's sequence;
            // SetCategory accepts null for them and shows the placeholder name.
            if (header)
                header->SetCategory(LfgClient::LfgConstGetCategory(category));
            const uint32_t rows = CtlCollapsibleGetContentFrame(section);
            // Row codes restart at 0 in each section, so they are unique only within it. That is
            // why rows are searched by reason through m_rows and not by code.
            uint32_t code = 0;
            for (const LfgReason* reason : *reasons) {
                if (LfgReasonCategory(reason) != category)
                    continue;
                LfgFilterRowParam row{this, reason};
                m_rows.Add(RowFrame{section, CtlFrameListAddItem(rows, LFG_CHILD_STYLES, code++, LfgFilterListEntryProc, &row)});
            }
            CtlCollapsibleSetExpanded(section, false, false);
            // The band is told its starting state directly instead of waiting for a state
            // notification from the collapsible.
            if (header)
                header->SetOpen(false);
        }
    }

    // The row's click (forced: the tab's deferred choice, or the host's).
    void RowClicked(const LfgReason* reason, bool forced) {
        // SelectReason returns false when the click came too fast, and has by then shown the row
        // as pending itself. Marking it selected here as well would hide that it is still waiting.
        if (reason && m_tab && m_tab->SelectReason(reason, forced))
            Mark(reason, false);
    }
    // Takes the selected colour from the former row too, although the listings keep showing that
    // reason until the pending one goes through.
    void ShowPending(const LfgReason* reason) { Mark(reason, true); }

    // Every row of the reason is marked, and its section opened; the
    // section's band remembers it holds the reason, the others forget.
    void Mark(const LfgReason* reason, bool pending) {
        // Sections are gathered while walking the rows and applied afterwards, because a band can
        // be told it holds nothing only once all rows have been seen.
        TArray<uint32_t> holding;
        ForEachRow([&](uint32_t section, CLfgFilterEntry* row) {
            // Every row is updated, not just the match, which is how the former choice loses its
            // mark.
            const bool match = row->m_reason == reason;
            row->SetMarks(match && !pending, match && pending);
            if (match) {
                holding.Add(section);
                // Opening the section brings the chosen row into the open even when the choice
                // came from a timer or the host rather than a click.
                CtlCollapsibleSetExpanded(section, true, false);
            }
        });
        for (uint32_t section : m_sections) {
            bool holds = false;
            for (uint32_t held : holding)
                holds = holds || held == section;
            if (CLfgFilterHeader* header = FrameIsValid(section) ? SectionHeader(section) : nullptr)
                header->SetHoldsSelection(holds);
        }
    }
    uint32_t FindSection(uint32_t category) const { return CtlFrameListGetItemFrameId(Page(), category); }
    void RefreshRows() {
        ForEachRow([](uint32_t, CLfgFilterEntry* row) { row->Refresh(); });
    }
    // Returns the first matching row's frame, or 0 when no row shows the reason. The walk cannot
    // stop early, so the test on found keeps later matches from replacing the first.
    uint32_t FindRow(const LfgReason* reason) {
        uint32_t found = 0;
        ForEachRow([&](uint32_t, CLfgFilterEntry* row) {
            if (!found && row->m_reason == reason)
                found = row->m_frameId;
        });
        return found;
    }

private:
    uint32_t Page() const { return CtlViewGetPageFrame(FrameGetChild(m_frameId, LFG_FILTER_CHILD_VIEW)); }

    // The rows as Fill made them, with their sections (frames that went
    // are skipped).
    template <class F>
    void ForEachRow(F&& f) {
        // Entries hold frame ids, not pointers. The class test both skips frames that are gone and
        // makes the cast valid.
        for (const RowFrame& entry : m_rows)
            if (FrameHasClass(entry.row, LfgFilterListEntryProc))
                f(entry.section, static_cast<CLfgFilterEntry*>(FrameGetInstance(entry.row)));
    }

    void OnListingsChanged() override {}
    // The advertised reason changed: it becomes the chosen one.
    void OnOwnReasonChanged() override {
        // Forced, because the change comes from the context and not from clicking. When the
        // advertisement ends there is no reason to choose, so the current choice stays.
        if (const LfgReason* advertised = m_lfg ? m_lfg->GetOwnReason() : nullptr)
            RowClicked(advertised, true);
        // Refreshes all rows, since the advertised mark has to leave the old row as well as appear
        // on the new one.
        RefreshRows();
    }

    // Keeps the section next to its row, so Mark can open the section without searching for the
    // row's parent.
    struct RowFrame {
        uint32_t section, row;
    };
    ILfgTab* m_tab = nullptr;
    LfgClient::CContext* m_lfg = nullptr;
    TArray<RowFrame> m_rows;
    TArray<uint32_t> m_sections;
};

// The reason's tooltip: its description; below the reason's level, the
// members who are too low.
class CLfgFilterEntryTooltip final : public CCtlController {
public:
    void OnCreate(void* param) override {
        // The reason pointer itself is the parameter, with no wrapper struct, unlike for the rows.
        m_reason = static_cast<const LfgReason*>(param);
        const uint32_t text = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_FILTER_TIP_CHILD_TEXT, CtlTextProc, nullptr);
        CtlTextSetFont(text, 3);
        // The tooltip stands in its row: a row the player cannot choose says
        // so in place of the reason's description.
        const uint32_t description =
            EnabledWithOwners(m_frameId) ? LfgReasonDescription(m_reason) : LFG_TEXT_DESCRIPTION_DISABLED;
        const LfgClient::CContext* lfg = LfgClientContext();
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, description);
        if (lfg) {
            // Parameters in the description are filled in by the context. If that yields nothing,
            // the unformatted text is shown, so the tooltip is not left blank.
            const TextCoded formatted = lfg->FormatReasonParams(TextCoded(coded.Data()));
            CtlTextSetCodedText(text, formatted.IsEmpty() ? coded.Data() : formatted.words);
        } else {
            CtlTextSetCodedText(text, coded.Data());
        }
        // The level comes first and excludes the rank lines: a group below the level gets only the
        // level message, whatever its ranks.
        if (LfgGroupLevel() < LfgReasonMinLevel(m_reason)) {
            const uint32_t level = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_FILTER_TIP_CHILD_LEVEL, CtlTextProc, nullptr);
            LfgSetText(level, LFG_TEXT_LEVEL_TOO_LOW);
            CtlTextSetColor(level, 0xFFFF6060);
            const uint32_t names = FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_FILTER_TIP_CHILD_NAMES, CtlTextProc, nullptr);
            const char16_t* own = LfgServices().playerName ? LfgServices().playerName() : nullptr;
            SetLiteral(names, own ? own : u"");
            return;
        }
        AddRankLines();
    }
    // The reason's picture (256 x 128 art) at the top, at 220 x 110 (the
    // content's y runs up), then the standard dark border along the four edges.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_CONTENT)
            return;
        CtlArtBeginContent(m_frameId);
        const Rect2f& rect = static_cast<const FrameContentRecord*>(in)->rect;
        // As y runs up, the picture hangs from y1 and reaches 110 units down from there.
        if (const uint32_t picture = LfgReasonPicture(m_reason))
            LfgDrawIcon(m_frameId, 1,
                        Rect2f{rect.x0, rect.y1 - LFG_FILTER_TIP_PICTURE_HEIGHT, rect.x0 + LFG_FILTER_TIP_WIDTH, rect.y1},
                        Rect2f{0, 0, 256, 128}, Coord2f{256, 128}, 0xFFFFFFFF, picture);
        UiCommonAddTiledBorder(m_frameId, rect, 0xFF000000, 1);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // Sums the same gaps and measured heights that OnArrange places, so both have to change
        // together. With a picture, a description 40 high, and level and name lines of 15 each,
        // the result is 120 + 40 + 20 + 20 = 200.
        float height = PictureHeight();
        for (uint32_t code : TIP_ROWS)
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                height += Gap(code) +
                          FrameMeasure(child, Coord2f{LFG_FILTER_TIP_WIDTH, 1000}).y;
        *record->nativeSize = Coord2f{LFG_FILTER_TIP_WIDTH, height};
    }
    // From the top down: the description, then the level's line and the
    // names, each after a 5-unit gap.
    void OnArrange(FrameArrangeRecord* record) override {
        // Starts below the picture and works down. In a tooltip 200 high with a picture, top is
        // 80: a description of 40 takes 40..80, then after the gap a level line of 15 takes 20..35
        // and names of 15 take 0..15.
        float top = record->height - PictureHeight();
        for (uint32_t code : TIP_ROWS) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            if (!child)
                continue;
            top -= Gap(code);
            const float h = FrameMeasure(child, Coord2f{LFG_FILTER_TIP_WIDTH, 1000}).y;
            FrameSetPosSize(child, Coord2f{0, top - h}, Coord2f{LFG_FILTER_TIP_WIDTH, h});
            top -= h;
        }
    }

    void OnDestroy() override { CtlArtForget(m_frameId); }

private:
    // Whether the frame and every frame it stands in, up to the root, is
    // enabled (a tooltip window is a top frame of its own inside its owner).
    static bool EnabledWithOwners(uint32_t frameId) {
        // Begins with the tooltip's own frame and reaches the row on the way up, so a row disabled
        // by Refresh makes this false.
        for (uint32_t frame = frameId; frame; frame = FrameGetParent(frame))
            if (!FrameIsEnabled(frame))
                return false;
        return true;
    }
    // The order here is the order from top to bottom. Most of these children exist only in some
    // cases, so both loops skip codes without a frame.
    static constexpr uint32_t TIP_ROWS[] = {LFG_FILTER_TIP_CHILD_TEXT, LFG_FILTER_TIP_CHILD_LEVEL,
                                            LFG_FILTER_TIP_CHILD_NAMES, LFG_FILTER_TIP_CHILD_RANKS,
                                            LFG_FILTER_TIP_CHILD_SECOND_RANKS};
    // The level's line, the names and the first ranks each follow a 5-unit gap.
    static float Gap(uint32_t code) {
        return code == LFG_FILTER_TIP_CHILD_TEXT || code == LFG_FILTER_TIP_CHILD_SECOND_RANKS ? 0 : 5;
    }
    // The reason's picture takes the top of the tooltip.
    float PictureHeight() const { return LfgReasonPicture(m_reason) ? LFG_FILTER_TIP_PICTURE_SPACE : 0; }

    static void AddRankLine(TArray<char16_t>* text, uint32_t textId, const LfgMemberProgress& member, int64_t value) {
        // The number is passed unsigned, so a negative value is raised to 0; cast directly, -1
        // would show as 4294967295. A member without a name gets an empty one.
        const TextParam params[] = {
            TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(member.name ? member.name : u"")),
            TextParam::Number(TEXT_PARAM_NUMBER_FIRST, static_cast<uint32_t>(value < 0 ? 0 : value))};
        TextEncodeStrWithParamsToBuffer(text, textId, {params[0], params[1]});
    }
    static void AddLineBreak(TArray<char16_t>* text) {
        const TArray<char16_t> lineBreak = UiLiteral(u"\n");
        TextAppendCodedToBuffer(text, TextCoded(lineBreak.Data()));
    }

    // The ranks the reason's category asks for: the group's best first rank
    // against the reason's, or each member's second rank.
    void AddRankLines() {
        const uint32_t category = LfgReasonCategory(m_reason);
        // A category whose flag is set gets no rank lines: with the first flag there is nothing to
        // meet, and with the second the category is closed.
        const bool first = category == LFG_CATEGORY_FIRST_RANK && !LfgAccountFlag(LFG_FLAG_NO_FIRST_RANK);
        const bool second = category == LFG_CATEGORY_SECOND_RANK && !LfgAccountFlag(LFG_FLAG_NO_SECOND_RANK_CATEGORY);
        if (!first && !second)
            return;
        LfgMemberProgress members[LFG_PROGRESS_MEMBERS_MAX];
        const unsigned count = LfgGroupProgress(members, LFG_PROGRESS_MEMBERS_MAX);
        const auto rank = static_cast<int64_t>(LfgReasonRequiredRank(m_reason));
        TArray<char16_t> text;
        if (first) {
            TextEncodeStrToBuffer(&text, LFG_TEXT_RANK_HEADING);
            // The flags are passed as false because a set flag has already led to the return
            // above. The verdict covers the whole group: with ranks 10 and 25 against 20, both
            // lines use the met text, since one member is enough.
            const bool met = LfgRankRequirementMet(category, LfgReasonRequiredRank(m_reason), members, count, false, false);
            for (unsigned i = 0; i < count; ++i) {
                AddLineBreak(&text);
                AddRankLine(&text, met ? LFG_TEXT_RANK_MET : LFG_TEXT_RANK_SHORT, members[i], members[i].first);
            }
        } else {
            for (unsigned i = 0; i < count; ++i) {
                // This branch has no heading, so a line break goes only between members and not
                // before the first.
                if (i)
                    AddLineBreak(&text);
                // Uses the same +1 as LfgRankRequirementMet, so the number shown is the one that
                // was compared. Each member gets a verdict of their own, because here everyone has
                // to qualify.
                const int64_t value = static_cast<int64_t>(members[i].second) + 1;
                AddRankLine(&text, value < rank ? LFG_TEXT_RANK_SHORT : LFG_TEXT_RANK_MET, members[i], value);
            }
            // Without members the text would be empty, so no child is created and no height is
            // added.
            if (!count)
                return;
        }
        // The two kinds of text use different child codes because Gap puts 5 units above the first
        // kind and none above the second.
        const uint32_t child = FrameCreate(m_frameId, LFG_CHILD_STYLES,
                                           first ? LFG_FILTER_TIP_CHILD_RANKS : LFG_FILTER_TIP_CHILD_SECOND_RANKS,
                                           CtlTextProc, nullptr);
        CtlTextSetCodedText(child, text.Data());
    }

    const LfgReason* m_reason = nullptr;
};

void CLfgFilterEntry::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT) {
        // The reason the own group advertises carries a mark on the right.
        CtlArtBeginContent(m_frameId);
        const Rect2f& rect = static_cast<const FrameContentRecord*>(in)->rect;
        // Drawn from the value stored by the last Refresh, so a changed advertisement shows only
        // after the rows have been refreshed.
        if (m_advertised)
            LfgDrawIcon(m_frameId, 1, Rect2f{rect.x1 - 27.78f, rect.y0 + 2, rect.x1 - 2.78f, rect.y0 + 27},
                        Rect2f{4, 4, 28, 28}, Coord2f{32, 32}, 0xFFFFFFFF, LFG_ART_ADVERTISED);
        return;
    }
    if (msgId == FRAME_MSG_MOUSE_OVER) {
        // The tooltip is made anew each time the pointer comes over the row.
        FrameDestroyIfValid(FrameGetChild(m_frameId, LFG_FILTER_ENTRY_CHILD_TOOLTIP));
        // Creating the tooltip on entering means its text reflects the level, ranks and enabled
        // state of that moment. A null argument means the pointer left, and then the removal above
        // is all that happens.
        if (in && m_reason)
            CtlTooltipCreate(m_frameId, LFG_FILTER_ENTRY_CHILD_TOOLTIP,
                             CtlTooltipContent{0, LfgFilterListEntryTooltipProc, const_cast<LfgReason*>(m_reason)});
        return;
    }
    if (msgId != FRAME_MSG_MOUSE_UP)
        return;
    const auto* mouse = static_cast<const FrameMouseRecord*>(in);
    // Only button 0 chooses. A message without a mouse record is treated as such a click.
    if (mouse && mouse->button != 0)
        return;
    // A click on the chosen row does nothing; one above the level neither.
    if (!m_selected && m_allowed && m_list)
        m_list->RowClicked(m_reason, false);
    // Runs even when the click chose nothing, so a row whose permission has changed shows it now
    // and the next click uses the new answer.
    Refresh();
}

// Guards the cast like the other lookups: the tab can call it on a child that does not exist and
// gets null.
CLfgFilterList* FilterListOf(uint32_t frame) {
    return frame && FrameHasClass(frame, LfgFilterListProc) ? static_cast<CLfgFilterList*>(FrameGetInstance(frame))
                                                            : nullptr;
}
const CLfgFilterEntry* FilterEntryOf(uint32_t frame) {
    return frame && FrameHasClass(frame, LfgFilterListEntryProc)
               ? static_cast<const CLfgFilterEntry*>(FrameGetInstance(frame))
               : nullptr;
}

// ---- the tab ----

class CLookingForGroup final : public CCtlController, private ILfgTab {
public:
    void OnCreate(void*) override {
        // Walks the content by index until it returns null and keeps the records with a
        // non-negative reason index. This has to finish before the filter list is created, because
        // that list reads Reasons() while being created.
        if (!m_reasons.Count())
            for (unsigned i = 0;; ++i) {
                const LfgReason* reason = LfgClient::LfgConstGetReasonByIndex(i);
                if (!reason)
                    break;
                if (LfgClient::LfgConstGetReasonIndex(reason) >= 0)
                    m_reasons.Add(reason);
            }
        // The listings come first: creating the filter list may choose the advertised reason at
        // once, and SelectReason then hands it to the listings child. Both children get the
        // ILfgTab part of this object; with two base classes its address can differ from that of
        // the object, and void* would lose the adjustment.
        FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_TAB_CHILD_LISTINGS, LfgPlayerListProc, static_cast<ILfgTab*>(this));
        FrameCreate(m_frameId, LFG_CHILD_STYLES, LFG_TAB_CHILD_FILTERS, LfgFilterListProc, static_cast<ILfgTab*>(this));
    }
    // Leaving the tab ends the search; the own advertisement stays.
    void OnDestroy() override {
        if (LfgClient::CContext* lfg = LfgClientContext())
            lfg->ClearSearch();
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    // Two columns of half the width each, below a 5-unit gap; the area
    // reaches 27 units further left than the page gives.
    void OnArrange(FrameArrangeRecord* record) override {
        const float right = record->width;
        const float left = -LFG_TAB_LEFT_SHIFT;
        // Two columns plus the gap add up to the full width: at 600 each is 290, so the filters
        // span -27..263 and the listings 283..573. The minimum of 1 keeps a tiny page from
        // producing negative sizes.
        const float width = right * 0.5f - 10 > 1 ? right * 0.5f - 10 : 1;
        const float height = record->height - LFG_TAB_TOP_GAP - 10 > 1 ? record->height - LFG_TAB_TOP_GAP - 10 : 1;
        // What remains of the height after the top gap and the column lies below it: at 400 the
        // column is 385 high and starts at 10.
        const float bottom = record->height - LFG_TAB_TOP_GAP - height;
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_TAB_CHILD_FILTERS), Coord2f{left, bottom}, Coord2f{width, height});
        FrameSetPosSize(FrameGetChild(m_frameId, LFG_TAB_CHILD_LISTINGS),
                        Coord2f{left + width + LFG_TAB_COLUMN_GAP, bottom}, Coord2f{width, height});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // The search already ends when the tab is closed and does not wait for the frame to be
        // destroyed; OnDestroy covers a tab that goes without this message.
        if (msgId == FRAME_MSG_CLOSE) {
            if (LfgClient::CContext* lfg = LfgClientContext())
                lfg->ClearSearch();
            return;
        }
        if (msgId != FRAME_MSG_TIMER)
            return;
        const auto* timer = static_cast<const FrameTimerRecord*>(in);
        if (timer->id == LFG_TAB_TIMER_SELECT) {
            // Repeats the parked choice as a forced one, so it passes the limiter at no cost. If
            // another choice was accepted in the meantime, m_pending is null and RowClicked
            // ignores it.
            if (CLfgFilterList* filters = FilterListOf(FrameGetChild(m_frameId, LFG_TAB_CHILD_FILTERS)))
                filters->RowClicked(m_pending, true);
        } else if (timer->id == LFG_TAB_TIMER_ADVERTISE) {
            // The penalty has drained to the threshold by now, so the lock set in AdvertiseToggled
            // comes off.
            LfgPlayerListSetLocked(FrameGetChild(m_frameId, LFG_TAB_CHILD_LISTINGS), false);
        } else {
            LogPrintfA(LOG_ERROR, "group finding: timer %u of the tab", timer->id);
        }
    }

    // The host's way to choose a reason. It checks the permission itself, since a forced
    // RowClicked does not, and goes through the list so that the rows are marked as well.
    void SelectReasonIfAllowed(const LfgReason* reason) {
        if (!reason || !LfgReasonAllowed(reason))
            return;
        if (CLfgFilterList* filters = FilterListOf(FrameGetChild(m_frameId, LFG_TAB_CHILD_FILTERS)))
            filters->RowClicked(reason, true);
    }
    const LfgReason* Pending() const { return m_pending; }
    float SelectPenalty() const { return m_select.penalty; }

private:
    const TArray<const LfgReason*>& Reasons() const override { return m_reasons; }

    bool SelectReason(const LfgReason* reason, bool forced) override {
        // Forced choices skip Add entirely and leave the penalty as it was. Refused clicks do pay,
        // so clicking on through the wait makes it longer, up to the limiter's cap plus one cost.
        if (!forced && m_select.Add(LFG_SELECT_COST, TimeGetMs()) > LFG_LIMIT_THRESHOLD) {
            m_pending = reason;
            // Restarting the timer leaves one wait running, and since m_pending has just been
            // overwritten, the latest click is the one carried out.
            FrameKillTimer(m_frameId, LFG_TAB_TIMER_SELECT);
            // The penalty falls by one per second, so the amount above the threshold is the time
            // until it is back there: 1.5 over means waiting 1.5 seconds.
            FrameSetTimer(m_frameId, LFG_TAB_TIMER_SELECT, m_select.penalty - LFG_LIMIT_THRESHOLD);
            if (CLfgFilterList* filters = FilterListOf(FrameGetChild(m_frameId, LFG_TAB_CHILD_FILTERS)))
                filters->ShowPending(reason);
            return false;
        }
        if (reason)
            if (LfgClient::CContext* lfg = LfgClientContext())
                lfg->SetSearchReason(reason);
        LfgPlayerListSetReason(FrameGetChild(m_frameId, LFG_TAB_CHILD_LISTINGS), reason);
        // Emptying this also disarms a select timer that may still be running from an earlier
        // refused click.
        m_pending = nullptr;
        return true;
    }

    bool AdvertiseToggled(bool wantAdvertised) override {
        const LfgClient::CContext* lfg = LfgClientContext();
        const bool advertising = lfg && lfg->GetOwnReason();
        // Asking for the state that already holds costs nothing and leaves the limiter and any
        // running lock alone.
        if (wantAdvertised == advertising)
            return true;
        FrameKillTimer(m_frameId, LFG_TAB_TIMER_ADVERTISE);
        // Unlike a choice of reason, the toggle that crosses the threshold still goes through, as
        // the result is true either way. It is the next one that is held back, by locking the
        // listings until the timer fires.
        if (m_advertise.Add(LFG_ADVERTISE_COST, TimeGetMs()) > LFG_LIMIT_THRESHOLD) {
            FrameSetTimer(m_frameId, LFG_TAB_TIMER_ADVERTISE, m_advertise.penalty - LFG_LIMIT_THRESHOLD);
            LfgPlayerListSetLocked(FrameGetChild(m_frameId, LFG_TAB_CHILD_LISTINGS), true);
        }
        return true;
    }

    // Pointers to the content's records in index order. Rows, the search and the advertisement are
    // all compared by these addresses.
    TArray<const LfgReason*> m_reasons;
    // Kept apart so that browsing through reasons does not use up the allowance for advertising,
    // or the other way round.
    LfgLimiter m_select, m_advertise;
    // The choice waiting for the select timer; null when nothing waits.
    const LfgReason* m_pending = nullptr;
};

// The exported functions take plain frame ids from the host, so any id that is not this tab ends
// up as null here.
CLookingForGroup* TabOf(uint32_t frame) {
    return frame && FrameHasClass(frame, LookingForGroupProc) ? static_cast<CLookingForGroup*>(FrameGetInstance(frame))
                                                              : nullptr;
}

}  // namespace

// The address of each of these procs also serves as the frame's class: the lookups compare it
// through FrameHasClass before casting the instance.
void LookingForGroupProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLookingForGroup>::Proc(hdr, in, out);
}
void LfgFilterListProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CLfgFilterList>::Proc(hdr, in, out); }
void LfgFilterListEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLfgFilterEntry>::Proc(hdr, in, out);
}
void LfgFilterListHeaderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLfgFilterHeader>::Proc(hdr, in, out);
}
void LfgFilterListEntryTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CLfgFilterEntryTooltip>::Proc(hdr, in, out);
}

void LookingForGroupSelectReasonIfAllowed(uint32_t tab, const LfgReason* reason) {
    if (CLookingForGroup* page = TabOf(tab))
        page->SelectReasonIfAllowed(reason);
}
// The value carries the address of a reason record and is cast without a check, so the sender must
// pass a pointer to a live record or 0; 0 is ignored as no reason.
void LookingForGroupValue(uint32_t tab, uint64_t value) {
    LookingForGroupSelectReasonIfAllowed(tab, reinterpret_cast<const LfgReason*>(static_cast<uintptr_t>(value)));
}
const LfgReason* LookingForGroupPendingReason(uint32_t tab) {
    const CLookingForGroup* page = TabOf(tab);
    return page ? page->Pending() : nullptr;
}
// This is the penalty as of the last counted click. It does not drain between calls, since
// draining is worked out only inside Add. A frame that is not the tab gives 0.
float LookingForGroupSelectPenalty(uint32_t tab) {
    const CLookingForGroup* page = TabOf(tab);
    return page ? page->SelectPenalty() : 0;
}
uint32_t LfgFilterListFindRow(uint32_t filterList, const LfgReason* reason) {
    CLfgFilterList* list = FilterListOf(filterList);
    return list ? list->FindRow(reason) : 0;
}
// This and the two queries below answer false for a frame that is not a row, which looks the same
// as a row without the state.
bool LfgFilterEntryIsSelected(uint32_t row) {
    const CLfgFilterEntry* entry = FilterEntryOf(row);
    return entry && entry->m_selected;
}
bool LfgFilterEntryIsPending(uint32_t row) {
    const CLfgFilterEntry* entry = FilterEntryOf(row);
    return entry && entry->m_pending;
}
bool LfgFilterEntryIsAllowed(uint32_t row) {
    const CLfgFilterEntry* entry = FilterEntryOf(row);
    return entry && entry->m_allowed;
}
// Finds the section by its category code and returns the band inside it; 0 when the list or the
// category is not there.
uint32_t LfgFilterListSectionHeader(uint32_t filterList, uint32_t category) {
    CLfgFilterList* list = FilterListOf(filterList);
    const uint32_t section = list ? list->FindSection(category) : 0;
    return section ? CtlCollapsibleGetHeaderContent(section) : 0;
}
// True for a closed and an open section alike; the visible mark additionally needs the section to
// be closed.
bool LfgFilterHeaderHoldsSelection(uint32_t header) {
    const CLfgFilterHeader* band = FilterHeaderOf(header);
    return band && band->m_holdsSelection;
}
bool LfgFilterHeaderIsOpen(uint32_t header) {
    const CLfgFilterHeader* band = FilterHeaderOf(header);
    return band && band->m_open;
}

}  // namespace Ui
