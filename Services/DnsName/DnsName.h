#pragma once
// Fully qualified host names of the maker's services: a service label, an
// optional number pair and one of two base domains (0: the maker's main
// domain, 1: the platform's domain). The domains are values of the
// deployment, one pair per edition.

#include <cstdint>

constexpr unsigned DNSBASES = 2;

// The program ids the edition-aware builder knows.
constexpr uint32_t DNS_PROGRAM_EDITION = 111;
constexpr uint32_t DNS_PROGRAM_REGIONAL_FIRST = 112;
constexpr uint32_t DNS_PROGRAM_REGIONAL_LAST = 113;

// "<label><major>.<minor>.<base>." when major is not 0, else
// "<label>.<minor>.<base>.", with this edition's base; cut to chars and always
// terminated.
void DnsNameBuild(unsigned dnsBase, const char* label, uint32_t major, uint32_t minor, unsigned chars,
                  char* buffer);
void DnsNameBuild(unsigned dnsBase, const char16_t* label, uint32_t major, uint32_t minor, unsigned chars,
                  char16_t* buffer);
// The same with programId as the minor number and the base of the pair the
// program id selects: this edition's, the regional pair or the default pair.
void DnsNameBuildForProgram(unsigned dnsBase, const char* label, uint32_t major, uint32_t programId,
                            unsigned chars, char* buffer);
// The base domain itself.
const char* DnsNameGetBase(unsigned dnsBase, uint32_t programId);
