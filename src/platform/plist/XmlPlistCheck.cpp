/*
 * Answers an empty string for an acceptable XML property list, or a sentence naming the first
 * fault found. The raw bytes are tested for size, NUL and UTF-8 first; one streaming pass then
 * tracks element depth and count, and hands the text of each integer and real to the helpers
 * below. No tree is built, so nesting costs a counter here, not stack.
 */
#include "platform/plist/XmlPlistCheck.h"

#include "platform/values/CNumbers.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/values/Utf8.h"

#include <QString>
#include <QXmlStreamReader>

namespace platform {
namespace {

std::string_view trimmed(std::string_view text)
{
  constexpr std::string_view space = " \t\r\n";
  std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos)
    return {};
  // A non-space character is known to exist, so the second search cannot fail.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Decimal only, and no leading zeros: libplist would read "010" as octal.
bool isPlainInteger(std::string_view text)
{
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
    digits.remove_prefix(1);
  // A lone sign is refused here too, since no digits remain.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  if (digits.size() > 1 && digits.front() == '0')
    return false;
  std::size_t consumed = 0;
  return parseInteger(text, &consumed) && consumed == text.size();
}

bool isPlainReal(std::string_view text)
{
  std::size_t consumed = 0;
  // Text left over after the number, as in "1.5x", makes it fail.
  return !text.empty() && parseDouble(text, &consumed) && consumed == text.size();
}

}  // namespace

std::string checkXmlPlist(std::span<const std::uint8_t> bytes, const PlistLimits& limits)
{
  if (bytes.size() > std::min(limits.maxBytes, kMaxXmlBytes))
    return "property list is too large";
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.find('\0') != std::string_view::npos)
    return "XML property list holds a NUL byte";
  // Both parsers must see the same characters: read the bytes as UTF-8 and
  // nothing else, whatever the XML declaration claims.
  if (!isValidUtf8(text))
    return "XML property list is not valid UTF-8";
  QXmlStreamReader reader(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));

  // The <plist> element and a scalar's own element come on top of the containers.
  const std::size_t maxElementDepth = limits.maxDepth + 2;
  std::size_t depth = 0;
  std::size_t elements = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::DTD:
      // Entities could expand short text far beyond the byte limit; a plain DOCTYPE passes.
      if (!reader.entityDeclarations().isEmpty())
        return "XML property list declares entities";
      break;
    case QXmlStreamReader::StartElement: {
      // With maxDepth 3, five open elements pass (plist, three containers, a scalar) and a sixth
      // is refused.
      if (++depth > maxElementDepth)
        return "property list is nested too deeply";
      const auto name = reader.name();
      if (name != u"plist" && ++elements > limits.maxElements)
        return "property list has too many elements";
      if (name == u"integer" || name == u"real") {
        const bool integer = name == u"integer";
        // A child element inside the number raises a reader error here.
        const std::string value = reader.readElementText().toStdString();
        --depth;  // the text reader consumed the end tag
        if (reader.hasError())
          break;
        if (integer ? !isPlainInteger(trimmed(value)) : !isPlainReal(trimmed(value)))
          return integer ? "XML property list holds an integer that is not a 64-bit decimal number"
                         : "XML property list holds a real that is not a number";
      }
      break;
    }
    case QXmlStreamReader::EndElement:
      --depth;
      break;
    default:
      break;
    }
  }
  // atEnd() is also true after an error, so malformed or truncated input leaves the loop and is
  // reported here.
  if (reader.hasError())
    return "XML property list is not well-formed: " + reader.errorString().toStdString() + " (line " +
           std::to_string(reader.lineNumber()) + ")";
  return {};
}

}  // namespace platform
