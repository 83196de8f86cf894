#pragma once
// The vendor's game-settings file ("GFXSettings.<program>.xml" in the user's
// data folder): an outside tool reads the game's options there as typed
// options and may change them; the game writes the file after every save of
// its local preferences and reads it back after every load.
//
// The settings object mirrors the options: enum, integer, float and bool
// options by name, and the full-screen resolution with its refresh rate.
// Options keep their registration order. Used on the client context thread.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

constexpr unsigned GFE_NAME_CHARS = 32;
constexpr unsigned GFE_ENUM_VALUES_MAX = 8;

struct GfeEnumValue {
    const char* name;
    uint32_t value;
};

// What the file's APPLICATION element names.
struct GfeApplication {
    TString<char> displayName;
    TString<char> versionName;
    TString<char> installPath;
    TString<char> configPath;
    TString<char> executable;
    // The command line with every secret (password, token) dropped.
    TString<char> execCmd;
};

class CGfeSettings {
public:
    enum Kind : uint32_t { KIND_ENUM, KIND_INTEGER, KIND_FLOAT, KIND_BOOL };

    // The file; without one, Read and Write fail.
    void SetPath(const char16_t* path);
    const char16_t* GetPath() const { return m_path.Str(); }
    GfeApplication& Application() { return m_application; }

    void RegisterEnum(const char* name, const GfeEnumValue* values, uint32_t count, uint32_t current);
    void RegisterInteger(const char* name, int32_t minimum, int32_t maximum, int32_t value);
    void RegisterFloat(const char* name, float minimum, float maximum, float value);
    void RegisterBool(const char* name, bool value);
    // Store the value (a float clamped into its range) and set dirty.
    void SetEnum(const char* name, uint32_t value);
    void SetInteger(const char* name, int32_t value);
    void SetFloat(const char* name, float value);
    void SetBool(const char* name, bool value);
    void SetRefreshRate(uint32_t rate);
    void SetResolution(uint32_t width, uint32_t height);
    // False when the option is not registered.
    bool GetEnum(const char* name, uint32_t* value) const;
    bool GetInteger(const char* name, int32_t* value) const;
    bool GetFloat(const char* name, float* value) const;
    bool GetBool(const char* name, bool* value) const;
    uint32_t GetRefreshRate() const { return m_refresh; }
    void GetResolution(uint32_t* width, uint32_t* height) const;
    bool IsDirty() const { return m_dirty; }
    bool IsRegistered(const char* name) const { return Find(name) != nullptr; }

    // Reads the file into the registered options.
    bool Read();
    // Writes the file.
    bool Write();
    // Read's work on text in memory (changed in place, zero-terminated).
    bool ReadText(char* text);
    // The file's text as Write writes it (no terminating zero).
    void BuildText(TArray<uint8_t>* out) const;

private:
    struct Option {
        char name[GFE_NAME_CHARS];
        Kind kind;
        uint32_t index;  // enum: current value's index
        uint32_t valueCount;
        // Copies: the options' array moves as it grows.
        uint32_t values[GFE_ENUM_VALUES_MAX];
        char valueNames[GFE_ENUM_VALUES_MAX][GFE_NAME_CHARS];
        int32_t intMin, intMax, intValue;  // integer; bool in intValue
        float floatMin, floatMax, floatValue;
    };
    const Option* Find(const char* name) const;
    Option* Find(const char* name);
    Option* Add(const char* name, Kind kind, const char* duplicateText);
    void ReadOption(const char* type, const char* name, const char* value);

    TString<char16_t> m_path;
    GfeApplication m_application;
    TArray<Option> m_options;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_refresh = 0;
    bool m_dirty = false;
};

// "GFXSettings.<executable file name>.xml" in the folder.
void GfeMakePath(const char16_t* folder, const char16_t* executable, TString<char16_t>* out);
