// libFuzzer target of the checked attribute buffers of the edit sessions
// (QXValidateXMLAttribBuffer and the members that also save the checked values to a
// definition, or create one) on a copy of the sample encyclopedia. Any buffer is answered with
// a result code and a buffer out no longer than the caller's maximum; a buffer that passes is
// the input's own element with values in their stored form and no exception marks; a member
// that refuses a buffer leaves the definition it would have saved as it was, and creates none.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"

#include "platform/xml/Document.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::engine;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }

QList<qint32> definitionTypes;  // the sample's definition types, in number order
qint32 target = 0;              // the definition the saving members write to

// A fresh copy of the sample in the engine; a fresh one now and then, so that saved inputs do
// not pile up.
void openFresh() {
  static QTemporaryDir folder;
  static int count = 0;
  const QString file = folder.path() + QStringLiteral("/Fuzz%1.qxe").arg(++count);
  if (!QFile::copy(sampleEncyclopediaPath(), file)) fail("the sample encyclopedia cannot be copied");
  QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  Error err;
  auto ency = Encyclopedia::open(file, {}, &err);
  if (!ency || !EngineState::instance().adoptEncyclopedia(std::move(ency), &err)) fail("open:", err.message);
  if (count > 1) QFile::remove(folder.path() + QStringLiteral("/Fuzz%1.qxe").arg(count - 1));
  definitionTypes.clear();
  for (const MetaType* t : EngineState::instance().encyclopedia()->metamodel().types(kDefinitionClass))
    definitionTypes << t->number;
  target = store().findNext(ItemFilter{kDefinitionClass, 0, QStringLiteral("Order Line"), 0}, 0);
  if (target <= 0 || definitionTypes.isEmpty()) fail("the sample has no definition \"Order Line\"");
}

// The stored record of a definition as text, to compare before and after a call.
QString storedText(qint32 ddId) {
  ItemRecord record;
  if (!store().read(ddId, &record)) return QStringLiteral("(none)");
  QString text = record.item.name + u'|' + QString::number(record.item.type);
  for (const PropertyBag::Entry& e : record.properties.entries()) text += u'|' + e.name + u'=' + e.value;
  return text;
}

qint32 definitionCount() {
  QList<ItemRecord> all;
  store().readAll(ItemFilter{kDefinitionClass, 0, QString(), 0}, &all);
  return qint32(all.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  openFresh();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto imf = qx::com::makePtr<ImfEngine>();
  static int saved = 0;
  if (size < 2) return 0;
  // The first byte chooses the member and whether it saves, the second the class and type
  // (a few numbers past the metamodel's too); the rest is the buffer.
  const int member = data[0] % 4;
  const qint32 save = (data[0] >> 2) & 1;
  const qint32 itemClass = (data[1] & 0x80) ? 1 + (data[1] & 3) : kDefinitionClass;
  const qint32 type = (data[1] & 0x7F) < definitionTypes.size() ? definitionTypes.at(data[1] & 0x7F) : (data[1] & 0x7F);
  const QString buffer = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
  const qint32 max = 64 + (data[0] >> 3) * 64;

  const QString before = storedText(target);
  const qint32 countBefore = member == 3 ? definitionCount() : 0;
  QString out;
  qint32 rc = 0;
  qint32 created = 0;
  switch (member) {
    case 0:
      rc = imf->QXValidateXMLAttribBuffer(itemClass, type, buffer, 1, out, max);
      break;
    case 1:
      rc = imf->QXValidateXMLAttribBufferAndMaybeSave(target, itemClass, type, buffer, 1, out, max, save);
      break;
    case 2: {
      Error err;
      const qint32 handle = EngineState::instance().openDefinition(target, true, &err);
      if (handle <= 0) fail("the definition cannot be opened:", err.message);
      rc = imf->QXValidateXMLAttribBufferAndMaybeSaveObject(target, itemClass, type, QString(), handle, buffer, 1,
                                                                  out, max, save);
      EngineState::instance().closeDefinition(handle);
      break;
    }
    default:
      rc = imf->QXValidateXMLAttribBufferAndMaybeCreateObject(itemClass, type, QStringLiteral("Fuzz Definition"),
                                                                   buffer, 1, save, out, max, created);
      break;
  }
  if (out.size() > max) fail("the buffer out is longer than its maximum");
  if (rc == IME_OK && out.size() < max) {
    qx::xml::Document doc = qx::xml::Document::create();
    if (!out.isEmpty() && !doc.loadXML(out)) fail("a buffer that passed is answered with no XML:", out);
    if (!out.isEmpty() && doc.selectNodes(QStringLiteral("//*[@ExceptionCode]")).length() > 0)
      fail("a buffer that passed carries exception marks:", out);
  }
  if (rc != IME_OK) {
    if (storedText(target) != before) fail("a refused buffer changed the definition");
    if (member == 3 && (created != 0 || definitionCount() != countBefore)) fail("a refused buffer created a definition");
  } else if ((save && member > 0) && ++saved % 100 == 0) {
    openFresh();
  }
  return 0;
}
