#pragma once
// User defaults: values the user's settings store under a key, over defaults
// the program registers at start-up. Registered defaults live in memory only;
// stored values persist in an INI file (<XDG config>/Pellmark/Pellmark.ini).
//
// Typed readers answer the stored value when it has a usable type, else the
// registered default, else zero / nothing. Numbers convert among themselves
// (a real read as an integer is truncated); other kinds never convert, so a
// damaged or foreign value cannot turn into a setting.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class UserDefaults {
public:
  using Data = std::vector<std::uint8_t>;
  using StringArray = std::vector<std::string>;
  // Strings are UTF-8 text.
  using Value = std::variant<bool, std::int64_t, double, std::string, Data, StringArray>;

  // The process's defaults, made on first use (see forCurrentEnvironment).
  static UserDefaults& standardUserDefaults();

  // Defaults stored where the environment says: the user's settings file, or
  // in test mode (PELLMARK_TEST_MODE=1) a file inside a private temporary
  // folder, or memory only when that folder cannot be made.
  static std::unique_ptr<UserDefaults> forCurrentEnvironment();

  // Defaults stored in `settingsFile` (made with its folders on the first
  // write); an empty path keeps the values in memory only.
  explicit UserDefaults(const std::string& settingsFile);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // Empty when the values live in memory only.
  const std::string& settingsFile() const;

  // Adds to (and for equal keys replaces) the registered defaults.
  void registerDefaults(const std::map<std::string, Value>& defaults);

  // The stored value, else the registered default, else nothing.
  std::optional<Value> objectForKey(const std::string& key) const;

  bool boolForKey(const std::string& key) const;
  std::int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  std::optional<Data> dataForKey(const std::string& key) const;
  std::optional<StringArray> stringArrayForKey(const std::string& key) const;

  void setObject(const std::string& key, const Value& value);
  void setBool(const std::string& key, bool value);
  void setInteger(const std::string& key, std::int64_t value);
  void setDouble(const std::string& key, double value);
  void setString(const std::string& key, const std::string& value);
  void setData(const std::string& key, const Data& value);
  void setStringArray(const std::string& key, const StringArray& value);

  // Forgets the stored value; the registered default shows through again.
  void removeObjectForKey(const std::string& key);

  // Writes pending changes to the settings file now (they are written at
  // the latest when this object goes). False when the file cannot be written.
  bool synchronize();

private:
  std::optional<Value> storedValue(const std::string& key) const;
  std::optional<Value> registeredValue(const std::string& key) const;

  struct Storage;
  std::unique_ptr<Storage> storage_;
  std::map<std::string, Value> registered_;
};

}  // namespace platform
