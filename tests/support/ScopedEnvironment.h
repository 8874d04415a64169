/*
 * Saves a variable's current value before each change and undoes the changes in the destructor,
 * newest first.
 */
#pragma once

// Sets or clears environment variables for one test and puts back what was there.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testenv
{
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        // The order matters when a name is changed twice: from A=1, setting 2 and then 3 saves 1
        // and 2, and going backwards ends on 1.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }

    void Clear(const std::string& name)
    {
        Save(name);
        unsetenv(name.c_str());
    }

private:
    void Save(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        // nullopt stands for a variable that did not exist, which is different from an empty one.
        // The text is copied because setenv may invalidate getenv's pointer.
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
} // namespace testenv
