// The AI panel of the agent debug floater and its rows.

#include "Vara/Ui/Widgets/AgentDebug/AdCharAiStatus.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Services/Token/Token.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentDebug {

namespace AdAiFile {

using AgentStatus::AsAgentFacts;
using AgentStatus::AsEnv;

// Lists what one character's AI is weighing: each row shows a decision, its weighted score and a
// bar, with sub-scores that fold out. A panel message names the agent; the panel then listens to
// that agent's character, looking again every frame until there is one. Opening the panel or
// choosing an agent submits a command line for the feed. Offers then arrive one at a time and a
// closing update ends the round: it marks the row of the decision taken and drops rows left from a
// longer round. Row frames are reused between rounds, so the row counters must stay in step with
// the frames that exist.
constexpr uint32_t AI_TEXT_STYLES = 0x830, AI_PANEL_STYLES = 0x30, AI_ROW_STYLES = 0x130, AI_BAR_STYLES = 0x230;
constexpr float AI_GAP = 7, AI_SUB_INDENT = 10;
// The bound given when a frame is measured for its own size, large so that the limit does not
// shape the result.
constexpr Coord2f AI_UNBOUNDED{4096, 4096};
constexpr CtlProgressColors AI_BAR_NORMAL{0xFF000000, 0xFFEA990C, 0xFFEA990C, 0xFFFFFFFF, 0xFFEA990C};
// Used when AdAiBarOf reports a negative value, so that such a bar can be told from a considered
// one that is merely empty.
constexpr CtlProgressColors AI_BAR_NOT_CONSIDERED{0xFFFF0C0C, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000};
// Submitted bare when the panel opens; a choice in the agent list adds a space and the agent's
// number.
constexpr const char16_t* AI_FEED_COMMAND = u"/.intel debug floaters";

// Applies colours and ratio together because an entry row's bar outlives its entry: a row that
// showed a negative score must get its normal colours back when the next entry has a valid one.
void SetBar(uint32_t bar, const AdAiBar& value) {
    if (!bar)
        return;
    CtlProgressHideText(bar);
    CtlProgressSetColors(bar, value.considered ? AI_BAR_NORMAL : AI_BAR_NOT_CONSIDERED);
    CtlProgressSetRatio(bar, value.ratio);
}

// A drop list entry of words as they stand.
void AddText(uint32_t list, int32_t value, const char16_t* text) {
    // The coded text needs a named local: TextCoded receives just a pointer into it, which has to
    // stay valid through the call.
    const TArray<char16_t> coded = UiLiteral(text);
    CtlDropListAddText(list, value, TextCoded{coded.Data()});
}

uint32_t MakeBar(uint32_t parent, uint32_t code) {
    return FrameCreate(parent, AI_BAR_STYLES, code, CtlProgressProc, nullptr);
}

// A hidden or missing frame measures as zero, so the layout code can add up all its children
// without asking which are shown.
Coord2f Native(uint32_t frame) { return frame && FrameIsShown(frame) ? FrameMeasureOrZero(frame, AI_UNBOUNDED) : Coord2f{}; }

// The cast is unchecked, so the code must be that of a child made as a CAdExpandToggle. Gives null
// when the child does not exist, which callers treat as collapsed.
CAdExpandToggle* Toggle(uint32_t parent, uint32_t code) {
    const uint32_t frame = FrameGetChild(parent, code);
    return frame ? static_cast<CAdExpandToggle*>(FrameGetInstance(frame)) : nullptr;
}

// Places a frame at its own size with its top at *top (y grows upward).
void PlaceBelow(uint32_t frame, float x, float* top) {
    // A hidden frame leaves *top alone, so the next one moves up into its place and no gap
    // remains.
    if (!frame || !FrameIsShown(frame))
        return;
    const Coord2f n = FrameGetNativeSizeOrZero(frame);
    *top -= n.y;
    FrameSetPosSize(frame, Coord2f{x, *top}, n);
}

}  // namespace AdAiFile
using namespace AdAiFile;

// A negative value means the entry was not considered and gives an empty bar. Otherwise the ratio
// is the value's share of the weight, held to 0..1: a score of 1.5 with weight 2 fills 0.75, a
// score of 3 with weight 2 fills the whole bar. A weight of zero divides by 1 instead, so the
// value itself is the ratio.
AdAiBar AdAiBarOf(float value, float weight) {
    if (value < 0)
        return AdAiBar{false, 0};
    return AdAiBar{true, std::clamp(value / (weight == 0 ? 1.0f : weight), 0.0f, 1.0f)};
}

// Builds the two texts of a row. An entry with id 12 and a non-zero key, label "Melee", weight 2
// and score 1.5 gives "Skill 12 - Melee" and "x2.00 = 1.5000". With key and id both zero the
// decision part stays empty and the name starts at the dash.
void AdAiEntryLines(const CharClient::AiEntry& entry, TArray<char16_t>* name, TArray<char16_t>* score) {
    // A skill's decision is named by its content id; another by the token
    // its id holds.
    char16_t decision[64] = {};
    if (entry.key != 0) {
        StrPrintf(decision, 64, u"Skill %u", entry.id);
    } else if (entry.id != 0) {
        char narrow[64] = {};
        // The token comes out as narrow characters and is widened one by one. Going through
        // unsigned char keeps bytes above 127 from being sign-extended, and stopping at 63 leaves
        // the zero that ends the array.
        Token32ToString(narrow, 64, entry.id);
        for (unsigned i = 0; i < 63 && narrow[i]; ++i)
            decision[i] = static_cast<char16_t>(static_cast<unsigned char>(narrow[i]));
    }
    name->Clear();
    name->AppendPrintf(u"%s - %s", decision, entry.label.Count() ? entry.label.Data() : u"");
    // Caps the name at 256 elements; the last becomes the terminator, so at most 255 characters
    // are shown.
    if (name->Count() > 256) {
        name->SetCount(256);
        (*name)[255] = 0;
    }
    score->Clear();
    score->AppendPrintf(u"x%0.2f = %0.4f", static_cast<double>(entry.weight), static_cast<double>(entry.score));
}

// ---- a sub-score ----

void CAdAiSubItemRow::OnCreate(void*) {
    FrameCreate(m_frameId, AI_TEXT_STYLES, 0, CtlTextProc, nullptr);
    MakeBar(m_frameId, 1);
}

// A sub-score has no weight of its own, so the bar is drawn against 1: a value of 0.4 fills 0.4 of
// it. An empty name gets a placeholder, which keeps the text line from collapsing.
void CAdAiSubItemRow::Set(const CharClient::AiSubItem& item) {
    UiSetLiteralText(FrameGetChild(m_frameId, 0), item.name.Count() && item.name[0] ? item.name.Data() : u"- not named -");
    SetBar(FrameGetChild(m_frameId, 1), AdAiBarOf(item.value, 1));
    FrameInvalidateMeasure(m_frameId);
}

// The bar's size is a constant here and in OnArrange, so it takes up room whatever the bar frame
// would measure.
void CAdAiSubItemRow::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f text = Native(FrameGetChild(m_frameId, 0));
    *record->nativeSize = Coord2f{std::max(text.x, AD_AI_BAR_WIDTH), text.y + CTL_PROGRESS_BAR_HEIGHT};
}

// Works down from the record's height because y grows upward: the text takes the top and the bar
// goes straight under it.
void CAdAiSubItemRow::OnArrange(FrameArrangeRecord* record) {
    float top = record->height;
    PlaceBelow(FrameGetChild(m_frameId, 0), 0, &top);
    if (const uint32_t bar = FrameGetChild(m_frameId, 1)) {
        top -= CTL_PROGRESS_BAR_HEIGHT;
        FrameSetPosSize(bar, Coord2f{0, top}, Coord2f{AD_AI_BAR_WIDTH, CTL_PROGRESS_BAR_HEIGHT});
    }
}

// ---- an entry row ----

void CAdAiEntryRow::OnCreate(void*) {
    // The row passes itself as the toggle's listener, so a click comes back through OnToggle. The
    // toggle starts hidden; SetAiEntry shows it for an entry that has sub-items.
    CtlCreateParam toggle{static_cast<IAdToggleNotify*>(this), 0};
    FrameShow(FrameCreate(m_frameId, AI_ROW_STYLES, AD_ROW_TOGGLE, TCtlInstance<CAdExpandToggle>::Proc, &toggle), false);
    FrameCreate(m_frameId, AI_PANEL_STYLES, AD_ROW_NAME, CtlTextProc, nullptr);
    MakeBar(m_frameId, AD_ROW_BAR);
    FrameCreate(m_frameId, AI_PANEL_STYLES, AD_ROW_SCORE, CtlTextProc, nullptr);
}

// Label and key must both agree, since different skills may carry the same label. A null name
// compares as an empty one.
bool CAdAiEntryRow::Matches(const char16_t* name, uint32_t key) const {
    const char16_t* label = m_label.Count() ? m_label.Data() : u"";
    return key == m_key && StrCmp(label, name ? name : u"") == 0;
}

// Sets bit 0 of the flags, which lasts until SetAiEntry gives the row its next entry.
void CAdAiEntryRow::MarkActive() {
    m_flags |= 1;
    FrameInvalidate(m_frameId);
}

// Fills a new row or refills one from the round before. The mark of the active decision is cleared
// here, because the decision is known only when the round ends.
void CAdAiEntryRow::SetAiEntry(const CharClient::AiEntry& entry) {
    m_label = entry.label;
    // Matches compares the label as a terminated string, so a zero is added when the source brings
    // none; an empty label becomes a single zero.
    if (!m_label.Count() || m_label[m_label.Count() - 1] != 0)
        m_label.Add(0);
    m_key = entry.key;
    TArray<char16_t> name, score;
    AdAiEntryLines(entry, &name, &score);
    UiSetLiteralText(FrameGetChild(m_frameId, AD_ROW_NAME), name.Data());
    UiSetLiteralText(FrameGetChild(m_frameId, AD_ROW_SCORE), score.Data());
    SetBar(FrameGetChild(m_frameId, AD_ROW_BAR), AdAiBarOf(entry.score, entry.weight));
    m_flags &= ~1u;
    FrameInvalidate(m_frameId);
    FrameShow(FrameGetChild(m_frameId, AD_ROW_TOGGLE), entry.subItems.Count() != 0);
    // The old sub-rows have to go while m_subRows still holds their number; it is overwritten a
    // few steps below.
    for (uint32_t i = 0; i < m_subRows; ++i)
        FrameDestroy(FrameGetChild(m_frameId, AD_ROW_FIRST_SUB + i));
    // The toggle frame survives the refill, so a row the user opened stays open when its sub-rows
    // are built anew.
    const CAdExpandToggle* toggle = Toggle(m_frameId, AD_ROW_TOGGLE);
    const bool expanded = toggle && toggle->IsExpanded();
    // Sub-items past AD_AI_MAX_SUB_ROWS are not shown, and m_subRows counts just the rows made
    // here.
    m_subRows = std::min<uint32_t>(entry.subItems.Count(), AD_AI_MAX_SUB_ROWS);
    for (uint32_t i = 0; i < m_subRows; ++i) {
        const uint32_t sub =
            FrameCreate(m_frameId, AI_ROW_STYLES & ~FRAME_STYLE_INSTANCE_PRESET, AD_ROW_FIRST_SUB + i,
                        TCtlInstance<CAdAiSubItemRow>::Proc, nullptr);
        if (auto* row = static_cast<CAdAiSubItemRow*>(FrameGetInstance(sub)))
            row->Set(entry.subItems[i]);
        FrameShow(sub, expanded);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Folding only shows or hides the sub-rows. Hidden ones measure as zero, so the new measure is
// what makes the row shrink or grow.
void CAdAiEntryRow::OnToggle(uint32_t) {
    const CAdExpandToggle* toggle = Toggle(m_frameId, AD_ROW_TOGGLE);
    for (uint32_t i = 0; i < m_subRows; ++i)
        FrameShow(FrameGetChild(m_frameId, AD_ROW_FIRST_SUB + i), toggle && toggle->IsExpanded());
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// A line of the toggle and the name, a line of the bar and the score, then
// the sub-rows indented.
void CAdAiEntryRow::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f toggle = Native(FrameGetChild(m_frameId, AD_ROW_TOGGLE));
    const Coord2f name = Native(FrameGetChild(m_frameId, AD_ROW_NAME));
    const Coord2f score = Native(FrameGetChild(m_frameId, AD_ROW_SCORE));
    float width = std::max(toggle.x + name.x, AD_AI_BAR_WIDTH + score.x);
    float height = std::max(toggle.y, name.y) + std::max(CTL_PROGRESS_BAR_HEIGHT, score.y);
    for (uint32_t i = 0; i < m_subRows; ++i) {
        const Coord2f sub = Native(FrameGetChild(m_frameId, AD_ROW_FIRST_SUB + i));
        width = std::max(width, AI_SUB_INDENT + sub.x);
        height += sub.y;
    }
    *record->nativeSize = Coord2f{width, height};
}

// Has to follow the same lines as OnMeasure, or the children would not fit the height the row
// asked for.
void CAdAiEntryRow::OnArrange(FrameArrangeRecord* record) {
    float top = record->height;
    const uint32_t toggle = FrameGetChild(m_frameId, AD_ROW_TOGGLE), name = FrameGetChild(m_frameId, AD_ROW_NAME);
    const Coord2f t = Native(toggle), n = FrameGetNativeSizeOrZero(name);
    const float line = std::max(t.y, n.y);
    if (toggle && FrameIsShown(toggle))
        FrameSetPosSize(toggle, Coord2f{0, top - t.y}, t);
    // With the toggle hidden t.x is zero, so the name starts at the row's left edge.
    FrameSetPosSize(name, Coord2f{t.x, top - n.y}, n);
    top -= line;
    const uint32_t score = FrameGetChild(m_frameId, AD_ROW_SCORE);
    const Coord2f s = FrameGetNativeSizeOrZero(score);
    const float second = std::max(CTL_PROGRESS_BAR_HEIGHT, s.y);
    FrameSetPosSize(FrameGetChild(m_frameId, AD_ROW_BAR), Coord2f{0, top - CTL_PROGRESS_BAR_HEIGHT},
                    Coord2f{AD_AI_BAR_WIDTH, CTL_PROGRESS_BAR_HEIGHT});
    FrameSetPosSize(score, Coord2f{AD_AI_BAR_WIDTH, top - s.y}, s);
    top -= second;
    for (uint32_t i = 0; i < m_subRows; ++i)
        PlaceBelow(FrameGetChild(m_frameId, AD_ROW_FIRST_SUB + i), AI_SUB_INDENT, &top);
}

// The background of the active decision is drawn with the row's content, which is why setting or
// clearing the mark also invalidates the frame.
void CAdAiEntryRow::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT && in && IsActive())
        CtlAddSolidQuad(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, AD_AI_ACTIVE_COLOR, 0);
}

// ---- the panel ----

void CAdCharAiStatus::OnCreate(void*) {
    // The panel needs the per-frame update only while it waits for a character; LookForCharacter
    // turns it on.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    FrameSetExcludable(m_frameId, false);
    const uint32_t notInControl = FrameCreate(m_frameId, AI_TEXT_STYLES, AD_AI_NOT_IN_CONTROL, CtlTextProc, nullptr);
    UiSetLiteralText(notInControl, u"    [AI is not in control]");
    CtlTextSetColor(notInControl, AD_AI_NOT_IN_CONTROL_COLOR);
    FrameShow(notInControl, false);
    CtlCreateParam toggle{static_cast<IAdToggleNotify*>(this), 0};
    FrameCreate(m_frameId, AI_ROW_STYLES, AD_AI_TOGGLE, TCtlInstance<CAdExpandToggle>::Proc, &toggle);
    FrameCreate(m_frameId, AI_TEXT_STYLES, AD_AI_STATE, CtlTextProc, nullptr);
    FrameCreate(m_frameId, AI_TEXT_STYLES, AD_AI_TARGET, CtlTextProc, nullptr);
    const uint32_t filter = FrameCreate(m_frameId, AI_PANEL_STYLES, AD_AI_FILTER, CtlDropListStdProc, nullptr);
    FrameCreate(m_frameId, AI_PANEL_STYLES, AD_AI_AGENTS, CtlDropListStdProc, nullptr);
    // Runs over the child codes as one unbroken range, so a child added between these two codes
    // must be created above this loop.
    for (uint32_t code = AD_AI_NOT_IN_CONTROL; code <= AD_AI_AGENTS; ++code)
        FrameSetExcludable(FrameGetChild(m_frameId, code), false);
    // Filling the list and setting its selection must not pass for a user's choice; OnFrameMsg
    // drops notifications while this is set.
    m_filling = true;
    if (filter) {
        AddText(filter, AD_AI_FILTER_STANDALONE, u"Standalone");
        AddText(filter, AD_AI_FILTER_CHARACTERS, u"Characters");
        AddText(filter, AD_AI_FILTER_GADGETS, u"Gadgets");
        CtlDropListSetSelection(filter, AD_AI_FILTER_STANDALONE);
    }
    m_filling = false;
    // Comes after the filter has its selection, since FillAgents reads it to decide what to list.
    FillAgents();
    UpdateHeader();
}

// Takes the panel off the character's listeners, so the character does not call a panel that is
// gone.
void CAdCharAiStatus::OnDestroy() { SetCharacter(0); }

bool CAdCharAiStatus::IsExpanded() const {
    const CAdExpandToggle* toggle = Toggle(m_frameId, AD_AI_TOGGLE);
    return toggle && toggle->IsExpanded();
}

// Leaves the old character before looking for the new one, so setting the same agent twice does
// not register the panel twice. The agent is kept even when no character is found, which lets the
// search go on. Agent 0 just lets go.
void CAdCharAiStatus::SetCharacter(uint32_t agent) {
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = nullptr;
    m_agent = agent;
    const CharClient::CContext* characters = CharClientContext();
    // Only a finalized character tells its listeners that it goes away.
    if (agent && characters)
        m_character = characters->CharacterFindFinalized(agent);
    if (m_character)
        m_character->AddNotify(this);
}

void CAdCharAiStatus::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    ASSERTMSG(hdr->msgId == AD_PANEL_MSG_SET, "No valid case for switch variable 'hdr.msgId'");
    if (hdr->msgId != AD_PANEL_MSG_SET)
        return;
    // The agent's id travels in the pointer itself; nothing is dereferenced, and a null pointer
    // means no agent.
    SetCharacter(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in)));
    UpdateHeader();
    LookForCharacter();
}

// The server finalizes a character after its agent is there: until it has,
// the panel looks for it each frame.
void CAdCharAiStatus::LookForCharacter() {
    if (m_agent && !m_character)
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    else
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

void CAdCharAiStatus::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        if (m_character || !m_agent)
            return;
        // Tries the lookup again with the agent already stored. Once it succeeds, LookForCharacter
        // ends the updates, so the steps below run once for each character found.
        SetCharacter(m_agent);
        if (!m_character)
            return;
        LookForCharacter();
        // A panel opened before the character came asks for its feed now.
        if (IsExpanded())
            Submit(AI_FEED_COMMAND);
        UpdateHeader();
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY || !in || m_filling)
        return;
    const auto* note = static_cast<const FrameNotifyRecord*>(in);
    if (note->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION)
        return;
    if (note->childCode == AD_AI_FILTER) {
        FillAgents();
    } else if (note->childCode == AD_AI_AGENTS) {
        // Values above zero are agent ids; "(Best)" is 0, and a negative value counts as 0 too.
        // Choosing agent 57 submits "/.intel debug floaters 57", choosing "(Best)" submits the
        // same line with 0.
        const int32_t value = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, AD_AI_AGENTS));
        m_debugTarget = value > 0 ? static_cast<uint32_t>(value) : 0;
        char16_t line[128];
        StrPrintf(line, 128, u"%s %u", AI_FEED_COMMAND, m_debugTarget);
        Submit(line);
    }
}

// The command table has no such command: the processor hands the line and
// the character's agent to the game server.
void CAdCharAiStatus::Submit(const char16_t* line) { ChatCommandProcess(line, m_agent); }

void CAdCharAiStatus::OnToggle(uint32_t toggleFrame) {
    if (toggleFrame != FrameGetChild(m_frameId, AD_AI_TOGGLE))
        return;
    // Asks for the feed on opening only, and only with a character there. If it comes later, the
    // update branch of OnFrameMsg asks instead.
    if (m_character && IsExpanded())
        Submit(AI_FEED_COMMAND);
    UpdateHeader();
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Rebuilds the agent list for the chosen filter. "(Best)" stands first with value 0 and is
// selected at the end; with the standalone filter it is the only entry.
void CAdCharAiStatus::FillAgents() {
    const uint32_t list = FrameGetChild(m_frameId, AD_AI_AGENTS);
    if (!list)
        return;
    m_filling = true;
    CtlDropListClear(list);
    AddText(list, 0, u"(Best)");
    const int32_t filter = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, AD_AI_FILTER));
    if (filter == AD_AI_FILTER_CHARACTERS || filter == AD_AI_FILTER_GADGETS) {
        TArray<uint32_t> agents;
        AsEnv().Agents(&agents);
        for (uint32_t agent : agents) {
            AsAgentFacts f;
            // An agent whose facts cannot be read is left out, as its kind is unknown.
            if (!AsEnv().Facts(agent, &f))
                continue;
            const bool character = f.type == AgentStatus::AS_AGENT_CHAR;
            // Attack targets are listed together with the gadgets.
            const bool gadget = f.type == AgentStatus::AS_AGENT_GADGET || f.type == AgentStatus::AS_AGENT_ATTACK_TARGET;
            if (filter == AD_AI_FILTER_CHARACTERS ? !character : !gadget)
                continue;
            char16_t text[96];
            StrPrintf(text, 96, u"%u : %s", agent, f.name ? f.name : u"");
            AddText(list, static_cast<int32_t>(agent), text);
        }
    }
    CtlDropListSetSelection(list, 0);
    m_filling = false;
}

// Brings the texts and the visibility of all children in line with the character's state and the
// toggle. It copes with having no character: the state reads "[none]" and the target "0 :
// (standalone)".
void CAdCharAiStatus::UpdateHeader() {
    const CharClient::AiState* state = m_character ? &m_character->GetAiState() : nullptr;
    FrameShow(FrameGetChild(m_frameId, AD_AI_NOT_IN_CONTROL), state && !state->inControl);
    UiSetLiteralText(FrameGetChild(m_frameId, AD_AI_STATE),
                     state && state->decision.Count() && state->decision[0] ? state->decision.Data() : u"[none]");
    char16_t target[96];
    AsAgentFacts f;
    // Needs both a target and its facts. A target without facts still shows its number, with the
    // standalone wording after it.
    if (state && state->targetAgentId && AsEnv().Facts(state->targetAgentId, &f))
        StrPrintf(target, 96, u"%u : %s", state->targetAgentId, f.name ? f.name : u"");
    else
        StrPrintf(target, 96, u"%u : (standalone)", state ? state->targetAgentId : 0u);
    UiSetLiteralText(FrameGetChild(m_frameId, AD_AI_TARGET), target);
    const bool expanded = IsExpanded();
    FrameShow(FrameGetChild(m_frameId, AD_AI_FILTER), expanded);
    FrameShow(FrameGetChild(m_frameId, AD_AI_AGENTS), expanded);
    for (uint32_t i = 0; i < m_rowsMade; ++i)
        FrameShow(FrameGetChild(m_frameId, AD_AI_FIRST_ROW + i), expanded);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// Drops the pointer but keeps the agent, so LookForCharacter starts the per-frame search again and
// the panel picks up a new character under the same id.
void CAdCharAiStatus::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_avCharacter->GetCharacter()");
    if (m_character)
        m_character->RemoveNotify(this);
    m_character = nullptr;
    LookForCharacter();
}

// Ends a round of offers. The order matters: the best entries become rows first, then the decision
// can be matched against them, and only then is it known which old rows are left over.
void CAdCharAiStatus::OnAiUpdate(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_avCharacter->GetCharacter()");
    // A chosen agent's entries were listed as they came; with "(Best)" the
    // best of each id is listed now.
    if (m_debugTarget == 0)
        for (auto& slot : m_best)
            AddRow(slot.value);
    // Cleared even when an agent is chosen, so that entries gathered under "(Best)" do not turn up
    // in a later round.
    m_best.Clear();
    const CharClient::AiState& state = character->GetAiState();
    // Does not stop at the first match: every row of this round with the decision's label and key
    // is marked.
    for (uint32_t i = 0; i < m_rowsNext; ++i)
        if (auto* row = static_cast<CAdAiEntryRow*>(FrameGetInstance(FrameGetChild(m_frameId, AD_AI_FIRST_ROW + i))))
            if (row->Matches(state.decision.Count() ? state.decision.Data() : u"", state.key))
                row->MarkActive();
    // Rows past this round's count still show older entries. After a round of 5 rows, one of 3
    // destroys the rows at index 3 and 4 and leaves m_rowsMade at 3.
    for (uint32_t i = m_rowsNext; i < m_rowsMade; ++i)
        FrameDestroy(FrameGetChild(m_frameId, AD_AI_FIRST_ROW + i));
    m_rowsUsed = m_rowsMade = m_rowsNext;
    // The next round starts again at the first row and overwrites the frames that remain.
    m_rowsNext = 0;
    UpdateHeader();
}

// With a chosen agent each entry becomes a row at once, in the order offered. With "(Best)" it
// competes by id and waits for OnAiUpdate: of scores 0.4, 0.7 and 0.7 for one id, the third is
// turned away.
void CAdCharAiStatus::OnAiEntryOffered(CharClient::CCharacter* character, const CharClient::AiEntry& entry) {
    ASSERTMSG(character == m_character, "character == m_avCharacter->GetCharacter()");
    if (m_debugTarget != 0) {
        AddRow(entry);
        return;
    }
    // The first of equal scores stays.
    const CharClient::AiEntry* kept = m_best.Get(entry.id);
    if (kept && kept->score >= entry.score)
        return;
    m_best.Add(entry.id, entry);
}

void CAdCharAiStatus::AddRow(const CharClient::AiEntry& entry) {
    const int32_t filter = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, AD_AI_FILTER));
    // The standalone filter takes entries without a target and the other two take those with one;
    // characters and gadgets are not told apart here. A value below the standalone one, such as a
    // negative one, counts as standalone.
    const bool standalone = filter <= AD_AI_FILTER_STANDALONE;
    if (standalone != (entry.targetAgentId == 0) || m_rowsNext >= AD_AI_MAX_ROWS)
        return;
    const uint32_t code = AD_AI_FIRST_ROW + m_rowsNext;
    uint32_t frame = FrameGetChild(m_frameId, code);
    // A frame from an earlier round is refilled; one is made only when this round runs past the
    // rows that exist.
    if (!frame) {
        frame = FrameCreate(m_frameId, AI_PANEL_STYLES, code, TCtlInstance<CAdAiEntryRow>::Proc, nullptr);
        FrameSetExcludable(frame, false);
    }
    ++m_rowsNext;
    // m_rowsNext counts this round's rows and m_rowsMade the frames that exist. Taking the larger
    // keeps older rows counted until OnAiUpdate removes them.
    m_rowsMade = std::max(m_rowsMade, m_rowsNext);
    FrameShow(frame, IsExpanded());
    if (auto* row = static_cast<CAdAiEntryRow*>(FrameGetInstance(frame)))
        row->SetAiEntry(entry);
}

// Text 1 on top; beside the toggle a column of the state and target line,
// the two drop lists and the rows.
void CAdCharAiStatus::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f notInControl = Native(FrameGetChild(m_frameId, AD_AI_NOT_IN_CONTROL));
    const Coord2f state = Native(FrameGetChild(m_frameId, AD_AI_STATE)), target = Native(FrameGetChild(m_frameId, AD_AI_TARGET));
    const Coord2f filter = Native(FrameGetChild(m_frameId, AD_AI_FILTER)), agents = Native(FrameGetChild(m_frameId, AD_AI_AGENTS));
    float width = state.x + AI_GAP + target.x, height = std::max(state.y, target.y);
    if (IsExpanded()) {
        width = std::max(width, filter.x + AI_GAP + agents.x);
        height += std::max(filter.y, agents.y);
    }
    // Needs no test for the toggle, because rows of a collapsed panel are hidden and add nothing.
    for (uint32_t i = 0; i < m_rowsMade; ++i) {
        const Coord2f row = Native(FrameGetChild(m_frameId, AD_AI_FIRST_ROW + i));
        width = std::max(width, row.x);
        height += row.y;
    }
    *record->nativeSize =
        Coord2f{std::max(notInControl.x, AD_ANCHOR + width), notInControl.y + std::max(AD_ANCHOR, height)};
}

// Places the children in the order OnMeasure adds them up. The toggle does not lower top, so the
// column beside it starts at the same height.
void CAdCharAiStatus::OnArrange(FrameArrangeRecord* record) {
    float top = record->height;
    PlaceBelow(FrameGetChild(m_frameId, AD_AI_NOT_IN_CONTROL), 0, &top);
    if (const uint32_t toggle = FrameGetChild(m_frameId, AD_AI_TOGGLE))
        FrameSetPosSize(toggle, Coord2f{0, top - AD_ANCHOR}, Coord2f{AD_ANCHOR, AD_ANCHOR});
    const float x = AD_ANCHOR;
    // Puts two frames side by side with their tops level, then moves top down by the taller one. A
    // hidden first frame has no width, so the second then starts just the gap away from the
    // column's edge.
    const auto pair = [&](uint32_t a, uint32_t b) {
        const uint32_t fa = FrameGetChild(m_frameId, a), fb = FrameGetChild(m_frameId, b);
        const Coord2f na = Native(fa), nb = Native(fb);
        if (fa)
            FrameSetPosSize(fa, Coord2f{x, top - na.y}, na);
        if (fb)
            FrameSetPosSize(fb, Coord2f{x + na.x + AI_GAP, top - nb.y}, nb);
        top -= std::max(na.y, nb.y);
    };
    pair(AD_AI_STATE, AD_AI_TARGET);
    if (IsExpanded())
        pair(AD_AI_FILTER, AD_AI_AGENTS);
    for (uint32_t i = 0; i < m_rowsMade; ++i)
        PlaceBelow(FrameGetChild(m_frameId, AD_AI_FIRST_ROW + i), x, &top);
}

}  // namespace Ui::AgentDebug
