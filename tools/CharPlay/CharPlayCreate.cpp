// vl2-charplay's creation steps.

#include "tools/CharPlay/CharPlayCreate.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Core/Common/Random.h"
#include "Vara/World/CharCreate/CcContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace CharCreate;

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("create", format, args);
    va_end(args);
}

// EVERYONE is 0x401F: the five low bits and bit 14. The Totem Spirit question below keeps just bit
// 3 of those five, which gives 0x4008.
constexpr uint32_t EVERYONE = 0x1F | (1u << 14);
constexpr uint32_t WARRIOR_BIT = 1u << 12, RANGER_BIT = 1u << 10;
const CcOption WARRIOR_OPTIONS[] = {{EVERYONE, 3}, {EVERYONE, 4}, {EVERYONE, 5}};
const CcOption RANGER_OPTIONS[] = {{EVERYONE, 9}, {EVERYONE, 10}};
const CcOption VESSK_OPTIONS[] = {{EVERYONE, 14}, {EVERYONE, 15}, {EVERYONE, 16}};
// The number after each option array is its length. It must follow the array when options are
// added or removed, because create-answer checks the player's choice against it before indexing.
const CcQuestion QUESTIONS[] = {
    {u"Profession Warrior", WARRIOR_OPTIONS, 3, 0x1F | WARRIOR_BIT, 0},
    {u"Profession Ranger", RANGER_OPTIONS, 2, 0x1F | RANGER_BIT, 1},
    {u"Totem Spirit", VESSK_OPTIONS, 3, (1u << 3) | (1u << 14), 2},
};
// The count 3 is repeated as the bound in Question(), so a new question needs both changed.
const CcQuestionnaire QUESTIONNAIRE = {QUESTIONS, 3};

// A warrior's preset look for a Vessk woman: 45 values, then the chest
// armour's four colours (slot 2: colour ids 8 to 11) among the 240.
std::u16string PresetText() {
    // The text is two named lists, each in single quotes with commas between the values and none
    // before the first.
    std::string text = "appearanceV0='";
    // The values are spread by (i * 7) % 200, so a wrong index shows up: entry 3 is 21, entry 5 is
    // 35, entry 12 is 84 and entry 30 wraps from 210 to 10. Entries 27 and 29 are set by hand to 3
    // and 1.
    for (int i = 0; i < 45; ++i)
        text += (i ? "," : "") + std::to_string(i == 27 ? 3 : i == 29 ? 1 : (i * 7) % 200);
    text += "' armorColorV0='";
    // With four colours to a slot, slot 2 starts at 2 * 4 = 8. Its entries hold their own index, 8
    // to 11, and all others are 0.
    for (int i = 0; i < 240; ++i)
        text += (i ? "," : "") + std::to_string(i >= 8 && i < 12 ? i : 0);
    // The range constructor widens each char to one char16_t, which is right because the text is
    // plain ASCII. The closing quote of the second list is added here.
    return std::u16string(text.begin(), text.end()) + u"'";
}

// The answers are fixed and small, so a script's result depends on the seed and on its own
// choices.
class CCreateContent final : public ICharCreateContent {
public:
    unsigned CountQuestionnaires() override { return 1; }
    const CcQuestionnaire* GetQuestionnaire() override { return &QUESTIONNAIRE; }
    unsigned GetPresets(uint32_t race, uint32_t sex, const CcPreset** presets) override {
        // The preset holds a bare pointer into m_text, so the text is a member and outlives this
        // call. Each call rebuilds it, which may invalidate the pointer from an earlier one.
        m_text = PresetText();
        m_preset = {m_text.c_str(), 2};
        *presets = &m_preset;
        // The preset is written out for everyone, but the count returned is 1 just for race 3 with
        // sex 1. Callers must go by the count.
        return race == 3 && sex == 1 ? 1 : 0;
    }
    uint32_t GetDefaultLevel(uint32_t, bool maxLevelMode, bool trial, bool startLevelFlag) override {
        return CharCreateDefaultLevel(maxLevelMode, trial, startLevelFlag, 2);
    }
    bool CheckAppearance(uint32_t, const uint8_t*, int32_t* badIndex) override {
        *badIndex = -1;
        // Every appearance is accepted; the bad index of -1 names no entry.
        return true;
    }
    // Indexes 0 to 26 are sliders, for any race and sex. The preset's hand-set entries 27 and 29
    // lie past them.
    bool HasSlider(uint32_t, uint32_t, uint32_t index) override { return index < 27; }
    bool IsColor(uint32_t colorId) override { return colorId < 400; }
    // Slot 2 alone has a skin. Its third channel is marked false, so a script can try a dye on a
    // channel that is off as well as on the three that are on.
    bool GetArmorSkin(uint32_t equipSlot, CcArmorSkin* skin) override {
        if (equipSlot != 2)
            return false;
        *skin = {{1, 2, 0, 4}, {true, true, false, true}};
        return true;
    }

private:
    std::u16string m_text;
    CcPreset m_preset = {};
};

CCreateContent s_content;
bool s_installed = false;

// Prints the choices as the context holds them after a step, whether or not the step was accepted,
// so a refused choice shows up as an unchanged line.
void State(const char* what) {
    CCharCreateContext* creation = CharCreateContext();
    std::string answers;
    for (uint8_t answer : creation->GetAnswers())
        answers += (answers.empty() ? "" : " ") + std::to_string(answer);
    Print("%s: race %u, sex %u, profession %u, level %u, answers [%s]", what, creation->GetRace(),
          creation->GetSex(), creation->GetProfession(), creation->GetLevel(), answers.c_str());
}

// Null past the end of the list, which create-answer turns into a failed step.
const CcQuestion* Question(uint32_t index) { return index < 3 ? &QUESTIONS[index] : nullptr; }

}  // namespace

bool CharPlayCreateCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    CCharCreateContext* creation = CharCreateContext();
    if (name == "create-begin" && n.size() == 1) {
        // The creation screens open: a random character from the seed.
        if (!s_installed)
            CharCreateSetContent(&s_content);
        // The content is set at the first create-begin and stays for later ones, until
        // CharPlayCreateStop clears the flag.
        s_installed = true;
        // An earlier creation is dropped first, then the generator is seeded, then Begin draws
        // from it. Seeding after Begin would leave the character to whatever random state came
        // before. A seed of 5 gives the pair 5 and 16.
        creation->Release();
        RandomSeed(n[0], n[0] * 3 + 1);
        *ok = creation->Begin();
        State("begin");
    } else if (!creation->HasCreation()) {
        // Before create-begin, any name starting with create- is claimed as a failed step, and
        // other names are left to the caller. Once a creation exists, an unknown create- name
        // returns false instead.
        return name.rfind("create-", 0) == 0 ? (*ok = false, true) : false;
    } else if (name == "create-race" && n.size() == 1) {
        *ok = creation->SetRace(n[0]);
        State("race");
    } else if (name == "create-sex" && n.size() == 1) {
        *ok = creation->SetSex(n[0]);
        State("sex");
    } else if (name == "create-profession" && n.size() == 1) {
        *ok = creation->SetProfession(n[0]);
        State("profession");
    } else if (name == "create-answer" && n.size() == 2) {
        // The player's option of a question (by their places in the list).
        const CcQuestion* question = Question(n[0]);
        // Both places are checked before indexing. In question 1, choice 1 picks the entry with
        // value 10, and choice 2 fails because that question has two options.
        if (!question || n[1] >= question->optionCount)
            return *ok = false, true;
        creation->SetAnswer(question, &question->options[n[1]]);
        State("answer");
    } else if (name == "create-preset" && n.empty()) {
        // Without a chosen preset the line says "none", yet the appearance and colours are still
        // read from the creation.
        const CcPreset* preset = creation->GetChosenPreset();
        Print("preset: %s, face %u, hair %u, height %u, chest colours %u %u %u %u", preset ? "chosen" : "none",
              creation->GetAppearance(5), creation->GetAppearance(12), creation->GetAppearance(3),
              creation->GetArmorColorId(2, 0), creation->GetArmorColorId(2, 1), creation->GetArmorColorId(2, 2),
              creation->GetArmorColorId(2, 3));
    } else if (name == "create-dye" && n.size() == 3) {
        // A colour (0: the armour's own) for a channel of an equipment slot.
        const bool taken = creation->SetArmorColor(n[0], n[1], n[2]);
        // A refused dye is printed but does not fail the step, so a script can test refusals. The
        // name and send steps below do the same.
        Print("dye %u on slot %u channel %u: %s, now %u of %u channels", n[0], n[1], n[2],
              taken ? "taken" : "refused", creation->GetArmorColorId(n[1], n[2]),
              creation->GetArmorDyeChannelCount(n[1]));
    } else if (name == "create-name" && n.size() == 1) {
        // 0: "Tamsin"; else a name of that many characters.
        const std::u16string typed = n[0] ? std::u16string(n[0], u'a') : std::u16string(u"Tamsin");
        // The name is read back from the creation rather than echoed, so the line shows what is
        // stored after a refusal too.
        const bool taken = creation->SetName(typed.c_str());
        Print("name of %zu characters: %s, the creation's \"%s\"", typed.size(), taken ? "taken" : "refused",
              CharPlayNarrow(creation->GetName()).c_str());
    } else if (name == "create-send" && n.empty()) {
        Print("request %s", creation->CreateCharacter() ? "sent" : "refused");
    } else {
        return false;
    }
    return true;
}

void CharPlayCreateStop() {
    if (!s_installed)
        return;
    // The creation is released while its content is still set; only then is the content taken
    // away. The cleared flag lets a later create-begin install it again.
    CharCreateContext()->Release();
    CharCreateSetContent(nullptr);
    s_installed = false;
}
