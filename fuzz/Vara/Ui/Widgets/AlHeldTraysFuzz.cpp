// The trays of what the player still has to open, driven at random: the
// reward-select tray over a reward manager of its own (rewards of any kind
// added, removed again, raised, opened and closed, held or unknown ids) and
// the recurring notifications tray over four definitions whose versions,
// reasons and server values the input changes; presses and hovers of any
// chest or icon, the reward window's busy state switched, and frame
// advances. Nothing may reach an assertion or keep a freed reward.
//
// Input: commands of a byte (its low three bits the command) and its
// arguments: 0 add a reward (id, kind), 1 remove a reward (id), 2 raise or
// close a reward (id, which), 3 advance (tenths of a second), 4 the reward
// window busy or free (byte), 5 a definition's version, reason and server
// value (index, three bytes) and a refresh, 6 press or hover a chest or an
// icon (id, which), 7 a definition seen (index).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Frame/FrameInt.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/Notifications/RecurringNotificationManager.h"
#include "Vara/Ui/Widgets/Alert/AlRecurring.h"
#include "Vara/Ui/Widgets/Alert/AlRewardSelect.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr uint32_t NOTES = 4;
const void* s_notes[NOTES] = {};
std::map<std::string, uint32_t> s_serverValues;
CharClient::CRewardMgr* s_rewards = nullptr;
RandomContext s_random{};

void Put(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }

// Four definitions in the arena, made once; the input rewrites their
// versions and reasons.
void MakeNotes() {
    namespace Notes = ContentSchema::NotificationRecord;
    for (uint32_t i = 0; i < NOTES; ++i) {
        const uint32_t at = ContentArenaAlloc(Notes::DEF_BYTES);
        Put(at + ContentSchema::RECORD_GUID, 0xA70 + i);
        Put(at + ContentSchema::RECORD_TYPE, Notes::CONTENT_TYPE_NOTIFICATION);
        Put(at + ContentSchema::RECORD_DATA_ID, 3 + i);
        Put(at + Notes::DEF_ICON, Ui::AL_CHEST_ART);
        Put(at + Notes::DEF_HOVER_ICON, Ui::AL_CHEST_ART + 1);
        s_notes[i] = ContentArenaRange(at, Notes::DEF_BYTES);
    }
}

void SetNote(uint32_t index, uint32_t version, uint32_t reason) {
    namespace Notes = ContentSchema::NotificationRecord;
    const uint32_t at = ContentArenaOffsetOf(s_notes[index]);
    Put(at + Notes::DEF_VERSION, version);
    Put(at + Notes::DEF_REASON, reason);
}

// The server's value of a definition's name.
std::string ValueName(uint32_t index) {
    Guid guid{};
    std::memcpy(&guid, static_cast<const uint8_t*>(s_notes[index]) + ContentSchema::RECORD_GUID, sizeof guid);
    char name[64];
    const int at = std::snprintf(name, sizeof name, "Notification-");
    GuidToStr(guid, name + at, static_cast<unsigned>(sizeof name - at));
    return name;
}

uint32_t s_tweenMs = 0;

template <class T>
T* Instance(uint32_t frame) {
    return frame ? static_cast<T*>(FrameGetInstance(frame)) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Two rewards, one pressed, time passes, the other removed.
        seeds.Add({0, 71, 8, 0, 72, 8, 6, 71, 0, 3, 20, 1, 72, 3, 5});
        // A definition raised by the server, refreshed, its icon hovered and
        // pressed while the reward window is busy, then free.
        seeds.Add({5, 0, 0, 0, 2, 4, 1, 6, 3, 3, 6, 3, 2, 4, 0, 6, 3, 2, 3, 10});
        // A reason of 7, a version raised twice, a priority kind, a close.
        seeds.Add({5, 1, 1, 7, 0, 5, 2, 3, 0, 4, 5, 2, 4, 0, 9, 0, 80, 2, 2, 80, 1, 3, 30, 7, 2});
    });
    UiFuzzStartup();
    if (!ContentArenaStartup())
        std::abort();
    MakeNotes();
    // The wobbles' rests draw from the thread's random state.
    RandomMinStdInit(&s_random.minStd, 1);
    RandomMwcInit(&s_random.mwc, 0x1F123BB5, 0x159A55E5);
    PropContextGet()->slots[PROP_SLOT_RANDOM] = &s_random;
    Ui::AlSetRewardsSource([] { return s_rewards; });
    Ui::AlRecurringSources sources;
    sources.next = [](uint32_t* cursor) { return *cursor < NOTES ? s_notes[(*cursor)++] : nullptr; };
    sources.serverValue = [](const char* name) {
        const auto found = s_serverValues.find(name);
        return found == s_serverValues.end() ? 0u : found->second;
    };
    Ui::AlRecurringSetSources(sources);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Ui;
    CFuzzReader in(data, size);
    const uint32_t parent = UiFuzzBegin();
    s_tweenMs = 1000;
    FrameSetTweenClock([] { return s_tweenMs; });
    s_serverValues.clear();
    for (uint32_t i = 0; i < NOTES; ++i)
        SetNote(i, i, 0);
    s_rewards = MemNew<CharClient::CRewardMgr>(MemCategoryGetUI(), nullptr);
    RecurringNotificationManagerGet()->Clear();
    const uint32_t chests = FrameCreate(parent, 0, 1, AlRewardSelectTrayProc, nullptr);
    FrameSetPosSize(chests, Coord2f{600, 600}, Coord2f{300, 64});
    const uint32_t icons = FrameCreate(parent, 0, 2, AlRecurringNotificationsProc, nullptr);
    FrameSetPosSize(icons, Coord2f{600, 680}, Coord2f{300, 64});
    for (int commands = 0; in.More() && commands < 256; ++commands) {
        switch (in.Byte() & 7) {
            case 0: {
                CharMsgSrv410 message{};
                message.msgId = 410;
                message.rewardId = in.Byte();
                message.rewardType = in.Byte() % (CharClient::CHAR_REWARD_TYPES + 2);
                s_rewards->AddReward(message);
                break;
            }
            case 1:
                s_rewards->RemoveReward(in.Byte());
                break;
            case 2: {
                const uint32_t id = in.Byte();
                if (in.Byte() & 1)
                    s_rewards->Notify(&CharClient::IRewardMgrNotify::OnRewardClosed, s_rewards->FindReward(id));
                else
                    s_rewards->RaiseReward(id);
                break;
            }
            case 3:
                for (uint8_t n = in.Byte() % 64; n--;) {
                    s_tweenMs += 100;
                    FrameUpdate(0.1f, 0, 0);
                }
                break;
            case 4:
                AnimControllerGet()->SetRewardWindow(in.Byte() & 1);
                break;
            case 5: {
                const uint32_t index = in.Byte() % NOTES;
                const uint32_t version = in.Byte(), reason = in.Byte() % 8;
                SetNote(index, version, reason);
                s_serverValues[ValueName(index)] = in.Byte();
                if (auto* tray = Instance<AlRecurringNotifications>(FrameGetChild(parent, 2)))
                    tray->RefreshNotifications();
                break;
            }
            case 6: {
                const uint32_t id = in.Byte();
                const uint8_t which = in.Byte();
                const uint32_t tray = FrameGetChild(parent, which & 1 ? 2 : 1);
                const uint32_t queue = tray ? FrameGetChild(tray, 0) : 0;
                FrameQueue* row = Instance<FrameQueue>(queue);
                const uint32_t frame = row ? row->GetFrame(id) : 0;
                if (!frame)
                    break;
                if (which & 2) {
                    const uintptr_t over = (which >> 2) & 1;
                    FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(over), nullptr);
                } else {
                    FrameMouseRecord mouse{};
                    FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
                }
                break;
            }
            default:
                AlRecurringNotificationActivate(s_notes[in.Byte() % NOTES]);
                break;
        }
    }
    for (int n = 0; n < 3; ++n)
        FrameUpdate(0.1f, 0, 0);
    FrameDestroy(parent);
    FrameUpdate(0, 0, 0);
    MemDelete(s_rewards);
    s_rewards = nullptr;
    AnimControllerGet()->SetRewardWindow(false);
    FrameSetTweenClock(nullptr);
    UiFuzzEnd();
    return 0;
}
