#pragma once
// A translation of the test's own, installed for one test: each text in its
// table comes back in the table's words, every other text stays English. A
// QCoreApplication is made for it where the test program has none.

#include <QCoreApplication>
#include <QTranslator>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace test {

class ScopedTranslator {
public:
  // (context, source text) -> translation
  using Table = std::map<std::pair<std::string, std::string>, std::string>;

  explicit ScopedTranslator(Table table) : translator_(std::move(table)) {
    if (!QCoreApplication::instance())
      application_ = std::make_unique<QCoreApplication>(argc_, argv_);
    QCoreApplication::installTranslator(&translator_);
  }
  ~ScopedTranslator() { QCoreApplication::removeTranslator(&translator_); }
  ScopedTranslator(const ScopedTranslator&) = delete;
  ScopedTranslator& operator=(const ScopedTranslator&) = delete;

private:
  class Translator final : public QTranslator {
  public:
    explicit Translator(Table table) : table_(std::move(table)) {}
    QString translate(const char* context, const char* source, const char*, int) const override {
      const auto found = table_.find({context, source});
      return found == table_.end() ? QString() : QString::fromStdString(found->second);
    }
    bool isEmpty() const override { return false; }

  private:
    Table table_;
  };

  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
  Translator translator_;
};

}  // namespace test
