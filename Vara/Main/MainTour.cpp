// The tour's script and its player.

#include "Vara/Main/MainTour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputEvtOs.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainFrames.h"
#include "Vara/Main/MainGameplay.h"
#include "Vara/Main/MainPick.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Main/MainView.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiRoot.h"
#include "Vara/Ui/Widgets/Chat/ChatLog.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/Compass/CpItems.h"
#include "Vara/Ui/Widgets/Contacts/CntList.h"
#include "Vara/View/ViewContext.h"

namespace {

// ---- The script ----

constexpr unsigned TOUR_FILE_MOST_BYTES = 1u << 20;
constexpr unsigned TOUR_LINE_CHARS = 512;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One line's words: words are split by spaces; a quoted word keeps its
// spaces ("\"" and "\\" inside it stand for the characters).
struct Words {
    static constexpr unsigned MOST = 8;
    char word[MOST][TOUR_LINE_CHARS];
    unsigned count = 0;
    bool quoted[MOST] = {};
};

bool SplitWords(const char* line, Words* out, const char** error) {
    out->count = 0;
    const char* p = line;
    for (;;) {
        while (IsSpace(*p))
            ++p;
        if (!*p || *p == '#')
            return true;
        if (out->count == Words::MOST) {
            *error = "too many words";
            return false;
        }
        char* word = out->word[out->count];
        unsigned length = 0;
        out->quoted[out->count] = *p == '"';
        if (*p == '"') {
            ++p;
            while (*p && *p != '"') {
                if (*p == '\\' && (p[1] == '"' || p[1] == '\\'))
                    ++p;
                if (length + 1 < TOUR_LINE_CHARS)
                    word[length++] = *p;
                ++p;
            }
            if (*p != '"') {
                *error = "a quote is not closed";
                return false;
            }
            ++p;
        } else {
            while (*p && !IsSpace(*p) && *p != '#') {
                if (length + 1 < TOUR_LINE_CHARS)
                    word[length++] = *p;
                ++p;
            }
        }
        word[length] = 0;
        ++out->count;
    }
}

bool Number(const char* word, int32_t low, int32_t high, int32_t* out) {
    if (!*word)
        return false;
    char* end = nullptr;
    const long value = std::strtol(word, &end, 10);
    if (*end || value < low || value > high)
        return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// A number from -1 to 1, in thousandths.
bool Unit(const char* word, int32_t* out) {
    if (!*word)
        return false;
    char* end = nullptr;
    const float value = std::strtof(word, &end);
    if (*end || !(value >= -1.0f && value <= 1.0f))
        return false;
    *out = static_cast<int32_t>(std::lround(value * 1000.0f));
    return true;
}

bool CopyText(const char* word, MainTourStep* step) {
    if (StrLen(word) >= MAIN_TOUR_TEXT_CHARS)
        return false;
    StrCopy(step->text, word, MAIN_TOUR_TEXT_CHARS);
    return true;
}

// "6" or "11/0": child codes from the scene down; "/4/1": from the root.
bool FramePath(const char* word, MainTourStep* step) {
    step->pathLength = 0;
    step->pathFromRoot = *word == '/';
    const char* p = step->pathFromRoot ? word + 1 : word;
    while (*p) {
        if (step->pathLength == MAIN_TOUR_PATH_DEPTH)
            return false;
        char* end = nullptr;
        const unsigned long code = std::strtoul(p, &end, 10);
        if (end == p || code > 0xFFFFFFFFu || (*end && *end != '/'))
            return false;
        step->path[step->pathLength++] = static_cast<uint32_t>(code);
        p = *end ? end + 1 : end;
        if (*end && !*p)
            return false;
    }
    return step->pathLength > 0;
}

// A word that ends in '%': the number before it in out.
bool Percent(const char* word, char* out) {
    const unsigned length = StrLen(word);
    if (length < 2 || length >= TOUR_LINE_CHARS || word[length - 1] != '%')
        return false;
    StrCopy(out, word, length);
    return true;
}

// The pointer's place of move and click: X Y, X% Y%, frame PATH, agent ID
// or chat "TEXT".
bool PointerPlace(const Words& w, unsigned first, MainTourStep* step) {
    if (w.count != first + 2)
        return false;
    if (!StrCmp(w.word[first], "chat")) {
        step->at = MainTourAt::CHAT;
        return w.word[first + 1][0] && CopyText(w.word[first + 1], step);
    }
    if (!StrCmp(w.word[first], "frame")) {
        step->at = MainTourAt::FRAME;
        return FramePath(w.word[first + 1], step);
    }
    if (!StrCmp(w.word[first], "corner")) {
        step->at = MainTourAt::CORNER;
        return FramePath(w.word[first + 1], step);
    }
    if (!StrCmp(w.word[first], "thumb")) {
        step->at = MainTourAt::THUMB;
        return FramePath(w.word[first + 1], step);
    }
    if (!StrCmp(w.word[first], "strip")) {
        step->at = MainTourAt::STRIP;
        return FramePath(w.word[first + 1], step);
    }
    if (!StrCmp(w.word[first], "agent")) {
        step->at = MainTourAt::AGENT;
        return Number(w.word[first + 1], 1, 0xFFFF, &step->a);
    }
    if (!StrCmp(w.word[first], "contact")) {
        // NAME, or NAME/PATH: child codes under the contact's row.
        step->at = MainTourAt::CONTACT;
        const char* word = w.word[first + 1];
        const char* slash = std::strchr(word, '/');
        const unsigned length = slash ? static_cast<unsigned>(slash - word) : StrLen(word);
        if (!length || length >= MAIN_TOUR_TEXT_CHARS)
            return false;
        StrCopy(step->text, word, length + 1);
        step->pathLength = 0;
        return !slash || (slash[1] != '/' && FramePath(slash + 1, step));
    }
    if (!StrCmp(w.word[first], "marker")) {
        // ID, or ID/PATH: child codes under the marker's item frame.
        step->at = MainTourAt::MARKER;
        if (!FramePath(w.word[first + 1], step) || step->pathFromRoot || step->path[0] < 1 || step->path[0] > 0xFFFF)
            return false;
        step->a = static_cast<int32_t>(step->path[0]);
        for (unsigned i = 1; i < step->pathLength; ++i)
            step->path[i - 1] = step->path[i];
        --step->pathLength;
        return true;
    }
    // "X% Y%": a place of the window whatever its size.
    char x[TOUR_LINE_CHARS], y[TOUR_LINE_CHARS];
    if (Percent(w.word[first], x) && Percent(w.word[first + 1], y)) {
        step->at = MainTourAt::SHARE;
        return Number(x, 0, 100, &step->a) && Number(y, 0, 100, &step->b);
    }
    step->at = MainTourAt::PIXEL;
    return Number(w.word[first], -100000, 100000, &step->a) && Number(w.word[first + 1], -100000, 100000, &step->b);
}

// A button word, when the word is one: left or right.
bool ButtonWord(const char* word, uint8_t* button) {
    if (!StrCmp(word, "left")) {
        *button = INPUT_BUTTON_LEFT;
        return true;
    }
    if (!StrCmp(word, "right")) {
        *button = INPUT_BUTTON_RIGHT;
        return true;
    }
    return false;
}

// The dialogs a tour names; any other by its number.
struct DialogName {
    const char* name;
    uint32_t id;
};
constexpr DialogName DIALOG_NAMES[] = {
    {"menu", MAIN_GAMEPLAY_MENU_DIALOG},           {"hero", MAIN_GAMEPLAY_HERO_DIALOG},
    {"inventory", MAIN_GAMEPLAY_INVENTORY_DIALOG}, {"loot", MAIN_GAMEPLAY_LOOT_DIALOG},
    {"vendor", MAIN_GAMEPLAY_VENDOR_DIALOG},
};

bool Dialog(const char* word, int32_t* id) {
    for (const DialogName& known : DIALOG_NAMES)
        if (!StrCmp(word, known.name)) {
            *id = static_cast<int32_t>(known.id);
            return true;
        }
    return Number(word, 0, static_cast<int32_t>(Ui::DIALOGS) - 1, id);
}

// What one line says; false with what is wrong.
bool ParseLine(const Words& w, MainTourStep* step, const char** error) {
    const char* verb = w.word[0];
    *error = "not a step";
    const auto quotedText = [&](MainTourOp op) {
        step->op = op;
        if (w.count != 2 || !CopyText(w.word[1], step)) {
            *error = "a text in quotes is wanted (at most 95 bytes)";
            return false;
        }
        return true;
    };
    if (!StrCmp(verb, "wait")) {
        if (w.count == 3 && (!StrCmp(w.word[1], "view") || !StrCmp(w.word[1], "screen"))) {
            step->op = !StrCmp(w.word[1], "view") ? MainTourOp::WAIT_VIEW : MainTourOp::WAIT_SCREEN;
            return CopyText(w.word[2], step);
        }
        if (w.count == 2 && !StrCmp(w.word[1], "controlled")) {
            step->op = MainTourOp::WAIT_CONTROLLED;
            return true;
        }
        if (w.count == 2 && !StrCmp(w.word[1], "summary")) {
            step->op = MainTourOp::WAIT_SUMMARY;
            return true;
        }
        if (w.count == 3 && (!StrCmp(w.word[1], "ms") || !StrCmp(w.word[1], "frames"))) {
            step->op = !StrCmp(w.word[1], "ms") ? MainTourOp::WAIT_MS : MainTourOp::WAIT_FRAMES;
            *error = "a number from 0 to 600000 is wanted";
            return Number(w.word[2], 0, 600000, &step->a);
        }
        if ((w.count == 3 || w.count == 4) && !StrCmp(w.word[1], "dialog")) {
            step->op = MainTourOp::WAIT_DIALOG;
            step->b = w.count == 3 ? 1 : 0;
            *error = "wait dialog NAME or wait dialog NAME closed (menu, hero, inventory, loot, vendor or a number)";
            return (w.count == 3 || !StrCmp(w.word[3], "closed")) && Dialog(w.word[2], &step->a) &&
                   CopyText(w.word[2], step);
        }
        if ((w.count == 3 || w.count == 4) && !StrCmp(w.word[1], "frame")) {
            step->op = MainTourOp::WAIT_FRAME;
            step->b = w.count == 3 ? 1 : 0;
            *error = "wait frame PATH or wait frame PATH closed";
            return (w.count == 3 || !StrCmp(w.word[3], "closed")) && FramePath(w.word[2], step);
        }
        if (w.count == 4 && !StrCmp(w.word[1], "slot") && !StrCmp(w.word[3], "ready")) {
            step->op = MainTourOp::WAIT_SLOT_READY;
            *error = "wait slot N ready (N a skill bar slot from 0 to 255)";
            return Number(w.word[2], 0, 255, &step->a);
        }
        if (w.count == 3 && !StrCmp(w.word[1], "compass") && !StrCmp(w.word[2], "revealed")) {
            step->op = MainTourOp::WAIT_COMPASS_REVEALED;
            return true;
        }
        *error = "wait view NAME, wait screen NAME, wait controlled, wait dialog NAME, wait frame PATH, wait slot N "
                 "ready, wait compass revealed, wait summary, wait ms N or wait frames N";
        return false;
    }
    if (!StrCmp(verb, "key")) {
        step->op = MainTourOp::KEY;
        unsigned name = 1;
        if (w.count == 5 && !StrCmp(w.word[2], "until") && !StrCmp(w.word[3], "dialog")) {
            step->op = MainTourOp::KEY_UNTIL_DIALOG;
            step->b = 1;
            *error = "key NAME until dialog NAME (menu, hero, inventory, loot, vendor or a number)";
            return Dialog(w.word[4], &step->a) && CopyText(w.word[1], step);
        }
        if (w.count == 3 && (!StrCmp(w.word[1], "down") || !StrCmp(w.word[1], "up"))) {
            step->op = !StrCmp(w.word[1], "down") ? MainTourOp::KEY_DOWN : MainTourOp::KEY_UP;
            name = 2;
        }
        *error = "key NAME, key down NAME or key up NAME";
        return w.count == name + 1 && CopyText(w.word[name], step);
    }
    if (!StrCmp(verb, "hold")) {
        step->op = MainTourOp::HOLD;
        *error = "hold NAME MS or hold NAME until x|y >|< N";
        if (w.count == 6 && !StrCmp(w.word[2], "until")) {
            step->op = MainTourOp::HOLD_UNTIL;
            const bool axis = !StrCmp(w.word[3], "x") || !StrCmp(w.word[3], "y");
            const bool sign = !StrCmp(w.word[4], ">") || !StrCmp(w.word[4], "<");
            step->b = !StrCmp(w.word[3], "y") ? 1 : 0;
            step->c = !StrCmp(w.word[4], "<") ? -1 : 1;
            return axis && sign && CopyText(w.word[1], step) && Number(w.word[5], -100000, 100000, &step->a);
        }
        return w.count == 3 && CopyText(w.word[1], step) && Number(w.word[2], 0, 600000, &step->a);
    }
    if (!StrCmp(verb, "text"))
        return quotedText(MainTourOp::TEXT);
    if (!StrCmp(verb, "say"))
        return quotedText(MainTourOp::SAY);
    if (!StrCmp(verb, "move")) {
        step->op = MainTourOp::MOVE;
        *error = "move X Y, move frame PATH, move corner PATH, move thumb PATH, move strip PATH, move agent ID, move "
                 "marker ID, move contact NAME or move chat \"TEXT\"";
        return PointerPlace(w, 1, step);
    }
    if (!StrCmp(verb, "click")) {
        step->op = MainTourOp::CLICK;
        step->button = INPUT_BUTTON_LEFT;
        const unsigned first = w.count > 1 && ButtonWord(w.word[1], &step->button) ? 2 : 1;
        *error = "click [left|right] X Y, click [left|right] frame PATH, click [left|right] agent ID, marker ID or click "
                 "[left|right] chat \"TEXT\"";
        return PointerPlace(w, first, step);
    }
    if (!StrCmp(verb, "drag")) {
        step->op = MainTourOp::DRAG;
        step->button = INPUT_BUTTON_LEFT;
        const unsigned first = w.count > 1 && ButtonWord(w.word[1], &step->button) ? 2 : 1;
        *error = "drag [left|right] DX DY MS or drag [left|right] frame PATH MS";
        if (w.count == first + 3 && !StrCmp(w.word[first], "frame")) {
            step->at = MainTourAt::FRAME;
            return FramePath(w.word[first + 1], step) && Number(w.word[first + 2], 1, 600000, &step->c);
        }
        return w.count == first + 3 && Number(w.word[first], -100000, 100000, &step->a) &&
               Number(w.word[first + 1], -100000, 100000, &step->b) && Number(w.word[first + 2], 1, 600000, &step->c);
    }
    if (!StrCmp(verb, "wheel")) {
        step->op = MainTourOp::WHEEL;
        *error = "wheel N (notches, -100 to 100)";
        return w.count == 2 && Number(w.word[1], -100, 100, &step->a) && step->a;
    }
    if (!StrCmp(verb, "pad")) {
        step->op = MainTourOp::PAD;
        *error = "pad NAME or pad NAME MS";
        return (w.count == 2 || w.count == 3) && CopyText(w.word[1], step) &&
               (w.count == 2 || Number(w.word[2], 0, 600000, &step->a));
    }
    if (!StrCmp(verb, "stick")) {
        step->op = MainTourOp::STICK;
        *error = "stick left|right X Y MS (X and Y from -1 to 1)";
        return w.count == 5 && (!StrCmp(w.word[1], "left") || !StrCmp(w.word[1], "right")) &&
               CopyText(w.word[1], step) && Unit(w.word[2], &step->b) && Unit(w.word[3], &step->c) &&
               Number(w.word[4], 0, 600000, &step->a);
    }
    if (!StrCmp(verb, "quit")) {
        step->op = MainTourOp::QUIT;
        *error = "quit takes nothing";
        return w.count == 1;
    }
    if (!StrCmp(verb, "dump")) {
        step->op = MainTourOp::DUMP;
        *error = "dump takes nothing";
        return w.count == 1;
    }
    if (!StrCmp(verb, "where")) {
        step->op = MainTourOp::WHERE;
        *error = "where frame PATH";
        return w.count == 3 && !StrCmp(w.word[1], "frame") && FramePath(w.word[2], step) && CopyText(w.word[2], step);
    }
    if (!StrCmp(verb, "shot")) {
        step->op = MainTourOp::SHOT;
        *error = "shot NAME (letters, digits and '-')";
        if (w.count != 2 || !w.word[1][0] || !CopyText(w.word[1], step))
            return false;
        for (const char* c = step->text; *c; ++c)
            if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-'))
                return false;
        return true;
    }
    return false;
}

// ---- The player ----

constexpr uint32_t TOUR_WAIT_MOST_MS = 60000;
// Frames a key's press has to show what it did before it is pressed again.
constexpr uint32_t TOUR_KEY_AGAIN_FRAMES = 10;
// A drag moves the pointer in steps of about a frame at 60 frames a second.
constexpr uint32_t TOUR_DRAG_STEP_MS = 16;

using LineSink = void (*)(const char* text);

class CTour final : public View::CViewContextNotify {
public:
    CTour(TArray<MainTourStep>&& steps, LineSink line) : m_steps(std::move(steps)), m_line(line) {}

    void OnAdvance(float, float, float) override {
        ++m_frame;
        while (m_next < m_steps.Count() && !m_failed) {
            if (!Play(m_steps[m_next]))
                return;
            ++m_next;
            m_phase = 0;
            m_stepFrame = m_frame;
            m_stepMs = TimeGetMs();
        }
        if (!m_done && !m_failed) {
            m_done = true;
            Say("Vl2: the tour is at its end");
        }
    }
    bool Done() const { return m_done || m_failed; }

private:
    void Say(const char* text) const {
        if (m_line)
            m_line(text);
    }
    void Fail(const MainTourStep& step, const char* why) {
        // The tour's stop is the client's end: it says so through the one
        // end line, which a stop chosen before (a signal, the window
        // closed) keeps for itself.
        char text[256];
        StrPrintf(text, sizeof text, "the tour stopped at line %u: %s", step.line, why);
        ClientTellEnd(text);
        m_failed = true;
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        EvtPostQuitEvent();
    }
    uint32_t SinceStep() const { return TimeGetMs() - m_stepMs; }
    bool TimedOut(const MainTourStep& step, const char* what) {
        if (SinceStep() < TOUR_WAIT_MOST_MS)
            return false;
        char why[160];
        StrPrintf(why, sizeof why, "%s did not come within %u s", what, TOUR_WAIT_MOST_MS / 1000);
        Fail(step, why);
        return true;
    }

    static uint32_t CurrentView() {
        const View::CContext* view = ViewContextGet();
        return view ? view->GetView() : static_cast<uint32_t>(View::VIEWS);
    }
    static bool ViewIs(const char* name) {
        const uint32_t current = CurrentView();
        if (current >= View::VIEWS)
            return false;
        char shown[64];
        StrConvertWideToUtf8(shown, View::ViewTextName(current), sizeof shown);
        return !StrCmp(shown, name);
    }
    static CAgent* ControlledAgent() {
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
        CAgent* agent = character ? character->GetAgent() : nullptr;
        return agent && agent->AsChar() && agent->AsChar()->IsClientControlled() ? agent : nullptr;
    }
    static bool Controlled() { return ControlledAgent() != nullptr; }
    // The gameplay screen's compass is hovered and its reveal has come all
    // the way (the spring ends on its target), with its map's screen rect.
    static bool CompassRevealed(Rect2f* map) {
        const uint32_t root = UiRootFrame();
        const uint32_t scene = root ? FrameGetChild(root, UI_ROOT_CHILD_SCENE) : 0;
        const uint32_t frame = scene ? FrameGetChild(scene, GP_CHILD_COMPASS) : 0;
        const auto* compass = frame ? static_cast<const Ui::Compass::CCompass*>(FrameGetInstance(frame)) : nullptr;
        const uint32_t view = frame ? FrameGetChild(frame, Ui::Compass::COMPASS_CHILD_MAP) : 0;
        if (!compass || !view || compass->GetReveal() != 1.0f)
            return false;
        *map = FrameGetScreenRect(view);
        return true;
    }
    // The controlled character's slot holds a skill and no recharge runs on it.
    static bool SlotReady(uint32_t slot) {
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
        const CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
        SkillbarRechargeInfo info{};
        return bar && bar->GetSlotSkillDef(slot) && !bar->GetSlotRecharge(slot, 0, &info);
    }
    // The frame at the step's path, from the scene or the root; 0 when a
    // child on the way is not there.
    static uint32_t FrameAtPath(const MainTourStep& step) {
        const uint32_t root = UiRootFrame();
        uint32_t frame = root && !step.pathFromRoot ? FrameGetChild(root, UI_ROOT_CHILD_SCENE) : root;
        for (unsigned i = 0; i < step.pathLength && frame; ++i)
            frame = FrameGetChild(frame, step.path[i]);
        return frame;
    }
    // Whether a dialog is as the step waits for it: open, or closed.
    static bool DialogIs(const MainTourStep& step) {
        return Ui::DialogManagerGet()->IsDialogOpen(static_cast<uint32_t>(step.a)) == (step.b != 0);
    }
    // Whether the controlled character has passed a held key's goal.
    static bool PassedGoal(const MainTourStep& step) {
        CAgent* agent = ControlledAgent();
        const IAgentCollider* body = agent ? agent->GetCollider() : nullptr;
        if (!body)
            return false;
        float at[3];
        body->GetPosition(at);
        const float place = at[step.b];
        return step.c > 0 ? place > static_cast<float>(step.a) : place < static_cast<float>(step.a);
    }

    // The first shown contact list under the frame (depth first), or 0.
    static uint32_t ShownContactList(uint32_t frame) {
        if (!frame || !FrameIsVisible(frame))
            return 0;
        if (FrameHasClass(frame, Ui::CntListProc))
            return frame;
        for (uint32_t child = FrameGetRelated(frame, FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(frame, FRAME_REL_NEXT_CHILD, child))
            if (const uint32_t list = ShownContactList(child))
                return list;
        return 0;
    }

    // The window's size in pixels, as the input layer knows it.
    static void WindowSize(float* width, float* height) {
        uint32_t w = 0, h = 0;
        EvtOsGetWindowSize(&w, &h);
        if (!w || !h) {
            // No window the input layer knows of: the device's back buffer.
            uint32_t size[2];
            MainFramesBackBufferSize(size);
            w = size[0], h = size[1];
        }
        *width = static_cast<float>(w);
        *height = static_cast<float>(h);
    }
    // The window pixel of an interface rect's middle.
    static bool Middle(const Rect2f& rect, float width, float height, int32_t* x, int32_t* y, const char** why) {
        const Coord2f screen = FrameGetScreenSize();
        if (!(screen.x > 0) || !(screen.y > 0)) {
            *why = "the interface's size";
            return false;
        }
        // Interface points are y up from the bottom; pixels y down.
        const float u = (rect.x0 + rect.x1) / 2 / screen.x;
        const float v = (rect.y0 + rect.y1) / 2 / screen.y;
        *x = static_cast<int32_t>(std::lround(u * width));
        *y = static_cast<int32_t>(std::lround((1 - v) * height)) - 1;
        return true;
    }

    // The frame reached from start along the step's path, when it is
    // visible and has a size; else 0.
    static uint32_t ChildAlongPath(uint32_t frame, const MainTourStep& step, Rect2f* rect) {
        for (unsigned i = 0; i < step.pathLength && frame; ++i)
            frame = FrameGetChild(frame, step.path[i]);
        *rect = frame ? FrameGetScreenRect(frame) : Rect2f{0, 0, 0, 0};
        if (!frame || !FrameIsVisible(frame) || !(rect->x1 > rect->x0) || !(rect->y1 > rect->y0))
            return 0;
        return frame;
    }

    // Whether a shown part of the frame that takes the pointer lies under
    // the interface point, whatever its opacity now: one that fades in as
    // the pointer comes takes the press.
    static bool Covered(uint32_t frame, Coord2f point) {
        for (uint32_t child = FrameGetRelated(frame, FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(frame, FRAME_REL_NEXT_CHILD, child)) {
            if (!FrameIsShown(child))
                continue;
            if ((FrameGetMouseInput(child) && FrameHitTest(child, point)) || Covered(child, point))
                return true;
        }
        return false;
    }

    // The first window pixel over the frame's rect (rows from the top, each
    // from the left) whose point the frame's hit test answers with its move
    // element, that no part of it covers and where a left press goes to it
    // (no other frame over it takes the press); false when there is none.
    static bool StripPixel(uint32_t frame, const Rect2f& rect, float width, float height, int32_t* x, int32_t* y,
                           const char** why) {
        const Coord2f screen = FrameGetScreenSize();
        if (!(screen.x > 0) || !(screen.y > 0) || !(width > 0) || !(height > 0)) {
            *why = "the interface's size";
            return false;
        }
        // A pixel's interface point, as the window's input gives it: x from
        // the left, y up from the bottom.
        const auto point = [&](int32_t px, int32_t py) {
            return Coord2f{px / width * screen.x, (1 - (py + 1) / height) * screen.y};
        };
        const int32_t left = static_cast<int32_t>(std::floor(rect.x0 / screen.x * width));
        const int32_t right = static_cast<int32_t>(std::ceil(rect.x1 / screen.x * width));
        const int32_t top = static_cast<int32_t>(std::floor((1 - rect.y1 / screen.y) * height)) - 1;
        const int32_t bottom = static_cast<int32_t>(std::ceil((1 - rect.y0 / screen.y) * height));
        const Frame* target = FrameFromId(frame);
        for (int32_t py = std::max(top, 0); py <= bottom && py < height; ++py)
            for (int32_t px = std::max(left, 0); px <= right && px < width; ++px) {
                const Coord2f p = point(px, py);
                uint32_t element = 0;
                if (FrameHitTest(frame, p) == FRAME_ELEMENT_CAPTION && !Covered(frame, p) &&
                    FrameMousePick(p, FRAME_MOUSE_BUTTON0, &element) == target && element == FRAME_ELEMENT_CAPTION) {
                    *x = px, *y = py;
                    return true;
                }
            }
        *why = "a free pixel of the frame's move strip";
        return false;
    }

    // The part of a frame's rect a click on it goes to: the whole rect when
    // its middle takes the pointer, else the first cell of an 8 x 8 grid
    // over it (from the top left) whose middle does (a button that takes
    // the pointer only over its icon), else the whole rect again.
    static Rect2f HitCell(uint32_t frame, const Rect2f& rect) {
        const auto hits = [frame](const Rect2f& r) {
            return FrameHitTest(frame, Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}) != 0;
        };
        if (hits(rect))
            return rect;
        constexpr int CELLS = 8;
        const float w = (rect.x1 - rect.x0) / CELLS, h = (rect.y1 - rect.y0) / CELLS;
        for (int row = CELLS - 1; row >= 0; --row)
            for (int column = 0; column < CELLS; ++column) {
                const Rect2f cell{rect.x0 + column * w, rect.y0 + row * h, rect.x0 + (column + 1) * w,
                                  rect.y0 + (row + 1) * h};
                if (hits(cell))
                    return cell;
            }
        return rect;
    }

    // Where a pointer step points, in window pixels; false with why not
    // (yet: a frame still to be placed, an agent still to be drawn).
    bool Place(const MainTourStep& step, int32_t* x, int32_t* y, const char** why) const {
        float width, height;
        WindowSize(&width, &height);
        switch (step.at) {
        case MainTourAt::PIXEL:
            // A negative pixel counts from the right or bottom edge, where
            // the interface anchors its panels whatever the window's size.
            *x = step.a < 0 ? static_cast<int32_t>(width) + step.a : step.a;
            *y = step.b < 0 ? static_cast<int32_t>(height) + step.b : step.b;
            return true;
        case MainTourAt::SHARE:
            // The last pixel for 100%.
            *x = static_cast<int32_t>(std::lround(step.a / 100.0f * (width - 1)));
            *y = static_cast<int32_t>(std::lround(step.b / 100.0f * (height - 1)));
            return true;
        case MainTourAt::FRAME:
        case MainTourAt::CORNER: {
            const uint32_t frame = FrameAtPath(step);
            const Rect2f rect = frame ? FrameGetScreenRect(frame) : Rect2f{0, 0, 0, 0};
            if (!frame || !FrameIsVisible(frame) || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0)) {
                *why = "the frame on the screen";
                return false;
            }
            if (step.at == MainTourAt::CORNER)
                return Middle(Rect2f{rect.x1 - 3, rect.y1 - 3, rect.x1 - 1, rect.y1 - 1}, width, height, x, y, why);
            return Middle(HitCell(frame, rect), width, height, x, y, why);
        }
        case MainTourAt::STRIP: {
            const uint32_t frame = FrameAtPath(step);
            const Rect2f rect = frame ? FrameGetScreenRect(frame) : Rect2f{0, 0, 0, 0};
            if (!frame || !FrameIsVisible(frame) || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0)) {
                *why = "the frame on the screen";
                return false;
            }
            return StripPixel(frame, rect, width, height, x, y, why);
        }
        case MainTourAt::THUMB: {
            const uint32_t frame = FrameAtPath(step);
            const Rect2f thumb = frame && FrameIsVisible(frame) ? CtlSliderGetThumbRect(frame) : Rect2f{0, 0, 0, 0};
            if (!(thumb.x1 > thumb.x0) || !(thumb.y1 > thumb.y0)) {
                *why = "the slider's thumb on the screen";
                return false;
            }
            return Middle(FrameLocalToScreenRect(frame, thumb), width, height, x, y, why);
        }
        case MainTourAt::MARKER: {
            const uint32_t root = UiRootFrame();
            const uint32_t scene = root ? FrameGetChild(root, UI_ROOT_CHILD_SCENE) : 0;
            const uint32_t compass = scene ? FrameGetChild(scene, GP_CHILD_COMPASS) : 0;
            const uint32_t marker = compass ? Ui::Compass::CpFindAgentMarker(
                                                  FrameGetChild(compass, Ui::Compass::COMPASS_CHILD_MAP),
                                                  static_cast<uint32_t>(step.a))
                                            : 0;
            Rect2f rect;
            if (!ChildAlongPath(marker, step, &rect)) {
                *why = "the agent's marker on the compass (or its child)";
                return false;
            }
            return Middle(rect, width, height, x, y, why);
        }
        case MainTourAt::CONTACT: {
            const uint32_t root = UiRootFrame();
            const uint32_t scene = root ? FrameGetChild(root, UI_ROOT_CHILD_SCENE) : 0;
            char16_t name[MAIN_TOUR_TEXT_CHARS];
            StrConvertUtf8ToWide(name, step.text, MAIN_TOUR_TEXT_CHARS);
            Rect2f rect;
            const uint32_t frame =
                ChildAlongPath(Ui::CntListFindRowBackground(ShownContactList(scene), name), step, &rect);
            if (!frame) {
                StrPrintf(m_why, sizeof m_why, "the row of contact %s in a shown contact list (or its child)",
                          step.text);
                *why = m_why;
                return false;
            }
            return Middle(HitCell(frame, rect), width, height, x, y, why);
        }
        case MainTourAt::CHAT: {
            const uint32_t root = UiRootFrame();
            const uint32_t scene = root ? FrameGetChild(root, UI_ROOT_CHILD_SCENE) : 0;
            char16_t piece[MAIN_TOUR_TEXT_CHARS];
            StrConvertUtf8ToWide(piece, step.text, MAIN_TOUR_TEXT_CHARS);
            Rect2f rect;
            if (!scene || !Ui::ChatWindowFindLink(FrameGetChild(scene, GP_CHILD_CHAT), piece, &rect)) {
                StrPrintf(m_why, sizeof m_why, "a link in a chat line holding \"%s\" on the screen", step.text);
                *why = m_why;
                return false;
            }
            return Middle(rect, width, height, x, y, why);
        }
        case MainTourAt::AGENT: {
            CAgentWorld* world = AgentWorldGet();
            CAgent* agent = world ? world->GetAgent(static_cast<uint32_t>(step.a)) : nullptr;
            const IAgentCollider* body = agent ? agent->GetCollider() : nullptr;
            if (!body) {
                *why = "the agent in the world";
                return false;
            }
            float at[3];
            body->GetPosition(at);
            // The middle of the agent's body (up is -z).
            const float lift = agent->GetRadius() > MAIN_PICK_MIN_RADIUS ? agent->GetRadius() : MAIN_PICK_MIN_RADIUS;
            Coord2f screen;
            if (!MainPickScreenPoint(Coord3f{at[0], at[1], at[2] - lift}, &screen)) {
                *why = "the agent on the screen";
                return false;
            }
            *x = static_cast<int32_t>(std::lround((screen.x + 1) / 2 * width));
            *y = static_cast<int32_t>(std::lround((1 - screen.y) / 2 * height));
            return true;
        }
        }
        return false;
    }

    void PointerTo(int32_t x, int32_t y) {
        InputQueuePointer(x, y, x - m_x, y - m_y, m_held);
        m_x = x;
        m_y = y;
    }

    // One frame of the step; true once it is done.
    bool Play(const MainTourStep& step) {
        switch (step.op) {
        case MainTourOp::WAIT_VIEW:
            return ViewIs(step.text) || (TimedOut(step, "the view"), false);
        case MainTourOp::WAIT_SCREEN:
            return (ViewIs(step.text) && MainUiSettledScene() && !MainViewSelectScreenWaiting()) ||
                   (TimedOut(step, "the screen"), false);
        case MainTourOp::WAIT_CONTROLLED:
            return Controlled() || (TimedOut(step, "the controlled character"), false);
        case MainTourOp::WAIT_MS:
            return SinceStep() >= static_cast<uint32_t>(step.a);
        case MainTourOp::WAIT_FRAMES:
            return m_frame - m_stepFrame >= static_cast<uint32_t>(step.a);
        case MainTourOp::WAIT_SUMMARY:
            return MainViewSummaryShown() || (TimedOut(step, "the frame summary"), false);
        case MainTourOp::WAIT_DIALOG: {
            if (DialogIs(step))
                return true;
            char what[MAIN_TOUR_TEXT_CHARS + 32];
            StrPrintf(what, sizeof what, "the %s of dialog %s", step.b ? "opening" : "closing", step.text);
            TimedOut(step, what);
            return false;
        }
        case MainTourOp::WAIT_FRAME: {
            const uint32_t frame = FrameAtPath(step);
            const Rect2f rect = frame ? FrameGetScreenRect(frame) : Rect2f{0, 0, 0, 0};
            const bool shown = frame && FrameIsVisible(frame) && rect.x1 > rect.x0 && rect.y1 > rect.y0;
            if (step.b ? shown : !frame)
                return true;
            TimedOut(step, step.b ? "the frame on the screen" : "the frame's closing");
            return false;
        }
        case MainTourOp::WAIT_SLOT_READY:
            return SlotReady(static_cast<uint32_t>(step.a)) || (TimedOut(step, "the skill bar slot's recharge"), false);
        case MainTourOp::WAIT_COMPASS_REVEALED: {
            // Revealed, and its map laid out for it: the same rect as a
            // frame ago (the last step of the reveal is arranged after it).
            Rect2f map{};
            const bool revealed = CompassRevealed(&map);
            const bool still = revealed && m_phase == 1 && map.x0 == m_compassMap.x0 && map.y0 == m_compassMap.y0 &&
                               map.x1 == m_compassMap.x1 && map.y1 == m_compassMap.y1;
            m_compassMap = map;
            m_phase = revealed ? 1 : 0;
            return still || (TimedOut(step, "the compass's hover reveal"), false);
        }
        case MainTourOp::KEY_UNTIL_DIALOG:
            return KeyUntilDialog(step);
        case MainTourOp::KEY:
        case MainTourOp::KEY_DOWN:
        case MainTourOp::KEY_UP:
        case MainTourOp::HOLD:
        case MainTourOp::HOLD_UNTIL:
            return Key(step);
        case MainTourOp::TEXT:
            InputQueueText(step.text);
            return true;
        case MainTourOp::MOVE:
        case MainTourOp::CLICK:
            return Pointer(step);
        case MainTourOp::DRAG:
            return Drag(step);
        case MainTourOp::WHEEL:
            InputQueueWheel(step.a);
            return true;
        case MainTourOp::PAD:
            return PadButton(step);
        case MainTourOp::STICK:
            return Stick(step);
        case MainTourOp::SAY:
            Say(step.text);
            return true;
        case MainTourOp::QUIT:
            Say("Vl2: the tour closes the game");
            InputPostQuit();
            m_done = true;
            return true;
        case MainTourOp::DUMP:
            if (MainUiDumpWanted() && MainUiCurrentScene()) {
                Say("Vl2: the tour's dump of the current scene:");
                MainUiDumpScene(MainUiCurrentScene(), m_line);
            }
            return true;
        case MainTourOp::WHERE:
            return Where(step);
        case MainTourOp::SHOT:
            // The step holds until the frame that writes the picture has ended,
            // so that a quit right after it does not lose it.
            if (m_phase == 0) {
                MainFramesScreenshotNext(step.text);
                ++m_phase;
                return false;
            }
            return !MainFramesScreenshotPending() || (TimedOut(step, "the screenshot's frame"), false);
        }
        return true;
    }

    // The frame's rect in window pixels, rounded out (interface points are
    // y up from the bottom), for the picture of a shot to be cropped at.
    bool Where(const MainTourStep& step) {
        const uint32_t frame = FrameAtPath(step);
        const Rect2f rect = frame ? FrameGetScreenRect(frame) : Rect2f{0, 0, 0, 0};
        const Coord2f screen = FrameGetScreenSize();
        if (!frame || !FrameIsVisible(frame) || !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0) || !(screen.x > 0) ||
            !(screen.y > 0)) {
            TimedOut(step, "the frame on the screen");
            return false;
        }
        float width, height;
        WindowSize(&width, &height);
        const float sx = width / screen.x, sy = height / screen.y;
        char text[160];
        StrPrintf(text, sizeof text, "Vl2: the tour's frame %s is at %d %d %d %d", step.text,
                  static_cast<int>(std::floor(rect.x0 * sx)), static_cast<int>(std::floor((screen.y - rect.y1) * sy)),
                  static_cast<int>(std::ceil(rect.x1 * sx)), static_cast<int>(std::ceil((screen.y - rect.y0) * sy)));
        Say(text);
        return true;
    }

    // Down and up come a frame apart at least, as a hand's do.
    bool Key(const MainTourStep& step) {
        const bool down = step.op != MainTourOp::KEY_UP;
        if (m_phase == 0) {
            if (!InputQueueKey(step.text, down)) {
                Fail(step, "no key has that name");
                return false;
            }
            ++m_phase;
            return step.op == MainTourOp::KEY_DOWN || step.op == MainTourOp::KEY_UP;
        }
        if (step.op == MainTourOp::HOLD && SinceStep() < static_cast<uint32_t>(step.a))
            return false;
        if (step.op == MainTourOp::HOLD_UNTIL && !PassedGoal(step)) {
            if (SinceStep() < TOUR_WAIT_MOST_MS)
                return false;
            // Let go before ending, as a hand would.
            InputQueueKey(step.text, false);
            TimedOut(step, "the place");
            return false;
        }
        InputQueueKey(step.text, false);
        return true;
    }

    // A key pressed until a dialog is open: what the key does first can be
    // something else (Escape lets go of a selection before it opens the
    // game menu), so it is pressed again once its press has had its frames
    // and the dialog is still not open. The dialog counts as open from the
    // frame the key opened it, so a press never closes it again.
    bool KeyUntilDialog(const MainTourStep& step) {
        if (DialogIs(step)) {
            // A key still down is let go, as a hand would.
            if (m_phase == 1)
                InputQueueKey(step.text, false);
            return true;
        }
        if (m_phase == 0) {
            if (!InputQueueKey(step.text, true)) {
                Fail(step, "no key has that name");
                return false;
            }
            m_phase = 1;
            return false;
        }
        if (m_phase == 1) {
            InputQueueKey(step.text, false);
            m_phase = 2;
            m_pressFrame = m_frame;
            return false;
        }
        if (m_frame - m_pressFrame >= TOUR_KEY_AGAIN_FRAMES)
            m_phase = 0;
        char what[MAIN_TOUR_TEXT_CHARS + 48];
        StrPrintf(what, sizeof what, "the opening of dialog %d by key %s", step.a, step.text);
        TimedOut(step, what);
        return false;
    }

    // A pad's button: down, then up a frame (or the hold) later.
    bool PadButton(const MainTourStep& step) {
        if (m_phase == 0) {
            if (!InputQueuePadButton(step.text, true)) {
                Fail(step, "no pad button has that name");
                return false;
            }
            ++m_phase;
            return false;
        }
        if (SinceStep() < static_cast<uint32_t>(step.a))
            return false;
        InputQueuePadButton(step.text, false);
        return true;
    }
    // A stick's two axes held, then back at rest (SDL's y is down).
    bool Stick(const MainTourStep& step) {
        const bool left = !StrCmp(step.text, "left");
        const char* x = left ? "leftx" : "rightx";
        const char* y = left ? "lefty" : "righty";
        if (m_phase == 0) {
            InputQueuePadAxis(x, static_cast<float>(step.b) / 1000.0f);
            InputQueuePadAxis(y, -static_cast<float>(step.c) / 1000.0f);
            ++m_phase;
            return false;
        }
        if (SinceStep() < static_cast<uint32_t>(step.a))
            return false;
        InputQueuePadAxis(x, 0);
        InputQueuePadAxis(y, 0);
        return true;
    }

    // The pointer goes there first; a click presses and releases a frame
    // apart, once the frames under the pointer have heard it arrive.
    bool Pointer(const MainTourStep& step) {
        if (m_phase == 0) {
            int32_t x = 0, y = 0;
            const char* why = "";
            if (!Place(step, &x, &y, &why)) {
                TimedOut(step, why);
                return false;
            }
            PointerTo(x, y);
            ++m_phase;
            return step.op == MainTourOp::MOVE;
        }
        // A chat line that arrived since moves the name up, a panel that
        // slides in moves its frames and a floater moves with its agent:
        // the pointer follows the place, presses once it stayed for a frame
        // and lets go where it is a frame later.
        MainTourClickFrame frame;
        frame.x = m_x;
        frame.y = m_y;
        frame.framesOld = m_frame - m_stepFrame;
        frame.pressed = m_phase == 2;
        const char* why = "";
        frame.placed = (step.at == MainTourAt::CHAT || step.at == MainTourAt::FRAME ||
                        step.at == MainTourAt::CORNER || step.at == MainTourAt::THUMB ||
                        step.at == MainTourAt::STRIP) &&
                       Place(step, &frame.placeX, &frame.placeY, &why);
        const MainTourClickAct act = MainTourClickNext(frame);
        if (act.move)
            PointerTo(act.x, act.y);
        if (!act.button)
            return false;
        const bool press = m_phase == 1;
        if (press)
            m_held |= 1u << step.button;
        else
            m_held &= ~(1u << step.button);
        InputQueueButton(step.button, press, m_x, m_y);
        ++m_phase;
        return !press;
    }

    // The button held where the pointer is, the pointer moved in steps over
    // the time (by the motion, or to the middle of the frame), then let go.
    bool Drag(const MainTourStep& step) {
        if (m_phase == 0) {
            m_dragByX = step.a;
            m_dragByY = step.b;
            if (step.at == MainTourAt::FRAME) {
                int32_t x = 0, y = 0;
                const char* why = "";
                if (!Place(step, &x, &y, &why)) {
                    TimedOut(step, why);
                    return false;
                }
                m_dragByX = x - m_x;
                m_dragByY = y - m_y;
            }
            m_held |= 1u << step.button;
            InputQueueButton(step.button, true, m_x, m_y);
            m_dragFromX = m_x;
            m_dragFromY = m_y;
            ++m_phase;
            return false;
        }
        const uint32_t elapsed = SinceStep();
        const float part = elapsed >= static_cast<uint32_t>(step.c) ? 1.0f : static_cast<float>(elapsed) / step.c;
        if (elapsed >= m_lastDragMs + TOUR_DRAG_STEP_MS || part >= 1.0f) {
            m_lastDragMs = elapsed;
            PointerTo(m_dragFromX + static_cast<int32_t>(std::lround(part * static_cast<float>(m_dragByX))),
                      m_dragFromY + static_cast<int32_t>(std::lround(part * static_cast<float>(m_dragByY))));
        }
        if (part < 1.0f)
            return false;
        m_lastDragMs = 0;
        m_held &= ~(1u << step.button);
        InputQueueButton(step.button, false, m_x, m_y);
        return true;
    }

    TArray<MainTourStep> m_steps;
    LineSink m_line;
    unsigned m_next = 0;
    unsigned m_phase = 0;
    uint32_t m_frame = 0;
    mutable char m_why[160] = {};  // what a chat place waits for, with its text
    uint32_t m_pressFrame = 0;  // the frame a repeated key was let go
    uint32_t m_stepFrame = 0;
    uint32_t m_stepMs = TimeGetMs();
    uint32_t m_lastDragMs = 0;
    int32_t m_x = 0, m_y = 0;
    Rect2f m_compassMap{0, 0, 0, 0};  // the compass map's rect a frame ago
    int32_t m_dragFromX = 0, m_dragFromY = 0;
    int32_t m_dragByX = 0, m_dragByY = 0;
    uint32_t m_held = 0;
    bool m_done = false;
    bool m_failed = false;
};

constinit CTour* s_tour = nullptr;

bool ReadFile(const char16_t* path, TArray<char>* text) {
    const CFd fd = FileOpenForRead(path);
    if (!fd)
        return false;
    char block[4096];
    for (;;) {
        const ptrdiff_t got = FdRead(fd.Get(), block, sizeof block);
        if (got < 0 || text->Count() + static_cast<uint64_t>(got) > TOUR_FILE_MOST_BYTES)
            return false;
        if (got == 0)
            break;
        for (ptrdiff_t i = 0; i < got; ++i)
            text->Add(block[i]);
    }
    text->Add(0);
    return true;
}

}  // namespace

MainTourClickAct MainTourClickNext(const MainTourClickFrame& frame) {
    MainTourClickAct act;
    act.x = frame.x;
    act.y = frame.y;
    act.button = true;
    if (!frame.placed || (frame.placeX == frame.x && frame.placeY == frame.y))
        return act;
    act.move = true;
    act.x = frame.placeX;
    act.y = frame.placeY;
    // Before the press a place that moved is waited for until it stays (or
    // the step is too old to wait longer); the let-go follows it at once.
    act.button = frame.pressed || frame.framesOld >= MAIN_TOUR_FOLLOW_MOST_FRAMES;
    return act;
}

bool MainTourParse(const char* text, TArray<MainTourStep>* steps, char* error, unsigned errorChars) {
    steps->Clear();
    unsigned number = 0;
    const char* p = text;
    while (*p) {
        ++number;
        char line[TOUR_LINE_CHARS];
        unsigned length = 0;
        while (*p && *p != '\n') {
            if (length + 1 >= TOUR_LINE_CHARS) {
                StrPrintf(error, errorChars, "line %u: longer than %u characters", number, TOUR_LINE_CHARS - 1);
                return false;
            }
            line[length++] = *p++;
        }
        line[length] = 0;
        if (*p == '\n')
            ++p;
        Words words;
        const char* why = "";
        if (!SplitWords(line, &words, &why)) {
            StrPrintf(error, errorChars, "line %u: %s", number, why);
            return false;
        }
        if (!words.count)
            continue;
        MainTourStep step;
        step.line = number;
        if (!ParseLine(words, &step, &why)) {
            StrPrintf(error, errorChars, "line %u: %s", number, why);
            return false;
        }
        steps->Add(step);
    }
    return true;
}

bool MainTourStart(void (*line)(const char* text)) {
    MainTourStop();
    char16_t path[ENV_MAX_PATH];
    const unsigned length = EnvGetVariable(u"VL_RUN_TOUR", ENV_MAX_PATH, path);
    if (!length)
        return true;
    char shown[ENV_MAX_PATH * 3];
    StrConvertWideToUtf8(shown, path, sizeof shown);
    char text[ENV_MAX_PATH * 3 + 160];
    TArray<char> script;
    if (length >= ENV_MAX_PATH || !ReadFile(path, &script)) {
        StrPrintf(text, sizeof text, "Vl2: the tour %s could not be read", shown);
        line(text);
        return false;
    }
    TArray<MainTourStep> steps;
    char error[160];
    if (!MainTourParse(script.Data(), &steps, error, sizeof error)) {
        StrPrintf(text, sizeof text, "Vl2: the tour %s is not a tour: %s", shown, error);
        line(text);
        return false;
    }
    View::CContext* view = ViewContextGet();
    if (!view)
        return false;
    StrPrintf(text, sizeof text, "Vl2: the tour %s plays (%u steps)", shown, steps.Count());
    line(text);
    s_tour = MemNew<CTour>(MemCategoryGetVara(), std::move(steps), line);
    view->RegisterNotify(s_tour);
    return true;
}

void MainTourStop() {
    if (!s_tour)
        return;
    if (View::CContext* view = ViewContextGet())
        view->UnregisterNotify(s_tour);
    MemDelete(s_tour);
    s_tour = nullptr;
}

bool MainTourRunning() { return s_tour && !s_tour->Done(); }
