// The script parameter lookup of skill facts.

#include "Vara/Char/CharSkillScript.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"

namespace {

// Replaces a skill fact's script parameter reference with the value cell of the matching
// parameter. The installed source reads the name and key out of the reference and supplies the
// skill's parameter table, which is then searched in order. The source is held without ownership
// and must outlive its use.
constinit ISkillScriptSource* s_skillScriptSource = nullptr;

}  // namespace

void SkillSetScriptSource(ISkillScriptSource* source) { s_skillScriptSource = source; }

const SkillScriptParam* SkillFindScriptParam(const SkillScriptParam* params, uint32_t count, const char16_t* name,
                                             uint32_t key) {
    if (!params || !name)
        return nullptr;
    // The key and a null name are tested before the comparison, so StrCmpI only sees real strings.
    for (uint32_t i = 0; i < count; ++i)
        if (params[i].key == key && params[i].name && !StrCmpI(params[i].name, name))
            return &params[i];
    return nullptr;
}

const ContentValueCell* SkillResolveScriptParam(const ContentValueCell* cell, const void* skillDef) {
    if (!cell || cell->type != CONTENT_VALUE_SCRIPT_PARAM)
        return cell;
    const char16_t* name = nullptr;
    uint32_t key = 0;
    const SkillScriptParam* params = nullptr;
    uint32_t count = 0;
    // The order matters: the source is tested before it is called, and the table is asked for only
    // once the reference has been read. A failure here returns the reference without logging.
    if (!skillDef || !s_skillScriptSource || !s_skillScriptSource->ReadReference(*cell, &name, &key) ||
        !s_skillScriptSource->GetParams(skillDef, &params, &count))
        return cell;
    const SkillScriptParam* match = SkillFindScriptParam(params, count, name, key);
    // A reference no parameter answers is a content fault: the fact shows
    // the reference's own cell.
    if (!match || !match->value) {
        LogPrintfA(LOG_ERROR, "Skill fact: no script parameter answers %S (key %u)", name, key);
        return cell;
    }
    return match->value;
}
