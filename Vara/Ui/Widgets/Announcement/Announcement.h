#pragma once
// Definition announcements: the large message in the middle of the screen
// built from an announcement definition of the content (ContentSchema.h):
// up to two lines (AnnouncementMessage), a background band and a visual,
// faded in, held for the definition's seconds, faded out and gone. The
// gameplay scene's announcement queue makes them (GpAnnouncementSetDefProc;
// its create parameter a GpAnnounceDefParam whose first definition word is
// the definition's data id); Show also fills one from a definition record
// and the parameters of either line.
//
// A definition whose lines name a team the character is not on, more than
// six parameters, a background row past the table, a visual of an unknown
// kind or an image whose file id encodes no name are logged and leave that
// piece out (no line, the first six parameters, no background, no visual);
// the rest still shows.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Content/ContentSchema.h"

namespace Ui {

namespace AnnouncementSchema = ContentSchema::AnnouncementRecord;

// Children of the definition frame.
constexpr uint32_t ANNOUNCEMENT_CHILD_FIRST = 0, ANNOUNCEMENT_CHILD_SECOND = 1, ANNOUNCEMENT_CHILD_BACKGROUND = 2,
                   ANNOUNCEMENT_CHILD_VISUAL = 3;
// Timers: hold, fade out, gone, and closing after a click.
constexpr uint32_t ANNOUNCEMENT_TIMER_SHOWN = 0, ANNOUNCEMENT_TIMER_OUT = 1, ANNOUNCEMENT_TIMER_GONE = 2,
                   ANNOUNCEMENT_TIMER_CLICKED = 3;
constexpr float ANNOUNCEMENT_FADE_SECONDS = 0.5f;
constexpr uint32_t ANNOUNCEMENT_PARAMS_MAX = 6;
constexpr float ANNOUNCEMENT_MAX_WIDTH = 700;
// The team index of a character on no team that may see PvP lines.
constexpr uint32_t ANNOUNCEMENT_NO_TEAM = 4;
// The chat error of a PvP or team-list line the character may not see.
constexpr uint32_t ANNOUNCEMENT_TEXT_NO_TEAM = 49787;

// The predefined rows: backgrounds (art 1024 x 256) and visuals (128 x 128).
constexpr uint32_t ANNOUNCEMENT_BACKGROUNDS[] = {0x9904D, 0x9904E, 0x9904F, 0x9E289};
constexpr uint32_t ANNOUNCEMENT_VISUALS[] = {0x99050, 0xBDABC};

// The controlled character's team index (0 to 3, 4 none); the game
// installs it (null: none).
using AnnouncementTeamIndex = uint32_t (*)();
void AnnouncementSetTeamIndex(AnnouncementTeamIndex source);
// Where the lines and errors of announcements go: the chat by default.
struct AnnouncementSinks {
    void (*chatLine)(uint32_t channel, const char16_t* coded) = nullptr;
    void (*voice)(uint32_t sound) = nullptr;
};
void AnnouncementSetSinks(const AnnouncementSinks& sinks);
// The chat channel of a definition's chat kind.
uint32_t AnnouncementChatChannel(uint32_t chatKind);

void AnnouncementDefProc(const FrameMsgHeader* hdr, void* in, void* out);

struct AnnouncementLineParams;
// Whether a record of the content arena is an announcement definition (null
// or an address outside the arena is not), and whether a definition holds
// the banner alert that names it until it closes.
bool AnnouncementIsDefinition(const void* record);
bool AnnouncementHoldsAlert(const void* def);
// Plays a definition as the banner tray's child 0, both lines with the
// parameters; the frame, 0 when none was made.
uint32_t AnnouncementShowInTray(uint32_t trayId, const void* def, const AnnouncementLineParams& params);

// ---- text announcements ----
// A single coded text that fades in (over a band wiping in beneath it),
// stays, and flies to an anchor point of the interface while it fades out,
// 4 s from its start; then it tells its queue (notification 3). Flags: 1
// the text's left edge at the anchor, 2 its right edge, else centred; 4
// its top, 8 its bottom, else centred; 0x20 the small font; 0x40 no band.
enum AnnouncementTextFlag : uint32_t {
    ANNOUNCEMENT_TEXT_LEFT = 0x1,
    ANNOUNCEMENT_TEXT_RIGHT = 0x2,
    ANNOUNCEMENT_TEXT_TOP = 0x4,
    ANNOUNCEMENT_TEXT_BOTTOM = 0x8,
    ANNOUNCEMENT_TEXT_SMALL = 0x20,
    ANNOUNCEMENT_TEXT_NO_BAND = 0x40,
};
// Its create parameter: the anchor it flies to (ANCHOR_POINTS: none), the
// coded text, the flags and a colour (kept; the text keeps its own colour).
struct AnnouncementTextParam {
    uint32_t anchor;
    const char16_t* coded;
    uint32_t flags;
    uint32_t color;
};
constexpr uint32_t ANNOUNCEMENT_TEXT_COLOR = 0xFFF8C56E;
constexpr uint32_t ANNOUNCEMENT_TEXT_MSG_SET_TEXT = 79, ANNOUNCEMENT_TEXT_MSG_SET_ANCHOR = 80;
constexpr uint32_t ANNOUNCEMENT_BAND_ART = 0x3064C, ANNOUNCEMENT_BAND_MASK = 0x3064D;
// Shows a text announcement through the gameplay scene's queue at the
// queue's anchor; the frame, 0 without a scene.
uint32_t AnnouncementTextShow(const AnnouncementTextParam& param, uint32_t queueAnchor);
// Removes every "<a>", "<a=...>" and "</a>" tag of the text in place (the
// text ends terminated); whether it removed any.
bool AnnouncementStripLinks(TArray<char16_t>* text);

void AnnouncementTextProc(const FrameMsgHeader* hdr, void* in, void* out);

class AnnouncementText final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

    // One frame's flight and wipe.
    void Step(float dt);
    bool Moving() const { return m_moving; }
    bool Wiping() const { return m_wiping; }
    float WipeProgress() const { return m_wipe; }

private:
    void Start();
    void Timer(uint32_t id);
    void DrawBand();
    bool m_moving = false, m_wiping = false;
    float m_moveTime = 0, m_wipe = 0;
    uint32_t m_anchor = 95;
    uint32_t m_flags = 0;
    uint32_t m_color = ANNOUNCEMENT_TEXT_COLOR;
};

// The parameters of one line: plain strings, each a coded-string parameter.
struct AnnouncementLineParams {
    const char16_t* const* strings = nullptr;
    uint32_t count = 0;
};

class AnnouncementMessage;

class AnnouncementDef final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    // The definition (an arena address; null destroys the frame).
    void Show(const void* def, AnnouncementLineParams first, AnnouncementLineParams second);
    const void* Definition() const { return m_def; }

private:
    void Timer(uint32_t id);
    void AlertCheck();
    void Close();
    void PostChat();
    const void* m_def = nullptr;
    bool m_closing = false;
};

class AnnouncementMessage final : public CtlInstanceBase {
public:
    void BuildLayout(CtlWidgetLayout* layout) override;
    void OnDestroy() override;
    // The message record's arena offset.
    void Set(uint32_t message, AnnouncementLineParams params, bool firstLine);
    // The line shown (empty: none).
    const char16_t* Text() const { return m_line.Count() ? m_line.Data() : u""; }
    uint32_t ParamCount() const { return m_paramCount; }

private:
    void BuildLine(uint32_t text);
    TArray<char16_t> m_line;
    TString<char16_t> m_params[ANNOUNCEMENT_PARAMS_MAX];
    uint32_t m_paramCount = 0;
    bool m_first = false;
};

class AnnouncementBackground final : public CtlInstanceBase {
public:
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    // The art of the background record at the arena offset; 0 (logged)
    // when it names no row of the table.
    static uint32_t ArtOf(uint32_t background);
    void SetArt(uint32_t art);
    uint32_t Art() const { return m_art; }

private:
    uint32_t m_art = 0;
};

}  // namespace Ui
