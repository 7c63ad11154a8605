#pragma once
// The file manager's test fixture: the library's window fixture, encyclopedia files and server
// encyclopedias with workspaces and stored files, plain file stores without workspaces, a file
// manager opened on them, what the grid lists, and a stand-in desktop handler that records the
// files it is asked to open.
#include "platform/ado/tests/PgTestSupport.h"
#include "platform/com/Object.h"
#include "platform/engine/Encyclopedia.h"
#include "utils/filemanager/QXFileManager.h"
#include "utils/filemanager/frmFileManager.h"
#include "utils/testsupport/UiTestSupport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace qx::utils::test {

enum class Engine { File, Server };

struct StoredFile {
  QVariant name;  // Null: a row without a name
  QByteArray data;
};

class FileManagerTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An encyclopedia (file or server) with the workspaces Master (top), Team (below it) and the
  // baseline Base; stored files per workspace. Returns the connection string the main window
  // hands over (the part after "kind|"); ids in master/team/base.
  QString encyclopedia(Engine engine, const QList<QPair<QString, QByteArray>>& masterFiles,
                       const QList<QPair<QString, QByteArray>>& teamFiles = {});
  // A database with a table Files and no workspaces (its key: the name and a type of its own per row).
  QString plainStore(const QList<StoredFile>& files);
  // A new QXFileManager (by its ProgID) on the string, Init'ed (or Init_New'ed).
  qx::com::Ptr<QXFileManager> open(const QString& connectString, qint32 workspaceId = 0, bool newMode = false);
  static QStringList listed(frmFileManager* w);
  static QStringList extensions(frmFileManager* w, bool checkedOnly = false);
  static void selectRows(frmFileManager* w, const QList<int>& rows);
  static void selectName(frmFileManager* w, const QString& name);
  // Every message box shown since the last call, texts only.
  static QStringList boxes();
  // The desktop handler: "record" writes each file it opens into a log; "none" leaves no handler.
  void installHandler(bool record);
  // The files the handler was asked to open, once it has logged `expected` of them.
  QStringList opened(int expected) const;
  QString temporaryFolder() const;
  static QString text(qint32 id);

  qint32 master = 0, team = 0, base = 0;
  std::unique_ptr<qx::ado::test::PgTestDatabase> db;
  QString root;
  QByteArray path;  // PATH before the test


 public:
  static QByteArray png(int w = 8, int h = 6);
  static QByteArray gif();
  static QByteArray svg();
};

}  // namespace qx::utils::test
