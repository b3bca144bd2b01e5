#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <deque>
#include <functional>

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

// Services for tests (GUI thread), installed while the object lives. Boxes, dialogs, opened URLs
// and sleeps are recorded in order; dialogs are answered from a script; sleeps really block the
// calling thread, scaled by sleepScale, so that other threads progress meanwhile - unless onSleep
// is set, which is then called instead (to wait on a condition rather than a clock).
class RecordingServices : public Services {
 public:
  struct Dialog {
    QString message;
    QString explanation;
    QString actionCaption;
    bool answer = false;
    DialogIcon icon = DialogIcon::information;
  };

  explicit RecordingServices(double scale = 1.0) : sleepScale(scale) {}

  void messageBox(const QString& text) override;
  bool twoButtonDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                       DialogIcon icon) override;
  void openUrl(const QUrl& url) override;
  // Records the dialog and answers with the next of saveAnswers (empty: cancelled).
  QString saveFileName(const QString& title, const QString& folder, const QString& suggestedName,
                       const QStringList& filters) override;
  void sleepGui(int ms) override;
  // Records the task's title; each update is told to onProgress, whose false cancels the task;
  // each showNow() is counted; each advance is told to onAdvance, on the task's own thread (set it
  // before the task starts).
  std::unique_ptr<Progress> progress(const QString& title, const QString& label) override;

  // Scripted answers of the next dialogs, in order (true presses the action button); once they
  // are used up every dialog gets dialogAnswer.
  void answerDialogs(std::initializer_list<bool> answers) { dialogAnswers.insert(dialogAnswers.end(), answers); }

  QStringList messages;
  QList<Dialog> dialogs;
  QList<QUrl> urls;
  struct SaveDialog {
    QString title, folder, suggestedName;
    QStringList filters;
  };
  QList<SaveDialog> saveDialogs;
  std::deque<QString> saveAnswers;
  QList<int> sleeps;  // as requested, before scaling
  std::deque<bool> dialogAnswers;
  bool dialogAnswer = false;
  double sleepScale;
  std::function<void(int ms)> onSleep;
  QStringList progressTitles;
  std::function<bool(qint64 done, qint64 total)> onProgress;
  int progressShownAtOnce = 0;
  std::function<void(qint64 done)> onAdvance;
  // Also told of every call, for a log that interleaves with other fakes' calls.
  std::function<void(const QString& name, const QVariantList& args)> record;

 private:
  ScopedServices installed_{*this};
};
