#pragma once
// The alert context: what the interface announces to the player (progress,
// unlocks, account bonuses, chat and sector notices, PvP and world-versus-
// world notices, voiced banners), as alerts sorted into six groups by their
// type. Listeners (IAlertNotify: the alert trays, banners and announcement
// widgets) hear when an alert is added or dismissed; a dismissed alert
// stays in its group, counted but skipped as the first, until Purge.
//
// One context for the process (AlertContextGet). The view initialises,
// activates, deactivates and resets it; while active it follows the
// sources it knows (AlertSources.cpp) on the calling thread. Alerts of a
// type the table does not know, voiced alerts without their banner and
// achievement alerts without their achievement are refused with a
// data-check and announce nothing; achievement alerts also pass the
// filters of AlertAchievementAdmits (AlertSources.h).

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"

namespace Alert {

constexpr uint32_t ALERT_GROUPS = 6;
constexpr uint32_t ALERT_TYPES = 34;  // 0 to 33
constexpr uint32_t ALERT_CODED_TEXTS_MAX = 8;
// The server's own lines an alert may carry.
constexpr uint32_t ALERT_LINES_MAX = 3;
// The group of the voiced banners.
constexpr uint32_t ALERT_GROUP_BANNER = 0;
// The group whose alerts replace an equal one.
constexpr uint32_t ALERT_GROUP_UNIQUE = 2;
// The group of a type, ALERT_GROUPS for a type the table does not know.
uint32_t AlertGroupOfType(uint32_t type);

// Alert types the sources below make.
constexpr uint32_t ALERT_TYPE_ACHIEVEMENT_PROGRESS = 0;
constexpr uint32_t ALERT_TYPE_ACHIEVEMENT_UNLOCK = 1;
constexpr uint32_t ALERT_TYPE_SERVER_TEXTS = 2;
constexpr uint32_t ALERT_TYPE_DYE = 4;
constexpr uint32_t ALERT_TYPE_EVENT = 6;
constexpr uint32_t ALERT_TYPE_SKIN = 27;
constexpr uint32_t ALERT_TYPE_CHAT_NOTICE = 5;  // also the WvW notices
constexpr uint32_t ALERT_TYPE_SECTOR = 9;
constexpr uint32_t ALERT_TYPE_LEVEL = 13;
constexpr uint32_t ALERT_TYPE_GLIDER_SKIN = 10;
constexpr uint32_t ALERT_TYPE_CONTENTS_INVITE = 11;
constexpr uint32_t ALERT_TYPE_MAGIC_FIND = 15;
constexpr uint32_t ALERT_TYPE_OUTFIT = 18;
constexpr uint32_t ALERT_TYPE_PVP_AWARD = 20;
constexpr uint32_t ALERT_TYPE_TASK = 29;
constexpr uint32_t ALERT_TYPE_POINT_OF_INTEREST = 22;
constexpr uint32_t ALERT_TYPE_SERVER_RECORD = 31;
constexpr uint32_t ALERT_TYPE_VALUES = 32;
constexpr uint32_t ALERT_TYPE_CHAT_BANNER = 33;

// A voiced banner: alerts of the same key replace each other, the lower
// priority value winning.
struct VoicedBanner {
    uint32_t key = 0;
    uint32_t priority = 0;
};

// One alert: its type and the payload the type carries (a content record,
// a wide text, three values, coded text ids), and for some a banner. The id
// is a serial number of the process; a clone keeps the id it copies.
class CAlert {
public:
    explicit CAlert(uint32_t type);

    uint32_t GetType() const { return m_type; }
    uint32_t GetGroup() const { return AlertGroupOfType(m_type); }
    uint32_t GetId() const { return m_id; }

    CAlert& SetRecord(const void* record) { m_record = record; return *this; }
    CAlert& SetText(const char16_t* text) { m_text.Assign(text ? text : u""); return *this; }
    CAlert& SetValues(uint32_t a, uint32_t b, uint32_t c) { m_values[0] = a, m_values[1] = b, m_values[2] = c; return *this; }
    // A reward amount the type carries (an event's completion: its coins).
    CAlert& SetAmount(uint32_t amount) { m_amount = amount; return *this; }
    CAlert& AddCodedText(uint32_t textId);
    // Past ALERT_LINES_MAX lines the rest are dropped.
    CAlert& AddLine(const char16_t* line);
    CAlert& SetBanner(const VoicedBanner& banner) { m_banner = banner, m_hasBanner = true; return *this; }

    const void* GetRecord() const { return m_record; }
    const char16_t* GetText() const { return m_text.Str(); }
    uint32_t GetValue(unsigned index) const { return index < 3 ? m_values[index] : 0; }
    uint32_t GetAmount() const { return m_amount; }
    uint32_t GetCodedTextCount() const { return m_codedCount; }
    uint32_t GetCodedText(unsigned index) const { return index < m_codedCount ? m_coded[index] : 0; }
    uint32_t GetLineCount() const { return m_lineCount; }
    const char16_t* GetLine(unsigned index) const { return index < m_lineCount ? m_lines[index].Str() : u""; }
    // Null for an alert without a banner.
    const VoicedBanner* GetBanner() const { return m_hasBanner ? &m_banner : nullptr; }

    // Same type and payload; for type 32 the first value alone.
    bool Equals(const CAlert& other) const;

private:
    uint32_t m_type;
    uint32_t m_id;
    const void* m_record = nullptr;
    TString<char16_t> m_text;
    uint32_t m_values[3] = {};
    uint32_t m_amount = 0;
    uint32_t m_coded[ALERT_CODED_TEXTS_MAX] = {};
    uint32_t m_codedCount = 0;
    TString<char16_t> m_lines[ALERT_LINES_MAX];
    uint32_t m_lineCount = 0;
    VoicedBanner m_banner;
    bool m_hasBanner = false;
};

class IAlertNotify {
public:
    virtual void OnAlertAdded(const CAlert* alert) = 0;
    virtual void OnAlertDismissed(const CAlert* alert) = 0;

protected:
    ~IAlertNotify() = default;
};

class CSources;

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    const CAlert* GetAlertById(uint32_t id) const;
    // The first alert of the group not yet dismissed, or null.
    const CAlert* GetFirstAlert(uint32_t group) const;
    // Dismissed alerts count until Purge.
    uint32_t GetAlertCount(uint32_t group) const;
    const CAlert* GetAlert(uint32_t group, uint32_t index) const;
    // Ids no held alert has are ignored; an alert is dismissed once.
    void DismissAlertById(uint32_t id);

    void AddNotify(IAlertNotify* notify);
    void RemoveNotify(IAlertNotify* notify);

    void Initialize();
    void Shutdown();
    // Follows the sources (each once); Deactivate leaves them and purges.
    void Activate();
    void Deactivate();
    // Removes and destroys the dismissed alerts.
    void Purge();
    void Reset();

    bool IsInitialized() const { return m_initialized; }
    bool IsActive() const { return m_active; }

    // Adds a copy of the alert as its group's rule says (AlertContext.cpp).
    // False when it was refused or left out.
    bool AddAlert(const CAlert& alert);

private:
    void Dismiss(uint32_t group, uint32_t index);
    bool IsDismissed(const CAlert* alert) const;

    TTagList<IAlertNotify> m_notifier;
    TArray<CAlert*> m_groups[ALERT_GROUPS];
    TArray<CAlert*> m_dismissed;
    CSources* m_sources = nullptr;
    bool m_initialized = false;
    bool m_active = false;
};

CContext* AlertContextGet();

}  // namespace Alert
