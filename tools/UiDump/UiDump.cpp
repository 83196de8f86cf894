// vl2-ui-dump: builds a sample interface on the null device (a panel with a
// caption, a resize grip and a list of twenty text rows, a modal pop-up and
// a tooltip), plays a script of window, interface and input events (mouse
// moves, a click, a drag of the grip, keys into the modal pop-up), and
// prints after each step the messages the frames got, the frame tree (ids,
// classes, rectangles, states, draw order) and the draw list.
//
// With --controls-text it shows the text controls instead (UiDumpControlsText.h).
//
// The null device opens a hidden window: run it with
// SDL_VIDEODRIVER=offscreen when there is no display.

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Event/Evt.h"
#include "Engine/Font/FontContext.h"
#include "Engine/Font/FontFile.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/File3/File.h"
#include "Services/Timer/Timer.h"
#include "tools/SceneDemo/SceneDemoTexture.h"
#include "tools/UiDump/UiDumpControlsText.h"
#include "tests/Support/TestNullDevice.h"

namespace {

// ---- what the frames got ----

struct Got {
    uint32_t frameId;
    uint32_t msgId;
    std::string detail;  // the key, character or button of an input message
};
std::vector<Got> s_got;
GrMaterial* s_material;
uint32_t s_tweenNow = 1000;

// Messages that every update or rebuild sends, left out of the listing.
bool Quiet(uint32_t msgId) {
    return msgId == FRAME_MSG_CLASS_QUERY || msgId == FRAME_MSG_CLASS_REGISTER || msgId == FRAME_MSG_CLASS_RELEASE ||
           msgId == FRAME_MSG_GET_CLASS_NAME || msgId == FRAME_MSG_CONTENT_FILL ||
           msgId == FRAME_MSG_MEASURE || msgId == FRAME_MSG_HIT_TEST;
}

const char* MsgName(uint32_t msgId) {
    switch (msgId) {
    case FRAME_MSG_POPUP: return "popup";
    case FRAME_MSG_CLOSE: return "close";
    case FRAME_MSG_CONTENT: return "content";
    case FRAME_MSG_CREATE: return "create";
    case FRAME_MSG_CREATED: return "created";
    case FRAME_MSG_DESTROY: return "destroy";
    case FRAME_MSG_NOTIFY: return "notify";
    case FRAME_MSG_NOTIFY_SELF: return "notify-self";
    case FRAME_MSG_PLACE_ADJUST: return "place-adjust";
    case FRAME_MSG_MOVED: return "moved";
    case FRAME_MSG_ARRANGE: return "arrange";
    case FRAME_MSG_VISIBLE: return "visible";
    case FRAME_MSG_REFRESH: return "refresh";
    case FRAME_MSG_CACHE_RENDER: return "cache-render";
    case FRAME_MSG_CHAR: return "char";
    case FRAME_MSG_KEYCODE_DOWN: return "key-down";
    case FRAME_MSG_KEYCODE_UP: return "key-up";
    case FRAME_MSG_FOCUS: return "focus";
    case FRAME_MSG_MOUSE_DOWN: return "mouse-down";
    case FRAME_MSG_MOUSE_UP: return "mouse-up";
    case FRAME_MSG_MOUSE_OVER: return "mouse-over";
    case FRAME_MSG_MOUSE_MOVE: return "mouse-move";
    case FRAME_MSG_DIALOG_ELEMENT: return "element";
    case FRAME_MSG_CURSOR_PARAM: return "cursor";
    case FRAME_MSG_MOVE_BEGIN: return "move-begin";
    case FRAME_MSG_MOVE_END: return "move-end";
    case FRAME_MSG_RESIZE_BEGIN: return "resize-begin";
    case FRAME_MSG_RESIZE_END: return "resize-end";
    case FRAME_MSG_RESIZE_QUERY: return "resize-query";
    case FRAME_MSG_POINTER_MOVED: return "pointer-moved";
    case FRAME_MSG_MOUSE_FOCUS_MOVED: return "mouse-focus-moved";
    case FRAME_MSG_KEY_FOCUS_MOVED: return "key-focus-moved";
    default: return nullptr;
    }
}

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

std::string Detail(uint32_t msgId, const void* in) {
    char buffer[32] = "";
    switch (msgId) {
    case FRAME_MSG_CHAR: {
        const uint32_t code = static_cast<const FrameKeyRecord*>(in)->code;
        std::snprintf(buffer, sizeof buffer, code >= 0x20 && code < 0x7F ? "'%c'" : "U+%04X", code);
        break;
    }
    case FRAME_MSG_KEYCODE_DOWN:
    case FRAME_MSG_KEYCODE_UP:
        std::snprintf(buffer, sizeof buffer, "key%u", static_cast<const FrameKeyRecord*>(in)->code);
        break;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_UP:
        std::snprintf(buffer, sizeof buffer, "b%u", static_cast<const FrameMouseRecord*>(in)->button);
        break;
    case FRAME_MSG_DIALOG_ELEMENT:
        std::snprintf(buffer, sizeof buffer, "e%u", static_cast<const FrameElementRecord*>(in)->newElement);
        break;
    default: break;
    }
    return buffer;
}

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

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

void SampleProc(const FrameMsgHeader* hdr, void* in, void* out) {
    const auto found = s_classes.find(hdr->frameId);
    if (!Quiet(hdr->msgId) && hdr->msgId != FRAME_MSG_CREATE)
        s_got.push_back({hdr->frameId, hdr->msgId, in ? Detail(hdr->msgId, in) : std::string()});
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
                params.SetMaterialDefault(s_material);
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

// ---- printing ----

std::string Rect(const Rect2f& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g,%g)-(%g,%g)", r.x0, r.y0, r.x1, r.y1);
    return buffer;
}

void PrintMessages() {
    std::printf("messages:");
    unsigned n = 0;
    for (const Got& got : s_got) {
        const char* name = MsgName(got.msgId);
        const char* sep = got.detail.empty() ? "" : "/";
        if (name)
            std::printf("%s %u:%s%s%s", n++ % 8 ? "" : "\n ", got.frameId, name, sep, got.detail.c_str());
        else
            std::printf("%s %u:%u%s%s", n++ % 8 ? "" : "\n ", got.frameId, got.msgId, sep, got.detail.c_str());
    }
    std::printf("%s\n", n ? "" : " none");
    s_got.clear();
}

void PrintTree(uint32_t frameId, unsigned depth) {
    const char16_t* name = frameId == FrameGetRootId() ? u"Root" : FrameGetClassName(frameId);
    std::printf("%*s%u %s %s state=%05x order=%u", depth * 2, "", frameId, Narrow(name).c_str(),
                Rect(FrameGetScreenRect(frameId)).c_str(), FrameGetState(frameId), FrameDrawListGetOrder(frameId));
    if (FrameGetOpacity(frameId) != 1.0f)
        std::printf(" opacity=%.2f", FrameGetOpacity(frameId));
    unsigned models = 0;
    for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
        GrModel* const* list = nullptr;
        if (const uint32_t count = FrameGetContentModels(frameId, layer, &list)) {
            std::printf("%s L%u:%u", models ? "" : " models", layer, count);
            models += count;
        }
    }
    std::printf("\n");
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        PrintTree(child, depth + 1);
}

// Which frame and layer each drawn model belongs to.
std::map<GrModel*, std::string> ModelOwners() {
    std::map<GrModel*, std::string> owners;
    uint32_t count = 0;
    const uint32_t* frames = FrameDrawListGetFrames(&count);
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
            GrModel* const* list = nullptr;
            const uint32_t n = FrameGetContentModels(frames[i], layer, &list);
            for (uint32_t m = 0; m < n; ++m)
                owners[list[m]] = std::to_string(frames[i]) + "/L" + std::to_string(layer);
        }
    }
    return owners;
}

void PrintDrawList() {
    const FrameDrawList list = FrameDrawListGet();
    const std::map<GrModel*, std::string> owners = ModelOwners();
    std::printf("draw list: %u commands, %u models\n", list.commandCount, list.modelCount);
    for (uint32_t i = 0; i < list.commandCount; ++i) {
        const FrameDrawCommand& c = list.commands[i];
        if (c.type == FRAME_DRAW_VIEWPORT) {
            std::printf("  viewport %u %s\n", list.frames[c.index],
                        Rect(FrameGetClipRect(list.frames[c.index])).c_str());
        } else if (c.type == FRAME_DRAW_CUSTOM) {
            std::printf("  custom %u\n", list.frames[c.index]);
        } else {
            std::printf("  draw %u%s:", c.count, c.value ? " clear-depth" : "");
            std::string previous;
            unsigned run = 0;
            auto flush = [&] {
                if (run)
                    std::printf(" %s%s", previous.c_str(), run > 1 ? ("x" + std::to_string(run)).c_str() : "");
            };
            for (uint32_t m = c.index; m < c.index + c.count; ++m) {
                const auto owner = owners.find(list.models[m]);
                const std::string who = owner == owners.end() ? "backdrop" : owner->second;
                if (who != previous) {
                    flush();
                    previous = who;
                    run = 0;
                }
                ++run;
            }
            flush();
            std::printf("\n");
        }
    }
}

void Step(const char* what) {
    FrameUpdate(0.05f, 0, 0);
    FrameRender();
    std::printf("== %s\n", what);
    PrintMessages();
    PrintTree(FrameGetRootId(), 0);
    PrintDrawList();
}

// ---- the device ----

CGrDevice* StartDevice() { return TestNullDeviceStart(1024, 768); }

Coord2u s_client{1024, 768};

// ---- input, as the client context hands it over ----

uint32_t s_buttons;

void Mouse(unsigned eventId, uint32_t button, Coord2f ui) {
    const Coord2f screen = FrameGetScreenSize();
    if (eventId == EVENT_MOUSE_DOWN)
        s_buttons |= 1u << button;
    if (eventId == EVENT_MOUSE_UP)
        s_buttons &= ~(1u << button);
    FrameMouseEvent e{button, 0, ui.x / screen.x, ui.y / screen.y, s_buttons, 0};
    FrameDispatchInput(eventId, &e, sizeof e);
}

void MoveTo(Coord2f ui) { Mouse(EVENT_MOUSE_MOVE, 0, ui); }

void Key(unsigned eventId, uint32_t code) {
    FrameKeyRecord key{code, 0, 0, 0};
    FrameDispatchInput(eventId, &key, sizeof key);
}

void Type(char16_t c) {
    Key(EVENT_CHAR, c);
}

void Press(uint32_t code) {
    Key(EVENT_KEY_DOWN, code);
    Key(EVENT_KEY_UP, code);
}

// The interface font: one definition, the built-in font at 16 units, in a
// font definition file written for the run and loaded into the font context.
bool LoadFonts() {
    FileStartup();
    FontFileEntry entry{};
    entry.extentX = 8;
    entry.extentY = 16;
    FontFileData data{1, &entry};
    IPackFile* pack = PackFileCreateEmpty(FONT_FILE_TYPE);
    pack->WriteChunk(FONT_FILE_TYPE, 0, FONT_FILE_DATA_V0, &data);
    TArray<uint8_t> bytes;
    const bool written = pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    char path[] = "/tmp/vl2-ui-dump-fonts-XXXXXX";
    const int fd = mkstemp(path);
    if (!written || fd < 0)
        return false;
    CFd file(fd);
    const bool saved = write(fd, bytes.Data(), bytes.Count()) == static_cast<ssize_t>(bytes.Count());
    const std::string name(path);
    const bool loaded = saved && FontContextGet()->Load(std::u16string(name.begin(), name.end()).c_str());
    unlink(path);
    return loaded;
}

}  // namespace

int main(int argc, char** argv) {
    const bool controlsText = argc > 1 && std::string(argv[1]) == "--controls-text";
    CGrDevice* device = StartDevice();
    if (!device) {
        std::fprintf(stderr, "vl2-ui-dump: the null device did not open (no display? set SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    if (!LoadFonts()) {
        std::fprintf(stderr, "vl2-ui-dump: the font definition could not be written or loaded\n");
        return 1;
    }
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    hooks.buildColorTexture = &SceneDemoBuildColorTexture;
    GrDeviceSetSceneHooks(hooks);
    GrRenderHooks render = GrDeviceGetRenderHooks();
    render.renderModelList = [](uint32_t, GrModel* const*, GrCamera*, uint32_t) {};
    GrDeviceSetRenderHooks(render);
    s_material = GrMaterialCreateFromTextureInCategory(nullptr, 0, 0, 0, MemCategoryGetGrTexture());
    FrameSetClientSizeSource([] { return s_client; });
    FrameSetTweenClock([] { return s_tweenNow; });
    // The tool has no window pointer to take: the capture always succeeds.
    static const FramePointerHooks pointer{[] { return true; }, [] {}};
    FrameSetPointerHooks(&pointer);
    FrameStartForClient(s_client.x, s_client.y);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFE0E0E0);
    FrameSubscribeMsg(FrameGetRootId(), FRAME_MSG_REFRESH);
    if (controlsText) {
        const int rc = UiDumpControlsText();
        FrameShutdown();
        FontContextGet()->Shutdown();
        s_material->Release();
        GrDeviceRelease(device);
        return rc;
    }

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

    s_client = Coord2u{1280, 720};
    EvtArgs args{};
    FrameOnScreenChange(args, nullptr);
    Step("window resized to 1280 x 720");

    FrameSetScrollPos(list, Coord2f{0, 48});
    Step("list scrolled two rows");

    FrameTweenOpacity(tooltip, 1.0f, 0.0f, 0.1f, 1);
    s_tweenNow += 50;
    Step("tooltip fading out");
    s_tweenNow += 100;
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

    FrameShutdown();
    FontContextGet()->Shutdown();
    s_material->Release();
    GrDeviceRelease(device);
    return 0;
}
