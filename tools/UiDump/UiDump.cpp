// vl2-ui-dump: builds a sample interface on the null device (a panel with a
// caption, a resize grip and a list of twenty text rows, a modal pop-up and
// a tooltip), plays a script of window, interface and input events (mouse
// moves, a click, a drag of the grip, keys into the modal pop-up), and
// prints after each step the messages the frames got, the frame tree (ids,
// classes, rectangles, states, draw order) and the draw list.
//
// The null device opens a hidden window: run it with
// SDL_VIDEODRIVER=offscreen when there is no display.
//
// With --controls it shows the standard controls instead (UiDumpControls.cpp),
// with --root the game's interface from start-up to shutdown (UiDumpRoot.cpp),
// with --game-controls a tabbed gallery of the game's controls (UiDumpGallery.cpp),
// with --pre-play the scenes before play (UiDumpPrePlay.cpp), with --gameplay
// the gameplay scene played by script (UiDumpGameplay.cpp), with --services
// the shared panel helpers on one page and the interface's services
// (UiDumpServices.cpp), with --dialogs dialogs opened through the dialog
// manager, moved, saved and brought back at another size (UiDumpDialogs.cpp),
// with --widgets each common widget on a page of its own, then the pages of
// the account, the drag list and the amounts (UiDumpWidgets.cpp), with
// --menus the right-click menus and the small pieces beside them (UiDumpMenus.cpp),
// with --dialogs-i the game menu, the guild invitation notice and the
// network wait's cancel box (UiDumpDialogsI.cpp),
// with --dialogs-ii the instance and travel dialogs (UiDumpDialogsII.cpp),
// with --tray the party popup, its squad section, the popup notice, a
// floating hint and the quick-launch row (UiDumpTray.cpp),
// with --alerts the alert trays and widgets (UiDumpAlerts.cpp),
// with --hud the downed widgets, the agent floaters, the profession bars, the
// HUD tray's pages and parts of other panels: the Delvane score rows, the
// adventure's mastery tab, the credits entries and the guild message editor
// (UiDumpHud.cpp, UiDumpHudPanels.cpp),
// with --skillbar the skill bar over the game server's hero and the game content's skills
// (UiDumpSkillbar.cpp),
// with --kennel the kennel's dialogs over the game server's Ranger (UiDumpKennel.cpp),
// with --web the web UI's widget, dialog and embedded view over real pages (UiDumpWeb.cpp),
// with --tooltips the game's tooltips, one page each, over the generated content (UiDumpTooltips.cpp),
// with --options the graphics options and a display change's confirmation (UiDumpOptions.cpp);
// with --delvanes the Delvane panels and the gem purchase confirmation (UiDumpDelvanes.cpp);
// with --appearance the appearance editor, the paper doll and the appearance and
// name-change dialogs over the game server's hero (UiDumpAppearance.cpp).

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "tools/UiDump/UiDumpAlerts.h"
#include "tools/UiDump/UiDumpAppearance.h"
#include "tools/UiDump/UiDumpControls.h"
#include "tools/UiDump/UiDumpDialogs.h"
#include "tools/UiDump/UiDumpDialogsI.h"
#include "tools/UiDump/UiDumpDialogsII.h"
#include "tools/UiDump/UiDumpTray.h"
#include "tools/UiDump/UiDumpGallery.h"
#include "tools/UiDump/UiDumpPrePlay.h"
#include "tools/UiDump/UiDumpGameplay.h"
#include "tools/UiDump/UiDumpHud.h"
#include "tools/UiDump/UiDumpRoot.h"
#include "tools/UiDump/UiDumpServices.h"
#include "tools/UiDump/UiDumpKennel.h"
#include "tools/UiDump/UiDumpTooltips.h"
#include "tools/UiDump/UiDumpWeb.h"
#include "tools/UiDump/UiDumpSkillbar.h"
#include "tools/UiDump/UiDumpChat.h"
#include "tools/UiDump/UiDumpContacts.h"
#include "tools/UiDump/UiDumpMail.h"
#include "tools/UiDump/UiDumpLfg.h"
#include "tools/UiDump/UiDumpConversation.h"
#include "tools/UiDump/UiDumpMenus.h"
#include "tools/UiDump/UiDumpDelvanes.h"
#include "tools/UiDump/UiDumpOptions.h"
#include "tools/UiDump/UiDumpWidgets.h"
#include "tools/UiDump/UiDumpWorldMap.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// What a sample frame does with input.
enum SampleRole : uint32_t {
    ROLE_NONE,
    ROLE_WINDOW,  // caption moves it, the grip corner resizes it
    ROLE_DIALOG,  // closes on Escape
};

struct SampleClass {
    const char16_t* name;
    std::u16string text;       // drawn on layer 6 when not empty
    uint32_t background;       // layer 0 colour, 0 for none
    uint32_t role = ROLE_NONE;
};

constexpr uint32_t KEY_ESCAPE = 9;
constexpr float GRIP_SIZE = 16, CAPTION_HEIGHT = 24;

// A window's dialog element under a point (relative to its lower-left
// corner): the grip in the bottom-right corner, the caption along the top.
uint32_t WindowElement(const FrameHitTestRecord& record) {
    const Coord2f p = record.point, size = record.size;
    if (p.x >= size.x - GRIP_SIZE && p.y < GRIP_SIZE)
        return FRAME_ELEMENT_BOTTOM_RIGHT;
    if (p.y >= size.y - CAPTION_HEIGHT)
        return FRAME_ELEMENT_CAPTION;
    return FRAME_ELEMENT_CLIENT;
}
std::map<uint32_t, SampleClass> s_classes;

void SampleProc(const FrameMsgHeader* hdr, void* in, void* out) {
    const auto found = s_classes.find(hdr->frameId);
    if (!Quiet(hdr->msgId) && hdr->msgId != FRAME_MSG_CREATE)
        g_got.push_back({hdr->frameId, hdr->msgId, in ? Detail(hdr->msgId, in) : std::string()});
    if (found != s_classes.end()) {
        const SampleClass& cls = found->second;
        if (hdr->msgId == FRAME_MSG_HIT_TEST && cls.role == ROLE_WINDOW) {
            const auto* record = static_cast<const FrameHitTestRecord*>(in);
            if (*record->result)
                *record->result = WindowElement(*record);
            return;
        }
        if (hdr->msgId == FRAME_MSG_KEYCODE_DOWN && cls.role == ROLE_DIALOG &&
            static_cast<const FrameKeyRecord*>(in)->code == KEY_ESCAPE) {
            FrameClose(hdr->frameId);
            return;
        }
        if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
            *static_cast<const char16_t**>(out) = cls.name;
            return;
        }
        if (hdr->msgId == FRAME_MSG_CONTENT) {
            const auto* record = static_cast<FrameContentRecord*>(in);
            if (cls.background) {
                FrameContentParams params;
                params.SetLayer(0);
                params.SetMaterialDefault(g_material);
                params.SetModelRect(record->rect);
                params.SetColor(cls.background);
                FrameAddContentModel(hdr->frameId, params);
            }
            if (!cls.text.empty())
                FrameAddContentText(hdr->frameId, FrameTextContent{cls.text.c_str(), 0xFFFFFFFF, record->rect,
                                                                   FRAME_TEXT_CENTER_V, 0, nullptr});
            return;
        }
    }
    FrameDefaultProc(hdr, in, out);
}

uint32_t Make(uint32_t parent, uint32_t styles, const char16_t* name, std::u16string text, uint32_t background,
              const Rect2f& rect) {
    const uint32_t id = FrameCreate(parent ? parent : FrameGetRootId(), styles, 0, SampleProc, nullptr);
    s_classes[id] = SampleClass{name, std::move(text), background};
    FrameSetRect(id, rect);
    FrameInvalidate(id);
    return id;
}

}  // namespace

// The sample interface and its script.
void UiDumpSampleRun() {
    const uint32_t panel = Make(0, 0, u"Panel", u"", 0xFF202830, Rect2f{100, 100, 500, 600});
    s_classes[panel].role = ROLE_WINDOW;
    FrameSetMouseInput(panel, FRAME_MOUSE_ALL);
    Make(panel, 0, u"Caption", u"Inventory", 0xFF405060, Rect2f{0, 476, 400, 500});
    Make(panel, 0, u"Grip", u"", 0xFF808080, Rect2f{384, 0, 400, 16});
    const uint32_t list = Make(panel, 0, u"List", u"", 0, Rect2f{8, 20, 392, 468});
    FrameSetScrollPos(list, Coord2f{0, 0});  // the list clips its rows
    uint32_t firstRow = 0;
    for (int i = 0; i < 20; ++i) {
        const std::u16string text = u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        const uint32_t row = Make(list, 0, u"Row", text, 0xFF303840, Rect2f{0, 448.0f - 24.0f * (i + 1), 384,
                                                                               448.0f - 24.0f * i - 2});
        FrameSetMouseInput(row, FRAME_MOUSE_HOVER);
        if (!firstRow)
            firstRow = row;
    }
    const uint32_t dialog = Make(0, FRAME_STYLE_POPUP | FRAME_STYLE_MODAL, u"Dialog", u"Discard the item?", 0xFF404040,
                                 Rect2f{362, 334, 662, 434});
    s_classes[dialog].role = ROLE_DIALOG;
    FrameSetMouseInput(dialog, FRAME_MOUSE_ALL);
    FrameSetFocus(dialog);
    const uint32_t tooltip = Make(firstRow, FRAME_STYLE_TOOLTIP, u"Tooltip", u"A row", 0xFF000000,
                                  Rect2f{0, 0, 120, 24});
    FrameUpdate(0.05f, 0, 0);
    Step("start");

    g_client = Coord2u{1280, 720};
    EvtArgs args{};
    FrameOnScreenChange(args, nullptr);
    Step("window resized to 1280 x 720");

    FrameSetScrollPos(list, Coord2f{0, 48});
    Step("list scrolled two rows");

    FrameTweenOpacity(tooltip, 1.0f, 0.0f, 0.1f, 1);
    g_tweenNow += 50;
    Step("tooltip fading out");
    g_tweenNow += 100;
    Step("tooltip faded out and destroyed");

    Type(u'o');
    Type(u'k');
    Press(22);  // Tab
    Step("keys typed into the dialog");
    MoveTo(Coord2f{120, 300});
    Mouse(EVENT_MOUSE_DOWN, 0, Coord2f{120, 300});
    Mouse(EVENT_MOUSE_UP, 0, Coord2f{120, 300});
    Step("a click on the panel under the dialog");
    Press(KEY_ESCAPE);
    Step("Escape closes the dialog");

    MoveTo(Coord2f{300, 400});
    MoveTo(Coord2f{300, 560});
    Step("mouse moved over the rows");
    MoveTo(Coord2f{104, 300});
    Mouse(EVENT_MOUSE_DOWN, 0, Coord2f{104, 300});
    Mouse(EVENT_MOUSE_UP, 0, Coord2f{104, 300});
    Step("a click on the panel");

    const Rect2f at = FrameGetScreenRect(panel);
    const Coord2f grip{at.x1 - GRIP_SIZE / 2, at.y0 + GRIP_SIZE / 2};
    MoveTo(grip);
    Mouse(EVENT_MOUSE_DOWN, 0, grip);
    MoveTo(Coord2f{grip.x + 60, grip.y - 40});
    Step("the grip dragged 60 right and 40 down");
    Mouse(EVENT_MOUSE_UP, 0, Coord2f{grip.x + 60, grip.y - 40});
    Step("the grip released");

}

int main(int argc, char** argv) {
    if (!Start())
        return 1;
    if (argc > 1 && !std::strcmp(argv[1], "--controls"))
        UiDumpControlsRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--root"))
        UiDumpRootRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--pre-play"))
        UiDumpPrePlayRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--game-controls"))
        UiDumpGalleryRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--gameplay"))
        UiDumpGameplayRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--services"))
        UiDumpServicesRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--dialogs"))
        UiDumpDialogsRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--dialogs-i"))
        UiDumpDialogsIRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--dialogs-ii"))
        UiDumpDialogsIIRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--widgets"))
        UiDumpWidgetsRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--menus"))
        UiDumpMenusRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--conversation"))
        UiDumpConversationRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--contacts"))
        UiDumpContactsRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--mail"))
        UiDumpMailRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--lfg"))
        UiDumpLfgRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--hud"))
        UiDumpHudRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--alerts"))
        UiDumpAlertsRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--skillbar"))
        UiDumpSkillbarRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--world-map"))
        UiDumpWorldMapRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--world-map-render"))
        UiDumpWorldMapRenderRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--options"))
        UiDumpOptionsRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--delvanes"))
        UiDumpDelvanesRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--chat"))
        UiDumpChatRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--tray"))
        UiDumpTrayRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--kennel"))
        UiDumpKennelRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--tooltips"))
        UiDumpTooltipsRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--web"))
        UiDumpWebRun();
    else if (argc > 1 && !std::strcmp(argv[1], "--appearance"))
        UiDumpAppearanceRun();
    else
        UiDumpSampleRun();
    Stop();
    return 0;
}
