#pragma once
// The quality-assurance messages of the game connection (module 42,
// channel 0). The client's: 315 a request of examine data, 316 a request of
// detail data, 317 one piece of a bug report. The server's: 935 the examine
// answer, 936 the detail answer, each handed to the browser that asked.

#include <cstdint>

constexpr uint32_t QA_MSG_MODULE = 42;
// The longest text of the answers, without its terminator.
constexpr unsigned QA_ANSWER_TEXT_CHARS = 129;
constexpr unsigned QA_ATTRIBUTES = 10;
constexpr unsigned QA_SKILLS_MAX = 19;
constexpr unsigned QA_BUFFS_MAX = 64;

namespace QaClient {

// The detail answer as the browser formats it.
struct QaDetail {
    uint32_t agentId;
    uint32_t level;
    const char16_t* handlerName;
    float position[3];
    float currentHealth;
    float maximumHealth;
    const char16_t* teamName;
    uint32_t attributes[QA_ATTRIBUTES];
    unsigned skillCount;
    const uint32_t* skills;
    const uint8_t* skillStatuses;
    unsigned buffCount;
    const uint32_t* buffs;
};

struct QaExamine {
    uint32_t agentId;
    const char16_t* appearance;
    const char16_t* spawn;
    const char16_t* behaviorPackage;
    const char16_t* script;
    const char16_t* species;
};

}  // namespace QaClient

// False when there is no game connection.
bool QaSendExamineRequest(uint32_t requestId, uint32_t agentId);  // 315
bool QaSendDetailRequest(uint32_t requestId, uint32_t agentId);   // 316
bool QaSendBugText(uint8_t kind, const char16_t* piece, bool final);  // 317

void QaCliMsgStartup();
