#include "support/RecordingServices.h"

#include <QThread>
#include <algorithm>
#include <cmath>

void RecordingServices::record(Event event) {
  std::lock_guard lock(mutex_);
  events_.append(std::move(event));
}

void RecordingServices::messageBox(const QString& text) { record({Kind::Message, text, {}, {}, 0, false}); }

bool RecordingServices::twoButtonDialog(const QString& message, const QString& explanation,
                                        const QString& actionCaption) {
  std::lock_guard lock(mutex_);
  bool answer = false;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  events_.append({Kind::Dialog, message, explanation, actionCaption, 0, answer});
  return answer;
}

void RecordingServices::openUrl(const QUrl& url) { record({Kind::Url, url.toString(), {}, {}, 0, false}); }

void RecordingServices::sleepGui(int ms) {
  double scale = 0;
  {
    std::lock_guard lock(mutex_);
    events_.append({Kind::Sleep, {}, {}, {}, ms, false});
    scale = sleepScale_;
  }
  const double real = std::max(0.0, std::round(ms * scale));
  if (real > 0) QThread::msleep(static_cast<unsigned long>(real));
}

void RecordingServices::answerDialogs(std::initializer_list<bool> answers) {
  std::lock_guard lock(mutex_);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void RecordingServices::setSleepScale(double scale) {
  std::lock_guard lock(mutex_);
  sleepScale_ = scale;
}

QList<RecordingServices::Event> RecordingServices::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

QList<RecordingServices::Event> RecordingServices::ofKind(Kind kind) const {
  QList<Event> list;
  for (const Event& event : events())
    if (event.kind == kind) list.append(event);
  return list;
}

QStringList RecordingServices::messages() const {
  QStringList list;
  for (const Event& event : ofKind(Kind::Message)) list.append(event.text);
  return list;
}

QList<RecordingServices::Event> RecordingServices::dialogs() const { return ofKind(Kind::Dialog); }

QList<QUrl> RecordingServices::urls() const {
  QList<QUrl> list;
  for (const Event& event : ofKind(Kind::Url)) list.append(QUrl(event.text));
  return list;
}

QList<int> RecordingServices::sleeps() const {
  QList<int> list;
  for (const Event& event : ofKind(Kind::Sleep)) list.append(event.ms);
  return list;
}

void RecordingServices::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  answers_.clear();
}
