#pragma once
// The library's small associative container: text keys compared exactly (callers lower-case
// keys that are to match ignoring case) with owned values, kept in the order they were added.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qx::native {

template <class T>
class StringKeyedList {
 public:
  StringKeyedList() = default;
  StringKeyedList(const StringKeyedList&) = delete;
  StringKeyedList& operator=(const StringKeyedList&) = delete;
  ~StringKeyedList() { RemoveAll(); }

  // Appends a pair; the list owns the value. Returns the value.
  T* Add(const QString& key, std::unique_ptr<T> value) {
    keys_.append(key);
    values_.push_back(std::move(value));
    return values_.back().get();
  }

  T* Lookup(const QString& key) const {
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : values_[size_t(i)].get();
  }

  // Takes the pair out and hands the value over (null when the key is not there).
  std::unique_ptr<T> Take(const QString& key) {
    const qsizetype i = indexOf(key);
    if (i < 0) return nullptr;
    std::unique_ptr<T> value = std::move(values_[size_t(i)]);
    keys_.removeAt(i);
    values_.erase(values_.begin() + i);
    return value;
  }

  // Removes the pair and destroys its value; false when the key is not there.
  bool Remove(const QString& key) { return Take(key) != nullptr; }

  qsizetype Count() const { return keys_.size(); }
  const QString& KeyAt(qsizetype i) const { return keys_.at(i); }
  T* ValueAt(qsizetype i) const { return values_[size_t(i)].get(); }

  // Destroys every value, in the order they were added.
  void RemoveAll() {
    std::vector<std::unique_ptr<T>> values = std::move(values_);
    values_.clear();
    keys_.clear();
    for (auto& value : values) value.reset();
  }

 private:
  qsizetype indexOf(const QString& key) const {
    for (qsizetype i = 0; i < keys_.size(); ++i)
      if (keys_.at(i) == key) return i;
    return -1;
  }

  QStringList keys_;
  std::vector<std::unique_ptr<T>> values_;
};

}  // namespace qx::native
