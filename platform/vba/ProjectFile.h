#pragma once
// The files of the macro host: the project file (.mac, one UTF-8 JSON document) and the
// module files (.bas, .cls, .frm) that the editor exports and imports.
//
// A project file: {"format": "qx-macro-project", "version": 1, "name": ..., "references":
// [files], "modules": [{"name", "kind", "code"}]}. Reading refuses (ComError 321, the text
// naming the file and the fault) a file over maxProjectFileSize, text that is no JSON, a
// document of another format or a newer version, names that are no identifiers or appear
// twice, unknown kinds; nothing is half read. Writing replaces the file atomically.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qx::vba {

struct ModuleData {
  QString name;
  int kind = 0;  // 0 standard, 1 class, 2 form
  QString code;
};

struct ProjectData {
  QString name;
  QStringList references;
  QList<ModuleData> modules;
};

inline constexpr qint64 maxProjectFileSize = 32 * 1024 * 1024;
inline constexpr qint64 maxModuleFileSize = 8 * 1024 * 1024;

QByteArray writeProjectDocument(const ProjectData& data);
// `file` names the file in the error texts.
ProjectData readProjectDocument(const QByteArray& bytes, const QString& file);
ProjectData readProjectFile(const QString& path);
// Writes through a temporary file renamed over the target (75 when that fails).
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// A module's file text: its header (VERSION and Begin/End block for classes and forms, the
// VB_Name attribute) and the code, lines ended by CR LF.
QString moduleFileText(const ModuleData& module);
// The module a file text holds: the header lines are taken off; the name is the VB_Name
// attribute's (empty when there is none); the kind comes from the header (a CLASS VERSION
// line: class; a form's Begin block: form) or else from defaultKind.
ModuleData parseModuleFile(const QString& text, int defaultKind);
// The kind a file's extension names (.bas 0, .cls 1, .frm 2), -1 for others.
int moduleKindOfFile(const QString& path);

}  // namespace qx::vba
