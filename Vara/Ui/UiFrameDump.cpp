/*
 * Turns live interface state into lines of text, passed one at a time to a sink callback. Both
 * dumps build a line from pieces in a CDumpLine, whose End hands it over and empties the buffer
 * for the next one. The tree dump writes a frame's own line before it recurses into the children,
 * so parents come before their descendants. The draw list dump first maps content models to the
 * frame and layer that hold them, then walks the commands and folds neighbouring models with equal
 * names into runs.
 */
#include "Vara/Ui/UiFrameDump.h"

#include <cstdio>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"

namespace {

// Lines are cut rather than lost: a class name or a run list longer than
// this is rare and still reads.
constexpr unsigned DUMP_LINE_CHARS = 1024;
// The draw list dump copies one name buffer whole into another, which relies on both having this
// size.
constexpr unsigned DUMP_NAME_CHARS = 160;

// One line built from pieces, then handed to the sink.
class CDumpLine {
public:
    // Appends one formatted piece. Once the buffer is full, further pieces are dropped until End
    // starts a new line.
    template <class... A>
    void Add(const char* format, A... args) {
        if (m_length >= DUMP_LINE_CHARS - 1)
            return;
        // A piece without arguments is text, not a format.
        int written = 0;
        if constexpr (sizeof...(A) == 0)
            written = std::snprintf(m_text + m_length, DUMP_LINE_CHARS - m_length, "%s", format);
        else
            written = std::snprintf(m_text + m_length, DUMP_LINE_CHARS - m_length, format, args...);
        // snprintf returns the length the whole piece would have had, so the sum is capped. At
        // length 1000, a piece of 50 characters gives 1050 and m_length becomes 1023, the index of
        // the terminator.
        if (written > 0)
            m_length = m_length + static_cast<unsigned>(written) < DUMP_LINE_CHARS
                           ? m_length + static_cast<unsigned>(written)
                           : DUMP_LINE_CHARS - 1;
    }
    void End(UiDumpLineFn line, void* self) {
        // The sink gets a pointer into this buffer, which the next line overwrites, so a sink that
        // keeps lines must copy them.
        line(self, m_text);
        m_length = 0;
        m_text[0] = 0;
    }

private:
    char m_text[DUMP_LINE_CHARS] = {};
    unsigned m_length = 0;
};

// Class names are ASCII; anything else shows as '?'.
void AddName(CDumpLine& out, const char16_t* name) {
    char narrow[128];
    unsigned n = 0;
    // A null name gives an empty string. A long one is cut at 127 characters to leave room for the
    // terminator.
    for (; name && *name && n < sizeof narrow - 1; ++name)
        narrow[n++] = *name < 0x80 ? static_cast<char>(*name) : '?';
    narrow[n] = 0;
    out.Add("%s", narrow);
}

// A text control's decoded text, as a quoted UTF-8 string (quotes and
// backslashes escaped, line breaks as \n).
void AddText(CDumpLine& out, const char16_t* text) {
    // A UTF-16 unit needs at most three bytes in UTF-8, hence the factor.
    char utf8[DUMP_NAME_CHARS * 3];
    StrConvertWideToUtf8(utf8, text, sizeof utf8);
    // Escaping can turn one byte into two, so this buffer is twice as large.
    char quoted[sizeof utf8 * 2];
    unsigned n = 0;
    // One pass adds at most two characters, so this bound keeps room for the terminator.
    for (const char* c = utf8; *c && n + 3 < sizeof quoted; ++c) {
        if (*c == '"' || *c == '\\')
            quoted[n++] = '\\';
        if (*c == '\n') {
            quoted[n++] = '\\';
            quoted[n++] = 'n';
            continue;
        }
        quoted[n++] = *c;
    }
    quoted[n] = 0;
    out.Add(" text=\"%s\"", quoted);
}

void AddRect(CDumpLine& out, const Rect2f& r) {
    out.Add("(%g,%g)-(%g,%g)", static_cast<double>(r.x0), static_cast<double>(r.y0), static_cast<double>(r.x1),
            static_cast<double>(r.y1));
}

// Stores the text with its terminator, so even a null or empty text leaves one element.
void CopyText(TArray<char16_t>* to, const char16_t* text) {
    to->Clear();
    for (; text && *text; ++text)
        to->Add(*text);
    to->Add(0);
}

// Which frame and layer a drawn model belongs to.
struct ModelOwner {
    uint32_t frameId;
    uint32_t layer;
};

}  // namespace

void UiDumpFrameTree(uint32_t frameId, unsigned depth, UiDumpLineFn line, void* self) {
    CDumpLine out;
    // The star takes the width from the argument and pads an empty string to it: depth 3 gives six
    // spaces before the id.
    out.Add("%*s%u ", static_cast<int>(depth * 2), "", frameId);
    AddName(out, frameId == FrameGetRootId() ? u"Root" : FrameGetClassName(frameId));
    out.Add(" ");
    AddRect(out, FrameGetScreenRect(frameId));
    out.Add(" state=%05x order=%u", FrameGetState(frameId), FrameDrawListGetOrder(frameId));
    if (FrameGetOpacity(frameId) != 1.0f)
        out.Add(" opacity=%.2f", static_cast<double>(FrameGetOpacity(frameId)));
    // Doubles as the marker for the first entry: three models in layer 0 and one in layer 2 print
    // as "models L0:3 L2:1".
    unsigned models = 0;
    for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
        GrModel* const* list = nullptr;
        if (const uint32_t count = FrameGetContentModels(frameId, layer, &list)) {
            out.Add("%s L%u:%u", models ? "" : " models", layer, count);
            models += count;
        }
    }
    // With the interface's material cache running, each quad's material.
    if (models && MaterialCacheGet()->IsInitialized()) {
        bool any = false;
        for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
            GrModel* const* list = nullptr;
            const uint32_t count = FrameGetContentModels(frameId, layer, &list);
            for (uint32_t m = 0; m < count && list; ++m) {
                char name[160];
                // The material of submodel 0 stands for the model. "other" is a material the cache
                // does not describe, "none" a model without one.
                GrMaterial* material = list[m] ? GrModelGetSubmodelMaterial(list[m], 0) : nullptr;
                if (!MaterialCacheGet()->DescribeMaterial(material, name, sizeof name))
                    StrCopy(name, material ? "other" : "none", sizeof name);
                // The model handed out a reference with its material.
                if (material)
                    material->Release();
                out.Add("%s L%u:%s", any ? "," : " materials", layer, name);
                any = true;
            }
        }
    }
    TArray<char16_t> text;
    if (FrameHasClass(frameId, CtlTextProc)) {
        CtlTextGetDecodedText(frameId, &text);
    } else if (FrameHasClass(frameId, CtlTextBtnProc)) {
        char16_t label[DUMP_NAME_CHARS];
        CtlTextBtnGetText(frameId, label, DUMP_NAME_CHARS);
        CopyText(&text, label);
    }
    // After CopyText the count is at least 1, so the first character decides whether there is text
    // to show.
    if (text.Count() && text[0])
        AddText(out, text.Data());
    // The line must go out before the recursion, or children would be printed above their parent.
    out.End(line, self);
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        UiDumpFrameTree(child, depth + 1, line, self);
}

void UiDumpDrawList(UiDumpLineFn line, void* self, const UiDumpNames& names) {
    const FrameDrawList list = FrameDrawListGet();
    // A model found in several places keeps the last frame and layer met.
    TDictionary<GrModel*, ModelOwner> owners;
    uint32_t frameCount = 0;
    const uint32_t* frames = FrameDrawListGetFrames(&frameCount);
    for (uint32_t i = 0; i < frameCount; ++i)
        for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer) {
            GrModel* const* models = nullptr;
            const uint32_t n = FrameGetContentModels(frames[i], layer, &models);
            for (uint32_t m = 0; m < n; ++m)
                owners[models[m]] = ModelOwner{frames[i], layer};
        }
    const auto frameName = [&](uint32_t frameId, char* out, unsigned size) {
        if (names.frame)
            names.frame(names.self, frameId, out, size);
        else
            std::snprintf(out, size, "%u", frameId);
    };
    // A null owner means the model was in no frame's content; the callback then gets frame 0 and
    // layer 0.
    const auto modelName = [&](const ModelOwner* owner, char* out, unsigned size) {
        if (names.model)
            names.model(names.self, owner ? owner->frameId : 0, owner ? owner->layer : 0, out, size);
        else if (owner)
            std::snprintf(out, size, "%u/L%u", owner->frameId, owner->layer);
        else
            std::snprintf(out, size, "backdrop");
    };
    CDumpLine out;
    out.Add("draw list: %u commands, %u models", list.commandCount, list.modelCount);
    out.End(line, self);
    char name[DUMP_NAME_CHARS];
    for (uint32_t i = 0; i < list.commandCount; ++i) {
        const FrameDrawCommand& c = list.commands[i];
        // For these two types index selects from list.frames; for a draw it is the first of count
        // entries in list.models.
        if (c.type == FRAME_DRAW_VIEWPORT || c.type == FRAME_DRAW_CUSTOM) {
            frameName(list.frames[c.index], name, sizeof name);
            out.Add(c.type == FRAME_DRAW_VIEWPORT ? "  viewport %s" : "  custom %s", name);
            if (c.type == FRAME_DRAW_VIEWPORT) {
                out.Add(" ");
                AddRect(out, FrameGetClipRect(list.frames[c.index]));
            }
            out.End(line, self);
            continue;
        }
        out.Add("  draw %u%s:", c.count, c.value ? " clear-depth" : "");
        char previous[DUMP_NAME_CHARS] = "";
        unsigned run = 0;
        // Writes the finished run, and nothing before the first model. Models named 12/L0, 12/L0,
        // 12/L0, 7/L1 print as "12/L0x3 7/L1".
        const auto flush = [&] {
            if (!run)
                return;
            out.Add(" %s", previous);
            if (run > 1)
                out.Add("x%u", run);
        };
        for (uint32_t m = c.index; m < c.index + c.count; ++m) {
            modelName(owners.Get(list.models[m]), name, sizeof name);
            if (!run || std::strcmp(name, previous)) {
                flush();
                std::memcpy(previous, name, sizeof previous);
                run = 0;
            }
            ++run;
        }
        // The loop writes a run when the name changes, so the last one is still pending here.
        flush();
        out.End(line, self);
    }
}
