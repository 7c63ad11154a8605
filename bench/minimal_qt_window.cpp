// The second yardstick of the start-up benchmark: a Qt program that makes its QApplication,
// creates a main window with a menu, a toolbar and a status bar, shows it and exits once the
// window has painted (with --stay it stays open until it is closed).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

class Window : public QMainWindow {
 public:
  bool stay = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QMainWindow::paintEvent(event);
    if (!m_painted && !stay) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    m_painted = true;
  }

 private:
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.stay = app.arguments().contains(QStringLiteral("--stay"));
  window.setWindowTitle(QStringLiteral("Minimal"));
  window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
  window.addToolBar(QStringLiteral("Standard"))->addAction(QStringLiteral("New"));
  window.statusBar()->showMessage(QStringLiteral("Ready"));
  window.resize(800, 600);
  window.show();
  return app.exec();
}
