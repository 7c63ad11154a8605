#include "platform/vba/ProjectFile.h"

#include "platform/com/ComError.h"
#include "platform/vba/Host.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

namespace qx::vba {

namespace {

const QString kFormat = QStringLiteral("qx-macro-project");
constexpr int kVersion = 1;

[[noreturn]] void badFile(const QString& file, const QString& fault) {
  qx::com::raiseError(InvalidFileFormat, QStringLiteral("The macro project file '%1' is not valid: %2").arg(file, fault));
}

QString normalizedLines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

QByteArray writeProjectDocument(const ProjectData& data) {
  QJsonArray modules;
  for (const ModuleData& m : data.modules)
    modules.append(QJsonObject{{QStringLiteral("name"), m.name},
                               {QStringLiteral("kind"), m.kind},
                               {QStringLiteral("code"), m.code}});
  QJsonObject root{{QStringLiteral("format"), kFormat},
                   {QStringLiteral("version"), kVersion},
                   {QStringLiteral("name"), data.name},
                   {QStringLiteral("references"), QJsonArray::fromStringList(data.references)},
                   {QStringLiteral("modules"), modules}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ProjectData readProjectDocument(const QByteArray& bytes, const QString& file) {
  if (bytes.size() > maxProjectFileSize) badFile(file, QStringLiteral("it is larger than %1 bytes").arg(maxProjectFileSize));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError)
    badFile(file, QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
  if (!doc.isObject()) badFile(file, QStringLiteral("it holds no project"));
  const QJsonObject root = doc.object();
  if (root.value(QStringLiteral("format")).toString() != kFormat) badFile(file, QStringLiteral("it is no macro project"));
  const QJsonValue version = root.value(QStringLiteral("version"));
  if (!version.isDouble() || version.toDouble() != kVersion)
    badFile(file, QStringLiteral("version %1 is not supported").arg(version.toVariant().toString()));
  ProjectData data;
  data.name = root.value(QStringLiteral("name")).toString();
  if (!isIdentifier(data.name)) badFile(file, QStringLiteral("the project name '%1' is no name").arg(data.name));
  const QJsonValue refs = root.value(QStringLiteral("references"));
  if (!refs.isUndefined() && !refs.isArray()) badFile(file, QStringLiteral("the references are no list"));
  for (const QJsonValue& r : refs.toArray()) {
    if (!r.isString()) badFile(file, QStringLiteral("a reference is no file name"));
    data.references.append(r.toString());
  }
  const QJsonValue modules = root.value(QStringLiteral("modules"));
  if (!modules.isArray()) badFile(file, QStringLiteral("the modules are no list"));
  QSet<QString> seen;
  for (const QJsonValue& v : modules.toArray()) {
    if (!v.isObject()) badFile(file, QStringLiteral("a module is no object"));
    const QJsonObject o = v.toObject();
    ModuleData m;
    m.name = o.value(QStringLiteral("name")).toString();
    if (!isIdentifier(m.name)) badFile(file, QStringLiteral("the module name '%1' is no name").arg(m.name));
    if (seen.contains(m.name.toLower())) badFile(file, QStringLiteral("the module '%1' appears twice").arg(m.name));
    seen.insert(m.name.toLower());
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    if (!kind.isDouble() || (kind.toDouble() != 0 && kind.toDouble() != 1 && kind.toDouble() != 2))
      badFile(file, QStringLiteral("the module '%1' has an unknown kind").arg(m.name));
    m.kind = kind.toInt();
    const QJsonValue code = o.value(QStringLiteral("code"));
    if (!code.isString()) badFile(file, QStringLiteral("the module '%1' has no code").arg(m.name));
    m.code = code.toString();
    data.modules.append(m);
  }
  return data;
}

ProjectData readProjectFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (!QFileInfo::exists(path)) qx::com::raiseError(53, QStringLiteral("File not found: %1").arg(path));
    qx::com::raiseError(75, QStringLiteral("The macro project file '%1' cannot be read").arg(path));
  }
  if (f.size() > maxProjectFileSize) badFile(path, QStringLiteral("it is larger than %1 bytes").arg(maxProjectFileSize));
  // Read one byte past the limit: a file that grows meanwhile is still refused. The first read
  // asks for the size the file has now (asking for the limit would allocate that much).
  const qint64 size = f.size();
  QByteArray bytes = f.read(size + 1);
  if (bytes.size() > size) bytes += f.read(maxProjectFileSize + 1 - bytes.size());
  return readProjectDocument(bytes, path);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    qx::com::raiseError(75, QStringLiteral("The file '%1' cannot be written: %2").arg(path, f.errorString()));
}

QString moduleFileText(const ModuleData& m) {
  QString head;
  if (m.kind == ClassModule) {
    head = QStringLiteral("VERSION 1.0 CLASS\nBEGIN\n  MultiUse = -1  'True\nEND\n");
  } else if (m.kind == FormModule) {
    head = QStringLiteral("VERSION 5.00\nBegin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} %1\nEnd\n").arg(m.name);
  }
  head += QStringLiteral("Attribute VB_Name = \"%1\"\n").arg(m.name);
  QString code = normalizedLines(m.code);
  if (!code.isEmpty() && !code.endsWith(QLatin1Char('\n'))) code += QLatin1Char('\n');
  QString text = head + code;
  text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return text;
}

ModuleData parseModuleFile(const QString& text, int defaultKind) {
  static const QRegularExpression nameAttr(QStringLiteral("^Attribute\\s+VB_Name\\s*=\\s*\"([^\"]*)\"\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
  ModuleData m;
  m.kind = defaultKind;
  const QStringList lines = normalizedLines(text).split(QLatin1Char('\n'));
  int i = 0;
  // VERSION line and its BEGIN ... END block (nested Begin blocks of forms included).
  if (i < lines.size() && lines[i].trimmed().startsWith(QLatin1String("VERSION "), Qt::CaseInsensitive)) {
    if (lines[i].contains(QLatin1String("CLASS"), Qt::CaseInsensitive)) m.kind = ClassModule;
    ++i;
    int depth = 0;
    while (i < lines.size()) {
      const QString t = lines[i].trimmed();
      if (t.startsWith(QLatin1String("Begin"), Qt::CaseInsensitive) &&
          (t.size() == 5 || t.at(5).isSpace())) {
        if (depth == 0 && t.size() > 5 && m.kind != ClassModule) m.kind = FormModule;
        ++depth;
      } else if (t.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0 && depth > 0) {
        --depth;
      } else if (depth == 0) {
        break;
      }
      ++i;
    }
  }
  // Attribute lines of the module (the procedures' own attributes stay with the code).
  while (i < lines.size() && lines[i].startsWith(QLatin1String("Attribute "), Qt::CaseInsensitive)) {
    const auto match = nameAttr.match(lines[i].trimmed());
    if (match.hasMatch()) m.name = match.captured(1);
    ++i;
  }
  m.code = lines.mid(i).join(QLatin1Char('\n'));
  return m;
}

int moduleKindOfFile(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("bas")) return StandardModule;
  if (ext == QLatin1String("cls")) return ClassModule;
  if (ext == QLatin1String("frm")) return FormModule;
  return -1;
}

}  // namespace qx::vba
