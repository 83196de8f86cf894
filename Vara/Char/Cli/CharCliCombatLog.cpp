// Combat-log lines on agent-world timers, and the play-time tracker.

#include "Vara/Char/Cli/CharCliCombatLog.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"

namespace CharClient {

namespace {

// Builds coded chat lines about the controlled agent's gains, points and skill effects, and hands
// them to the chat sink after a delay. The Log methods drop what does not concern the controlled
// agent, encode the rest and pass it to AddLine, which keeps a copy in a heap entry with its own
// timer. When that timer runs out, the entry calls back into the log, which unlists it, sends its
// text and deletes it. CPlayTime stands apart: it holds a base value and a reference time and
// derives the running total from the clock.
ChatLineSink s_chatSink = nullptr;
SkillNameQuery s_skillName = nullptr;
constexpr uint32_t TEXT_SKILL_BY_CONTROLLED = 114793;
constexpr uint32_t TEXT_SKILL_ON_CONTROLLED = 114776;
constexpr uint32_t TEXT_NUMBER = 49780;
constexpr uint32_t TEXT_UNKNOWN_AGENT = 115757;

constexpr uint32_t TEXT_GAIN_WITH_BONUS = 104221;
constexpr uint32_t TEXT_GAIN = 48144;
constexpr uint32_t TEXT_WVW_POINTS = 278877;
constexpr uint32_t CHAT_LINE_KIND_COMBAT = 1;
constexpr uint32_t PLAY_TIME_STATE1_SECONDS = 10800;
constexpr uint32_t PLAY_TIME_STATE2_SECONDS = 18000;
constexpr uint32_t PLAY_TIME_STOP = 0xffffffff;

bool IsControlledAgent(const CAgent* agent) {
    return agent && agent == CharClientContext()->GetControlledAgent();
}

}  // namespace

void CombatLogSetChatSink(ChatLineSink sink) { s_chatSink = sink; }
void CombatLogSetSkillNameQuery(SkillNameQuery query) { s_skillName = query; }

// One pending line: its own timer and a copy of the text.
class CCombatLog::CEntry final : public CAgentTimer {
public:
    CEntry(CCombatLog* log, uint32_t key, const char16_t* text) : m_log(log), m_key(key) {
        // The + 1 copies the terminator too, so Text() can be handed out as a plain string.
        m_text.Assign(text, StrLen(text) + 1);
    }
    ~CEntry() override = default;
    const char16_t* Text() const { return m_text.Data(); }

private:
    friend struct MemAccess;
    // The log deletes this entry inside the call, so nothing may touch a member after it.
    void Fire() override { m_log->Fire(this); }

    CCombatLog* m_log;
    uint32_t m_key;
    TArray<char16_t> m_text;
};

// Entries point back to the log, so none may outlive it.
CCombatLog::~CCombatLog() { Clear(); }

void CCombatLog::AddLine(uint32_t delayMs, const char16_t* codedText) {
    if (!codedText)
        return;
    ++m_sequence;
    CEntry* entry = MemNew<CEntry>(MemCategoryGetCharClient(), this, m_sequence, codedText);
    // Listed before its timer starts, so that Fire finds it in m_pending.
    m_pending.Add(entry);
    entry->Start(delayMs);
}

void CCombatLog::LogGain(const CAgent* agent, uint32_t oldValue, uint32_t newValue, uint32_t bonus) {
    if (!IsControlledAgent(agent) || newValue <= oldValue)
        return;
    const uint32_t gain = newValue - oldValue;
    // The bonus is part of the gain and is shown apart from it: 100 to 150 with a bonus of 20
    // gives the numbers 30 and 20, without a bonus 50 and 0.
    const TextCoded line =
        bonus ? TextEncodeStrWithParams(TEXT_GAIN_WITH_BONUS, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, gain - bonus),
                                                               TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, bonus)})
              : TextEncodeStrWithParams(TEXT_GAIN, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, gain),
                                                    TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, 0)});
    AddLine(LINE_DELAY_MS, line.words);
}

void CCombatLog::LogWvwPoints(const CAgent* agent, uint32_t points) {
    if (!IsControlledAgent(agent))
        return;
    AddLine(LINE_DELAY_MS,
            TextEncodeStrWithParams(TEXT_WVW_POINTS, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, points)}).words);
}

void CCombatLog::LogSkillEvent(const CAgent* target, const CAgent* source, uint32_t value, const void* skill) {
    ASSERTMSG(target, "targetAgent");
    ASSERTMSG(skill, "skillDef");
    // When the controlled agent is both source and target, the "by" text wins and the other agent
    // is the controlled one itself. A null source counts as not controlled and gets the
    // unknown-agent name.
    const bool bySelf = IsControlledAgent(source);
    if (!bySelf && !IsControlledAgent(target))
        return;
    const char16_t* skillName = s_skillName ? s_skillName(skill) : nullptr;
    if (!skillName)
        return;
    // The other agent's name: a character's own; gadgets and attack targets
    // have theirs in the gadget context, which reads as unnamed here.
    const CAgent* other = bySelf ? target : source;
    const CCharacter* character = other ? CharClientContext()->CharacterFromAgent(other) : nullptr;
    const char16_t* name = character ? character->GetName() : nullptr;
    TArray<char16_t> number;
    const TextCoded amount =
        TextEncodeStrWithParamsToBuffer(&number, TEXT_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, value)});
    TArray<char16_t> unknown;
    // A literal name and a coded one use different parameter ids; the amount and the skill name
    // keep CODED_FIRST + 1 and + 2 in both cases.
    const TextParam nameParam =
        name && name[0] ? TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))
                        : TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextEncodeStrToBuffer(&unknown, TEXT_UNKNOWN_AGENT));
    AddLine(LINE_DELAY_MS, TextEncodeStrWithParams(bySelf ? TEXT_SKILL_BY_CONTROLLED : TEXT_SKILL_ON_CONTROLLED,
                                                   {nameParam, TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, amount),
                                                    TextParam::Coded(TEXT_PARAM_CODED_FIRST + 2, TextCoded(skillName))})
                               .words);
}

void CCombatLog::Fire(CEntry* entry) {
    // The entry leaves the list before the sink runs, so a sink that calls Clear does not delete
    // it a second time. Its text lasts only until the sink returns.
    for (unsigned i = 0; i < m_pending.Count(); ++i) {
        if (m_pending[i] == entry) {
            m_pending.RemoveAt(i);
            break;
        }
    }
    if (s_chatSink)
        s_chatSink(CHAT_LINE_KIND_COMBAT, entry->Text());
    MemDelete(entry);
}

void CCombatLog::Clear() {
    for (CEntry* entry : m_pending)
        MemDelete(entry);
    m_pending.Free();
}

void CPlayTime::SetPlayTime(uint32_t seconds, uint32_t offsetSeconds) {
    if (seconds == PLAY_TIME_STOP && offsetSeconds == PLAY_TIME_STOP) {
        m_active = false;
    } else {
        m_active = true;
        m_base = seconds;
        // The offset is folded into the base by the Refresh below: 1000 s with offset 10 at clock
        // 5000 gives reference 5010, then base 990 and reference 5000.
        m_reference = offsetSeconds + TimeGetSecondsSince2001Utc();
    }
    Refresh();
}

void CPlayTime::Refresh() {
    if (!m_active)
        return;
    const uint32_t now = TimeGetSecondsSince2001Utc();
    // Moves the reference to now without changing what GetPlayTime returns; base 990 at 5000 reads
    // 1050 at 5060 with or without a refresh between.
    m_base = now + m_base - m_reference;
    m_reference = now;
}

uint32_t CPlayTime::GetPlayTimeState() const {
    if (!m_active)
        return 0;
    const uint32_t seconds = GetPlayTime();
    // The limits belong to the higher state: 10799 gives 0, 10800 gives 1 and 18000 gives 2. A
    // stopped tracker also answers 0, so IsActive has to tell the two apart.
    return seconds < PLAY_TIME_STATE1_SECONDS ? 0 : seconds < PLAY_TIME_STATE2_SECONDS ? 1 : 2;
}

uint32_t CPlayTime::GetPlayTime() const {
    return m_active ? TimeGetSecondsSince2001Utc() + m_base - m_reference : 0;
}

}  // namespace CharClient
