// The pieces of vl2-ui-dump that every form uses.

#include "tools/UiDump/UiDumpShared.h"

#include <unistd.h>

#include <cstdio>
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
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextRecord.h"
#include "Services/File3/File.h"
#include "Services/Timer/Timer.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiFrameDump.h"
#include "tools/SceneDemo/SceneDemoTexture.h"
#include "tests/Support/TestNullDevice.h"
#include "Core/Common/Prop.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliMsg.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Services/Msg/MsgTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace uidump {

// Gathers the messages between two listings; PrintMessages prints them and empties it.
std::vector<Got> g_got;
// Made by Start and released by Stop, so frame procedures may draw with it only between the two.
GrMaterial* g_material;
// The time in milliseconds that the tween clock set in Start returns. Step does not move it: a
// form adds to it by hand, which keeps the printed tweens the same from run to run.
uint32_t g_tweenNow = 1000;

// Messages that every update or rebuild sends, left out of the listing.
bool Quiet(uint32_t msgId) {
    return msgId == FRAME_MSG_CLASS_QUERY || msgId == FRAME_MSG_CLASS_REGISTER || msgId == FRAME_MSG_CLASS_RELEASE ||
           msgId == FRAME_MSG_GET_CLASS_NAME || msgId == FRAME_MSG_CONTENT_FILL ||
           msgId == FRAME_MSG_MEASURE || msgId == FRAME_MSG_HIT_TEST;
}

// Returns null for a message without a name here; PrintMessages then prints its number.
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

// Gives the part of the record worth listing, or an empty string. The message id decides which
// record type in is read as, so the two must belong together; for other messages in is not
// touched.
std::string Detail(uint32_t msgId, const void* in) {
    char buffer[32] = "";
    switch (msgId) {
    case FRAME_MSG_CHAR: {
        const uint32_t code = static_cast<const FrameKeyRecord*>(in)->code;
        // Printable ASCII is shown as itself and the rest by code: 0x41 gives 'A' in quotes, 0x0D
        // gives U+000D.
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


// Null gives an empty string. Each UTF-16 unit outside ASCII becomes one question mark, so a
// surrogate pair gives two.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// ---- printing ----

std::string Rect(const Rect2f& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g,%g)-(%g,%g)", r.x0, r.y0, r.x1, r.y1);
    return buffer;
}

// Starts a new line before every eighth entry, counting from the first: entries 1 to 8 share a
// line and the 9th opens the next. Emptying the list at the end keeps a step from repeating the
// messages of the one before.
void PrintMessages() {
    std::printf("messages:");
    unsigned n = 0;
    for (const Got& got : g_got) {
        const char* name = MsgName(got.msgId);
        const char* sep = got.detail.empty() ? "" : "/";
        if (name)
            std::printf("%s %u:%s%s%s", n++ % 8 ? "" : "\n ", got.frameId, name, sep, got.detail.c_str());
        else
            std::printf("%s %u:%u%s%s", n++ % 8 ? "" : "\n ", got.frameId, got.msgId, sep, got.detail.c_str());
    }
    std::printf("%s\n", n ? "" : " none");
    g_got.clear();
}

// The shared printers' lines, each with its line break.
void PrintLine(void*, const char* line) { std::printf("%s\n", line); }

void PrintTree(uint32_t frameId, unsigned depth) { UiDumpFrameTree(frameId, depth, PrintLine, nullptr); }

void PrintDrawList() { UiDumpDrawList(PrintLine, nullptr); }

// One step of a form: 0.05 s of update, a render, then the listings. The messages shown include
// those caused by the caller's changes since the last step, as well as those of the update and
// render themselves.
void Step(const char* what) {
    FrameUpdate(0.05f, 0, 0);
    FrameRender();
    std::printf("== %s\n", what);
    PrintMessages();
    PrintTree(FrameGetRootId(), 0);
    PrintDrawList();
}

// ---- the controls' art ----

void PrintArt(uint32_t frameId) {
    // Walks the tree depth first, printing a frame's own pieces before its children's.
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(frameId, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const CtlArtPiece& p = pieces[i];
        std::printf("  art %u: L%u kind %u files", frameId, p.layer, p.kind);
        // A zero ends the file list early. The bound is tested first, so a full list is not read
        // past its end.
        for (uint32_t f = 0; f < CTL_ART_MAX_FILES && p.files[f]; ++f)
            std::printf("%s%u", f ? "," : " ", p.files[f]);
        if (!p.files[0])
            std::printf(" none");
        std::printf(" color %08X %s\n", p.color, Rect(p.rect).c_str());
    }
    CtlDialogState state{};
    // The class is checked first, so only a dialog frame is asked for dialog state.
    if (FrameHasClass(frameId, CtlDialogProc) && CtlDialogGetState(frameId, &state))
        std::printf("  dialog %u: wipe %u in %.3f out %.3f fade %.3f\n", frameId, state.wipeState, state.inTween,
                    state.outTween, state.fade);
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        PrintArt(child);
}

// ---- texts ----

void CTextTable::Publish(const TextEntry* entries, size_t count) {
    // Works in two passes, because the table can be sized only when the highest id is known. The
    // table is indexed by id, so its size follows that id and not the count: a highest id of
    // 274810 makes 274811 entries. Ids without a text stay null, and of two entries with one id
    // the later wins.
    m_records.clear();
    uint32_t top = 0;
    for (size_t i = 0; i < count; ++i) {
        TArray<uint8_t>& record = m_records.emplace_back();
        TextWriteRecord(entries[i].text, static_cast<unsigned>(std::u16string(entries[i].text).size()), 0, &record);
        top = entries[i].id > top ? entries[i].id : top;
    }
    m_table.assign(top + 1, nullptr);
    for (size_t i = 0; i < count; ++i)
        m_table[entries[i].id] = m_records[i].Data();
    // The source is given m_table's storage, which points into m_records, and the text system is
    // given the source's address. This object must therefore outlive the lookups, and publishing
    // again replaces every text.
    m_source.SetLanguage(0, static_cast<uint32_t>(m_table.size()), m_table.data());
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    TextSetSource(&m_source);
}

// ---- the device ----

CGrDevice* s_device;

CGrDevice* StartDevice() { return TestNullDeviceStart(1024, 768); }

// Matches the size the null device opens with. The size source set in Start reads it at each call.
Coord2u g_client{1024, 768};

// ---- input, as the client context hands it over ----

uint32_t g_buttons;

// Takes a position in UI units and sends it as a fraction of the screen: (512, 384) on a 1024 x
// 768 screen becomes (0.5, 0.5). The held-button mask changes before the event is built, so a
// press already carries its own bit and a release no longer does. The button number must stay
// below 32.
void Mouse(unsigned eventId, uint32_t button, Coord2f ui, uint32_t modifiers) {
    const Coord2f screen = FrameGetScreenSize();
    if (eventId == EVENT_MOUSE_DOWN)
        g_buttons |= 1u << button;
    if (eventId == EVENT_MOUSE_UP)
        g_buttons &= ~(1u << button);
    FrameMouseEvent e{button, 0, ui.x / screen.x, ui.y / screen.y, g_buttons, modifiers};
    FrameDispatchInput(eventId, &e, sizeof e);
}

void MoveTo(Coord2f ui) { Mouse(EVENT_MOUSE_MOVE, 0, ui); }

void Key(unsigned eventId, uint32_t code) {
    FrameKeyRecord key{code, 0, 0, 0};
    FrameDispatchInput(eventId, &key, sizeof key);
}

// Sends the character alone, with no key going down or up. Press does the reverse, so a form that
// needs both must call both.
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
    // The definition holds a pointer to this entry, so both must live until WriteChunk has read
    // them.
    entry.extentX = 8;
    entry.extentY = 16;
    FontFileData data{1, &entry};
    IPackFile* pack = PackFileCreateEmpty(FONT_FILE_TYPE);
    pack->WriteChunk(FONT_FILE_TYPE, 0, FONT_FILE_DATA_V0, &data);
    TArray<uint8_t> bytes;
    const bool written = pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    char path[] = "/tmp/vl2-ui-dump-fonts-XXXXXX";
    // mkstemp fills in the X's within path itself, so path holds the file's real name from here
    // on.
    const int fd = mkstemp(path);
    if (!written || fd < 0)
        return false;
    CFd file(fd);
    // write goes straight to the descriptor with no buffer to flush, so Load can read the file by
    // name while it is still open. A short write counts as a failure and skips the load.
    const bool saved = write(fd, bytes.Data(), bytes.Count()) == static_cast<ssize_t>(bytes.Count());
    const std::string name(path);
    const bool loaded = saved && FontContextGet()->Load(std::u16string(name.begin(), name.end()).c_str());
    // The file is needed only during Load, so it is removed whether or not that worked.
    unlink(path);
    return loaded;
}


// Brings up the device, then the fonts, the hooks and last the frames, each resting on what came
// before. On false a message has gone to stderr and the form cannot run.
bool Start() {
    s_device = StartDevice();
    CGrDevice* device = s_device;
    if (!device) {
        std::fprintf(stderr, "vl2-ui-dump: the null device did not open (no display? set SDL_VIDEODRIVER=offscreen)\n");
        return false;
    }
    if (!LoadFonts()) {
        std::fprintf(stderr, "vl2-ui-dump: the font definition could not be written or loaded\n");
        return false;
    }
    // The present hooks are fetched, one is changed and the set is put back, so the others keep
    // their values; the render hooks are treated the same way.
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    hooks.buildColorTexture = &SceneDemoBuildColorTexture;
    GrDeviceSetSceneHooks(hooks);
    GrRenderHooks render = GrDeviceGetRenderHooks();
    // Model lists are dropped unrendered: the tool's output is text, taken from the frame tree,
    // the draw list and the art records.
    render.renderModelList = [](uint32_t, GrModel* const*, GrCamera*, uint32_t) {};
    GrDeviceSetRenderHooks(render);
    g_material = GrMaterialCreateFromTextureInCategory(nullptr, 0, 0, 0, MemCategoryGetGrTexture());
    // This and the tween clock read their globals at each call, so a form can change either value
    // while it runs.
    FrameSetClientSizeSource([] { return g_client; });
    FrameSetTweenClock([] { return g_tweenNow; });
    // The tool has no window pointer to take: the capture always succeeds.
    static const FramePointerHooks pointer{[] { return true; }, [] {}};
    FrameSetPointerHooks(&pointer);
    // The sources, the clock and the pointer hooks are in place before the frames start. The text
    // style and the root's subscription follow, since the root has to exist for the latter.
    FrameStartForClient(g_client.x, g_client.y);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFE0E0E0);
    FrameSubscribeMsg(FrameGetRootId(), FRAME_MSG_REFRESH);

    return true;
}

// Takes down in reverse: the frames that draw with the font and the material go first, and the
// device goes last.
void Stop() {
    FrameShutdown();
    FontContextGet()->Shutdown();
    g_material->Release();
    GrDeviceRelease(s_device);
    s_device = nullptr;
}

// Defaulted here, where CMsgLocalConn is a complete type, as destroying the owning m_conn pointer
// requires.
CLocalCharClient::CLocalCharClient() = default;
CLocalCharClient::~CLocalCharClient() = default;

// The contexts and their message handlers come first, so they are ready before the connection is
// set up. Returns false if that setup fails.
bool CLocalCharClient::Start(bool items) {
    StartContexts(items);
    m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
    return m_conn->Setup().IsSuccess();
}

// With items set, the item context and its messages start beside the character ones. This can be
// called without Start, but there is then no connection and Feed must not be used.
void CLocalCharClient::StartContexts(bool items) {
    MsgStartup();
    CharCliContextStartup();
    if (items)
        ItemCliContextStartup();
    const std::string& params = MsgPeerKeyParams();
    MsgSetKeyParams(static_cast<uint32_t>(params.size()), params.data());
    // Clears the game protocol's registration before the handlers below register theirs; Stop
    // clears it again.
    MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
    CharCliMsgStartup();
    if (items)
        ItemCliMsgStartup();
    // The caller's property context is remembered, so that Stop can make it current again.
    m_previous = PropContextGet();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    chartest::AgentsStart();
}

// The connection goes first, so no message can arrive while the agents are removed. The caller's
// property context is made current before this client's own is destroyed, so the current one is
// not left dangling.
void CLocalCharClient::Stop() {
    m_conn.reset();
    CharClientContext()->RemoveAll();
    chartest::AgentsStop();
    PropContextSet(m_previous);
    PropContextDestroy(m_prop);
    MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
}

// Wraps the messages as one record and hands it to the connection, which exists only between a
// Start and the Stop after it.
bool CLocalCharClient::Feed(const std::string& messages) { return m_conn->Feed(MsgTestRecord(messages)).IsSuccess(); }

}  // namespace uidump
