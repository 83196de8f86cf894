#pragma once
// The alert widgets' shared pieces: the attachment every tray embeds to hear
// the alert context, what activating or closing an alert does, which frame
// shows an alert of the announcement group, and the coded texts the trays
// and cards make of an alert's payload.
//
// Trays and cards keep alert ids, never alert pointers: the context frees a
// dismissed alert at its next purge, so every use looks the alert up again.
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Vara/World/Alert/AlertContext.h"

namespace Ui {

// The alert types the trays and cards name.
enum AlAlertType : uint32_t {
    AL_TYPE_ACHIEVEMENT = 0,
    AL_TYPE_ACHIEVEMENT_UNLOCK = 1,
    AL_TYPE_SERVER_TEXTS = 2,
    AL_TYPE_UPDATE_3 = 3,
    AL_TYPE_DYE_UNLOCK = 4,
    AL_TYPE_FEEDBACK = 5,
    AL_TYPE_EVENT = 6,
    AL_TYPE_FINISHER_UNLOCK = 7,
    AL_TYPE_BANNER_8 = 8,
    AL_TYPE_SECTOR = 9,
    AL_TYPE_GLIDER_SKIN_UNLOCK = 10,
    AL_TYPE_CONTENTS_INVITE = 11,
    AL_TYPE_CONTENTS_LEVEL = 13,
    AL_TYPE_UPDATE_14 = 14,
    AL_TYPE_MAGIC_FIND = 15,
    AL_TYPE_MAIL_CARRIER_UNLOCK = 16,
    AL_TYPE_MINIPET_UNLOCK = 17,
    AL_TYPE_OUTFIT_UNLOCK = 18,
    AL_TYPE_PVP_AWARD = 20,
    AL_TYPE_UPDATE_21 = 21,
    AL_TYPE_POINT_OF_INTEREST = 22,
    AL_TYPE_REWARD_TRACK_PROGRESS = 23,
    AL_TYPE_REWARD_TRACK_UNLOCK = 24,
    AL_TYPE_SKILL_CHALLENGE = 25,
    AL_TYPE_UPDATE_26 = 26,
    AL_TYPE_SKIN_UNLOCK = 27,
    AL_TYPE_UPDATE_TEXTLESS = 28,
    AL_TYPE_TASK = 29,
    AL_TYPE_UPDATE_30 = 30,
    AL_TYPE_SERVER_RECORD = 31,
    AL_TYPE_VALUES = 32,
    AL_TYPE_CHAT_BANNER = 33,
};

// The alert groups the trays show.
enum AlAlertGroup : uint32_t {
    AL_GROUP_BANNER = 0,
    AL_GROUP_FEEDBACK = 1,
    AL_GROUP_ANNOUNCEMENT = 2,
    AL_GROUP_REWARD_PROGRESS = 3,
    AL_GROUP_UPDATE = 5,
};

// The texts the trays and cards name.
constexpr uint32_t AL_TEXT_LEVEL_TITLE = 49298;
constexpr uint32_t AL_TEXT_UPDATE_WRAP = 49127;
constexpr uint32_t AL_TEXT_UPDATE_30 = 300329;
constexpr uint32_t AL_TEXT_UPDATE_COUNT = 237450;

// The process's alert context while it is initialised, else null.
Alert::CContext* AlAlertContext();
// The alert of the id, or null (also for id 0 and without a context).
const Alert::CAlert* AlFindAlert(uint32_t id);
void AlDismissAlert(uint32_t id);

// Embedded in every tray: registers the tray with the alert context and
// forwards its additions. Detach runs from the destructor too.
class AlIntAttachment final : public Alert::IAlertNotify {
public:
    using Handler = void (*)(void* owner, const Alert::CAlert* alert);
    AlIntAttachment(void* owner, Handler onAdded) : m_owner(owner), m_onAdded(onAdded) {}
    ~AlIntAttachment() { Detach(); }
    AlIntAttachment(const AlIntAttachment&) = delete;
    AlIntAttachment& operator=(const AlIntAttachment&) = delete;

    void Attach();
    void Detach();
    bool IsAttached() const { return m_isAttached != 0; }

    void OnAlertAdded(const Alert::CAlert* alert) override { m_onAdded(m_owner, alert); }
    void OnAlertDismissed(const Alert::CAlert*) override {}

private:
    void* m_owner;
    Handler m_onAdded;
    Alert::CContext* m_context = nullptr;
    uint32_t m_isAttached = 0;
};

// What happens when the player picks an alert, by type: an achievement
// opens the hero panel at it, an invitation is accepted, a level alert
// opens the hero panel and is dismissed; any other type does nothing.
void AlAlertActivate(const Alert::CAlert& alert);
// An invitation is declined first; then the alert is dismissed.
void AlAlertClose(const Alert::CAlert& alert);
// The frame that shows an alert of the announcement group: the invitation
// for type 11, the level announcement for type 13, null (logged) otherwise.
FrameProc AlAlertGetAnnouncementProc(const Alert::CAlert& alert);

// What the hero panel is asked to show when an alert opens it; the game
// installs it (null: nothing opens).
struct AlHeroPanelRequest {
    uint32_t alertType;
    const void* record;  // the achievement, for type 0
    uint32_t dialogValue5, dialogValue7;
};
using AlHeroPanelOpener = void (*)(const AlHeroPanelRequest& request);
void AlSetHeroPanelOpener(AlHeroPanelOpener opener);

// An invitation's answer; the game installs who takes it (null: dropped).
using AlInviteAnswer = void (*)(const Alert::CAlert& alert, bool accept);
void AlSetInviteAnswer(AlInviteAnswer answer);

// Coded text of the alert's own text shown as it stands; empty (and false)
// when the alert has none or it is not a valid literal.
bool AlLiteralText(const char16_t* text, TArray<char16_t>* coded);
// Coded text of the alert's payload: its own text, else its first coded
// text id, else empty (false).
bool AlAlertText(const Alert::CAlert& alert, TArray<char16_t>* coded);

// Tags of the "<a>", "<a=...>" and "</a>" forms removed from the text in
// place, each up to and including its closing '>' (an unclosed tag to the
// end).
void AlStripLinkTags(TArray<char16_t>* text);

}  // namespace Ui
