/*
 * Takes the text of a developer command, looks up its first word in a keyword table and hands the
 * rest to the method for that keyword, which acts through an IAvTestHost or answers with help
 * text. Effects and models are picked by 1-based numbers into two file lists. A list is searched
 * when first needed and then kept until a refresh, so a printed number goes on meaning the same
 * file; a flag bit per list records that the search was made. The default host passes the work on
 * to the hooks, the view context and the model maker.
 */
#include "Vara/AgentView/AvTest.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Services/TokenTable/TokenTable.h"
#include "Vara/AgentView/AvCharModel.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvModelPort.h"

namespace AgentView {

namespace {

// These ids link kKeywords to the switch in ProcessCommand, so a new keyword needs an id, a table
// entry and a case.
enum : int32_t { KEYWORD_HEAD = 0, KEYWORD_EFFECT = 1, KEYWORD_ENABLE_EFFECTS = 2, KEYWORD_SHAPESHIFT = 3 };

constexpr TokenTableEntryW kKeywords[] = {
    {u"head", KEYWORD_HEAD},
    {u"effect", KEYWORD_EFFECT},
    {u"enableeffects", KEYWORD_ENABLE_EFFECTS},
    {u"shapeshift", KEYWORD_SHAPESHIFT},
};

// The table is built on the first call and shared afterwards. The 4 must equal the number of
// entries in kKeywords.
const CTokenTable& Keywords() {
    static const CTokenTable table(4, kKeywords);
    return table;
}

constexpr const char16_t* kHelp =
    u"AgentView commands:\n/.av effect               - Play an effect\n/.av enableeffects        - Enable or disable "
    u"effects played by the target\n/.av shapeshift           - Change model\n/.bobble head             - Toggle "
    u"bobblehead mode\n";
constexpr const char16_t* kEffectHelp =
    u"AgentView::Effect\n  /.av effect refresh         - Rebuild effect list\n  /.av effect #               - Play "
    u"effect";
constexpr const char16_t* kEnableHelp =
    u"AgentView::EnableEffects\n  /.av enableeffects off      - Disable effects played by the target\n  /.av "
    u"enableeffects on       - Reenable effects played by the target\n";
constexpr const char16_t* kShapeshiftHelp =
    u"AgentView::Shapeshift\n  /.av shapeshift refresh             - Rebuild model list\n  /.av shapeshift clear    "
    u"           - Revert model\n  /.av shapeshift target clear        - Revert selected target's model\n  /.av "
    u"shapeshift #                   - Apply model to self\n  /.av shapeshift Speces Name         - Apply species "
    u"override to self\n  /.av shapeshift target #            - Apply model to selected target\n  /.av shapeshift "
    u"target Species Name - Apply species override to selected target";

// ApplySpecies tries these folders from first to last and stops at the first hit, so the order
// decides when a name exists in two of them. The bare root comes last.
constexpr const char16_t* kSpeciesFolders[] = {
    u"Species.Cinematic Species",          u"Species.Diplomacy Species",
    u"Species.Event Species",              u"Species.Intelligent Creature Species",
    u"Species.Machine Species",            u"Species.Magical Creature Species",
    u"Species.Natural Creature Species",   u"Species.NPC Species",
    u"Species.Player Companion Species",   u"Species.PR Species",
    u"Species.Profession Trainer Species", u"Species.QA",
    u"Species.Quest Species",              u"Species.Test Species",
    u"Species.Transformation Species",     u"Species",
};

// Skips spaces only, not tabs, and stops at the terminator, so the result may point to an empty
// string but is not null.
const char16_t* SkipSpaces(const char16_t* text) {
    while (*text == u' ')
        ++text;
    return text;
}

// Compares the whole rest of the line, so "refresh" followed by a space or another word does not
// match.
bool Is(const char16_t* argument, const char16_t* word) { return StrCmpI(argument, word) == 0; }

// Turns the file search's callbacks into array entries. It appends to an array owned by the
// caller, which has to outlive the search.
class CFoundFiles final : public IFileFindNotify {
public:
    explicit CFoundFiles(TArray<AvFoundFile>* out) : m_out(out) {}
    void FileFound(unsigned kindFlags, uint32_t sizeLow, uint32_t sizeHigh, uint32_t writeLow, uint32_t writeHigh,
                   const char16_t* path) override {
        AvFoundFile& file = m_out->New();
        file = {};
        file.kindBits = kindFlags;
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. High 1 and low 5 give 4294967301.
        file.size = (uint64_t{sizeHigh} << 32) | sizeLow;
        file.lastWrite = (uint64_t{writeHigh} << 32) | writeLow;
        // The limit is the size of AvFoundFile::path, and the two must change together.
        StrCopy(file.path, path, 260);
    }

private:
    TArray<AvFoundFile>* m_out;
};

class CDefaultTestHost final : public IAvTestHost {
public:
    // The text goes in as an argument, not as the format, so a percent sign in a file name is
    // printed as it is.
    void ShowLine(const char16_t* text) override { LogPrintf(LOG_DEBUG, u"%s", text); }
    void FindFiles(const char16_t* pattern, TArray<AvFoundFile>* out) override {
        CFoundFiles found(out);
        FileFindFiles(pattern, FILE_FIND_FILES, &found);
    }
    // A focus view that is not a character counts the same as no focus: both fall back to the
    // controlled character, which may itself be null.
    CAvCharacter* GetFocusCharacterView() override {
        CContext* context = AgentViewContextGet();
        IAvAgent* focus = context->GetFocusView();
        if (CAvCharacter* character = focus ? focus->AsCharacter() : nullptr)
            return character;
        return context->GetControlledCharacterView();
    }
    CAvCharacter* GetSelectedCharacterView() override {
        const uint32_t id = AvHooks()->GetSelectedAgentId();
        IAvAgent* view = id ? AgentViewContextGet()->GetManager().GetById(id) : nullptr;
        return view ? view->AsCharacter() : nullptr;
    }
    void SetBobbleHead(bool on) override { AvHooks()->SetBobbleHead(on); }
    void SetEffectsEnabled(CAvCharacter*, bool) override {}
    uint32_t FindSpecies(const char16_t*) override { return 0; }
    void SetSpeciesOverride(CAvCharacter*, uint32_t) override {}
    void ClearSpeciesOverride(CAvCharacter*) override {}
    // Without a maker the result is null, just as for a file that gives no model; the commands
    // skip a null model silently.
    IAvModel* CreateModel(const char16_t* path) override {
        IAvModelMaker* maker = AvModelMaker();
        return maker ? maker->CreateFromFile(path, 0) : nullptr;
    }
    void ShowEffectModel(IAvModel* model) override { model->AddFlags(0x1); }
    void ApplyModel(CAvCharacter* view, IAvModel* model) override { view->GetModelComponent().SetModel(model); }
};

CDefaultTestHost s_defaultHost;

}  // namespace

IAvTestHost* AvDefaultTestHost() { return &s_defaultHost; }

// The command object is made on the first call and lives on, so the file lists and the bobble-head
// toggle carry over from one command to the next. Null text is ignored.
void AvProcessTestCommand(const char16_t* text) {
    static CAvTest s_test;
    if (text)
        s_test.ProcessCommand(text);
}

// The host is borrowed, not owned, and must outlive this object. Null selects the default host.
CAvTest::CAvTest(IAvTestHost* host) : m_host(host ? host : &s_defaultHost) {}

void CAvTest::ProcessCommand(const char16_t* text) {
    text = SkipSpaces(text);
    // The keyword is the first word, matched whole.
    char16_t word[32];
    unsigned length = 0;
    // Copies at most 31 units, which leaves room for the terminator in word.
    while (text[length] && text[length] != u' ' && length + 1 < 32) {
        word[length] = text[length];
        ++length;
    }
    word[length] = 0;
    int32_t id = -1;
    // Help answers an empty line, an unknown word and a word too long for the buffer. With a
    // 40-letter word the loop stops at length 31 while text[31] is still a letter, so the cut word
    // is refused instead of being looked up.
    if (!length || (text[length] && text[length] != u' ') || !Keywords().FindId(word, &id)) {
        m_host->ShowLine(kHelp);
        return;
    }
    const char16_t* argument = SkipSpaces(text + length);
    switch (id) {
        case KEYWORD_HEAD:
            // The toggle is kept here and not read back from the host, so the first "head" command
            // turns the mode on.
            m_bobbleHead = !m_bobbleHead;
            m_host->SetBobbleHead(m_bobbleHead);
            break;
        case KEYWORD_EFFECT:
            Effect(argument);
            break;
        case KEYWORD_ENABLE_EFFECTS:
            EnableEffects(argument);
            break;
        case KEYWORD_SHAPESHIFT:
            Shapeshift(argument);
            break;
        default:
            m_host->ShowLine(kHelp);
            break;
    }
}

// The list is emptied first because the default host's search appends. The flag is set even when
// nothing was found, so an empty folder is not searched again until a refresh.
void CAvTest::BuildList(TArray<AvFoundFile>* list, const char16_t* pattern, uint32_t flag) {
    list->SetCount(0);
    m_host->FindFiles(pattern, list);
    m_flags |= flag;
}

// Gathers the title and all entries into one string, so the host gets a single ShowLine call with
// line breaks inside.
void CAvTest::ShowList(const char16_t* title, const TArray<AvFoundFile>& list) {
    TArray<char16_t> text;
    text.AppendPrintf(u"%s", title);
    for (unsigned i = 0; i < list.Count(); ++i) {
        // Each line fits a 64-character buffer; longer ones are cut.
        char16_t line[64];
        // The printed number is the index plus 1, which is what Effect and Shapeshift take back;
        // they subtract the 1 again.
        StrPrintf(line, 64, u"\n  %u - %s", i + 1, PathGetFileNamePtr(list[i].path));
        text.AppendPrintf(u"%s", line);
    }
    text.Add(0);
    m_host->ShowLine(text.Data());
}

void CAvTest::Effect(const char16_t* argument) {
    if (Is(argument, u"refresh")) {
        BuildList(&m_effects, AVTEST_EFFECT_PATTERN, FLAG_EFFECTS_BUILT);
        ShowList(u"Effect list:", m_effects);
        return;
    }
    if (!(m_flags & FLAG_EFFECTS_BUILT))
        BuildList(&m_effects, AVTEST_EFFECT_PATTERN, FLAG_EFFECTS_BUILT);
    const uint32_t n = StrToUnsigned(argument, nullptr, 0);
    // With three files, 1 to 3 pick an entry, while 0 and 4 fall through to the help and the list.
    // The lower bound also keeps n - 1 from wrapping.
    if (n >= 1 && n <= m_effects.Count()) {
        // The view is not passed on; its presence only decides whether a model is made at all.
        if (!m_host->GetFocusCharacterView())
            return;
        if (IAvModel* model = m_host->CreateModel(m_effects[n - 1].path)) {
            m_host->ShowEffectModel(model);
            // CreateModel gave this method one reference, which is returned once the host has been
            // handed the model.
            model->Release();
        }
        return;
    }
    m_host->ShowLine(kEffectHelp);
    ShowList(u"Effect list:", m_effects);
}

// Acts on the selected character, or on the focus character when none is selected. With neither,
// it returns before looking at the argument, so not even the help is shown.
void CAvTest::EnableEffects(const char16_t* argument) {
    CAvCharacter* view = m_host->GetSelectedCharacterView();
    if (!view)
        view = m_host->GetFocusCharacterView();
    if (!view)
        return;
    if (Is(argument, u"on"))
        m_host->SetEffectsEnabled(view, true);
    else if (Is(argument, u"off"))
        m_host->SetEffectsEnabled(view, false);
    else
        m_host->ShowLine(kEnableHelp);
}

// A target that is missing or not a character falls back to the focus view, so the result is null
// only when that is null too.
CAvCharacter* CAvTest::ViewFor(bool target) {
    CAvCharacter* view = target ? m_host->GetSelectedCharacterView() : nullptr;
    return view ? view : m_host->GetFocusCharacterView();
}

void CAvTest::ShowShapeshiftHelp() {
    if (!(m_flags & FLAG_MODELS_BUILT))
        BuildList(&m_models, AVTEST_MODEL_PATTERN, FLAG_MODELS_BUILT);
    m_host->ShowLine(kShapeshiftHelp);
    ShowList(u"Model list:", m_models);
}

// Reads an optional "target", then tries "refresh", "clear", a list number and finally a species
// name. The order matters, since whatever the earlier tests do not take is treated as a species
// name.
void CAvTest::Shapeshift(const char16_t* argument) {
    bool target = false;
    // Only six characters are compared, so the space after the word is optional: "target5" and
    // "target 5" both leave "5".
    if (StrCmpI(argument, u"target", 6) == 0) {
        target = true;
        argument = SkipSpaces(argument + 6);
    }
    if (Is(argument, u"refresh")) {
        BuildList(&m_models, AVTEST_MODEL_PATTERN, FLAG_MODELS_BUILT);
        ShowList(u"Model list:", m_models);
        return;
    }
    if (Is(argument, u"clear")) {
        // ViewFor is not used here, because its fallback would make "target clear" with nothing
        // selected revert the focus character.
        CAvCharacter* view = target ? m_host->GetSelectedCharacterView() : m_host->GetFocusCharacterView();
        if (view)
            m_host->ClearSpeciesOverride(view);
        return;
    }
    const uint32_t n = StrToUnsigned(argument, nullptr, 0);
    // Zero stands for text that is not a number, so it leads on to the species lookup. An empty
    // argument goes the same way and ends in the help if a view exists.
    if (n != 0) {
        if (!(m_flags & FLAG_MODELS_BUILT))
            BuildList(&m_models, AVTEST_MODEL_PATTERN, FLAG_MODELS_BUILT);
        if (n > m_models.Count()) {
            ShowShapeshiftHelp();
            return;
        }
        CAvCharacter* view = ViewFor(target);
        if (!view)
            return;
        if (IAvModel* model = m_host->CreateModel(m_models[n - 1].path)) {
            m_host->ApplyModel(view, model);
            model->Release();
        }
        return;
    }
    CAvCharacter* view = ViewFor(target);
    if (!view)
        return;
    if (!ApplySpecies(view, argument))
        ShowShapeshiftHelp();
}

// Builds a full content name for each folder until the host knows one. For the name "Moa" the
// first try is "Vl2.Common.Species.Cinematic Species.Moa" and the last "Vl2.Common.Species.Moa".
// False means no folder had it and the view was left alone.
bool CAvTest::ApplySpecies(CAvCharacter* view, const char16_t* name) {
    for (const char16_t* folder : kSpeciesFolders) {
        char16_t full[256];
        StrPrintf(full, 256, u"Vl2.Common.%s.%s", folder, name);
        if (const uint32_t species = m_host->FindSpecies(full)) {
            m_host->SetSpeciesOverride(view, species);
            return true;
        }
    }
    return false;
}

}  // namespace AgentView
