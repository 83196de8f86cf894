#pragma once
// Where the program's own command line holds secrets (passwords, tokens),
// found the way its command-line parser reads the arguments: "-name value",
// "-name=value", "-name:value", "-namevalue", "/name", "--name", names in
// any case, a secret switch at the end of a run of flags ("-nosound-password
// x"), and "name=value" pairs in the query of an address in the program's
// own scheme. Everything here is allocation-free and safe in a signal
// handler: forwarding drops what it finds, logs and crash reports mask it,
// and the crash handler wipes it from the system's copy of the arguments.

#include <cstdint>

enum ArgSwitchKind : uint8_t {
    ARG_SWITCH_FLAG,    // takes no value ("-name", "-name+", "-name-")
    ARG_SWITCH_VALUE,   // takes a value that is no secret
    ARG_SWITCH_SECRET,  // takes a value that is a secret
};

struct ArgSwitch {
    const char16_t* name;  // ASCII, matched ignoring case; never empty
    ArgSwitchKind kind;
};

// The text that stands for every secret value, whatever its length.
constexpr char ARG_SECRET_MASK[] = "********";
constexpr unsigned ARG_SECRET_MASK_CHARS = sizeof ARG_SECRET_MASK - 1;

// The owner of the command line's definitions registers every named switch,
// in the parser's table order, and the scheme of its addresses ("Vl2China"),
// once before anything reads the arguments. The table must outlive the
// process's use of it (constant data). Without it nothing is found.
void ArgSecretSetSwitches(const ArgSwitch* switches, unsigned count, const char16_t* urlScheme);
bool ArgSecretHasSwitches();

// What one argument holds of secrets.
struct ArgSecretFind {
    // Where the switch that names the secret begins: the argument's text
    // before it is what may stay when the secret is dropped. The length when
    // the argument names no secret.
    unsigned cut;
    // The secret value ranges inside the argument: [start, end), in order.
    static constexpr unsigned RANGES_MAX = 8;
    unsigned rangeCount;
    unsigned start[RANGES_MAX];
    unsigned end[RANGES_MAX];
    // The next argument is the value of the secret switch this one names.
    bool valueNext;
};

// Walks the arguments (the program path excluded) one after the other, as
// the parser does, and says for each what it holds.
class CArgSecretScan {
public:
    void Next(const char* arg, unsigned length, ArgSecretFind* find);
    void Next(const char16_t* arg, unsigned length, ArgSecretFind* find);

private:
    template <class C>
    void Scan(const C* arg, unsigned length, ArgSecretFind* find);

    ArgSwitchKind m_pending = ARG_SWITCH_FLAG;  // the kind of a switch waiting for its value
    bool m_stopped = false;                     // after "#", the parser reads nothing more
};

// Copies the arguments of args (args[0], the program, left out), separated
// by blanks, with every secret value replaced by ARG_SECRET_MASK; cut to
// bytes. Allocation-free.
void ArgSecretMaskArgs(const char* const* args, unsigned count, char* out, unsigned bytes);

// Command texts as the program's launcher splits them (blanks separate
// words, a double quote starts a word that runs to the next one): the
// words with every secret value masked, or with every secret dropped (the
// switch that names it and its value). The words are quoted again where they
// hold a blank. Cut to chars characters.
void ArgSecretMaskText(const char16_t* text, unsigned chars, char16_t* out);
void ArgSecretDropText(const char16_t* text, unsigned chars, char16_t* out);
