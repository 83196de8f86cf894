// The name step: the player types the name, the name rules check it as it
// is typed, and a summary tells the biography in sentences. Next stays off
// while the name is not valid; a valid name goes into the creation at
// every change, and Enter on one moves on (the last step: the creation is
// sent).

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Services/VaraLib/GmName.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreateStages.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"

namespace {

// Ties a name entry, its list of rules and a biography text together under one stage frame. Each
// edit comes back through TextChanged to NameChanged, which refreshes the rules, sets the Next
// button and stores a valid name in the shared creation. The rules frame asks the stage for its
// state, and the stage passes the question on to the entry, so the stage is the link between the
// two. Children are looked up by child code at each use, not kept as pointers, so a lookup can
// fail while OnCreate is still building them. The summary is rebuilt from the creation when the
// step is shown, not while typing.
constexpr uint32_t CHILD_HINT = 2;
constexpr uint32_t TEXT_HINT = 48890, TEXT_SUMMARY = 49789, TEXT_SUMMARY_GAP = 49785;
constexpr uint32_t HINT_COLOR = 0xFFF0F0F0;
constexpr uint32_t CREATOR_CHARACTER = 1;
constexpr float RULES_WIDTH = 350, SUMMARY_WIDTH = 400;
constexpr uint32_t NAME_CHARS = CharCreate::VARA_CHAR_NAME_LENGTH;

// ---- the biography summary ----

class CSummary final : public CCtlController {
public:
    void OnCreate(void*) override { CtlTextSetDrawFlags(CharCreateText(m_frameId, 0, 12, CHAR_CREATE_TEXT_WHITE), 0); }
    // The sentences of every question the race and profession are asked;
    // one never answered gets a random answer now.
    void Refresh() {
        const CharCreate::CCharCreateContext* creation = CharCreateCreation();
        const uint32_t race = creation->GetRace(), profession = creation->GetProfession();
        TArray<char16_t> text;
        // This call puts the opening text into the buffer, and the later calls append to it, so it
        // has to come before the loop. With no definition to read, the summary is this text alone.
        TextSetBufferStr(&text, TEXT_SUMMARY);
        if (const CharCreateMadLibDef* def = CharCreateGetMadLibDef())
            for (uint32_t q = 0; q < def->count; ++q) {
                const CharCreateMadLibQuestion* question = &def->questions[q];
                // A question counts only if it has question text and its mask admits the current
                // race and profession. Both are read from the creation at each refresh, so a
                // change made in another step alters which sentences appear.
                if (!question->question || !CharCreateAllowed(question->question->mask, race, profession))
                    continue;
                const CharCreateMadLibAnswer* answer = CharCreateGetAnswer(question);
                if (!answer)
                    answer = CharCreatePickRandomAnswer(question);
                if (!answer)
                    continue;
                // The answer's name is brought into coded form whichever way it is stored: a text
                // id is encoded directly, a plain string is wrapped as a literal parameter. The
                // code below can then treat both alike. TextCoded takes a pointer into this
                // buffer, so the buffer must outlive the append.
                TArray<char16_t> name;
                if (answer->nameText)
                    TextSetBufferStr(&name, answer->nameText);
                else
                    TextSetBufferStrWithParams(&name, UI_TEXT_LITERAL_LINE,
                                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{answer->name})});
                // With a summary text the name becomes a parameter of that sentence; without one
                // the name itself stands as the sentence. The gap text follows in both cases,
                // after the last sentence too.
                if (answer->summaryText)
                    TextEncodeStrWithParamsToBuffer(&text, answer->summaryText,
                                                    {TextParam::Coded(UI_TEXT_PARAM_LITERAL, TextCoded{name.Data()})});
                else
                    TextAppendCodedToBuffer(&text, TextCoded{name.Data()});
                TextEncodeStrToBuffer(&text, TEXT_SUMMARY_GAP);
            }
        CtlTextSetCodedText(FrameGetChild(m_frameId, 0), text.Data());
        ++m_refreshes;
        // The new text can have another height, so the old measure and the centring based on it no
        // longer hold.
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    uint32_t Refreshes() const { return m_refreshes; }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{SUMMARY_WIDTH, 0});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t text = FrameGetChild(m_frameId, 0);
        const Coord2f size = FrameGetNativeSizeOrZero(text);
        FrameSetPosSize(text, Coord2f{(record->width - size.x) / 2, (record->height - size.y) / 2}, size);
    }

private:
    uint32_t m_refreshes = 0;
};

void SummaryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSummary>::Proc(hdr, in, out); }

// ---- the step ----

class CNameStage final : public CCtlController, private Ui::INameCreatorEntryHost, private Ui::INameCreatorRulesHost {
public:
    void OnCreate(void* param) override {
        m_host = static_cast<ICharCreateHost*>(param);
        // The cast to the interface matters, because the pointer travels as an untyped parameter.
        // This class has several bases, so the address of the interface part can differ from this,
        // and the receiver must cast back to exactly the same type.
        FrameCreate(m_frameId, 0x30, CHAR_CREATE_NAME_CHILD_RULES, Ui::NameCreatorRulesProc,
                    static_cast<Ui::INameCreatorRulesHost*>(this));
        // The rules need a name mode before the entry reports one; later changes arrive through
        // NameModeChanged.
        if (Ui::CNameCreatorRules* rules = Rules())
            rules->SetNameMode(ParamGetFlag(PARAM_FLAG_YOTD) ? NAME_MODE_CHS : NAME_MODE_ENGLISH);
        const uint32_t hint = CharCreateText(m_frameId, CHILD_HINT, 9, HINT_COLOR);
        CharCreateSetText(hint, TEXT_HINT, nullptr);
        FrameCreate(m_frameId, 0x30, CHAR_CREATE_NAME_CHILD_ENTRY, Ui::NameCreatorEntryProc,
                    static_cast<Ui::INameCreatorEntryHost*>(this));
        FrameCreate(m_frameId, 0x30, CHAR_CREATE_NAME_CHILD_SUMMARY, SummaryProc, nullptr);
        if (Ui::CNameCreatorEntry* entry = Entry()) {
            FrameSetMouseInput(entry->GetEdit(), 0x11F);
            // Filling in the default name can report a text change while the step is still being
            // built. NameChanged ignores it because m_ready is false, and the explicit call below
            // handles the starting text once.
            entry->SetText(ParamIsStringEmpty(PARAM_STRING_DEFAULTCHARNAME) ? u""
                                                                           : ParamGetString(PARAM_STRING_DEFAULTCHARNAME));
        }
        m_ready = true;
        NameChanged();
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
    void GetName(char16_t* out, unsigned chars) const {
        if (!chars)
            return;
        // The output is made an empty string first, so a missing entry still leaves a terminated
        // result. With chars at 0 the buffer is not touched at all.
        out[0] = 0;
        if (Ui::CNameCreatorEntry* entry = Entry()) {
            TArray<char16_t> text;
            entry->GetText(&text);
            // The copy is limited by both the caller's buffer and NAME_CHARS, so a larger buffer
            // does not yield a longer name.
            StrCopy(out, text.Data(), std::min(chars, NAME_CHARS));
        }
    }
    bool IsValid() const {
        Ui::CNameCreatorEntry* entry = Entry();
        return entry && entry->IsValid();
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight}; }
    // The rules at the bottom left with the hint above them; the summary
    // in the right two thirds from 100 below the top, the entry under it.
    void OnArrange(FrameArrangeRecord* record) override {
        // Positions count upwards from the bottom edge: y 0 is the bottom, and a distance from the
        // top is subtracted from h.
        const float w = record->width, h = record->height;
        const float line = FrameGetFontHeight(0);
        const uint32_t rules = FrameGetChild(m_frameId, CHAR_CREATE_NAME_CHILD_RULES);
        const Coord2f r = FrameMeasureOrZero(rules, Coord2f{RULES_WIDTH, h});
        FrameSetPosSize(rules, Coord2f{32, 0}, Coord2f{RULES_WIDTH, r.y});
        const uint32_t hint = FrameGetChild(m_frameId, CHILD_HINT);
        const Coord2f t = FrameMeasureOrZero(hint, Coord2f{RULES_WIDTH, h});
        // The hint sits half a text line above the rules: with rules 120 high and a line of 20 it
        // starts at 130.
        FrameSetPosSize(hint, Coord2f{32, r.y + line / 2}, Coord2f{RULES_WIDTH, t.y});
        const float left = 32 + (w - 32) * 0.3333f;
        const uint32_t summary = FrameGetChild(m_frameId, CHAR_CREATE_NAME_CHILD_SUMMARY);
        const Coord2f s = FrameMeasureOrZero(summary, Coord2f{w - left, h});
        // The summary is centred in what lies right of left. With w 1232, left is about 432 and
        // 800 remain, so a summary 400 wide starts at about 632. With h 900 and a height of 200 it
        // starts at 600, and an entry 40 high goes below it at 560.
        const float summaryX = left + (w - left - s.x) / 2, summaryY = h - 100 - s.y;
        FrameSetPosSize(summary, Coord2f{summaryX, summaryY}, s);
        const uint32_t entry = FrameGetChild(m_frameId, CHAR_CREATE_NAME_CHILD_ENTRY);
        const Coord2f e = FrameMeasureOrZero(entry, Coord2f{w - summaryX, h});
        // The entry is at least 300 wide: a measured 220 becomes 300, while 340 stays.
        const float entryWidth = std::max(e.x, 300.0f);
        FrameSetPosSize(entry, Coord2f{summaryX, summaryY - e.y}, Coord2f{entryWidth, e.y});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_SHOW) {
            Shown(in != nullptr);
        } else if (msgId == FRAME_MSG_UPDATE && m_value != m_target) {
            // Within 0.01 the value is set to the target exactly. That makes the test above false,
            // so the easing and the redraws stop.
            if (std::abs(m_target - m_value) < 0.01f)
                m_value = m_target, m_velocity = 0;
            else
                CharCreateSmoothDamp(&m_value, m_target, &m_velocity, 0.1f, static_cast<const FrameUpdateRecord*>(in)->elapsed);
            FrameInvalidate(m_frameId);
        }
    }

private:
    uint32_t Code() const { return FrameGetChildCode(m_frameId); }
    // Gives null until the entry frame exists, so callers have to check. The cast relies on this
    // child code being used for a frame made with NameCreatorEntryProc.
    Ui::CNameCreatorEntry* Entry() const {
        const uint32_t entry = FrameGetChild(m_frameId, CHAR_CREATE_NAME_CHILD_ENTRY);
        return entry ? static_cast<Ui::CNameCreatorEntry*>(FrameGetInstance(entry)) : nullptr;
    }
    Ui::CNameCreatorRules* Rules() const {
        const uint32_t rules = FrameGetChild(m_frameId, CHAR_CREATE_NAME_CHILD_RULES);
        return rules ? static_cast<Ui::CNameCreatorRules*>(FrameGetInstance(rules)) : nullptr;
    }
    void Shown(bool shown) {
        if (!m_host)
            return;
        if (!shown) {
            // Focus is dropped only if this step's own edit holds it, so focus that has already
            // moved elsewhere is left alone.
            if (Ui::CNameCreatorEntry* entry = Entry())
                if (FrameGetFocus() == entry->GetEdit())
                    FrameSetFocus(0);
            // Next may have been turned off here by an invalid name. It is turned on again when
            // hiding, so that state does not outlast the step.
            m_host->EnableNext(Code(), true);
            return;
        }
        // The name may have changed while the step was hidden, when NameChanged leaves Next alone,
        // so the button is set afresh here.
        m_host->EnableNext(Code(), IsValid());
        if (Ui::CNameCreatorEntry* entry = Entry())
            entry->Focus();
        m_value = 0, m_velocity = 0, m_target = 1;
        FrameTweenOpacity(FrameGetChild(m_frameId, CHAR_CREATE_NAME_CHILD_RULES), 0, 1, 0.25f, 4);
        FrameTweenOpacity(FrameGetChild(m_frameId, CHILD_HINT), 0, 1, 0.25f, 4);
        if (const uint32_t summary = FrameGetChild(m_frameId, CHAR_CREATE_NAME_CHILD_SUMMARY))
            static_cast<CSummary*>(FrameGetInstance(summary))->Refresh();
    }
    void NameChanged() {
        if (!m_ready)
            return;
        if (Ui::CNameCreatorRules* rules = Rules())
            rules->Refresh();
        char16_t name[NAME_CHARS];
        GetName(name, NAME_CHARS);
        const bool valid = IsValid();
        // Only a shown step may set Next; otherwise filling in the default name during creation
        // could switch the button for a step that is not on screen.
        if (m_host && FrameIsShown(m_frameId))
            m_host->EnableNext(Code(), valid);
        // An invalid or empty name is not stored, so the creation keeps the last valid one. If a
        // valid name is spoiled by one more letter, Next goes off but the stored name stays as it
        // was before that letter.
        if (valid && name[0])
            CharCreateCreation()->SetName(name);
    }

    // Ui::INameCreatorEntryHost
    uint32_t CreatorType(uint32_t, Ui::CNameCreatorEntry*) override { return CREATOR_CHARACTER; }
    void TextChanged(uint32_t, Ui::CNameCreatorEntry*) override { NameChanged(); }
    void EnterPressed(uint32_t, Ui::CNameCreatorEntry*) override {
        // Enter obeys the same check as Next, so on an invalid name it does nothing.
        if (IsValid() && m_host)
            m_host->PressNext(Code());
    }
    void NameModeChanged(uint32_t, Ui::CNameCreatorEntry*, uint32_t mode) override {
        if (Ui::CNameCreatorRules* rules = Rules())
            rules->SetNameMode(mode);
    }
    // Ui::INameCreatorRulesHost
    uint32_t CreatorType() override { return CREATOR_CHARACTER; }
    uint32_t FailedRuleFlags() override {
        Ui::CNameCreatorEntry* entry = Entry();
        // Without an entry all bits are set, so each rule reads as failed. The rules frame is
        // created before the entry, so it can ask this early.
        return entry ? entry->GetFailedRuleFlags() : 0xFFFFFFFF;
    }
    uint32_t VacantCount() override {
        Ui::CNameCreatorEntry* entry = Entry();
        return entry ? entry->GetVacantCount() : 0;
    }

    ICharCreateHost* m_host = nullptr;
    bool m_ready = false;
    float m_value = 0, m_target = 0, m_velocity = 0;
};

}  // namespace

void CharCreateNameProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CNameStage>::Proc(hdr, in, out); }

void CharCreateNameGetText(uint32_t frameId, char16_t* out, unsigned chars) {
    if (chars)
        out[0] = 0;
    // The class check must come before the cast, since any frame id may be passed in. For 0 or a
    // frame of another class the caller gets the empty string set above.
    if (frameId && FrameHasClass(frameId, CharCreateNameProc))
        static_cast<CNameStage*>(FrameGetInstance(frameId))->GetName(out, chars);
}
