#pragma once
// The map-completion meters: a row of five, one per completion category of
// a map (tasks, points of interest of kinds 1, 0 and 3, character
// challenges), each its icon and "done / total". A category with nothing
// to do, or one the controlled character is too low for, is hidden. The
// game-load scene shows the row for the map it loads. Pointing at a meter
// opens its tooltip and, where the server allows pings ("WcmPings"), pings
// the world map's markers of its category. The mail attachment slot, the
// one the mail read page shows a letter's items in, lives here too.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Services/Common/Common.h"

class WmmMarker;

namespace Ui::MapInfo {

constexpr uint32_t MI_METERS = 5;
constexpr uint32_t MI_METER_CHILD_ICON = 0, MI_METER_CHILD_TEXT = 1, MI_METER_CHILD_TOOLTIP = 2;
// Row styles: small icons, and counts that show 0 done.
constexpr uint32_t MI_ROW_STYLE_SMALL = 512, MI_ROW_STYLE_NO_COUNT = 1024;
constexpr uint32_t MI_METER_TEXT = 46678;  // "%num1% / %num2%"
constexpr float MI_METER_ICON = 32.0f, MI_METER_ICON_SMALL = 16.0f;
constexpr uint32_t MI_RESTRICTION_NONE = 0, MI_RESTRICTION_ALL = 22;
constexpr uint32_t MI_KIND_NONE = UINT32_MAX;

// One meter of the row (by child code): its pair of UiMapCompletion, icon,
// tooltip, level restriction and the markers it pings (kind, category).
struct MiMeterRowEntry {
    uint32_t UiMapCompletion::*done;
    uint32_t UiMapCompletion::*total;
    uint32_t icon;
    uint32_t tooltip;
    uint32_t restriction;
    uint32_t pingKind;
    uint32_t pingCategory;
};
extern const MiMeterRowEntry MI_METER_ROW[MI_METERS];
// Whether a marker is one a meter pings (its kind or its category).
bool MiMeterPings(uint32_t childCode, const WmmMarker& marker);

// What the meters read of the game: pings allowed (the server's "WcmPings"
// value) and a level restriction of the controlled character. The defaults
// ask the mission and character contexts; tests install their own.
struct MiMeterSources {
    bool (*pingsAllowed)() = nullptr;
    bool (*hasCharacter)() = nullptr;
    bool (*levelRestricted)(uint32_t restriction) = nullptr;
};
void MiMeterSetSources(const MiMeterSources& sources);

void MiMeterProc(const FrameMsgHeader* hdr, void* in, void* out);
void MiMeterRowProc(const FrameMsgHeader* hdr, void* in, void* out);

class CMiMeterRow;

class CMiMeter final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = MiMeterProc;
    // Create param: the row.
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void SetMeter(uint32_t icon, uint32_t done, uint32_t total, uint32_t tooltip, uint32_t restriction);
    uint32_t GetDone() const { return m_done; }
    uint32_t GetTotal() const { return m_total; }
    float GetShownCount() const { return m_shown; }

private:
    bool Small() const;
    void ShowText();

    CMiMeterRow* m_row = nullptr;
    uint32_t m_icon = 0;
    uint32_t m_done = UINT32_MAX, m_total = UINT32_MAX;
    float m_shown = 0;
    uint32_t m_tooltip = 0;
    uint32_t m_restriction = MI_RESTRICTION_NONE;
    uint32_t m_textDone = UINT32_MAX, m_textTotal = UINT32_MAX;
};

class CMiMeterRow final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = MiMeterRowProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

    // The meters of the map's categories.
    void SetMapCompletion(uint32_t mapId);
    void SetCompletion(const UiMapCompletion& completion);
    // A meter's markers pinged on the world map; the number of pings.
    uint32_t PingCategory(uint32_t childCode);
    CMiMeter* Meter(uint32_t childCode) const;
};

// ---- the mail attachment slot ----

// One attachment of a letter: the item's image with its count (a count
// alone for an item whose record is not known) over the slot's ring, on a
// tint that tells whether the owner has shown the slot yet (flag set):
// red until then, then a faint grey while empty and none with an item.
// It follows the mail context: a change to its letter's items shows again.
constexpr uint32_t MI_MAIL_SLOT_CHILD_IMAGE = 0, MI_MAIL_SLOT_CHILD_COUNT = 1;
constexpr uint32_t MI_MAIL_SLOT_NONE = UINT32_MAX;
constexpr uint32_t MI_MAIL_SLOT_COLOR_UNSHOWN = 0x80FF4040, MI_MAIL_SLOT_COLOR_EMPTY = 0x14C0C0C0,
                   MI_MAIL_SLOT_COLOR_ITEM = 0x00C0C0C0;
constexpr uint32_t MI_MAIL_SLOT_ART = 0x3062C;
constexpr uint32_t MI_MAIL_SLOT_ART_COLOR = 0xFFFFFFFF, MI_MAIL_SLOT_ART_COLOR_EMPTY = 0x60FFFFFF;
// The slot's side, which the read page lays its slots out by.
float MiMailSlotGetSize();

void MiMailSlotProc(const FrameMsgHeader* hdr, void* in, void* out);

class CMiMailSlot final : public CtlInstanceBase, private MailClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = MiMailSlotProc;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The owner has shown the slot (set) or not; redraws it.
    void SetSlotFlag(bool set);
    // The letter's attachment at the index; a new one shows its item and
    // clears the flag.
    void SetAttachment(uint32_t mailId, uint32_t index);
    bool GetSlotFlag() const { return (m_flags & FLAG_SHOWN) != 0; }
    uint32_t GetMailId() const { return m_mailId; }
    uint32_t GetIndex() const { return m_index; }
    // What the slot shows: the attachment's item id (0: none), its record
    // (null: none or not known), its count, and the tint.
    uint32_t GetItemId() const { return m_itemId; }
    const void* GetItemDef() const { return m_itemDef; }
    uint32_t GetCount() const { return m_count; }
    uint32_t GetTint() const;

private:
    static constexpr uint32_t FLAG_HOVER = 1, FLAG_SHOWN = 2;
    void Show();
    bool Names(const MailClient::CParcel* parcel) const { return parcel && parcel->GetId() == m_mailId; }
    void OnMailReset() override;
    void OnParcelRemoved(MailClient::CParcel* parcel, unsigned) override;
    void OnParcelItemTaken(MailClient::CParcel* parcel, uint32_t) override;
    void OnParcelItemCount(MailClient::CParcel* parcel, uint32_t, uint32_t) override;

    MailClient::CContext* m_mail = nullptr;
    uint32_t m_mailId = MI_MAIL_SLOT_NONE, m_index = MI_MAIL_SLOT_NONE;
    uint32_t m_flags = 0;
    uint32_t m_itemId = 0;
    const void* m_itemDef = nullptr;
    uint32_t m_count = 1;
};

}  // namespace Ui::MapInfo
