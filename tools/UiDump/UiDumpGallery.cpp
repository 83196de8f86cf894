// The game-controls form of vl2-ui-dump: a titled game dialog with three
// tabs. The first shows a grid of 1,000 rows sorted by group and then by
// number, a pie and three progress bars; the second two collapsibles, a
// drop list and a quantity input; the third a text with a chat link of
// every kind, decoded by a stand-in decoder. The script switches tabs,
// re-sorts the grid from a header, opens the drop list and picks an entry,
// toggles a collapsible, types a quantity and commits it, types an address
// into the web view's address panel and sends it with Enter and with its
// button, shows an input method's reading window over a game edit box,
// hovers the pie and clicks two links. After each step it prints the frame tree (the
// grid's rows as the first ones in their order), the notifications and
// calls the controls made, and the draw list by control.

#include "tools/UiDump/UiDumpGallery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Event/Evt.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlCollapsible.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Controls/CtlPie.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlQuantityInput.h"
#include "Vara/Ui/Controls/CtlSamples.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/UiFrameDump.h"
#include "Vara/Ui/Widgets/WebView/WbAddressPanel.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// Text ids the gallery picks for itself; the controls' own ids come from their headers. Each id
// used here needs an entry in TEXTS.
constexpr uint32_t TEXT_LITERAL = 30;  // "%str1%"
constexpr uint32_t TEXT_TAB_FIRST = 80;
constexpr uint32_t TEXT_LINK_FIRST = 100;  // + the link kind: its display name
constexpr uint32_t KEY_ENTER = 20;
constexpr uint32_t GRID_ROWS = 1000;
constexpr uint32_t TABS = 3;

// Some formats carry visible markers such as "link" or "plain" in braces, so the printed text
// shows which format a control chose and with which parameters.
const TextEntry TEXTS[] = {
    {TEXT_LITERAL, u"%str1%"},
    {49787, u"%str1%"},  // the samples' plain texts
    {TEXT_TAB_FIRST, u"Ledger"},
    {TEXT_TAB_FIRST + 1, u"Wares"},
    {TEXT_TAB_FIRST + 2, u"Chat"},
    {CTL_TEXT_EMPTY, u""},
    {CTL_TEXT_LITERAL, u"%str1%"},
    {CTL_TEXT_LINK_PLAIN, u"{plain %num1% %str2%:%str1%}"},
    {CTL_TEXT_LINK_DEFAULT, u"{link %num1%:%str1%}"},
    {CTL_TEXT_LINK_COLORED, u"{link %num1% %str2%:%str1%}"},
    {CTL_QUANTITY_TEXT_VALUE, u"%num1%"},
    {CTL_QUANTITY_TEXT_RANGE, u"%num1% - %num2%"},
    {CTL_QUANTITY_TEXT_LABEL, u"%str1%"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_ITEM, u"Sword"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_NPC, u"Guard"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_LOCATION, u"Harbour"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_PVP_GAME, u"Arena"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_USER, u"Mira"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_RECIPE, u"Stew"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_SKIN, u"Red skin"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_OUTFIT, u"Coat"},
    {TEXT_LINK_FIRST + CTL_DATA_LINK_OBJECTIVE, u"Beacon"},
};

// The hooks, the notification owners and the frame procedures append here in the order they are
// called. GalleryStep prints the list and empties it, so a step shows just what happened since the
// one before.
std::vector<std::string> s_calls;

void Call(const std::string& call) { s_calls.push_back(call); }

// ---- the stand-in chat-link decoder ----

class GalleryLink final : public CtlDataLinkObject {
public:
    // The display name is fetched once from the table by kind, so a kind without an entry there
    // has no name of its own. The pointer DisplayText returns lives as long as this object.
    GalleryLink(uint32_t kind, char16_t flag) : m_kind(kind), m_flag(flag) {
        TextSetBufferStr(&m_text, TEXT_LINK_FIRST + kind);
    }
    uint32_t Kind() const override { return m_kind; }
    const char16_t* DisplayText() const override { return m_text.begin(); }
    // A colour for each kind, so links can be told apart in the draw list. Decode allows kinds 0
    // to 25, and 0xE0 + 25 is 0xF9, so the sum never carries out of the low byte.
    uint32_t LinkColor() const override { return 0xFF40A0E0 + m_kind; }
    // The 16 bytes are filled for every kind; the result says whether they mean a user. First byte
    // 1 matches the id the local account hook in UiDumpGalleryRun gives, which makes the 'm' link
    // the player's own.
    bool GetUserId(uint8_t id[16]) const override {
        for (int i = 0; i < 16; ++i)
            id[i] = 0;
        id[0] = m_flag == u'm' ? 1 : 2;  // 'm': the player's own account
        return m_kind == CTL_DATA_LINK_USER;
    }
    bool HasObject() const override { return m_flag != u'x'; }
    uint32_t ObjectId() const override { return 40 + m_kind; }
    // The position is written in any case, and the result alone tells whether the link has one.
    bool GetPosition(Coord2f* pos) const override {
        *pos = Coord2f{120, 340};
        return m_flag == u'p';
    }
    // Decode makes the object with new, so Release ends its life and nothing may use the pointer
    // afterwards.
    void Release() override { delete this; }

private:
    uint32_t m_kind;
    char16_t m_flag;
    TArray<char16_t> m_text;
};

// "[&K<kind>...]": the letter after K is 'A' + the kind; a third letter
// 'x' names a missing object, 'm' the player's own account, 'p' a link
// with a map position. Anything else does not decode.
class GalleryDecoder final : public ICtlDataLinkDecoder {
public:
    CtlDataLinkObject* Decode(const char16_t* code, uint32_t count) override {
        // The length test comes first and keeps the indexing within the code. "[&KEp]" has six
        // characters and gives kind 4 with flag 'p'; "[&KC]" has five and gives kind 2 with flag
        // 0. "[&QQ]" fails at the third character and "[&K!]" at the fourth.
        if (count < 5 || code[2] != u'K' || code[3] < u'A' || code[3] > u'Z')
            return nullptr;
        return new GalleryLink(static_cast<uint32_t>(code[3] - u'A'), count > 5 ? code[4] : 0);
    }
};

// Link actions are recorded and not carried out, so the dump shows what the control asked for.
struct GalleryActions final : ICtlDataLinkActions {
    void Act(uint32_t frameId, const CtlDataLinkObject& object, uint32_t button) override {
        Call("link action " + std::to_string(frameId) + " kind " + std::to_string(object.Kind()) + " button " +
             std::to_string(button));
    }
};

// Hears the grid when a header click changes its order; PrintRows then shows the rows that result.
struct GridOwner final : ICtlGridViewNotify {
    void OnSortChanged(uint32_t col, bool descending) override {
        Call("grid sorted by column " + std::to_string(col) + (descending ? " descending" : " ascending"));
    }
};

// The child code tells which input speaks; the gallery's one quantity input has code 4.
struct QuantityOwner final : ICtlQuantityInputNotify {
    void OnValueChanged(uint32_t childCode, uint32_t value) override {
        Call("quantity " + std::to_string(childCode) + " value " + std::to_string(value));
    }
    void OnTypingEnded(uint32_t childCode) override { Call("quantity " + std::to_string(childCode) + " typed"); }
};

// Enter and the panel's button both end here, so the two steps can be compared by their recorded
// lines.
struct AddressOwner final : IWbAddressPanelNotify {
    void OnAddressGo(const char16_t* address) override { Call("address go \"" + Narrow(address) + "\""); }
};

// ---- the form ----

struct Gallery {
    // Frame ids, where 0 means not made yet. The frame procedures and PrintTree read them while
    // Build is still filling them in or after the dialog went, so they test for 0 where it
    // matters.
    uint32_t dialog = 0;
    uint32_t tabs[TABS] = {};
    uint32_t grid = 0, pie = 0, progress[3] = {};
    uint32_t collapsibles[2] = {}, dropList = 0, quantity = 0, address = 0, imeBox = 0;
    uint32_t links = 0;
};
// Kept global because the procedures are created without user data.
Gallery s_gallery;
// The gallery's controls by frame, for the draw list.
std::map<uint32_t, std::string> s_named;

// A tab's panel: shown while its tab is selected; it hears its controls'
// notifications and the world map's messages.
void PanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Notifications end here and do not go on to the default procedure. The record's fields are
    // printed raw, so the numbers can be matched with the frame ids in the tree.
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        char text[96];
        std::snprintf(text, sizeof text, "notify %u code %u id %#x value %u", record->frameId, record->childCode,
                      record->notifyId, record->value);
        Call(text);
        return;
    }
    // These two world map messages are subscribed for the third tab's panel alone, the one that
    // holds the links.
    if (hdr->msgId == CTL_MSG_WORLD_MAP_SHOW) {
        Call("world map shown");
        return;
    }
    if (hdr->msgId == CTL_MSG_WORLD_MAP_FOCUS) {
        // The id names either a location or a map, depending on byLocation, so the line says which
        // of the two it is.
        const auto* focus = static_cast<const CtlWorldMapFocus*>(in);
        char text[96];
        std::snprintf(text, sizeof text, "world map focus %s %u at (%g,%g)", focus->byLocation ? "location" : "map",
                      focus->id, focus->x, focus->y);
        Call(text);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

void PageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Both messages carry the tab's index and are handled alike, but recorded under different
    // words. A click on the tab that is already selected therefore shows up as "tab again".
    if (hdr->msgId == CTL_DIALOG_PAGE_TAB_CHANGED || hdr->msgId == CTL_DIALOG_PAGE_TAB_AGAIN) {
        const uint32_t tab = *static_cast<const uint32_t*>(in);
        Call(std::string(hdr->msgId == CTL_DIALOG_PAGE_TAB_CHANGED ? "tab changed " : "tab again ") +
             std::to_string(tab));
        // Exactly the panel with the selected index is shown. Panels that do not exist yet are
        // skipped, so a message that arrives before Build made them does no harm.
        for (uint32_t i = 0; i < TABS; ++i)
            if (s_gallery.tabs[i])
                FrameShow(s_gallery.tabs[i], i == tab);
        return;
    }
    // The same size Build gives each tab's panel, so the panels fill the page.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{640, 440};
        return;
    }
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"GalleryPage";
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// A collapsible's content: a fixed block.
void BlockProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // With a fixed measure, a change of the collapsible's height comes from its opening and
    // closing and not from its content.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{220, 60};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// Wraps plain text as the parameter of the "%str1%" entry, since the controls take coded text and
// not plain characters. Text handed to a control this way comes back unchanged once decoded.
std::u16string CodedLiteral(const std::u16string& text) {
    TArray<char16_t> coded;
    const std::u16string z = text + u'\0';
    TextSetBufferStrWithParams(&coded, TEXT_LITERAL, {TextParam::Literal(7, TextLiteral(z.c_str()))});
    // Copied by its count and not up to a first zero, so the string is independent of the buffer,
    // which goes at the end of this function.
    return std::u16string(coded.begin(), coded.Count());
}

// Returns the id it was given, so that a control can be created, named and stored in one
// expression. Names need not be unique: the three bars share "progress", and Owner adds the frame
// id to tell them apart.
uint32_t Named(uint32_t frameId, const char* name) {
    s_named[frameId] = name;
    return frameId;
}

// Fills s_gallery from the dialog inwards: page, panels, controls, and the tabs last. The owners
// are kept outside and must outlive the dialog, which may notify them until it is destroyed.
void Build(ICtlGridViewNotify* sortOwner, QuantityOwner* owner, AddressOwner* addressOwner) {
    Gallery& g = s_gallery;
    g.dialog = CtlDialogCreate(FrameGetRootId(), CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 3, 0, PageProc,
                               nullptr);
    FrameSetPosSize(g.dialog, Coord2f{120, 100}, Coord2f{760, 560});
    // The coded string is a temporary that lives until this call returns.
    CtlDialogSetTitle(g.dialog, TextCoded(CodedLiteral(u"Gallery").c_str()));
    const uint32_t page = CtlDialogGetPageFrame(g.dialog);
    for (uint32_t i = 0; i < TABS; ++i) {
        g.tabs[i] = FrameCreate(page, 0, 10 + i, PanelProc, nullptr);
        FrameSetPosSize(g.tabs[i], Coord2f{0, 0}, Coord2f{640, 440});
        // The panels start hidden; PageProc shows one when the dialog reports its selected tab.
        FrameShow(g.tabs[i], false);
    }
    // PanelProc handles the world map messages, but without these two subscriptions the clicks on
    // links would leave no trace in the calls.
    FrameSubscribeMsg(g.tabs[2], CTL_MSG_WORLD_MAP_SHOW);
    FrameSubscribeMsg(g.tabs[2], CTL_MSG_WORLD_MAP_FOCUS);

    // The first tab: the grid, the pie and the bars.
    g.grid = Named(CtlSampleGridView(g.tabs[0], 1, GRID_ROWS, sortOwner), "grid");
    FrameSetPosSize(g.grid, Coord2f{8, 120}, Coord2f{380, 312});
    g.pie = Named(CtlSamplePie(g.tabs[0], 2), "pie");
    FrameSetPosSize(g.pie, Coord2f{420, 232}, Coord2f{200, 200});
    const struct {
        uint32_t value, maximum, dividers;
    } bars[] = {{30, 100, 0}, {120, 100, 0}, {2, 4, 3}};  // partly filled, overfilled, in quarters
    // The bars stand at y 80, 50 and 20, each 17 high, and take the child codes 3, 4 and 5 after
    // the grid and the pie.
    for (uint32_t i = 0; i < 3; ++i) {
        const float y = 80.0f - 30.0f * static_cast<float>(i);
        g.progress[i] = Named(CtlProgressBuildSample(g.tabs[0], 3 + i, Rect2f{8, y, 388, y + 17}, bars[i].value,
                                                     bars[i].maximum, bars[i].dividers),
                              "progress");
    }

    // The second tab: collapsibles, a drop list and a quantity input.
    const std::u16string titles[2] = {CodedLiteral(u"Weapons"), CodedLiteral(u"Armour")};
    for (uint32_t i = 0; i < 2; ++i) {
        // The tops are 432 and 332 and each area is 92 high. The first therefore ends at 340, 8
        // units above the second.
        const float top = 432.0f - 100.0f * static_cast<float>(i);
        g.collapsibles[i] = Named(CtlCollapsibleBuildSample(g.tabs[1], 1 + i, Rect2f{8, top - 92, 268, top},
                                                            titles[i].c_str(), BlockProc, nullptr),
                                  "collapsible");
    }
    // The entries are given out of order, with numbers of one and two digits, so the list's own
    // order can be seen when it opens.
    std::vector<std::u16string> entries;
    for (const char16_t* text : {u"Slot 10", u"Slot 2", u"Slot 1", u"Bag", u"Slot 20"})
        entries.push_back(CodedLiteral(text));
    // Pointers are taken in a second pass, after the last push_back. Growing the vector moves the
    // strings, and the characters of a short string move with it, so earlier pointers would
    // dangle.
    std::vector<const char16_t*> coded;
    for (const std::u16string& e : entries)
        coded.push_back(e.c_str());
    g.dropList = Named(CtlDropListBuildSample(g.tabs[1], 3, Rect2f{300, 400, 460, 424}, coded.data(),
                                              static_cast<uint32_t>(coded.size())),
                       "drop-list");
    g.quantity = Named(CtlQuantityInputCreate(g.tabs[1], 0, 4, owner), "quantity");
    // The range is set before the value, so 5 is set against the limits 1 to 250. The script later
    // types 999 to go past the upper one.
    CtlQuantityInputGet(g.quantity)->SetRange(1, 250);
    CtlQuantityInputGet(g.quantity)->SetValue(5);
    FrameSetPosSize(g.quantity, Coord2f{300, 200}, Coord2f{140, 32});
    // The cast hands over the interface's own pointer and not that of the derived owner.
    CtlCreateParam addressParam{static_cast<IWbAddressPanelNotify*>(addressOwner), 0};
    g.address = Named(FrameCreate(g.tabs[1], 0x30 | FRAME_STYLE_INSTANCE_PRESET, 5, WbAddressPanelProc, &addressParam),
                      "address");
    FrameSetPosSize(g.address, Coord2f{8, 100}, Coord2f{600, 32});
    // Input method support is asked for by this style. The reading window and the candidate list
    // of the later steps hang under this box's edit frame.
    g.imeBox = Named(FrameCreate(g.tabs[1], CTL_EDIT_STYLE_ENABLE_IME, 6, CtlEditBoxProc, nullptr), "ime-box");
    FrameSetPosSize(g.imeBox, Coord2f{8, 40}, Coord2f{240, 30});

    // The third tab: a link of every kind, then a missing skin, an unknown
    // code, a broken code and the player's own name.
    const std::u16string text = CodedLiteral(
        u"Item [&KC] npc [&KD] at [&KEp] game [&KF] user [&KI] recipe [&KJ] skin [&KK] outfit [&KL] objective "
        u"[&KM]; missing [&KKx], unknown [&QQ], broken [&K!] and me [&KIm]");
    // The first nine codes all decode, so their links have the indexes 0 to 8 in reading order: 0
    // the item, 2 the location, 6 the skin, 8 the objective. ClickLink's calls rely on this order,
    // so new codes belong at the end.
    g.links = Named(CtlTextDataLinkBuildSample(g.tabs[2], 1, Rect2f{8, 300, 632, 432}, text.c_str()), "links");

    TArray<char16_t> tabTexts[TABS];
    const char16_t* tabCoded[TABS];
    for (uint32_t i = 0; i < TABS; ++i)
        tabCoded[i] = TextSetBufferStr(&tabTexts[i], TEXT_TAB_FIRST + i).words;
    // The tabs are made last, when all three panels exist, so a selection reported from here on
    // finds its panel to show.
    CtlDialogTabsBuildSample(g.dialog, TABS, 2001, tabCoded);
}

// ---- printing ----

// The grid's rows in their order: the first few, with their keys.
void PrintRows(uint32_t grid, unsigned depth) {
    const CtlGridView* view = CtlGridViewGet(grid);
    uint32_t count = 0;
    // The walk starts and ends with the same "no row" value: passing it in asks for the first row,
    // and getting it back means there are no more. This pass counts all rows, though at most eight
    // are printed below.
    for (uint32_t r = view->GetNextRow(CTL_GRID_VIEW_NO_ROW); r != CTL_GRID_VIEW_NO_ROW; r = view->GetNextRow(r))
        ++count;
    const uint32_t col = view->GetSortColumn();
    bool descending = false;
    // Child 0 of the grid is not a header; column n's header is child n + 1. Without a sort column
    // the direction stays "ascending".
    if (col != CTL_GRID_VIEW_INVALID_COL)
        if (auto* header = static_cast<CtlGridViewHeader*>(FrameGetInstance(FrameGetChild(grid, col + 1))))
            descending = (header->GetFlags() & CTL_GRID_VIEW_HEADER_DESCENDING) != 0;
    std::printf("%*s%u rows, sorted by column %d %s; the first:", depth * 2, "", count, static_cast<int>(col),
                descending ? "descending" : "ascending");
    uint32_t shown = 0;
    for (uint32_t r = view->GetNextRow(CTL_GRID_VIEW_NO_ROW); r != CTL_GRID_VIEW_NO_ROW && shown < 8;
         r = view->GetNextRow(r), ++shown) {
        // The row's rectangle is taken from the parent of its first cell. The two numbers in
        // brackets are the keys of columns 1 and 2, so the order can be checked by eye.
        const uint32_t cell = view->GetColumnFrame(r, 0);
        std::printf(" %u(%u,%u)%s", r, CtlSampleCellKey(view->GetColumnFrame(r, 1)),
                    CtlSampleCellKey(view->GetColumnFrame(r, 2)),
                    Rect(FrameGetScreenRect(FrameGetParent(cell))).c_str());
    }
    std::printf("\n");
}

// Prints a frame and then its children, one level deeper. Rectangles are in screen units, and the
// order number ties a line to the draw list.
void PrintTree(uint32_t frameId, unsigned depth) {
    const char16_t* name = frameId == FrameGetRootId() ? u"Root" : FrameGetClassName(frameId);
    const auto named = s_named.find(frameId);
    std::printf("%*s%u %s%s%s%s %s state=%05x order=%u", depth * 2, "", frameId, Narrow(name).c_str(),
                named == s_named.end() ? "" : "[", named == s_named.end() ? "" : named->second.c_str(),
                named == s_named.end() ? "" : "]", Rect(FrameGetScreenRect(frameId)).c_str(), FrameGetState(frameId),
                FrameDrawListGetOrder(frameId));
    // Printed just for frames that are not fully opaque, which keeps the other lines short.
    if (FrameGetOpacity(frameId) != 1.0f)
        std::printf(" opacity=%.2f", FrameGetOpacity(frameId));
    std::printf("\n");
    // Under the grid's row list the summary replaces the recursion, or a thousand rows and their
    // cells would fill the output. The validity test covers a tree printed while the grid's frame
    // is gone.
    if (s_gallery.grid && FrameIsValid(s_gallery.grid) &&
        frameId == CtlGridViewGet(s_gallery.grid)->GetRowList()) {
        PrintRows(s_gallery.grid, depth + 1);
        return;
    }
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        PrintTree(child, depth + 1);
}

// The gallery control a frame belongs to, or its own id.
std::string Owner(uint32_t frameId) {
    // Climbs from the frame to the nearest named ancestor, itself included. A cell deep inside the
    // grid is thus reported as "grid" with the grid's id, and a frame outside the named controls
    // as its bare number.
    for (uint32_t f = frameId; f; f = FrameGetParent(f)) {
        const auto found = s_named.find(f);
        if (found != s_named.end())
            return found->second + " " + std::to_string(f);
    }
    return std::to_string(frameId);
}

// Models by the gallery control that holds them, in brackets.
void NameModel(void*, uint32_t frameId, uint32_t, char* out, unsigned size) {
    // Frame 0 stands for models no frame holds. The string Owner returns lives until the call
    // ends, and snprintf cuts a name that is too long for the buffer.
    std::snprintf(out, size, "[%s]", frameId ? Owner(frameId).c_str() : "backdrop");
}

void NameFrame(void*, uint32_t frameId, char* out, unsigned size) {
    std::snprintf(out, size, "%s", Owner(frameId).c_str());
}

void PrintLine(void*, const char* line) { std::printf("%s\n", line); }

void PrintDrawList() { UiDumpDrawList(PrintLine, nullptr, UiDumpNames{NameModel, NameFrame, nullptr}); }

// Moves time on by two updates of 0.05 seconds, each with the text system advanced first, so text
// that one update asks for can be ready for the next. Rendering comes before the printing, because
// the draw list is read afterwards.
void GalleryStep(const char* what) {
    TextAdvance(1);
    FrameUpdate(0.05f, 0, 0);
    TextAdvance(1);
    FrameUpdate(0.05f, 0, 0);
    FrameRender();
    std::printf("== %s\n", what);
    std::printf("calls:");
    for (const std::string& call : s_calls)
        std::printf("\n  %s", call.c_str());
    std::printf("%s\n", s_calls.empty() ? " none" : "");
    // Cleared after printing, so the next step starts with an empty list. Calls made between two
    // steps belong to the later one.
    s_calls.clear();
    g_got.clear();
    PrintTree(FrameGetRootId(), 0);
    PrintDrawList();
}

Coord2f Centre(uint32_t frameId) {
    const Rect2f r = FrameGetScreenRect(frameId);
    return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// The pointer is moved there first, so the control under it is hovered before the button goes
// down. No time passes between press and release; the next GalleryStep runs the updates.
void ClickAt(Coord2f at) {
    MoveTo(at);
    Mouse(EVENT_MOUSE_DOWN, 0, at);
    Mouse(EVENT_MOUSE_UP, 0, at);
}

// Sends the text control's notification directly instead of clicking on the screen, so the script
// does not depend on where the words were laid out. Button 0 is the left one and 2 the right one.
void ClickLink(uint32_t index, uint32_t button) {
    CtlTextLinkClicked clicked{index, button};
    FrameNotify(FrameGetChild(s_gallery.links, CTL_TEXT_DATA_LINK_CHILD_TEXT), CTL_TEXT_NOTIFY_LINK_CLICKED, index,
                &clicked);
}

}  // namespace

// Runs the whole script in one fixed order. Steps build on earlier ones: a control can be clicked
// only while its tab is shown, and the later typing needs the focus set before it.
void UiDumpGalleryRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    // The property context must be current before the controls are built and stay so until they
    // are destroyed.
    PropContextSet(props);
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    // The hooks turn sounds and audio events into recorded lines, so the dump shows them without
    // playing anything.
    CtlUiSetSoundHook([](uint32_t sound) { Call("sound " + std::to_string(sound)); });
    CtlUiSetAudioEventHook([](uint64_t code0, uint64_t, uint32_t) { Call("audio event " + std::to_string(code0)); });
    // The player's account is 1 followed by fifteen zeros, the id GalleryLink gives for flag 'm'.
    // So "[&KIm]" is the player's own name, while "[&KI]", whose id begins with 2, is another
    // user.
    CtlUiSetLocalAccountHook([](uint8_t id[16]) {
        for (int i = 0; i < 16; ++i)
            id[i] = i == 0 ? 1 : 0;
        return true;
    });
    // Statics, because the controls and the link module hold their addresses beyond the calls that
    // pass them.
    static GalleryDecoder decoder;
    static GalleryActions actions;
    static QuantityOwner owner;
    static GridOwner sortOwner;
    static AddressOwner addressOwner;
    CtlDataLinkSetDecoder(&decoder);
    CtlDataLinkSetActions(&actions);

    Build(&sortOwner, &owner, &addressOwner);
    GalleryStep("the gallery made: the first tab selected");
    // No input in between: this step just gives the dialog time to open and the texts time to
    // decode.
    GalleryStep("the dialog open, the texts decoded");
    // Read after the second step, once the texts are decoded; before that the links may not be
    // there yet.
    const ICtlTextDataLink* links = CtlTextDataLinkGet(s_gallery.links);
    std::printf("links: %u decoded, user mention %s\n", links->LinkCount(), links->LinkCheck() ? "yes" : "no");
    TArray<char16_t> shown;
    CtlTextGetDecodedText(FrameGetChild(s_gallery.links, CTL_TEXT_DATA_LINK_CHILD_TEXT), &shown);
    std::printf("  shown: \"%s\"\n", Narrow(shown.begin()).c_str());
    for (uint32_t i = 0; i < links->LinkCount(); ++i) {
        const CtlDataLinkObject* link = links->Link(i);
        std::printf("  link %u: kind %u clickable %s\n", i, link->Kind(),
                    CtlTextDataLinkIsClickable(*link) ? "yes" : "no");
    }

    const uint32_t grid = s_gallery.grid;
    // Column 2's header, as child 2 + 1. The first click sorts by this column, and the second one
    // below reverses it.
    ClickAt(Centre(FrameGetChild(grid, 2 + 1)));
    GalleryStep("the number column's header clicked: the grid by number");
    ClickAt(Centre(FrameGetChild(grid, 2 + 1)));
    GalleryStep("clicked again: by number, descending");

    MoveTo(Centre(s_gallery.pie));
    GalleryStep("the pointer over the pie's middle");
    // The pie is 200 by 200, so its middle is 100 in from each side. The point is 20 left of it
    // and 80 above, about 82 away and so inside the circle.
    const Rect2f pie = FrameGetScreenRect(s_gallery.pie);
    MoveTo(Coord2f{pie.x0 + 80, pie.y1 - 20});
    GalleryStep("the pointer on the pie near the top, left of the middle");
    if (const CtlPieSlice* hovered = CtlPieGet(s_gallery.pie)->GetHovered())
        std::printf("pie hovered: slice %u\n", hovered->key);
    else
        std::printf("pie hovered: none\n");
    // Here the point is 98 off the middle both ways, about 139 away. That is inside the frame's
    // square but outside a circle of radius 100.
    MoveTo(Coord2f{pie.x0 + 2, pie.y0 + 2});
    GalleryStep("the pointer in the pie's corner, outside the circle");

    const uint32_t tabGroup = FrameGetChild(s_gallery.dialog, CTL_DIALOG_CHILD_TAB_GROUP);
    ClickAt(Centre(FrameGetChild(tabGroup, 1)));
    GalleryStep("the second tab clicked");
    // The tab is selected already, so this click takes the "tab again" way through PageProc and no
    // panel changes.
    ClickAt(Centre(FrameGetChild(tabGroup, 1)));
    GalleryStep("the second tab clicked again");

    ClickAt(Centre(s_gallery.dropList));
    GalleryStep("the drop list clicked open");
    std::printf("drop list: %s\n", CtlDropListIsOpen(s_gallery.dropList) ? "open" : "closed");
    // The popup is looked up after the click that opens it. If it is not there, list is 0 and the
    // whole part about the entries is skipped.
    const uint32_t popup = FrameGetChild(s_gallery.dropList, CTL_DROP_LIST_CHILD_POPUP);
    const uint32_t list = popup ? CtlViewGetPageFrame(popup) : 0;
    if (list) {
        std::printf("drop list entries from the top:");
        std::vector<std::pair<float, uint32_t>> byTop;
        // The codes 0 to 4 follow the order in which Build added the entries. y grows upwards, so
        // sorting by the negated top edge puts the highest entry first.
        for (uint32_t code = 0; code < 5; ++code)
            byTop.emplace_back(-CtlFrameListGetItemRect(list, code).y1, code);
        std::sort(byTop.begin(), byTop.end());
        for (const auto& [top, code] : byTop) {
            TArray<char16_t> label;
            // The label is asked of the entry's frame by message, so what is printed is the text
            // the entry holds and not the string Build passed in.
            FrameSendMsg(CtlFrameListGetItemFrameId(list, code), CTL_DROP_LIST_ENTRY_MSG_GET_TEXT, nullptr, &label);
            std::printf(" \"%s\"", Narrow(label.begin()).c_str());
        }
        std::printf("\n");
        // The entry is chosen by its place on screen, so the code reported afterwards depends on
        // how the list sorted its entries.
        ClickAt(Centre(CtlFrameListGetItemFrameId(list, byTop[2].second)));
        GalleryStep("the third entry from the top chosen");
        // -1 is printed when the list reports no selection.
        int32_t selected = -1;
        const bool any = CtlDropListGetSelection(s_gallery.dropList, &selected);
        std::printf("drop list: %s, selected entry %d\n", CtlDropListIsOpen(s_gallery.dropList) ? "open" : "closed",
                    any ? static_cast<int>(selected) : -1);
    }

    const uint32_t header = FrameGetChild(s_gallery.collapsibles[0], CTL_COLLAPSIBLE_CHILD_HEADER);
    ClickAt(Centre(header));
    GalleryStep("the first collapsible's header clicked");
    // Six updates add 0.3 seconds to those GalleryStep runs, enough time for the header's
    // animation to play out before the next print.
    for (int i = 0; i < 6; ++i)
        FrameUpdate(0.05f, 0, 0);
    GalleryStep("its animation ended");
    // The second collapsible was not touched, so it serves as the comparison for the first.
    std::printf("collapsibles: %s %.2f, %s %.2f\n",
                CtlCollapsibleGetHeaderState(s_gallery.collapsibles[0]) ? "open" : "closed",
                CtlCollapsibleGetOpenAmount(s_gallery.collapsibles[0]),
                CtlCollapsibleGetHeaderState(s_gallery.collapsibles[1]) ? "open" : "closed",
                CtlCollapsibleGetOpenAmount(s_gallery.collapsibles[1]));

    // Typing is started by a direct call and not by a click, so the characters below go to this
    // input.
    CtlQuantityInputGet(s_gallery.quantity)->BeginTyping();
    GalleryStep("the quantity input taking typed text");
    // Looping over a literal also visits its closing zero, which must not be typed as a character.
    for (char16_t c : u"999")
        if (c)
            Type(c);
    GalleryStep("999 typed, above the maximum 250");
    // Read before Enter, while the typed number is still pending, and again after it, so the two
    // lines show what committing did to 999.
    std::printf("quantity: typing %s, %u, out of range %s\n",
                CtlQuantityInputGet(s_gallery.quantity)->IsTyping() ? "yes" : "no",
                CtlQuantityInputGet(s_gallery.quantity)->GetValue(),
                CtlQuantityInputGet(s_gallery.quantity)->IsTypedOutOfRange() ? "yes" : "no");
    Press(KEY_ENTER);
    GalleryStep("Enter commits the typed value");
    std::printf("quantity: typing %s, %u\n", CtlQuantityInputGet(s_gallery.quantity)->IsTyping() ? "yes" : "no",
                CtlQuantityInputGet(s_gallery.quantity)->GetValue());

    const uint32_t addressBox = FrameGetChild(s_gallery.address, WB_ADDRESS_PANEL_CHILD_EDIT);
    // The click puts the focus in the address box, where the characters and Enter then go.
    ClickAt(Centre(addressBox));
    for (char16_t c : u"news.vorlane.test/patch")
        if (c)
            Type(c);
    GalleryStep("an address typed into the address panel");
    Press(KEY_ENTER);
    GalleryStep("Enter in the address box: the address goes");
    // The button sends the text the box still holds, so this call can be compared with the one
    // Enter made.
    ClickAt(Centre(FrameGetChild(s_gallery.address, WB_ADDRESS_PANEL_CHILD_GO)));
    GalleryStep("GO clicked: the address goes again");

    // The input method's reading strings, as the input layer posts them:
    // the head (first, count, selected, flags), then the strings.
    const uint32_t imeEdit = CtlEditBoxGetEdit(s_gallery.imeBox);
    // The input method's events go to the focused frame, so the inner edit gets the focus before
    // any of them is sent.
    FrameSetFocus(imeEdit);
    CtlEditSetText(s_gallery.imeBox, u"ni");
    // First 0, three strings, number 1 selected, which is "nin", and no flags.
    const uint32_t head[4] = {0, 3, 1, 0};
    // The length is given because the string has zeros inside and would otherwise end after "ni".
    // The parts take 3 + 4 + 5 = 12 characters with their zeros.
    const std::u16string strings(u"ni\0nin\0nine\0", 12);
    // Head and strings travel in one block without a gap: 16 bytes and then 24, 40 in all.
    std::vector<uint8_t> posted(sizeof head + strings.size() * 2);
    std::memcpy(posted.data(), head, sizeof head);
    std::memcpy(posted.data() + sizeof head, strings.data(), strings.size() * 2);
    FrameDispatchInput(EVENT_IME_READING, posted.data(), static_cast<uint32_t>(posted.size()));
    GalleryStep("an input method's reading window over the edit box");
    const uint32_t reading = FrameGetChild(imeEdit, CTL_EDIT_CHILD_IME_READING);
    std::printf("reading window: %s, the game's skin %s\n", reading ? "shown" : "none",
                reading && FrameHasClass(reading, CtlEditBoxImeCandWindowProc) ? "yes" : "no");
    // A composition (the record's words, word 6 the text's bytes, then the
    // text) and its candidates (the head, then the page's strings).
    const std::u16string composing(u"nin");
    // The text begins at byte 40, after ten 32-bit words that the vector sets to zero. Word 6, at
    // byte 24, gets the text's length in bytes: "nin" gives 6, and the block is 46 bytes long.
    std::vector<uint8_t> composition(40 + composing.size() * 2);
    const uint32_t textBytes = static_cast<uint32_t>(composing.size() * 2);
    std::memcpy(composition.data() + 6 * 4, &textBytes, 4);
    std::memcpy(composition.data() + 40, composing.data(), textBytes);
    FrameDispatchInput(EVENT_IME_COMPOSITION, composition.data(), static_cast<uint32_t>(composition.size()));
    const CtlImeCandidateHead candidateHead{0, 3, 1, 0, 0, 3, 3, 0};
    // Again an explicit length: 5 + 6 + 7 = 18 characters, the three closing zeros included.
    const std::u16string candidates(u"nine\0ninth\0ninety\0", 18);
    std::vector<uint8_t> page(sizeof candidateHead + candidates.size() * 2);
    std::memcpy(page.data(), &candidateHead, sizeof candidateHead);
    std::memcpy(page.data() + sizeof candidateHead, candidates.data(), candidates.size() * 2);
    FrameDispatchInput(EVENT_IME_CANDIDATE_CHANGE, page.data(), static_cast<uint32_t>(page.size()));
    GalleryStep("a composition in the edit box and its candidates in the game's list");
    // The list is a child of the edit frame, found by its code. The class test is made only if the
    // frame exists, and tells the game's own list from a plain one.
    const uint32_t candidateList = FrameGetChild(imeEdit, CTL_EDIT_CHILD_IME_CANDIDATES);
    std::printf("candidate list: %s, the game's list %s\n", candidateList ? "shown" : "none",
                candidateList && FrameHasClass(candidateList, CtlGameImeCandProc) ? "yes" : "no");

    ClickAt(Centre(FrameGetChild(tabGroup, 2)));
    GalleryStep("the third tab clicked");
    // This code carries flag 'p', so GetPosition succeeds and the map can be centred on (120,
    // 340).
    ClickLink(2, 0);
    GalleryStep("the location link clicked: the world map at its position");
    // Without the 'p' flag GetPosition returns false, the case in which no map message is
    // expected.
    ClickLink(8, 0);
    GalleryStep("the objective link, without a position, clicked: no map");
    // Both clicks fall into one step, so their calls are printed together, the left one's first.
    ClickLink(0, 0);
    ClickLink(0, 2);
    GalleryStep("the item link clicked, then right-clicked: its menu");
    ClickLink(6, 0);
    GalleryStep("the skin link clicked: its dialog");

    // The dialog goes first, while the decoder, actions and hooks are still set, because its
    // controls may use them as they are destroyed.
    FrameDestroy(s_gallery.dialog);
    // The ids are stale once the dialog is gone. Resetting them and the names lets the gallery be
    // built again from scratch.
    s_gallery = {};
    s_named.clear();
    CtlDataLinkSetDecoder(nullptr);
    CtlDataLinkSetActions(nullptr);
    CtlUiSetLocalAccountHook(nullptr);
    CtlUiSetAudioEventHook(nullptr);
    CtlUiSetSoundHook(nullptr);
    TextFrameEnd();
    // The context is taken out of use before it is destroyed, so nothing is left pointing at it.
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
