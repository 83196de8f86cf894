// The game dialog: its controller, lifecycle, wipes, geometry and layouts;
// the chrome's drawing is in CtlDialogArt.cpp.

#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Services/Random/RandomGenerators.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialogInt.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"

namespace {

// Rectangles here have y growing upwards: y1 is the top edge, so the title band is the strip from
// y1 - 32 to y1. Margins kept in a Rect2f follow the same order: x0 left, y0 bottom, x1 right, y1
// top.
constexpr float TITLE_BAND = 32;
constexpr float CLOSE_SIZE = 32, CLOSE_INSET = 10;
constexpr float GRIP_SIZE = 32;
// A second drag area, 90 wide and 14 high, that sits above the dialog's top edge, outside m_rect.
// HitTest reports it as caption.
constexpr float GRAB_X0 = 10, GRAB_X1 = 100, GRAB_HEIGHT = 14;
constexpr float KEEP_ON_SCREEN = 200;
constexpr float CAP_WIDTH = 950, CAP_HEIGHT = 1000;
constexpr float LAYOUT_INSET = 100;
constexpr uint32_t MOUSE_INPUT_OPEN = 0x11F;
constexpr uint32_t TEXT_EMPTY = 49789;
constexpr uint32_t TEXT_KEY_HINT = 49017;
constexpr uint32_t DIALOG_PARAM_CODED = 13;
constexpr uint32_t CURSOR_RESIZE = 6;

// Frame id of the titled dialog activated last, or 0. Activate sets it and OnDestroy clears it, so
// a dialog that is wiping out still counts as active until its frame goes.
uint32_t s_activeDialog = 0;

// The cast checks nothing. Make sure first that the frame is of CtlDialogProc's class, as
// CtlDialogGetState does.
CtlDialogCtl* Ctl(uint32_t frameId) { return static_cast<CtlDialogCtl*>(FrameGetInstance(frameId)); }

// The stored name ends with a 0 even when file is null, so begin() is a valid empty string and a
// Count() above 1 means a name is set: "ab" gives 3, null gives 1. The array is cleared before the
// copy, so file must not point into it.
void SetName(TArray<char16_t>* name, const char16_t* file) {
    name->Clear();
    if (file)
        for (const char16_t* c = file; *c; ++c)
            name->Add(*c);
    name->Add(0);
}

// The encoded name is a local that ends with this call, so its characters are copied.
void SetNameId(TArray<char16_t>* name, uint32_t fileId) {
    const CtlArtName encoded = CtlArtFileName(fileId);
    SetName(name, encoded.chars);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// ---- controller ----

CtlDialogCtl::CtlDialogCtl() {
    for (TArray<char16_t>& name : m_titleArt)
        name.Add(0);
    SetNameId(&m_titleArt[0], DIALOG_ART_TITLE);
    SetNameId(&m_titleArt[1], DIALOG_ART_TITLE_HOVER);
    SetNameId(&m_titleArt[2], DIALOG_ART_TITLE_END);
    SetNameId(&m_titleArt[3], DIALOG_ART_TITLE_FOURTH);
    SetName(&m_base, nullptr);
    SetName(&m_mask, nullptr);
    SetName(&m_mask2, nullptr);
    SetName(&m_wipeFile, nullptr);
    SetName(&m_cornerIcon, nullptr);
    CtlUiAddFlagNotify(this);
}

// Pairs with the registration in the constructor; without it the flag list would keep a pointer to
// a dead controller.
CtlDialogCtl::~CtlDialogCtl() { CtlUiRemoveFlagNotify(this); }

bool CtlDialogCtl::HasStyle(uint32_t style) const { return FrameTestStyles(m_frameId, style) != 0; }

uint32_t CtlDialogCtl::Page() const { return FrameGetChild(m_frameId, CTL_DIALOG_CHILD_PAGE); }

// Without a page the message is dropped and out stays untouched. Callers that read an answer
// therefore fill in the default first, as RequestClose does with kept and ResizeAnswer with size.
void CtlDialogCtl::SendPage(uint32_t msgId, void* in, void* out) {
    if (const uint32_t page = Page())
        FrameSendMsg(page, msgId, in, out);
}

// The wipe is set up first because its state and tweens feed the steps below: ApplyFade and
// EvaluateCloseKey read them. The create parameter is read during this call and no pointer to the
// record is kept, so it may live on the caller's stack.
void CtlDialogCtl::OnCreate(void* createParam) {
    m_wipe.Init(0.35f, 0.35f, this);
    SetWipeState(CTL_DIALOG_WIPE_OPENING);
    ASSERTMSG(createParam, "msg.createParam");
    const auto* param = static_cast<const CtlDialogCreateParam*>(createParam);
    ASSERTMSG(param->pageProc, "createParam.pageFrameProc");
    ChooseDefaultArt(FrameGetChildCode(m_frameId));
    if (HasStyle(CTL_DIALOG_STYLE_TITLE)) {
        const struct {
            uint32_t code;
            int32_t font;
        } texts[] = {{CTL_DIALOG_CHILD_TITLE, 19}, {CTL_DIALOG_CHILD_SUBTITLE, 3}, {CTL_DIALOG_CHILD_KEY_HINT, 3}};
        for (const auto& t : texts) {
            const uint32_t id = FrameCreate(m_frameId, 0x830, t.code, CtlDialogTextProc, nullptr);
            FrameSetDepth(id, 0);
            CtlTextSetFont(id, t.font);
        }
        RefreshTitleTexts();
    }
    const uint32_t page =
        FrameCreate(m_frameId, param->pageStyles | 0x30, CTL_DIALOG_CHILD_PAGE, param->pageProc,
                    param->pageCreateParam);
    // Creating the page runs the page's own code, which may have taken the dialog down. Nothing of
    // the dialog may be touched after that. A page that merely refuses to open leaves the dialog
    // valid here; m_pageGone then ends it at FRAME_MSG_CREATED.
    if (!FrameIsValid(m_frameId))
        return;
    if (page && FrameIsValid(page))
        FrameSetDepth(page, 1);
    // Has to follow the creation of the texts and the page, since it sets the opacity of the
    // children that exist at that moment.
    ApplyFade();
    EvaluateCloseKey();
    FrameSetMouseInput(m_frameId, MOUSE_INPUT_OPEN);
    Activate();
}

void CtlDialogCtl::OnDestroy() {
    if (s_activeDialog == m_frameId)
        s_activeDialog = 0;
    // Saves the rectangle while the frame can still be asked for it; StoreLayout does nothing once
    // the frame is invalid.
    StoreLayout();
    CtlArtForget(m_frameId);
    m_base.Free();
    m_mask.Free();
    m_mask2.Free();
    m_wipeFile.Free();
    m_cornerIcon.Free();
    m_title.Free();
    m_subtitle.Free();
    for (TArray<char16_t>& name : m_titleArt)
        name.Free();
}

// Making a dialog active takes the keyboard focus from whichever frame holds it. OnCreate calls
// this last, so in a titled dialog that activates, focus the page took while being made is dropped
// too. A dialog that is already active returns early and leaves the focus alone.
void CtlDialogCtl::Activate() {
    if (!HasStyle(CTL_DIALOG_STYLE_TITLE) || HasStyle(CTL_DIALOG_STYLE_NO_ACTIVATE) || s_activeDialog == m_frameId)
        return;
    s_activeDialog = m_frameId;
    if (const uint32_t focus = FrameGetFocus())
        FrameKillFocus(focus);
}

void CtlDialogCtl::ChooseDefaultArt(uint32_t childCode) {
    // One kind of dialog, one look, the same in every run: the seed is the
    // dialog's child code, the slot its parent keeps for that kind (a code
    // address would move with where the program is loaded and with every build).
    CRandom random(childCode);
    // The draws share one generator, so their order is part of the result: adding, removing or
    // moving one changes the default look of existing dialogs.
    const uint32_t base = random.Range(0, 4);
    const uint32_t i1 = random.Range(1, 4);
    uint32_t i2 = random.Range(1, 4);
    // Keeps the two masks different by stepping to the next one, with 4 wrapping to 1: a double 2
    // gives 2 and 3, a double 4 gives 4 and 1.
    if (i2 == i1)
        i2 = i1 + 1 == 5 ? 1 : i1 + 1;
    const uint32_t wipe = random.Range(0, 1);
    m_borderType = random.Range(1, 1);
    SetNameId(&m_base, CtlDialogBackgroundBaseFile(base));
    SetNameId(&m_mask, CtlDialogBackgroundMaskFile(i1));
    SetNameId(&m_mask2, CtlDialogBackgroundMaskFile(i2));
    SetNameId(&m_wipeFile, CtlDialogBackgroundWipeFile(wipe));
}

// ---- wipe and fade ----

void CtlDialogCtl::SetWipeState(uint32_t state) { m_wipe.SetState(state); }

// Called by the wipe when its state changes; the side effects of opening and closing sit here so
// that every route through SetWipeState gets them.
void CtlDialogCtl::OnWipeStateChanged(uint32_t oldState) {
    if (!m_frameId)
        return;
    if (m_wipe.GetWipeState() == CTL_DIALOG_WIPE_OPENING) {
        // A dialog caught while closing is moved in its parent's depth order when it opens again.
        // One that starts from closed keeps the place its creation gave it.
        if (oldState != CTL_DIALOG_WIPE_CLOSED)
            FrameMoveChild(m_frameId, FRAME_REL_LAST_DEPTH, 0);
        FrameSetMouseInput(m_frameId, MOUSE_INPUT_OPEN);
        if (HasStyle(CTL_DIALOG_STYLE_TITLE))
            CtlUiPlaySound(CTL_DIALOG_SOUND_OPEN);
    } else if (m_wipe.GetWipeState() == CTL_DIALOG_WIPE_CLOSING) {
        // No mouse input reaches the dialog while it wipes out. The opening branch gives the input
        // back, so a reopened dialog can be used again.
        FrameSetMouseInput(m_frameId, 0);
        if (HasStyle(CTL_DIALOG_STYLE_TITLE))
            CtlUiPlaySound(CTL_DIALOG_SOUND_CLOSE);
    }
}

// The children take the new opacity directly, while the chrome has to be drawn again.
void CtlDialogCtl::OnWipeValueChanged() {
    ApplyFade();
    FrameInvalidate(m_frameId);
}

void CtlDialogCtl::AdvanceWipe(float seconds) {
    if (seconds <= 0)
        return;
    m_wipe.Advance(seconds);
}

// Opacity for the children, from the wipe's progress and the dialog's width. The wipe is treated
// as crossing 1024 units in its full duration, so a dialog 512 wide uses half of it. The in and
// out parts are multiplied, which lets a close that starts early continue from a partly faded
// page.
float CtlDialogCtl::Fade() const {
    const float s = m_fadeSpan;
    const float w = std::min((m_rect.x1 - m_rect.x0) / 1024.0f, 1.0f);
    const float in = m_wipe.InTween(), out = m_wipe.OutTween();
    float b;
    if (s > 0) {
        const float d = w * m_wipe.WipeInDuration();
        // The fade fills the last s seconds of the wipe's passage over the dialog. With width 512,
        // duration 0.35 and span 0.1: d = 0.175, g = 0.075, h = 0.1, so opacity rises from 0.075 s
        // to 0.175 s. A span longer than d gives g = 0 and h = d. When h is 0 the children show as
        // soon as the wipe has begun, which also avoids a division by zero.
        const float g = std::max(d - s, 0.0f);
        const float h = std::min(d - g, s);
        const float fadeIn = h > 0 ? Clamp01((in * m_wipe.WipeInDuration() - g) / h) : (in > 0 ? 1.0f : 0.0f);
        // Closing fades at the start instead: with the same numbers the children are gone after
        // the first 0.1 s, before the wipe has finished.
        const float m = std::min(m_wipe.WipeOutDuration() * w, s);
        const float fadeOut = m > 0 ? 1 - Clamp01(out * m_wipe.WipeOutDuration() / m) : (out > 0 ? 0.0f : 1.0f);
        b = fadeIn * fadeOut;
    } else {
        // Without a span there is no gradual fade: the children stay at the minimum opacity until
        // the dialog is fully open, and drop back to it once closing has begun.
        b = (in == 1 && out == 0) ? 1.0f : 0.0f;
    }
    // Maps 0..1 onto minimum..1: with a minimum of 0.2, a fade of 0.5 gives 0.6.
    return (1 - m_minimumOpacity) * b + m_minimumOpacity;
}

// Sets one opacity on the page, the side strips and the title texts. A child added later keeps its
// own opacity until the next call.
void CtlDialogCtl::ApplyFade() {
    const float fade = Fade();
    for (uint32_t code : {CTL_DIALOG_CHILD_PAGE, CTL_DIALOG_CHILD_SIDEBAR, CTL_DIALOG_CHILD_TAB_GROUP,
                          CTL_DIALOG_CHILD_TITLE, CTL_DIALOG_CHILD_SUBTITLE, CTL_DIALOG_CHILD_KEY_HINT})
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameSetOpacity(child, fade);
}

// Starts the close; the frame itself is destroyed later, in Update, when the wipe reaches closed.
// The page is asked first and can refuse by writing a nonzero answer. CTL_DIALOG_PAGE_CLOSING
// comes after the state change and takes no answer.
void CtlDialogCtl::RequestClose() {
    // A dialog that is closing or closed stays so.
    if (m_wipe.GetWipeState() == CTL_DIALOG_WIPE_CLOSING || m_wipe.GetWipeState() == CTL_DIALOG_WIPE_CLOSED)
        return;
    // A page may keep its dialog open.
    uint32_t kept = 0;
    SendPage(CTL_DIALOG_PAGE_CLOSE_REQUEST, nullptr, &kept);
    if (kept)
        return;
    SetWipeState(CTL_DIALOG_WIPE_CLOSING);
    // Must follow the state change: it sees the closing state and gives the key back, so a dialog
    // on its way out no longer takes the close key.
    EvaluateCloseKey();
    SendPage(CTL_DIALOG_PAGE_CLOSING, nullptr, nullptr);
}

// Time is first spent on the start delay, and what remains of a step goes to the wipe. With a
// delay of 0.1 and steps of 0.04 the delay falls to 0.06, then 0.02, and the third step advances
// the wipe by 0.02.
void CtlDialogCtl::Update(float elapsed) {
    if (m_startDelay > elapsed) {
        m_startDelay -= elapsed;
        return;
    }
    const float seconds = elapsed - m_startDelay;
    m_startDelay = 0;
    AdvanceWipe(seconds);
    if (m_wipe.GetWipeState() == CTL_DIALOG_WIPE_CLOSED && FrameIsValid(m_frameId)) {
        // The page may destroy the dialog while handling CTL_DIALOG_PAGE_CLOSED, and the
        // controller with it. The id is copied so that the check below does not read a member of a
        // dead object.
        const uint32_t id = m_frameId;
        SendPage(CTL_DIALOG_PAGE_CLOSED, nullptr, nullptr);
        if (FrameIsValid(id) && !FrameIsDestroying(id))
            FrameDestroy(id);
    }
}

// ---- close key ----

void CtlDialogCtl::EvaluateCloseKey() {
    // Works out whether the key should be held now and compares that with m_closeKey, so
    // registering and unregistering stay paired however often this is called. It must run after
    // changes of the wipe state or of the flag, as nothing else updates the registration.
    const bool want = HasStyle(CTL_DIALOG_STYLE_CLOSE | CTL_DIALOG_STYLE_CLOSE_KEY) &&
                      CtlUiIsFlagSet(UI_FLAG_CLOSE_KEY) && m_wipe.GetWipeState() != CTL_DIALOG_WIPE_CLOSING &&
                      m_wipe.GetWipeState() != CTL_DIALOG_WIPE_CLOSED;
    if (want == m_closeKey)
        return;
    m_closeKey = want;
    if (want)
        FrameRegisterKeyCode(m_frameId, CTL_DIALOG_CLOSE_KEY, FRAME_KEY_PRIORITY);
    else
        FrameUnregisterKeyCode(m_frameId, CTL_DIALOG_CLOSE_KEY, FRAME_KEY_PRIORITY);
}

void CtlDialogCtl::OnUiFlagChanged(uint32_t flag, bool set) {
    (void)set;
    // The registration lasts from constructor to destructor, longer than the frame is sure to be
    // usable, so the frame is checked before its styles and keys are touched.
    if (flag == UI_FLAG_CLOSE_KEY && m_frameId && FrameIsValid(m_frameId))
        EvaluateCloseKey();
}

// ---- title texts ----

void CtlDialogCtl::RefreshTitleTexts() {
    const uint32_t title = FrameGetChild(m_frameId, CTL_DIALOG_CHILD_TITLE);
    const uint32_t subtitle = FrameGetChild(m_frameId, CTL_DIALOG_CHILD_SUBTITLE);
    const uint32_t hint = FrameGetChild(m_frameId, CTL_DIALOG_CHILD_KEY_HINT);
    TArray<char16_t> empty;
    TextSetBufferStr(&empty, TEXT_EMPTY);
    if (title)
        CtlTextSetCodedText(title, m_title.Count() ? m_title.begin() : empty.begin());
    if (subtitle)
        CtlTextSetCodedText(subtitle, m_subtitle.Count() ? m_subtitle.begin() : empty.begin());
    if (hint) {
        TArray<char16_t> key;
        if (CtlUiGetKeyName(m_bindingId, &key) && key.Count()) {
            // TextCoded gets a bare pointer and no length, so the key name needs its closing 0;
            // one is added if the name came without it.
            if (key[key.Count() - 1] != 0)
                key.Add(0);
            TArray<char16_t> text;
            TextSetBufferStrWithParams(&text, TEXT_KEY_HINT, {TextParam::Coded(DIALOG_PARAM_CODED, TextCoded(key.begin()))});
            CtlTextSetCodedText(hint, text.begin());
        } else {
            // A binding without a key name leaves the hint frame in place with the empty text.
            CtlTextSetCodedText(hint, empty.begin());
        }
    }
    // The heights of these texts feed TitleShare and so the minimum size, and their widths decide
    // where the neighbours stand.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// ---- geometry ----

float CtlDialogCtl::TitleShare() const {
    if (!HasStyle(CTL_DIALOG_STYLE_TITLE))
        return 0;
    float tallest = 0;
    for (uint32_t code : {CTL_DIALOG_CHILD_TITLE, CTL_DIALOG_CHILD_SUBTITLE, CTL_DIALOG_CHILD_KEY_HINT})
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            tallest = std::max(tallest, FrameGetNativeSizeOrZero(child).y);
    return 16 + tallest / 2;
}

// The floor for measuring and resizing. Both sides are at least 1, even with no margins, no strips
// and no title.
Coord2f CtlDialogCtl::MinimumSize() const {
    const Coord2f side = SideStripSize();
    const float w = std::max({1.0f, m_margins.x0 + m_margins.x1, side.x});
    const float h = std::max(1.0f, m_margins.y1 + m_margins.y0 + TitleShare());
    return Coord2f{w, h};
}

// The sidebar and the tab group stand side by side, so widths add up and the greater height
// counts: 40 x 300 and 30 x 200 give 70 x 300. With neither child the result is 0 x 0, which
// callers use as the test for strips.
Coord2f CtlDialogCtl::SideStripSize() const {
    Coord2f size{0, 0};
    for (uint32_t code : {CTL_DIALOG_CHILD_SIDEBAR, CTL_DIALOG_CHILD_TAB_GROUP})
        if (const uint32_t child = FrameGetChild(m_frameId, code)) {
            const Coord2f s = FrameGetNativeSizeOrZero(child);
            size.x += s.x;
            size.y = std::max(size.y, s.y);
        }
    return size;
}

// What is left for the page after the title band, the margins and the side strips, the strips
// being taken off the left. For a titled dialog {0, 0, 400, 300} with margins of 10 and a strip 50
// wide: {60, 10, 390, 258}.
Rect2f CtlDialogCtl::PageRect(const Rect2f& dialog) const {
    const float top = HasStyle(CTL_DIALOG_STYLE_TITLE) ? dialog.y1 - TITLE_BAND : dialog.y1;
    Rect2f r{dialog.x0 + m_margins.x0, dialog.y0 + m_margins.y0, dialog.x1 - m_margins.x1, top - m_margins.y1};
    r.x0 += SideStripSize().x;
    // When the chrome leaves no room the page gets a sliver 0.001 wide around the middle, so its
    // width stays positive: edges of 60 and 40 become 49.9995 and 50.0005. The height is treated
    // the same way below.
    if (!(r.x1 > r.x0)) {
        const float mid = (r.x0 + r.x1) / 2;
        r.x0 = mid - 0.0005f;
        r.x1 = mid + 0.0005f;
    }
    if (!(r.y1 > r.y0)) {
        const float mid = (r.y0 + r.y1) / 2;
        r.y0 = mid - 0.0005f;
        r.y1 = mid + 0.0005f;
    }
    return r;
}

Rect2f CtlDialogCtl::TitleBand() const { return Rect2f{m_rect.x0, m_rect.y1 - TITLE_BAND, m_rect.x1, m_rect.y1}; }

// A 32-unit square in the title band, 10 in from the right edge: for a dialog with x1 = 400 and y1
// = 300 it is {358, 268, 390, 300}. Callers must test the close style first.
Rect2f CtlDialogCtl::CloseRect() const {
    ASSERTMSG(HasStyle(CTL_DIALOG_STYLE_CLOSE), "FrameTestStyles(ThisFrame(), CTL_DIALOG_STYLE_CLOSE)");
    const float mid = m_rect.y1 - TITLE_BAND / 2;
    const float x1 = m_rect.x1 - CLOSE_INSET;
    return Rect2f{x1 - CLOSE_SIZE, mid - CLOSE_SIZE / 2, x1, mid + CLOSE_SIZE / 2};
}

// Finds the chrome by laying out a trial dialog as large as allowed and subtracting the page's
// share. The page is then measured within that share and the chrome added back: with 20 of chrome,
// a page that asks for 300 makes the dialog 320.
void CtlDialogCtl::OnMeasure(FrameMeasureRecord* record) {
    const bool strips = SideStripSize().x > 0;
    const float capWidth = std::min(record->maxWidth, CAP_WIDTH - (strips ? 40.0f : 30.0f));
    const float capHeight = std::min(record->maxHeight, CAP_HEIGHT);
    const Coord2f minimum = MinimumSize();
    // The minimum wins over the caps. The caps limit what the page is offered, while the page's
    // answer is not clamped again.
    const Rect2f outer{0, 0, std::max(minimum.x, capWidth), std::max(minimum.y, capHeight)};
    const Rect2f page = PageRect(outer);
    const float chromeW = (outer.x1 - outer.x0) - (page.x1 - page.x0);
    const float chromeH = (outer.y1 - outer.y0) - (page.y1 - page.y0);
    Coord2f pageSize{0, 0};
    if (const uint32_t id = Page())
        pageSize = FrameMeasure(id, Coord2f{page.x1 - page.x0, page.y1 - page.y0});
    *record->nativeSize = Coord2f{pageSize.x + chromeW, pageSize.y + chromeH};
}

void CtlDialogCtl::OnArrange(FrameArrangeRecord* record) {
    // Stored before the rest, because the title, close button, hit test, fade and drawing
    // positions are worked out from m_rect.
    m_rect = record->content;
    FrameInvalidate(m_frameId);
    if (const uint32_t page = Page())
        FrameSetRect(page, PageRect(m_rect));
    if (HasStyle(CTL_DIALOG_STYLE_TITLE))
        ArrangeTitleTexts();
    CtlDialogTabsArrange(m_frameId, m_rect, HasStyle(CTL_DIALOG_STYLE_TITLE) ? m_rect.y1 - TITLE_BAND : m_rect.y1);
    // The fade depends on the dialog's width, so a new rectangle can change it in the middle of a
    // wipe.
    ApplyFade();
}

void CtlDialogCtl::ArrangeTitleTexts() {
    const uint32_t children[] = {FrameGetChild(m_frameId, CTL_DIALOG_CHILD_TITLE),
                                 FrameGetChild(m_frameId, CTL_DIALOG_CHILD_SUBTITLE),
                                 FrameGetChild(m_frameId, CTL_DIALOG_CHILD_KEY_HINT)};
    const bool shown[] = {m_title.Count() > 0, m_subtitle.Count() > 0, true};
    // Starts at 32 for two gaps of 16 between three texts. Hidden texts count too, which leaves
    // spare room at the right end when one is missing.
    float width = 32, height = 0;
    for (uint32_t child : children)
        if (child) {
            const Coord2f s = FrameGetNativeSizeOrZero(child);
            width += s.x;
            height = std::max(height, s.y);
        }
    float left = m_rect.x0 + 15;
    // An icon name is set when the array holds more than the closing 0. The texts then start
    // further right, by 75 if there are side strips and 50 if not.
    if (m_cornerIcon.Count() > 1)
        left = m_rect.x0 + (SideStripSize().x > 0 ? 75.0f : 50.0f);
    const float mid = m_rect.y1 - TITLE_BAND / 2;
    Rect2f area{left, mid - height / 2, left + width, mid + height / 2};
    bool first = true;
    for (unsigned i = 0; i < 3; ++i) {
        if (!children[i])
            continue;
        if (!shown[i]) {
            // An absent title or subtitle keeps its frame but gets an empty rectangle, and takes
            // no gap.
            FrameSetRect(children[i], Rect2f{area.x0, area.y0, area.x0, area.y0});
            continue;
        }
        if (!first)
            area.x0 = std::min(area.x0 + 16, area.x1);
        first = false;
        FrameMarginsParams params{};
        // Puts the text at the left of the area and takes its width off, so the next one starts
        // after it. Widths of 100, 60 and 40 start at 0, 116 and 192 from the left and end at 232,
        // the area's width.
        FrameSetMargins(children[i],
                        FRAME_MARGINS_PLACE_CENTER | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_CONSUME_HORIZONTAL,
                        &area, &params);
    }
}

void CtlDialogCtl::PlaceAdjust(FramePlaceAdjustRecord* record) {
    *record->applied = CtlDialogKeepOnScreen(record->screen, record->requested);
}

// Lets the page correct a proposed size. The page reads and writes the same two floats, and its
// change is added to the dialog: proposed 500 wide with 20 of chrome offers the page 480, and an
// answer of 512 gives 532. A page that leaves them alone accepts the size.
Coord2f CtlDialogCtl::ResizeAnswer(Coord2f proposed) {
    const Coord2f minimum = MinimumSize();
    const Coord2f raised{std::max(proposed.x, minimum.x), std::max(proposed.y, minimum.y)};
    const Rect2f page = PageRect(Rect2f{0, 0, raised.x, raised.y});
    const float before[2] = {page.x1 - page.x0, page.y1 - page.y0};
    float size[2] = {before[0], before[1]};
    SendPage(CTL_DIALOG_PAGE_MEASURE, size, size);
    return Coord2f{raised.x + size[0] - before[0], raised.y + size[1] - before[1]};
}

// Goes from the smaller areas to the larger ones that contain them: the close button lies in the
// title band and the grip in the client area, so testing the larger first would hide them.
// Rectangles include their lower edges but not their upper ones, so a point on a shared border
// belongs to one area. 0 means that nothing was hit.
uint32_t CtlDialogCtl::HitTest(Coord2f p) const {
    auto inside = [&](const Rect2f& r) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; };
    const bool titled = HasStyle(CTL_DIALOG_STYLE_TITLE);
    if (titled && HasStyle(CTL_DIALOG_STYLE_CLOSE) && inside(CloseRect()))
        return FRAME_ELEMENT_CLOSE;
    if (titled && (inside(TitleBand()) ||
                   inside(Rect2f{m_rect.x0 + GRAB_X0, m_rect.y1, m_rect.x0 + GRAB_X1, m_rect.y1 + GRAB_HEIGHT})))
        return FRAME_ELEMENT_CAPTION;
    if (HasStyle(CTL_DIALOG_STYLE_RESIZABLE) &&
        inside(Rect2f{m_rect.x1 - GRIP_SIZE, m_rect.y0, m_rect.x1, m_rect.y0 + GRIP_SIZE}))
        return FRAME_ELEMENT_BOTTOM_RIGHT;
    const float top = titled ? m_rect.y1 - TITLE_BAND : m_rect.y1;
    if (inside(Rect2f{m_rect.x0, m_rect.y0, m_rect.x1, top}))
        return FRAME_ELEMENT_CLIENT;
    return 0;
}

// ---- saved layouts ----

void CtlDialogCtl::StoreLayout() {
    ICtlDialogLayoutStore* store = CtlDialogGetLayoutStore();
    if (m_layoutSlot == DIALOG_LAYOUT_NONE || !store || !FrameIsValid(m_frameId))
        return;
    const Rect2f screen = FrameGetScreenRect(m_frameId);
    const Coord2f size = FrameGetSize(m_frameId);
    store->SaveLayoutRect(m_layoutSlot, Rect2f{screen.x0, screen.y0, screen.x0 + size.x, screen.y0 + size.y});
}

void CtlDialogCtl::SetLayoutSlot(uint32_t slot) {
    ASSERTMSG(slot <= DIALOG_LAYOUT_NONE, "slot <= DIALOG_LAYOUT_SLOTS");
    if (slot == m_layoutSlot)
        return;
    // Has to come before the slot changes, so that the present rectangle is saved under the old
    // slot.
    StoreLayout();
    m_layoutSlot = slot;
    if (slot == DIALOG_LAYOUT_NONE)
        return;
    ICtlDialogLayoutStore* store = CtlDialogGetLayoutStore();
    const Rect2f stored = store ? store->GetLayoutRect(slot) : Rect2f{0, 0, 0, 0};
    const uint32_t parent = FrameGetParent(m_frameId);
    // An empty stored rectangle means that nothing was saved; a missing store gives the same.
    if (stored.x0 < stored.x1 && stored.y0 < stored.y1) {
        const Coord2f wanted{stored.x1 - stored.x0, stored.y1 - stored.y0};
        // The saved size counts just for a resizable dialog, and even then the minimum and the
        // page can change it. Others keep the saved corner and are measured afresh.
        const Coord2f size = HasStyle(CTL_DIALOG_STYLE_RESIZABLE) ? ResizeAnswer(wanted)
                                                                    : FrameMeasure(m_frameId, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
        const Coord2f corner = parent ? FrameScreenToLocal(parent, Coord2f{stored.x0, stored.y0})
                                      : Coord2f{stored.x0, stored.y0};
        FrameSetPosSize(m_frameId, corner, size);
        return;
    }
    const Coord2f parentSize = parent ? FrameGetSize(parent) : FrameGetScreenSize();
    // Default placement inside the parent, 100 in from its edges. In a parent narrower than 200
    // the far edge is held at 100, so the area becomes empty and not inverted: a width of 150
    // gives 100 to 100.
    Rect2f area{LAYOUT_INSET, LAYOUT_INSET, std::max(LAYOUT_INSET, parentSize.x - LAYOUT_INSET),
                std::max(LAYOUT_INSET, parentSize.y - LAYOUT_INSET)};
    const uint32_t placement = store ? store->GetLayoutPlacement(slot) : 0;
    const uint32_t flags = placement == 1   ? FRAME_MARGINS_PLACE_CENTER | FRAME_MARGINS_PLACE_LEFT
                           : placement == 2 ? FRAME_MARGINS_PLACE_CENTER | FRAME_MARGINS_PLACE_RIGHT
                                            : FRAME_MARGINS_PLACE_CENTER;
    FrameMarginsParams params{};
    FrameSetMargins(m_frameId, flags, &area, &params);
}

// ---- messages ----

void CtlDialogCtl::OnChildNotify(FrameNotifyRecord* record, void* out) {
    switch (record->childCode) {
    case CTL_DIALOG_CHILD_PAGE:
        if (record->notifyId == FRAME_NOTIFY_CLOSE) {
            // The page's close request carries its answer as the data.
            (void)out;
            // The answer is written before FrameClose, which runs the closing code and may end the
            // sender.
            if (record->data)
                *static_cast<uint32_t*>(record->data) = 1;
            // Closing may destroy this controller, so the id is kept in a local and checked before
            // a member function runs again. The close key case in OnFrameMsg does the same.
            const uint32_t id = m_frameId;
            FrameClose(id);
            if (FrameIsValid(id) && !FrameIsDestroying(id))
                EvaluateCloseKey();
        } else if (record->notifyId == FRAME_NOTIFY_DESTROYING) {
            // A page that refuses to open goes while the dialog is still
            // being made; the dialog follows once it is made.
            if (!(FrameGetState(m_frameId) & FRAME_STATE_CREATED))
                m_pageGone = true;
            else if (!FrameIsDestroying(m_frameId))
                FrameDestroy(m_frameId);
        } else if (record->notifyId >= FRAME_NOTIFY_EX) {
            // The page's own notifications go on to the dialog's parent unchanged, so a panel
            // hears its page as if the dialog were not between them. Lower ids not handled above
            // stop here.
            FrameNotify(m_frameId, record->notifyId, record->value, record->data);
        }
        break;
    case CTL_DIALOG_CHILD_TAB_GROUP:
    case CTL_DIALOG_CHILD_SIDEBAR: CtlDialogTabsNotify(m_frameId, *record); break;
    default: break;
    }
}

void CtlDialogCtl::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    switch (msgId) {
    case FRAME_MSG_CREATED:
        if (m_pageGone && !FrameIsDestroying(m_frameId))
            FrameDestroy(m_frameId);
        break;
    case FRAME_MSG_POPUP:
        if (CtlMsgUnsigned(in))
            Activate();
        break;
    case FRAME_MSG_CLOSE:
        // The answer is 1 whether or not the close goes ahead; a page that keeps its dialog open
        // does not change it.
        if (out)
            *static_cast<uint32_t*>(out) = 1;
        RequestClose();
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)); break;
    case FRAME_MSG_HIT_TEST: {
        auto* record = static_cast<FrameHitTestRecord*>(in);
        *record->result = HitTest(record->point);
        break;
    }
    case FRAME_MSG_KEYCODE_DOWN: {
        const auto* key = static_cast<const FrameKeyRecord*>(in);
        if (key->code == CTL_DIALOG_CLOSE_KEY) {
            const uint32_t id = m_frameId;
            // The key takes the general close route, so it arrives at RequestClose through
            // FRAME_MSG_CLOSE and the page can still refuse.
            FrameClose(id);
            if (FrameIsValid(id) && !FrameIsDestroying(id))
                EvaluateCloseKey();
        }
        break;
    }
    case FRAME_MSG_DIALOG_ELEMENT: {
        const auto* record = static_cast<const FrameElementRecord*>(in);
        FrameInvalidate(m_frameId);
        FrameSetCursor(m_frameId, record->newElement == FRAME_ELEMENT_BOTTOM_RIGHT ? CURSOR_RESIZE : 0);
        break;
    }
    case FRAME_MSG_NOTIFY: OnChildNotify(static_cast<FrameNotifyRecord*>(in), out); break;
    case FRAME_MSG_PLACE_ADJUST:
        if (HasStyle(CTL_DIALOG_STYLE_TITLE))
            PlaceAdjust(static_cast<FramePlaceAdjustRecord*>(in));
        break;
    // Saved once when the drag ends, not at each step of it.
    case FRAME_MSG_MOVE_END:
    case FRAME_MSG_RESIZE_END: StoreLayout(); break;
    case FRAME_MSG_RESIZE_QUERY: {
        auto* record = static_cast<FrameResizeQueryRecord*>(in);
        *record->size = ResizeAnswer(Coord2f{record->width, record->height});
        break;
    }
    case FRAME_MSG_UPDATE: Update(static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
    default: break;
    }
}

void CtlDialogCtl::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    const uint32_t msgId = hdr->msgId;
    // The range decides who gets a message: ids outside it go to the page. A new dialog message
    // must lie between these two ends or the page will receive it instead.
    if (msgId < CTL_DIALOG_MSG_GET_TAB || msgId > CTL_DIALOG_MSG_REOPEN) {
        // A panel addresses its page through the dialog.
        SendPage(msgId, in, out);
        return;
    }
    auto redraw = [&] { FrameInvalidate(m_frameId); };
    bool clearPlainTitle = false;
    // The tab code has first refusal on the dialog's messages; the switch below sees what it
    // leaves.
    if (CtlDialogTabsMsg(m_frameId, msgId, in, out, &clearPlainTitle)) {
        if (clearPlainTitle)
            m_plainTitle = false;
        return;
    }
    switch (msgId) {
    case CTL_DIALOG_MSG_GET_PAGE_FRAME:
        ASSERTMSG(out, "pageFrameId");
        *static_cast<uint32_t*>(out) = Page();
        break;
    // Answers the content margins as they were set, not a placed rectangle; PageRect computes
    // that.
    case CTL_DIALOG_MSG_GET_CONTENT_RECT:
        ASSERTMSG(out, "rect");
        *static_cast<Rect2f*>(out) = m_margins;
        break;
    case CTL_DIALOG_MSG_SET_BACKGROUND_BASE: SetName(&m_base, static_cast<const char16_t*>(in)), redraw(); break;
    case CTL_DIALOG_MSG_SET_BACKGROUND_MASK: SetName(&m_mask, static_cast<const char16_t*>(in)), redraw(); break;
    case CTL_DIALOG_MSG_SET_BACKGROUND_MASK2: SetName(&m_mask2, static_cast<const char16_t*>(in)), redraw(); break;
    case CTL_DIALOG_MSG_SET_TITLE_ART: {
        const auto* art = static_cast<const CtlDialogTitleArt*>(in);
        for (unsigned i = 0; i < 4; ++i)
            SetName(&m_titleArt[i], art->files[i]);
        redraw();
        break;
    }
    case CTL_DIALOG_MSG_SET_BACKGROUND_WIPE: SetName(&m_wipeFile, static_cast<const char16_t*>(in)), redraw(); break;
    case CTL_DIALOG_MSG_SET_BORDER: {
        const uint32_t type = CtlMsgUnsigned(in);
        ASSERTMSG(type < DIALOG_BORDER_TYPES, "type < DIALOG_BORDER_TYPES");
        m_borderType = type;
        redraw();
        break;
    }
    case CTL_DIALOG_MSG_SET_CORNER_ICON: SetName(&m_cornerIcon, static_cast<const char16_t*>(in)), redraw(); break;
    case CTL_DIALOG_MSG_SET_WIPE_PARAMS: {
        const auto* p = static_cast<const CtlDialogWipeParams*>(in);
        // Takes effect at once, even during a wipe. The opacity is worked out again because the
        // durations, span and minimum all enter Fade.
        m_wipe.SetDurations(p->wipeInSeconds, p->wipeOutSeconds);
        m_startDelay = p->startDelay;
        m_fadeSpan = p->fadeSpan;
        m_minimumOpacity = p->minimumOpacity;
        ApplyFade();
        redraw();
        break;
    }
    case CTL_DIALOG_MSG_SET_CONTENT_MARGINS:
        m_margins = *static_cast<const Rect2f*>(in);
        // No redraw is asked for here, since OnArrange invalidates the frame itself.
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
        break;
    case CTL_DIALOG_MSG_SET_LAYOUT_SLOT: SetLayoutSlot(CtlMsgUnsigned(in)); break;
    case CTL_DIALOG_MSG_SET_TITLE: {
        ASSERTMSG(HasStyle(CTL_DIALOG_STYLE_TITLE), "FrameTestStyles(ThisFrame(), CTL_DIALOG_STYLE_TITLE)");
        const auto* title = static_cast<const CtlDialogTitle*>(in);
        CtlCopyText(&m_title, title->title);
        m_bindingId = title->bindingId;
        RefreshTitleTexts();
        break;
    }
    case CTL_DIALOG_MSG_SET_SUBTITLE:
        ASSERTMSG(HasStyle(CTL_DIALOG_STYLE_TITLE), "FrameTestStyles(ThisFrame(), CTL_DIALOG_STYLE_TITLE)");
        CtlCopyText(&m_subtitle, static_cast<const char16_t*>(in));
        RefreshTitleTexts();
        break;
    case CTL_DIALOG_MSG_TOGGLE_CLOSE:
        // A closing dialog turns round and opens again; otherwise this is an ordinary close
        // request, which the page may refuse.
        if (m_wipe.GetWipeState() == CTL_DIALOG_WIPE_CLOSING) {
            SetWipeState(CTL_DIALOG_WIPE_OPENING);
            EvaluateCloseKey();
        } else {
            RequestClose();
        }
        break;
    case CTL_DIALOG_MSG_REOPEN:
        // Opens without asking the page. The close key given up when closing began is taken again
        // here.
        SetWipeState(CTL_DIALOG_WIPE_OPENING);
        EvaluateCloseKey();
        break;
    default: break;
    }
}

// ---- procedures and functions ----

void CtlDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CtlDialogCtl>::Proc(hdr, in, out); }

void CtlDialogTextProc(const FrameMsgHeader* hdr, void* in, void* out) { CtlTextProc(hdr, in, out); }

uint32_t CtlDialogCreate(uint32_t parentId, uint32_t dialogStyles, uint32_t childCode, uint32_t pageStyles,
                         FrameProc pageProc, void* pageCreateParam) {
    // The record lives on this stack; OnCreate reads it while FrameCreate runs.
    CtlDialogCreateParam param{pageStyles, pageProc, pageCreateParam};
    return FrameCreate(parentId, dialogStyles, childCode, CtlDialogProc, &param);
}

uint32_t CtlDialogCreateOrToggle(uint32_t parentId, uint32_t dialogStyles, uint32_t childCode,
                                 uint32_t pageStyles, FrameProc pageProc, void* pageCreateParam) {
    // The child code identifies the dialog. When the parent already has one, the other arguments
    // are ignored, and the returned id may belong to a dialog that has just started to close.
    if (const uint32_t existing = FrameGetChild(parentId, childCode)) {
        FrameSendMsg(existing, CTL_DIALOG_MSG_TOGGLE_CLOSE, nullptr, nullptr);
        return existing;
    }
    return CtlDialogCreate(parentId, dialogStyles, childCode, pageStyles, pageProc, pageCreateParam);
}

uint32_t CtlDialogGetPageFrame(uint32_t frameId) {
    uint32_t page = 0;
    FrameSendMsg(frameId, CTL_DIALOG_MSG_GET_PAGE_FRAME, nullptr, &page);
    return page;
}

Rect2f CtlDialogGetContentRect(uint32_t frameId) {
    Rect2f rect{};
    FrameSendMsg(frameId, CTL_DIALOG_MSG_GET_CONTENT_RECT, nullptr, &rect);
    return rect;
}

namespace {

void SendFile(uint32_t frameId, uint32_t msgId, uint32_t fileId) {
    // The name must outlive the send. The dialog copies it in SetName while it handles the
    // message, so a local is enough.
    const CtlArtName name = CtlArtFileName(fileId);
    FrameSendMsg(frameId, msgId, const_cast<char16_t*>(name.chars), nullptr);
}

// A null file clears the name. The const_cast fits the message's void* parameter; the handlers
// just read the characters.
void SendName(uint32_t frameId, uint32_t msgId, const char16_t* file) {
    FrameSendMsg(frameId, msgId, const_cast<char16_t*>(file), nullptr);
}

}  // namespace

// This and the other setters by type check the index, turn it into a file id and send the same
// message as their counterpart by file name, so the last call of either kind wins.
void CtlDialogSetBackgroundBase(uint32_t frameId, uint32_t type) {
    ASSERTMSG(type < DIALOG_BACKGROUND_BASE_TYPES, "type < DIALOG_BACKGROUND_BASE_TYPES");
    SendFile(frameId, CTL_DIALOG_MSG_SET_BACKGROUND_BASE, CtlDialogBackgroundBaseFile(type));
}
void CtlDialogSetBackgroundBaseFile(uint32_t frameId, const char16_t* file) {
    SendName(frameId, CTL_DIALOG_MSG_SET_BACKGROUND_BASE, file);
}
void CtlDialogSetBackgroundMask(uint32_t frameId, uint32_t type) {
    ASSERTMSG(type < DIALOG_BACKGROUND_MASK_TYPES, "type < DIALOG_BACKGROUND_MASK_TYPES");
    SendFile(frameId, CTL_DIALOG_MSG_SET_BACKGROUND_MASK, CtlDialogBackgroundMaskFile(type));
}
void CtlDialogSetBackgroundMaskFile(uint32_t frameId, const char16_t* file) {
    SendName(frameId, CTL_DIALOG_MSG_SET_BACKGROUND_MASK, file);
}
void CtlDialogSetBackgroundMask2(uint32_t frameId, uint32_t type) {
    ASSERTMSG(type < DIALOG_BACKGROUND_MASK_TYPES, "type < DIALOG_BACKGROUND_MASK_TYPES");
    SendFile(frameId, CTL_DIALOG_MSG_SET_BACKGROUND_MASK2, CtlDialogBackgroundMaskFile(type));
}
void CtlDialogSetBackgroundMask2File(uint32_t frameId, const char16_t* file) {
    SendName(frameId, CTL_DIALOG_MSG_SET_BACKGROUND_MASK2, file);
}
void CtlDialogSetTitleArt(uint32_t frameId, const CtlDialogTitleArt& art) {
    FrameSendMsg(frameId, CTL_DIALOG_MSG_SET_TITLE_ART, const_cast<CtlDialogTitleArt*>(&art), nullptr);
}
void CtlDialogSetBackgroundWipe(uint32_t frameId, uint32_t type) {
    ASSERTMSG(type < DIALOG_BACKGROUND_WIPE_TYPES, "type < DIALOG_BACKGROUND_WIPE_TYPES");
    SendFile(frameId, CTL_DIALOG_MSG_SET_BACKGROUND_WIPE, CtlDialogBackgroundWipeFile(type));
}
void CtlDialogSetBorder(uint32_t frameId, uint32_t type) {
    // Unlike the setters by file type, the range is checked by the dialog's message handler.
    FrameSendMsg(frameId, CTL_DIALOG_MSG_SET_BORDER, CtlMsgValue(type), nullptr);
}
void CtlDialogSetCornerIcon(uint32_t frameId, uint32_t type) {
    ASSERTMSG(type < DIALOG_CORNER_ICON_TYPES, "type < DIALOG_CORNER_ICON_TYPES");
    SendFile(frameId, CTL_DIALOG_MSG_SET_CORNER_ICON, CtlDialogCornerIconFile(type));
}
void CtlDialogSetCornerIconFile(uint32_t frameId, const char16_t* file) {
    SendName(frameId, CTL_DIALOG_MSG_SET_CORNER_ICON, file);
}
void CtlDialogSetWipeParams(uint32_t frameId, const CtlDialogWipeParams& params) {
    FrameSendMsg(frameId, CTL_DIALOG_MSG_SET_WIPE_PARAMS, const_cast<CtlDialogWipeParams*>(&params), nullptr);
}
void CtlDialogSetContentMargins(uint32_t frameId, const Rect2f& margins) {
    FrameSendMsg(frameId, CTL_DIALOG_MSG_SET_CONTENT_MARGINS, const_cast<Rect2f*>(&margins), nullptr);
}
void CtlDialogSetLayoutSlot(uint32_t frameId, uint32_t slot) {
    FrameSendMsg(frameId, CTL_DIALOG_MSG_SET_LAYOUT_SLOT, CtlMsgValue(slot), nullptr);
}
void CtlDialogSetTitle(uint32_t frameId, TextCoded title, int32_t bindingId) {
    CtlDialogTitle record{title.words, bindingId};
    FrameSendMsg(frameId, CTL_DIALOG_MSG_SET_TITLE, &record, nullptr);
}
void CtlDialogSetSubtitle(uint32_t frameId, TextCoded subtitle) {
    FrameSendMsg(frameId, CTL_DIALOG_MSG_SET_SUBTITLE, const_cast<char16_t*>(subtitle.words), nullptr);
}
uint32_t CtlDialogGetTabCount(uint32_t frameId) {
    uint32_t count = 0;
    FrameSendMsg(frameId, CTL_DIALOG_MSG_GET_TAB_COUNT, nullptr, &count);
    return count;
}
void CtlDialogToggleClose(uint32_t frameId) { FrameSendMsg(frameId, CTL_DIALOG_MSG_TOGGLE_CLOSE, nullptr, nullptr); }
void CtlDialogReopen(uint32_t frameId) { FrameSendMsg(frameId, CTL_DIALOG_MSG_REOPEN, nullptr, nullptr); }

bool CtlDialogGetState(uint32_t frameId, CtlDialogState* state) {
    // The class check makes the cast in Ctl valid. On false, state is left as it was. The name
    // pointers in the result point into the controller's arrays, so use them before a name changes
    // or the dialog goes.
    if (!FrameIsValid(frameId) || !FrameHasClass(frameId, CtlDialogProc))
        return false;
    const CtlDialogCtl* ctl = Ctl(frameId);
    if (!ctl)
        return false;
    *state = CtlDialogState{ctl->m_wipe.GetWipeState(),       ctl->m_wipe.InTween(),     ctl->m_wipe.OutTween(),
                            ctl->Fade(),             ctl->m_layoutSlot,       ctl->m_borderType,
                            ctl->m_closeKey,         ctl->m_base.begin(),     ctl->m_mask.begin(),
                            ctl->m_mask2.begin(),    ctl->m_wipeFile.begin(), ctl->m_cornerIcon.begin()};
    return true;
}

uint32_t CtlDialogGetActive() { return s_activeDialog; }

Rect2f CtlDialogKeepOnScreen(const Rect2f& screen, const Rect2f& requested) {
    Rect2f r = requested;
    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    // A dialog larger than the screen is cut to it first, and the limits below use the reduced
    // size.
    if (w > screen.x1 - screen.x0) {
        r.x0 = screen.x0;
        r.x1 = screen.x1;
        w = r.x1 - r.x0;
    }
    if (h > screen.y1 - screen.y0) {
        r.y0 = screen.y0;
        r.y1 = screen.y1;
        h = r.y1 - r.y0;
    }
    // Sideways a dialog may leave the screen until 200 units remain: on a screen from 0 to 1920,
    // one 500 wide may go from x0 = -300 to x1 = 2220.
    const float minLeft = screen.x0 - (w - KEEP_ON_SCREEN);
    const float maxRight = screen.x1 + (w - KEEP_ON_SCREEN);
    if (r.x0 < minLeft) {
        r.x0 = minLeft;
        r.x1 = minLeft + w;
    } else if (r.x1 > maxRight) {
        r.x1 = maxRight;
        r.x0 = maxRight - w;
    }
    // Vertically the title band stays reachable. The top edge may not pass the screen's top, nor
    // sink below 32 above its bottom: with height 400 on a screen from 0 the lowest y0 is -368,
    // which puts y1 at 32.
    const float minBottom = screen.y0 - (h - TITLE_BAND);
    if (r.y0 < minBottom) {
        r.y0 = minBottom;
        r.y1 = minBottom + h;
    } else if (r.y1 > screen.y1) {
        r.y1 = screen.y1;
        r.y0 = screen.y1 - h;
    }
    return r;
}

