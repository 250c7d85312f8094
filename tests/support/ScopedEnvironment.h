#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace korvel::test {

// An environment variable changed for a scope and put back as it was, unset
// where it was unset, however the scope is left (a failed assertion returns
// early).
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const char* name)
        : m_name(name)
        , m_saved(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
    }
    ~ScopedEnvironment()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* value) const { qputenv(m_name, value); }

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

} // namespace korvel::test
