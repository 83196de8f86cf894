/*
 * Holds the process-wide settings of the null back end, and the text log and fault plan that
 * belong to a control object. A CNullCall spans one method call: its constructor enters the
 * object's lock, if there is one, and asks the fault plan for a result, DoneV writes the log line,
 * and the destructor leaves the lock. The log is a single string; counting splits it into lines
 * again, starting at the last mark. The settings have a lock of their own, while log and fault
 * rules share the control's m_lock.
 */
#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/Gr/D3d9/Null/NullDevice.h"

namespace {

// Built from the same list as the enum, so a method's value is its index here.
constexpr const char* METHOD_NAMES[D3D9_NULL_METHOD_COUNT] = {
#define D3D9_NULL_METHOD_NAME(name) #name,
    D3D9_NULL_METHODS(D3D9_NULL_METHOD_NAME)
#undef D3D9_NULL_METHOD_NAME
};

struct ResultName {
    D3d9Result result;
    const char* name;
};
// A code missing from this table has no name and appears in the log as hexadecimal.
constexpr ResultName RESULT_NAMES[] = {
    {D3D_OK, "OK"},
    {D3D_FALSE, "FALSE"},
    {D3DERR_WRONGTEXTUREFORMAT, "WRONGTEXTUREFORMAT"},
    {D3DERR_DRIVERINTERNALERROR, "DRIVERINTERNALERROR"},
    {D3DERR_NOTFOUND, "NOTFOUND"},
    {D3DERR_MOREDATA, "MOREDATA"},
    {D3DERR_DEVICELOST, "DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "DEVICENOTRESET"},
    {D3DERR_NOTAVAILABLE, "NOTAVAILABLE"},
    {D3DERR_INVALIDDEVICE, "INVALIDDEVICE"},
    {D3DERR_INVALIDCALL, "INVALIDCALL"},
    {D3DERR_OUTOFVIDEOMEMORY, "OUTOFVIDEOMEMORY"},
    {D3DERR_WASSTILLDRAWING, "WASSTILLDRAWING"},
    {D3D9_E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {D3D9_E_FAIL, "E_FAIL"},
};

// Guards both the settings and the flag that says whether they have been filled in.
CCriticalSection s_settingsLock;
bool s_settingsSet = false;
D3d9NullSettings s_settings;

}  // namespace

// The enum's underlying type is unsigned, so one comparison covers every value out of range.
const char* D3d9NullMethodName(D3d9NullMethod method) {
    return method < D3D9_NULL_METHOD_COUNT ? METHOD_NAMES[method] : "?";
}

const char* D3d9ResultName(D3d9Result result) {
    for (const ResultName& entry : RESULT_NAMES) {
        if (entry.result == result)
            return entry.name;
    }
    return nullptr;
}

// Clears the whole structure first, so what is not set below stays zero: vendor and device ids,
// the mode count, which selects the built-in mode list, and the format overrides, which count as
// unused. Takes no lock, so D3d9NullGetSettings can call it while holding one.
void D3d9NullGetDefaultSettings(D3d9NullSettings* settings) {
    *settings = D3d9NullSettings{};
    settings->adapterCount = 1;
    StrCopy(settings->description, "Null Direct3D 9 device", sizeof(settings->description));
    // 512 MiB, or 536,870,912 bytes.
    settings->videoMemory = 512ull << 20;
    D3DCAPS9& caps = settings->caps;
    caps.deviceType = D3DDEVTYPE_HAL;
    caps.caps2 = D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_DYNAMICTEXTURES;  // no gamma: no FULLSCREENGAMMA
    caps.devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
    caps.textureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    const uint32_t filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                             D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                             D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.textureFilterCaps = filters;
    caps.cubeTextureFilterCaps = filters;
    caps.volumeTextureFilterCaps = filters;
    // Vertex textures offer point filtering only, unlike the three texture kinds above.
    caps.vertexTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MIPFPOINT;
    caps.stretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                                 D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.maxTextureWidth = 8192;
    caps.maxTextureHeight = 8192;
    caps.maxVolumeExtent = 2048;
    caps.maxAnisotropy = 16;
    caps.maxTextureBlendStages = D3D9_MAX_STAGES;
    caps.maxSimultaneousTextures = D3D9_MAX_STAGES;
    caps.maxUserClipPlanes = D3D9_MAX_CLIP_PLANES;
    caps.maxStreams = D3D9_MAX_STREAMS;
    caps.maxStreamStride = 255;
    caps.maxPrimitiveCount = 0xFFFFFF;
    caps.maxVertexIndex = 0xFFFFFF;
    caps.numSimultaneousRTs = D3D9_MAX_RENDER_TARGETS;
    caps.vertexShaderVersion = D3d9VsVersion(3, 0);
    caps.maxVertexShaderConst = D3D9_VS_CONST_F;
    caps.pixelShaderVersion = D3d9PsVersion(3, 0);
    caps.maxVShaderInstructionsExecuted = 65535;
    caps.maxPShaderInstructionsExecuted = 65535;
    caps.maxVertexShader30InstructionSlots = 512;
    caps.maxPixelShader30InstructionSlots = 512;
    caps.maxPointSize = 64.0f;
    settings->displayMode = {1920, 1080, 60, D3DFMT_X8R8G8B8};
    settings->maxMultiSample = 4;
    // Not zero, so code that skips what an occlusion query reports as hidden still draws.
    settings->occlusionCount = 1;
}

void D3d9NullSetSettings(const D3d9NullSettings& settings) {
    CCriticalSectionScope scope(s_settingsLock);
    s_settings = settings;
    s_settingsSet = true;
}

// Fills in the defaults on first use, unless D3d9NullSetSettings came earlier. Check, fill and
// copy happen under one lock, so no caller sees half-written settings.
void D3d9NullGetSettings(D3d9NullSettings* settings) {
    CCriticalSectionScope scope(s_settingsLock);
    if (!s_settingsSet) {
        D3d9NullGetDefaultSettings(&s_settings);
        s_settingsSet = true;
    }
    *settings = s_settings;
}

// The cast gives null for a null pointer and for another back end's object. The control is a
// member of the Direct3D object, so the pointer must not outlive it.
CD3d9NullControl* D3d9NullGetControl(IDirect3D9* d3d) {
    CNullD3d9* null = dynamic_cast<CNullD3d9*>(d3d);
    return null ? &null->m_control : nullptr;
}

CD3d9NullControl* D3d9NullGetDeviceControl(IDirect3DDevice9* device) {
    CNullDevice* null = dynamic_cast<CNullDevice*>(device);
    return null ? null->Control() : nullptr;
}

// --- the call log and the fault plan ----------------------------------------------

namespace {

// Calls fn(line, length) for each line of text from offset on.
template <class F>
void ForEachLine(const TString<char>& text, unsigned offset, F&& fn) {
    // The length passed on excludes the newline, and a last line without one is still reported.
    // "a\nbc\n" gives "a" with 1 and "bc" with 2, and no empty line at the end.
    const char* p = text.Str() + offset;
    const char* end = text.Str() + text.Length();
    while (p < end) {
        const char* stop = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!stop)
            stop = end;
        fn(p, static_cast<size_t>(stop - p));
        p = stop + 1;
    }
}

bool LineHas(const char* line, size_t length, const char* text, size_t textLength) {
    // Adding on the left avoids unsigned wrap-around when the text is longer than the line: 0 + 5
    // <= 3 fails at once, where 3 - 5 would be huge. An empty text matches every line.
    for (size_t i = 0; i + textLength <= length; ++i) {
        if (std::memcmp(line + i, text, textLength) == 0)
            return true;
    }
    return false;
}

}  // namespace

void CNullControl::LogMark(const char* text) {
    CCriticalSectionScope scope(m_lock);
    m_text.AppendPrintf("-- %s\n", text);
    // Taken after the mark line is appended, so counting never sees the mark itself. Marks are
    // written whether or not the log is on.
    m_markOffset = m_text.Length();
}

unsigned CNullControl::LogCount(D3d9NullMethod method) const {
    const char* name = D3d9NullMethodName(method);
    const size_t length = StrLen(name);
    CCriticalSectionScope scope(m_lock);
    unsigned count = 0;
    ForEachLine(m_text, m_markOffset, [&](const char* line, size_t size) {
        // "Name(" or "object.Name(".
        const char* paren = static_cast<const char*>(std::memchr(line, '(', size));
        if (!paren)
            return;
        // The search stops at the parenthesis, so a dot among the arguments, as in 0.5, is not
        // taken for the object separator. In "tex3.LockRect(0, null, 0x8000)" the dot is at 4 and
        // the parenthesis at 13, which leaves the 8 characters of LockRect.
        const char* dot = static_cast<const char*>(std::memchr(line, '.', static_cast<size_t>(paren - line)));
        const char* start = dot ? dot + 1 : line;
        // Comparing the length as well keeps Lock from matching LockRect.
        count += static_cast<size_t>(paren - start) == length && std::memcmp(start, name, length) == 0;
    });
    return count;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
unsigned CNullControl::LogCountText(const char* text) const {
    const size_t length = StrLen(text);
    CCriticalSectionScope scope(m_lock);
    unsigned count = 0;
    ForEachLine(m_text, m_markOffset,
                [&](const char* line, size_t size) { count += LineHas(line, size, text, length); });
    return count;
}

// Appends to what out already holds and ignores the mark.
void CNullControl::LogDump(TString<char>* out) const {
    CCriticalSectionScope scope(m_lock);
    out->Append(m_text.Str());
}

void CNullControl::LogClear() {
    CCriticalSectionScope scope(m_lock);
    m_text.Clear();
    // Must go back with the text, or counting would start beyond the end of the emptied log.
    m_markOffset = 0;
}

void CNullControl::FaultAdd(const D3d9NullFault& fault) {
    CCriticalSectionScope scope(m_lock);
    // The rule's own counter starts at 0, so calls made before it was added do not count towards
    // its after.
    m_rules.Add(Rule{fault, 0});
    m_faultCount.store(m_rules.Count(), std::memory_order_release);
}

void CNullControl::FaultClear() {
    CCriticalSectionScope scope(m_lock);
    m_rules.Clear();
    m_faultCount.store(0, std::memory_order_release);
}

D3d9Result CNullControl::Fault(D3d9NullMethod method) {
    // Lets a call skip the lock while no rule exists.
    if (!m_faultCount.load(std::memory_order_acquire))
        return D3D_OK;
    CCriticalSectionScope scope(m_lock);
    D3d9Result result = D3D_OK;
    for (Rule& rule : m_rules) {
        if (rule.fault.method != method)
            continue;
        // Each rule for the method counts the call, even when an earlier rule has already chosen
        // the result, so overlapping rules keep their own positions.
        const uint32_t call = ++rule.seen;
        // With after 2 and count 3, calls 3, 4 and 5 fail, and call 6 passes since 6 - 2 exceeds
        // 3. The second test keeps the subtraction from wrapping, and not adding after and count
        // avoids overflow when count is very large. The first rule with a failing result wins.
        if (result == D3D_OK && call > rule.fault.after && call - rule.fault.after <= rule.fault.count)
            result = rule.fault.result;
    }
    return result;
}

void CNullControl::LogLineV(D3d9NullMethod method, const char* object, D3d9Result result, const char* format,
                            FmtArgs args) {
    CCriticalSectionScope scope(m_lock);
    if (object) {
        m_text.Append(object);
        m_text.AppendChar('.');
    }
    m_text.Append(D3d9NullMethodName(method));
    m_text.AppendChar('(');
    m_text.AppendPrintfV(format, args);
    m_text.AppendChar(')');
    // Success adds nothing to the line; a failure adds its name, or eight hexadecimal digits if it
    // has none.
    if (result != D3D_OK) {
        const char* name = D3d9ResultName(result);
        if (name)
            m_text.AppendPrintf(" -> %s", name);
        else
            m_text.AppendPrintf(" -> 0x%08x", static_cast<uint32_t>(result));
    }
    m_text.AppendChar('\n');
}

void CNullControl::LogNote(const char* text) {
    // Relaxed order is enough, as the flag guards no other data; m_text has its lock.
    if (!m_logOn.load(std::memory_order_relaxed))
        return;
    CCriticalSectionScope scope(m_lock);
    m_text.AppendPrintf("   %s\n", text);
}

CNullCall::CNullCall(CNullControl* control, CCriticalSection* lock, D3d9NullMethod method, const char* object)
    : m_control(control), m_lock(lock), m_method(method), m_object(object) {
    if (m_lock)
        m_lock->Enter();
    // Asked after entering the object's lock, so calls sharing that lock are counted in the order
    // they run. The order is object lock first, then the control's m_lock; taking them the other
    // way round elsewhere could deadlock.
    m_fault = control->Fault(method);
}

CNullCall::~CNullCall() {
    if (m_lock)
        m_lock->Leave();
}

// Runs before the destructor, so the line is written while the object's lock, if any, is still
// held.
void CNullCall::DoneV(D3d9Result result, const char* format, FmtArgs args) {
    m_control->LogLineV(m_method, m_object, result, format, args);
}

// Gives the log a word for any object argument: "null" for a null pointer, "foreign" for an object
// that is not a CNullObject.
const char* NullName(IDirect3DUnknown9* object) {
    if (!object)
        return "null";
    // Every object of the null device derives from CNullObject as well.
    if (CNullObject* null = dynamic_cast<CNullObject*>(object))
        return null->Name();
    return "foreign";
}
