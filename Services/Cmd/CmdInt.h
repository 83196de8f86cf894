#pragma once
// Inside the command-line parser: the state of one parse and the steps that
// the text parser and the response-file reader share.

#include "Services/Cmd/Cmd.h"

#include "Core/Basics/String.h"

struct CmdParseState {
    CCmdParser* parser;
    CmdRestProc restProc;
    CmdExtraArgProc extraArgProc;
    CmdErrorProc errorProc;
    void* userData;
    int pending = -1;  // the flagged entry waiting for its value in the next token
    unsigned positionalCount = 0;
    // Full paths of the response files being read, outermost first.
    TArray<TString<char16_t>> files;

    CmdEntry& Entry(unsigned index) { return parser->m_entries[index]; }
    unsigned EntryCount() const { return parser->m_entries.Count(); }
    const TArray<uint32_t>& Positional() const { return parser->m_positional; }
};

void CmdReportError(CmdParseState* state, uint32_t errorCode, const char16_t* argument, const char16_t* value);
bool CmdParseText(CmdParseState* state, const char16_t* text);
// False, with CMD_ERROR_TOO_FEW reported, when fewer positional arguments
// came than the definitions require.
bool CmdCheckRequired(CmdParseState* state, unsigned requiredCount);
bool CmdParseFile(CmdParseState* state, const char16_t* path);
// Finds the longest definition name at *cursor, continuing the name of the
// entry *inOutEntry when it is not -1.
bool CmdMatchName(const CCmdParser* parser, const char16_t** cursor, int* inOutEntry);
