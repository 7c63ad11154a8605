#pragma once
// Fixtures of the macro host tests: a started host, project files written by the test, and
// a log of the events of projects and the host in the order they arrived.
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/com/Variant.h"
#include "platform/vba/Host.h"
#include "platform/vba/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// QStrings in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qx::vba::test {

struct HostFixture {
  QTemporaryDir dir;
  qx::com::Ptr<Host> host = qx::com::makePtr<Host>();
  QStringList events;

  HostFixture() { host->setProgramFolder(path(QStringLiteral("program"))); }
  ~HostFixture() { host->End(); }

  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

  // A project file with standard modules (name, code).
  QString writeProject(const QString& file, const QString& name, const QList<ModuleData>& modules) {
    ProjectData d;
    d.name = name;
    d.modules = modules;
    writeFileAtomically(path(file), writeProjectDocument(d));
    return path(file);
  }

  VBProject* open(const QString& file, int storageFlags = StorageReadWrite, int projectFlags = 0) {
    auto st = storages()->open(file, storageFlags, false);
    return host->projects()->open(projectFlags, st.get());
  }

  // Records every event of the source as "Name(arg, arg)"; objects show their Name.
  void record(QObject* source) {
    qx::com::connectEventHandler(source, source, [this](const QString& event, QVariantList& args) {
      if (event == QLatin1String("structureChanged")) return;
      QStringList parts;
      for (const QVariant& a : args) {
        if (qx::com::isObject(a)) {
          QObject* o = qx::com::toObjectRef(a).get();
          parts << (o ? o->property("Name").toString() : QStringLiteral("Nothing"));
        } else {
          parts << a.toString();
        }
      }
      events << event + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    });
  }
};

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QVariant array(const QVariantList& items) { return QVariant::fromValue(qx::com::SafeArray(items)); }
inline QVariantList values(const QVariant& array) { return array.value<qx::com::SafeArray>().values; }

}  // namespace qx::vba::test
