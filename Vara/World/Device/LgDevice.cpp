/*
 * Builds and drives the pages of a monochrome and a colour display from values the host reports.
 * LgDevice gathers invalidation bits and hands them over once per update to LgLcdApp, which
 * converts the host's images, lays out the pages with placeholder texts, and later replaces those
 * texts through its Refresh methods. The control pointers saved during the build link the two
 * phases, so a refresh has to wait until the build is done. Button handlers and refreshes change
 * the pages, and Push then passes the changes on.
 */
#include "Vara/World/Device/LgDevice.h"

#include <cstdio>

#include "Core/Basics/Assert.h"

namespace Device {

namespace {

// Full length of the progress bars. The fill is this width times the fraction reached, so one half
// gives 280 * 0.5 = 140.
constexpr int BAR_WIDTH = 280;
constexpr int BAR_HEIGHT = 15;
constexpr int SCROLL_STEP = 120;

// The images the pages show (image 13 is not used).
constexpr unsigned BITMAP_IMAGES[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22};
// Sizes m_images and m_loaded, which are indexed by position in the list and not by image number:
// image 14 sits in slot 13 because 13 is skipped.
constexpr unsigned BITMAPS = sizeof BITMAP_IMAGES / sizeof BITMAP_IMAGES[0];

// Widens byte by byte and decodes nothing, so the text should be plain ASCII. The cast to unsigned
// char stops sign extension where char is signed: byte 0xE9 becomes 0x00E9 and not 0xFFE9.
std::u16string Wide(const char* text) {
    std::u16string out;
    while (*text)
        out.push_back(static_cast<unsigned char>(*text++));
    return out;
}
// The long long parameter takes the int and uint32_t values of the callers without changing their
// sign.
std::u16string Num(long long value) { return Wide(std::to_string(value).c_str()); }
// Turns a null host text into an empty string, since constructing a string from a null pointer is
// undefined.
std::u16string Str(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Rows of the completion pages, top to bottom, and of the character page.
constexpr uint32_t COMPLETION_ROWS[5] = {DV_VALUE_TASKS, DV_VALUE_WAYPOINTS, DV_VALUE_POI, DV_VALUE_SKILL_POINTS,
                                         DV_VALUE_VISTAS};
// The first three rows also fill m_monoStats in this order, so health, the fourth, appears on the
// colour page alone.
constexpr uint32_t CHARACTER_ROWS[4] = {DV_STAT_POWER, DV_STAT_CRIT, DV_STAT_DEFENSE, DV_STAT_HEALTH};

}  // namespace

// Passes two gates: m_built once all images are converted, and m_characterPresent once a character
// is announced to the built pages. Update handles buttons and refreshes values only behind both.
// Page calls act on the display chosen last with SelectDevice, so a method selects its display
// before it builds, shows or reads pages.
class LgLcdApp final : public LcdApp {
public:
    explicit LgLcdApp(IDvHost* host) : m_host(host) {}

    void Update(uint32_t mask);
    void OnCharacterAvailable();
    void OnCharacterLost();
    bool IsBuilt() const { return m_built; }
    LcdTextList* ChatList() { return m_chat; }

private:
    // The colour display fits all five rows on one page. The monochrome one spreads them over two,
    // rows 0 to 2 and rows 3 to 4, and therefore needs two headers that are kept equal.
    struct CompletionControls {
        LcdText* colorHeader = nullptr;
        LcdBitmap* colorFill = nullptr;
        LcdText* colorLabels[5] = {};
        LcdText* colorValues[5] = {};
        LcdText* monoHeaders[2] = {};
        LcdText* monoLines[5] = {};
    };

    bool Build();
    void BuildMono();
    void BuildColor();
    LcdBitmap* Image(unsigned image, int w, int h, int x, int y);
    LcdText* Text(int sizeClass, uint32_t alignment, int width, int lines, int weight, int x, int y,
                  const char* placeholder);
    void BuildCompletionPage(CompletionControls* controls, const char* header);
    const LcdImage* Bitmap(unsigned image) const;
    bool HandleMonoButtons();
    bool HandleColorButtons();
    void ShowColor(int page);
    void ShowMono(int page);
    // The qualified name is needed: Update(uint32_t) of this class hides the base method, which
    // takes no argument.
    void Push() { LcdApp::Update(); }
    void RefreshCompletion(uint32_t kind);
    void RefreshCharacter();
    void RefreshWvw();
    void RefreshChat();
    void RefreshColorPage(int page);

    IDvHost* m_host;
    bool m_built = false;
    bool m_characterPresent = false;
    bool m_characterWaiting = false;  // announced before the pages were built
    // The IsInWvw result of the last update; a change makes Update refresh the WvW pages even if
    // the host set no bit for it.
    bool m_lastWvw = false;
    LcdImage m_images[BITMAPS];
    // Survives a failed Build, so the next attempt asks the host just for the images still
    // lacking.
    bool m_loaded[BITMAPS] = {};

    // Owned by the colour page it was added to; this is a borrowed pointer that stays null until
    // BuildColor has run with a colour output.
    LcdTextList* m_chat = nullptr;
    // Indexed directly by the completion kind, which therefore has to be 0 or 1.
    CompletionControls m_completion[2];  // map, world
    LcdText* m_timer = nullptr;
    LcdBitmap* m_wvwFill = nullptr;
    LcdText* m_bonus = nullptr;
    LcdText* m_wvwValue = nullptr;
    LcdBitmap* m_teamIcons[3] = {};  // blue, green, red
    LcdBitmap* m_ownMarker = nullptr;
    LcdText* m_scores[3] = {};  // blue, green, red
    LcdText* m_colorUnavailable = nullptr;
    LcdText* m_name = nullptr;
    LcdText* m_type = nullptr;
    LcdText* m_statLabels[4] = {};
    LcdText* m_statValues[4] = {};
    LcdText* m_monoWvw[4] = {};
    LcdText* m_monoUnavailable = nullptr;
    LcdText* m_monoStats[3] = {};
};

// Translates an image number to its slot. The result is null for a number outside the list and for
// an image not converted yet; Build lays out pages after all slots are filled.
const LcdImage* LgLcdApp::Bitmap(unsigned image) const {
    for (unsigned i = 0; i < BITMAPS; ++i)
        if (BITMAP_IMAGES[i] == image)
            return m_loaded[i] ? &m_images[i] : nullptr;
    return nullptr;
}

LcdBitmap* LgLcdApp::Image(unsigned image, int w, int h, int x, int y) {
    LcdBitmap* bitmap = AddBitmap(w, h);
    SetBitmap(bitmap, Bitmap(image), 1.0f);
    SetOrigin(bitmap, x, y);
    return bitmap;
}

LcdText* LgLcdApp::Text(int sizeClass, uint32_t alignment, int width, int lines, int weight, int x, int y,
                        const char* placeholder) {
    LcdText* text = AddText(LCD_KIND_STATIC_TEXT, sizeClass, alignment, width, lines, weight);
    SetOrigin(text, x, y);
    SetText(text, Wide(placeholder));
    return text;
}

// Runs again on each Update until it succeeds. Nothing is laid out while an image is lacking, so
// the pages are created once and complete.
bool LgLcdApp::Build() {
    bool missing = false;
    for (unsigned i = 0; i < BITMAPS; ++i) {
        if (m_loaded[i])
            continue;
        uint32_t bytes = 0, pitch = 0, dims[2] = {};
        const uint8_t* pixels = m_host->GetImage(BITMAP_IMAGES[i], &bytes, dims, &pitch);
        // A slot counts as loaded after the host delivered pixels and the conversion succeeded;
        // either failure leaves it for the next attempt.
        if (pixels && LcdImageFromPixels(pixels, static_cast<int>(dims[0]), static_cast<int>(dims[1]), 4,
                                         static_cast<int>(pitch), &m_images[i]))
            m_loaded[i] = true;
        else
            missing = true;
    }
    if (missing)
        return false;
    // Set before the waiting character is handled below, because OnCharacterAvailable would
    // otherwise just note the character as waiting again.
    m_built = true;
    BuildMono();
    BuildColor();
    SelectDevice(LCD_KIND_MONO);
    ShowPage(0);
    SelectDevice(LCD_KIND_COLOR);
    ShowPage(0);
    Push();
    if (m_chat)
        m_chat->Reset();
    m_characterPresent = false;
    SetAsForeground(true);
    // A character announced too early is replayed here, which moves both displays from page 0 to
    // world completion.
    if (m_characterWaiting) {
        m_characterWaiting = false;
        OnCharacterAvailable();
    }
    return true;
}

void LgLcdApp::BuildMono() {
    SelectDevice(LCD_KIND_MONO);
    // Without this output the monochrome control pointers stay null.
    if (!Output(LCD_KIND_MONO))
        return;
    ModifyControlsOnPage(0);
    Image(10, LCD_MONO_WIDTH, LCD_MONO_HEIGHT, 0, 0)->SetInverted(true);
    // World completion, then map completion, two pages each.
    for (int k : {1, 0}) {
        // k is the index into m_completion: 1 (world) gets pages 1 and 2, then 0 (map) gets pages
        // 3 and 4. HandleMonoButtons relies on these numbers.
        CompletionControls& c = m_completion[k];
        // AddNewPage returns the page count, so the index of the new page is one less: page 0
        // exists already, and the first call returns 2 for page 1.
        ModifyControlsOnPage(AddNewPage() - 1);
        c.monoHeaders[0] = Text(1, 0, 160, 1, 400, 0, 0, k ? "%World Completion%" : "%Map Name%: 20%");
        c.monoLines[0] = Text(1, 0, 160, 1, 400, 0, 11, "%Tasks%");
        c.monoLines[1] = Text(1, 0, 160, 1, 400, 0, 22, "%Waypoints%");
        c.monoLines[2] = Text(1, 0, 160, 1, 400, 0, 33, "%POI%");
        ModifyControlsOnPage(AddNewPage() - 1);
        c.monoHeaders[1] = Text(1, 0, 160, 1, 400, 0, 0, k ? "%World Completion%" : "%Map Name%");
        c.monoLines[3] = Text(1, LCD_TEXT_VCENTER, 160, 1, 400, 0, 11, "%Skill Points%");
        c.monoLines[4] = Text(1, 0, 160, 1, 400, 0, 22, "%Vistas%");
    }
    ModifyControlsOnPage(AddNewPage() - 1);  // 5: WvW
    m_monoWvw[0] = Text(1, 0, 160, 1, 400, 0, 0, "%Blue%");
    m_monoWvw[1] = Text(1, 0, 160, 1, 400, 0, 11, "%Red%");
    m_monoWvw[2] = Text(1, 0, 160, 1, 400, 0, 22, "%Green%");
    m_monoWvw[3] = Text(1, 0, 160, 1, 400, 0, 33, "%Next Point Tally%");
    ModifyControlsOnPage(AddNewPage() - 1);  // 6: WvW not available
    m_monoUnavailable = Text(1, 0, 245, 1, 400, 0, 0, "%World vs. World Not Available%");
    // The control covers the whole display so that the centring set next applies to the display
    // and not to the width passed at creation.
    m_monoUnavailable->SetSize(LCD_MONO_WIDTH, LCD_MONO_HEIGHT);
    m_monoUnavailable->SetAlignment(LCD_TEXT_CENTER | LCD_TEXT_VCENTER);
    ModifyControlsOnPage(AddNewPage() - 1);  // 7: character
    const unsigned icons[3] = {14, 11, 12};
    const char* lines[3] = {"%Attack Power%", "%CritChance%", "%Defense%"};
    const int iconY[3] = {0, 15, 30}, textY[3] = {4, 19, 33};
    for (int i = 0; i < 3; ++i) {
        Image(icons[i], 12, 12, 0, iconY[i])->SetInverted(true);
        m_monoStats[i] = Text(1, 0, 100, 1, 400, 17, textY[i], lines[i]);
    }
}

// Adds the next colour page and stores its controls in c. The row order must match
// COMPLETION_ROWS, since RefreshCompletion fills row i with value i of that table.
void LgLcdApp::BuildCompletionPage(CompletionControls* c, const char* header) {
    ModifyControlsOnPage(AddNewPage() - 1);
    Image(0, LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT, 0, 0);
    c->colorHeader = Text(1, 0, 320, 1, 400, 20, 17, header);
    Image(4, BAR_WIDTH, BAR_HEIGHT, 20, 40);
    // Lies exactly over the empty bar drawn before it; RefreshCompletion changes its logical width
    // to show progress.
    c->colorFill = Image(5, BAR_WIDTH, BAR_HEIGHT, 20, 40);
    const unsigned icons[5] = {6, 9, 3, 7, 8};
    const char* labels[5] = {"%Tasks%", "%WayPoints%", "%Points of Interest%", "%Skill Points%", "%Vistas%"};
    for (int i = 0; i < 5; ++i) {
        // Rows are 32 apart: the last icon, i = 4, starts at 70 + 128 = 198 and ends at 230,
        // inside the height of 240.
        Image(icons[i], 32, 32, 20, 70 + 32 * i);
        c->colorLabels[i] = Text(1, LCD_TEXT_VCENTER, 140, 2, 400, 60, 76 + 32 * i, labels[i]);
        c->colorValues[i] = Text(1, LCD_TEXT_RIGHT | LCD_TEXT_VCENTER, 140, 1, 400, 220, 76 + 32 * i, "%VALUE%");
        c->colorValues[i]->SetSize(80, 50);
    }
}

void LgLcdApp::BuildColor() {
    SelectDevice(LCD_KIND_COLOR);
    if (!Output(LCD_KIND_COLOR))
        return;
    ModifyControlsOnPage(0);
    Image(2, LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT, 0, 0);
    // 1: chat.
    ModifyControlsOnPage(AddNewPage() - 1);
    Image(1, LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT, 0, 0);
    LcdFont chatFont;
    chatFont.face = u"Arial";
    chatFont.points = 10;
    auto chat = std::make_unique<LcdTextList>(32, chatFont, LCD_WHITE);
    chat->SetSize(LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT);
    // The page takes ownership, so m_chat is valid as long as that page keeps the control.
    m_chat = static_cast<LcdTextList*>(TargetPage()->Add(std::move(chat)));
    // 2: world completion; 3: map completion.
    BuildCompletionPage(&m_completion[1], "%VALUE%");
    // The call order fixes the page numbers: world completion becomes page 2 and map completion
    // page 3, as RefreshColorPage expects.
    BuildCompletionPage(&m_completion[0], "%MAP_NAME%");
    // 4: WvW.
    ModifyControlsOnPage(AddNewPage() - 1);
    Image(1, LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT, 0, 0);
    m_timer = Text(1, 0, 320, 1, 400, 20, 17, "%Time until next rally point: 00:00%");
    Image(4, BAR_WIDTH, BAR_HEIGHT, 20, 76);
    m_wvwFill = Image(5, BAR_WIDTH, BAR_HEIGHT, 20, 76);
    m_wvwFill->SetLogicalSize(100, BAR_HEIGHT);
    m_bonus = Text(1, 0, 320, 1, 400, 20, 54, "%Next Bonus: +X% Gatherer%");
    m_wvwValue = Text(1, LCD_TEXT_RIGHT, 100, 1, 400, 200, 95, "%VALUE%");
    LcdFont font11 = m_wvwValue->Font();
    font11.points = 11;
    m_wvwValue->SetFont(font11);
    m_wvwValue->SetSize(100, 80);
    // The icons are stored by team index (blue 0, green 1, red 2) but stand on screen as green,
    // red, blue from top to bottom.
    m_teamIcons[1] = Image(20, 32, 32, 20, 120);
    m_teamIcons[2] = Image(21, 32, 32, 20, 160);
    m_teamIcons[0] = Image(19, 32, 32, 20, 200);
    // Starts at 0, 0 and is placed beside an icon by RefreshWvw once the own team is known.
    m_ownMarker = Image(22, 32, 32, 0, 0);
    m_ownMarker->SetAlpha(true);
    const char* scores[3] = {"%Green Score%", "%Red Score%", "%Blue Score%"};
    // Maps the screen row to the team index: row 0 is team 1 at y 126, row 1 team 2 at 166, row 2
    // team 0 at 206, each beside its icon.
    const int order[3] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        m_scores[order[i]] = Text(1, 0, 245, 1, 400, 63, 126 + 40 * i, scores[i]);
        m_scores[order[i]]->SetFont(font11);
    }
    // 5: WvW not available.
    ModifyControlsOnPage(AddNewPage() - 1);
    Image(1, LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT, 0, 0);
    m_colorUnavailable = Text(1, LCD_TEXT_CENTER, 245, 1, 700, 0, 0, "");
    m_colorUnavailable->SetSize(LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT);
    LcdFont font16 = m_colorUnavailable->Font();
    font16.points = 16;
    m_colorUnavailable->SetFont(font16);
    m_colorUnavailable->SetWordWrap(true);
    // Filled now because RefreshColorPage has no case for page 5; later changes of the text arrive
    // through RefreshWvw.
    SetText(m_colorUnavailable, Str(m_host->GetWvwUnavailableText()));
    // 6: character.
    ModifyControlsOnPage(AddNewPage() - 1);
    Image(1, LCD_COLOR_WIDTH, LCD_COLOR_HEIGHT, 0, 0);
    m_name = Text(2, 0, 240, 1, 400, 40, 30, "%Character Name%");
    m_type = Text(1, 0, 140, 1, 400, 40, 60, "%Character Type%");
    const unsigned icons[4] = {18, 15, 16, 17};
    const char* labels[4] = {"%Power%", "%CritChance%", "%Defense%", "%Health%"};
    for (int i = 0; i < 4; ++i) {
        Image(icons[i], 32, 32, 25, 100 + 32 * i);
        m_statLabels[i] = Text(1, 0, 140, 1, 400, 65, 106 + 32 * i, labels[i]);
        m_statValues[i] =
            Text(1, LCD_TEXT_RIGHT | LCD_TEXT_VCENTER, i ? 140 : 60, 1, 400, 220, 106 + 32 * i, "%N%");
        m_statValues[i]->SetSize(60, 60);
    }
}

void LgLcdApp::ShowMono(int page) {
    SelectDevice(LCD_KIND_MONO);
    ShowPage(page);
}

void LgLcdApp::ShowColor(int page) {
    SelectDevice(LCD_KIND_COLOR);
    ShowPage(page);
}

// Writes the values of one completion kind to both displays, whichever page is shown. Callers push
// the result themselves.
void LgLcdApp::RefreshCompletion(uint32_t kind) {
    if (!m_built)
        return;
    CompletionControls& c = m_completion[kind];
    const float fraction = m_host->GetCompletionFraction(kind);
    const std::u16string name = Str(m_host->GetCompletionName(kind));
    // Without a name the old headers stay as they are, while rows and bar are still updated.
    if (!name.empty()) {
        // The percentage is cut and not rounded, so 0.999 shows 99% and a full 100% needs a
        // fraction of at least 1.
        const std::u16string header = name + u": " + Num(static_cast<int>(fraction * 100.0f)) + u"%";
        SetText(c.colorHeader, header);
        SetText(c.monoHeaders[0], header);
        SetText(c.monoHeaders[1], header);
    }
    for (int i = 0; i < 5; ++i) {
        const uint32_t value = COMPLETION_ROWS[i];
        const std::u16string label = Str(m_host->GetValueName(value));
        const uint32_t done = m_host->GetCompletionDone(kind, value);
        const uint32_t total = m_host->GetCompletionTotal(kind, value);
        // Stays empty when the host has no name for the value, which blanks the monochrome row.
        // With a name, 3 of 12 reads "name: 3/12", and a total of 0 reads "name: -".
        std::u16string line;
        if (!label.empty())
            line = total ? label + u": " + Num(done) + u"/" + Num(total) : label + u": -";
        SetText(c.monoLines[i], line);
        SetText(c.colorLabels[i], label);
        SetText(c.colorValues[i], total ? Num(done) + u"/" + Num(total) : u"-");
    }
    c.colorFill->SetLogicalSize(static_cast<int>(BAR_WIDTH * fraction), BAR_HEIGHT);
}

void LgLcdApp::RefreshCharacter() {
    if (!m_built)
        return;
    SetText(m_name, Str(m_host->GetCharacterName()));
    SetText(m_type, Str(m_host->GetCharacterTypeText()));
    for (int i = 0; i < 4; ++i) {
        const uint32_t stat = CHARACTER_ROWS[i];
        const std::u16string name = Str(m_host->GetStatName(stat));
        const uint32_t value = m_host->GetStatValue(stat);
        SetText(m_statValues[i], Num(value));
        SetText(m_statLabels[i], name);
        // The monochrome page has three rows, so i = 3 would run past m_monoStats.
        if (i < 3)
            SetText(m_monoStats[i], name + u": " + Num(value));
    }
}

void LgLcdApp::RefreshWvw() {
    if (!m_built)
        return;
    // Outside WvW just the two notice texts are renewed; the scores and the bar keep their last
    // values.
    if (!m_host->IsInWvw()) {
        SetText(m_colorUnavailable, Str(m_host->GetWvwUnavailableText()));
        SetText(m_monoUnavailable, Str(m_host->GetWvwUnavailableText()));
        return;
    }
    const std::u16string bonus = Str(m_host->GetWvwBonusText());
    std::u16string scores[3];
    for (unsigned team = 0; team < WVW_TEAMS; ++team)
        scores[team] = Str(m_host->GetTeamScoreText(team));
    const std::u16string timer = Str(m_host->GetWvwTimerText());
    const uint32_t progress = m_host->GetWvwProgress();
    const uint32_t progressMax = m_host->GetWvwProgressMax();
    const uint32_t own = m_host->GetOwnWvwTeam();
    // The division is done in double because an integer one would give 0 until the goal is
    // reached: 150 of 300 gives 280 * 0.5 = 140. A maximum of 0 gives width 0 instead of a
    // division by zero.
    const int width = progressMax ? static_cast<int>(BAR_WIDTH * (static_cast<double>(progress) / progressMax)) : 0;
    m_wvwFill->SetLogicalSize(width, BAR_HEIGHT);
    for (int team = 0; team < 3; ++team)
        SetText(m_scores[team], scores[team]);
    SetText(m_timer, timer);
    SetText(m_bonus, bonus);
    SetText(m_wvwValue, progressMax ? Num(progress) + u"/" + Num(progressMax) : u"-");
    // An own team outside 0 to 2 leaves the marker where it is, as m_teamIcons has no entry for
    // it.
    if (own < 3) {
        m_ownMarker->SetOrigin(m_teamIcons[own]->OriginX(), m_teamIcons[own]->OriginY());
        // Shifts the marker from the icon's origin. For red, with its icon at 20, 160, it ends at
        // 19, 157; the other teams are shifted by 1 in both directions.
        m_ownMarker->MoveOrigin(-1, own == 2 ? -3 : -1);
    }
    SetText(m_monoWvw[0], scores[0]);
    // The monochrome rows run blue, red, green, so team indices 2 and 1 change places here.
    SetText(m_monoWvw[1], scores[2]);
    SetText(m_monoWvw[2], scores[1]);
    SetText(m_monoWvw[3], timer);
}

void LgLcdApp::RefreshChat() {
    if (!m_chat)
        return;
    // The host hands over every line it keeps, in key order.
    m_chat->Clear();
    unsigned count = 0;
    const DvChatLine* lines = m_host->GetChatLines(&count);
    // The list was emptied above and is refilled from the first line, so lines the host has
    // dropped vanish. Empty lines are skipped.
    for (unsigned i = 0; i < count; ++i)
        if (!lines[i].text.empty())
            m_chat->AddLine(lines[i].text);
}

// Renews a page the user has just turned to. Pages without a case, such as chat on page 1, get
// their contents elsewhere.
void LgLcdApp::RefreshColorPage(int page) {
    switch (page) {
    case 2:
        RefreshCompletion(DV_COMPLETION_WORLD);
        break;
    case 3:
        RefreshCompletion(DV_COMPLETION_MAP);
        break;
    case 4:
        RefreshWvw();
        break;
    case 6:
        RefreshCharacter();
        break;
    default:
        break;
    }
}

bool LgLcdApp::HandleMonoButtons() {
    SelectDevice(LCD_KIND_MONO);
    // Read before any page change, because the first two buttons use it to switch between the two
    // halves of a completion view: world goes 1, 2, 1, and map goes 3, 4, 3.
    const int shown = GetShownPage();
    if (ButtonTriggered(0)) {
        RefreshCompletion(DV_COMPLETION_WORLD);
        ShowMono(shown == 1 ? 2 : 1);
    } else if (ButtonTriggered(1)) {
        RefreshCompletion(DV_COMPLETION_MAP);
        ShowMono(shown == 3 ? 4 : 3);
    } else if (ButtonTriggered(2)) {
        RefreshWvw();
        // The page is chosen at the press: 5 with scores inside WvW, 6 with the notice outside.
        ShowMono(m_host->IsInWvw() ? 5 : 6);
    } else if (ButtonTriggered(3)) {
        RefreshCharacter();
        ShowMono(7);
    } else {
        return false;
    }
    return true;
}

// Returns true when a button was used, even if the page stays the same. The page buttons are
// tested first, so one press has one effect.
bool LgLcdApp::HandleColorButtons() {
    SelectDevice(LCD_KIND_COLOR);
    const int shown = GetShownPage();
    const int wvwPage = m_host->IsInWvw() ? 4 : 5;
    int next = -1;
    if (ButtonTriggered(5)) {  // right
        // Next page by shown page; -1 means stay and -2 means the WvW page that fits now. The ring
        // is 1, 2, 3, then 4 or 5, then 6 and back to 1.
        static const int RIGHT[7] = {-1, 2, 3, -2, 6, 6, 1};
        next = shown >= 0 && shown < 7 ? RIGHT[shown] : -1;
        if (next == -2)
            next = wvwPage;
    } else if (ButtonTriggered(4)) {  // left
        // The same ring backwards: page 1 leads to 6, page 6 to the WvW page, and both WvW pages
        // lead to 3.
        static const int LEFT[7] = {-1, 6, 1, 2, 3, 3, -2};
        next = shown >= 0 && shown < 7 ? LEFT[shown] : -1;
        if (next == -2)
            next = wvwPage;
    } else if (ButtonTriggered(7)) {  // down
        if (m_chat)
            m_chat->ScrollDown(SCROLL_STEP);
        return true;
    } else if (shown == 1 && m_chat && ButtonTriggered(6)) {
        m_chat->ScrollUp(SCROLL_STEP);
        return true;
    } else if (shown == 1 && m_chat && ButtonTriggered(8)) {
        m_chat->ScrollToEnd();
        return true;
    } else if (shown == 1 && m_chat && ButtonTriggered(10)) {
        m_chat->ScrollToStart();
        return true;
    } else if (shown == 1 && m_chat && ButtonTriggered(9)) {
        m_chat->Reset();
        return true;
    } else {
        return false;
    }
    if (next < 0)
        return true;  // page 0 has no neighbours
    ShowColor(next);
    RefreshColorPage(next);
    return true;
}

void LgLcdApp::Update(uint32_t mask) {
    // A failed build ends the update here, and the next update tries again.
    if (!m_built && !Build())
        return;
    if (!m_characterPresent)
        return;
    // Has to come before both handlers, which test the button states read here.
    ReadSoftButtons();
    bool handled = HandleMonoButtons();
    // The call stands on the left of the || so that the colour buttons are handled even when a
    // monochrome button was pressed.
    handled = HandleColorButtons() || handled;
    const bool inWvw = m_host->IsInWvw();
    if (inWvw != m_lastWvw) {
        m_lastWvw = inWvw;
        mask |= DV_INVALIDATE_WVW;
    }
    if (mask & DV_INVALIDATE_CHAT)
        RefreshChat();
    if (mask & DV_INVALIDATE_COMPLETION) {
        RefreshCompletion(DV_COMPLETION_MAP);
        RefreshCompletion(DV_COMPLETION_WORLD);
    }
    if (mask & DV_INVALIDATE_STATS)
        RefreshCharacter();
    if (mask & DV_INVALIDATE_WVW)
        RefreshWvw();
    // Skips the push when neither a button nor a changed value gave a reason for it.
    if (handled || mask)
        Push();
}

// Opens world completion on both displays, page 1 on monochrome and page 2 on colour. Before the
// build it just remembers the character, and Build calls it again.
void LgLcdApp::OnCharacterAvailable() {
    if (!m_built) {
        m_characterWaiting = true;
        return;
    }
    RefreshCompletion(DV_COMPLETION_WORLD);
    ShowMono(1);
    ShowColor(2);
    Push();
    m_characterPresent = true;
}

void LgLcdApp::OnCharacterLost() {
    // Cleared even before the build, so that a character who has already left is not shown once
    // the pages exist.
    m_characterWaiting = false;
    if (!m_built)
        return;
    ShowMono(0);
    ShowColor(0);
    Push();
    if (m_chat)
        m_chat->Reset();
    m_characterPresent = false;
}

LgDevice::LgDevice(IDvHost* host) : m_host(host) {
    ASSERT(host);
    m_app = std::make_unique<LgLcdApp>(host);
    // A failed start drops the app; the methods below test for that and then do nothing.
    if (!m_app->Initialize(u"Vorlane 2", LCD_KINDS_BOTH, false, false, {}, nullptr))
        m_app.reset();
}

// Defined here and not in the header, because unique_ptr needs the complete LgLcdApp to delete it.
LgDevice::~LgDevice() = default;

void LgDevice::Update(uint32_t) {
    if (m_app)
        m_app->Update(m_pending);
    // Cleared even without an app, so each bit is delivered at most once. Bits set by Invalidate
    // from now on wait for the next update.
    m_pending = 0;
}

void LgDevice::OnCharacterAvailable() {
    if (m_app)
        m_app->OnCharacterAvailable();
}

void LgDevice::OnCharacterLost() {
    if (m_app)
        m_app->OnCharacterLost();
}

// Gives -1 for a missing device, a missing app and a display kind without output alike.
int LgDeviceShownPage(LgDevice* device, int kind) {
    if (!device || !device->App() || !device->App()->Output(kind))
        return -1;
    return device->App()->Output(kind)->ShownPage();
}

bool LgDeviceIsBuilt(LgDevice* device) { return device && device->App() && device->App()->IsBuilt(); }

LcdTextList* LgDeviceChatList(LgDevice* device) { return device && device->App() ? device->App()->ChatList() : nullptr; }

}  // namespace Device
