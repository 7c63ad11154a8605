// The yardstick of the start-up benchmark: a Qt program that only makes its application
// object and exits.
#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return 0;
}
