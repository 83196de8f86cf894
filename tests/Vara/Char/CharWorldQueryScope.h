#pragma once
// Installs a character world query for a scope and puts back the one that
// was installed before (in a program that started the world, the world's
// own), so that no test leaves the rest of its process without it.

#include "Vara/Char/CharWorld.h"

class CCharWorldQueryScope {
public:
    CCharWorldQueryScope() = default;
    explicit CCharWorldQueryScope(const ICharWorldQuery* query) { Install(query); }
    ~CCharWorldQueryScope() { Restore(); }
    CCharWorldQueryScope(const CCharWorldQueryScope&) = delete;
    CCharWorldQueryScope& operator=(const CCharWorldQueryScope&) = delete;

    void Install(const ICharWorldQuery* query) {
        Restore();
        m_previous = CharSetWorldQuery(query);
        m_installed = true;
    }
    // Puts the previous query back now (again at the scope's end: nothing).
    void Restore() {
        if (m_installed)
            CharSetWorldQuery(m_previous);
        m_installed = false;
    }

private:
    const ICharWorldQuery* m_previous = nullptr;
    bool m_installed = false;
};
