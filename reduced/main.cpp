// Process entry of the reduced shell qxmodelercd.
#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("qxmodelercd");
  QTextStream(stderr) << "qxmodelercd: start-up is not available in this build yet\n";
  return 1;
}
