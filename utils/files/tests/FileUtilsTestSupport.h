#pragma once
// Shared pieces of the file-utilities tests: a stand-in QXDUtils.Utils that answers the
// library settings by name and records what it is asked to delete at unload, a fixture that
// registers it, and small file helpers over the test's temporary tree.
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/Object.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qx::utils::test {

class FakeFileNative : public qx::com::Object {
  Q_OBJECT
 public:
  static inline QHash<QString, QString> settings;  // lower-case name -> value
  static inline QStringList foldersToDelete;
  static inline QStringList filesToDelete;
  static inline QStringList reservedAsked;
  static void reset() {
    settings.clear();
    foldersToDelete.clear();
    filesToDelete.clear();
    reservedAsked.clear();
  }
  static void set(const QString& name, const QString& value) { settings.insert(name.toLower(), value); }

  Q_INVOKABLE QVariant GetQXDUtilsSetting(const QVariant& name) {
    return settings.value(name.toString().toLower());
  }
  Q_INVOKABLE void TempDataFolderToDelete(const QVariant& folder) { foldersToDelete.append(folder.toString()); }
  Q_INVOKABLE void TempDataFileToDelete(const QVariant& file) { filesToDelete.append(file.toString()); }
  Q_INVOKABLE QVariant IsReservedFile(const QVariant& name) {
    reservedAsked.append(name.toString());
    return name.toString().compare(QStringLiteral("ReservedFiles.cfg"), Qt::CaseInsensitive) == 0 ? -1 : 0;
  }
  Q_INVOKABLE QVariant ReservedFilesAsXML() { return QStringLiteral("<ReservedFiles><File Name=\"a.ini\"/></ReservedFiles>"); }
};

// The stand-in registered as QXDUtils.Utils, the native exports and the resource library
// reachable, the current folder set to the test's tree.
class FileUtilsTest : public UtilsTest {
 protected:
  void SetUp() override;
};

// The test's temporary tree, and paths below it.
QString root();
QString under(const QString& relative);
// The XDG folders and the machine root of this test process.
QString configHome();
QString dataHome();
QString machineRootFolder();

void makeFile(const QString& path, const QByteArray& content = QByteArray("x"));
QByteArray fileContent(const QString& path);
// The path written with backslashes (as a Windows caller writes it).
QString backslashed(const QString& path);

}  // namespace qx::utils::test
