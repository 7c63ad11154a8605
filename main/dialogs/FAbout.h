#pragma once
// The About box: product title and version, the legal line and disclaimer, a details page
// with facts about the running program and the open encyclopedia, a credits page, and a button
// that starts the system-information tool. Each time the box becomes the active window it
// reads the engine's information texts again and rebuilds the details.
#include "platform/win/WinTypes.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace qx::main {

// The details page's resource line: the process's GUI object counts when the system keeps
// them (at least one graphics object), otherwise the free percentages of the resource meter.
QString AboutResourceLine(qint32 graphicsObjects, qint32 userObjects, qint32 freeGraphics, qint32 freeUser,
                          qint32 freeSystem);

class FAbout : public QDialog {
  Q_OBJECT

 public:
  explicit FAbout(QWidget* parent = nullptr);
  ~FAbout() override;

  void FAbout_ConfigureForLocalisation();
  // Starts the system-information tool, or tells the user (string 127) that it cannot.
  void StartSysInfo();
  // Reads a string or DWORD value (as decimal text) of a key opened for reading only. False,
  // with an empty text, when the key cannot be opened or the value cannot be read; a value of
  // another type leaves the text as it was and answers True.
  bool GetKeyValue(qx::win::HKEY root, const QString& keyPath, const QString& valueName, QString& value);

  // What the activation does; run by the window's activation, and by tests.
  void Form_Activate();

  // The details text as built, line breaks CR LF.
  QString sessionText() const { return m_sessionText; }
  QString creditsText() const { return m_creditsText; }

 protected:
  bool event(QEvent* e) override;

 private:
  void setSessionText(const QString& text);

  QLabel* picIcon;
  QLabel* lblTitle;
  QLabel* lblVersion;
  QLabel* lblDescription;
  QLabel* lblDisclaimer;
  QTabWidget* SSTab1;
  QLabel* lblSessionDetails;
  QTextEdit* rtxtSession;
  QTextEdit* rtxtCredits;
  QPushButton* cmdOK;
  QPushButton* cmdSysInfo;

  QString m_sessionText;
  QString m_creditsText;
};

// The About box shown modally over the owner (the tool QXIDM_1).
void ShowAboutBox(QWidget* owner = nullptr);

}  // namespace qx::main
