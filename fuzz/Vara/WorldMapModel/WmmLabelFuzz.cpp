// A map label's decoded text from arbitrary bytes (UTF-16 words: tags,
// breaks in any case, newlines, unclosed tags, nothing at all), shown on two
// panels, hidden, removed and shown again. Nothing may reach an assertion;
// the lines together hold no more characters than the text, none holds a
// newline outside a tag (a tag, closed or left open, keeps its text in the
// line), there is always a line, and every line sits at a finite place.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Core/Common/Prop.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmLabel.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Decodes at once with the input's text, measuring 8 units a character.
class CFuzzGame final : public IWmmGame {
public:
    uint32_t GetControlledAgentId() override { return 0; }
    bool GetAgentPosition(uint32_t, Coord3f*) override { return false; }
    bool FindCharacter(uint32_t, WmmCharacterInfo*) override { return false; }
    void GetCharacterViewAgents(TArray<uint32_t>*) override {}
    bool GetControlledFacing(Coord2f*) override { return false; }
    bool IsWvwMap() override { return false; }
    int32_t GetCurrentFloor() override { return 1; }
    uint64_t GetZoneKey(const Coord3f&) override { return 0; }
    int32_t GetZoneFloor(uint64_t, const Coord3f&) override { return 1; }
    void Listen(WmmContext*, bool) override {}
    void DecodeLabelText(const WmmLabelTextRequest&, WmmLabelTextDone done, void* param) override {
        done(param, text);
    }
    const char16_t* text = u"";
};

class CPanel final : public IWmmRenderer {
public:
    float GetZoom() const override { return -1.0f; }
    float GetIconScale() const override { return scale; }
    WmmFloorState GetFloorState() const override { return {1, 1, 1, 1.0f}; }
    void AddItem(IWmmRenderable*, uint32_t) override {}
    void RemoveItem(IWmmRenderable*) override {}
    void ResortItem(IWmmRenderable*, uint32_t) override {}
    float scale = 1.0f;
};

void Check(const WmmLabel& label, size_t length) {
    if (!label.GetLineCount())
        std::abort();
    size_t total = 0;
    for (unsigned i = 0; i < label.GetLineCount(); ++i) {
        const WmmLabelLine* line = label.GetLine(i);
        total += line->GetLength();
        bool inTag = false;  // the scan skips from "<" to the next ">" (or the end)
        for (unsigned c = 0; c < line->GetLength(); ++c) {
            const char16_t ch = line->GetText()[c];
            inTag = ch == u'<' ? true : ch == u'>' ? false : inTag;
            if ((ch == u'\n' && !inTag) || !ch)
                std::abort();
        }
        if (!std::isfinite(line->GetPosition().x) || !std::isfinite(line->GetPosition().y))
            std::abort();
    }
    if (total > length)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const auto words = [](const char16_t* text) {
            FuzzBytes bytes{3, 20, 10};
            for (; *text; ++text)
                bytes.push_back(static_cast<uint8_t>(*text)), bytes.push_back(static_cast<uint8_t>(*text >> 8));
            return bytes;
        };
        seeds.Add(words(u"North<br>Fields"));
        seeds.Add(words(u"Vale <b>(5)</b><BR><br>\nend<"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 0x10000)
        return 0;
    PropContext* prop = PropContextCreate(PROP_CONTEXT_CLIENT);
    PropContextSet(prop);
    // The first bytes: the map's levels and whether the second panel shows.
    std::vector<char16_t> text;
    for (size_t i = 3; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (!c)
            break;
        text.push_back(c);
    }
    const size_t length = text.size();
    text.push_back(0);
    CFuzzGame game;
    game.text = text.data();
    {
        WmmLabelDesc desc{};
        desc.type = WORLD_MAP_LABEL_TYPE_MAP;
        desc.nameTextId = 1;
        desc.x = data[0] * 100u, desc.y = 5000;
        desc.floor = 1;
        desc.map = {1, 0, data[0] & 0xFu, data[1], data[1] + (data[2] & 0x7Fu)};
        WmmLabel label(&game, desc);
        CPanel a, b;
        b.scale = static_cast<float>(data[2] >> 4);
        label.AddRenderer(&a, 0, 0.0f);
        if (data[2] & 0x80)
            label.AddRenderer(&b, 1, 0.0f);
        label.ShowOnRenderer(&a);
        Check(label, length);
        if (data[2] & 0x80) {
            label.ShowOnRenderer(&b);
            label.RefreshRendererAlpha(&b);
            label.HideOnRenderer(&b);
            label.RemoveRenderer(&b);
            Check(label, length);
        }
        label.HideOnRenderer(&a);
        label.RemoveRenderer(&a);
        if (label.GetLineCount())
            std::abort();
        label.AddRenderer(&a, 0, 0.0f);
        label.ShowOnRenderer(&a);
        Check(label, length);
        label.RemoveRenderer(&a);
    }
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return 0;
}
