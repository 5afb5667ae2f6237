// Process entry: starts the application.
#include "platform/gui/Application.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
  // Whole scale factors, so that whole points are whole device pixels.
  platform::gui::Application::configureQtBeforeStart();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Pellmark");
  QApplication::setOrganizationDomain("pellmark.org");
  QMainWindow window;
  window.setWindowTitle("Pellmark");
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
