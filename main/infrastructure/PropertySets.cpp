/*
 * Turns the first item of a browser selection into a property set on disk. A run asks for a file
 * name, derives the text and XML names from it, lets the generator object build the set and then
 * write the text file, and may finish by switching on the main window's reopen timer. A cancelled
 * dialog or a non-zero generator code stops the run before the later steps. Dialog, settings,
 * generator and timer are reached through one replaceable object, which each run fetches once at
 * its start.
 */
#include "main/infrastructure/PropertySets.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <exception>
#include <utility>

namespace qx::main {

namespace {

constexpr qint32 kStringPropertySetTitle = 670;
// Overwrite prompt, hide read-only, path must exist, no read-only return, explorer, long names.
constexpr qint32 kSaveFlags = 0x288806;

std::shared_ptr<PropertySetCalls>& installed() {
  static std::shared_ptr<PropertySetCalls> calls;
  return calls;
}

// Only a lone "y" or "Y" counts; "yes", "1" and an empty setting all give false.
bool isYes(const QString& value) { return value.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0; }

}  // namespace

QString PropertySetCalls::AskPropertySetFile() {
  const qx::com::Ptr<qx::com::Object> dialog = qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg"));
  const QVariant bag = qx::com::get(dialog, "FileDialog");
  qx::com::put(bag, "sFile", QString());
  qx::com::put(bag, "sDefFileExt", QStringLiteral("txt"));
  qx::com::put(bag, "sFilter", QStringLiteral("Property set files (*.txt)") + QChar(0) + QStringLiteral("*.txt"));
  qx::com::put(bag, "sDlgTitle", LocalString(kStringPropertySetTitle));
  qx::com::put(bag, "flags", kSaveFlags);
  // 0 stands for no owner window and stays in place when the handle cannot be read.
  qint32 owner = 0;
  try {
    owner = windowCalls().MainWindowHandle();
  } catch (const qx::com::ComError&) {
    // No main window: the dialog has no owner.
  }
  qx::com::call(dialog, "ShowSave", {owner, false});
  // A cancel leaves the (empty) file name as it was.
  QString file = qx::com::get(bag, "sFile").toString();
  // The name may come back with a NUL and more characters behind it; everything from the first NUL
  // on is cut, so the extension is later added to the real end.
  const qsizetype nul = file.indexOf(QChar(0));
  if (nul >= 0) file.truncate(nul);
  return file;
}

QString PropertySetCalls::ReadSetting(const QString& item) {
  return qx::vb::CStr(
      qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSetting", {QString(), MainSection(), item, QString()}));
}

qx::com::Ptr<qx::com::Object> PropertySetCalls::CreateGenerator() {
  return qx::com::createObject(QLatin1String(kUserPropGeneratorClass));
}

void PropertySetCalls::EnableReopenEncy() { mainWindowCalls().EnableReopenEncy(); }

// The installed object wins; without one, a default object made on first use answers.
PropertySetCalls& propertySetCalls() {
  static PropertySetCalls program;
  return installed() ? *installed() : program;
}

std::shared_ptr<PropertySetCalls> setPropertySetCalls(std::shared_ptr<PropertySetCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

// "props" gives "props.txt" and "props.xml"; "props.txt" gives "props.txt" and "props.txt.xml";
// "v1.2/props" stays without ".txt" and gives "v1.2/props.xml".
PropertySetFiles PropertySetFileNames(const QString& chosen) {
  // A dot anywhere counts, also one in a folder name.
  if (!chosen.contains(u'.')) return {chosen + QStringLiteral(".txt"), chosen + QStringLiteral(".xml")};
  return {chosen, chosen + QStringLiteral(".xml")};
}

void GeneratePropertySet(const QVariant& selection, const QVariant&) {
  PropertySetCalls& calls = propertySetCalls();
  try {
    const QString chosen = calls.AskPropertySetFile();
    if (chosen.isEmpty()) return;
    const PropertySetFiles files = PropertySetFileNames(chosen);
    const QVariant first = qx::com::call(selection, "Item", {1});
    const qint32 id = qx::vb::CLng(qx::com::get(first, "Id"));
    const qint32 itemClass = qx::vb::CLng(qx::com::get(first, "Class"));

    const qx::com::Ptr<qx::com::Object> generator = calls.CreateGenerator();
    // Must start as a string and be passed by reference: the generator fills it, and the second
    // call writes it out.
    QVariant text = QString();
    if (qx::vb::CLng(qx::com::call(generator, "GeneratePropertySet",
                                   {id, itemClass, qx::com::byRef(text), files.xml})) != 0)
      return;
    if (qx::vb::CLng(qx::com::call(generator, "WritePropertySetFile", {files.text, text.toString()})) != 0) return;
    // LoadGeneratedUserProps is read only when the first setting is not "y".
    bool reload = isYes(calls.ReadSetting(QStringLiteral("AlwaysLoadGeneratedUserProps")));
    if (!reload) reload = isYes(calls.ReadSetting(QStringLiteral("LoadGeneratedUserProps")));
    if (reload) calls.EnableReopenEncy();
  } catch (const qx::com::ComError& e) {
    ShowMessage(e.description(), qx::win::vbOKOnly);
  } catch (const std::exception& e) {
    ShowMessage(QString::fromUtf8(e.what()), qx::win::vbOKOnly);
  }
}

}  // namespace qx::main
