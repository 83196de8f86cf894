/*
 * Moves the DSP presets between the preset manager and a JSON file whose root object maps each
 * preset name to its type, buss and params. Loading reads the asset into memory and passes it to
 * AuPresetSerializerLoadText, which parses it, removes the current presets and builds the new ones
 * member by member through LoadPreset. Failures before that removal leave the presets as they
 * were; a bad member after it leaves none at all. Saving builds the same layout as wide text,
 * converts it to UTF-8 and writes it in one call.
 */
#include "Vara/Audio/AuPresetSerializer.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/Dsp/AuDspCatalog.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"
#include "Services/Asset/Asset.h"
#include "Services/Json/JsUnicode.h"
#include "Services/Json/Old/JsoValue.h"
#include "Services/Json/Old/JsoWriter.h"
#include "Services/Token/Token.h"

namespace {

// Holds the parsed tree for the length of one load.
class CTree {
public:
    // Takes over the caller's reference, null included. The destructor gives it back on each
    // return path of the load, and copying is deleted because two holders would release the same
    // tree twice.
    explicit CTree(JsoValue* root) : m_root(root) {}
    ~CTree() {
        if (m_root)
            m_root->Release();
    }
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;
    JsoValue* Get() const { return m_root; }

private:
    JsoValue* m_root;
};

// Starts as failed, so a load that does not report, or reports zero bytes, counts as an error.
class CLoadResult final : public ILoadNotify {
public:
    void OnLoaded(void*, uint32_t size) override { ok = size != 0; }
    bool ok = false;
};

// A member that must be a string: its text, or null with the message set.
const char16_t* RequiredString(const JsoObject* preset, const char16_t* key, TString<char16_t>* message) {
    if (!preset->Has(key)) {
        message->Printf(u"'%s' missing in DSP preset file.", key);
        return nullptr;
    }
    if (!preset->IsString(key)) {
        message->Printf(u"Failed to parse '%s' in DSP preset file.", key);
        return nullptr;
    }
    return preset->GetString(key);
}

bool IsBuss(const char16_t* name) { return MixerFindBuss(Token64(name)) != nullptr; }

// One member of the root; false with the message set when it is bad.
bool LoadPreset(const TString<char16_t>& name, const JsoValue* value, TString<char16_t>* message) {
    if (!value->IsObject()) {
        message->Printf(u"Failed to parse preset '%s' in DSP preset file.", name.Str());
        return false;
    }
    const JsoObject* preset = value->GetObject();
    const char16_t* typeName = RequiredString(preset, u"type", message);
    if (!typeName)
        return false;
    const int type = AuDspCatalogTypeFromName(typeName);
    if (type == AU_DSP_CATALOG_UNKNOWN) {
        message->Printf(u"'%s' is an invalid DSP type.", typeName);
        return false;
    }
    const char16_t* buss = RequiredString(preset, u"buss", message);
    if (!buss)
        return false;
    if (!IsBuss(buss)) {
        message->Printf(u"Buss '%s' is an invalid buss..", buss);
        return false;
    }
    const Token64 token(name.Str());
    // Created before the params are read, so that they can be set on it one after another. A
    // failure from here on leaves a half-filled preset behind, which the caller must remove.
    AuDspPresetCreate(token, typeName, Token64(buss));
    if (!preset->Has(u"params")) {
        message->Printf(u"'%s' missing in dsp preset file.", u"params");
        return false;
    }
    if (!preset->IsObject(u"params")) {
        message->Printf(u"Failed to parse '%s' in the dsp preset file.", u"params");
        return false;
    }
    const JsoObject* params = preset->GetObject(u"params");
    TArray<TString<char16_t>> names;
    params->GetNames(&names);
    // Walks the params the file names, not those the type has, so a parameter the file leaves out
    // is not set here and keeps what the creation gave it.
    for (const TString<char16_t>& param : names) {
        // A name the type lacks would be dropped without a word: the file
        // is wrong, so it is refused like a value out of range.
        const int index = AuDspCatalogParamIndex(type, param.Str());
        AuDspParamInfo info;
        if (index < 0 || !AuDspCatalogParamInfo(type, index, &info)) {
            message->Printf(u"Preset param '%s' is no parameter of '%s'.", param.Str(), typeName);
            return false;
        }
        if (!params->Get(param.Str())->IsNumber()) {
            message->Printf(u"Failed to parse param name '%s'.", param.Str());
            return false;
        }
        const double number = params->GetDouble(param.Str());
        // NaN fails both comparisons and is out of range with them.
        if (!(number >= info.min && number <= info.max)) {
            message->Printf(u"Preset param '%s' has value (%.2f) outside of range [min: %.2f, max: %.2f].",
                            param.Str(), number, static_cast<double>(info.min), static_cast<double>(info.max));
            return false;
        }
        AuDspPresetSetParam(token, param.Str(), static_cast<float>(number), 0.0f);
    }
    return true;
}

}  // namespace

AuPresetLoadResult AuPresetSerializerLoadText(const char* text, uint32_t length, TString<char16_t>* message) {
    TString<char16_t> scratch;
    // With a stand-by string the code below can write its message without testing for null each
    // time.
    if (!message)
        message = &scratch;
    message->Clear();
    // The reader needs a terminated text.
    TArray<char> terminated;
    terminated.SetCount(length + 1);
    // With a length of zero the text is not touched, so it may be null then; the empty string that
    // results goes to the parser like any other.
    if (length)
        memcpy(terminated.Data(), text, length);
    terminated[length] = 0;
    TString<char> parseError;
    CTree tree(JsoParse(terminated.Data(), &parseError));
    if (!tree.Get()) {
        message->Printf(u"The DSP preset file is no JSON: %s", parseError.Str());
        return AU_PRESET_UNCHANGED;
    }
    if (!tree.Get()->IsObject()) {
        message->Printf(u"The DSP preset file's root is no object.");
        return AU_PRESET_UNCHANGED;
    }
    // Removed only once the text has parsed and its root is an object, so a damaged file does not
    // cost the user the current presets. A root without members ends here with no presets and
    // still counts as loaded.
    AuDspPresetRemoveAll();
    const JsoObject* root = tree.Get()->GetObject();
    TArray<TString<char16_t>> names;
    root->GetNames(&names);
    for (const TString<char16_t>& name : names) {
        // The first bad member ends the load, and the message it set is the one the caller sees.
        if (!LoadPreset(name, root->Get(name.Str()), message)) {
            // The presets made from the members before it go too.
            AuDspPresetRemoveAll();
            return AU_PRESET_REJECTED;
        }
    }
    return AU_PRESET_LOADED;
}

// Reads the whole file before anything is parsed, so a missing, oversized or unreadable file is
// found while the presets are still in place.
AuPresetLoadResult AuPresetSerializerLoad() {
    uint64_t size = 0;
    const char16_t* name = AssetKnownName(AU_PRESET_FILE_NAME, &size);
    if (!name || !size) {
        LogPrintf(LOG_ERROR, u"DSP presets: %s is missing or empty; the presets stay", AU_PRESET_FILE_NAME);
        return AU_PRESET_UNCHANGED;
    }
    // The limit is tested on the 64-bit size, before it is narrowed for the buffer below.
    DATA_CHECK(size <= AU_PRESET_FILE_MAX_BYTES, AU_PRESET_UNCHANGED, "DSP presets: %u bytes",
               static_cast<unsigned>(size));
    TArray<char> bytes;
    bytes.SetCount(static_cast<unsigned>(size));
    CLoadResult result;
    CLoadHandle* handle = nullptr;
    AssetLoad(name, bytes.Count(), bytes.Data(), &result, &handle, LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
    // The load was given pointers to the local buffer and result, so it is brought to its end
    // here, before either is read or leaves scope.
    AssetLoadFinish(name, &result, &handle);
    if (handle)
        handle->Release();
    DATA_CHECK(result.ok, AU_PRESET_UNCHANGED, "DSP presets: the file could not be read");
    TString<char16_t> message;
    const AuPresetLoadResult loaded = AuPresetSerializerLoadText(bytes.Data(), bytes.Count(), &message);
    if (loaded != AU_PRESET_LOADED)
        LogPrintf(LOG_ERROR, u"DSP presets: %s", message.Str());
    return loaded;
}

// Writes what AuPresetSerializerLoadText reads back. A preset "a" comes out on its own line as the
// quoted name followed by one object with "type", "buss" and "params". Names go through
// JsoAppendEscaped, so a quote in one cannot end its string early.
void AuPresetSerializerWriteText(TString<char>* out) {
    TString<char16_t> text(u"{");
    TArray<Token64> names;
    AuDspPresetGetNames(&names);
    char16_t name[32];
    char16_t buss[32];
    for (unsigned i = 0; i < names.Count(); ++i) {
        AuDspPresetInfo info;
        if (!AuDspPresetGet(names[i], &info))
            continue;
        Token64::ToString(name, 32, info.name);
        Token64::ToString(buss, 32, info.buss);
        text.Append(i ? u",\n  " : u"\n  ");
        JsoAppendEscaped(&text, name);
        text.Append(u": {\"type\": ");
        JsoAppendEscaped(&text, AuDspCatalogTypeName(info.type));
        text.Append(u", \"buss\": ");
        JsoAppendEscaped(&text, buss);
        text.Append(u", \"params\": {");
        // The separator goes before each parameter but the first, so the list has no trailing
        // comma. A value of 0.1f is written as 0.100000001, which the load narrows to the same
        // float.
        for (unsigned k = 0; k < info.params->Count(); ++k) {
            const AuDspPresetParam& param = (*info.params)[k];
            text.Append(k ? u", " : u"");
            JsoAppendEscaped(&text, param.name);
            // Nine significant digits give every float back unchanged.
            text.AppendPrintf(u": %.9g", static_cast<double>(param.value));
        }
        text.Append(u"}}");
    }
    text.Append(u"\n}\n");
    JsWideToUtf8(out, text.Str());
}

bool AuPresetSerializerSave() {
    TString<char> text;
    AuPresetSerializerWriteText(&text);
    if (AssetWrite(AU_PRESET_FILE_NAME, text.Length(), text.Str()))
        return true;
    LogPrintf(LOG_ERROR, u"DSP presets: %s could not be written", AU_PRESET_FILE_NAME);
    return false;
}
