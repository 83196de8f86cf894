#include "Services/DnsName/DnsName.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"

namespace {

// Deployment values: the domains of this edition, of the regional editions
// and of every other program.
constexpr const char* s_editionBases[DNSBASES] = {"vorlane.example", "vorlane-platform.example"};
constexpr const char* s_regionalBases[DNSBASES] = {"vorlane-cn.example", "vorlane-platform-cn.example"};
constexpr const char* s_defaultBases[DNSBASES] = {"vorlane-global.example", "vorlane-platform-global.example"};

const char* const* BasesFor(uint32_t programId) {
    if (programId == DNS_PROGRAM_EDITION)
        return s_editionBases;
    if (programId >= DNS_PROGRAM_REGIONAL_FIRST && programId <= DNS_PROGRAM_REGIONAL_LAST)
        return s_regionalBases;
    return s_defaultBases;
}

bool CheckBase(unsigned dnsBase) {
    ASSERT(static_cast<unsigned>(dnsBase) < DNSBASES);
    return dnsBase < DNSBASES;
}

template <class T>
void Build(const char* base, const T* label, uint32_t major, uint32_t minor, unsigned chars, T* buffer) {
    ASSERT(label);
    ASSERT(buffer || !chars);
    if (!label || !buffer || !chars)
        return;
    if constexpr (sizeof(T) == 1) {
        if (major)
            StrPrintf(buffer, chars, "%s%u.%u.%s.", label, major, minor, base);
        else
            StrPrintf(buffer, chars, "%s.%u.%s.", label, minor, base);
    } else {
        if (major)
            StrPrintf(buffer, chars, u"%s%u.%u.%S.", label, major, minor, base);
        else
            StrPrintf(buffer, chars, u"%s.%u.%S.", label, minor, base);
    }
}

}  // namespace

const char* DnsNameGetBase(unsigned dnsBase, uint32_t programId) {
    return CheckBase(dnsBase) ? BasesFor(programId)[dnsBase] : "";
}

void DnsNameBuild(unsigned dnsBase, const char* label, uint32_t major, uint32_t minor, unsigned chars,
                  char* buffer) {
    if (CheckBase(dnsBase))
        Build(s_editionBases[dnsBase], label, major, minor, chars, buffer);
}

void DnsNameBuild(unsigned dnsBase, const char16_t* label, uint32_t major, uint32_t minor, unsigned chars,
                  char16_t* buffer) {
    if (CheckBase(dnsBase))
        Build(s_editionBases[dnsBase], label, major, minor, chars, buffer);
}

void DnsNameBuildForProgram(unsigned dnsBase, const char* label, uint32_t major, uint32_t programId,
                            unsigned chars, char* buffer) {
    if (CheckBase(dnsBase))
        Build(BasesFor(programId)[dnsBase], label, major, programId, chars, buffer);
}
