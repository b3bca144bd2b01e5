#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The text rules every reply handler shares. Replies are compared ignoring letter case; values sit
// at fixed 1-based character positions and run to the end of the batch. None of these throws.
namespace replyGrammar {

// The adapter's acknowledgement and refusal.
inline const QString kOK = QStringLiteral("-OK");
inline const QString kNG = QStringLiteral("-NG");

// The whole text equals the literal, letter case ignored ("-ok" is "-OK").
bool textIs(const QString& text, const QString& literal);

// The literal occurs anywhere in the text, letter case ignored.
bool textHolds(const QString& text, const QString& literal);

// The first occurrence of the literal lies after the first character: a text that begins with the
// literal does not hold it, wherever else it occurs.
bool textHoldsAfterStart(const QString& text, const QString& literal);

// The text from 1-based character `position` to the end; a position past the end gives "".
// Positions below 1 count as 1.
QString textFrom(const QString& text, qsizetype position);

// The decimal number the text begins with, after leading blanks, read as a real value
// (optional sign, digits, optional fraction); 0 when there is none. Never infinite, never NaN.
double readReal(const QString& text);

// A real value cut toward zero and held within the 64-bit range (NaN gives 0).
qint64 truncateToInteger(double value);

// readReal cut to an Integer. Digits beyond the 64-bit range saturate; no precision is lost
// below it.
qint64 readInteger(const QString& text);

// The hexadecimal digits the text begins with (no prefix, leading blanks skipped), saturating;
// 0 when there are none.
qint64 readHexInteger(const QString& text);

// Words between single blanks: two blanks give an empty word between them, a trailing blank an
// empty last word; an empty text gives no words at all.
QStringList splitBlanks(const QString& text);

// The text of a whole-bus scan split where its last line is unfinished: that line is held back
// and judged with the next batch, so that a line cut anywhere is read once, whole. A line is
// finished once it holds its result word ("OK" or "NG", which follow the address) or is followed
// by a line end. A line far longer than any scan line is not held: it is judged as it stands.
struct scanCut {
  QString judged;
  QString held;
};
scanCut cutUnfinishedScanLine(const QString& text);

// The answer to the bridge's escape ("+++UART0") in a batch received while the bridge is open,
// read from the text with every line ending kept. The adapter answers with a line of its own,
// "-OK" or "-NG", the first of them in the batch; it may also end the batch (its line end
// optional) right after traffic that had no line end. Anything else is the target's traffic.
// `startsLine` tells whether the text begins a line (not when it goes on from traffic that had no
// line end).
//  - confirmed: `before` and `after` are the traffic around the "-OK" line; the bridge is left.
//  - refused: `before` and `after` are the traffic around the "-NG" line; the bridge goes on.
//    For both, `lineEndDue` tells that the answer ended the text before its line end came.
//  - none: no answer; the text is traffic, but for `held`, an end that could begin the answer
//    ("-", "-O", "-N") and is read with the next batch (`heldStartsLine` as startsLine).
struct escapeAnswer {
  enum class kind { none, confirmed, refused };
  kind answer = kind::none;
  QString before;
  QString after;
  bool lineEndDue = false;
  QString held;
  bool heldStartsLine = false;
};
escapeAnswer readEscapeAnswer(const QString& received, bool startsLine = true);

// The time cell of the I2C and SPI logs: "yyyy-MM-dd HH:mm:ss.zzz", whatever the locale.
QString timeText(const QDateTime& moment = QDateTime::currentDateTime());

}  // namespace replyGrammar
