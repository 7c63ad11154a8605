#pragma once
// Helpers shared by the XML layer's tests: files in the test's tree, documents loaded from text,
// and the layer's error a call raises.
#include "platform/xml/Document.h"
#include "platform/xml/Error.h"

#include "testsupport/TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

namespace qx::xml::test {

// A file name in the test's temporary tree.
inline QString path(const QString& name) { return qx::test::testRoot() + u'/' + name; }

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& p) {
  QFile f(p);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A document loaded from the text; a text that does not load fails the test.
inline Document loaded(const QString& text) {
  Document d = Document::create();
  EXPECT_TRUE(d.loadXML(text)) << d.parseError().reason.toStdString();
  return d;
}

// The code of the layer's error that `f` raises, 0 when none.
inline Error::Code errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.code();
  }
  return Error::Code(0);
}

}  // namespace qx::xml::test
