/*
 * The first change to a variable records its value, or its absence, in a map; later changes leave
 * that record alone, and the destructor writes the records back.
 */
#pragma once
// Sets environment variables for one test and restores the earlier values.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class EnvironmentGuard {
public:
  EnvironmentGuard() = default;
  ~EnvironmentGuard()
  {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  void set(const std::string& name, const std::string& value)
  {
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name)
  {
    remember(name);
    unsetenv(name.c_str());
  }

private:
  void remember(const std::string& name)
  {
    if (saved_.count(name))
      return;
    const char* value = std::getenv(name.c_str());
    // nullopt marks a variable that did not exist, so the destructor removes it instead of leaving
    // it set but empty.
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};
