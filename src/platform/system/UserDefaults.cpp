/*
 * Keeps typed settings as tagged text, either in an INI file through QSettings or in a map in
 * memory. Setters wrap their argument in a Value, which is encoded and written to the storage.
 * Readers go the other way: the text is decoded, converted to the type asked for, and replaced by
 * the registered default if either step gives nothing. Registered defaults sit in a separate map
 * and are never written out. The storage is chosen once, in the constructor.
 */
#include "platform/system/UserDefaults.h"

#include "platform/system/ApplicationIdentity.h"
#include "platform/runtime/DebugLog.h"
#include "platform/system/TestMode.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <cmath>

namespace platform {
namespace {

using Value = UserDefaults::Value;

// Each value is stored as "<kind>:<text>" so that its type survives the INI
// file, which otherwise keeps numbers and booleans as bare text.
QString encodeValue(const Value& value)
{
  // One overload for each alternative of Value; the tag each one writes must match a kind that
  // decodeValue() knows. The integer 42 becomes "integer:42".
  struct Encoder {
    QString operator()(bool v) const { return v ? "bool:true" : "bool:false"; }
    QString operator()(std::int64_t v) const { return "integer:" + QString::number(qlonglong(v)); }
    QString operator()(double v) const
    {
      return "real:" + QString::number(v, 'g', QLocale::FloatingPointShortest);
    }
    QString operator()(const std::string& v) const { return "string:" + QString::fromStdString(v); }
    QString operator()(const UserDefaults::Data& v) const
    {
      QByteArray bytes(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
      return "data:" + QString::fromLatin1(bytes.toBase64());
    }
    QString operator()(const UserDefaults::StringArray& v) const
    {
      QJsonArray array;
      for (const std::string& s : v)
        array.append(QString::fromStdString(s));
      // JSON keeps the borders between strings whatever they contain: the two strings a and b,c
      // become strings:["a","b,c"].
      return "strings:" + QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
  };
  return std::visit(Encoder{}, value);
}

// One element that is not a string refuses the whole array, so a caller never gets a shortened
// list. An empty array is a valid value and decodes to an empty list.
std::optional<Value> decodeStringArray(const QString& text)
{
  QJsonParseError error;
  QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray())
    return std::nullopt;
  UserDefaults::StringArray strings;
  for (const QJsonValue& element : document.array()) {
    if (!element.isString())
      return std::nullopt;
    strings.push_back(element.toString().toStdString());
  }
  return strings;
}

std::optional<Value> decodeData(const QString& text)
{
  // Without the abort option, characters outside the alphabet would be skipped and damaged text
  // would decode to wrong bytes.
  auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!result)
    return std::nullopt;
  const QByteArray& bytes = *result;
  return UserDefaults::Data(bytes.begin(), bytes.end());
}

// Nothing for text this program did not write (a hand edit, a damaged file).
std::optional<Value> decodeValue(const QString& stored)
{
  // Only the first colon separates, so "string:a:b" gives the kind "string" and the text "a:b".
  qsizetype colon = stored.indexOf(':');
  if (colon < 0)
    return std::nullopt;
  QString kind = stored.left(colon);
  QString text = stored.mid(colon + 1);
  bool ok = false;
  if (kind == "bool" && (text == "true" || text == "false"))
    return Value(text == "true");
  if (kind == "integer") {
    // A number too large for 64 bits also clears ok and counts as unreadable.
    qlonglong v = text.toLongLong(&ok);
    return ok ? std::optional<Value>(std::int64_t(v)) : std::nullopt;
  }
  if (kind == "real") {
    double v = text.toDouble(&ok);
    return ok ? std::optional<Value>(v) : std::nullopt;
  }
  if (kind == "string")
    return Value(text.toStdString());
  if (kind == "data")
    return decodeData(text);
  if (kind == "strings")
    return decodeStringArray(text);
  // Unknown kinds end here, and so does a bool with other text, such as "bool:yes".
  return std::nullopt;
}

// QSettings reads "/" and "\" in a key as group separators; the program's
// keys are flat, so those characters are escaped.
QString settingsKey(const std::string& key)
{
  QString escaped;
  for (QChar c : QString::fromStdString(key)) {
    // The escape sign is itself escaped to keep keys distinct: "a/b" becomes "a%2Fb", while a key
    // already spelled "a%2Fb" becomes "a%252Fb".
    if (c == '%')
      escaped += "%25";
    else if (c == '/')
      escaped += "%2F";
    else if (c == '\\')
      escaped += "%5C";
    else
      escaped += c;
  }
  return escaped;
}

std::optional<bool> asBool(const Value& value)
{
  if (auto v = std::get_if<bool>(&value))
    return *v;
  if (auto v = std::get_if<std::int64_t>(&value))
    return *v != 0;
  // NaN is neither true nor false, so it answers nothing and the registered default gets its turn.
  if (auto v = std::get_if<double>(&value); v && !std::isnan(*v))
    return *v != 0;
  return std::nullopt;
}

std::optional<std::int64_t> asInteger(const Value& value)
{
  if (auto v = std::get_if<std::int64_t>(&value))
    return *v;
  if (auto v = std::get_if<bool>(&value))
    return *v ? 1 : 0;
  // 2^63 is exact as a double; anything at or beyond it does not fit.
  constexpr double limit = 9223372036854775808.0;
  // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. The range test must come first,
  // since casting a double that does not fit is undefined; NaN fails both comparisons and is
  // refused too.
  if (auto v = std::get_if<double>(&value); v && *v >= -limit && *v < limit)
    return static_cast<std::int64_t>(*v);
  return std::nullopt;
}

std::optional<double> asDouble(const Value& value)
{
  if (auto v = std::get_if<double>(&value))
    return *v;
  // Integers beyond 2^53 may be rounded to a nearby double.
  if (auto v = std::get_if<std::int64_t>(&value))
    return static_cast<double>(*v);
  if (auto v = std::get_if<bool>(&value))
    return *v ? 1.0 : 0.0;
  return std::nullopt;
}

// For kinds that never convert: a stored integer 5 is not read as the string "5".
template <typename T>
std::optional<T> asExactly(const Value& value)
{
  if (auto v = std::get_if<T>(&value))
    return *v;
  return std::nullopt;
}

// The stored value when it converts, else the registered default when it does.
template <typename Convert>
auto resolve(const std::optional<Value>& stored, const std::optional<Value>& registered, Convert convert)
    -> decltype(convert(*stored))
{
  // The inner test asks whether the conversion gave a value, not what the value is: a stored false
  // or 0 is returned and does not fall through to the default.
  if (stored)
    if (auto v = convert(*stored))
      return v;
  if (registered)
    return convert(*registered);
  return std::nullopt;
}

// Empty when the system names no configuration folder, which the caller turns into memory-only
// storage.
std::string userSettingsFile()
{
  QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (config.isEmpty())
    return {};
  return config.toStdString() + "/" + std::string(kSettingsOrganisation) + "/" +
         std::string(kSettingsApplication) + ".ini";
}

}  // namespace

// Every access goes to exactly one of the two stores, depending on whether settings is set. Both
// hold the same encoded text, so values behave alike in either; only the QSettings keys need
// escaping.
struct UserDefaults::Storage {
  std::string file;
  std::unique_ptr<QSettings> settings;  // none: memory only
  std::map<std::string, QString> memory;

  std::optional<QString> read(const std::string& key) const
  {
    if (!settings) {
      auto it = memory.find(key);
      return it == memory.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    // An invalid variant means the key is absent, which differs from a key stored with empty text.
    QVariant value = settings->value(settingsKey(key));
    if (!value.isValid())
      return std::nullopt;
    return value.toString();
  }

  void write(const std::string& key, const QString& text)
  {
    if (settings)
      settings->setValue(settingsKey(key), text);
    else
      memory[key] = text;
  }

  void remove(const std::string& key)
  {
    if (settings)
      settings->remove(settingsKey(key));
    else
      memory.erase(key);
  }
};

UserDefaults& UserDefaults::standardUserDefaults()
{
  // In test mode the private folder's static is completed while this one is being made, so it is
  // destroyed later: the final write at exit still finds its folder.
  static std::unique_ptr<UserDefaults> defaults = forCurrentEnvironment();
  return *defaults;
}

// The environment is consulted only here, so an object already made keeps its file if test mode
// changes afterwards.
std::unique_ptr<UserDefaults> UserDefaults::forCurrentEnvironment()
{
  if (!isTestMode()) {
    std::string file = userSettingsFile();
    if (file.empty())
      warningLog("no configuration folder: user defaults are kept in memory only");
    return std::make_unique<UserDefaults>(file);
  }
  std::optional<std::string> folder = testModeStorageFolder();
  if (!folder) {
    warningLog("test mode without a private folder: user defaults are kept in memory only");
    return std::make_unique<UserDefaults>(std::string());
  }
  return std::make_unique<UserDefaults>(*folder + "/config/" + std::string(kSettingsOrganisation) + "/" +
                                        std::string(kSettingsApplication) + ".ini");
}

UserDefaults::UserDefaults(const std::string& settingsFile) : storage_(std::make_unique<Storage>())
{
  storage_->file = settingsFile;
  // With an empty path settings stays null, and that alone selects the memory map.
  if (!settingsFile.empty())
    storage_->settings = std::make_unique<QSettings>(QString::fromStdString(settingsFile), QSettings::IniFormat);
}

// Calling synchronize() here, while storage_ still exists, gets a failed last write logged.
UserDefaults::~UserDefaults()
{
  synchronize();
}

const std::string& UserDefaults::settingsFile() const
{
  return storage_->file;
}

void UserDefaults::registerDefaults(const std::map<std::string, Value>& defaults)
{
  for (const auto& [key, value] : defaults)
    registered_[key] = value;
}

// Unreadable text is logged and treated as absent, but it stays in the store until the key is
// written or removed.
std::optional<Value> UserDefaults::storedValue(const std::string& key) const
{
  std::optional<QString> text = storage_->read(key);
  if (!text)
    return std::nullopt;
  std::optional<Value> value = decodeValue(*text);
  if (!value)
    debugLog("ignored the unreadable user default \"" + key + "\"");
  return value;
}

std::optional<Value> UserDefaults::registeredValue(const std::string& key) const
{
  auto it = registered_.find(key);
  return it == registered_.end() ? std::nullopt : std::optional<Value>(it->second);
}

// No conversion takes place, so a stored value wins whatever its kind. The typed readers differ:
// they pass over a stored value of an unusable kind.
std::optional<Value> UserDefaults::objectForKey(const std::string& key) const
{
  if (std::optional<Value> stored = storedValue(key))
    return stored;
  return registeredValue(key);
}

// With the string "yes" stored and true registered, the answer is true; with nothing registered it
// is false.
bool UserDefaults::boolForKey(const std::string& key) const
{
  return resolve(storedValue(key), registeredValue(key), asBool).value_or(false);
}

// A stored real 1e300 does not fit, so the registered default answers, or 0 without one.
std::int64_t UserDefaults::integerForKey(const std::string& key) const
{
  return resolve(storedValue(key), registeredValue(key), asInteger).value_or(0);
}

double UserDefaults::doubleForKey(const std::string& key) const
{
  return resolve(storedValue(key), registeredValue(key), asDouble).value_or(0.0);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
  return resolve(storedValue(key), registeredValue(key), asExactly<std::string>);
}

std::optional<UserDefaults::Data> UserDefaults::dataForKey(const std::string& key) const
{
  return resolve(storedValue(key), registeredValue(key), asExactly<Data>);
}

std::optional<UserDefaults::StringArray> UserDefaults::stringArrayForKey(const std::string& key) const
{
  return resolve(storedValue(key), registeredValue(key), asExactly<StringArray>);
}

// The kind is replaced along with the value: setting a string over an integer leaves no trace of
// the integer.
void UserDefaults::setObject(const std::string& key, const Value& value)
{
  storage_->write(key, encodeValue(value));
}

void UserDefaults::setBool(const std::string& key, bool value)
{
  setObject(key, Value(value));
}

void UserDefaults::setInteger(const std::string& key, std::int64_t value)
{
  setObject(key, Value(value));
}

// A whole number keeps its kind: 3.0 is stored as "real:3" and objectForKey() gives back a double.
void UserDefaults::setDouble(const std::string& key, double value)
{
  setObject(key, Value(value));
}

void UserDefaults::setString(const std::string& key, const std::string& value)
{
  setObject(key, Value(value));
}

// Empty data is stored as "data:" and still hides a registered default, unlike a removed key.
void UserDefaults::setData(const std::string& key, const Data& value)
{
  setObject(key, Value(value));
}

void UserDefaults::setStringArray(const std::string& key, const StringArray& value)
{
  setObject(key, Value(value));
}

void UserDefaults::removeObjectForKey(const std::string& key)
{
  storage_->remove(key);
}

// Memory-only defaults have nothing to write, and that counts as success.
bool UserDefaults::synchronize()
{
  if (!storage_->settings)
    return true;
  storage_->settings->sync();
  // sync() returns nothing, so the outcome has to be asked for afterwards.
  if (storage_->settings->status() != QSettings::NoError) {
    warningLog("cannot write the settings file " + storage_->file);
    return false;
  }
  return true;
}

}  // namespace platform
