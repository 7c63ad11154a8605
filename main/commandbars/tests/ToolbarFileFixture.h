#pragma once
// The toolbar-file tests: a toolbar over command bars with no window (ToolbarTest), a folder
// for the definition, extension and user files, the shipped schema of the extension files
// beside them, and the log of the registered program folder.
#include "main/commandbars/tests/ToolbarFixture.h"

#include "platform/xml/Document.h"

#include <QString>
#include <QStringList>

namespace qx::main::test {

class ToolbarFileTest : public ToolbarTest {
 protected:
  void SetUp() override;

  // Writes a file of the test folder and gives its path.
  QString write(const QString& name, const QString& text) const;
  // The definition file "qxmodeler.tbf" of the test folder with the given QXToolbar content.
  QString definitionFile(const QString& tools, const QString& bands) const;
  // A toolbar over fresh command bars (as a second run of the program would have).
  qx::com::Ptr<QXToolbar> freshToolbar();
  // Names of the tools on a band, in order.
  static QStringList bandToolNames(QXToolbarBand* band);
  static QString log();
  static qx::xml::Document loadXml(const QString& path);

  QString folder;
  QList<qx::com::Ptr<qx::ui::CommandBars>> m_moreBars;
};

// A small BMP picture of one colour, as Base64 text.
QString base64Bitmap(const QColor& colour);

}  // namespace qx::main::test
