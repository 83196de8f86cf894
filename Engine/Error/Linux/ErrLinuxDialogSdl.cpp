// The crash dialog on the screen: an SDL window drawn by the program itself
// (its own font, plain rectangles), fed with clicks, keys and a 50 ms timer.
// SDL is reached through the entries loaded at run time (ErrLinuxSdl.h).

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Error/Linux/ErrLinuxDialog.h"
#include "Engine/Error/Linux/ErrLinuxInt.h"
#include "Engine/Error/Linux/ErrLinuxSdl.h"

namespace {

// Set once SDL's video is open.
const CrashSdl* s_sdl;

// Pixels per dialog unit, and the font's cell.
constexpr int UNIT_X = 2;
constexpr int UNIT_Y = 2;
constexpr int CELL_WIDTH = CRASH_FONT_WIDTH + 1;
constexpr int CELL_HEIGHT = CRASH_FONT_HEIGHT + 3;
constexpr int PADDING = 4;

struct Color {
    uint8_t r, g, b;
};
constexpr Color FACE = {240, 240, 240};
constexpr Color TEXT = {0, 0, 0};
constexpr Color GREYED = {160, 160, 160};
constexpr Color BUTTON = {225, 225, 225};
constexpr Color FRAME = {173, 173, 173};
constexpr Color ACCENT = {0, 120, 215};
constexpr Color FIELD = {255, 255, 255};
constexpr Color FIELD_OFF = {244, 244, 244};

SDL_Rect Pixels(const CrashDialogItem& item) {
    return SDL_Rect{item.x * UNIT_X, item.y * UNIT_Y, item.width * UNIT_X, item.height * UNIT_Y};
}

// The text as shown: '&' marks an access key and is not drawn ("&&" is one '&').
void Displayed(const char* text, TString<char>* out) {
    out->Clear();
    for (const char* p = text; *p; ++p) {
        if (*p == '&' && p[1] != '&')
            continue;
        if (*p == '&')
            ++p;
        out->AppendChar(*p);
    }
}

class CPainter {
public:
    explicit CPainter(SDL_Renderer* renderer) : m_renderer(renderer) {}

    void Fill(const SDL_Rect& rect, Color color) {
        s_sdl->SetRenderDrawColor(m_renderer, color.r, color.g, color.b, 255);
        s_sdl->RenderFillRect(m_renderer, &rect);
    }
    void Frame(const SDL_Rect& rect, Color color) {
        s_sdl->SetRenderDrawColor(m_renderer, color.r, color.g, color.b, 255);
        s_sdl->RenderDrawRect(m_renderer, &rect);
    }
    void Glyph(int x, int y, char ch, Color color) {
        const uint8_t* rows = CrashFontGlyph(ch);
        SDL_Point points[CRASH_FONT_WIDTH * CRASH_FONT_HEIGHT];
        int count = 0;
        for (int row = 0; row < static_cast<int>(CRASH_FONT_HEIGHT); ++row) {
            for (int column = 0; column < static_cast<int>(CRASH_FONT_WIDTH); ++column) {
                if (rows[row] & (0x10 >> column))
                    points[count++] = SDL_Point{x + column, y + row};
            }
        }
        s_sdl->SetRenderDrawColor(m_renderer, color.r, color.g, color.b, 255);
        s_sdl->RenderDrawPoints(m_renderer, points, count);
    }
    void Line(int x, int y, const char* text, unsigned count, Color color) {
        for (unsigned i = 0; i < count && text[i]; ++i) {
            // Bytes of other characters draw as one '?' per character.
            const unsigned char ch = static_cast<unsigned char>(text[i]);
            if ((ch & 0xC0) == 0x80)
                continue;
            Glyph(x, y, ch < 0x80 ? static_cast<char>(ch) : '?', color);
            x += CELL_WIDTH;
        }
    }

private:
    SDL_Renderer* m_renderer;
};

// Word-wrapped lines of a text for a width in characters: the start and the
// length of each.
struct WrappedLine {
    unsigned start;
    unsigned length;
};

void Wrap(const char* text, unsigned columns, TArray<WrappedLine>* lines) {
    lines->SetCount(0);
    if (!columns)
        columns = 1;
    const unsigned length = StrLen(text);
    unsigned lineStart = 0;
    while (lineStart <= length) {
        unsigned end = lineStart;
        unsigned lastBreak = 0;
        unsigned shown = 0;
        while (end < length && text[end] != '\n' && text[end] != '\r' && shown < columns) {
            if (text[end] == ' ')
                lastBreak = end;
            if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80)
                ++shown;
            ++end;
        }
        unsigned next = end;
        if (end < length && text[end] != '\n' && text[end] != '\r' && lastBreak > lineStart) {
            end = lastBreak;
            next = lastBreak + 1;
        } else if (end < length && (text[end] == '\r' || text[end] == '\n')) {
            next = end + (text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        }
        lines->Add(WrappedLine{lineStart, end - lineStart});
        if (end >= length && next >= length)
            break;
        lineStart = next;
    }
}

void PaintText(CPainter& painter, const SDL_Rect& area, const char* text, Color color, bool tail, int* scroll) {
    TString<char> shown;
    Displayed(text, &shown);
    TArray<WrappedLine> lines;
    Wrap(shown.Str(), static_cast<unsigned>(area.w / CELL_WIDTH), &lines);
    const int fit = area.h / CELL_HEIGHT;
    int first = 0;
    if (tail && static_cast<int>(lines.Count()) > fit)
        first = static_cast<int>(lines.Count()) - fit;
    if (scroll) {
        const int most = static_cast<int>(lines.Count()) > fit ? static_cast<int>(lines.Count()) - fit : 0;
        if (*scroll > most)
            *scroll = most;
        first = *scroll;
    }
    for (int i = 0; i < fit && first + i < static_cast<int>(lines.Count()); ++i) {
        const WrappedLine& line = lines[static_cast<unsigned>(first + i)];
        painter.Line(area.x, area.y + i * CELL_HEIGHT + 1, shown.Str() + line.start, line.length, color);
    }
}

void PaintCentred(CPainter& painter, const SDL_Rect& rect, const char* text, Color color) {
    TString<char> shown;
    Displayed(text, &shown);
    const int width = static_cast<int>(StrUtf8CharCount(shown.Str(), shown.Length())) * CELL_WIDTH;
    painter.Line(rect.x + (rect.w - width) / 2, rect.y + (rect.h - static_cast<int>(CRASH_FONT_HEIGHT)) / 2,
                 shown.Str(), shown.Length(), color);
}


// Opens SDL's video. False, with SDL closed again, when there is no display:
// no SDL, no video driver, or one of the drivers that draw where nobody sees
// (offscreen, dummy), which SDL falls back to without a display.
bool OpenVideo() {
    s_sdl = CrashSdlLoad();
    if (!s_sdl || s_sdl->Init(SDL_INIT_VIDEO) != 0)
        return false;
    const char* driver = s_sdl->GetCurrentVideoDriver();
    if (driver && StrCmp(driver, "offscreen") != 0 && StrCmp(driver, "dummy") != 0)
        return true;
    s_sdl->Quit();
    return false;
}

// A message box of the program's own, with its text and an OK button; it
// needs no fonts of the system. Ends on OK, Enter, Escape or the close box.
bool RunMessageBox(const char* caption, const char* text) {
    constexpr int WIDTH = 360 * UNIT_X;
    constexpr int BUTTON_WIDTH = 50 * UNIT_X;
    constexpr int BUTTON_HEIGHT = 14 * UNIT_Y;
    const SDL_Rect textArea = {4 * PADDING, 4 * PADDING, WIDTH - 8 * PADDING, 0};
    TArray<WrappedLine> lines;
    TString<char> shown;
    Displayed(text, &shown);
    Wrap(shown.Str(), static_cast<unsigned>(textArea.w / CELL_WIDTH), &lines);
    const int textHeight = static_cast<int>(lines.Count()) * CELL_HEIGHT;
    const int height = textArea.y + textHeight + 4 * PADDING + BUTTON_HEIGHT + 4 * PADDING;
    const SDL_Rect button = {(WIDTH - BUTTON_WIDTH) / 2, height - 4 * PADDING - BUTTON_HEIGHT, BUTTON_WIDTH,
                             BUTTON_HEIGHT};

    SDL_Window* window = s_sdl->CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, height,
                                          SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window)
        return false;
    SDL_Renderer* renderer = s_sdl->CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        s_sdl->DestroyWindow(window);
        return false;
    }
    s_sdl->RaiseWindow(window);
    const uint32_t id = s_sdl->GetWindowID(window);
    bool done = false;
    while (!done) {
        SDL_Event event;
        while (!done && s_sdl->WaitEventTimeout(&event, static_cast<int>(CRASH_DIALOG_TIMER_MS))) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.windowID == id &&
                 event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                done = true;
            } else if (event.type == SDL_KEYDOWN &&
                       (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER ||
                        event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_SPACE)) {
                done = true;
            } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.windowID == id) {
                const SDL_Point point = {event.button.x, event.button.y};
                done = SDL_PointInRect(&point, &button);
            }
            if (!s_sdl->PollEvent(nullptr))
                break;
        }
        CPainter painter(renderer);
        painter.Fill(SDL_Rect{0, 0, WIDTH, height}, FACE);
        for (unsigned i = 0; i < lines.Count(); ++i)
            painter.Line(textArea.x, textArea.y + static_cast<int>(i) * CELL_HEIGHT, shown.Str() + lines[i].start,
                         lines[i].length, TEXT);
        painter.Fill(button, BUTTON);
        painter.Frame(button, ACCENT);
        PaintCentred(painter, button, "OK", TEXT);
        s_sdl->RenderPresent(renderer);
    }
    s_sdl->DestroyRenderer(renderer);
    s_sdl->DestroyWindow(window);
    return true;
}

class CDialogWindow {
public:
    CDialogWindow(CCrashDialog* dialog, SDL_Window* window, SDL_Renderer* renderer)
        : m_dialog(dialog), m_window(window), m_renderer(renderer) {}

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                m_dialog->Close();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    m_dialog->Close();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT)
                    Click(event.button.x, event.button.y);
                break;
            case SDL_MOUSEWHEEL:
                Scroll(-event.wheel.y * 3);
                break;
            case SDL_TEXTINPUT:
                m_dialog->TypeNotes(event.text.text);
                break;
            case SDL_KEYDOWN:
                Key(event.key.keysym.sym);
                break;
            default:
                break;
        }
    }

    void Paint() {
        CPainter painter(m_renderer);
        int width = 0;
        int height = 0;
        s_sdl->GetWindowSize(m_window, &width, &height);
        painter.Fill(SDL_Rect{0, 0, width, height}, FACE);
        for (unsigned i = 0; i < CRASH_DIALOG_ITEMS; ++i) {
            const CrashDialogItem& item = m_dialog->Item(i);
            if (item.visible)
                PaintItem(painter, item);
        }
        s_sdl->RenderPresent(m_renderer);
    }

    void FollowSize() {
        if (m_dialog->GetHeight() == m_shownHeight)
            return;
        int x = 0;
        int y = 0;
        s_sdl->GetWindowPosition(m_window, &x, &y);
        const int rise = (m_dialog->GetRise() - m_shownRise) * UNIT_Y;
        s_sdl->SetWindowSize(m_window, CRASH_DIALOG_WIDTH * UNIT_X, m_dialog->GetHeight() * UNIT_Y);
        s_sdl->SetWindowPosition(m_window, x, y - rise > 0 ? y - rise : 0);
        m_shownHeight = m_dialog->GetHeight();
        m_shownRise = m_dialog->GetRise();
    }

private:
    void Click(int x, int y) {
        const SDL_Point point = {x, y};
        for (unsigned i = 0; i < CRASH_DIALOG_ITEMS; ++i) {
            const CrashDialogItem& item = m_dialog->Item(i);
            const SDL_Rect rect = Pixels(item);
            if (!item.visible || !item.enabled || !SDL_PointInRect(&point, &rect))
                continue;
            if (item.kind == CrashItemKind::Button || item.kind == CrashItemKind::DefaultButton ||
                item.kind == CrashItemKind::CheckBox)
                m_dialog->Click(item.id, CrashNowMs());
            return;
        }
    }

    void Key(SDL_Keycode key) {
        switch (key) {
            case SDLK_BACKSPACE:
                m_dialog->EraseNotesChar();
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                m_dialog->TypeNotes("\r\n");
                break;
            case SDLK_ESCAPE:
                m_dialog->Close();
                break;
            case SDLK_PAGEDOWN:
                Scroll(10);
                break;
            case SDLK_PAGEUP:
                Scroll(-10);
                break;
            default:
                break;
        }
    }

    void Scroll(int lines) {
        m_scroll += lines;
        if (m_scroll < 0)
            m_scroll = 0;
    }

    void PaintItem(CPainter& painter, const CrashDialogItem& item) {
        const SDL_Rect rect = Pixels(item);
        const Color ink = item.enabled ? TEXT : GREYED;
        switch (item.kind) {
            case CrashItemKind::Static:
                PaintText(painter, rect, item.text.Str(), ink, false, nullptr);
                break;
            case CrashItemKind::Button:
            case CrashItemKind::DefaultButton:
                painter.Fill(rect, BUTTON);
                painter.Frame(rect, item.kind == CrashItemKind::DefaultButton && item.enabled ? ACCENT : FRAME);
                PaintCentred(painter, rect, item.text.Str(), ink);
                break;
            case CrashItemKind::CheckBox: {
                const SDL_Rect box = {rect.x, rect.y + (rect.h - 10) / 2, 10, 10};
                painter.Fill(box, item.enabled ? FIELD : FIELD_OFF);
                painter.Frame(box, FRAME);
                if (item.checked)
                    painter.Fill(SDL_Rect{box.x + 3, box.y + 3, 4, 4}, ink);
                PaintText(painter, SDL_Rect{rect.x + 16, rect.y + (rect.h - CELL_HEIGHT) / 2, rect.w - 16, CELL_HEIGHT},
                          item.text.Str(), ink, false, nullptr);
                break;
            }
            case CrashItemKind::Edit:
            case CrashItemKind::ReadOnlyEdit: {
                const bool readOnly = item.kind == CrashItemKind::ReadOnlyEdit;
                painter.Fill(rect, item.enabled && !readOnly ? FIELD : FIELD_OFF);
                painter.Frame(rect, item.enabled && !readOnly ? ACCENT : FRAME);
                const SDL_Rect inner = {rect.x + PADDING, rect.y + PADDING / 2, rect.w - 2 * PADDING,
                                        rect.h - PADDING};
                // The notes show their end, where the player types; the
                // details scroll with the wheel.
                PaintText(painter, inner, item.text.Str(), ink, !readOnly, readOnly ? &m_scroll : nullptr);
                break;
            }
        }
    }

    CCrashDialog* m_dialog;
    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    int m_scroll = 0;
    int m_shownHeight = CRASH_DIALOG_HEIGHT;
    int m_shownRise = 0;
};

}  // namespace

bool CrashDialogRunSdl(CCrashDialog* dialog) {
    if (!OpenVideo())
        return false;
    SDL_Window* window =
        s_sdl->CreateWindow(dialog->GetTitle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            CRASH_DIALOG_WIDTH * UNIT_X, CRASH_DIALOG_HEIGHT * UNIT_Y, SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) {
        s_sdl->Quit();
        return false;
    }
    SDL_Renderer* renderer = s_sdl->CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        s_sdl->DestroyWindow(window);
        s_sdl->Quit();
        return false;
    }
    s_sdl->ShowCursor(SDL_ENABLE);
    s_sdl->RaiseWindow(window);
    s_sdl->StartTextInput();

    CDialogWindow view(dialog, window, renderer);
    TString<char> message;
    while (!dialog->HasEnded()) {
        SDL_Event event;
        if (s_sdl->WaitEventTimeout(&event, static_cast<int>(CRASH_DIALOG_TIMER_MS))) {
            view.Handle(event);
            while (s_sdl->PollEvent(&event))
                view.Handle(event);
        }
        dialog->Tick(CrashNowMs());
        view.FollowSize();
        view.Paint();
        while (dialog->TakeMessage(&message))
            RunMessageBox(dialog->GetTitle(), message.Str());
    }
    s_sdl->StopTextInput();
    s_sdl->DestroyRenderer(renderer);
    s_sdl->DestroyWindow(window);
    s_sdl->Quit();
    return true;
}

bool CrashMessageBoxSdl(const char* caption, const char* text) {
    if (!OpenVideo())
        return false;
    const bool shown = RunMessageBox(caption, text);
    s_sdl->Quit();
    return shown;
}
