/*
 * Counts down the account's running play period, with an icon and a tooltip graded by the time
 * played. The update message drives it: Update() reads the play time into m_time, works out the
 * seconds left and rewrites the text when that number changes, while drawing and tooltip read the
 * same m_time through Level(). The play time and the clock can be replaced through two static
 * function pointers, which all instances share.
 */
#include "Vara/Ui/Widgets/CharSelect/CharSelectAddict.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiConst.h"

namespace {

constexpr uint32_t ADDICT_TEXT_TOOLTIP_HEAD = 230300;
constexpr uint32_t ADDICT_TEXT_PLAYED = 230301;
constexpr uint32_t ADDICT_TEXT_LEVEL_HEAD = 230305;
constexpr uint32_t ADDICT_PARAM_FIRST = 1, ADDICT_PARAM_SECOND = 2;
constexpr uint32_t ADDICT_COUNTDOWN_FONT = 9;
constexpr uint32_t ADDICT_COUNTDOWN_COLOR = 0xFFFFD27F;
constexpr float ADDICT_ICON = 32;
constexpr float ADDICT_TEXT_LEFT = 37;

bool (*s_playTime)(CharSelectPlayTime* out) = nullptr;
uint32_t (*s_now)() = nullptr;

// False means no play time is known; Update() then zeroes m_time, which hides the notice.
bool AddictAccountPlayTime(CharSelectPlayTime* out) {
    if (s_playTime)
        return s_playTime(out);
    CharClient::CContext* characters = CharClientContext();
    if (!characters)
        return false;
    const auto& summary = characters->GetAccountPrefs().GetAccountSummary();
    out->playedSeconds = summary.addictionPlayTimeSeconds;
    out->periodStart = summary.addictionTimeStampSecondsUtc2001;
    return true;
}

uint32_t AddictNow() { return s_now ? s_now() : TimeGetSecondsSince2001Utc(); }

// The buffer holds coded text, so plain text is wrapped in the literal line before it is appended.
void AddictLiteral(TArray<char16_t>* out, const char16_t* text) {
    TextAppendCodedToBuffer(out, TextEncodeStrWithParams(UI_TEXT_LITERAL_LINE,
                                                         {TextParam::Literal(UI_TEXT_PARAM_LITERAL,
                                                                             TextLiteral{text})}));
}

}  // namespace

void CharSelectAddictSetSource(bool (*playTime)(CharSelectPlayTime* out), uint32_t (*now)()) {
    s_playTime = playTime;
    s_now = now;
}

// Minutes and seconds wrap at 60, hours do not: 3725 gives 1:02:05. A negative count is written as
// 0:00:00.
void CharSelectAddictFormat(int64_t remaining, char16_t (&out)[20]) {
    const int64_t r = std::max<int64_t>(remaining, 0);
    char text[20];
    StrPrintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(r / 3600), static_cast<int>((r / 60) % 60),
              static_cast<int>(r % 60));
    StrConvertUtf8ToWide(out, text, 20);
}

void CharSelectAddictProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CharSelectAddict>::Proc(hdr, in, out);
}

void CharSelectAddict::OnDestroy() { CtlArtForget(m_frameId); }

void CharSelectAddict::OnCreate(void*) {
    const uint32_t text = FrameCreate(m_frameId, 0x10, 0, CtlTextProc, nullptr);
    CtlTextSetFont(text, ADDICT_COUNTDOWN_FONT);
    CtlTextSetColor(text, ADDICT_COUNTDOWN_COLOR);
    FrameSetMouseInput(text, 0);
    FrameSetMouseInput(m_frameId, 0x100);
    Update();
}

// Worked in 64 bits so that a period long over comes out negative instead of wrapping. A start of
// 1000 leaves 14300 s at time 4700, written 3:58:20, and -1000 at time 20000.
int64_t CharSelectAddict::Remaining() const {
    return static_cast<int64_t>(m_time.periodStart) + CHAR_SELECT_ADDICT_PERIOD_SECONDS - static_cast<int64_t>(AddictNow());
}

// Capped at 2 because the result indexes the three icons and the three level texts.
uint32_t CharSelectAddict::Level() const { return std::min(ConstCharPlayTimeTier(m_time.playedSeconds), 2u); }

void CharSelectAddict::Update() {
    if (!AddictAccountPlayTime(&m_time))
        m_time = CharSelectPlayTime{};
    const int64_t remaining = Remaining();
    // A start of 0 counts as no period, even if the clock is low enough to leave time over.
    const bool shown = remaining > 0 && ParamGetFlag(PARAM_FLAG_YOTD) && m_time.periodStart;
    if (shown != FrameIsShown(m_frameId))
        FrameShow(m_frameId, shown);
    // The text changes once a second, and only then is it measured again.
    const int64_t shownSeconds = shown ? remaining : 0;
    // m_written makes the first call write the text, as the seconds start at 0 and may not differ.
    if (shownSeconds != m_shownSeconds || !m_written) {
        m_shownSeconds = shownSeconds;
        m_written = true;
        char16_t countdown[20];
        CharSelectAddictFormat(shownSeconds, countdown);
        TArray<char16_t> text;
        TextSetBufferStrWithParams(&text, UI_TEXT_LITERAL_LINE,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{countdown})});
        CtlTextSetCodedText(FrameGetChild(m_frameId, 0), text.Data());
        FrameInvalidateMeasure(m_frameId);
    }
    // The icon is picked by Level() when the content is drawn, so a redraw on each update lets a
    // new level show.
    if (shown)
        FrameInvalidate(m_frameId);
}

void CharSelectAddict::BuildTooltip(TArray<char16_t>* out) const {
    out->Clear();
    TextEncodeStrToBuffer(out, ADDICT_TEXT_TOOLTIP_HEAD);
    AddictLiteral(out, u"<br><br>");
    // Whole hours and the minutes left over: 7500 s gives 2 and 5.
    TextAppendCodedToBuffer(out, TextEncodeStrWithParams(ADDICT_TEXT_PLAYED,
                                                         {TextParam::Number(ADDICT_PARAM_FIRST, m_time.playedSeconds / 3600),
                                                          TextParam::Number(ADDICT_PARAM_SECOND,
                                                                            (m_time.playedSeconds / 60) % 60)}));
    AddictLiteral(out, u"<br>");
    TextAppendCodedToBuffer(out, TextEncodeStr(ADDICT_TEXT_LEVEL_HEAD));
    AddictLiteral(out, u"<br>");
    TextAppendCodedToBuffer(out, TextEncodeStr(CHAR_SELECT_ADDICT_LEVEL_TEXTS[Level()]));
}

// The text starts at 37, 5 past the icon: a countdown of 60 x 18 asks for 97 x 32.
void CharSelectAddict::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f text = FrameGetNativeSize(FrameGetChild(m_frameId, 0));
    *record->nativeSize = Coord2f{text.x + ADDICT_TEXT_LEFT, std::max(ADDICT_ICON, text.y)};
}

void CharSelectAddict::OnArrange(FrameArrangeRecord* record) {
    FrameSetPosSize(FrameGetChild(m_frameId, 0), Coord2f{ADDICT_TEXT_LEFT, 0},
                    Coord2f{std::max(0.0f, record->width - ADDICT_TEXT_LEFT), record->height});
}

void CharSelectAddict::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: Update(); break;
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(m_frameId);
        CtlArtAddFiles(m_frameId, 0, Rect2f{0, 0, ADDICT_ICON, ADDICT_ICON}, 0xFFFFFFFF, 2, {CHAR_SELECT_ADDICT_ICONS[Level()]},
                       Coord2f{ADDICT_ICON, ADDICT_ICON});
        break;
    case FRAME_MSG_MOUSE_OVER: {
        // The old tooltip goes first, on entering as on leaving, so child code 1 is free before
        // another is made.
        FrameDestroyIfValid(FrameGetChild(m_frameId, 1));
        if (CtlMsgUnsigned(in) != 0) {
            TArray<char16_t> text;
            BuildTooltip(&text);
            CtlTooltipCreateText(m_frameId, 1, CtlTooltipText{text.Data(), 0});
        }
        break;
    }
    default: break;
    }
}
