// The IMF engine object as its member list declares it: every member is there once, callable
// by name in any case with its parameters; members not built answer "not available" and
// leave the caller's variables alone; the recording fake records and answers as scripted.
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ImfMembers.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include "platform/com/ComError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace qx::engine;
using qx::com::makePtr;

namespace {

// A variable for each parameter, of the kind the list's notation names.
QVariantList argumentsFor(const MemberInfo& m) {
  QVariantList args;
  const QStringList params = QString::fromLatin1(m.parameters).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (QString p : params) {
    p = p.trimmed().section(QLatin1Char('='), 0, 0);
    if (p.endsWith(QLatin1String("$&")) || p.endsWith(QLatin1Char('$')))
      args << QStringLiteral("untouched");
    else if (p.endsWith(QLatin1Char('?')) || p.endsWith(QLatin1String("@&")))
      args << QVariant();
    else if (p.endsWith(QLatin1Char('!')))
      args << false;
    else
      args << 7;
  }
  return args;
}

QString mixedCase(const char* name) {
  QString s = QString::fromLatin1(name);
  for (qsizetype i = 0; i < s.size(); i += 2) s[i] = s[i].isUpper() ? s[i].toLower() : s[i].toUpper();
  return s;
}

}  // namespace

TEST(ImfMemberTable, DeclaresEveryMemberOnce) {
  EXPECT_EQ(kImfMemberCount, 430);
  QSet<QString> names;
  for (const MemberInfo& m : kImfMembers) {
    EXPECT_FALSE(names.contains(QString::fromLatin1(m.name).toLower())) << m.name;
    names.insert(QString::fromLatin1(m.name).toLower());
  }
  auto imf = makePtr<ImfEngine>();
  for (const MemberInfo& m : kImfMembers) EXPECT_TRUE(qx::com::hasMember(imf.get(), mixedCase(m.name))) << m.name;
}

TEST(ImfMemberTable, MembersNotBuiltAnswerNotAvailableAndLeaveOutputsAlone) {
  auto imf = makePtr<ImfEngine>();
  int notBuilt = 0;
  for (const MemberInfo& m : kImfMembers) {
    if (m.state == MemberState::built) continue;
    ++notBuilt;
    QVariantList args = argumentsFor(m);
    const QVariantList before = args;
    const QVariant rc = qx::com::call(imf, mixedCase(m.name), args);
    EXPECT_EQ(rc.toInt(), IME_NOTAVAILABLE) << m.name;
    EXPECT_EQ(args, before) << m.name;
  }
  EXPECT_GT(notBuilt, 0);
}

// Every member that answers "not available" says why in the list: a "# reason" after it.
TEST(ImfMemberTable, EveryMemberNotBuiltGivesItsReason) {
  QFile list(QStringLiteral(QX_IMF_MEMBER_LIST));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text)) << QX_IMF_MEMBER_LIST;
  const QRegularExpression member(QStringLiteral("^[a-z]+\\s+(built|later|absent)\\s+(\\w+)\\(.*?\\)[^#]*(#\\s*(\\S.*))?$"));
  int notBuilt = 0;
  while (!list.atEnd()) {
    const QString line = QString::fromUtf8(list.readLine()).trimmed();
    const QRegularExpressionMatch m = member.match(line);
    if (!m.hasMatch() || m.captured(1) == u"built") continue;
    ++notBuilt;
    EXPECT_FALSE(m.captured(4).trimmed().isEmpty()) << "no reason given for " << m.captured(2).toStdString();
  }
  int expected = 0;
  for (const MemberInfo& m : kImfMembers) expected += m.state == MemberState::built ? 0 : 1;
  EXPECT_EQ(notBuilt, expected);
}

TEST(ImfMemberTable, RecordingFakeRecordsAndAnswersAsScripted) {
  auto fake = makePtr<RecordingImfEngine>();
  fake->answer("qxgetencyclopediadisplayname", [](QVariantList& a) {
    a[0] = QStringLiteral("Sample");
    return 0;
  });
  fake->answer("QXOpenDefinition", IME_DEFOPENFAILED);

  QString name;
  EXPECT_EQ(fake->QXGetEncyclopediaDisplayName(name, 256), 0);
  EXPECT_EQ(name, "Sample");
  QVariant id = 12, handle = 0;
  EXPECT_EQ(qx::com::call(fake, "QXOPENDEFINITION", {qx::com::byRef(id), qx::com::byRef(handle)}).toInt(),
            IME_DEFOPENFAILED);
  qint32 mode = 5;
  EXPECT_EQ(fake->QXGetIMFMode(mode), 0);
  EXPECT_EQ(mode, 5);  // nothing scripted: outputs stay as they were

  EXPECT_EQ(fake->members(), QStringList({"QXGetEncyclopediaDisplayName", "QXOpenDefinition", "QXGetIMFMode"}));
  EXPECT_EQ(fake->calls()[1].arguments, QVariantList({12, 0}));
}
