// The hint tray under the hint context's notifications in any order: hints
// shown and dismissed through the context, and started and ended straight
// at the tray as a context that reports out of order would; time, anchors
// that move, turn unusable or come back, the world map and support dialogs
// held and let go, the close key, clicks on the popup, the tray made anew
// while a hint is shown, the movement keys' overlay laid on and taken off,
// and the context going away. Some hints name input actions (their keys in
// the text, the first on the picture). Nothing may reach an
// assertion; after every step at most one hint waits and never the shown
// one, a shown hint has its popup and the popup shows that hint, and
// without a shown hint nothing waits.
//
// Input: steps of a selector byte and one argument byte: 0 the context
// shows a hint, 1 it dismisses the current one, 2 a hint started at the
// tray, 3 a hint ended at the tray, 4 time (the byte in 20 ms; 255 a
// minute), 5 an anchor written (the byte picks the anchor, its place and
// whether it is usable), 6 a dialog held or let go, 7 the player or the
// game (close key, a click, the tray made anew, the overlay toggled, the
// context gone).

#include <cstdlib>
#include <string>

#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextSource.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Hint/HintImage.h"
#include "Vara/Ui/Widgets/Hint/HintTray.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "tests/Support/TestNullDevice.h"

namespace {

using namespace Ui;
using HintClient::HintDef;

class CFuzzHintHost final : public HintClient::IHintHost {
public:
    bool HasControlledCharacter() override { return true; }
    bool HasHintRecord() override { return true; }
};
CFuzzHintHost s_host;

constexpr uint32_t HINTS = 6;
HintDef s_hints[HINTS];
TArray<char16_t> s_body, s_title;
constexpr uint32_t ANCHORS[3] = {20, 21, 40};

void MakeHints() {
    UiLiteral(&s_body, u"Press the key to jump over the ledge.");
    UiLiteral(&s_title, u"Jumping");
    const struct {
        uint32_t kind, flags, anchor, image;
    } looks[HINTS] = {
        {1, 0, HintClient::HINT_ANCHOR_NONE, 0},
        {0, HintClient::HINT_FLAG_TITLE | HintClient::HINT_FLAG_HIGHLIGHT, 20, 153206},
        {2, HintClient::HINT_FLAG_NO_CLOSE, 21, 0},
        {0, HintClient::HINT_FLAG_OVER_WORLD_MAP | HintClient::HINT_FLAG_TITLE, 76, 153207},
        {1, HintClient::HINT_FLAG_HIGHLIGHT, 40, 0},
        {1, HintClient::HINT_FLAG_NO_CLOSE | HintClient::HINT_FLAG_TITLE, 20, 0},
    };
    for (uint32_t i = 0; i < HINTS; ++i) {
        s_hints[i] = HintDef{};
        s_hints[i].id = i + 1;
        s_hints[i].kind = looks[i].kind;
        s_hints[i].flags = looks[i].flags;
        s_hints[i].anchor = looks[i].anchor;
        s_hints[i].image = looks[i].image;
        // The last one has no body: an attached popup with nothing to say.
        s_hints[i].text = i == HINTS - 1 ? nullptr : s_body.Data();
        s_hints[i].title = i == HINTS - 1 ? nullptr : s_title.Data();
    }
    // The floating one names the four movement keys; the pictured one the
    // hero panel's key on its picture and an action no key may be bound to.
    s_hints[0].firstAction = 0;
    for (const uint32_t action : {4u, 1u, 5u})
        s_hints[0].furtherActions[s_hints[0].furtherActionCount++] = action;
    s_hints[1].flags |= HintClient::HINT_FLAG_ACTION_KEY;
    s_hints[1].firstAction = 52;
    s_hints[1].furtherActions[s_hints[1].furtherActionCount++] = 144;
}

void Click(uint32_t frameId) {
    const Rect2f r = FrameGetScreenRect(frameId);
    FrameMouseEvent down{0, 0, (r.x0 + r.x1) / 2 / 1024.0f, (r.y0 + r.y1) / 2 / 768.0f, 1, 0};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    FrameMouseEvent up{0, 0, down.x, down.y, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
}

void Check(uint32_t tray) {
    const CHintTray* t = HintTrayGet(tray);
    if (!t)
        std::abort();
    const HintDef* shown = t->GetShown();
    const HintDef* pending = t->GetPending();
    if (pending && (!shown || pending == shown))
        std::abort();
    const uint32_t popup = t->GetPopup();
    if (shown && !popup)
        std::abort();
    if (popup && shown && static_cast<const CHintPopup*>(FrameGetInstance(popup))->GetHint() != shown)
        std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // A floating hint, a second and third during its fade, time, the close key.
    seeds.Add(FuzzBytes{0, 0, 4, 30, 2, 1, 2, 2, 4, 50, 4, 50, 7, 0, 4, 50, 4, 50});
    // An anchored hint, its anchor moving and turning unusable, the world map.
    seeds.Add(FuzzBytes{5, 1, 0, 1, 4, 20, 5, 9, 4, 5, 5, 0, 4, 60, 6, 0, 0, 3, 6, 0, 4, 255, 0, 0});
    // The tray made anew while a hint shows, the context gone, a minute.
    seeds.Add(FuzzBytes{0, 4, 7, 2, 4, 10, 3, 4, 7, 3, 0, 1, 4, 255, 1, 1, 7, 1});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CharCliFuzz::Startup({TextStartup, HintContextStartup, RandomStartup});
    CharCliFuzz::PropContextForProcess();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    static CTextMemorySource s_source;
    static TArray<uint8_t> s_record;
    static const char16_t LITERAL[] = u"%str1%";
    if (!TextWriteRecord(LITERAL, 6, 0, &s_record))
        std::abort();
    static const uint8_t* s_table[UI_TEXT_LITERAL_LINE + 1] = {};
    s_table[UI_TEXT_LITERAL_LINE] = s_record.Data();
    s_source.SetLanguage(0, UI_TEXT_LITERAL_LINE + 1, s_table);
    TextSetSource(&s_source);
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    MakeHints();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HintClient::CContext* hints = HintClientContext();
    if (!hints)
        std::abort();
    hints->SetHost(&s_host);
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    AnchorPointReset();
    uint32_t tray = FrameCreate(FrameGetRootId(), FRAME_STYLE_FILL_PARENT, 22, HintTrayProc, nullptr);
    bool heldMap = false, heldSupport = false;
    for (size_t at = 0; at < size;) {
        const uint8_t selector = data[at++] % 8;
        const uint8_t arg = at < size ? data[at++] : 0;
        const HintDef* hint = &s_hints[arg % HINTS];
        CHintTray* t = HintTrayGet(tray);
        switch (selector) {
        case 0: hints->HintShow(hint); break;
        case 1: hints->DismissCurrent(arg & 1); break;
        case 2: t->OnHintShown(hint); break;
        case 3: t->OnHintDismissed(hint, arg & 1); break;
        case 4: FrameUpdate(arg == 255 ? 61.0f : arg * 0.02f, 0, 0); break;
        case 5: {
            const uint32_t anchor = ANCHORS[arg % 3];
            const Coord2f point{static_cast<float>((arg >> 2) % 8) * 140.0f, static_cast<float>(arg >> 5) * 110.0f};
            AnchorPointSetWithFlags(anchor, point, (arg >> 1) & 1 ? 0 : ANCHOR_POINT_FLAG_USABLE);
            AnchorPointFlush();
            break;
        }
        case 6: {
            const uint32_t dialog = arg & 1 ? HINT_DIALOG_SUPPORT : HINT_DIALOG_WORLD_MAP;
            bool& held = arg & 1 ? heldSupport : heldMap;
            if (held)
                DialogManagerGet()->ReleaseDialog(dialog);
            else
                DialogManagerGet()->HoldDialog(dialog);
            held = !held;
            break;
        }
        case 7:
            switch (arg % 5) {
            case 0: {
                FrameKeyRecord key{9, 0, 0, 0};
                FrameDispatchInput(EVENT_KEY_DOWN, &key, sizeof key);
                FrameDispatchInput(EVENT_KEY_UP, &key, sizeof key);
                break;
            }
            case 1:
                if (const uint32_t popup = t->GetPopup())
                    Click(popup);
                break;
            case 2:
                FrameDestroy(tray);
                tray = FrameCreate(FrameGetRootId(), FRAME_STYLE_FILL_PARENT, 22, HintTrayProc, nullptr);
                break;
            case 3:
                if (const uint32_t popup = t->GetPopup())
                    static_cast<CHintPopup*>(FrameGetInstance(popup))->ToggleOverlay(HintMovementOverlayProc);
                break;
            default: t->OnContextDestroyed(); break;
            }
            break;
        default: break;
        }
        FrameUpdate(0.016f, 0, 0);
        Check(tray);
    }
    FrameDestroy(tray);
    if (heldMap)
        DialogManagerGet()->ReleaseDialog(HINT_DIALOG_WORLD_MAP);
    if (heldSupport)
        DialogManagerGet()->ReleaseDialog(HINT_DIALOG_SUPPORT);
    hints->DismissCurrentForced();
    hints->SetHost(nullptr);
    FrameUpdate(0.016f, 0, 0);
    FrameShutdown();
    TextFrameEnd();
    AnchorPointReset();
    return 0;
}
