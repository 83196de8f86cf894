#pragma once
// Skill facts that name a parameter of the skill's script instead of
// holding a value (value kind 352: the parameter's name and key): the
// lookup turns such a reference into the parameter's value cell, for the
// skill descriptions and tooltips.
//
// Where a skill's parameter table lies is its script holder's (the first
// script of its list, or its first script record); the skill records of
// this build carry no scripts, so the table comes through a source that
// the program or a tool installs. Without one, or without a match, the
// reference comes back unchanged.

#include <cstdint>

#include "Vara/Content/ContentValue.h"

constexpr uint32_t CONTENT_VALUE_SCRIPT_PARAM = 352;

struct SkillScriptParam {
    const char16_t* name;
    uint32_t key;
    const ContentValueCell* value;
};

class ISkillScriptSource {
public:
    // The parameter table of the skill's scripts; false for none.
    virtual bool GetParams(const void* skillDef, const SkillScriptParam** params, uint32_t* count) = 0;
    // The name and key a reference cell carries; false when it carries none.
    virtual bool ReadReference(const ContentValueCell& cell, const char16_t** name, uint32_t* key) = 0;

protected:
    ~ISkillScriptSource() = default;
};
void SkillSetScriptSource(ISkillScriptSource* source);

// The first parameter whose key equals the key and whose name equals the
// name without regard to ASCII case; null for none.
const SkillScriptParam* SkillFindScriptParam(const SkillScriptParam* params, uint32_t count, const char16_t* name,
                                             uint32_t key);
// A cell of another kind comes back as it is (with or without a skill);
// a reference comes back as its parameter's value, or unchanged when no
// parameter matches (logged).
const ContentValueCell* SkillResolveScriptParam(const ContentValueCell* cell, const void* skillDef);
