// The services engine: encyclopedia properties, stored text files, chapters, information
// texts and the internal data items.
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

#include <QStringDecoder>

namespace qx::engine {

using namespace services;

namespace {

// Kinds of information text.
enum InfoKind { kInfoVersion = 1, kInfoCopyright = 3, kInfoEncyclopedia = 4, kInfoLicence = 5, kInfoUser = 6,
                kInfoDatabase = 7, kInfoProductTitle = 8, kInfoCaption = 9, kInfoBuild = 10 };

// Gives a null string both for a kind without a text here and for kinds 4, 7 and 9 while no
// encyclopedia is open, so a caller cannot tell the two apart.
QString infoText(qint32 kind) {
  Encyclopedia* e = ency();
  switch (kind) {
    case kInfoVersion:
    case kInfoBuild: return QStringLiteral(QX_ENGINE_VERSION);
    case kInfoEncyclopedia:
    case kInfoCaption: {
      if (!e) return QString();
      // The current workspace may not be found, and then the display name stands alone. With
      // display name "Sales" and workspace "Main", kind 4 gives "Sales [Main]" and kind 9 gives
      // "Sales".
      const std::optional<Workspace> ws = e->workspace(e->currentWorkspace());
      return kind == kInfoCaption || !ws ? e->displayName() : QStringLiteral("%1 [%2]").arg(e->displayName(), ws->name);
    }
    case kInfoUser: return state().auditId();
    case kInfoDatabase: return e ? e->path() : QString();
    case kInfoProductTitle: return QStringLiteral("Modelhall");
    default: return QString();  // copyright and licence texts are the shell's
  }
}

// A stored file's bytes as text: UTF-16 or UTF-8 by its byte-order mark, else UTF-8.
QString textOf(const QByteArray& data) {
  // encodingForData answers nothing when the bytes carry no mark. The decoder drops a mark it
  // finds, and replaces malformed bytes instead of failing.
  auto encoding = QStringConverter::encodingForData(data);
  QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
  return decode(data);
}

// Needs an open encyclopedia, since ency() is used unchecked. The flag is 1 only for a page that
// is found and passes its test; an unknown item type is an error, an unknown chapter is not.
qint32 chapterVisible(const ItemRecord& record, const QString& chapter, qint32& flag) {
  flag = 0;
  const MetaType* t = ency()->metamodel().type(record.item.itemClass, record.item.type);
  if (!t) return IME_UNKNOWNOBJECT;
  for (const MetaPage& page : t->pages) {
    if (page.name.compare(chapter, Qt::CaseInsensitive) != 0) continue;
    // A page with a test shows when the tested property holds one of its test strings.
    bool shown = true;
    // With the property or the strings missing there is no test and the page shows. For test
    // strings "Yes" and "1", a value of "yes" sets the flag to 1 and "no" leaves it 0.
    if (!page.testProperty.isEmpty() && !page.testStrings.isEmpty()) {
      QString value;
      // The outcome is not checked: a value left empty matches only an empty test string.
      ency()->store().propertyValue(record, page.testProperty, &value);
      shown = false;
      for (const QString& s : page.testStrings)
        if (s.compare(value, Qt::CaseInsensitive) == 0) shown = true;
    }
    flag = shown ? 1 : 0;
    return IME_OK;
  }
  return IME_OK;  // no such chapter: not shown
}

}  // namespace

qint32 ServicesEngine::impl_GetProperty(const QString& name, QString& value, qint32& rc) {
  value.clear();
  Encyclopedia* e = ency();
  Error err;
  if (!e) rc = kNoEncyclopedia;
  else {
    value = e->property(name, &err);
    // A null value means there is no such property, while an empty one that is not null is a valid
    // answer. This has to be decided before the next line turns null into empty.
    rc = err.code != ErrorCode::None ? code(err) : value.isNull() ? IME_DEFNOSUCHATTR : IME_OK;
    if (value.isNull()) value = QLatin1String("");
  }
  return rc;
}

qint32 ServicesEngine::impl_SetProperty(const QString& name, const QString& value, qint32& rc) {
  Encyclopedia* e = ency();
  Error err;
  if (!e) rc = kNoEncyclopedia;
  else if (name.trimmed().isEmpty()) rc = IME_INVALIDVALUE;
  else rc = e->setProperty(name, value, &err) ? IME_OK : code(err);
  return rc;
}

qint32 ServicesEngine::impl_ReadTextFile(const QString& name, QString& text, qint32& rc) {
  text.clear();
  Encyclopedia* e = ency();
  QByteArray data;
  Error err;
  if (!e) rc = kNoEncyclopedia;
  else if (!e->files().read(name, &data, &err)) rc = err.code == ErrorCode::NotStored ? IME_FILENOTFOUND : code(err);
  else {
    // Reached only after a successful read; on failure the caller gets the empty text set at the
    // start.
    text = textOf(data);
    rc = IME_OK;
  }
  return rc;
}

qint32 ServicesEngine::impl_WriteTextFile(const QString& name, const QString& data, qint32& rc) {
  Encyclopedia* e = ency();
  Error err;
  // toUtf8 writes no byte-order mark, which suits textOf, as it takes unmarked bytes for UTF-8.
  if (!e) rc = kNoEncyclopedia;
  else if (!e->files().write(name, data.toUtf8(), &err)) rc = err.code == ErrorCode::BadName ? IME_BADPARAMETER : code(err);
  else rc = IME_OK;
  return rc;
}

qint32 ServicesEngine::impl_IsChapterVisible(qint32 ddId, const QString& chapter, qint32& flag) {
  flag = 0;
  if (!ency()) return kNoEncyclopedia;
  ItemRecord record;
  Error err;
  if (!ency()->store().read(ddId, &record, &err)) return code(err);
  return chapterVisible(record, chapter, flag);
}

qint32 ServicesEngine::impl_IsObjChapterVisible(qint32 editObj, const QString& chapter, qint32& flag) {
  flag = 0;
  // Tests the record held by the open definition, not the stored one, so property changes not yet
  // saved count here, unlike in impl_IsChapterVisible.
  const OpenDefinition* d = definitionOf(editObj);
  if (!d) return IME_DEFBADHANDLE;
  return chapterVisible(d->record, chapter, flag);
}

qint32 ServicesEngine::impl_GetInfoText(QString& text, qint32 kind, qint32 max) {
  // An unknown kind is no error: the text is empty and the result still 0.
  setText(text, infoText(kind), max);
  return 0;
}

qint32 ServicesEngine::impl_GetEngineString(qint32 kind, QString& text, qint32 max) { return impl_GetInfoText(text, kind, max); }

qint32 ServicesEngine::impl_GetItem7779(qint32& value) {
  value = servicesState().item7779;
  return 0;
}

qint32 ServicesEngine::impl_SetItem7779(qint32 value) {
  // Kept as given, without a range check, in the state that impl_GetItem7779 reads.
  servicesState().item7779 = value;
  return 0;
}

qint32 ServicesEngine::impl_GetItem7780(qint32& value) {
  value = servicesState().item7780;
  return 0;
}

qint32 ServicesEngine::impl_SetItem7780(qint32 value) {
  servicesState().item7780 = value;
  return 0;
}

}  // namespace qx::engine
