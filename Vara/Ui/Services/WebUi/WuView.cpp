/*
 * Turns the view descriptions of an add-on into widgets, dialogs and embedded views and puts the
 * first two on screen. The shared Load reads page, size and id, and each kind then checks what it
 * needs beyond that, so a view is usable only after Load returned true. Widgets are state driven:
 * Update compares what ShouldShow wants with the live frame and calls Show or Hide. A widget that
 * finds the web context not ready waits on one shared, counted listener, which asks for another
 * round of widget updates. Dialogs are event driven: Open registers the view with the dialog's
 * page, and the view counts as open until that page reports its destruction.
 */
#include "Vara/Ui/Services/WebUi/WuView.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/WebUi/WuAddOn.h"
#include "Vara/Ui/Services/WebUi/WuFrame.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/View/ViewContext.h"
#include "Vara/WebBrowser/VaraWeb.h"

namespace Ui {

namespace {

// The position in this table is the EViewType value that WebUiViewTypeFromName returns, so the
// order has to follow that enum.
constexpr const char16_t* VIEW_TYPES[WEB_UI_VIEW_TYPES] = {u"widget", u"dialog", u"embedded"};

// The position of a name is its view id, which ShouldShow compares with the current view. A new
// view needs its name at the same position, since an entry left out would be a null pointer in the
// name comparison.
constexpr const char16_t* SCENES[View::VIEWS] = {
    u"char_create",         u"char_create_cinema", u"char_create_cinema_load", u"char_create_load",
    u"char_select",         u"char_select_load",   u"cinema_preview",          u"cinema_preview_load",
    u"disconnect_error",    u"editor",             u"vara_cinema_story",       u"vara_cinema_story_load",
    u"vara_leave",          u"vara_load",          u"vara_map_cinematic",      u"vara_teleport_load",
    u"gameplay",            u"login"};

constexpr int WIDGET_DEPTH = 2;

// Leaves the output alone on failure, so a caller's default survives a missing or malformed
// member.
bool ViewReadUnsigned(const TwWebObject* config, const char16_t* key, uint32_t* out) {
    TRef<TwWebValue> value;
    if (!config->Get(key, &value) || !value->IsNumber())
        return false;
    const double d = value->GetDouble();
    // The range test is written as a negated "inside" test so that NaN fails as well. It has to
    // come before the cast, which is undefined for values outside the target type. Fractions are
    // refused rather than rounded: 300 passes, 300.5 and -1 do not.
    if (!(d >= 0 && d <= 4294967295.0) || d != std::floor(d))
        return false;
    *out = static_cast<uint32_t>(d);
    return true;
}

bool ViewReadFloat(const TwWebObject* config, const char16_t* key, float* out) {
    TRef<TwWebValue> value;
    // The coordinate is checked as a double, before it is narrowed to float.
    if (!config->Get(key, &value) || !value->IsNumber() || !WebUiCoordValid(value->GetDouble()))
        return false;
    *out = static_cast<float>(value->GetDouble());
    return true;
}

bool ViewReadPathMember(const TwWebObject* config, const char16_t* key, CWebUiPath* out) {
    TRef<TwWebValue> value;
    return config->Get(key, &value) && WebUiReadPath(value.Get(), out);
}

// Takes either an x/y or a width/height pair, and only as a whole: {x: 300, height: 200} matches
// neither form and leaves both outputs as they were.
void ViewReadSize(const TwWebObject* config, const char16_t* key, uint32_t* w, uint32_t* h) {
    TRef<TwWebObject> size;
    if (!config->GetObject(key, &size))
        return;
    uint32_t a = 0, b = 0;
    if (ViewReadUnsigned(size.Get(), u"x", &a) && ViewReadUnsigned(size.Get(), u"y", &b)) {
        *w = a;
        *h = b;
    } else if (ViewReadUnsigned(size.Get(), u"width", &a) && ViewReadUnsigned(size.Get(), u"height", &b)) {
        *w = a;
        *h = b;
    }
}

void ViewPrefix(CWebUiPath* path, const char16_t* addOn) {
    // Only folder paths are relative to the add-on; an archive id has no folder to put in front.
    if (path->Kind() == WEB_UI_PATH_ADDON)
        path->PrependAddOn(addOn);
}

// Widgets that wait for the web UI's context to be ready.
class CReadyListener final : public IWebBrowserContextNotify {
public:
    void OnWebContextReady() override { WebUiContextGet()->UpdateWidgets(); }
};
CReadyListener s_readyListener;
// The one listener serves every waiting widget: it stays registered while
// any of them waits.
unsigned s_waitingWidgets = 0;

// Only the step from no waiter to one registers the listener. Each call must be matched by one
// StopWaitingForReady, which the widgets ensure through their m_waiting flag.
void WaitForReady(IWebContext* context) {
    if (s_waitingWidgets++ == 0)
        context->RegisterNotify(&s_readyListener);
}

void StopWaitingForReady() {
    ASSERTMSG(s_waitingWidgets, "s_waitingWidgets");
    // The context is fetched again instead of being remembered, as it may be gone by the time the
    // last widget stops waiting; then there is nothing to unregister from.
    if (--s_waitingWidgets == 0)
        if (IWebContext* context = VaraWebContextGet(VARA_WEB_CONTEXT_UI))
            context->UnregisterNotify(&s_readyListener);
}

// The UI root tells the web UI of every scene change (UiRoot.cpp); the
// scene is the interface's current view.
uint32_t WidgetScene() {
    // The hook, when set, wins over the view context. With neither, the result is View::VIEWS,
    // which matches no widget's scene list because Load does not store that value.
    const UiHooks& hooks = UiGetHooks();
    if (hooks.currentView)
        return hooks.currentView();
    const View::CContext* view = ViewContextGet();
    return view ? view->GetView() : View::VIEWS;
}

}  // namespace

// True means only that the value had a usable type, and for a number a usable id. A string may
// still give an invalid path, so callers that need a real page must test IsValid as well.
bool WebUiReadPath(const TwWebValue* value, CWebUiPath* out) {
    if (!value)
        return false;
    if (value->IsString()) {
        TString<char16_t> text;
        value->GetString(&text);
        out->SetFromUrl(text.Str());
        return true;
    }
    if (value->IsNumber()) {
        uint32_t id = 0;
        if (!WebUiReadId(value->GetDouble(), &id))
            return false;
        out->SetFileId(id);
        return true;
    }
    return false;
}

uint32_t WebUiViewTypeFromName(const char16_t* name) {
    // A null name skips the loop and comes out as unknown, the same as a name that is not in the
    // table.
    for (uint32_t i = 0; name && i < WEB_UI_VIEW_TYPES; ++i)
        if (StrCmpI(name, VIEW_TYPES[i]) == 0)
            return i;
    return WEB_UI_VIEW_TYPES;
}

uint32_t WebUiSceneFromName(const char16_t* name) {
    for (uint32_t i = 0; name && i < View::VIEWS; ++i)
        if (StrCmpI(name, SCENES[i]) == 0)
            return i;
    return View::VIEWS;
}

// ---- the base ----

CWebUiView::CWebUiView(CWebUiAddOn* addOn) : m_addOn(addOn) { ASSERTMSG(addOn, "addOn"); }

bool CWebUiView::Load(const TwWebObject* config) {
    ASSERTMSG(config, "config != NULL");
    // Being on disk changes two things below: a missing page is forgiven, and the path is taken as
    // relative to the add-on's own folder.
    const bool fromDisk = m_addOn->FromDisk();
    if (!ViewReadPathMember(config, u"main", &m_path) || !m_path.IsValid()) {
        if (!fromDisk) {
            LogPrintf(LOG_ERROR, u"WebUi: a view of the \"%s\" addon has no valid 'main' page", m_addOn->Name());
            return false;
        }
        m_path.SetFromUrl(u"main.html");
    }
    // The folder goes in front only after the fallback name is set, so "main.html" is prefixed
    // like a path from the description. A page that is not from disk gets its extension replaced
    // by ".html" instead.
    if (fromDisk)
        ViewPrefix(&m_path, m_addOn->Name());
    else
        m_path.SetExtension(u".html");
    // The flag records that the member was present, not its value: a width of 0 still counts as
    // given for HasWidth.
    if (ViewReadUnsigned(config, u"width", &m_width))
        m_sizeFlags |= 1;
    if (ViewReadUnsigned(config, u"height", &m_height))
        m_sizeFlags |= 2;
    TString<char16_t> id;
    if (config->GetString(u"id", &id))
        m_id = id;
    return true;
}

// ---- embedded ----

bool CWebUiEmbeddedView::Load(const TwWebObject* config) {
    if (!CWebUiView::Load(config))
        return false;
    // An embedded view reads no edge offsets, so its size can come only from these two members.
    if (!HasWidth()) {
        LogPrintf(LOG_ERROR, u"Embedded views must specify 'width' property");
        return false;
    }
    if (!HasHeight()) {
        LogPrintf(LOG_ERROR, u"Embedded views must specify 'height' property");
        return false;
    }
    return true;
}

// ---- widgets ----

CWebUiWidgetView::~CWebUiWidgetView() {
    // Hide also ends a wait, but a waiting widget has no parent frame yet and so does not get
    // here. The separate test below covers it; without it the shared count would stay too high and
    // the listener would remain registered.
    if (m_parentFrameId)
        Hide();
    if (m_waiting) {
        StopWaitingForReady();
        m_waiting = false;
    }
}

bool CWebUiWidgetView::Load(const TwWebObject* config) {
    if (!CWebUiView::Load(config))
        return false;
    // An offset that is absent keeps the value 0 and its flag stays clear, which lets PlaceIn tell
    // "left: 0" from no left at all.
    if (ViewReadFloat(config, u"left", &m_left))
        m_offsetFlags |= 2;
    if (ViewReadFloat(config, u"top", &m_top))
        m_offsetFlags |= 4;
    if (ViewReadFloat(config, u"right", &m_right))
        m_offsetFlags |= 8;
    if (ViewReadFloat(config, u"bottom", &m_bottom))
        m_offsetFlags |= 16;
    // The masks are pairs of offset flags: 10 is left (2) plus right (8), 20 is top (4) plus
    // bottom (16).
    const bool leftRight = (m_offsetFlags & 10) == 10, topBottom = (m_offsetFlags & 20) == 20;
    // Equality refuses both bad cases at once: no width and not both edges (too little), or a
    // width and both edges (too much). A width with only "left" gives true against false and
    // passes, as does a width with no edge, which PlaceIn centres.
    if (HasWidth() == leftRight) {
        LogPrintf(LOG_ERROR, u"Views must either set 'width', or both 'left' and 'right'");
        return false;
    }
    if (HasHeight() == topBottom) {
        LogPrintf(LOG_ERROR, u"Views must either set 'height', or both 'top' and 'bottom'");
        return false;
    }
    TRef<TwWebArray> scenes;
    if (config->GetArray(u"scenes", &scenes)) {
        // Reading stops at the first entry that is not a string or names no known scene; the
        // scenes before it are kept and the view still loads.
        for (TwWebValue* entry : *scenes) {
            if (!entry->IsString())
                break;
            const uint32_t scene = WebUiSceneFromName(entry->GetStringPtr());
            if (scene == View::VIEWS)
                break;
            m_scenes.Add(scene);
        }
    }
    return true;
}

bool CWebUiWidgetView::IsOpen() const { return Frame() != 0; }

// The frame is looked up from its parent and code on each call rather than stored, so a frame
// destroyed elsewhere, alone or with its parent, shows up here as 0.
uint32_t CWebUiWidgetView::Frame() const {
    if (!m_parentFrameId || !FrameIsValid(m_parentFrameId))
        return 0;
    return FrameGetChild(m_parentFrameId, m_frameCode);
}

bool CWebUiWidgetView::ShouldShow() const {
    // A widget with an id is opened through Toggle, so the scenes have no say for it.
    if (m_id.Count())
        return false;
    // An empty scene list means no restriction.
    if (!m_scenes.Count())
        return true;
    const uint32_t scene = WidgetScene();
    for (uint32_t s : m_scenes)
        if (s == scene)
            return true;
    return false;
}

void CWebUiWidgetView::Update() {
    const bool shown = Frame() != 0;
    const bool should = ShouldShow();
    // A failed or postponed Show leaves no frame, so this branch tries again at the next Update.
    if (should && !shown) {
        if (m_parentFrameId)  // its frame went with its parent
            Hide();
        Show();
    } else if (!should && m_parentFrameId) {
        Hide();
    }
}

void CWebUiWidgetView::Toggle() {
    if (m_parentFrameId && Frame())
        Hide();
    else {
        // Show requires m_parentFrameId to be 0, and a frame that vanished by itself leaves the
        // old value behind; Hide clears it.
        if (m_parentFrameId)
            Hide();
        Show();
    }
}

void CWebUiWidgetView::Show() {
    ASSERTMSG(m_parentFrameId == 0, "m_parentFrameId == 0");
    // Without a host the web UI does not run (and has no web context).
    IWebUiHost* host = m_addOn->Host();
    if (!host)
        return;
    IWebContext* context = VaraWebContextGet(VARA_WEB_CONTEXT_UI);
    if (!context)
        return;
    // m_waiting keeps repeated calls during the wait from counting this widget twice.
    if (!context->IsReady()) {
        if (!m_waiting) {
            WaitForReady(context);
            m_waiting = true;
        }
        return;
    }
    // The wait ends as soon as the context is ready, even if there turns out to be no parent frame
    // below.
    if (m_waiting) {
        StopWaitingForReady();
        m_waiting = false;
    }
    const uint32_t parent = host->GetParentFrame();
    if (!parent)
        return;
    const uint32_t code = host->AllocFrameCode();
    TString<char16_t> url;
    m_path.GetUrl(&url);
    // A size of 0 tells the frame that this dimension was not given and follows from the edges.
    WebUiFrameParams params(m_addOn->Name(), GetId(), url.Str(), HasWidth() ? m_width : 0,
                            HasHeight() ? m_height : 0);
    const uint32_t frame = FrameCreate(parent, 0, code, WebUiFrameProc, &params);
    if (!frame)
        return;
    // Stored only once the frame exists, so a failed creation leaves the widget hidden and free to
    // try again. Both must be set before Place, which finds the frame through them.
    m_parentFrameId = parent;
    m_frameCode = code;
    FrameSetDepth(frame, WIDGET_DEPTH);
    Place(m_addOn->Area());
}

void CWebUiWidgetView::Hide() {
    // Has to come first: Frame() needs the parent id and code that the next lines reset.
    FrameDestroyIfValid(Frame());
    m_parentFrameId = 0;
    m_frameCode = 0xFFFFFFFFu;
    if (m_waiting) {
        StopWaitingForReady();
        m_waiting = false;
    }
}

// Clips the span to the area. Load made sure that each axis has either a size or both edges, and
// the branches rely on that.
WebUiRect CWebUiWidgetView::PlaceIn(const WebUiRect& a) const {
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const bool hasLeft = m_offsetFlags & 2, hasTop = m_offsetFlags & 4, hasRight = m_offsetFlags & 8,
               hasBottom = m_offsetFlags & 16;
    WebUiRect r;
    if (HasWidth()) {
        if (hasLeft) {
            r.x0 = std::min(a.x0 + m_left, a.x1);
            r.x1 = std::min(a.x0 + m_left + w, a.x1);
        } else if (hasRight) {
            // Measured back from the right edge: in an area from 0 to 1000, right 10 and width 200
            // give 790 to 990.
            r.x0 = std::max(a.x0, a.x1 - m_right - w);
            r.x1 = std::max(a.x0, a.x1 - m_right);
        } else {
            // Centred when neither edge is given: width 200 in 0 to 1000 gives 400 to 600. A width
            // of 1200 would start at -100 and is cut to the whole area.
            r.x0 = std::max(a.x0, (a.x0 + a.x1) * 0.5f - w / 2);
            r.x1 = std::min(a.x1, r.x0 + w);
        }
    } else {
        // Edges that overlap collapse the span instead of turning it inside out: left 80 and right
        // 50 in 0 to 100 give x0 = 80 and x1 = max(80, 50) = 80.
        r.x0 = std::min(a.x0 + m_left, a.x1);
        r.x1 = std::max(r.x0, a.x1 - m_right);
    }
    if (HasHeight()) {
        // As y grows upward, "top" counts down from y1: top 20 and height 100 in 0 to 600 give 480
        // to 580.
        if (hasTop) {
            r.y0 = std::max(a.y0, a.y1 - m_top - h);
            r.y1 = std::max(a.y0, a.y1 - m_top);
        } else if (hasBottom) {
            r.y0 = std::min(a.y0 + m_bottom, a.y1);
            r.y1 = std::min(a.y1, a.y0 + m_bottom + h);
        } else {
            r.y0 = std::max(a.y0, (a.y0 + a.y1) * 0.5f - h / 2);
            r.y1 = std::min(a.y1, r.y0 + h);
        }
    } else {
        r.y0 = std::min(a.y0 + m_bottom, a.y1);
        r.y1 = std::max(r.y0, a.y1 - m_top);
    }
    return r;
}

void CWebUiWidgetView::Place(const WebUiRect& area) {
    ASSERTMSG(area.x0 <= area.x1, "screenRect.x0 <= screenRect.x1");
    ASSERTMSG(area.y0 <= area.y1, "screenRect.y0 <= screenRect.y1");
    const uint32_t frame = Frame();
    // A hidden widget needs no placing, since Show places it in the add-on's current area.
    if (!frame)
        return;
    const WebUiRect r = PlaceIn(area);
    FrameSetRect(frame, Rect2f{r.x0, r.y0, r.x1, r.y1});
}

// ---- dialogs ----

// A view that goes takes its open dialog with it.
CWebUiDialogView::~CWebUiDialogView() {
    if (!m_dialog)
        return;
    // The window is read while the dialog can still be asked. The view then unregisters and clears
    // its members before destroying the window, so the destruction cannot call back into a view
    // that is itself going away. The add-on gets no closed notice on this path.
    const uint32_t window = FrameGetParent(m_dialog->m_frameId);
    m_dialog->UnregisterNotify(this);
    m_dialog = nullptr;
    m_dialogId = 0;
    FrameDestroyIfValid(window);
}

bool CWebUiDialogView::Load(const TwWebObject* config) {
    if (!CWebUiView::Load(config))
        return false;
    if (!HasWidth()) {
        LogPrintf(LOG_ERROR, u"Dialog views must specify 'width' property");
        return false;
    }
    if (!HasHeight()) {
        LogPrintf(LOG_ERROR, u"Dialog views must specify 'height' property");
        return false;
    }
    // From here on the members are optional: one that cannot be read leaves the description's
    // default in place and does not fail the load.
    WebUiDialogDesc& d = m_desc;
    config->GetString(u"title", &d.title);
    bool resizable = true;
    if (config->GetBool(u"resizable", &resizable))
        d.resizable = resizable ? 1 : 0;
    ViewReadPathMember(config, u"icon", &d.icon);
    ViewReadSize(config, u"minSize", &d.minWidth, &d.minHeight);
    ViewReadSize(config, u"maxSize", &d.maxWidth, &d.maxHeight);
    ViewReadPathMember(config, u"background", &d.background);
    ViewReadPathMember(config, u"maskBottom", &d.maskBottom);
    ViewReadPathMember(config, u"maskRight", &d.maskRight);
    ViewReadFloat(config, u"left", &d.left);
    ViewReadFloat(config, u"top", &d.top);
    ViewReadFloat(config, u"right", &d.right);
    ViewReadFloat(config, u"bottom", &d.bottom);
    TRef<TwWebObject> bar;
    if (config->GetObject(u"titlebar", &bar)) {
        static constexpr const char16_t* KEYS[4] = {u"leftNormal", u"leftHover", u"rightNormal", u"rightHover"};
        // The order of KEYS decides which slot of titleBar each picture lands in.
        for (unsigned i = 0; i < 4; ++i)
            ViewReadPathMember(bar.Get(), KEYS[i], &d.titleBar[i]);
    }
    TRef<TwWebArray> tabs;
    if (config->GetArray(u"tabs", &tabs)) {
        for (TwWebValue* entry : *tabs) {
            WebUiDialogTab tab;
            const bool object = entry->IsObject();
            if (object) {
                const TRef<TwWebObject> t = entry->GetObject();
                t->GetString(u"name", &tab.name);
                ViewReadPathMember(t.Get(), u"icon", &tab.icon);
            }
            // An entry that is not an object still adds a tab, with no name, and then ends the
            // list: an object, a number and another object give two tabs.
            d.tabs.Add(std::move(tab));
            if (!object)
                break;
        }
    }
    const char16_t* name = m_addOn->Name();
    // Unlike the page path, these are prefixed whether or not the add-on is from disk.
    ViewPrefix(&d.icon, name);
    ViewPrefix(&d.background, name);
    ViewPrefix(&d.maskBottom, name);
    ViewPrefix(&d.maskRight, name);
    for (CWebUiPath& path : d.titleBar)
        ViewPrefix(&path, name);
    for (WebUiDialogTab& tab : d.tabs) {
        ViewPrefix(&tab.icon, name);
        // Tested after the prefix, so it covers a tab without an icon as well as one whose path is
        // not valid.
        if (!tab.icon.IsValid())
            tab.icon.SetFileId(WEB_UI_TAB_ICON_DEFAULT);
    }
    return true;
}

void CWebUiDialogView::Open(const WebUiParams& params) {
    // A view has at most one dialog; the previous one must have reported its destruction first.
    ASSERTMSG(!m_dialogId, "!m_dialogId");
    m_desc.addOn.Assign(m_addOn->Name());
    m_desc.viewId.Assign(GetId() ? GetId() : u"");
    m_desc.width = m_width;
    m_desc.height = m_height;
    m_desc.path = m_path;
    m_desc.params = params;
    const uint32_t styles = m_desc.resizable ? WEB_UI_DIALOG_STYLES_RESIZABLE : WEB_UI_DIALOG_STYLES;
    uint32_t page = 0, window = 0;
    ScnDialogManager* manager = ScnDialogManagerGetCommand();
    // m_dialogId holds the manager's id on this path and the frame code on the other, so it is
    // only good for telling open from closed unless the path is known. If the manager exists but
    // creates nothing, the host is not tried.
    if (manager) {
        m_dialogId = manager->CreateDynamicDialog(ScnDynamicDialog{styles, WebUiDialogProc, &m_desc});
        page = m_dialogId ? manager->GetDynamicDialogPage(m_dialogId) : 0;
    } else if (IWebUiHost* host = m_addOn->Host()) {
        // Outside a scene (tools): a dialog of the UI root.
        const uint32_t code = host->AllocFrameCode();
        const uint32_t frame = host->GetParentFrame()
                                   ? CtlDialogCreate(host->GetParentFrame(), styles, code, 0, WebUiDialogProc, &m_desc)
                                   : 0;
        m_dialogId = frame ? code : 0;
        page = frame ? CtlDialogGetPageFrame(frame) : 0;
        window = frame;
    }
    if (!m_dialogId)
        return;
    m_dialog = WebUiDialogGet(page);
    if (!m_dialog) {
        // Without its page the view could never be closed, nor hear that its
        // dialog went: it is not opened at all.
        LogPrintf(LOG_ERROR, u"WebUi: the dialog of view \"%s\" has no page", GetId() ? GetId() : u"");
        // The window is known only on the host path; a dialog of the manager has to be taken down
        // by its id.
        if (manager)
            manager->DestroyDynamicDialog(m_dialogId);
        else
            FrameDestroyIfValid(window);
        m_dialogId = 0;
        return;
    }
    // The view listens to the dialog before the add-on is told, so a dialog destroyed in response
    // to the notice is still reported back here.
    m_dialog->RegisterNotify(this);
    m_addOn->NotifyViewOpened(this);
}

// Only asks the window to close. m_dialogId is left alone and is cleared by OnDialogDestroyed, so
// IsOpen stays true until the dialog is really gone.
void CWebUiDialogView::Close() {
    ASSERTMSG(m_dialogId, "m_dialogId");
    const uint32_t page = m_dialog ? m_dialog->m_frameId : 0;
    const uint32_t window = page ? FrameGetParent(page) : 0;
    if (window)
        FrameClose(window);
}

void CWebUiDialogView::Toggle() {
    if (m_dialogId)
        Close();
    else
        Open(WebUiParams());
}

void CWebUiDialogView::OnDialogDestroyed(CWebUiDialog* dialog) {
    if (dialog != m_dialog)
        return;
    // The members are cleared before the add-on is told, so during the notice the view already
    // counts as closed and Open's precondition holds.
    m_dialog->UnregisterNotify(this);
    m_dialog = nullptr;
    m_dialogId = 0;
    m_addOn->NotifyViewClosed(this);
}

void CWebUiDialogView::OnTabChanged(CWebUiDialog* dialog, uint32_t tab) {
    ASSERTMSG(m_dialogId, "m_dialogId");
    // Without a web frame the tab change is dropped, not kept for later.
    if (const uint32_t frame = dialog->GetWebFrame())
        WebUiFrameTabChanged(frame, tab);
}

}  // namespace Ui
