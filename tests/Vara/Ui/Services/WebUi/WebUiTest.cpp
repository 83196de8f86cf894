// The web UI without pages: paths and the folder they must stay in, the
// add-on list's environments, disk add-ons and their views' descriptions,
// widget placement, keys, the page-value readers, queries, times, and the
// input-method and view modules' page functions.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleIme.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/Ui/Services/WebUi/WuAddOn.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"
#include "Vara/Ui/Services/WebUi/WuPath.h"
#include "Vara/Ui/Services/WebUi/WuView.h"
#include "tests/Support/TestPlatform.h"

using namespace Ui;

namespace {

// Exercises the web UI's parts without a browser, in three layers. Path, key, value and query
// helpers are called directly with tables of inputs. Add-on tests write description files into a
// folder of their own, point the shared context at it and reload, then look at what was kept.
// Module tests bind a module to a binder whose backend records property writes and events, invoke
// page functions by name with JSON arguments, and compare the answer and what reached a fake host.
// The context and the interface's state outlive a test, so each test that changes them puts them
// back.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// Narrows each character by a cast, which is right for the ASCII used here, and turns null into an
// empty string.
std::string U8(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(*s);
    return out;
}

std::string Url(const CWebUiPath& path) {
    TString<char16_t> url;
    path.GetUrl(&url);
    return U8(url.Str());
}

// A failed parse is reported but still returns the empty reference, so callers must pass
// well-formed JSON. Callers that use the raw object afterwards keep the returned reference in a
// local.
TRef<TwWebValue> Json(const char* text) {
    TRef<TwWebValue> value;
    EXPECT_TRUE(TwWebDecodeMessage(text, std::strlen(text), &value)) << text;
    return value;
}

// Gives each test a folder named after the process and the test, so runs side by side do not see
// each other's files.
class WebUiTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        m_dir = std::filesystem::temp_directory_path() / ("webui-" + std::to_string(::getpid()) + "-" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    // The context is shared with later tests, so it lets go of the folder and reloads before the
    // files are deleted.
    void TearDown() override {
        WebUiContextGet()->SetAddOnsDirectory(nullptr);
        WebUiContextGet()->ReloadAddOns();
        std::filesystem::remove_all(m_dir);
        TestPlatformFixture::TearDown();
    }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before a reload reads it.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = m_dir / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Loads the folder's add-ons as the disk list does.
    CWebUiContext* LoadDisk() {
        CWebUiContext* context = WebUiContextGet();
        context->SetAddOnsDirectory(U16(m_dir.string()).c_str());
        // Reloading is a step of its own: a test that writes more files later calls it again
        // without setting the folder anew.
        context->ReloadAddOns();
        return context;
    }
    std::filesystem::path m_dir;
};

}  // namespace

TEST(WebUiPathTest, AddressesParseIntoTheirKindAndText) {
    // An address without a known kind in front counts as an add-on path, and the kind is matched
    // by case, so File/1 is a folder and not an archive file. The query is dropped. A backslash
    // stays in the text and turns into a slash only in the URL.
    struct Case {
        const char16_t* text;
        uint32_t kind;
        const char16_t* path;
        const char16_t* url;
    } cases[] = {
        {u"coui://addon/hud/main.html?x=1", WEB_UI_PATH_ADDON, u"hud/main.html", u"coui://addon/hud/main.html"},
        {u"coui://file/123456.html", WEB_UI_PATH_FILE, u"123456.html", u"coui://file/123456.html"},
        {u"/hud/a.png", WEB_UI_PATH_ADDON, u"hud/a.png", u"coui://addon/hud/a.png"},
        {u"hud/a.png", WEB_UI_PATH_ADDON, u"hud/a.png", u"coui://addon/hud/a.png"},
        {u"File/1", WEB_UI_PATH_ADDON, u"File/1", u"coui://addon/File/1"},
        {u"hud\\b.html", WEB_UI_PATH_ADDON, u"hud\\b.html", u"coui://addon/hud/b.html"},
    };
    for (const Case& c : cases) {
        CWebUiPath path;
        path.SetFromUrl(c.text);
        EXPECT_EQ(path.Kind(), c.kind) << U8(c.text);
        EXPECT_EQ(U8(path.Text()), U8(c.path));
        TString<char16_t> url;
        path.GetUrl(&url);
        EXPECT_EQ(U8(url.Str()), U8(c.url));
    }
    CWebUiPath file;
    file.SetFromUrl(u"coui://file/123456.html");
    // The id is the number in front of the extension. Zero and a name that is no number both make
    // the path invalid.
    EXPECT_EQ(file.FileId(), 123456u);
    EXPECT_TRUE(file.IsValid());
    file.SetFromUrl(u"file/0.html");
    EXPECT_FALSE(file.IsValid());
    file.SetFromUrl(u"file/main.html");
    EXPECT_FALSE(file.IsValid());

    const std::u16string longText(300, u'a');
    CWebUiPath cut;
    cut.SetFromUrl(longText.c_str());
    // Longer text is cut and not refused: of 300 characters 259 remain.
    EXPECT_EQ(StrLen(cut.Text()), 259u);

    // Paths can also be put together from parts: an id and an extension, or a page name with its
    // add-on set in front.
    CWebUiPath id;
    id.SetFileId(605681);
    id.SetExtension(u".html");
    TString<char16_t> url;
    id.GetUrl(&url);
    EXPECT_EQ(U8(url.Str()), "coui://file/605681.html");
    CWebUiPath page;
    page.SetFromUrl(u"main.html");
    page.PrependAddOn(u"hud");
    page.GetUrl(&url);
    EXPECT_EQ(U8(url.Str()), "coui://addon/hud/main.html");
}

// A folder path never leaves the add-ons folder, whatever its dots say.
TEST(WebUiPathTest, FolderPathsStayInsideTheAddOnsFolder) {
    // The dots are worked out on the text: in hud/./img/../a.png the single dot vanishes and the
    // double one takes img back, leaving hud/a.png. ../addons2/x is there because its result,
    // /data/addons2/x, begins with the same letters as the folder, so a plain prefix comparison
    // would let it through. hud/.. lands on the folder itself, which is refused too.
    struct Case {
        const char16_t* relative;
        const char* full;  // null: refused
    } cases[] = {
        {u"hud/main.html", "/data/addons/hud/main.html"},
        {u"hud/./img/../a.png", "/data/addons/hud/a.png"},
        {u"hud/../../secret.txt", nullptr},
        {u"../addons2/x", nullptr},
        {u"/etc/passwd", nullptr},
        {u"hud/..", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        TString<char16_t> full;
        const bool ok = WebUiResolveUnder(u"/data/addons", c.relative, &full);
        EXPECT_EQ(ok, c.full != nullptr) << U8(c.relative);
        // The output is compared only for an accepted path; its content after a refusal is not
        // relied on.
        if (c.full) {
            EXPECT_EQ(U8(full.Str()), c.full);
        }
    }
    // Without an add-ons folder (the shipped game) only archive files read.
    CWebUiPath addOn;
    addOn.SetFromUrl(u"coui://addon/hud/main.html");
    TString<char16_t> file;
    addOn.GetFilePath(&file);
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_FALSE(addOn.IsValid());
}

TEST(WebUiPathTest, TheReaderFailsWhatItMayNotRead) {
    // Counts the answers, so a read that answers twice, or not at all, shows up as well as one
    // with the wrong outcome.
    struct CAnswer final : IWebLoadHandler {
        void OnData(const void*, uint32_t) override { ++data; }
        void OnFailed() override { ++failed; }
        int data = 0, failed = 0;
    };
    TRef<CWebUiReader> reader(new CWebUiReader);
    // CanRead goes by the kind at the front of the address and says nothing about the file: the
    // first address passes here and still fails in Read below.
    EXPECT_TRUE(reader->CanRead(u"addon/hud/main.html"));
    EXPECT_TRUE(reader->CanRead(u"file/1.html"));
    EXPECT_FALSE(reader->CanRead(u"vara/page.html"));
    // One address for each reason to fail: no add-ons folder is set, the path climbs out of the
    // folder, and the file id is zero.
    for (const char16_t* address : {u"addon/hud/main.html", u"addon/../../etc/passwd", u"file/0.html"}) {
        TRef<CAnswer> answer(new CAnswer);
        reader->Read(address, answer.Get());
        EXPECT_EQ(answer->failed, 1) << U8(address);
        EXPECT_EQ(answer->data, 0);
    }
}

TEST(WebUiContextTest, EnvironmentNamesApplyToLiveAndToEveryBuild) {
    // The list is split at commas and each name must match as a whole, ignoring case. "lives" is
    // therefore not live, "**" is not the star, and in "beta, live" the space belongs to the
    // second name, so it does not match.
    struct Case {
        const char16_t* names;
        bool applies;
    } cases[] = {{u"beta", false},  {u"Beta,LIVE", true}, {u"*", true},       {u"live-china-v4", true},
                 {u"**", false},    {u"lives", false},    {u"beta, live", false}, {u"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(WebUiEnvironmentApplies(c.names), c.applies) << U8(c.names);
}

TEST(WebUiContextTest, KeysCompareAndHashIgnoringCase) {
    EXPECT_TRUE(WebUiViewKey(u"ui_GuildHall", u"Assembly") == WebUiViewKey(u"UI_GUILDHALL", u"assembly"));
    // A missing view name is a value of its own and does not match every view of the add-on.
    EXPECT_FALSE(WebUiViewKey(u"a", u"b") == WebUiViewKey(u"a", nullptr));
    // Keys that compare equal must hash equal, or a lookup in another case would miss its entry.
    EXPECT_EQ(WebUiViewKey(u"a", u"b").Hash(), WebUiViewKey(u"A", u"B").Hash());
    // The same text twice cancels out: such a key is not set.
    EXPECT_FALSE(WebUiViewKey(u"same", u"SAME").IsSet());
    EXPECT_FALSE(WebUiViewKey().IsSet());
    EXPECT_TRUE(WebUiViewKey(u"hud", nullptr).IsSet());
}

// The disk list: environments that apply add up, a folder listed twice
// loads once, a folder without a description never loads, bad entries
// are skipped.
TEST_F(WebUiTest, TheDiskListLoadsTheEnabledFoldersOnce) {
    // Of the four entries, "Beta,LIVE" and "*" apply and are readable. The plain "beta" does not
    // apply, and "live" applies but holds no object. What remains is hud, named twice, nodesc,
    // which has no description, and guild: two add-ons in the end.
    Write("addons.json", R"({"beta": {"addons": ["beta_only"]},
                              "Beta,LIVE": {"addons": ["hud", 7, "nodesc"]},
                              "*": {"addons": ["hud", "guild"]},
                              "live": "not an object"})");
    const char* view = R"({"views": [{"type": "embedded", "id": "v", "width": 10, "height": 10}]})";
    Write("hud/addon.json", view);
    Write("guild/addon.json", view);
    Write("beta_only/addon.json", view);
    Write("nodesc/readme.txt", "no description");
    // A folder with a good description still has to be named in the list.
    Write("unlisted/addon.json", view);
    CWebUiContext* context = LoadDisk();
    EXPECT_EQ(context->AddOnCount(), 2u);
    EXPECT_TRUE(context->HasAddOn(u"HUD"));
    EXPECT_TRUE(context->HasAddOn(u"guild"));
    EXPECT_FALSE(context->HasAddOn(u"beta_only"));
    EXPECT_FALSE(context->HasAddOn(u"nodesc"));
    EXPECT_FALSE(context->HasAddOn(u"unlisted"));
    // The disk view without "main" loads its add-on's main.html.
    IWebUiView* found = context->FindView(WebUiViewKey(u"hud", u"V"));
    ASSERT_NE(found, nullptr);
    TString<char16_t> url;
    found->GetPath().GetUrl(&url);
    EXPECT_EQ(U8(url.Str()), "coui://addon/hud/main.html");
    EXPECT_TRUE(context->HasView(WebUiViewKey(u"guild", u"v")));
    EXPECT_FALSE(context->HasView(WebUiViewKey(u"guild", u"w")));
}

TEST_F(WebUiTest, AMissingOrBrokenListLoadsNothing) {
    // Nothing has been written yet, so this load meets a folder without a list.
    CWebUiContext* context = LoadDisk();
    EXPECT_EQ(context->AddOnCount(), 0u);
    Write("addons.json", "{ not json");
    // The add-on beside the broken list is well formed, which shows that folders are not searched
    // when the list cannot be read.
    Write("hud/addon.json", R"({"views": [{"type": "embedded", "width": 1, "height": 1}]})");
    context->ReloadAddOns();
    EXPECT_EQ(context->AddOnCount(), 0u);
}

// One description, many entries: each bad view is lost alone.
TEST_F(WebUiTest, ViewDescriptionsAreCheckedOneByOne) {
    Write("addons.json", R"({"*": {"addons": ["a", "empty", "none", "junk"]}})");
    Write("a/addon.json", R"({"views": [
        {"type": "dialog", "id": "Main", "width": 400, "height": 300},
        {"type": "embedded", "id": "main", "width": 10, "height": 10},
        {"type": "dialog", "id": "NoHeight", "width": 400},
        {"type": "embedded", "id": "NoWidth", "height": 10},
        {"type": "popup", "id": "Unknown", "width": 1, "height": 1},
        {"id": "NoType"},
        "not an object",
        {"type": "WIDGET", "width": 100, "left": 1, "right": 2, "height": 5},
        {"type": "widget", "left": 1, "height": 5},
        {"type": "widget", "left": 1, "right": 1, "top": 2, "bottom": 3},
        {"type": "widget", "id": "Tool", "width": 10, "height": 10, "scenes": ["gameplay", 5, "login"]}
    ]})");
    Write("empty/addon.json", R"({"views": []})");
    Write("none/addon.json", R"({"pages": []})");
    Write("junk/addon.json", R"({"views": [1, "two"]})");
    CWebUiContext* context = LoadDisk();
    // No views entry or an empty one costs the whole add-on, unlike a list whose entries are all
    // unusable.
    EXPECT_FALSE(context->HasAddOn(u"empty"));
    EXPECT_FALSE(context->HasAddOn(u"none"));
    // Only non-objects: the add-on loads with no views.
    ASSERT_TRUE(context->HasAddOn(u"junk"));
    EXPECT_EQ(context->FindAddOn(u"junk")->ViewCount(), 0u);
    CWebUiAddOn* a = context->FindAddOn(u"a");
    ASSERT_NE(a, nullptr);
    // Main and main collide: the first stays. The widget with a width and
    // both sides, and the one with one side, are refused; the one between
    // its four offsets and the one with an id stay.
    ASSERT_EQ(a->ViewCount(), 3u);
    // The views that remain keep the order of the description, so the later checks can go by
    // index.
    EXPECT_EQ(a->ViewAt(0)->GetType(), WEB_UI_VIEW_DIALOG);
    EXPECT_EQ(a->ViewAt(1)->GetType(), WEB_UI_VIEW_WIDGET);
    EXPECT_EQ(a->ViewById(u"tool"), a->ViewAt(2));
    // Dialog operations on widgets and widget operations on dialogs do nothing.
    EXPECT_FALSE(context->OpenView(WebUiViewKey(u"a", u"Tool")));
    EXPECT_FALSE(context->ToggleWidget(WebUiViewKey(u"a", u"Main")));
    EXPECT_FALSE(context->OpenView(WebUiViewKey(u"nobody", u"Main")));
    // Closing a view that is not open is reported as false, not as a success.
    EXPECT_FALSE(context->CloseView(WebUiViewKey(u"a", u"Main")));
    EXPECT_FALSE(context->IsViewOpen(WebUiViewKey(u"a", u"Main")));
    // A widget with an id never shows by itself.
    EXPECT_FALSE(static_cast<CWebUiWidgetView*>(a->ViewAt(2))->ShouldShow());
}

TEST_F(WebUiTest, ASecondAddOnOfTheSameNameReplacesTheFirst) {
    Write("one.json", R"({"views": [{"type": "embedded", "id": "first", "width": 1, "height": 1}]})");
    Write("two.json", R"({"views": [{"type": "embedded", "id": "second", "width": 1, "height": 1}]})");
    CWebUiContext* context = LoadDisk();
    WebUiAddOnRecord record;
    // The record's path names the description file itself, so one name can be loaded from two
    // different files without a list.
    record.name.Assign(u"hud");
    record.fromDisk = 1;
    record.path.Assign(U16((m_dir / "one.json").string()).c_str());
    // Zero means loaded.
    EXPECT_EQ(context->LoadAddOn(record), 0u);
    // The name differs only in case, so it replaces the first add-on, and the first one's views go
    // with it.
    record.name.Assign(u"HUD");
    record.path.Assign(U16((m_dir / "two.json").string()).c_str());
    EXPECT_EQ(context->LoadAddOn(record), 0u);
    EXPECT_EQ(context->AddOnCount(), 1u);
    EXPECT_FALSE(context->HasView(WebUiViewKey(u"hud", u"first")));
    EXPECT_TRUE(context->HasView(WebUiViewKey(u"hud", u"second")));
    record.path.Assign(U16((m_dir / "missing.json").string()).c_str());
    // A load that fails leaves the number of loaded add-ons as it was.
    EXPECT_NE(context->LoadAddOn(record), 0u);
    EXPECT_EQ(context->AddOnCount(), 1u);
}

TEST_F(WebUiTest, RegisteringAListenerTwiceKeepsOne) {
    struct CListener final : IWebUiContextNotify {};
    CListener listener;
    CWebUiContext* context = WebUiContextGet();
    context->RegisterNotify(&listener);
    context->RegisterNotify(&listener);
    // One removal is enough after two registrations, and the second finds nothing. This also takes
    // the pointer to the local listener out of the shared context before the listener goes out of
    // scope.
    EXPECT_TRUE(context->UnregisterNotify(&listener));
    EXPECT_FALSE(context->UnregisterNotify(&listener));
}

// Widgets in an area of 0..1000 x 0..500 (y upward).
TEST_F(WebUiTest, WidgetsArePlacedByTheirOffsetsAndSize) {
    // Offsets count inward from their own side, so right 10 and top 20 put a 100 by 40 widget at
    // 890..990 and 440..480. Without offsets it is centred: (1000 - 100) / 2 = 450. With all four
    // offsets the size follows from them. The last widget would reach 2990 and 520 and is cut to
    // the area.
    struct Case {
        const char* view;
        WebUiRect placed;
    } cases[] = {
        {R"({"type": "widget", "width": 100, "height": 40, "left": 10, "bottom": 20})", {10, 20, 110, 60}},
        {R"({"type": "widget", "width": 100, "height": 40, "right": 10, "top": 20})", {890, 440, 990, 480}},
        {R"({"type": "widget", "width": 100, "height": 40})", {450, 230, 550, 270}},
        {R"({"type": "widget", "left": 10, "right": 30, "top": 5, "bottom": 15})", {10, 15, 970, 495}},
        {R"({"type": "widget", "width": 2000, "height": 40, "left": 990, "bottom": 480})", {990, 480, 1000, 500}},
    };
    CWebUiAddOn addOn(u"t", nullptr, 1, nullptr);
    for (const Case& c : cases) {
        // Each case gets a new widget, so no offset of an earlier description carries over.
        CWebUiWidgetView widget(&addOn);
        const TRef<TwWebValue> config = Json(c.view);
        ASSERT_TRUE(widget.Load(config->GetObject().Get())) << c.view;
        const WebUiRect r = widget.PlaceIn(WebUiRect{0, 0, 1000, 500});
        EXPECT_FLOAT_EQ(r.x0, c.placed.x0) << c.view;
        EXPECT_FLOAT_EQ(r.y0, c.placed.y0) << c.view;
        EXPECT_FLOAT_EQ(r.x1, c.placed.x1) << c.view;
        EXPECT_FLOAT_EQ(r.y1, c.placed.y1) << c.view;
    }
}

TEST_F(WebUiTest, DialogDescriptionsTakeTheirDressAndDefaults) {
    // The folder has to be set for page.html, a path inside the add-on, to count as valid.
    WebUiContextGet()->SetAddOnsDirectory(U16(m_dir.string()).c_str());
    CWebUiAddOn addOn(u"guild", nullptr, 1, nullptr);
    CWebUiDialogView dialog(&addOn);
    const TRef<TwWebValue> config = Json(R"({"type": "dialog", "id": "Assembly", "main": "page.html",
        "width": 480, "height": 320, "title": "Assembly", "resizable": false, "minSize": {"width": 5, "height": 6},
        "maxSize": {"x": 900}, "icon": "img/icon.png", "top": 3,
        "tabs": [{"name": "Upgrades", "icon": "img/t.png"}, {"name": "Members"}, 4, {"name": "late"}],
        "titlebar": {"leftNormal": "a.png", "leftHover": "b.png", "rightNormal": "c.png"}})");
    ASSERT_TRUE(dialog.Load(config->GetObject().Get()));
    const WebUiDialogDesc& d = dialog.Desc();
    EXPECT_EQ(U8(d.title.Str()), "Assembly");
    EXPECT_EQ(d.resizable, 0u);
    EXPECT_EQ(d.minWidth, 5u);
    EXPECT_EQ(d.minHeight, 6u);
    EXPECT_EQ(d.maxWidth, 0xFFFFFFFFu);  // an incomplete pair keeps the default
    EXPECT_FLOAT_EQ(d.top, 3);
    // The description has no "left", so the default of 25 stays, while the "top" it does give is
    // taken.
    EXPECT_FLOAT_EQ(d.left, 25);
    EXPECT_EQ(Url(d.icon), "coui://addon/guild/img/icon.png");
    // Tabs stop at the first non-object, which still counts as an empty tab;
    // a tab without a valid icon takes the built-in one.
    ASSERT_EQ(d.tabs.Count(), 3u);
    EXPECT_EQ(Url(d.tabs[0].icon), "coui://addon/guild/img/t.png");
    EXPECT_EQ(d.tabs[1].icon.FileId(), WEB_UI_TAB_ICON_DEFAULT);
    EXPECT_TRUE(d.tabs[2].name.IsEmpty());
    // The title bar images are kept in a fixed order, with rightNormal at 2; the one not given
    // stays empty at 3.
    EXPECT_EQ(Url(d.titleBar[2]), "coui://addon/guild/c.png");
    EXPECT_TRUE(d.titleBar[3].IsEmpty());

    // An archive add-on needs a valid "main": without an add-ons folder (the
    // shipped game) a folder page is never one.
    WebUiContextGet()->SetAddOnsDirectory(nullptr);
    // The third argument tells an archive add-on (0) from one on disk (1). The same description
    // that loaded above is refused here for its "main".
    CWebUiAddOn shipped(u"guild", nullptr, 0, nullptr);
    CWebUiDialogView relative(&shipped);
    EXPECT_FALSE(relative.Load(config->GetObject().Get()));
    CWebUiDialogView byId(&shipped);
    // A number as "main" is taken as an archive file id, and the .html extension is added to it.
    const TRef<TwWebValue> idConfig = Json(R"({"type": "dialog", "main": 123, "width": 1, "height": 1})");
    ASSERT_TRUE(byId.Load(idConfig->GetObject().Get()));
    TString<char16_t> url;
    byId.GetPath().GetUrl(&url);
    EXPECT_EQ(U8(url.Str()), "coui://file/123.html");
}

TEST(WebUiValueTest, RectanglesRangesAndPointsReadFromPages) {
    // The length of an array decides how it is read. One number fills all four sides and two are x
    // and y of a point, but three and four start at the top: [1, 2, 3, 4] is top, right, bottom,
    // left, hence x0 4, y0 3, x1 2, y1 1. An object with a width and height gets its far corner by
    // adding: 1 + 3 = 4 and 2 + 4 = 6.
    struct Case {
        const char* json;
        bool ok;
        WebUiRect rect;
    } cases[] = {
        {"[4]", true, {4, 4, 4, 4}},
        {"[1, 2]", true, {1, 2, 1, 2}},
        {"[1, 2, 3]", true, {2, 3, 2, 1}},
        {"[1, 2, 3, 4]", true, {4, 3, 2, 1}},
        {R"({"x0": 1, "y0": 2, "x1": 3, "y1": 4})", true, {1, 2, 3, 4}},
        {R"({"left": 1, "bottom": 2, "right": 3, "top": 4})", true, {1, 2, 3, 4}},
        {R"({"x": 1, "y": 2, "width": 3, "height": 4})", true, {1, 2, 4, 6}},
        {"[]", false, {}},
        {"[1, 2, 3, 4, 5]", false, {}},
        {R"([1, "2"])", false, {}},
        {R"({"x": 1})", false, {}},
        {"7", false, {}},
        // Numbers no coordinate can be: past the float range, or too far out
        // for any later scale and integer conversion.
        {"[1e7, -1e7]", true, {1e7f, -1e7f, 1e7f, -1e7f}},
        {"[1e20]", false, {}},
        {"[1, -1e20]", false, {}},
        {R"({"x": 1, "y": 2, "width": 3e38, "height": 4})", false, {}},
        {R"({"x0": -1e20, "y0": 2, "x1": 3, "y1": 4})", false, {}},
    };
    for (const Case& c : cases) {
        WebUiRect r;
        const TRef<TwWebValue> value = Json(c.json);
        ASSERT_EQ(WebUiReadRect(value.Get(), &r), c.ok) << c.json;
        // After a refusal the rectangle is not looked at.
        if (!c.ok)
            continue;
        EXPECT_FLOAT_EQ(r.x0, c.rect.x0) << c.json;
        EXPECT_FLOAT_EQ(r.y0, c.rect.y0) << c.json;
        EXPECT_FLOAT_EQ(r.x1, c.rect.x1) << c.json;
        EXPECT_FLOAT_EQ(r.y1, c.rect.y1) << c.json;
    }
    // What the JSON text cannot carry a value can still hold.
    for (const double bad : {HUGE_VAL, -HUGE_VAL, double(NAN), 1e20}) {
        const TRef<TwWebArray> array = TwWebNewArray();
        // The first number is good, so the refusal has to come from the second.
        array->InsertDouble(1, 0);
        array->InsertDouble(bad, 1);
        WebUiRect r;
        EXPECT_FALSE(WebUiReadRect(TwWebNewArrayValue(array.Get()).Get(), &r)) << bad;
        const TRef<TwWebObject> object = TwWebNewObject();
        object->Set(u"x", TwWebNewNumber(bad));
        object->Set(u"y", TwWebNewNumber(2));
        float x = 0, y = 0;
        // The message is optional: with null for it the read still fails in the same way.
        EXPECT_FALSE(WebUiReadPoint(TwWebNewObjectValue(object.Get()).Get(), &x, &y, nullptr)) << bad;
    }
    WebUiRange range;
    TString<char16_t> error;
    // A range whose ends are the wrong way round is accepted as it stands; WebUiImeSelection puts
    // them in order later. A fraction is refused, because the ends are whole numbers.
    EXPECT_TRUE(WebUiReadRange(Json(R"({"min": 5, "max": 2})").Get(), &range, &error));
    EXPECT_EQ(range.min, 5);
    EXPECT_FALSE(WebUiReadRange(Json(R"({"min": 1.5, "max": 2})").Get(), &range, &error));
    EXPECT_EQ(U8(error.Str()), "Invalid value; expected {min,max} object");
    float x = 0, y = 0;
    EXPECT_FALSE(WebUiReadPoint(Json(R"({"x": 1})").Get(), &x, &y, &error));
    EXPECT_EQ(U8(error.Str()), "Expected field y");
}

TEST(WebUiValueTest, NamesTimesAndQueries) {
    // The codes are positions in a list of names, and an unknown name gives the number after the
    // last: 16 for drags and 7 for drop effects. Case counts, so "Swap" is unknown. Going back, 16
    // has no name and gives null.
    EXPECT_EQ(WebUiDragCodeFromName(u"drag_web_icon"), 15u);
    EXPECT_EQ(WebUiDragCodeFromName(u"nothing"), 16u);
    EXPECT_EQ(WebUiDropEffectFromName(u"swap"), 6u);
    EXPECT_EQ(WebUiDropEffectFromName(u"Swap"), 7u);
    EXPECT_EQ(WebUiDragCodeName(16), nullptr);

    // Unix second 1 is 10,000,000 units past 1970 in file time.
    EXPECT_EQ(WebUiFileTimeToMs(0), 0);
    // Ten million units make one second, hence 1000 milliseconds.
    EXPECT_EQ(WebUiFileTimeToMs(116444736000000000ull + 10000000ull), 1000);
    // A time before 1970 becomes 0 and not a negative number.
    EXPECT_EQ(WebUiFileTimeToMs(1), 0);  // before 1970
    // Pages hold numbers as doubles: every time stays exact.
    EXPECT_LE(WebUiFileTimeToMs(~0ull), static_cast<double>(WEB_UI_TIME_MAX_MS));

    WebUiParams params;
    WebUiParamsSet(&params, u"a", TwWebNewNumber(1).Get());
    WebUiParamsSet(&params, u"b", TwWebNewString(u"x").Get());
    TString<char16_t> url(u"coui://file/1.html");
    WebUiAppendQuery(params, &url);
    EXPECT_EQ(U8(url.Str()), "coui://file/1.html?a=1&b=x");
    // Values that would make more entries of the query are encoded.
    WebUiParamsSet(&params, u"b", TwWebNewString(u"x&c=3 #").Get());
    WebUiParamsSet(&params, u"on", TwWebNewBool(true).Get());
    WebUiParamsSet(&params, u"n", TwWebNewNull().Get());
    url.Assign(u"p");
    WebUiAppendQuery(params, &url);
    EXPECT_EQ(U8(url.Str()), "p?a=1&b=x%26c%3D3%20%23&on=1&n=");
}

namespace {

// A module bound to a binder whose events and properties are recorded.
struct CRecorder {
    // Property writes and events go into one log, so their order relative to each other can be
    // checked; the values are left out.
    static void SetProperty(void* user, const char16_t* name, TwWebValue*) {
        static_cast<CRecorder*>(user)->log += "set " + U8(name) + ";";
    }
    static void Trigger(void* user, const char16_t* name, TwWebArray*) {
        static_cast<CRecorder*>(user)->log += "event " + U8(name) + ";";
    }
    // The backend holds a plain pointer to the recorder, so the recorder must outlive the binder.
    // The tests declare it first for that reason.
    TwWebBackend Backend() {
        TwWebBackend backend;
        backend.user = this;
        backend.setProperty = SetProperty;
        backend.triggerEvent = Trigger;
        return backend;
    }
    std::string log;
};

// Keeps a refusal as plain text, without JSON quotes, and of a resolve only the fact that it came.
struct CPromise final : IWebPromise {
    void Resolve(TwWebValue*) override { resolved = true; }
    void Reject(TwWebValue* value) override {
        TString<char16_t> text;
        if (value)
            value->GetString(&text);
        rejected = U8(text.Str());
    }
    bool resolved = false;
    std::string rejected;
};

// Keeps what the module passes on, so a test can tell a call that reached the frame from one that
// was stopped on the way. A drag is accepted whatever its code.
struct CViewHost final : IWebUiViewHost {
    void SetDragTargets(const TArray<WebUiDragTarget>& targets) override { count = targets.Count(); }
    bool BeginDrag(uint32_t c, TwWebValue*) override {
        code = c;
        return true;
    }
    // The tab number is written in either case; the return value alone says whether there is a
    // dialog.
    bool GetDialogTab(uint32_t* tab) override {
        *tab = 2;
        return inDialog;
    }
    void Close() override { ++closed; }
    void SetTitleBar(const char16_t*, const char16_t* iconFile) override { icon = U8(iconFile); }
    void CancelDrag() override {}
    std::string icon;
    bool inDialog = false;
    unsigned count = 0, closed = 0;
    uint32_t code = 0;
};

// Gives "ok" or the text of the refusal; a promise left unsettled gives an empty string and so
// matches neither. The arguments must be a JSON array, whose temporaries live until Invoke has
// returned.
std::string Call(TwWebBinder* binder, const char16_t* name, const char* args) {
    TRef<CPromise> promise(new CPromise);
    binder->Invoke(name, Json(args)->GetArray().Get(), promise.Get());
    return promise->resolved ? "ok" : promise->rejected;
}

struct CImeHost final : IWebUiImeHost {
    void RepositionCandidates() override {}
};

// The request hook is set without a user pointer, so what it hears goes into a global that the
// test clears between steps.
std::vector<uint32_t> g_imeCommands;

}  // namespace

TEST(WebUiModuleTest, TheViewModulePublishesItsFrameAndChecksItsArguments) {
    CRecorder recorder;
    CViewHost host;
    TRef<WuModuleView> module(new WuModuleView(&host));
    TwWebBinder binder(recorder.Backend(), u"vl2/ui/view");
    module->Bind(&binder);
    // Outside a dialog there is no tab property.
    EXPECT_EQ(recorder.log.find("dialogTab"), std::string::npos);
    recorder.log.clear();
    // The three properties are written before the one event, so a page that reacts to it already
    // reads the new size.
    module->SetSize(300, 40);
    EXPECT_EQ(recorder.log,
              "set vl2/ui/view::scale;set vl2/ui/view::width;set vl2/ui/view::height;event vl2/ui/view::changed;");

    // Each refusal names the position of the argument and the reason. The op code is looked at as
    // well as the data, so a code that does not support this fails even with data present.
    EXPECT_EQ(Call(&binder, u"dragBegin", R"([{"code": "drag_trait", "data": 1}])"),
              "Invalid parameter at index #0: Unsupported op code");
    EXPECT_EQ(Call(&binder, u"dragBegin", R"([{"code": "drag_item"}])"),
              "Invalid parameter at index #0: data value expected");
    EXPECT_EQ(Call(&binder, u"dragBegin", R"([{"code": "drag_web_icon", "data": {"icon": "a"}}])"), "ok");
    EXPECT_EQ(host.code, 15u);
    EXPECT_EQ(Call(&binder, u"close", "[1]"), "Invalid parameter count. Expected 0, got 1.");
    EXPECT_EQ(Call(&binder, u"close", "[]"), "ok");
    // The call with a surplus argument was refused before it reached the host, so the frame was
    // closed once.
    EXPECT_EQ(host.closed, 1u);
    // A target without an effect is still a target, and [1] is a valid rectangle with all sides at
    // 1, so both are counted.
    EXPECT_EQ(Call(&binder, u"setDragTargets", R"([[{"rect": [1, 2, 3, 4], "effect": "move"}, {"rect": [1]}]])"), "ok");
    EXPECT_EQ(host.count, 2u);
    EXPECT_EQ(Call(&binder, u"setDragTargets", R"([5])"), "Invalid parameter at index #0: Invalid type; expected an array");
    EXPECT_EQ(Call(&binder, u"setTitleBar", R"(["Hall", true])"),
              "Invalid parameter at index #1: Unexpected type; expected string or number");
    // The largest 32-bit number is the last accepted as a file id, and it reaches the host as
    // decimal text.
    EXPECT_EQ(Call(&binder, u"setTitleBar", R"(["Hall", 4294967295])"), "ok");
    EXPECT_EQ(host.icon, "4294967295");
    // Too large, negative, one past the 32-bit range, and a fraction. The marker set before each
    // call shows that the host was not given a mangled number.
    for (const char* icon : {"1e20", "-1e20", "4294967296", "2.5"}) {
        host.icon = "untouched";
        EXPECT_EQ(Call(&binder, u"setTitleBar", (std::string(R"(["Hall", )") + icon + "]").c_str()),
                  "Invalid parameter at index #1: Unexpected type; expected string or number")
            << icon;
        EXPECT_EQ(host.icon, "untouched") << icon;
    }
    // Once its frame has gone, the page's calls still settle but reach no host.
    module->Detach();
    EXPECT_EQ(Call(&binder, u"close", "[]"), "ok");
    EXPECT_EQ(Call(&binder, u"setTitleBar", R"(["Hall", 5])"), "ok");
    EXPECT_EQ(Call(&binder, u"setDragTargets", R"([[]])"), "ok");
    // The host's values are those from before the detach; the icon is still the marker of the
    // loop's last round.
    EXPECT_EQ(host.closed, 1u);
    EXPECT_EQ(host.icon, "untouched");
    EXPECT_EQ(host.count, 2u);
    // The module lets go of the binder while both still exist.
    module->Unbind(&binder);

    CViewHost dialogHost;
    // Set before binding, because the module decides then whether to publish the tab.
    dialogHost.inDialog = true;
    TRef<WuModuleView> inDialog(new WuModuleView(&dialogHost));
    TwWebBinder dialogBinder(recorder.Backend(), u"vl2/ui/view");
    recorder.log.clear();
    inDialog->Bind(&dialogBinder);
    EXPECT_EQ(recorder.log.rfind("set vl2/ui/view::dialogTab;", 0), 0u);
    inDialog->Unbind(&dialogBinder);
}

// A new UI scale reaches a bound page at once, and an unbound one never.
TEST(WebUiModuleTest, TheViewModuleFollowsTheUiScaleWhileBound) {
    // Starts from a fresh interface context, so no scale from another test is in force.
    UiReset();
    Ui::UiHooks hooks{};
    // Only this hook is filled, with an empty body; the braces above leave the others zeroed.
    hooks.setDirty = [](EPrefLocation, unsigned) {};
    Ui::UiSetHooks(hooks);
    CRecorder recorder;
    CViewHost host;
    TRef<WuModuleView> module(new WuModuleView(&host));
    TwWebBinder binder(recorder.Backend(), u"vl2/ui/view");
    module->Bind(&binder);
    recorder.log.clear();
    UiContextGet()->SetUiScale(2);
    EXPECT_EQ(recorder.log,
              "set vl2/ui/view::scale;set vl2/ui/view::width;set vl2/ui/view::height;event vl2/ui/view::changed;");
    module->Unbind(&binder);
    // Cleared after the unbinding, so whatever that wrote is not taken for a reaction to the new
    // scale.
    recorder.log.clear();
    UiContextGet()->SetUiScale(1);
    EXPECT_EQ(recorder.log, "");
    // Bound to another page, it follows again; going away bound, it leaves the context.
    TwWebBinder again(recorder.Backend(), u"vl2/ui/view");
    module->Bind(&again);
    recorder.log.clear();
    UiContextGet()->SetUiScale(3);
    EXPECT_NE(recorder.log.find("event vl2/ui/view::changed;"), std::string::npos);
    // The module goes without an Unbind, so its own end has to remove it from the context;
    // otherwise the next change of scale would call into freed memory.
    module.Reset();
    UiContextGet()->SetUiScale(2);
    // The interface's context reset under a bound module: the module going
    // later leaves the freed context alone (address sanitizer: no use after free).
    TRef<WuModuleView> late(new WuModuleView(&host));
    TwWebBinder third(recorder.Backend(), u"vl2/ui/view");
    late->Bind(&third);
    // The order matters: the context goes first and the module after it, the reverse of the case
    // above.
    UiReset();
    late.Reset();
    // Leaves no changed scale behind for later tests.
    UiReset();
}

TEST(WebUiModuleTest, TheInputMethodFollowsThePageAndTheFocus) {
    CtlImeSetRequestHook([](uint32_t request, uint32_t, uintptr_t) { g_imeCommands.push_back(request); });
    CRecorder recorder;
    CImeHost host;
    TRef<WuModuleIme> ime(new WuModuleIme(&host));
    TwWebBinder binder(recorder.Backend(), u"vl2/ui/ime");
    ime->Bind(&binder);
    // Drops whatever binding may have sent, so the list holds only the answers to the calls below.
    g_imeCommands.clear();
    // On at once, even without the focus; a second enable only acts on the
    // composition; focus loss turns it off, focus gain on again.
    EXPECT_EQ(Call(&binder, u"enable", "[]"), "ok");
    EXPECT_EQ(Call(&binder, u"enable", "[]"), "ok");
    ime->Deactivate();
    ime->Activate();
    // In order: the first enable sends 1, the second 5, losing the focus 0, and gaining it again
    // 1.
    EXPECT_EQ(g_imeCommands, (std::vector<uint32_t>{1, 5, 0, 1}));
    // Disable during a composition abandons it first.
    g_imeCommands.clear();
    // The composition must be under way before the disable; it is what puts the 5 in front of the
    // 0.
    ime->OnComposition(WebUiImeComposition{0, 1, 0, 1, 0, u"k"});
    EXPECT_EQ(Call(&binder, u"disable", "[]"), "ok");
    EXPECT_EQ(g_imeCommands, (std::vector<uint32_t>{5, 0}));
    // Focus gain without the page's enable does nothing.
    g_imeCommands.clear();
    // The page's wish and the focus are kept apart: the disable above withdrew the wish, so the
    // focus alone sends nothing.
    ime->Activate();
    EXPECT_TRUE(g_imeCommands.empty());

    EXPECT_EQ(Call(&binder, u"setSelection", R"([{"min": 5}])"),
              "Invalid parameter at index #0: Invalid value; expected {min,max} object");
    EXPECT_EQ(Call(&binder, u"setText", "[3]"), "Invalid parameter at index #0: Expected string type");
    EXPECT_EQ(Call(&binder, u"setRect", "[]"), "Invalid parameter count. Expected 1, got 0.");
    // Detached from its frame while on, it lets the input method go, and the
    // page can no longer turn it on.
    EXPECT_EQ(Call(&binder, u"enable", "[]"), "ok");
    // Drops the request of the enable just made, so the single 0 below can come only from the
    // detach.
    g_imeCommands.clear();
    ime->Detach();
    EXPECT_EQ(Call(&binder, u"enable", "[]"), "ok");
    EXPECT_EQ(Call(&binder, u"setRect", "[[1, 2, 3, 4]]"), "ok");
    ime->Activate();
    // The enable, the rectangle and the focus after the detach sent nothing, although both page
    // calls resolved.
    EXPECT_EQ(g_imeCommands, (std::vector<uint32_t>{0}));
    ime->Unbind(&binder);
    // The hook belongs to the whole process, so it is taken out again before other tests run.
    CtlImeSetRequestHook(nullptr);

    // {5, 2} over "abc": caret at the page's max, the ends clamped and in order.
    int32_t caret = -1;
    uint32_t start = 0, end = 0;
    // The caret is the page's max, 2. The min of 5 lies past the three characters and is cut to 3,
    // and the two are then sorted, so the selection runs from 2 to 3.
    WebUiImeSelection(3, WebUiRange{5, 2}, &caret, &start, &end);
    EXPECT_EQ(caret, 2);
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 3u);
    // At the other end -4 is raised to 0, which gives a selection from 0 to 1 with the caret at 1.
    WebUiImeSelection(3, WebUiRange{-4, 1}, &caret, &start, &end);
    EXPECT_EQ(caret, 1);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 1u);
}
