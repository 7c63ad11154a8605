// libFuzzer target of the workspace tree text that the file manager reads from a repository
// (its workspaces: ID, Name, Baseline). Any text either is refused whole (no workspaces) or
// gives workspaces whose number is that of their ID text; a tree written from any names and ids
// reads back as written.
#include "utils/filemanager/FileStore.h"

#include <QCoreApplication>
#include <QXmlStreamWriter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using qx::utils::FileStore;
using qx::utils::StoreWorkspace;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

// Text with the characters XML cannot hold left out.
QString xmlText(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c == u'\t' || c == u'\n' || c == u'\r' || (c >= u' ' && c != QChar(0xFFFE) && c != QChar(0xFFFF) && !c.isSurrogate()))
      out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  QList<StoreWorkspace> tree;
  if (FileStore::parseWorkspaceTree(text, &tree)) {
    for (const StoreWorkspace& w : tree)
      if (w.id != w.idText.toInt()) fail("a workspace's number is not that of its ID:", w.idText);
  } else if (!tree.isEmpty()) {
    fail("a refused tree gives workspaces");
  }

  // The text's lines as workspace names, written as a repository writes its tree.
  QList<StoreWorkspace> written;
  QString xml;
  QXmlStreamWriter writer(&xml);
  writer.writeStartElement(QStringLiteral("Workspaces"));
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size() && i < 64; ++i) {
    StoreWorkspace w;
    w.id = qint32(i) - 1;
    w.idText = QString::number(w.id);
    w.name = xmlText(lines[i]);
    w.baseline = (i % 3) == 0;
    writer.writeStartElement(QStringLiteral("Workspace"));
    writer.writeAttribute(QStringLiteral("ID"), w.idText);
    writer.writeAttribute(QStringLiteral("Name"), w.name);
    writer.writeAttribute(QStringLiteral("Baseline"), w.baseline ? QStringLiteral("-1") : QStringLiteral("0"));
    writer.writeEndElement();
    written << w;
  }
  writer.writeEndElement();
  QList<StoreWorkspace> read;
  if (!FileStore::parseWorkspaceTree(xml, &read)) fail("a written tree is refused:", xml);
  if (read.size() != written.size()) fail("a written tree reads back otherwise:", xml);
  for (qsizetype i = 0; i < read.size(); ++i)
    if (read[i].id != written[i].id || read[i].name != written[i].name || read[i].baseline != written[i].baseline)
      fail("a written workspace reads back otherwise:", written[i].name);
  return 0;
}
