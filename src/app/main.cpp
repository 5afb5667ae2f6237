// Process entry: starts the application.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  QApplication::setApplicationName("Pellmark");
  QApplication::setOrganizationDomain("pellmark.org");
  QMainWindow window;
  window.setWindowTitle("Pellmark");
  window.resize(800, 600);
  window.show();
  return QApplication::exec();
}
