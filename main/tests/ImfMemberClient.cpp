// A client in a process of its own, for the program's member-table test: it creates
// QXModeler.Application through the registry (which reaches the running program on the session
// bus), takes its IQXImf object (Interface("IQXIMF")) and calls the cases of ImfMemberTable.h on
// it by name, in order, every argument a variable of its own passed by reference as a late-bound
// caller passes them. Argument: the run's folder (where "@dir/" points). It prints one line per
// answer that is not the expected one, then "ran <n> cases".
#include "main/tests/ImfMemberTable.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/ComServers.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <cstdio>

using qx::main::test::ImfMemberCase;

namespace {

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const QString folder = args[1];
  qx::win::installRegistryClassResolver();
  try {
    const qx::com::Ptr<qx::com::Object> application = qx::com::createObject(QStringLiteral("QXModeler.Application"));
    const qx::com::ObjectRef imf =
        qx::com::toObjectRef(qx::com::call(application, "Interface", {QStringLiteral("IQXIMF")}));
    QHash<QString, QVariant> saved;
    const auto resolve = [&](const QVariant& v) -> QVariant {
      if (v.metaType().id() != QMetaType::QString) return v;
      const QString s = v.toString();
      if (s.startsWith(u"@dir/")) return folder + s.mid(4);
      if (s.startsWith(u'@')) return saved.value(s.mid(1));
      return v;
    };
    int n = 0;
    for (const ImfMemberCase& c : qx::main::test::imfMemberTable()) {
      ++n;
      const QString where = QStringLiteral("%1 %2").arg(n).arg(QLatin1String(c.member));
      QVariantList values;
      for (const QVariant& a : c.args) values << resolve(a);
      QVariant result;
      try {
        result = qx::com::call(imf, c.member, values);
      } catch (const qx::com::ComError& e) {
        say(QStringLiteral("%1 raised %2: %3").arg(where).arg(e.number()).arg(e.description()));
        continue;
      }
      if (result.toInt() != c.result || !result.canConvert<qint32>())
        say(QStringLiteral("%1 result: got [%2], want [%3]").arg(where, result.toString()).arg(c.result));
      for (const auto& [index, expected] : c.out) {
        QString text;
        if (const QList<qx::main::test::ImfTableStep> path = qx::main::test::imfTableObjectPath(expected.toString(), &text);
            !path.isEmpty()) {
          // The members along the path, called on the object handed back.
          try {
            QVariant v = values.value(index);
            for (const qx::main::test::ImfTableStep& step : path) {
              QVariantList stepArgs = step.args;
              v = qx::com::get(v, step.member, stepArgs);
            }
            if (v.toString() != text)
              say(QStringLiteral("%1 output %2: %3 gave [%4]").arg(where).arg(index).arg(expected.toString(), v.toString()));
          } catch (const qx::com::ComError& e) {
            say(QStringLiteral("%1 output %2: %3 raised %4: %5")
                    .arg(where)
                    .arg(index)
                    .arg(expected.toString())
                    .arg(e.number())
                    .arg(e.description()));
          }
          continue;
        }
        const QString mismatch = qx::main::test::imfTableMismatch(values.value(index),
                                                                  resolve(expected).toString());
        if (!mismatch.isEmpty()) say(QStringLiteral("%1 output %2: %3").arg(where).arg(index).arg(mismatch));
      }
      for (const auto& [index, name] : c.save) saved.insert(name, values.value(index));
    }
    say(QStringLiteral("ran %1 cases").arg(n));
  } catch (const qx::com::ComError& e) {
    std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().toUtf8().constData());
    return 1;
  }
  return 0;
}
