/*
 * Builds the award panel of character select from the account's summary: a header with the account
 * name, a VIP badge, and four awards under two section titles. CharSelectAwards::Build() reads the
 * values, fills m_info and remakes the child frames, which take what they need from the pointer
 * given at creation. SetCharacter() just marks the panel and the next Update() rebuilds it, so
 * several calls between two updates cost one build. The children report their sizes and the panel
 * stacks them from its top edge down. Static pointers, shared by all panels, can replace the
 * sources of values and names.
 */
#include "Vara/Ui/Widgets/CharSelect/CharSelectAwards.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharRankRules.h"
#include "Vara/Char/CharVip.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Wvw/WvwConst.h"

namespace {

constexpr uint32_t AWARDS_TEXT_NUMBER = 49780;
constexpr uint32_t AWARDS_TEXT_SECTION_ACCOUNT = 618054, AWARDS_TEXT_SECTION_POINTS = 47153;
constexpr uint32_t AWARDS_TEXT_MASTERY = 618103, AWARDS_TOOLTIP_MASTERY = 619295;
constexpr uint32_t AWARDS_TEXT_PVP_RANK = 615910, AWARDS_TOOLTIP_PVP = 618106;
constexpr uint32_t AWARDS_TEXT_WVW_RANK = 618038, AWARDS_TOOLTIP_WVW = 618063;
constexpr uint32_t AWARDS_TEXT_POINTS = 620351, AWARDS_TOOLTIP_POINTS_TITLE = 302986, AWARDS_TOOLTIP_POINTS = 614245;
constexpr uint32_t AWARDS_TEXT_VIP_TITLE = 619508, AWARDS_TEXT_VIP_BODY = 619321;
constexpr uint32_t AWARDS_PARAM_NUMBER = 1, AWARDS_PARAM_NAME = 13;

constexpr uint32_t AWARDS_STYLES = 0x10;
constexpr uint32_t AWARDS_TITLE_FONT = 6, AWARDS_VALUE_FONT = 9, AWARDS_POINTS_FONT = 0;
constexpr uint32_t AWARDS_SECTION_FONT = 3, AWARDS_HEADER_FONT = 0, AWARDS_VIP_FONT = 9;
constexpr uint32_t AWARDS_HEADER_COLOR = 0xFFFFFFFF, AWARDS_SUFFIX_COLOR = 0xFF9A9A9A;
constexpr uint32_t AWARDS_SECTION_COLOR = 0xFFE8C872, AWARDS_TITLE_COLOR = 0xFFDCDCDC, AWARDS_VALUE_COLOR = 0xFFFFFFFF;
constexpr float AWARDS_ICON = 40;  // the award icons' size; mastery and PvP at 1.5 times it
constexpr float AWARDS_POINTS_ICON = 48;
constexpr float AWARDS_VIP_ICON = 32;
constexpr float AWARDS_WIDTH = 376, AWARDS_INDENT = 15;
constexpr float AWARDS_HEADER_HEIGHT = 73, AWARDS_SECTION_HEIGHT = 40;
constexpr float AWARDS_ICON_COLUMN = 64, AWARDS_TITLE_HEIGHT = 34, AWARDS_ROW_GAP = 5, AWARDS_VALUE_HEIGHT = 47;
// Used as row heights: Build() stores them in width, and CharSelectAwardEntry::OnMeasure() reports
// that as y.
constexpr float AWARDS_WIDTH_ENTRY = 81, AWARDS_WIDTH_POINTS = 64;
constexpr float AWARDS_WIPE_SECONDS = 0.5f;
// 80 % of the art about its centre.
constexpr Rect2f AWARDS_CROP = {0.1f, 0.1f, 0.9f, 0.9f};
constexpr Rect2f AWARDS_WHOLE = {0, 0, 1, 1};

// The rows below the header: {award, section kind}; a section's title
// stands before its first award.
struct AwardRow {
    // award indexes m_info, section indexes AWARDS_SECTION_TEXTS.
    uint32_t award, section;
};
// Awards of one section must stand together: Build() adds a title whenever the section differs
// from the row before, so a split section would get its title twice.
constexpr AwardRow AWARDS_ROWS[] = {{CHAR_SELECT_AWARD_MASTERY, 0}, {CHAR_SELECT_AWARD_PVP, 0}, {CHAR_SELECT_AWARD_WVW, 0},
                                    {CHAR_SELECT_AWARD_POINTS, 1}};
constexpr uint32_t AWARDS_SECTION_TEXTS[2] = {AWARDS_TEXT_SECTION_ACCOUNT, AWARDS_TEXT_SECTION_POINTS};
// One past the last row code: four awards and two titles take six codes. A row added to
// AWARDS_ROWS needs this raised, or Build() would not destroy it and the measure and arrange loops
// would pass over it.
constexpr uint32_t AWARDS_LAST_ROW = CHAR_SELECT_AWARDS_FIRST_ROW + 6;

bool (*s_awardValues)(CharSelectAwardValues* out) = nullptr;
const char16_t* (*s_awardAccountName)() = nullptr;
// Not owned: the table has to stay alive as long as a panel may be built.
const CharSelectAwardRanks* s_awardRanks = nullptr;

// False means there are no values to show; Build() then fills the panel with zeros.
bool AwardsAccountValues(CharSelectAwardValues* out) {
    if (s_awardValues)
        return s_awardValues(out);
    CharClient::CContext* characters = CharClientContext();
    if (!characters)
        return false;
    // The values below are filled in by position, so their order must match the members of
    // CharSelectAwardValues.
    const CharClient::AccountSummary& s = characters->GetAccountPrefs().GetAccountSummary();
    *out = CharSelectAwardValues{s.awesomePoints, s.masteryStat, s.pvpStat, s.wvwStat, s.vipLevel, s.vipActive};
    return true;
}

const char16_t* AwardsAccountName() {
    if (s_awardAccountName)
        return s_awardAccountName();
    return NetVaraClientGetPortalLoginName();
}

// The replacement table may leave a function null; that lookup then falls back to the game's own
// ranks. The WvW lookup below does the same.
uint32_t AwardsPvpName(uint32_t rank) {
    return s_awardRanks && s_awardRanks->pvpName ? s_awardRanks->pvpName(rank) : ConstCharPvpRankRangeName(rank);
}

// nameText may be used only when this returns true.
bool AwardsWvwName(uint32_t rank, uint32_t* nameText) {
    if (s_awardRanks && s_awardRanks->wvwName)
        return s_awardRanks->wvwName(rank, nameText);
    // Rank 0 is below every rank the table holds.
    if (!rank)
        return false;
    TArray<WvwRankEntry> table;
    // Building the table and finding the rank in it can each fail, and either ends in false. The
    // title is read below while the local table still exists.
    const void* def = WvwConstBuildRankTable(&table) ? WvwConstGetRankDef(table, static_cast<int32_t>(rank)) : nullptr;
    if (!def)
        return false;
    *nameText = WvwConstGetRankTitle(def);
    return true;
}

// The summary's WvW rank is the server's: a rank without a definition is
// logged (once for each rank) and shown with the plain title.
void AwardsLogMissingWvwRank(uint32_t rank) {
    // Kept for the life of the process, so that rebuilding the panel does not repeat the line. It
    // grows by one for each distinct rank, which keeps the plain search cheap.
    static TArray<uint32_t> logged;
    for (uint32_t r : logged)
        if (r == rank)
            return;
    logged.Add(rank);
    LogPrintfA(LOG_ERROR, "character select: WvW rank %u has no rank definition; its award shows the plain title", rank);
}

void AwardsNumber(TArray<char16_t>* out, uint32_t number) {
    TextSetBufferStrWithParams(out, AWARDS_TEXT_NUMBER, {TextParam::Number(AWARDS_PARAM_NUMBER, number)});
}

// Sets one text inside another. The name is encoded into a buffer of its own, which has to stay
// alive until the outer text is built around it.
void AwardsNamed(TArray<char16_t>* out, uint32_t textId, uint32_t nameText) {
    TArray<char16_t> name;
    TextSetBufferStr(&name, nameText);
    TextSetBufferStrWithParams(out, textId, {TextParam::Coded(AWARDS_PARAM_NAME, TextCoded(name.Data()))});
}

// coded must be encoded text, such as AwardsNumber() or AwardsLiteral() make. The label takes no
// mouse input, which leaves the pointer to the frame around it and its tooltip.
uint32_t AwardsText(uint32_t parent, uint32_t code, uint32_t font, uint32_t color, const char16_t* coded) {
    const uint32_t text = FrameCreate(parent, AWARDS_STYLES, code, CtlTextProc, nullptr);
    CtlTextSetFont(text, static_cast<int32_t>(font));
    CtlTextSetColor(text, color);
    CtlTextSetCodedText(text, coded);
    FrameSetMouseInput(text, 0);
    return text;
}

void AwardsLiteral(TArray<char16_t>* out, const char16_t* text) {
    TextSetBufferStrWithParams(out, UI_TEXT_LITERAL_LINE, {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{text})});
}

float AwardsRowHeight(uint32_t frame) {
    const Coord2f size = FrameGetNativeSize(frame);
    return size.y;
}

void AwardsHeaderProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CharSelectAwardsHeader>::Proc(hdr, in, out); }
void AwardsVipProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CharSelectAwardsVip>::Proc(hdr, in, out); }
void AwardsTitleProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CharSelectAwardsTitle>::Proc(hdr, in, out); }
void AwardsEntryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CharSelectAwardEntry>::Proc(hdr, in, out); }

}  // namespace

// Null for either one restores the account's own source. Values are read in Build() and the name
// when a header is created, so a change shows at the next build and not in frames already
// standing.
void CharSelectAwardsSetSource(bool (*values)(CharSelectAwardValues* out), const char16_t* (*accountName)()) {
    s_awardValues = values;
    s_awardAccountName = accountName;
}

void CharSelectAwardsSetRanks(const CharSelectAwardRanks* ranks) { s_awardRanks = ranks; }

void CharSelectAwardsProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CharSelectAwards>::Proc(hdr, in, out);
}

// ---- the panel ----

void CharSelectAwards::OnCreate(void* createParam) {
    // The wipe has to be set up before the first content message, which draws the ground from its
    // parameters.
    m_wipe.Init(AWARDS_WIPE_SECONDS, AWARDS_WIPE_SECONDS, nullptr);
    m_wipe.SetState(Ui::WIPE_STATE_IN);
    // The scene may hand the selected character at once.
    if (createParam)
        SetCharacter(static_cast<const CharListEntry*>(createParam));
    CharSelectSummary summary;
    if (m_hasEntry && CharSelectDecodeSummary(m_entry, &summary))
        m_sex = summary.Sex();
    // SetCharacter() marks the panel when an entry was given. The mark is cleared because Build()
    // follows at once; the first Update() would otherwise build everything a second time.
    m_dirty = false;
    Build();
}

void CharSelectAwards::OnDestroy() { CtlArtForget(m_frameId); }

// Stores a copy of the entry and leaves the work to Update(). Null empties the entry but still
// marks the panel, so it is built again.
void CharSelectAwards::SetCharacter(const CharListEntry* entry) {
    m_hasEntry = entry != nullptr;
    m_entry = entry ? *entry : CharListEntry{};
    m_dirty = true;
}

void CharSelectAwards::Update(float elapsed) {
    // Drawn again while the fade moves; a shown or hidden panel stands still.
    const uint32_t state = m_wipe.GetWipeState();
    // The state was taken before this step, so the step that ends a fade is drawn too and the
    // panel does not stop just short of its final look.
    m_wipe.Advance(elapsed);
    if (state == Ui::WIPE_STATE_IN || state == Ui::WIPE_STATE_OUT || m_wipe.GetWipeState() != state)
        FrameInvalidate(m_frameId);
    // The account's values are read again in Build(), so new values alone do not reach the panel
    // until SetCharacter() marks it.
    if (!m_dirty)
        return;
    // A summary that does not decode keeps the gender the texts had.
    CharSelectSummary summary;
    if (m_hasEntry && CharSelectDecodeSummary(m_entry, &summary))
        m_sex = summary.Sex();
    m_dirty = false;
    Build();
    FrameInvalidate(m_frameId);
}

// Fills m_info first and remakes the children after, because an entry frame takes its texts and
// icon from m_info while it is being created.
void CharSelectAwards::Build() {
    CharSelectAwardValues v{};
    if (!AwardsAccountValues(&v))
        v = CharSelectAwardValues{};

    CharSelectAwardInfo& mastery = m_info[CHAR_SELECT_AWARD_MASTERY];
    TextSetBufferStr(&mastery.title, AWARDS_TEXT_MASTERY);
    AwardsNumber(&mastery.value, v.masteryStat);
    mastery.titleFont = AWARDS_TITLE_FONT, mastery.valueFont = AWARDS_VALUE_FONT;
    mastery.icon = CHAR_SELECT_AWARD_MASTERY_ICON, mastery.iconSize = 1.5f * AWARDS_ICON, mastery.iconRect = AWARDS_CROP;
    mastery.width = AWARDS_WIDTH_ENTRY;
    mastery.tooltipTitle = AWARDS_TEXT_MASTERY, mastery.tooltipText = AWARDS_TOOLTIP_MASTERY;

    // The PvP rank: the range holding the rank (0 reads as 1).
    CharSelectAwardInfo& pvp = m_info[CHAR_SELECT_AWARD_PVP];
    // Rank 0 is looked up as 1 for the name, while the value beneath still shows 0. A rank without
    // a range name gets the plain title.
    if (const uint32_t name = AwardsPvpName(std::max(v.pvpStat, 1u)))
        AwardsNamed(&pvp.title, AWARDS_TEXT_PVP_RANK, name);
    else
        TextSetBufferStr(&pvp.title, CHAR_SELECT_AWARD_PVP_TITLE_NONE);
    AwardsNumber(&pvp.value, v.pvpStat);
    pvp.titleFont = AWARDS_TITLE_FONT, pvp.valueFont = AWARDS_VALUE_FONT;
    pvp.icon = CHAR_SELECT_AWARD_PVP_ICON, pvp.iconSize = 1.5f * AWARDS_ICON, pvp.iconRect = AWARDS_CROP;
    pvp.width = AWARDS_WIDTH_ENTRY;
    pvp.tooltipTitle = CHAR_SELECT_AWARD_PVP_TITLE_NONE, pvp.tooltipText = AWARDS_TOOLTIP_PVP;

    CharSelectAwardInfo& wvw = m_info[CHAR_SELECT_AWARD_WVW];
    uint32_t wvwName = 0;
    if (AwardsWvwName(v.wvwStat, &wvwName)) {
        AwardsNamed(&wvw.title, AWARDS_TEXT_WVW_RANK, wvwName);
    } else {
        AwardsLogMissingWvwRank(v.wvwStat);
        TextSetBufferStr(&wvw.title, CHAR_SELECT_AWARD_WVW_TITLE_NONE);
    }
    AwardsNumber(&wvw.value, v.wvwStat);
    wvw.titleFont = AWARDS_TITLE_FONT, wvw.valueFont = AWARDS_VALUE_FONT;
    wvw.icon = CHAR_SELECT_AWARD_WVW_ICON, wvw.iconSize = 1.5f * AWARDS_ICON, wvw.iconRect = AWARDS_WHOLE;
    wvw.width = AWARDS_WIDTH_ENTRY;
    wvw.tooltipTitle = CHAR_SELECT_AWARD_WVW_TITLE_NONE, wvw.tooltipText = AWARDS_TOOLTIP_WVW;

    CharSelectAwardInfo& points = m_info[CHAR_SELECT_AWARD_POINTS];
    TextSetBufferStr(&points.title, AWARDS_TEXT_POINTS);
    AwardsNumber(&points.value, v.awesomePoints);
    points.titleFont = AWARDS_TITLE_FONT, points.valueFont = AWARDS_POINTS_FONT;
    points.icon = CHAR_SELECT_AWARD_POINTS_ICON, points.iconSize = AWARDS_POINTS_ICON, points.iconRect = AWARDS_WHOLE;
    points.width = AWARDS_WIDTH_POINTS;
    points.tooltipTitle = AWARDS_TOOLTIP_POINTS_TITLE, points.tooltipText = AWARDS_TOOLTIP_POINTS;

    // The rows, the header and the badge made again.
    for (uint32_t code = CHAR_SELECT_AWARDS_HEADER; code < AWARDS_LAST_ROW; ++code)
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    // Titles and awards share one run of codes: account title, mastery, PvP, WvW, points title and
    // points take the first row's code + 0 to + 5.
    uint32_t code = CHAR_SELECT_AWARDS_FIRST_ROW;
    // No row has this section, so the first row gets its title.
    uint32_t section = UINT32_MAX;
    for (const AwardRow& row : AWARDS_ROWS) {
        if (row.section != section) {
            section = row.section;
            TArray<char16_t> title;
            TextSetBufferStr(&title, AWARDS_SECTION_TEXTS[section]);
            FrameCreate(m_frameId, AWARDS_STYLES, code++, AwardsTitleProc, title.Data());
        }
        FrameCreate(m_frameId, AWARDS_STYLES, code++, AwardsEntryProc, &m_info[row.award]);
    }
    FrameCreate(m_frameId, AWARDS_STYLES, CHAR_SELECT_AWARDS_HEADER, AwardsHeaderProc, nullptr);
    // v is a local, which serves because the badge reads it while being created and keeps just the
    // level.
    FrameCreate(m_frameId, AWARDS_STYLES, CHAR_SELECT_AWARDS_VIP, AwardsVipProc, &v);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// With the rows in place the height is 73 for the header, 2 x 40 for the titles, and 3 x 81 and 64
// for the awards, 460 in all.
void CharSelectAwards::OnMeasure(FrameMeasureRecord* record) {
    float height = AWARDS_HEADER_HEIGHT;
    for (uint32_t code = CHAR_SELECT_AWARDS_FIRST_ROW; code < AWARDS_LAST_ROW; ++code)
        if (const uint32_t row = FrameGetChild(m_frameId, code))
            height += AwardsRowHeight(row);
    *record->nativeSize = Coord2f{AWARDS_WIDTH, height};
}

// The badge and the header along the top, the rows below, indented.
void CharSelectAwards::OnArrange(FrameArrangeRecord* record) {
    // Y counts up from the bottom edge, so a row is placed by taking its height off top. At a
    // height of 460 the header starts at 387, the first title at 347, mastery at 266, and the
    // points row comes down to 0.
    float top = record->height;
    const uint32_t vip = FrameGetChild(m_frameId, CHAR_SELECT_AWARDS_VIP);
    // Without a VIP level the badge measures 0 wide and the header starts at the left edge.
    const float vipWidth = vip ? FrameGetNativeSize(vip).x : 0;
    FrameSetPosSize(vip, Coord2f{0, top - AWARDS_HEADER_HEIGHT}, Coord2f{vipWidth, AWARDS_HEADER_HEIGHT});
    FrameSetPosSize(FrameGetChild(m_frameId, CHAR_SELECT_AWARDS_HEADER), Coord2f{vipWidth, top - AWARDS_HEADER_HEIGHT},
                    Coord2f{std::max(0.0f, record->width - vipWidth), AWARDS_HEADER_HEIGHT});
    top -= AWARDS_HEADER_HEIGHT;
    for (uint32_t code = CHAR_SELECT_AWARDS_FIRST_ROW; code < AWARDS_LAST_ROW; ++code) {
        const uint32_t row = FrameGetChild(m_frameId, code);
        if (!row)
            continue;
        const float h = AwardsRowHeight(row);
        FrameSetPosSize(row, Coord2f{AWARDS_INDENT, top - h}, Coord2f{std::max(0.0f, record->width - AWARDS_INDENT), h});
        top -= h;
    }
}

void CharSelectAwards::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: {
        ASSERTMSG(m_wipe.GetWipeState() < Ui::WIPE_STATE_COUNT, "No valid case for switch variable 'm_wipe.GetWipeState()'");
        // A message without a record counts as no time passed; a marked panel is still rebuilt.
        Update(in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0);
        break;
    }
    case FRAME_MSG_CONTENT: {
        // The panel's ground wipes in: the wipe's in and out values are
        // the material's inner rectangle.
        const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
        CtlArtBeginContent(m_frameId);
        FrameContentParams params;
        params.SetLayer(2);
        params.SetColor(0xFFFFFFFF);
        params.SetModelRect(r);
        params.materialDims = Coord2f{512, 512};
        MaterialParams wipe;
        m_wipe.GetParams(&wipe);
        params.SetInnerRect(wipe.AsRect());
        CtlArtAddQuad(m_frameId, &params, 10, CHAR_SELECT_AWARDS_ART, 2);
        break;
    }
    default: break;
    }
}

// ---- the header ----

void CharSelectAwardsHeader::OnCreate(void*) {
    // The portal's name is outside text: one the text system cannot show
    // as a literal leaves the header blank.
    const char16_t* account = AwardsAccountName();
    if (account && !TextValidateLiteral(account))
        account = nullptr;
    char16_t plain[72] = {}, full[72] = {};
    PlUtilGetUserDisplayName(account ? account : u"", plain, 72, false);
    PlUtilGetUserDisplayName(account ? account : u"", full, 72, true);
    // The suffix is the part from the first dot on, so "abc.12" gives ".12". Without a dot the
    // scan stops at the terminator and the suffix is empty. It gets a label of its own because its
    // colour differs from the name's.
    const char16_t* suffix = full;
    while (*suffix && *suffix != u'.')
        ++suffix;
    TArray<char16_t> text;
    AwardsLiteral(&text, plain);
    AwardsText(m_frameId, 0, AWARDS_HEADER_FONT, AWARDS_HEADER_COLOR, text.Data());
    AwardsLiteral(&text, suffix);
    AwardsText(m_frameId, 1, AWARDS_HEADER_FONT, AWARDS_SUFFIX_COLOR, text.Data());
}

void CharSelectAwardsHeader::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f a = FrameGetNativeSize(FrameGetChild(m_frameId, 0));
    const Coord2f b = FrameGetNativeSize(FrameGetChild(m_frameId, 1));
    *record->nativeSize = Coord2f{a.x + b.x, AWARDS_HEADER_HEIGHT};
}

void CharSelectAwardsHeader::OnArrange(FrameArrangeRecord* record) {
    const uint32_t name = FrameGetChild(m_frameId, 0), suffix = FrameGetChild(m_frameId, 1);
    const Coord2f a = FrameGetNativeSize(name), b = FrameGetNativeSize(suffix);
    // Both labels share one y, worked out from the higher of them: heights of 20 and 16 in 73 give
    // 26.5. The suffix starts where the name ends.
    const float y = (record->height - std::max(a.y, b.y)) / 2;
    FrameSetPosSize(name, Coord2f{0, y}, a);
    FrameSetPosSize(suffix, Coord2f{a.x, y}, b);
}

// ---- the VIP badge ----

void CharSelectAwardsVip::OnCreate(void* createParam) {
    const auto* values = static_cast<const CharSelectAwardValues*>(createParam);
    // Level 0 means no badge: no children are made, and the measure, arrange and message methods
    // test m_level before they touch one.
    m_level = values ? values->vipLevel : 0;
    if (!m_level)
        return;
    FrameSetMouseInput(m_frameId, 0x100);
    TArray<char16_t> text;
    AwardsNumber(&text, m_level);
    AwardsText(m_frameId, 0, AWARDS_VIP_FONT, AWARDS_VALUE_COLOR, text.Data());
    // values cannot be null from here on, as m_level was read from it and is not 0.
    if (Ui::SimpleImage* image = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, AWARDS_STYLES, 1, nullptr)) {
        // The level is capped before the tier lookup and the tier after it, while the number
        // beside the icon shows the level uncapped.
        const uint32_t tier = std::min(VipTierFromLevel(std::min(m_level, VIP_MAX_LEVEL)), VIP_TIERS);
        const CtlArtName name = CtlArtFileName(VipGetTierIcon(tier));
        image->SetImageWhole(name.chars, Coord2f{AWARDS_VIP_ICON, AWARDS_VIP_ICON});
        // An inactive VIP standing shows its icon dimmed.
        image->SetColor(values->vipActive ? 0xFFFFFFFF : 0x80FFFFFF);
        FrameSetMouseInput(image->m_frameId, 0);
    }
}

void CharSelectAwardsVip::OnMeasure(FrameMeasureRecord* record) {
    if (!m_level) {
        *record->nativeSize = Coord2f{0, 0};
        return;
    }
    // Left margin, icon, number and a gap before the header: a number 20 wide gives 15 + 32 + 20 +
    // 5 = 72.
    const Coord2f text = FrameGetNativeSize(FrameGetChild(m_frameId, 0));
    *record->nativeSize = Coord2f{AWARDS_INDENT + AWARDS_VIP_ICON + text.x + AWARDS_ROW_GAP, AWARDS_HEADER_HEIGHT};
}

void CharSelectAwardsVip::OnArrange(FrameArrangeRecord* record) {
    if (!m_level)
        return;
    const float y = (record->height - AWARDS_VIP_ICON) / 2;
    FrameSetPosSize(FrameGetChild(m_frameId, 1), Coord2f{AWARDS_INDENT, y}, Coord2f{AWARDS_VIP_ICON, AWARDS_VIP_ICON});
    const uint32_t text = FrameGetChild(m_frameId, 0);
    const Coord2f size = FrameGetNativeSize(text);
    FrameSetPosSize(text, Coord2f{AWARDS_INDENT + AWARDS_VIP_ICON, (record->height - size.y) / 2}, size);
}

void CharSelectAwardsVip::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_OVER || !m_level)
        return;
    // The old tooltip is destroyed on entering as on leaving, so a second entry message cannot
    // leave two. Child code 2 follows the number at 0 and the icon at 1.
    FrameDestroyIfValid(FrameGetChild(m_frameId, 2));
    if (CtlMsgUnsigned(in) == 0)
        return;
    TArray<char16_t> title, body;
    TextSetBufferStr(&title, AWARDS_TEXT_VIP_TITLE);
    TextSetBufferStr(&body, AWARDS_TEXT_VIP_BODY);
    CtlTooltipCreateCustom(m_frameId, 2, title.Data(), body.Data(), 0);
}

// ---- a section's title ----

void CharSelectAwardsTitle::OnCreate(void* createParam) {
    // The parameter is the encoded title itself, from a buffer local to Build(), so it goes to the
    // label here and no pointer to it is kept.
    const uint32_t text =
        AwardsText(m_frameId, 0, AWARDS_SECTION_FONT, AWARDS_SECTION_COLOR, static_cast<const char16_t*>(createParam));
    (void)text;
}

void CharSelectAwardsTitle::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AWARDS_WIDTH - AWARDS_INDENT, AWARDS_SECTION_HEIGHT};
}

void CharSelectAwardsTitle::OnArrange(FrameArrangeRecord* record) {
    const uint32_t text = FrameGetChild(m_frameId, 0);
    const Coord2f size = FrameGetNativeSize(text);
    // Full width, but its own height and centred: a label 20 high in a row of 40 starts at y = 10.
    FrameSetPosSize(text, Coord2f{0, (record->height - size.y) / 2}, Coord2f{record->width, size.y});
}

// ---- an award ----

void CharSelectAwardEntry::OnCreate(void* createParam) {
    // The fields that later messages need are copied to members; title and value go straight to
    // their labels. A null parameter leaves the frame without children.
    const auto* info = static_cast<const CharSelectAwardInfo*>(createParam);
    if (!info)
        return;
    m_icon = info->icon;
    m_iconSize = info->iconSize;
    m_iconRect = info->iconRect;
    m_width = info->width;
    m_tooltipTitle = info->tooltipTitle;
    m_tooltipText = info->tooltipText;
    if (Ui::SimpleImage* image = CtlInstanceCreateChild<Ui::SimpleImage>(m_frameId, AWARDS_STYLES, 0, nullptr)) {
        const CtlArtName name = CtlArtFileName(m_icon);
        image->SetImageWhole(name.chars, Coord2f{m_iconSize, m_iconSize});
        image->SetTextureRect(m_iconRect);
        FrameSetMouseInput(image->m_frameId, 0);
    }
    AwardsText(m_frameId, 1, info->titleFont, AWARDS_TITLE_COLOR, info->title.Data());
    AwardsText(m_frameId, 2, info->valueFont, AWARDS_VALUE_COLOR, info->value.Data());
    // The same test as in OnFrameMsg(): an award with neither tooltip text does not ask for the
    // mouse.
    if (m_tooltipTitle || m_tooltipText)
        FrameSetMouseInput(m_frameId, 0x100);
}

void CharSelectAwardEntry::OnDestroy() {}

void CharSelectAwardEntry::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{AWARDS_WIDTH - AWARDS_INDENT, m_width};
}

// The icon centred in its column; the title above the value beside it.
void CharSelectAwardEntry::OnArrange(FrameArrangeRecord* record) {
    const float h = record->height;
    // Centred in the 64 column: an icon of 60 starts at x = 2, one of 48 at x = 8.
    FrameSetPosSize(FrameGetChild(m_frameId, 0), Coord2f{(AWARDS_ICON_COLUMN - m_iconSize) / 2, (h - m_iconSize) / 2},
                    Coord2f{m_iconSize, m_iconSize});
    const float x = AWARDS_ICON_COLUMN + AWARDS_ROW_GAP;
    const float w = std::max(0.0f, record->width - x);
    const float block = AWARDS_TITLE_HEIGHT + AWARDS_ROW_GAP + AWARDS_VALUE_HEIGHT;
    // Title, gap and value form a block of 34 + 5 + 47 = 86, centred in the row's height. A row of
    // 100 puts its top at 93, the title at 59 and the value at 7. In a row lower than 86 the clamp
    // sets the block's top at the row's top.
    const float top = h - std::max(0.0f, (h - block) / 2);
    FrameSetPosSize(FrameGetChild(m_frameId, 1), Coord2f{x, top - AWARDS_TITLE_HEIGHT}, Coord2f{w, AWARDS_TITLE_HEIGHT});
    FrameSetPosSize(FrameGetChild(m_frameId, 2), Coord2f{x, top - block}, Coord2f{w, AWARDS_VALUE_HEIGHT});
}

void CharSelectAwardEntry::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_OVER || !(m_tooltipTitle || m_tooltipText))
        return;
    // Handled as in the VIP badge, but under child code 3, since 0 to 2 are the icon, the title
    // and the value.
    FrameDestroyIfValid(FrameGetChild(m_frameId, 3));
    if (CtlMsgUnsigned(in) == 0)
        return;
    TArray<char16_t> title, body;
    TextSetBufferStr(&title, m_tooltipTitle);
    TextSetBufferStr(&body, m_tooltipText);
    CtlTooltipCreateCustom(m_frameId, 3, title.Data(), body.Data(), 0);
}
