// Small pieces the agent floaters share.

#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

// Finds the team colour of a character and does arithmetic on packed 0xAARRGGBB colours, and sets
// coded text on a control behind a few guards. The team colour comes from the record's own bytes,
// or else from its colour definition, which is passed through the lightness scaling below. The
// functions keep no state, and where no colour can be found the caller's value is left untouched.
bool AsGetTeamColor(uint32_t agentId, uint32_t* teamColor) {
    ASSERTMSG(teamColor, "teamColor");
    if (!teamColor || !agentId)
        return false;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!env.Facts(agentId, &facts) || facts.type != AS_AGENT_CHAR)
        return false;
    // The server announces an agent before its character record: until the
    // record arrives there is no team to colour by.
    if (!facts.hasCharacter)
        return false;
    AsTeamRecord team;
    if (!env.TeamRecord(facts.teamId, &team))
        return false;
    // Three zero bytes count as no explicit colour, so a record holding pure black falls through
    // to its colour definition.
    if (team.blue || team.green || team.red) {
        *teamColor = 0xFF000000u | uint32_t{team.red} << 16 | uint32_t{team.green} << 8 | team.blue;
        return true;
    }
    uint32_t resolved = 0;
    if (team.colorDef && env.ResolveColor(team.colorDef, &resolved)) {
        *teamColor = 0xFF000000u | (AsScaleLightness(resolved, 2.0f) & 0xFFFFFF);
        return true;
    }
    return false;
}

// Converts to hue, saturation and lightness, scales the lightness and converts back. For
// 0xFF800000 and a scale of 2 the lightness goes from 0.251 to 0.502, giving 0xFFFF0101.
uint32_t AsScaleLightness(uint32_t argb, float scale) {
    const float r = (argb >> 16 & 255) / 255.0f, g = (argb >> 8 & 255) / 255.0f, b = (argb & 255) / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    float l = (mx + mn) / 2, h = 0, s = 0;
    // A grey has no hue, and its zero spread would be divided by below, so hue and saturation stay
    // 0.
    if (mx != mn) {
        const float d = mx - mn;
        s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        // The hue was counted in sixths of the circle, and now runs from 0 to 1. The 6 added above
        // when green is below blue keeps it from going negative.
        h /= 6;
    }
    // Lightness that would pass 1 stops there, which is white whatever the hue.
    l = std::clamp(l * scale, 0.0f, 1.0f);
    const auto hue = [](float p, float q, float t) {
        t = t < 0 ? t + 1 : (t > 1 ? t - 1 : t);
        if (t < 1.0f / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5f)
            return q;
        if (t < 2.0f / 3)
            return p + (q - p) * (2.0f / 3 - t) * 6;
        return p;
    };
    float ro = l, go = l, bo = l;
    if (s != 0) {
        const float q = l < 0.5f ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
        ro = hue(p, q, h + 1.0f / 3);
        go = hue(p, q, h);
        bo = hue(p, q, h - 1.0f / 3);
    }
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return (argb & 0xFF000000u) | byte(ro) << 16 | byte(go) << 8 | byte(bo);
}

// A factor outside 0 to 1 is clamped, so alpha can't grow: 0x80 times 0.5 gives 0x40.
uint32_t AsMulAlpha(uint32_t argb, float factor) {
    const float a = static_cast<float>(argb >> 24) * std::clamp(factor, 0.0f, 1.0f);
    return (argb & 0xFFFFFF) | static_cast<uint32_t>(std::lround(a)) << 24;
}

uint32_t AsLerpColor(uint32_t a, uint32_t b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t out = 0;
    // The four bytes include alpha. From 0 to 255 at 0.5 a channel is 127.5, which rounds to 128.
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>(a >> shift & 255), cb = static_cast<float>(b >> shift & 255);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

void AsSetText(uint32_t textFrame, TextCoded coded) {
    // The empty test comes before the validation, which reads the words.
    if (textFrame && TextGetSource() && !coded.IsEmpty() && TextValidateCoded(coded.words))
        CtlTextSetCodedText(textFrame, coded.words);
}

}  // namespace Ui::AgentStatus
