#include "ui/main/ReplyAssembler.h"

#include <utility>

namespace {

QString withoutFirstCrLf(QString text) {
  const qsizetype first = text.indexOf(QLatin1String("\r\n"));
  if (first >= 0) text.remove(first, 2);
  return text;
}

}  // namespace

ReplyAssembler::ReplyAssembler(Source& source, Timer& lookTimer, Timer& quietTimer,
                               std::function<qint64()> nowMs)
    : source_(source), lookTimer_(lookTimer), quietTimer_(quietTimer), nowMs_(std::move(nowMs)) {}

void ReplyAssembler::dataAvailable() {
  // While the look timer runs, it takes the next look; an arrival does not bring it forward.
  if (lookTimer_.isActive()) return;
  look();
}

void ReplyAssembler::lookTimeUp() { look(); }

void ReplyAssembler::look() {
  quietTimer_.stop();
  const qint64 total = held_.size() + source_.pendingBytes();
  if (total == 0) return;  // nothing arrived after all: an empty batch would retire a command
  if (total == lastLook_) {
    held_ += source_.readAll();
    quietTimer_.start(quietMs);
    return;
  }
  lastLook_ = total;
  const qint64 now = nowMs_();
  if (growthSince_ < 0) growthSince_ = now;
  if (onGrowth) onGrowth();
  // Input that never pauses (a streaming bridge) is still shown, and the port's buffer stays bounded.
  if (now - growthSince_ >= growthLimitMs || total >= sizeLimit) {
    lookTimer_.stop();
    held_ += source_.readAll();
    handOn();
    return;
  }
  lookTimer_.start(lookMs);
}

void ReplyAssembler::quietTimeUp() {
  if (held_.size() != lastLook_) {
    // The read took in more than the last look saw: one more quiet time.
    lastLook_ = held_.size();
    if (onGrowth) onGrowth();
    quietTimer_.start(quietMs);
    return;
  }
  handOn();
}

void ReplyAssembler::handOn() {
  // Nothing came after a cut-off character for the wait below: it goes on as it stands.
  const bool onlyCarry = held_.isEmpty();
  QByteArray bytes = carry_ + held_;
  held_.clear();
  carry_.clear();
  lastLook_ = 0;
  growthSince_ = -1;
  const qsizetype whole = onlyCarry ? bytes.size() : completeUtf8Length(bytes);
  carry_ = bytes.mid(whole);
  bytes.truncate(whole);
  const QString text = QString::fromUtf8(bytes);
  // Local copies: the handler may run a nested event loop that assembles the next batch.
  QString traffic = withCrLf(text);
  const QString reply = withoutFirstCrLf(traffic);
  // The CR of a CR LF cut between two batches has been handed on as a line ending already.
  if (lastEndedWithCr_ && text.startsWith(u'\n')) traffic.remove(0, 2);
  if (!text.isEmpty()) lastEndedWithCr_ = text.endsWith(u'\r');
  if (traffic.isEmpty()) {
    // A reply that is only the start of a character would otherwise be waited for for ever,
    // and the command it answers with it.
    if (!carry_.isEmpty()) quietTimer_.start(int(growthLimitMs));
    return;
  }
  if (onBatch) onBatch(reply, traffic);
}

void ReplyAssembler::reset() {
  lookTimer_.stop();
  quietTimer_.stop();
  held_.clear();
  carry_.clear();
  lastLook_ = 0;
  growthSince_ = -1;
  lastEndedWithCr_ = false;
}

QString ReplyAssembler::withCrLf(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out += QLatin1String("\r\n");
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += QLatin1String("\r\n");
    } else {
      out += c;
    }
  }
  return out;
}

QString ReplyAssembler::normalise(const QString& text) { return withoutFirstCrLf(withCrLf(text)); }

qsizetype ReplyAssembler::completeUtf8Length(const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  qsizetype continuation = 0;
  while (continuation < 3 && continuation < n &&
         (static_cast<unsigned char>(bytes[n - 1 - continuation]) & 0xC0) == 0x80) {
    ++continuation;
  }
  if (continuation == n) return n;  // no lead byte to judge: the decoder's affair
  const auto lead = static_cast<unsigned char>(bytes[n - 1 - continuation]);
  const qsizetype need = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return need > continuation + 1 ? n - 1 - continuation : n;
}
