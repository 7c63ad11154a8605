#pragma once
// What the consumer asks of the user, behind one seam: a name and password for a provider, the
// provider configuration form and the pick of resources (change requests, a configuration). In
// a program that shows windows (a message-box presenter is installed) Qt windows answer;
// otherwise (tests, quiet runs) the quiet answers cancel, unless a test installs its own.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qx::oslc {

struct CredentialRequest {
  QString site;      // scheme://host:port
  QString realm;
  QString user;      // out
  QString password;  // out
};

// What the configuration form works on.
class ProviderForm {
 public:
  virtual ~ProviderForm() = default;
  virtual QStringList catalogs() const = 0;
  // Each answers "" on success, else the reason.
  virtual QString addCatalog(const QString& url) = 0;
  virtual QString removeCatalog(const QString& url) = 0;
  virtual QString testCatalog(const QString& url) = 0;
};

// A choice among resources: their titles as the provider gives them (shown as plain text).
struct PickRequest {
  QString caption;
  QStringList titles;
  bool multiple = false;
  QList<int> selected;  // in: chosen before; out: the indexes chosen, in list order
  QString note;         // shown above the list ("" for none)
};

// The indication that the consumer waits for providers; it goes when the object goes.
class WaitingIndication {
 public:
  virtual ~WaitingIndication() = default;
  virtual void setText(const QString& text) = 0;
};

class OslcDialogs {
 public:
  virtual ~OslcDialogs() = default;
  // Shows that the consumer waits (text: for what); cancel ends the wait. Null for none (by
  // default).
  virtual std::unique_ptr<WaitingIndication> showWaiting(const QString&, std::function<void()>) { return nullptr; }
  virtual bool askCredentials(CredentialRequest& request) = 0;
  virtual void configureProviders(ProviderForm& form) = 0;
  // False when the user cancels; true with request.selected (possibly empty) otherwise.
  // (By default the user cancels.)
  virtual bool pick(PickRequest&) { return false; }
};

class QuietOslcDialogs : public OslcDialogs {
 public:
  bool askCredentials(CredentialRequest&) override { return false; }
  void configureProviders(ProviderForm&) override {}
};

// The dialogs in use; installDialogs(nullptr) goes back to the default choice.
OslcDialogs& dialogs();
void installDialogs(std::unique_ptr<OslcDialogs> dialogs);

}  // namespace qx::oslc
