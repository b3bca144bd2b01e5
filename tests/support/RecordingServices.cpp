/*
 * Each override first appends its arguments to a public list the test reads, then reports the call
 * to the optional record callback, and then answers from scripted state. Two-button dialogs take
 * answers from dialogAnswers in order and then fall back to dialogAnswer; save dialogs take
 * saveAnswers in order and then return an empty name.
 */
#include "support/RecordingServices.h"

#include <QThread>
#include <cmath>

void RecordingServices::messageBox(const QString& text) {
  messages << text;
  if (record) record(QStringLiteral("messageBox"), {text});
}

bool RecordingServices::twoButtonDialog(const QString& message, const QString& explanation,
                                        const QString& actionCaption, DialogIcon icon) {
  bool answer = dialogAnswer;
  if (!dialogAnswers.empty()) {
    answer = dialogAnswers.front();
    dialogAnswers.pop_front();
  }
  dialogs.append({message, explanation, actionCaption, answer, icon});
  if (record) record(QStringLiteral("twoButtonDialog"), {message, explanation, actionCaption});
  return answer;
}

void RecordingServices::openUrl(const QUrl& url) {
  urls << url;
  if (record) record(QStringLiteral("openUrl"), {url.toString()});
}

QString RecordingServices::saveFileName(const QString& title, const QString& folder, const QString& suggestedName,
                                       const QStringList& filters) {
  saveDialogs.append({title, folder, suggestedName, filters});
  if (record) record(QStringLiteral("saveFileName"), {title, suggestedName});
  if (saveAnswers.empty()) return {};
  QString answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

void RecordingServices::sleepGui(int ms) {
  sleeps << ms;
  if (record) record(QStringLiteral("sleepGui"), {ms});
  if (onSleep) {
    onSleep(ms);
  } else if (const double real = std::round(ms * sleepScale); real > 0) {
    QThread::msleep(static_cast<unsigned long>(real));
  }
}

std::unique_ptr<Services::Progress> RecordingServices::progress(const QString& title, const QString&) {
  // The returned object keeps a reference to this RecordingServices, so it must not outlive it.
  class told : public Progress {
   public:
    explicit told(RecordingServices& services) : services_(services) {}
    // With no onProgress set, every update returns true, so the task is never cancelled.
    bool update(qint64 done, qint64 total) override { return !services_.onProgress || services_.onProgress(done, total); }
    void showNow() override { ++services_.progressShownAtOnce; }
    void advanced(qint64 done) override {
      if (services_.onAdvance) services_.onAdvance(done);
    }

   private:
    RecordingServices& services_;
  };
  progressTitles << title;
  if (record) record(QStringLiteral("progress"), {title});
  return std::make_unique<told>(*this);
}
