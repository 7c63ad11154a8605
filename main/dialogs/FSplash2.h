#pragma once
// The splash window of start-up: the splash picture with the version, the release and the
// legal notice over it. Start-up shows it without waiting and unloads it later.
#include <QWidget>

class QLabel;

namespace qx::main {

class FSplash2 : public QWidget {
  Q_OBJECT

 public:
  explicit FSplash2(QWidget* parent = nullptr);
  ~FSplash2() override;

 private:
  void Form_Load();

  QLabel* ImageStandard;
  QLabel* lblVersion;
  QLabel* lblRelease;
  QLabel* lblCopyright;
};

// Shows the splash window and lets it paint; the window stays until UnloadSplash.
FSplash2* ShowSplash();
void UnloadSplash();

}  // namespace qx::main
