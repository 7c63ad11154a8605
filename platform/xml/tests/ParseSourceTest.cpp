// The parser's source hands libxml2 the same bytes a whole copy would hold (a string's
// QString::toUtf8, a file's content), in whatever chunks the parser asks for, and notes the
// head, the size and "xmlns" of those bytes.
#include "platform/xml/detail/Parser.h"

#include "platform/xml/tests/XmlTestSupport.h"

#include <QFile>
#include <QString>

#include <vector>

#include <gtest/gtest.h>

using namespace qx::xml;
using namespace qx::xml::detail;

namespace {

QByteArray readAllChunks(ParseSource& source, int chunk) {
  QByteArray out;
  std::vector<char> buffer(size_t(chunk) + 1);
  for (;;) {
    const int n = ParseSource::read(&source, buffer.data(), chunk);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, chunk);
    if (n <= 0) return out;
    out.append(buffer.data(), n);
  }
}

void expectNotedAsWhole(ParseSource& source, const QByteArray& whole) {
  EXPECT_EQ(source.head(), whole.left(4096));
  EXPECT_EQ(source.size(), whole.size());
  EXPECT_EQ(source.mentionsXmlns(), whole.contains("xmlns"));
  EXPECT_EQ(source.whole(), whole);
}

// Texts with surrogate pairs and lone surrogates where the pieces end (a chunk of 4000 bytes
// takes 1332 characters), long ASCII runs and "xmlns" across chunk boundaries.
std::vector<QString> texts() {
  const QChar high(0xD83D), low(0xDE00);
  std::vector<QString> list = {QString(), QStringLiteral("<a/>"), QStringLiteral("<a xmlns='urn:a'>\u00e9\u4e2d</a>")};
  for (int at : {1, 2, 3, 1330, 1331, 1332, 1333, 2664, 5000}) {
    QString pair = QString(at, u'x') + high + low + QStringLiteral("tail");
    list.push_back(pair);
    list.push_back(QString(at, u'y') + high + QStringLiteral("lone high"));
    list.push_back(QString(at, u'y') + low + QStringLiteral("lone low"));
    list.push_back(QString(at, u'z') + high);  // a lone high surrogate at the very end
    list.push_back(QString(at, u'\u00e9') + QStringLiteral("xmlns") + QString(at, u'q'));
  }
  QString mixed;
  for (int i = 0; i < 20000; ++i) {
    mixed += QChar(u'a' + i % 26);
    if (i % 7 == 0) mixed += QChar(0x4e2d);
    if (i % 13 == 0) mixed += QString(high) + low;
    if (i % 4999 == 0) mixed += high;  // a few lone ones among the pairs
  }
  list.push_back(mixed);
  return list;
}

}  // namespace

TEST(XmlParseSource, StringsAreHandedOutAsTheirUtf8InAnyChunks) {
  for (const QString& text : texts())
    for (int chunk : {1, 2, 3, 4, 5, 6, 11, 12, 100, 4000, 65536}) {
      SCOPED_TRACE(testing::Message() << "length " << text.size() << ", chunks of " << chunk);
      const QByteArray expected = text.toUtf8();
      ParseSource source{QStringView(text)};
      EXPECT_EQ(readAllChunks(source, chunk), expected);
      expectNotedAsWhole(source, expected);
    }
}

TEST(XmlParseSource, BytesAndFilesAreHandedOutAsTheyAre) {
  for (const QString& text : texts()) {
    const QByteArray bytes = text.toUtf8();
    for (int chunk : {4, 4000}) {
      ParseSource fromBytes(bytes);
      EXPECT_EQ(readAllChunks(fromBytes, chunk), bytes);
      expectNotedAsWhole(fromBytes, bytes);
    }
    QFile f(test::path(QStringLiteral("source.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    ParseSource fromFile(&f);
    EXPECT_EQ(readAllChunks(fromFile, 4000), bytes);
    expectNotedAsWhole(fromFile, bytes);
    EXPECT_FALSE(fromFile.readFailed());
  }
}

TEST(XmlParseSource, WhatTheParseLeftUnreadIsStillCounted) {
  // A parse that stops early (an error) leaves bytes unread; size, head and "xmlns" count them.
  const QString text = QString(6000, u'a') + QStringLiteral("<b xmlns='urn:b'/>") + QString(6000, u'c');
  ParseSource source{QStringView(text)};
  char buffer[4000];
  ASSERT_GT(ParseSource::read(&source, buffer, 100), 0);
  expectNotedAsWhole(source, text.toUtf8());
}
