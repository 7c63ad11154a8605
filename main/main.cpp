// Process entry of qxmodeler.
#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("qxmodeler");
  // The start-up phases are not in this build yet: say so rather than pretend to start.
  QTextStream(stderr) << "qxmodeler: start-up is not available in this build yet\n";
  return 1;
}
