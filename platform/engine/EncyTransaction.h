#pragma once
// A change bracket on an encyclopedia connection. The outermost bracket is a write transaction
// (the dialect's BEGIN ... COMMIT); brackets opened inside it are savepoints. A bracket destroyed
// without commit() rolls back, so an early return undoes everything since it began. Nothing
// begins on a read-only connection.
#include "platform/engine/EncyConnection.h"

namespace qx::engine {

class EncyTransaction {
 public:
  explicit EncyTransaction(EncyConnection& connection);
  ~EncyTransaction();
  EncyTransaction(const EncyTransaction&) = delete;
  EncyTransaction& operator=(const EncyTransaction&) = delete;

  // Whether the bracket began; when not, err gets the reason and nothing may be changed.
  bool ok(Error* err = nullptr) const;
  // Makes the changes permanent (or part of the enclosing bracket). Fails when it did not begin.
  bool commit(Error* err = nullptr);

 private:
  void rollback();

  EncyConnection& connection_;
  Error beginError_;
  int level_ = 0;  // 1 = outermost; 0 = did not begin
  bool done_ = false;
};

}  // namespace qx::engine
