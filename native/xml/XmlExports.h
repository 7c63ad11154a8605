#pragma once
// The QXDUtilsXML_l* functions that QXDUtils exports for native callers: XML documents,
// elements and node lists behind handles, texts in UTF-8, caller buffers, and saving and
// XSLT transformation. They return 0 for success and 1 for failure (QXDUtilsXML_lTransformXML
// also 2: done by the library's own transformation).
//
// Handles are numbers from the library's handle table held in pointer-sized variables; 0 is
// "no handle". A released, unknown or wrong kind of handle makes a function fail with 1.
// Functions that hand out a handle write it into the caller's variable, whose address the
// caller passes; the release functions set that variable back to 0.
//
// Lengths (…Length, QXDUtilsXML_lGetDocumentSize) are the bytes of the UTF-8 text plus one
// for the NUL, so a buffer of that size takes the whole text. Copies into a caller buffer of
// `size` bytes hold at most size - 1 bytes, never end inside a UTF-8 sequence, and always end
// with a NUL.
//
// A "COM string" handed out here is a NUL-terminated UTF-16 text allocated with malloc; the
// caller owns it and frees it with free().
#include <cstdint>

extern "C" {

typedef uintptr_t QXXmlHandle;

#define QXDUTILSXML_API __attribute__((visibility("default")))

// Documents and loading.
QXDUTILSXML_API int32_t QXDUtilsXML_lCreateDocument(QXXmlHandle* pDoc, int32_t preserveWhiteSpace);
QXDUTILSXML_API int32_t QXDUtilsXML_lLoadXML(const uint16_t* text, QXXmlHandle* pDoc, QXXmlHandle parent);
QXDUTILSXML_API int32_t QXDUtilsXML_lLoadXMLString(const char* text, QXXmlHandle* pDoc, QXXmlHandle parent);
QXDUTILSXML_API int32_t QXDUtilsXML_lLoadXMLFile(const char* path, QXXmlHandle* pDoc);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetDocumentBSTR(QXXmlHandle doc, uint16_t** xml);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetDocumentSize(QXXmlHandle doc, int32_t* size);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetDocument(QXXmlHandle doc, char* buffer, int32_t size);
QXDUTILSXML_API int32_t QXDUtilsXML_lReleaseDocument(QXXmlHandle* pDoc);

// Elements and nodes.
QXDUTILSXML_API int32_t QXDUtilsXML_lGetElement(const char* name, QXXmlHandle doc, QXXmlHandle parent,
                                                QXXmlHandle* pElem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetNextElement(QXXmlHandle elem, QXXmlHandle* pNext);
QXDUTILSXML_API int32_t QXDUtilsXML_lCreateElement(const char* name, QXXmlHandle* pDoc, QXXmlHandle parent,
                                                   QXXmlHandle* pElem);
QXDUTILSXML_API int32_t QXDUtilsXML_lCreateNode(const char* name, const char* namespaceURI, QXXmlHandle* pDoc,
                                                QXXmlHandle parent, QXXmlHandle* pElem);
QXDUTILSXML_API int32_t QXDUtilsXML_lCopyElement(QXXmlHandle* pDoc, QXXmlHandle parent, QXXmlHandle source,
                                                 int32_t deep);
QXDUTILSXML_API int32_t QXDUtilsXML_lRemoveElement(QXXmlHandle* pElem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetElementBSTR(QXXmlHandle elem, uint16_t** xml);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetNodeWOChildrenXMLLength(int32_t* pLength, QXXmlHandle node);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetNodeWOChildrenXML(char* buffer, int32_t size, QXXmlHandle node);
QXDUTILSXML_API int32_t QXDUtilsXML_lReleaseElement(QXXmlHandle* pElem);

// Text and comments.
QXDUTILSXML_API int32_t QXDUtilsXML_lAddTextToElement(const char* text, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lAddTextNodeToElement(const char* text, QXXmlHandle doc, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetTextLength(int32_t* pLength, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetTextFromElement(char* buffer, int32_t size, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lAddComment(const char* text, QXXmlHandle doc, QXXmlHandle parent);
QXDUTILSXML_API int32_t QXDUtilsXML_lAddStandardCopyrightComment(const char* path, int32_t firstYear, QXXmlHandle doc,
                                                                 QXXmlHandle parent);

// Attributes.
QXDUTILSXML_API int32_t QXDUtilsXML_lCreateAttribute(const char* name, const char* value, QXXmlHandle doc,
                                                     QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lDestroyAttribute(const char* name, QXXmlHandle doc, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lUpdateAttribute(const char* name, const char* value, QXXmlHandle doc,
                                                     QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lAppendToAttribute(const char* name, const char* value, QXXmlHandle doc,
                                                       QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetAttributesLength(int32_t* pCount, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetAttributeiLength(int32_t index, int32_t* pLength, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetAttributei(int32_t index, char* buffer, int32_t size, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetAttributeLength(const char* name, int32_t* pLength, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetAttribute(const char* name, char* buffer, int32_t size, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetAttributeValueLength(const char* name, int32_t* pLength, QXXmlHandle elem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetAttributeValue(const char* name, char* buffer, int32_t size,
                                                       QXXmlHandle elem);

// Queries and node lists.
QXDUTILSXML_API int32_t QXDUtilsXML_lSelectSingleNode(QXXmlHandle node, const char* query, QXXmlHandle* pElem);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetNodeListViaXPath(const char* query, QXXmlHandle doc, QXXmlHandle node,
                                                         QXXmlHandle* pList);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetCountFromNodeList(QXXmlHandle list, int32_t* pCount);
QXDUTILSXML_API int32_t QXDUtilsXML_lGetNextElementFromNodeList(QXXmlHandle list, QXXmlHandle* pElem);
QXDUTILSXML_API int32_t QXDUtilsXML_lFreeNodeList(QXXmlHandle* pList);

// Saving and transformation.
QXDUTILSXML_API int32_t QXDUtilsXML_lSaveDocument(QXXmlHandle doc, const char* path);
QXDUTILSXML_API int32_t QXDUtilsXML_lTransformDocument(QXXmlHandle doc, const char* styleSheetPath,
                                                       uint16_t** result);
QXDUTILSXML_API int32_t QXDUtilsXML_lTransformAndSaveDocument(QXXmlHandle doc, const char* styleSheetPath,
                                                              const char* outputPath);
QXDUTILSXML_API int32_t QXDUtilsXML_lTransformXML(const char* sourcePath, const char* styleSheetPath,
                                                  const char* outputPath);
QXDUTILSXML_API int32_t QXDUtilsXML_lVerifyStyleSheetXML(const char* styleSheetPath, int16_t* stage);

}  // extern "C"
