#pragma once
// A fresh copy of the shipped sample encyclopedia in the test's folder (readable and writable by
// the user only), opened in the engine as ALICE, so that a test may change it freely.
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "testsupport/TestEnvironment.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace qx::test {

// Use as ASSERT_TRUE(openSampleCopy("Sample.qxe")); the copy's path goes to *path when given.
[[nodiscard]] inline ::testing::AssertionResult openSampleCopy(const QString& fileName, QString* path = nullptr) {
  const QString copy = testRoot() + u'/' + fileName;
  QFile::remove(copy);
  if (!QFile::copy(qx::engine::sampleEncyclopediaPath(), copy))
    return ::testing::AssertionFailure() << "cannot copy the sample encyclopedia to " << copy.toStdString();
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  if (path) *path = copy;
  qx::engine::OpenOptions options;
  options.auditId = "ALICE";
  qx::engine::Error err;
  if (!qx::engine::EngineState::instance().openEncyclopedia(copy, options, &err))
    return ::testing::AssertionFailure() << "cannot open " << copy.toStdString() << ": " << err.message.toStdString();
  return ::testing::AssertionSuccess();
}

}  // namespace qx::test
