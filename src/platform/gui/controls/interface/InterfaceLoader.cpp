/*
 * Builds an owner's interface from a Qt Designer file. The XML is checked, then loaded by a
 * QUiLoader that asks a registry of factories for each class name before falling back to Qt's
 * widgets. The direct children of the file's root become the top-level objects: a menu bar is
 * translated into the platform's menu model, while other widgets have their views placed, their
 * controls given tags, actions and targets, and their plain controls set to keep pictures. Outlets
 * are then connected by object name, and the owner takes everything over.
 */
#include "platform/gui/controls/interface/InterfaceLoader.h"

#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/images/KeptPictures.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/menus/PVMenuWithHelp.h"
#include "platform/gui/controls/cells/PVButtonWithDragableImage.h"
#include "platform/gui/controls/cells/PVColorButtonCell.h"
#include "platform/gui/controls/cells/PVCustomBorderButtonCell.h"
#include "platform/gui/controls/cells/PVHilitesByMovingImageButton.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"
#include "platform/gui/controls/widgets/PopUpButton.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/windows/View.h"
#include "platform/system/ResourceLocator.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QUiLoader>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>

namespace platform::gui {
namespace {

// Set on a QMenu made for a menu class of ours, which the menu model then
// takes.
constexpr char kMenuClassProperty[] = "menuClass";
constexpr char kMenuWithHelpClass[] = "PVMenuWithHelp";

// Shared by Loader and registerWidgetClass(). As a local static, the table is filled at its first
// use, so a class can be registered during static initialisation too.
std::map<std::string, InterfaceLoader::WidgetFactory>& factories()
{
  static std::map<std::string, InterfaceLoader::WidgetFactory> registry = [] {
    std::map<std::string, InterfaceLoader::WidgetFactory> r;
    r["SegmentedControl"] = [](QWidget* parent) { return new SegmentedControl(parent); };
    r["Matrix"] = [](QWidget* parent) { return new Matrix(parent); };
    r["PopUpButton"] = [](QWidget* parent) { return new PopUpButton(parent); };
    // A plain view of ours: something drawn into the window's image.
    r["View"] = [](QWidget* parent) { return new View(Rect(), parent); };
    r["ProgressIndicator"] = [](QWidget* parent) {
      auto* wheel = new ProgressIndicator(Rect(), parent);
      wheel->setIndeterminate(true);
      return wheel;
    };
    r[kMenuWithHelpClass] = [](QWidget* parent) {
      auto* menu = new QMenu(parent);
      menu->setProperty(kMenuClassProperty, kMenuWithHelpClass);
      return menu;
    };
    r["PVHilitesByMovingImageButton"] = [](QWidget* parent) { return new PVHilitesByMovingImageButton(parent); };
    r["PVButtonWithDragableImage"] = [](QWidget* parent) { return new PVButtonWithDragableImage(parent); };
    // Buttons whose look is one of our cells.
    r["PVColorButton"] = [](QWidget* parent) {
      auto* button = new PVCellButton(std::make_unique<PVColorButtonCell>(), parent);
      button->setTogglesState(true);
      return button;
    };
    r["PVCustomBorderButton"] = [](QWidget* parent) {
      auto* button = new PVCellButton(std::make_unique<PVCustomBorderButtonCell>(), parent);
      button->setTogglesState(true);
      return button;
    };
    return r;
  }();
  return registry;
}

class Loader : public QUiLoader {
public:
  // A registered name wins over a Qt class of the same name. Factory widgets need their object
  // name set here, as outlets and the stepper test go by it.
  QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
  {
    const auto it = factories().find(className.toStdString());
    if (it == factories().end())
      return QUiLoader::createWidget(className, parent, name);
    QWidget* widget = it->second(parent);
    if (widget)
      widget->setObjectName(name);
    return widget;
  }
};

Responder* targetFor(const QObject& object, InterfaceOwner& owner)
{
  return object.property("target").toString() == QLatin1String("firstResponder") ? nullptr : &owner;
}

// "Save &As…" → "Save As…"; "&&" stays one "&".
std::string menuTitle(QString text)
{
  // Doubled ampersands are parked as the character 0x1 while the mnemonic marks are removed, so
  // "Cut && &Paste" becomes "Cut & Paste".
  text.replace(QLatin1String("&&"), QChar(0x1));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0x1), QLatin1Char('&'));
  return text.toStdString();
}

void setKeyEquivalent(MenuItem& item, const QKeySequence& shortcut)
{
  if (shortcut.isEmpty())
    return;
  // A sequence can hold several chords; the first alone is used. Shift goes into the letter's case
  // and not into the mask, so Ctrl+Shift+S gives "S" with CommandKeyMask.
  const QKeyCombination combination = shortcut[0];
  const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
  QString key = QKeySequence(combination.key()).toString().toLower();
  if (key.size() != 1)
    return;  // named keys have no key equivalent
  if (mods & Qt::ShiftModifier)
    key = key.toUpper();
  std::uint32_t mask = 0;
  // On a Mac, Qt by default reports the Command key as ControlModifier and the Control key as
  // MetaModifier, which is why the masks look crossed.
  if (mods & Qt::ControlModifier)
    mask |= CommandKeyMask;
  if (mods & Qt::AltModifier)
    mask |= AlternateKeyMask;
  if (mods & Qt::MetaModifier)
    mask |= ControlKeyMask;
  item.setKeyEquivalent(key.toStdString());
  item.setKeyEquivalentModifierMask(mask);
}

// The menu model of a menu or menu bar in the file, of the class it names.
std::unique_ptr<Menu> newMenuFor(const QWidget& source, const QString& title)
{
  if (source.property(kMenuClassProperty).toString() == QLatin1String(kMenuWithHelpClass))
    return std::make_unique<PVMenuWithHelp>(menuTitle(title));
  return std::make_unique<Menu>(menuTitle(title));
}

// An item's target: as for controls, except that an action its menu answers
// itself goes to the menu.
Responder* itemTargetFor(const QAction& action, Menu& menu, InterfaceOwner& owner)
{
  Responder* target = targetFor(action, owner);
  auto* answering = dynamic_cast<Responder*>(&menu);
  const std::string name = action.property("action").toString().toStdString();
  // A null target stays null even if the menu answers the action, so an item meant for the first
  // responder still goes there.
  if (target && answering && answering->respondsToAction(name))
    return answering;
  return target;
}

// Copies the actions in order into a new model and calls itself for each submenu. The Qt menu is
// just read, so the caller may delete it afterwards.
std::unique_ptr<Menu> menuFrom(const QWidget& source, const QString& title, InterfaceOwner& owner)
{
  std::unique_ptr<Menu> menu = newMenuFor(source, title);
  for (QAction* action : source.actions()) {
    if (action->isSeparator()) {
      menu->addItem(MenuItem::separatorItem());
      continue;
    }
    auto item =
        std::make_unique<MenuItem>(menuTitle(action->text()), action->property("action").toString().toStdString());
    item->setTag(action->property("tag").toInt());
    if (!item->action().empty())
      item->setTarget(itemTargetFor(*action, *menu, owner));
    setKeyEquivalent(*item, action->shortcut());
    if (QMenu* sub = action->menu()) {
      // A submenu's tag is set on the menu in the file.
      if (!action->property("tag").isValid())
        item->setTag(sub->property("tag").toInt());
      item->setSubmenu(menuFrom(*sub, sub->title(), owner));
    }
    menu->addItem(std::move(item));
  }
  return menu;
}

// A spin box named a stepper, or too narrow to show a number, steps the
// number of a field beside it: it shows its arrows alone rather than a
// sliver of that number.
void showNarrowSpinBoxesAsSteppers(QWidget& top)
{
  for (QAbstractSpinBox* spin : top.findChildren<QAbstractSpinBox*>()) {
    if (spin->objectName().endsWith(QLatin1String("Stepper"))) {
      if (auto* edit = spin->findChild<QLineEdit*>())
        edit->hide();
      continue;
    }
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.frame = spin->hasFrame();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                         QStyle::SC_SpinBoxDown;
    const QRect field = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
    // Room for two digits in the box's own font is the least that counts as showing a number: with
    // digits 8 pixels wide, a 15-pixel field is hidden and a 16-pixel one stays.
    if (field.width() >= spin->fontMetrics().horizontalAdvance(QStringLiteral("00")))
      continue;
    if (auto* edit = spin->findChild<QLineEdit*>())
      edit->hide();
  }
}

// Views know their frames in points, y up; the file gives Qt geometry.
void placeViews(QWidget& top)
{
  std::vector<QWidget*> widgets{&top};
  for (QWidget* w : top.findChildren<QWidget*>())
    widgets.push_back(w);
  // Every frame is read from the file's geometry before any is set: setting
  // a view's frame places its subviews again, from frames not read yet.
  std::vector<std::pair<View*, Rect>> frames;
  for (QWidget* w : widgets) {
    auto* view = dynamic_cast<View*>(w);
    if (!view)
      continue;
    const QRect g = view->geometry();
    const QWidget* parent = view->parentWidget();
    if (!parent) {
      // A top-level view has been detached from the file's root by now; its position there is
      // dropped and its size kept.
      frames.emplace_back(view, Rect(0, 0, g.width(), g.height()));
      continue;
    }
    const auto* superview = dynamic_cast<const View*>(parent);
    const bool flipped = superview && superview->isFlipped();
    // Qt measures y down from the parent's top, an unflipped frame up from its bottom. In a parent
    // 200 high, a child at y 30 and 50 high gets 200 - 30 - 50 = 120; in a flipped superview it
    // stays at 30.
    const double y = flipped ? g.y() : parent->height() - g.y() - g.height();
    frames.emplace_back(view, Rect(g.x(), y, g.width(), g.height()));
  }
  for (const auto& [view, frame] : frames)
    view->setFrame(frame);
}

void connectControls(QWidget& top, InterfaceOwner& owner)
{
  std::vector<QWidget*> widgets{&top};
  for (QWidget* w : top.findChildren<QWidget*>())
    widgets.push_back(w);
  // A separate pass, so matrices adopt their child buttons before the loop below attaches a
  // Control to any widget.
  for (QWidget* w : widgets)
    if (auto* matrix = dynamic_cast<Matrix*>(w))
      matrix->adoptChildButtons();
  for (QWidget* w : widgets) {
    const QVariant action = w->property("action");
    const QVariant tag = w->property("tag");
    if (!action.isValid() && !tag.isValid())
      continue;
    Control* control = Control::attach(w);
    if (!control)
      continue;
    if (tag.isValid())
      control->setTag(tag.toInt());
    if (action.isValid()) {
      control->setAction(action.toString().toStdString());
      control->setTarget(targetFor(*w, owner));
    }
  }
}

// Runs over objects of every kind, not just widgets, so an action can be an outlet too. Names the
// owner's table lacks are passed over; if several objects share a name, the setter is called for
// each.
void connectOutlets(QObject& top, InterfaceOwner& owner)
{
  std::vector<QObject*> objects{&top};
  for (QObject* o : top.findChildren<QObject*>())
    objects.push_back(o);
  const InterfaceOwner::OutletTable& table = owner.outletTable();
  for (QObject* o : objects) {
    const std::string name = o->objectName().toStdString();
    if (name.empty())
      continue;
    if (const auto* setter = table.find(name))
      (*setter)(owner, o);
  }
}

// Qt's loader reports damaged XML on the console; a damaged file is
// simply not loaded.
bool isWellFormed(const QByteArray& bytes)
{
  // atEnd() also becomes true on an error, so damaged input ends the loop.
  QXmlStreamReader reader(bytes);
  while (!reader.atEnd())
    reader.readNext();
  return !reader.hasError();
}

}  // namespace

// Replaces a factory already held under the name, built-in ones included.
void InterfaceLoader::registerWidgetClass(const std::string& className, WidgetFactory factory)
{
  factories()[className] = std::move(factory);
}

bool InterfaceLoader::loadInterface(const std::string& name, InterfaceOwner& owner)
{
  const std::optional<std::string> path = resourcePath("ui/" + name + ".ui");
  return path && loadInterfaceFile(*path, owner);
}

// Each failure returns before the owner is touched, so a false result leaves it as it was.
bool InterfaceLoader::loadInterfaceFile(const std::string& path, InterfaceOwner& owner)
{
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly))
    return false;
  QByteArray bytes = file.readAll();
  if (!isWellFormed(bytes))
    return false;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  Loader loader;
  // Relative paths inside the file, such as those of icons, are resolved from the file's own
  // folder.
  loader.setWorkingDirectory(QFileInfo(file).absoluteDir());
  std::unique_ptr<QWidget> root(loader.load(&buffer));
  if (!root || !loader.errorString().isEmpty())
    return false;

  std::vector<std::unique_ptr<QObject>> topLevel;
  std::unique_ptr<Menu> menu;
  const QList<QWidget*> found = root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // A root without children is itself the one top-level object.
  std::vector<QWidget*> children;
  children.reserve(std::max<qsizetype>(found.size(), 1));
  for (QWidget* child : found)
    children.push_back(child);
  // release() keeps the root from being deleted at the end of this function, since it now is the
  // top-level object.
  if (children.empty())
    children.push_back(root.release());
  // The root deletes the children it still has when this function returns, so they are detached
  // first. This also makes placeViews() see them as parentless.
  for (QWidget* child : children)
    child->setParent(nullptr);
  for (QWidget* child : children) {
    if (auto* bar = qobject_cast<QMenuBar*>(child)) {
      // The bar's object name serves as the menu's title. With several bars in a file, the last
      // one's menu is kept.
      menu = menuFrom(*bar, bar->objectName(), owner);
      delete bar;
      continue;
    }
    placeViews(*child);
    showNarrowSpinBoxesAsSteppers(*child);
    connectControls(*child, owner);
    keepPicturesOfPlainControls(*child);
    topLevel.emplace_back(child);
  }
  // Waits until every top-level object has been through the loop above, so a setter finds them all
  // placed and connected.
  for (const auto& object : topLevel)
    connectOutlets(*object, owner);
  for (auto& object : topLevel)
    owner.topLevelObjects_.push_back(std::move(object));
  // A file without a menu bar leaves the owner's earlier menu in place.
  if (menu)
    owner.menu_ = std::move(menu);
  // Comes last, so that the owner can rely on its outlets, top-level objects and menu.
  owner.awakeFromInterface();
  return true;
}

}  // namespace platform::gui
