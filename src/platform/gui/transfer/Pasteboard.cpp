/*
 * Lets the program read and write the clipboard, an outgoing drag and a received drop through one
 * set of calls, translating between its own type names and the MIME types Qt carries. Writing
 * starts with declareTypes(), which puts a fresh Data object in place; the setters then fill that
 * object and refuse a type it does not declare. Readers fetch the current object through
 * mimeData() and check the type against the list that recache() builds. A clipboard change raises
 * changeCount_ and drops that cached list, so the next reader rebuilds it.
 */
#include "platform/gui/transfer/Pasteboard.h"

#include "platform/color/ColorArchive.h"
#include "platform/color/RenderingIntent.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/images/ImageDecoder.h"

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::gui {
namespace {

constexpr const char* kPrivatePrefix = "application/x-pellmark-";

// The MIME type that carries one of our own pasteboard types.
std::string privateMimeType(std::string_view type)
{
  std::string mime(kPrivatePrefix);
  mime += type;
  return mime;
}
constexpr const char* kTIFFMime = "image/tiff";
constexpr const char* kPNGMime = "image/png";
constexpr const char* kJPEGMime = "image/jpeg";
constexpr const char* kQtColorMime = "application/x-color";

QByteArray bytesOf(const PlistData& data)
{
  // The explicit size keeps zero bytes inside the data; the array is a copy and does not depend on
  // the source afterwards.
  return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

PlistData dataOf(const QByteArray& bytes)
{
  return PlistData(bytes.begin(), bytes.end());
}

// Other programs rarely read TIFF: a PNG of the same picture goes along.
QByteArray pngOfImageData(const PlistData& data)
{
  const ImageDecodeResult decoded = decodeImageData(data);
  const Bitmap* bitmap = decoded ? decoded->firstBitmap() : nullptr;
  if (!bitmap)
    return {};
  // QImage does not copy this buffer, so the vector has to outlive the image that wraps it. The
  // row stride passed along is four bytes a pixel with no padding: a picture 3 pixels wide has
  // rows of 12 bytes.
  std::vector<std::uint8_t> pixels = bitmap->premultipliedARGB32(RenderingIntent::Default);
  const QImage image(pixels.data(), bitmap->pixelsWide(), bitmap->pixelsHigh(), bitmap->pixelsWide() * 4,
                     QImage::Format_ARGB32_Premultiplied);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
    return {};
  return png;
}

std::vector<std::string> localPaths(const QMimeData& data)
{
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty())
      paths.push_back(url.toLocalFile().toStdString());
  return paths;
}

bool isTextFormat(const QString& format)
{
  // The second test accepts parameters after the type, as in "text/plain;charset=utf-8", without
  // also accepting a longer name such as "text/plainfoo".
  return format == QLatin1String("text/plain") || format.startsWith(QLatin1String("text/plain;"));
}

// Our type for a MIME type offered by whoever wrote the data; empty for
// formats we do not read.
std::string typeForFormat(const QString& format, const QMimeData& data)
{
  if (format == QLatin1String("application/pdf"))
    return kPDFPboardType;
  // Three formats map to one type, so a source offering both PNG and JPEG yields the same name
  // twice; recache() drops the repeat.
  if (format == QLatin1String(kTIFFMime) || format == QLatin1String(kPNGMime) || format == QLatin1String(kJPEGMime))
    return kTIFFPboardType;
  if (format == QLatin1String("application/postscript"))
    return kPostScriptPboardType;
  if (isTextFormat(format))
    return kStringPboardType;
  // A list holding nothing but web addresses has no local path, so it is not offered as file
  // names.
  if (format == QLatin1String("text/uri-list"))
    return localPaths(data).empty() ? std::string() : std::string(kFilenamesPboardType);
  if (format == QLatin1String(kQtColorMime))
    return kColorPboardType;
  // What follows the prefix is the type name itself, the reverse of privateMimeType(). A format
  // that is the bare prefix gives an empty name and so counts as not read.
  if (format.startsWith(QLatin1String(kPrivatePrefix)))
    return format.mid(int(std::strlen(kPrivatePrefix))).toStdString();
  return {};
}

}  // namespace

// Data this process writes, remembering the declared types in their order.
class Pasteboard::Data : public QMimeData {
public:
  std::vector<std::string> declared;
};

Pasteboard::Pasteboard(Kind kind) : kind_(kind) {}

Pasteboard::~Pasteboard() = default;

Pasteboard& Pasteboard::general()
{
  // Created on first use and not deleted, so the pointer captured by the clipboard's signal
  // handler stays valid for as long as the signal can fire.
  static Pasteboard* general = [] {
    auto* pasteboard = new Pasteboard(Kind::General);
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                     [pasteboard] { pasteboard->clipboardChanged(); });
    return pasteboard;
  }();
  return *general;
}

std::shared_ptr<Pasteboard> Pasteboard::forDrag()
{
  std::shared_ptr<Pasteboard> pasteboard(new Pasteboard(Kind::Drag));
  // owned_ keeps the object alive until Qt takes it, while data_ only watches it. Reading goes
  // through data_ and so keeps working after the hand-over.
  pasteboard->owned_ = std::make_unique<Data>();
  pasteboard->data_ = pasteboard->owned_.get();
  return pasteboard;
}

std::shared_ptr<Pasteboard> Pasteboard::forDropData(const QMimeData* data)
{
  std::shared_ptr<Pasteboard> pasteboard(new Pasteboard(Kind::Drop));
  // The const is cast away just to fit the shared member: writableData() answers null for a drop,
  // so the setters do not touch this object.
  pasteboard->data_ = const_cast<QMimeData*>(data);
  return pasteboard;
}

std::string Pasteboard::mimeTypeForType(const std::string& type)
{
  if (type == kPDFPboardType)
    return "application/pdf";
  if (type == kTIFFPboardType)
    return kTIFFMime;
  if (type == kPostScriptPboardType)
    return "application/postscript";
  if (type == kStringPboardType)
    return "text/plain";
  if (type == kFilenamesPboardType)
    return "text/uri-list";
  return privateMimeType(type);
}

void Pasteboard::clipboardChanged()
{
  ++changeCount_;
  cacheValid_ = false;
}

QMimeData* Pasteboard::mimeData() const
{
  // Asked of the clipboard on each call, because another program may have replaced what data_
  // points to.
  if (kind_ == Kind::General)
    return const_cast<QMimeData*>(QGuiApplication::clipboard()->mimeData());
  return data_.data();
}

QMimeData* Pasteboard::releaseDataForDrag()
{
  // Once released, owned_ is null: later setters answer false and declareTypes() leaves the count
  // as it is. data_ still watches the object and turns null when Qt deletes it.
  return owned_.release();
}

// --- Writing --------------------------------------------------------------------

int Pasteboard::declareTypes(const std::vector<std::string>& types)
{
  if (kind_ == Kind::Drop)
    return changeCount_;
  auto data = std::make_unique<Data>();
  data->declared = types;
  cacheValid_ = false;
  if (kind_ == Kind::Drag) {
    if (!owned_)
      return changeCount_;  // already handed to its drag
    // Replacing the object deletes the previous one with everything written to it, and data_ must
    // be pointed at the new one for readers to see it.
    owned_ = std::move(data);
    data_ = owned_.get();
    return ++changeCount_;
  }
  // Set before the hand-over, since a change signal sent from within setMimeData() may lead to
  // code that already reads or writes this pasteboard.
  data_ = data.get();
  const int before = changeCount_;
  QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard owns it
  // If the signal did not arrive during the call, the change is counted here, so the caller gets a
  // new number either way. With a count of 4 before, a signal during the call makes it 5 and this
  // step is skipped; otherwise this step makes it 5.
  if (changeCount_ == before)
    clipboardChanged();
  return changeCount_;
}

QMimeData* Pasteboard::writableData() const
{
  switch (kind_) {
  case Kind::Drag:
    return owned_.get();
  case Kind::General:
    // Ours only while the clipboard still holds what we declared.
    return data_ && QGuiApplication::clipboard()->mimeData() == data_.data() ? data_.data() : nullptr;
  case Kind::Drop:
    return nullptr;
  }
  return nullptr;
}

bool Pasteboard::setData(const PlistData& data, const std::string& type)
{
  // The cast gives null both for a null pointer and for an object that is not our Data, so one
  // test below covers both.
  auto* target = dynamic_cast<Data*>(writableData());
  if (!target || std::find(target->declared.begin(), target->declared.end(), type) == target->declared.end())
    return false;
  if (type == kStringPboardType)
    return setString(std::string(data.begin(), data.end()), type);
  // Property list bytes are decoded and passed to setPropertyList(), which stores file names as
  // URLs itself and does not call back here, so the two methods cannot loop.
  if (type == kFilenamesPboardType) {
    const PlistReadResult list = fromBinary(data, kPasteboardPlistLimits);
    return list.ok() && setPropertyList(*list, type);
  }
  // Decoded first so that setColor() can write both colour formats; bytes that are no valid colour
  // are refused and nothing is stored.
  if (type == kColorPboardType) {
    const PlistReadResult read = fromBinary(data, kPasteboardPlistLimits);
    const PlistDictionary* dict = read ? read->asDictionary() : nullptr;
    const std::optional<Color> c = dict ? colorFromPlist(*dict) : std::nullopt;
    return c && setColor(*c);
  }
  target->setData(QString::fromStdString(mimeTypeForType(type)), bytesOf(data));
  // The PNG is an extra: if the picture cannot be decoded, the TIFF bytes stay stored and the call
  // still succeeds. The type is not added to the declared list, which already names the TIFF.
  if (type == kTIFFPboardType) {
    const QByteArray png = pngOfImageData(data);
    if (!png.isEmpty())
      target->setData(kPNGMime, png);
  }
  return true;
}

bool Pasteboard::setPropertyList(const PlistValue& value, const std::string& type)
{
  auto* target = dynamic_cast<Data*>(writableData());
  if (!target || std::find(target->declared.begin(), target->declared.end(), type) == target->declared.end())
    return false;
  if (type == kFilenamesPboardType) {
    const PlistArray* paths = value.asArray();
    if (!paths)
      return false;
    // Entries that are not strings, or not absolute paths, are skipped without failing the call:
    // "/tmp/a" is kept, "a" is dropped. A list with no usable entry still succeeds and stores an
    // empty URL list.
    QList<QUrl> urls;
    for (const PlistValue& path : *paths)
      if (const std::string* p = path.asString(); p && !p->empty() && p->front() == '/')
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(*p)));
    target->setUrls(urls);
    return true;
  }
  const PlistWriteResult bytes = toBinary(value, kPasteboardPlistLimits);
  if (!bytes.ok())
    return false;
  return setData(*bytes, type);
}

bool Pasteboard::setString(const std::string& string, const std::string& type)
{
  auto* target = dynamic_cast<Data*>(writableData());
  if (!target || std::find(target->declared.begin(), target->declared.end(), type) == target->declared.end())
    return false;
  if (type == kStringPboardType) {
    // The string is taken as UTF-8, and dataForType() gives it back as UTF-8.
    target->setText(QString::fromStdString(string));
    return true;
  }
  return setData(PlistData(string.begin(), string.end()), type);
}

bool Pasteboard::setColor(const Color& color)
{
  auto* target = dynamic_cast<Data*>(writableData());
  if (!target || std::find(target->declared.begin(), target->declared.end(), std::string(kColorPboardType)) ==
                     target->declared.end())
    return false;
  const PlistWriteResult bytes = toBinary(PlistValue(colorToPlist(color)), kPasteboardPlistLimits);
  if (!bytes.ok())
    return false;
  const RGBA rgba = color.toRGBA();
  target->setColorData(QColor::fromRgbF(float(rgba.red), float(rgba.green), float(rgba.blue), float(rgba.alpha)));
  // Written straight to the data object, because our own setData() would decode this type and come
  // back here.
  target->setData(QString::fromStdString(privateMimeType(kColorPboardType)), bytesOf(*bytes));
  return true;
}

// --- Reading ---------------------------------------------------------------------

void Pasteboard::recache() const
{
  types_.clear();
  canReadImage_ = false;
  // Marked valid before the early return, so an empty clipboard is remembered as having no types
  // instead of being asked again.
  cacheValid_ = true;
  const QMimeData* data = mimeData();
  if (!data)
    return;
  // Our own data answers with the declared list, which keeps its order and includes types not
  // written yet. A type can therefore be present while dataForType() still has nothing for it.
  if (const auto* ours = dynamic_cast<const Data*>(data)) {
    types_ = ours->declared;
  } else {
    for (const QString& format : data->formats()) {
      const std::string type = typeForFormat(format, *data);
      if (!type.empty() && std::find(types_.begin(), types_.end(), type) == types_.end())
        types_.push_back(type);
    }
  }
  canReadImage_ = std::any_of(types_.begin(), types_.end(), [](const std::string& t) {
    return t == kPDFPboardType || t == kTIFFPboardType || t == kPostScriptPboardType || t == kFilenamesPboardType;
  });
}

const std::vector<std::string>& Pasteboard::types() const
{
  // The clipboard's owner may be another program that answers slowly or
  // not at all: its types are asked once per change.
  if (!cacheValid_ || kind_ != Kind::General)
    recache();
  return types_;
}

bool Pasteboard::hasType(const std::string& type) const
{
  const auto& present = types();
  return std::find(present.begin(), present.end(), type) != present.end();
}

bool Pasteboard::canReadImage() const
{
  // Called for its side effect: it refreshes canReadImage_ along with the list when the cache is
  // out of date.
  types();
  return canReadImage_;
}

std::optional<std::string> Pasteboard::availableTypeFromArray(const std::vector<std::string>& wanted) const
{
  // The caller's order decides, not the pasteboard's: with text and then PDF wanted and both
  // present, text is returned.
  for (const std::string& type : wanted)
    if (hasType(type))
      return type;
  return std::nullopt;
}

std::optional<PlistData> Pasteboard::dataForType(const std::string& type) const
{
  const QMimeData* data = mimeData();
  if (!data || !hasType(type))
    return std::nullopt;
  if (type == kStringPboardType) {
    if (!data->hasText())
      return std::nullopt;
    const QByteArray utf8 = data->text().toUtf8();
    return dataOf(utf8);
  }
  if (type == kFilenamesPboardType) {
    const std::optional<PlistValue> list = propertyListForType(type);
    if (!list)
      return std::nullopt;
    PlistWriteResult bytes = toBinary(*list, kPasteboardPlistLimits);
    return bytes.ok() ? std::optional<PlistData>(std::move(*bytes)) : std::nullopt;
  }
  if (type == kTIFFPboardType) {
    // The first format present wins, and its bytes are returned unconverted, so a caller asking
    // for TIFF may receive PNG or JPEG data and has to detect which.
    for (const char* format : {kTIFFMime, kPNGMime, kJPEGMime})
      if (data->hasFormat(format))
        return dataOf(data->data(format));
    return std::nullopt;
  }
  // A colour offered just in Qt's format ends here with nothing, since this looks for the private
  // format; color() reads both.
  const QString format = QString::fromStdString(mimeTypeForType(type));
  if (!data->hasFormat(format))
    return std::nullopt;
  return dataOf(data->data(format));
}

std::vector<std::string> Pasteboard::filenames() const
{
  std::vector<std::string> paths;
  const std::optional<PlistValue> list = propertyListForType(kFilenamesPboardType);
  const PlistArray* entries = list ? list->asArray() : nullptr;
  if (!entries)
    return paths;
  for (const PlistValue& entry : *entries)
    if (const std::string* path = entry.asString(); path && !path->empty() && path->front() == '/')
      paths.push_back(*path);
  return paths;
}

std::optional<PlistValue> Pasteboard::propertyListForType(const std::string& type) const
{
  // Built from the URLs directly and not through dataForType(), which itself calls this method for
  // file names.
  if (type == kFilenamesPboardType) {
    const QMimeData* data = mimeData();
    if (!data || !hasType(type))
      return std::nullopt;
    PlistArray paths;
    for (const std::string& path : localPaths(*data))
      paths.emplace_back(path);
    return PlistValue(std::move(paths));
  }
  const std::optional<PlistData> bytes = dataForType(type);
  if (!bytes)
    return std::nullopt;
  PlistReadResult read = fromBinary(*bytes, kPasteboardPlistLimits);
  if (!read.ok())
    return std::nullopt;
  return std::move(*read);
}

std::optional<std::string> Pasteboard::stringForType(const std::string& type) const
{
  const std::optional<PlistData> bytes = dataForType(type);
  if (!bytes)
    return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<Color> Pasteboard::color() const
{
  const QMimeData* data = mimeData();
  if (!data || !hasType(kColorPboardType))
    return std::nullopt;
  const QString privateFormat = QString::fromStdString(privateMimeType(kColorPboardType));
  // The private format comes first because it keeps the colour space. If it is malformed, the Qt
  // colour below is still tried.
  if (data->hasFormat(privateFormat)) {
    const PlistReadResult read = fromBinary(dataOf(data->data(privateFormat)), kPasteboardPlistLimits);
    if (const PlistDictionary* dict = read ? read->asDictionary() : nullptr)
      if (std::optional<Color> c = colorFromPlist(*dict))
        return c;
  }
  if (!data->hasColor())
    return std::nullopt;
  const QColor qt = qvariant_cast<QColor>(data->colorData());
  if (!qt.isValid())
    return std::nullopt;
  // A QColor may be held in another model such as HSV or CMYK, so it is converted before its red,
  // green and blue are read.
  const QColor rgb = qt.toRgb();
  return Color::deviceRGB(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

bool Pasteboard::isInProcess() const
{
  // A pasteboard made by forDrag() answers false even in the process that started the drag; just
  // the receiving side is asked about.
  return kind_ == Kind::Drop && DragSession::isOwnDragData(data_.data());
}

}  // namespace platform::gui
