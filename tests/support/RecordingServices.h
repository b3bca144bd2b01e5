#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <mutex>

#include "platform/Services.h"

// Installs services for the lifetime of a scope and then puts back whatever was installed before.
class ScopedServices {
 public:
  explicit ScopedServices(Services& services) : previous_(Services::setInstance(&services)) {}
  ~ScopedServices() { Services::setInstance(previous_); }
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  Services* previous_;
};

// Services for tests, installed while the object lives. It records every box, dialog, opened URL
// and sleep in order; dialogs are answered from a script (cancel when the script is empty); sleeps
// really block the calling thread (scaled by sleepScale) so other threads progress meanwhile.
class RecordingServices : public Services {
 public:
  enum class Kind { Message, Dialog, Url, Sleep };
  struct Event {
    Kind kind;
    QString text;         // message, dialog message or URL
    QString explanation;  // dialog
    QString caption;      // dialog action caption
    int ms = 0;           // sleep
    bool answer = false;  // dialog
  };

  explicit RecordingServices(double sleepScale = 1.0) : sleepScale_(sleepScale) {}

  void messageBox(const QString& text) override;
  bool twoButtonDialog(const QString& message, const QString& explanation, const QString& actionCaption) override;
  void openUrl(const QUrl& url) override;
  void sleepGui(int ms) override;

  // Answers of the next dialogs, in order: true presses the action button.
  void answerDialogs(std::initializer_list<bool> answers);
  void setSleepScale(double scale);

  QList<Event> events() const;
  QStringList messages() const;
  QList<Event> dialogs() const;
  QList<QUrl> urls() const;
  QList<int> sleeps() const;  // as requested, before scaling
  void clear();

 private:
  QList<Event> ofKind(Kind kind) const;
  void record(Event event);

  mutable std::mutex mutex_;
  QList<Event> events_;
  std::deque<bool> answers_;
  double sleepScale_;
  ScopedServices installed_{*this};
};
