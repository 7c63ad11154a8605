// The IMF engine object: generator environments and the members that generate text files
// (menu and dialog resource scripts, a macro that draws a diagram again).
//
// A generator environment is a handle to numbered text fields and to parameters kept by
// section; it lives until it is destroyed. No code generator runs here, so an environment has
// no current generator and no log window.
//
// The generated files are written into the folder of the open encyclopedia (the user's
// documents folder for a server encyclopedia): a relative name is taken from there, and a
// name that leads anywhere else (an absolute path elsewhere, "..", a link) is refused, as is
// the encyclopedia's own file. A file is written whole or not at all; with bAppend the new
// text follows what the file held.
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/diagram/DiagramFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>

namespace qx::engine {

using namespace imf;

namespace {

// ---- generator environments ---------------------------------------------------------------

// Field numbers an environment takes, and how many environments may be open at once.
constexpr qint32 kMaxEnvironmentField = 999;
constexpr qsizetype kMaxEnvironments = 256;

struct GeneratorEnvironment {
  QMap<qint32, QString> fields;
  // Sections and their parameters by folded name: the name as first written, and the value.
  struct Entry {
    QString name, value;
  };
  QMap<QString, QMap<QString, Entry>> sections;
};

HandleTable<GeneratorEnvironment>& environments() {
  static HandleTable<GeneratorEnvironment> table{kEngineHandleBase + 0x1A000000};
  return table;
}

// ---- where generated files go -------------------------------------------------------------

QString generationFolder() {
  Encyclopedia* e = ency();
  if (!e) return {};
  if (e->isServer()) return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(e->path()).absolutePath();
}

// The disk path of a file a member generates, or a result code. The caller names where it goes
// (a bare or relative name lies beside the encyclopedia); it must be a file in a folder that is
// there, and never the encyclopedia itself or its journal, also not through a link.
qint32 generatedFilePath(const QString& name, QString* path) {
  if (!ency()) return kNoEncyclopedia;
  QString n = name.trimmed();
  if (n.isEmpty() || n.contains(QChar(0))) return IME_INVALIDOUTPUTFILE;
  n.replace(u'\\', u'/');
  const QString folder = QDir::cleanPath(generationFolder());
  if (folder.isEmpty()) return IME_INVALIDOUTPUTFILE;
  const QFileInfo info(QDir::cleanPath(QDir(folder).absoluteFilePath(n)));
  const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (parent.isEmpty() || info.isDir()) return IME_INVALIDOUTPUTFILE;
  const QString written = info.exists() ? info.canonicalFilePath() : parent + u'/' + info.fileName();
  const QString store = QFileInfo(ency()->path()).canonicalFilePath();
  if (!store.isEmpty() && written.startsWith(store, Qt::CaseInsensitive)) return IME_INVALIDOUTPUTFILE;
  *path = written;
  return IME_OK;
}

// Writes the text (UTF-8) after what the file holds (append) or in its place.
qint32 writeGenerated(const QString& path, const QString& text, bool append) {
  QByteArray data;
  if (append) {
    QFile old(path);
    if (old.exists()) {
      if (!old.open(QIODevice::ReadOnly)) return IME_UNABLETOWRITEOUTPUT;
      data = old.readAll();
      if (!data.isEmpty() && !data.endsWith('\n')) data += "\r\n";
    }
  }
  data += text.toUtf8();
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) return IME_UNABLETOWRITEOUTPUT;
  return IME_OK;
}

// A text as a resource script writes it: quoted, quotes doubled, control characters as spaces.
QString rcString(const QString& text) {
  QString s = text;
  for (QChar& c : s)
    if (c.unicode() < 0x20) c = u' ';
  return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A resource or procedure name from a text: letters, digits and underscores, upper case.
QString resourceIdentifier(const QString& text, bool upper) {
  QString id;
  for (QChar c : text) id += c.isLetterOrNumber() && c.unicode() < 0x80 ? c : u'_';
  if (id.isEmpty() || id.front().isDigit()) id.prepend(u'N');
  return upper ? id.toUpper() : id;
}

// ---- menus --------------------------------------------------------------------------------

void writeMenuItems(const Metamodel& mm, qint32 parent, int depth, QString& out) {
  const QList<MetaMenuItem>& items = mm.menus();
  const QString indent(depth * 4, u' ');
  QList<const MetaMenuItem*> children;
  for (const MetaMenuItem& item : items)
    if (item.parent == parent) children << &item;
  std::stable_sort(children.begin(), children.end(),
                   [](const MetaMenuItem* a, const MetaMenuItem* b) { return a->position < b->position; });
  for (const MetaMenuItem* item : children) {
    switch (item->kind) {
      case MetaMenuItem::Popup:
        out += indent + QStringLiteral("POPUP ") + rcString(item->caption.isEmpty() ? item->name : item->caption) +
               QStringLiteral("\r\n") + indent + QStringLiteral("BEGIN\r\n");
        writeMenuItems(mm, item->id, depth + 1, out);
        // The edit dialogs' popup holds a command per definition type, as the menu shows it.
        if (item->name == QLatin1String("EditDialogs")) {
          qint32 command = kFirstEditDialogCommand;
          for (const MetaType* t : EngineMenus::editDialogTypes(mm))
            out += indent + QStringLiteral("    MENUITEM ") + rcString(t->name + QStringLiteral("...")) +
                   QStringLiteral(", ") + QString::number(command++) + QStringLiteral("\r\n");
        }
        out += indent + QStringLiteral("END\r\n");
        break;
      case MetaMenuItem::Command:
        out += indent + QStringLiteral("MENUITEM ") + rcString(item->caption) + QStringLiteral(", ") +
               QString::number(item->command) + QStringLiteral("\r\n");
        break;
      case MetaMenuItem::Separator:
        out += indent + QStringLiteral("MENUITEM SEPARATOR\r\n");
        break;
    }
  }
}

// The engine's top-level popups whose names match the pattern, one MENU resource each.
QString menuScript(const Metamodel& mm, const NamePattern& pattern, int* count) {
  QString out;
  for (const MetaMenuItem& item : mm.menus()) {
    if (item.parent != 0 || item.kind != MetaMenuItem::Popup || !pattern.matches(item.name)) continue;
    out += resourceIdentifier(item.name, true) + QStringLiteral(" MENU\r\nBEGIN\r\n");
    writeMenuItems(mm, item.id, 1, out);
    out += QStringLiteral("END\r\n\r\n");
    ++*count;
  }
  return out;
}

// ---- edit dialogs -------------------------------------------------------------------------

// The edit dialog of a definition type: a label and a field per property, OK and Cancel.
QString dialogScript(const MetaType& type) {
  constexpr int kWidth = 260, kLine = 16, kLabelWidth = 90, kFieldWidth = 156;
  const int rows = int(type.properties.size());
  const int height = 14 + (rows + 1) * kLine + 20;
  QString out = resourceIdentifier(type.name, true) + QStringLiteral("_DIALOG DIALOGEX 0, 0, %1, %2\r\n").arg(kWidth).arg(height);
  out += QStringLiteral("STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\r\n");
  out += QStringLiteral("CAPTION ") + rcString(type.name) + QStringLiteral("\r\nBEGIN\r\n");
  int y = 7;
  out += QStringLiteral("    LTEXT \"Name\", -1, 7, %1, %2, 8\r\n").arg(y + 2).arg(kLabelWidth);
  out += QStringLiteral("    EDITTEXT 1000, %1, %2, %3, 12, ES_AUTOHSCROLL\r\n").arg(7 + kLabelWidth).arg(y).arg(kFieldWidth);
  int id = 1001;
  for (const MetaProperty& p : type.properties) {
    y += kLine;
    const QString label = p.label.isEmpty() ? p.name : p.label;
    out += QStringLiteral("    LTEXT %1, -1, 7, %2, %3, 8\r\n").arg(rcString(label)).arg(y + 2).arg(kLabelWidth);
    out += QStringLiteral("    EDITTEXT %1, %2, %3, %4, 12, ES_AUTOHSCROLL\r\n")
               .arg(id++)
               .arg(7 + kLabelWidth)
               .arg(y)
               .arg(kFieldWidth);
  }
  y += kLine + 4;
  out += QStringLiteral("    DEFPUSHBUTTON \"OK\", 1, %1, %2, 50, 14\r\n").arg(kWidth - 114).arg(y);
  out += QStringLiteral("    PUSHBUTTON \"Cancel\", 2, %1, %2, 50, 14\r\n").arg(kWidth - 57).arg(y);
  out += QStringLiteral("END\r\n\r\n");
  return out;
}

// ---- diagram macros -----------------------------------------------------------------------

// A text as the macro language writes it: quoted, quotes doubled, control characters as Chr().
QString macroString(const QString& text) {
  QStringList parts;
  QString run;
  for (QChar c : text) {
    if (c.unicode() < 0x20) {
      if (!run.isEmpty()) parts << u'"' + run + u'"';
      run.clear();
      parts << QStringLiteral("Chr(%1)").arg(c.unicode());
    } else {
      run += c == u'"' ? QStringLiteral("\"\"") : QString(c);
    }
  }
  if (!run.isEmpty() || parts.isEmpty()) parts << u'"' + run + u'"';
  return parts.join(QStringLiteral(" & "));
}

// A module whose function draws the diagram again under a name it is given, through the
// procedural interface: the nodes with their places and sizes, then the lines between them.
QString diagramMacro(const OpenDiagram& d, const Metamodel& mm) {
  const DiagramDocument& doc = d.document;
  const QString name = doc.record().item.name;
  const QString proc = resourceIdentifier(name, false);
  QString body;
  QString dims;
  QHash<qint32, int> varOf;  // node id -> its variable's number
  int vars = 0;
  const auto line = [&](const QString& call) { body += QStringLiteral("    If rc = 0 Then rc = ") + call + QStringLiteral("\r\n"); };
  for (const DiagramSymbol& s : doc.symbols()) {
    if (s.isLine()) continue;
    const int v = ++vars;
    varOf.insert(s.ddId(), v);
    dims += QStringLiteral("    Dim s%1 As Long\r\n").arg(v);
    line(QStringLiteral("imf.QXCreateSymbol(hDgm, %1, %2, s%3)").arg(macroString(s.record.item.name)).arg(s.type()).arg(v));
    for (const qint32 field : {kSymFldLoc, kSymFldSize}) {
      QString text;
      if (symbolFieldText(doc, s, mm, field, &text))
        line(QStringLiteral("imf.QXSetSymbolField(hDgm, s%1, %2, %3)").arg(v).arg(field).arg(macroString(text)));
    }
  }
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!s.isLine()) continue;
    const int v = ++vars;
    dims += QStringLiteral("    Dim s%1 As Long\r\n").arg(v);
    const auto end = [&](qint32 id) {
      const int n = varOf.value(id);
      return n ? QStringLiteral("s%1").arg(n) : QStringLiteral("noNode");
    };
    line(QStringLiteral("imf.QXCreateLineSym(hDgm, %1, %2, %3, %4, %5, %6, %7, s%8)")
             .arg(macroString(s.record.item.name))
             .arg(s.type())
             .arg(s.data.lineStyle)
             .arg(end(s.fromSymbol))
             .arg(s.data.fromCardinality)
             .arg(end(s.toSymbol))
             .arg(s.data.toCardinality)
             .arg(v));
  }
  QString out;
  out += QStringLiteral("' Draws the diagram %1 (type %2) again: MakeDiagram_%3 creates it under the name it is given\r\n")
             .arg(macroString(name))
             .arg(doc.type())
             .arg(proc);
  out += QStringLiteral("' and answers the first result code that is not 0; Make_%1 makes it under its own name.\r\n").arg(proc);
  out += QStringLiteral("Public Function MakeDiagram_%1(ByVal diagramName As String) As Long\r\n").arg(proc);
  out += QStringLiteral("    Dim imf As Object\r\n    Dim rc As Long\r\n    Dim hDgm As Long\r\n    Dim idDgm As Long\r\n"
                        "    Dim noNode As Long\r\n");
  out += dims;
  out += QStringLiteral("    Set imf = Application.Interface(\"IQXIMF\")\r\n");
  out += QStringLiteral("    rc = imf.QXCreateDiagram(diagramName, %1, hDgm)\r\n").arg(doc.type());
  out += body;
  out += QStringLiteral("    If rc = 0 Then rc = imf.QXSaveDiagram(hDgm, idDgm)\r\n");
  out += QStringLiteral("    If hDgm <> 0 Then imf.QXCloseDiagram hDgm\r\n");
  out += QStringLiteral("    MakeDiagram_%1 = rc\r\nEnd Function\r\n\r\n").arg(proc);
  out += QStringLiteral("Public Sub Make_%1()\r\n    Dim rc As Long\r\n    rc = MakeDiagram_%1(%2)\r\n").arg(proc, macroString(name));
  out += QStringLiteral("    If rc <> 0 Then MsgBox \"The diagram was not made: result code \" & rc\r\nEnd Sub\r\n");
  return out;
}

}  // namespace

// ---- generator environments ---------------------------------------------------------------

qint32 ImfEngine::impl_QXQXGENRInvokeInitEnv(qint32& lpEnvironment) {
  lpEnvironment = 0;
  if (environments().size() >= kMaxEnvironments) return IME_ERROR;
  lpEnvironment = environments().add(GeneratorEnvironment{});
  return IME_OK;
}

qint32 ImfEngine::impl_QXQXGENRInvokeDestroyEnv(qint32& lpEnvironment) {
  if (!environments().remove(lpEnvironment)) return IME_NULLHANDLE;
  lpEnvironment = 0;
  return IME_OK;
}

qint32 ImfEngine::impl_QXQXGENRInvokeSetEnv(qint32& lpEnvironment, qint32 wField, const QString& lpValue) {
  GeneratorEnvironment* env = environments().find(lpEnvironment);
  if (!env) return IME_NULLHANDLE;
  if (wField < 0 || wField > kMaxEnvironmentField) return IME_INVALIDVALUE;
  env->fields.insert(wField, lpValue);
  return IME_OK;
}

qint32 ImfEngine::impl_QXQXGENRInvokeGetEnv(qint32& lpEnvironment, qint32 wField, QString& lpValue, qint32 wValueMax) {
  const GeneratorEnvironment* env = environments().find(lpEnvironment);
  if (!env) return IME_NULLHANDLE;
  if (wField < 0 || wField > kMaxEnvironmentField) return IME_INVALIDVALUE;
  if (wValueMax <= 0) return IME_BADPARAMETER;
  const QString value = env->fields.value(wField);
  setText(lpValue, value, wValueMax);
  return value.size() > wValueMax ? IME_FIELDTOOSHORT : IME_OK;
}

qint32 ImfEngine::impl_QXQXGENRInvokeSetParmValueInSection(qint32& lpEnvironment, const QString& lpszSectionName,
                                                           const QString& lpszParmName, const QString& lpszParmValue) {
  GeneratorEnvironment* env = environments().find(lpEnvironment);
  if (!env) return IME_NULLHANDLE;
  const QString section = lpszSectionName.trimmed(), parm = lpszParmName.trimmed();
  if (section.isEmpty() || parm.isEmpty()) return IME_BADPARAMETER;
  GeneratorEnvironment::Entry& entry = env->sections[section.toCaseFolded()][parm.toCaseFolded()];
  if (entry.name.isEmpty()) entry.name = parm;
  entry.value = lpszParmValue;
  return IME_OK;
}

qint32 ImfEngine::impl_QXQXGENRInvokebFindSGCurrGen(qint32& lpEnvironment, qint32& lphLogWindow) {
  lphLogWindow = 0;
  return environments().find(lpEnvironment) ? IME_OK : IME_NULLHANDLE;
}

// ---- generated files ----------------------------------------------------------------------

qint32 ImfEngine::impl_QXGenerateMenusToFile(const QString& bsPattern, const QString& bsFile, qint32 bAppend) {
  QString path;
  if (const qint32 rc = generatedFilePath(bsFile, &path); rc != IME_OK) return rc;
  int count = 0;
  const QString text = menuScript(ency()->metamodel(), NamePattern(bsPattern.trimmed()), &count);
  if (count == 0) return IME_UNKNOWNOBJECT;
  return writeGenerated(path, text, bAppend != 0);
}

qint32 ImfEngine::impl_QXGenerateDialogsToFile(const QString& bsPattern, const QString& bsFile, qint32 bAppend) {
  QString path;
  if (const qint32 rc = generatedFilePath(bsFile, &path); rc != IME_OK) return rc;
  const NamePattern pattern(bsPattern.trimmed());
  QString text;
  for (const MetaType* t : EngineMenus::editDialogTypes(ency()->metamodel()))
    if (pattern.matches(t->name)) text += dialogScript(*t);
  if (text.isEmpty()) return IME_UNKNOWNOBJECT;
  return writeGenerated(path, text, bAppend != 0);
}

qint32 ImfEngine::impl_QXGenerateDiagramMacros(qint32& lphDiagramHandle, const QString& bsOutFile) {
  QX_DIAGRAM_OR_RETURN(d, lphDiagramHandle);
  QString path;
  if (const qint32 rc = generatedFilePath(bsOutFile, &path); rc != IME_OK) return rc;
  return writeGenerated(path, diagramMacro(*d, ency()->metamodel()), false);
}

}  // namespace qx::engine
