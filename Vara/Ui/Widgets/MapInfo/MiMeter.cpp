// The map-completion meters.

#include "Vara/Ui/Widgets/MapInfo/MiMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmMarker.h"

namespace Ui::MapInfo {

// Fills a row of completion meters from a map's counts and shows one letter attachment in a slot.
// SetCompletion walks this table by child code and hands each entry's counts to the matching
// meter's SetMeter, which stores them, decides whether the meter shows and rewrites its label.
// Hovering runs the other way: the meter calls PingCategory on the row it got as its create
// parameter, and the row pings matching markers in the world map's model. The mail slot stands
// apart: it registers with the mail context and looks its letter up again by id when that letter
// changes.
const MiMeterRowEntry MI_METER_ROW[MI_METERS] = {
    {&UiMapCompletion::tasksDone, &UiMapCompletion::tasksTotal, 197915, 72781, 23, 10, 28},
    {&UiMapCompletion::poi1Done, &UiMapCompletion::poi1Total, 197916, 72782, MI_RESTRICTION_NONE, 0, 28},
    {&UiMapCompletion::poi0Done, &UiMapCompletion::poi0Total, 197912, 72779, 39, 26, 28},
    {&UiMapCompletion::challengesDone, &UiMapCompletion::challengesTotal, 197914, 574273, 41, MI_KIND_NONE, 20},
    {&UiMapCompletion::poi3Done, &UiMapCompletion::poi3Total, 197917, 344252, 40, 23, 28},
};

namespace {

constexpr uint32_t METER_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t METER_STYLES = 0x130;
constexpr float METER_ICON_GAP = 4.0f, METER_ROW_GAP = 16.0f, METER_ROW_GAP_SMALL = 4.0f;

// Overrides shared by the meters; a null member falls back to the game's own lookup, so each can
// be replaced alone.
MiMeterSources s_meterSources;

// Without an override the "WcmPings" mission value decides, and 0, also the default passed here,
// means no pings.
bool MeterPingsAllowed() {
    return s_meterSources.pingsAllowed ? s_meterSources.pingsAllowed() : MissionCliGetClientValue("WcmPings", 0) != 0;
}
bool MeterHasCharacter() {
    if (s_meterSources.hasCharacter)
        return s_meterSources.hasCharacter();
    const CharClient::CContext* characters = CharClientContext();
    return characters && characters->GetControlledCharacter();
}
bool MeterLevelRestricted(uint32_t restriction) {
    return s_meterSources.levelRestricted ? s_meterSources.levelRestricted(restriction)
                                     : CharClient::CharClientControlledLevelRestricted(restriction);
}

}  // namespace

void MiMeterSetSources(const MiMeterSources& sources) { s_meterSources = sources; }

// Either match is enough: for child code 0 a marker with markerType 10 or with subKind 28 is
// pinged. A child code past the table matches nothing.
bool MiMeterPings(uint32_t childCode, const WmmMarker& marker) {
    if (childCode >= MI_METERS)
        return false;
    const MiMeterRowEntry& entry = MI_METER_ROW[childCode];
    const WmmMarkerInfo& info = marker.GetInfo();
    // 0 is a real pingKind in the table, so the entry without a kind holds MI_KIND_NONE and is
    // kept out of the markerType test.
    return info.subKind == entry.pingCategory || (entry.pingKind != MI_KIND_NONE && info.markerType == entry.pingKind);
}

// ---- a meter ----

void CMiMeter::OnCreate(void* createParam) {
    m_row = static_cast<CMiMeterRow*>(createParam);
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    if (const uint32_t text = FrameCreate(m_frameId, METER_CHILD_STYLES, MI_METER_CHILD_TEXT, CtlTextProc, nullptr)) {
        // The label takes no mouse input, so the hover that opens the tooltip and sends the pings
        // is left to the meter.
        FrameSetMouseInput(text, 0);
    }
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

bool CMiMeter::Small() const { return FrameTestStyles(m_frameId, MI_ROW_STYLE_SMALL) != 0; }

// Tooltip and restriction are taken on each call, the counts and icon only when a count differs,
// so repeating a call does not redraw the art. Both counts start at UINT32_MAX, which lets the
// first real counts through.
void CMiMeter::SetMeter(uint32_t icon, uint32_t done, uint32_t total, uint32_t tooltip, uint32_t restriction) {
    m_tooltip = tooltip;
    m_restriction = restriction;
    if (done != m_done || total != m_total) {
        m_done = done;
        m_total = total;
        // With MI_ROW_STYLE_NO_COUNT the label reads 0 done while m_done keeps the real count: 7
        // of 12 shows as 0 of 12.
        m_shown = FrameTestStyles(m_frameId, MI_ROW_STYLE_NO_COUNT) ? 0.0f : static_cast<float>(done);
        ASSERTMSG(icon, "icon");
        m_icon = icon;
        FrameInvalidate(m_frameId);
    }
    // Shown with something to do, to a character the category is open to.
    const bool open = !MeterHasCharacter() || ((restriction == MI_RESTRICTION_NONE || !MeterLevelRestricted(restriction)) &&
                                          !MeterLevelRestricted(MI_RESTRICTION_ALL));
    // MI_RESTRICTION_ALL is tested even for a meter without a restriction of its own. With no
    // controlled character no level test applies, and the total alone decides.
    FrameShow(m_frameId, m_total != 0 && open);
    ShowText();
}

// Runs on each update, so it rewrites the label only when the floored count or the total differs
// from the last text written, which m_textDone and m_textTotal remember.
void CMiMeter::ShowText() {
    const uint32_t text = FrameGetChild(m_frameId, MI_METER_CHILD_TEXT);
    const uint32_t shown = static_cast<uint32_t>(std::floor(std::max(0.0f, m_shown)));
    if (!text || (shown == m_textDone && m_total == m_textTotal))
        return;
    m_textDone = shown;
    m_textTotal = m_total;
    CtlTextSetCodedText(text, TextEncodeStrWithParams(MI_METER_TEXT, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, shown),
                                                                      TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, m_total)})
                                  .words);
    FrameInvalidateMeasure(m_frameId);
}

// The width is icon, gap and label: the 32 icon with a label 50 wide gives 32 + 4 + 50 = 86. The
// icon is drawn rather than being a child, so it has to be counted here by hand.
void CMiMeter::OnMeasure(FrameMeasureRecord* record) {
    const float icon = Small() ? MI_METER_ICON_SMALL : MI_METER_ICON;
    const uint32_t text = FrameGetChild(m_frameId, MI_METER_CHILD_TEXT);
    const Coord2f size = text ? FrameGetNativeSizeOrZero(text) : Coord2f{0, 0};
    *record->nativeSize = {icon + METER_ICON_GAP + size.x, std::max(icon, size.y)};
}

void CMiMeter::OnArrange(FrameArrangeRecord* record) {
    const float icon = Small() ? MI_METER_ICON_SMALL : MI_METER_ICON;
    if (const uint32_t text = FrameGetChild(m_frameId, MI_METER_CHILD_TEXT)) {
        const Coord2f size = FrameGetNativeSizeOrZero(text);
        FrameSetPosSize(text, {icon + METER_ICON_GAP, (record->height - size.y) / 2}, size);
    }
}

void CMiMeter::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: ShowText(); break;
    case FRAME_MSG_MOUSE_OVER:
        // The old tooltip goes first on both enter and leave, so a second enter does not add
        // another under the same child code.
        FrameDestroyIfValid(FrameGetChild(m_frameId, MI_METER_CHILD_TOOLTIP));
        if (!CtlMsgUnsigned(in))
            break;
        if (m_tooltip)
            CtlTooltipCreateText(m_frameId, MI_METER_CHILD_TOOLTIP, {TextEncodeStr(m_tooltip).words, 0});
        if (m_row)
            m_row->PingCategory(FrameGetChildCode(m_frameId));
        break;
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        if (!m_icon || !in)
            break;
        const float icon = Small() ? MI_METER_ICON_SMALL : MI_METER_ICON;
        const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
        // Centres the icon in the height: a rect from 0 to 40 with the 32 icon gives y = 4.
        const float y = (r.y0 + r.y1 - icon) / 2;
        CtlArtAddFiles(m_frameId, 0, {r.x0, y, r.x0 + icon, y + icon}, 0xFFFFFFFF, 2, {m_icon}, {icon, icon});
        break;
    }
    default: break;
    }
}

void MiMeterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CMiMeter>::Proc(hdr, in, out); }

// ---- the row ----

void CMiMeterRow::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    // The meters test these two styles on their own frames, so the row has to copy them down.
    const uint32_t passed = (FrameTestStyles(m_frameId, MI_ROW_STYLE_SMALL) ? MI_ROW_STYLE_SMALL : 0) |
                            (FrameTestStyles(m_frameId, MI_ROW_STYLE_NO_COUNT) ? MI_ROW_STYLE_NO_COUNT : 0);
    // Meters start hidden and SetMeter shows them once it has counts. The loop index becomes the
    // child code, which the table lookups and PingCategory rely on.
    for (uint32_t code = 0; code < MI_METERS; ++code)
        if (const uint32_t meter = FrameCreate(m_frameId, passed | METER_STYLES, code, MiMeterProc, this))
            FrameShow(meter, false);
}

CMiMeter* CMiMeterRow::Meter(uint32_t childCode) const {
    const uint32_t meter = FrameGetChild(m_frameId, childCode);
    return meter ? static_cast<CMiMeter*>(FrameGetInstance(meter)) : nullptr;
}

void CMiMeterRow::SetMapCompletion(uint32_t mapId) {
    // Zeroed first, so a total that the call leaves alone reads as 0 and hides its meter.
    UiMapCompletion completion{};
    UiCommonGetMapCompletion(&completion, mapId);
    SetCompletion(completion);
}

void CMiMeterRow::SetCompletion(const UiMapCompletion& completion) {
    for (uint32_t code = 0; code < MI_METERS; ++code)
        if (CMiMeter* meter = Meter(code)) {
            const MiMeterRowEntry& entry = MI_METER_ROW[code];
            meter->SetMeter(entry.icon, completion.*entry.done, completion.*entry.total, entry.tooltip,
                            entry.restriction);
        }
    // SetMeter may have shown or hidden meters, which changes the row's width and the place of the
    // others.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Collects the position and coordinate mode of each marker that MiMeterPings accepts, then pings
// them on the player's floor. Returns the number of pings: 0 when pings are off, there is no map
// model or nothing matches.
uint32_t CMiMeterRow::PingCategory(uint32_t childCode) {
    if (childCode >= MI_METERS) {
        ASSERTMSG(false, "No valid case for switch variable 'childCode'");
        return 0;
    }
    if (!MeterPingsAllowed())
        return 0;
    WorldMap::IWorldMapEnv* env = WorldMap::WorldMapGetEnv();
    WmmContext* model = env ? env->GetModel() : nullptr;
    if (!model)
        return 0;
    const int32_t floor = env->GetPlayerFloor();
    // The model's markers only: its other items carry none.
    TArray<Coord2f> at;
    TArray<uint32_t> modes;
    for (WmmModel* item : model->GetTable(WORLD_MAP_MODEL_TYPE_MARKER)) {
        const WmmMarker& marker = *static_cast<const WmmMarker*>(item);
        if (!MiMeterPings(childCode, marker))
            continue;
        at.Add(marker.GetPosition());
        modes.Add(static_cast<uint32_t>(marker.GetCoordMode()));
    }
    // The pings go in after the walk, so the marker table is not being iterated while AddPing
    // works on the same model.
    for (unsigned i = 0; i < at.Count(); ++i)
        model->AddPing(at[i], modes[i], floor);
    return at.Count();
}

// Hidden meters take neither width nor gap. Shown widths of 80, 90 and 70 with the 16 gap give 80
// + 16 + 90 + 16 + 70 = 272.
void CMiMeterRow::OnMeasure(FrameMeasureRecord* record) {
    const float gap = FrameTestStyles(m_frameId, MI_ROW_STYLE_SMALL) ? METER_ROW_GAP_SMALL : METER_ROW_GAP;
    Coord2f size{0, 0};
    bool first = true;
    for (uint32_t code = 0; code < MI_METERS; ++code) {
        const uint32_t meter = FrameGetChild(m_frameId, code);
        if (!meter || !FrameIsShown(meter))
            continue;
        const Coord2f m = FrameGetNativeSizeOrZero(meter);
        size.x += m.x + (first ? 0 : gap);
        size.y = std::max(size.y, m.y);
        first = false;
    }
    *record->nativeSize = size;
}

void CMiMeterRow::OnArrange(FrameArrangeRecord* record) {
    // The shown meters in a row, centred.
    const float gap = FrameTestStyles(m_frameId, MI_ROW_STYLE_SMALL) ? METER_ROW_GAP_SMALL : METER_ROW_GAP;
    float width = 0;
    bool first = true;
    for (uint32_t code = 0; code < MI_METERS; ++code)
        if (const uint32_t meter = FrameGetChild(m_frameId, code); meter && FrameIsShown(meter)) {
            width += FrameGetNativeSizeOrZero(meter).x + (first ? 0 : gap);
            first = false;
        }
    // In a row 400 wide, meters taking 272 start at (400 - 272) / 2 = 64. If they are wider than
    // the row, x is negative and they overhang both ends equally.
    float x = (record->width - width) / 2;
    for (uint32_t code = 0; code < MI_METERS; ++code)
        if (const uint32_t meter = FrameGetChild(m_frameId, code); meter && FrameIsShown(meter)) {
            const Coord2f m = FrameGetNativeSizeOrZero(meter);
            FrameSetPosSize(meter, {x, (record->height - m.y) / 2}, m);
            x += m.x + gap;
        }
}

void MiMeterRowProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CMiMeterRow>::Proc(hdr, in, out); }

// ---- the mail attachment slot ----

namespace {
constexpr float MAIL_SLOT_SIDE = 48.0f;
constexpr float MAIL_SLOT_COUNT_INSET = 2.0f;
constexpr uint32_t MAIL_SLOT_CHILD_STYLES = 0x108;
constexpr uint32_t MAIL_SLOT_LAYER_TINT = 0, MAIL_SLOT_LAYER_ART = 1;
}  // namespace

float MiMailSlotGetSize() { return MAIL_SLOT_SIDE; }

void CMiMailSlot::OnCreate(void*) {
    // Without a mail context m_mail stays null and Show finds no letter. The registration made
    // here is ended by OnDestroy or OnMailReset.
    if ((m_mail = MailClientContext()) != nullptr)
        m_mail->AddNotify(this);
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    if (ItemDefImage* image =
            CtlInstanceCreateChild<ItemDefImage>(m_frameId, MAIL_SLOT_CHILD_STYLES, MI_MAIL_SLOT_CHILD_IMAGE, nullptr))
        FrameShow(image->m_frameId, false);
    if (const uint32_t count = FrameCreate(m_frameId, 0x10, MI_MAIL_SLOT_CHILD_COUNT, CtlTextProc, nullptr))
        FrameSetMouseInput(count, 0);
}

// The exchange leaves m_mail null, so the notifier is removed once, even if OnMailReset ran
// before.
void CMiMailSlot::OnDestroy() {
    if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
        mail->RemoveNotify(this);
}

void CMiMailSlot::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {MAIL_SLOT_SIDE, MAIL_SLOT_SIDE}; }

void CMiMailSlot::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t image = FrameGetChild(m_frameId, MI_MAIL_SLOT_CHILD_IMAGE))
        FrameSetPosSize(image, {0, 0}, {record->width, record->height});
    if (const uint32_t count = FrameGetChild(m_frameId, MI_MAIL_SLOT_CHILD_COUNT)) {
        // The count is placed by its right edge: in a slot 48 wide a count 12 wide starts at 48 -
        // 12 - 2 = 34.
        const Coord2f size = FrameMeasureOrZero(count, Coord2f{record->width, record->height});
        FrameSetPosSize(count, {record->width - size.x - MAIL_SLOT_COUNT_INSET, MAIL_SLOT_COUNT_INSET}, size);
    }
}

uint32_t CMiMailSlot::GetTint() const {
    if (!GetSlotFlag())
        return MI_MAIL_SLOT_COLOR_UNSHOWN;
    return m_itemDef ? MI_MAIL_SLOT_COLOR_ITEM : MI_MAIL_SLOT_COLOR_EMPTY;
}

void CMiMailSlot::SetSlotFlag(bool set) {
    m_flags = set ? m_flags | FLAG_SHOWN : m_flags & ~FLAG_SHOWN;
    FrameInvalidate(m_frameId);
}

void CMiMailSlot::SetAttachment(uint32_t mailId, uint32_t index) {
    if (mailId == m_mailId && index == m_index)
        return;
    m_mailId = mailId;
    m_index = index;
    Show();
    // Cleared after Show, so a newly named attachment wears the unshown tint until the owner calls
    // SetSlotFlag(true).
    SetSlotFlag(false);
}

// Rebuilds what is shown from m_mailId and m_index, so the notifications need only call it. A
// missing context or letter ends in item id 0, no record, a count of 1 and a hidden image.
void CMiMailSlot::Show() {
    const MailClient::CParcel* parcel = m_mail ? m_mail->FindParcel(m_mailId) : nullptr;
    const MailClient::MailItem* item = parcel ? parcel->GetItem(m_index) : nullptr;
    m_itemId = parcel ? parcel->GetItemId(m_index) : 0;
    // Outside the game (no content loaded) no record is known.
    m_itemDef = item && ContentContext() ? ItemClient::ItemCliFindItemDef(item->contentId) : nullptr;
    m_count = item ? item->count : 1;
    // The class test comes before the cast, because FrameGetInstance's result carries no type to
    // check.
    if (const uint32_t frame = FrameGetChild(m_frameId, MI_MAIL_SLOT_CHILD_IMAGE);
        frame && FrameHasClass(frame, ItemDefImageProc)) {
        auto* image = static_cast<ItemDefImage*>(FrameGetInstance(frame));
        image->SetDef(m_itemDef, nullptr);
        image->SetCount(m_itemDef ? m_count : 0);
        FrameShow(frame, m_itemDef != nullptr);
    }
    // An item whose record is not known shows its count alone.
    TArray<char16_t> line;
    // A count of 1 is not written, and with a known record the image carries the count itself.
    if (m_itemId && !m_itemDef && m_count > 1) {
        // The largest uint32_t has 10 digits, so 12 places leave room for the terminator.
        char digits[12];
        std::snprintf(digits, sizeof digits, "%u", m_count);
        char16_t wide[12] = {};
        for (unsigned i = 0; digits[i]; ++i)
            wide[i] = static_cast<char16_t>(digits[i]);
        UiLiteral(&line, wide);
    }
    CtlTextSetCodedText(FrameGetChild(m_frameId, MI_MAIL_SLOT_CHILD_COUNT), line.Count() ? line.Data() : u"");
    FrameInvalidateArrange(m_frameId);
    FrameInvalidate(m_frameId);
}

// From here on m_mail is null, so OnDestroy does not touch the context again.
void CMiMailSlot::OnMailReset() {
    if (MailClient::CContext* mail = std::exchange(m_mail, nullptr))
        mail->RemoveNotify(this);
}

void CMiMailSlot::OnParcelRemoved(MailClient::CParcel* parcel, unsigned) {
    if (!Names(parcel))
        return;
    // The letter goes right after this call: the slot lets it go now.
    m_mailId = MI_MAIL_SLOT_NONE;
    // m_mailId no longer names the letter, so Show drops the item and record taken from it.
    Show();
}

void CMiMailSlot::OnParcelItemTaken(MailClient::CParcel* parcel, uint32_t) {
    if (Names(parcel))
        Show();
}

void CMiMailSlot::OnParcelItemCount(MailClient::CParcel* parcel, uint32_t, uint32_t) {
    if (Names(parcel))
        Show();
}

void CMiMailSlot::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_OVER:
        m_flags = CtlMsgUnsigned(in) ? m_flags | FLAG_HOVER : m_flags & ~FLAG_HOVER;
        break;
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        if (!in)
            break;
        const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
        FrameAddContentSolid(m_frameId, r, GetTint(), MAIL_SLOT_LAYER_TINT);
        // The ring goes by m_itemId, not by the record, so an item whose record is not known still
        // gets the full colour.
        CtlArtAddFiles(m_frameId, MAIL_SLOT_LAYER_ART, r, m_itemId ? MI_MAIL_SLOT_ART_COLOR : MI_MAIL_SLOT_ART_COLOR_EMPTY,
                       2, {MI_MAIL_SLOT_ART}, {MAIL_SLOT_SIDE, MAIL_SLOT_SIDE});
        break;
    }
    default: break;
    }
}

void MiMailSlotProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CMiMailSlot>::Proc(hdr, in, out); }

}  // namespace Ui::MapInfo
