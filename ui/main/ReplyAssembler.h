#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// Turns what arrives on the serial port into reply batches. The pending input is looked at once
// per arrival and again 20 ms later; once two looks agree it is read, and handed on after a
// further 20 ms without input, so a reply sent in one burst is handed on about 40 ms after its
// first byte. Input that arrives before the hand-off joins the held text (never replaces it);
// an empty batch is never handed on (one of line endings alone only as traffic); input that
// keeps growing is handed on after 500 ms or at 64 KiB; an incomplete UTF-8 character at the end
// waits for the next batch.
//
// Qt-free apart from its value types: the port, the two single-shot timers and the clock are
// handed in, so tests drive it with a fake clock.
class ReplyAssembler {
 public:
  static constexpr int lookMs = 20;
  static constexpr int quietMs = 20;
  static constexpr qint64 growthLimitMs = 500;
  static constexpr qint64 sizeLimit = 64 * 1024;

  class Source {
   public:
    virtual ~Source() = default;
    virtual qint64 pendingBytes() const = 0;
    virtual QByteArray readAll() = 0;
  };
  // A single-shot timer; start() restarts it. Its firing is reported back through lookTimeUp()
  // or quietTimeUp().
  class Timer {
   public:
    virtual ~Timer() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
  };

  ReplyAssembler(Source& source, Timer& lookTimer, Timer& quietTimer, std::function<qint64()> nowMs);

  // Told each time a look finds the input grown (the probe time-out restarts, the write
  // time-out is cancelled).
  std::function<void()> onGrowth;
  // Told of each batch in two forms, every line ending made CR LF in both: `reply` without the
  // first one (the form replies are read in), `traffic` with every one received (the form bridge
  // traffic is shown in; a CR LF cut between two batches counts once). A batch of line endings
  // alone has an empty `reply`.
  std::function<void(const QString& reply, const QString& traffic)> onBatch;

  void dataAvailable();  // the port's input grew
  void lookTimeUp();
  void quietTimeUp();
  // Drops everything held and stops both timers: the port was closed or bound anew.
  void reset();

  // Every line ending (CR LF, a lone CR, a lone LF) made CR LF.
  static QString withCrLf(const QString& text);
  // withCrLf, then the first CR LF removed.
  static QString normalise(const QString& text);
  // Length of the longest prefix of bytes that ends on a whole UTF-8 character.
  static qsizetype completeUtf8Length(const QByteArray& bytes);

 private:
  void look();
  void handOn();

  Source& source_;
  Timer& lookTimer_;
  Timer& quietTimer_;
  std::function<qint64()> nowMs_;
  QByteArray held_;    // read, not yet handed on
  QByteArray carry_;   // the start of a character cut off at the end of the last batch
  qint64 lastLook_ = 0;
  qint64 growthSince_ = -1;  // time of the batch's first growth, -1 while nothing is held or seen
  bool lastEndedWithCr_ = false;  // the last batch handed on ended with a CR
};
