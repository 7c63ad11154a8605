#pragma once
// The links of the repository's items to lifecycle resources, and how an item is known to
// the providers.
//
// An item (diagram, symbol or definition) is known by its GUID, which the IMF engine gives:
// a symbol through its symbol field SYMFLD_GUID_FOR_ENCYCOMP (also before it is first stored),
// any stored item through the GUID system field of its definition (QXOpenDefinition,
// QXGetDefinitionSystemField). Its links live in one small stored file of the encyclopedia
// per item, "OSLCLinks\<GUID>", so that two sessions linking different items never rewrite each
// other's links; every change reads the item's file again just before writing it. The file is
// read and written through the services engine's ReadTextFile and WriteTextFile.
//
// The providers know an item by its URN, "urn:uuid:" and the GUID in lower case without braces:
// a resource naming it through dcterms:references is an incoming link.
#include <QList>
#include <QString>

namespace qx::oslc {

struct ItemLink {
  QString url;
  QString title;
  QString domain;  // "AM", "CM", "RM"
};

// A text result of the IMF engine without arguments but the text and its maximum length ("" when
// the engine is not there or fails).
QString imfText(const char* member, int max);

// The GUID of an item ("" with a reason when the engine gives none).
QString diagramGuid(qint32 diagram, QString* reason);
QString symbolGuid(qint32 diagram, qint32 symbol, QString* reason);
QString itemGuid(qint32 ddId, QString* reason);
// "urn:uuid:…" of a GUID.
QString itemUrn(const QString& guid);

// The stored file of an item's links ("" for a text that is no GUID).
QString linkFileName(const QString& guid);

// The stored file's text of an item's links, and the links such a text holds (only those to
// http and https addresses); false with a reason for a text that is no XML.
QString itemLinksXml(const QString& guid, const QList<ItemLink>& links);
bool parseItemLinks(const QString& xml, QList<ItemLink>* links, QString* reason);

// The links of an item: none when it has no file yet; false with a reason when the file cannot
// be read.
bool readItemLinks(const QString& guid, QList<ItemLink>* links, QString* reason);
// Adds links (a resource already linked is kept once) to what the file holds now.
bool addItemLinks(const QString& guid, const QList<ItemLink>& links, QString* reason);
// Removes the links to these resources from what the file holds now.
bool removeItemLinks(const QString& guid, const QStringList& urls, QString* reason);

}  // namespace qx::oslc
