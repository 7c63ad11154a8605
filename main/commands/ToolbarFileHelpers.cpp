/*
 * Builds the path of the user's toolbar file from a folder the file utilities return and two
 * string-table texts, and orders version texts by their numeric fields.
 */
#include "main/commands/ToolbarFileHelpers.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

#include <QStringList>

namespace qx::main {

namespace {

constexpr qint32 kUserToolbarFileName = 55905;
constexpr qint32 kToolbarFileEnding = 55906;

// One field of a version text as a number; a missing field is not a number.
qint32 versionField(const QStringList& fields, int index) {
  if (index >= fields.size()) qx::com::raiseError(qx::com::TypeMismatch);
  return qx::vb::CLng(fields.at(index));
}

}  // namespace

QString GetUserToolbarFile() {
  const QString folder = qx::vb::CStr(
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_QXLocalAppData, false}));
  return folder + LocalString(kUserToolbarFileName) + LocalString(kToolbarFileEnding);
}

bool IsVersionGreater(const QString& first, const QString& second) {
  const QStringList a = first.mid(1).split(u'_');
  const QStringList b = second.mid(1).split(u'_');
  // With "V6_10_2" and "V6_9_14" the first fields tie, then 9 > 10 is false, so the answer is
  // False and the third fields are not converted. Comparing text instead would rank "9" above
  // "10". Fields after the third are ignored.
  for (int i = 0; i < 3; ++i) {
    const qint32 x = versionField(a, i);
    const qint32 y = versionField(b, i);
    if (y != x) return y > x;
  }
  return false;
}

}  // namespace qx::main
