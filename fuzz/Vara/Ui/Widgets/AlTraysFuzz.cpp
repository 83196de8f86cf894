// Alert sequences into the five alert trays over the process's alert
// context: alerts of any type 0-33 with texts, values and coded text ids
// from the input, dismissals of any id (held, already dismissed or unknown),
// purges (the context's advance, which frees what was dismissed), presses of
// any card, level and invitation announcements made for any id, and frame
// advances. Nothing may reach an assertion or keep a freed alert.
//
// Input: commands of a byte (its low three bits the command) and its
// arguments: 0 add (type, value, text length, text characters), 1 dismiss
// (an id back from the newest), 2 purge, 3 advance (tenths of a second), 4
// press a card (an id back), 5 an announcement (an id back), 6 a coded text
// id on the next alert (two bytes).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Vara/Ui/Widgets/Alert/AlContents.h"
#include "Vara/Ui/Widgets/Alert/AlTray.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using CReader = CFuzzReader;

uint32_t s_tweenMs = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A banner, a feedback line, two updates, a card; time passes.
        seeds.Add({0, 31, 0, 2, 'H', 'i', 0, 5, 0, 1, 'x', 0, 9, 0, 1, 'a', 0, 9, 0, 1, 'b', 0, 15, 150, 0, 3, 50});
        // A card pressed, dismissed, purged, then time.
        seeds.Add({0, 29, 0, 1, 'q', 4, 0, 1, 0, 2, 3, 20});
        // Type 28, an announcement for a level alert, a dismissal, a purge.
        seeds.Add({0, 28, 0, 0, 0, 13, 2, 0, 5, 0, 1, 0, 2, 3, 5});
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Ui;
    CReader in(data, size);
    const uint32_t parent = UiFuzzBegin();
    s_tweenMs = 1000;
    FrameSetTweenClock([] { return s_tweenMs; });
    Alert::CContext* alerts = Alert::AlertContextGet();
    alerts->Initialize();
    const FrameProc trays[] = {AlTrayBannerProc, AlTrayFeedbackProc, AlTrayAnnouncementProc, AlTrayUpdateProc,
                               AlRewardProgressTrayProc};
    uint32_t code = 1;
    for (FrameProc proc : trays) {
        const uint32_t tray = FrameCreate(parent, 0, code++, proc, nullptr);
        FrameSetPosSize(tray, Coord2f{100, 100}, Coord2f{300, 200});
    }
    std::vector<uint32_t> ids;
    const auto back = [&](uint8_t n) { return ids.empty() ? n : ids[ids.size() - 1 - n % ids.size()]; };
    uint32_t codedText = 0;
    for (int commands = 0; in.More() && commands < 256; ++commands) {
        switch (in.Byte() & 7) {
            case 0: {
                Alert::CAlert alert(in.Byte() % Alert::ALERT_TYPES);
                const uint32_t value = in.Byte();
                std::u16string text;
                for (uint8_t n = in.Byte() % 16; n--;)
                    text += static_cast<char16_t>(in.Byte());
                alert.SetText(text.c_str()).SetValues(value, value >> 2, value >> 4);
                if (codedText)
                    alert.AddCodedText(codedText);
                codedText = 0;
                ids.push_back(alert.GetId());
                alerts->AddAlert(alert);
                break;
            }
            case 1:
                alerts->DismissAlertById(back(in.Byte()) | 1);
                break;
            case 2:
                alerts->Purge();
                break;
            case 3:
                for (uint8_t n = in.Byte() % 64; n--;) {
                    s_tweenMs += 100;
                    FrameUpdate(0.1f, 0, 0);
                }
                break;
            case 4:
                if (const uint32_t tray = FrameGetChild(parent, 5))
                    if (FrameQueue* queue = static_cast<AlRewardProgressTray*>(FrameGetInstance(tray))->Queue())
                        if (const uint32_t card = queue->GetFrame(back(in.Byte())))
                            static_cast<IAlCardNotify*>(static_cast<AlAlertRewardBase*>(FrameGetInstance(card))
                                                            ->m_notifyTarget)
                                ->OnCardClicked(FrameGetChildCode(card));
                break;
            case 5: {
                uint32_t id = back(in.Byte());
                FrameCreate(parent, 0, 100 + code++ % 100, in.Byte() & 1 ? AlAlertContentsLevelProc : AlAlertContentsInviteProc,
                            &id);
                break;
            }
            default:
                codedText = in.Byte() | uint32_t{in.Byte()} << 8;
                break;
        }
    }
    for (int n = 0; n < 3; ++n)
        FrameUpdate(0.1f, 0, 0);
    FrameDestroy(parent);
    FrameUpdate(0, 0, 0);
    alerts->Shutdown();
    FrameSetTweenClock(nullptr);
    UiFuzzEnd();
    return 0;
}
