// The dialog property bags: every field readable and writable by name, the whole record in and
// out through Struct, and QXCommonDlg's bags made on first use.
#include "utils/dialogs/QXChooseColors.h"
#include "utils/dialogs/QXChooseFonts.h"
#include "utils/dialogs/QXCommonDlg.h"
#include "utils/dialogs/QXOpenFileName.h"
#include "utils/dialogs/QXPrintDlgs.h"
#include "utils/testsupport/UtilsTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

#include <QMetaProperty>

namespace qx::utils::test {
namespace {

using qx::com::Object;
using qx::com::Ptr;

// The order matters: the field counts and the QXCommonDlg member names in the tests below are
// matched to this list by index.
const QStringList kBagProgIds = {QStringLiteral("QXUtils.QXOpenFileName"), QStringLiteral("QXUtils.QXChooseColors"),
                                 QStringLiteral("QXUtils.QXChooseFonts"), QStringLiteral("QXUtils.QXPrintDlgs")};

// Lists a bag's own fields through Qt's property table. Starting at propertyOffset() leaves out
// inherited properties, and Struct is skipped because it is the whole record, not a single value
// that could be compared with 0 or an empty text.
QStringList fieldNames(const Object* bag) {
  QStringList names;
  const QMetaObject* mo = bag->metaObject();
  for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
    if (QLatin1String(mo->property(i).name()) != QLatin1String("Struct")) names << QString::fromLatin1(mo->property(i).name());
  return names;
}

using DialogBags = UtilsTest;

TEST_F(DialogBags, NewBagReadsZeroOrEmptyInEveryField) {
  // Field counts in the order of kBagProgIds. Adding or removing a property on a bag changes its
  // count and has to be followed here.
  const QList<int> fieldCounts = {20, 9, 16, 19};
  for (int b = 0; b < kBagProgIds.size(); ++b) {
    const Ptr<Object> bag = qx::com::createObject(kBagProgIds[b]);
    const QStringList fields = fieldNames(bag.get());
    EXPECT_EQ(fields.size(), fieldCounts[b]) << kBagProgIds[b].toStdString();
    for (const QString& f : fields) {
      const QVariant v = qx::com::get(bag, f.toUtf8().constData());
      // Text fields are compared as text and the rest as numbers. Comparing with QString() accepts
      // an empty text as well as a null one.
      if (v.metaType().id() == QMetaType::QString)
        EXPECT_EQ(v.toString(), QString()) << f.toStdString();
      else
        EXPECT_EQ(v.toInt(), 0) << f.toStdString();
    }
  }
}

TEST_F(DialogBags, FieldWriteChangesOnlyThatFieldOfTheRecord) {
  const Ptr<Object> bag = qx::com::createObject(QStringLiteral("QXUtils.QXOpenFileName"));
  QString filter = QStringLiteral("Text|*.txt||");
  // The filter now has NULs inside it. The comparison further down covers its full length, so it
  // would fail if the property cut the text at the first NUL.
  filter.replace(QLatin1Char('|'), QChar(u'\0'));
  qx::com::put(bag, "sFilter", filter);
  qx::com::put(bag, "nFileOffset", 7);
  qx::com::put(bag, "FLAGS", 0x200);  // names match in any case
  // Reads the record as a whole, to show that writes by field name end up in the same record that
  // Struct returns and leave its other fields as they were.
  const auto record = qx::com::get(bag, "Struct").value<OPENFILENAME>();
  EXPECT_EQ(record.nFileOffset, 7);
  EXPECT_EQ(record.flags, 0x200);
  EXPECT_EQ(record.sFilter, filter);
  EXPECT_EQ(record.nStructSize, 0);
  EXPECT_TRUE(record.sFile.isEmpty());

  // 16-bit fields keep their width.
  EXPECT_NE(qx::utils::test::errorOf([&] { qx::com::put(bag, "nFileExt", 40000); }), 0);
}

TEST_F(DialogBags, StructLetReplacesTheWholeRecord) {
  PRINTDLGS pd;
  pd.lStructSize = 66;
  pd.nCopies = 3;
  pd.flags = 0x10;
  pd.lpPrintTemplateName = QStringLiteral("T");
  const Ptr<Object> bag = qx::com::createObject(QStringLiteral("QXUtils.QXPrintDlgs"));
  // Gives the bag a value that the new record does not have. Reading 0 from hdc afterwards proves
  // that the assignment replaces the record and does not merge into it.
  qx::com::put(bag, "hdc", 99);
  qx::com::put(bag, "Struct", QVariant::fromValue(pd));
  EXPECT_EQ(qx::com::get(bag, "nCopies").toInt(), 3);
  EXPECT_EQ(qx::com::get(bag, "lStructSize").toInt(), 66);
  EXPECT_EQ(qx::com::get(bag, "lpPrintTemplateName").toString(), QStringLiteral("T"));
  EXPECT_EQ(qx::com::get(bag, "hdc").toInt(), 0);

  // A value that is not this bag's record is refused and changes nothing.
  EXPECT_EQ(errorOf([&] { qx::com::put(bag, "Struct", QVariant::fromValue(CHOOSEFONTS{})); }), qx::com::TypeMismatch);
  // A plain number is refused like another bag's record. The copies still read 3 afterwards, so
  // the type is checked before anything is stored.
  EXPECT_EQ(errorOf([&] { qx::com::put(bag, "Struct", 5); }), qx::com::TypeMismatch);
  EXPECT_EQ(qx::com::get(bag, "nCopies").toInt(), 3);
}

TEST_F(DialogBags, CommonDialogMakesItsBagsOnFirstUseAndTakesOnlyTheRightClass) {
  const Ptr<Object> dlg = qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg"));
  const QStringList members = {QStringLiteral("FileDialog"), QStringLiteral("ColorDialog"), QStringLiteral("FontDialog"),
                               QStringLiteral("PrintDialog")};
  for (int i = 0; i < members.size(); ++i) {
    const QByteArray member = members[i].toUtf8();
    const QVariant first = qx::com::get(dlg, member.constData());
    // An ASSERT, because the lines below use the object behind the reference.
    ASSERT_FALSE(qx::com::isNothing(first));
    // "QXUtils." has 8 characters, so mid(8) leaves the bare class name, for example
    // "QXOpenFileName".
    EXPECT_EQ(qx::com::className(qx::com::toObjectRef(first).get()), kBagProgIds[i].mid(8));
    // A second read must give the same object. If each read made a new bag, fields set through one
    // read would be lost to the next.
    EXPECT_EQ(qx::com::toObjectRef(qx::com::get(dlg, member.constData())), qx::com::toObjectRef(first));

    // Another bag of the right class is taken; Nothing makes the next read create a new one.
    const Ptr<Object> mine = qx::com::createObject(kBagProgIds[i]);
    qx::com::putRef(dlg, member.constData(), qx::com::toVariant(mine));
    EXPECT_EQ(qx::com::toObjectRef(qx::com::get(dlg, member.constData())).get(), mine.get());
    qx::com::putRef(dlg, member.constData(), qx::com::nothing());
    const QVariant fresh = qx::com::get(dlg, member.constData());
    // After Nothing was assigned, neither the bag put in by the test nor the one made first may
    // come back.
    EXPECT_NE(qx::com::toObjectRef(fresh).get(), mine.get());
    EXPECT_NE(qx::com::toObjectRef(fresh).get(), qx::com::toObjectRef(first).get());

    // A bag of another class is refused.
    const Ptr<Object> wrong = qx::com::createObject(kBagProgIds[(i + 1) % 4]);
    EXPECT_EQ(errorOf([&] { qx::com::putRef(dlg, member.constData(), qx::com::toVariant(wrong)); }),
              qx::com::TypeMismatch);
  }
}

TEST_F(DialogBags, ClassesAreCreatableByProgIdAndClassId) {
  // Callers may create a class by its name or by its class id, so both have to keep working.
  // Changing an id here means that whoever creates the class by the old id no longer finds it.
  const QList<QPair<QString, QString>> classes = {
      {QStringLiteral("QXUtils.QXOpenFileName"), QStringLiteral("{23B003F1-D29E-4260-B32A-C2AEE727976F}")},
      {QStringLiteral("QXUtils.QXChooseColors"), QStringLiteral("{ACBC30D6-5CE1-45CF-9ED0-75D9C5B218B1}")},
      {QStringLiteral("QXUtils.QXChooseFonts"), QStringLiteral("{0086BF70-6E90-416C-AE77-6C097EEC30E5}")},
      {QStringLiteral("QXUtils.QXPrintDlgs"), QStringLiteral("{F45DB197-F157-48CC-B023-5EB43FDF4978}")},
      {QStringLiteral("QXUtils.QXCommonDlg"), QStringLiteral("{891411F4-DE6A-48FE-BDD4-109B35BF4DDD}")},
      {QStringLiteral("QXUtils.ShOpenDirTV"), QStringLiteral("{69E0B82B-EE90-45BB-9140-1B15DD9E3FB1}")},
      {QStringLiteral("XmlCommandDialog.XmlCommandDialog"), QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}")}};
  // Uses EXPECT, so one class that cannot be created does not hide the results of the rows after
  // it.
  for (const auto& [progId, clsid] : classes) {
    EXPECT_TRUE(qx::com::tryCreateObject(progId)) << progId.toStdString();
    EXPECT_TRUE(qx::com::tryCreateObject(clsid)) << clsid.toStdString();
  }
}

}  // namespace
}  // namespace qx::utils::test
