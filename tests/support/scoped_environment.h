#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Environment variables set (or, with no value, removed) for as long as
// the value lives; then each is as it was before, also where a test
// changed it again meanwhile.
class ScopedEnvironment {
  public:
    using Setting = std::pair<std::string, std::optional<std::string>>;

    explicit ScopedEnvironment(std::initializer_list<Setting> settings) {
        for (const auto& [name, value] : settings) set(name, value);
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) put(it->first, it->second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* before = std::getenv(name.c_str());
        saved_.emplace_back(name,
                            before == nullptr ? std::nullopt : std::optional<std::string>(before));
        put(name, value);
    }

  private:
    static void put(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::vector<Setting> saved_;
};
