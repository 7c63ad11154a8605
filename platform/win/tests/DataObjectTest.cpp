// Dropped data in the Windows shape: numbered formats over MIME data, private formats by name.
#include "platform/win/DataObject.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qx::win;

// The number belongs to the name ignoring case, while clipboardFormatName gives back the spelling
// first registered. An empty name gets 0, and a built-in format such as vbCFText has no registered
// name.
TEST(DataObject, PrivateFormatsHaveOneNumberPerNameInAnyCase) {
  const qint32 items = RegisterClipboardFormat("QXCFObjects");
  EXPECT_GE(items, 0xC000);
  EXPECT_LE(items, 0xFFFF);
  EXPECT_EQ(RegisterClipboardFormat("qxcfobjects"), items);
  EXPECT_NE(RegisterClipboardFormat("Another Format"), items);
  EXPECT_EQ(RegisterClipboardFormat(""), 0);
  EXPECT_EQ(clipboardFormatName(items), "QXCFObjects");
  EXPECT_EQ(clipboardFormatName(vbCFText), "");
}

TEST(DataObject, EachFormatIsOfferedAndReadAsTheDropHandlersExpect) {
  const qint32 items = RegisterClipboardFormat("QXCFObjects");
  QMimeData mime;
  // Made while the MIME data is still empty: the same object must see what is set below, so it may
  // not keep a copy from construction.
  DataObject data(&mime);
  for (qint32 format : {vbCFText, vbCFRTF, vbCFFiles, items}) EXPECT_FALSE(data.GetFormat(format)) << format;
  EXPECT_FALSE(data.GetData(items).isValid());

  // Split because a hex escape takes every hex digit after it: "\x001" would be one character. The
  // explicit 6 keeps the zero bytes (30 00 30 00 31 00); without it the array would end after the
  // first byte.
  const QByteArray bytes("0\x00" "0\x00" "1\x00", 6);
  setDataObjectData(mime, items, bytes);
  setDataObjectData(mime, vbCFText, QString("plain"));
  setDataObjectData(mime, vbCFRTF, QString("{\\rtf1 x}"));
  setDataObjectData(mime, vbCFFiles, QStringList{"/tmp/a.txt", "/tmp/b.xml"});
  for (qint32 format : {vbCFText, vbCFRTF, vbCFFiles, items}) EXPECT_TRUE(data.GetFormat(format)) << format;
  EXPECT_EQ(data.GetData(items).toByteArray(), bytes);
  EXPECT_EQ(data.GetData(vbCFText).toString(), "plain");
  EXPECT_EQ(data.GetData(vbCFRTF).toString(), "{\\rtf1 x}");
  EXPECT_EQ(data.Files(), (QStringList{"/tmp/a.txt", "/tmp/b.xml"}));
  // A file list is offered by GetFormat but read only through Files().
  EXPECT_FALSE(data.GetData(vbCFFiles).isValid());
}

TEST(DataObject, OnlyLocalFilesCountAsFilesAndOtherRichTextTypesAreRead) {
  QMimeData mime;
  mime.setUrls({QUrl("https://host.example/a.txt")});
  mime.setData("application/rtf", "{\\rtf1 y}");
  DataObject data(&mime);
  EXPECT_FALSE(data.GetFormat(vbCFFiles));
  EXPECT_FALSE(data.GetFormat(vbCFText)) << "a URL list is not text";
  EXPECT_TRUE(data.Files().isEmpty());
  EXPECT_EQ(data.GetData(vbCFRTF).toString(), "{\\rtf1 y}");
  // Without MIME data no format is offered.
  EXPECT_FALSE(DataObject(nullptr).GetFormat(vbCFText));
}
