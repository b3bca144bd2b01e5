#include "protocol/replyGrammar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace replyGrammar {

namespace {

constexpr qint64 kMaxInteger = std::numeric_limits<qint64>::max();
constexpr qint64 kMinInteger = std::numeric_limits<qint64>::min();

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int hexDigit(QChar c) {
  if (isDigit(c)) return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

qsizetype skipBlanks(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && isBlank(text.at(i))) ++i;
  return i;
}

// The longest leading number of the text from `start`: sign, digits, fraction.
struct NumberSpan {
  qsizetype begin = 0;
  qsizetype end = 0;         // one past the last character of the number
  bool negative = false;
  qsizetype digitsBegin = 0;  // first integer digit
  qsizetype digitsEnd = 0;    // one past the last integer digit
  qsizetype fractionEnd = 0;  // one past the last fraction digit (== digitsEnd + 1 when "5.")
  bool hasDigits = false;     // at least one digit in the integer part or the fraction
};

NumberSpan scanNumber(const QString& text, qsizetype start) {
  NumberSpan n;
  qsizetype i = start;
  n.begin = i;
  if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
    n.negative = text.at(i) == u'-';
    ++i;
  }
  n.digitsBegin = i;
  while (i < text.size() && isDigit(text.at(i))) ++i;
  n.digitsEnd = i;
  n.fractionEnd = i;
  n.hasDigits = n.digitsEnd > n.digitsBegin;
  if (i < text.size() && text.at(i) == u'.') {
    qsizetype j = i + 1;
    while (j < text.size() && isDigit(text.at(j))) ++j;
    if (n.hasDigits || j > i + 1) {
      n.hasDigits = n.hasDigits || j > i + 1;
      n.fractionEnd = j;
      i = j;
    }
  }
  if (!n.hasDigits) {
    n.end = start;
    return n;
  }
  n.end = i;
  return n;
}

// The integer digits alone, exactly, saturating at the 64-bit bounds.
qint64 integerPart(const QString& text, const NumberSpan& n) {
  // Accumulate toward the sign so that the minimum value is reachable.
  qint64 value = 0;
  for (qsizetype i = n.digitsBegin; i < n.digitsEnd; ++i) {
    const int d = text.at(i).unicode() - u'0';
    if (n.negative) {
      if (value < (kMinInteger + d) / 10) return kMinInteger;
      value = value * 10 - d;
    } else {
      if (value > (kMaxInteger - d) / 10) return kMaxInteger;
      value = value * 10 + d;
    }
  }
  return value;
}

// Decimal magnitude of the first significant digit, to tell overflow from underflow.
qint64 leadingMagnitude(const QString& text, const NumberSpan& n) {
  for (qsizetype i = n.digitsBegin; i < n.digitsEnd; ++i)
    if (text.at(i) != u'0') return n.digitsEnd - i - 1;
  for (qsizetype i = n.digitsEnd + 1; i < n.fractionEnd; ++i)
    if (text.at(i) != u'0') return -(i - n.digitsEnd);
  return std::numeric_limits<qint64>::min() / 2;  // all zeros
}

double realValue(const QString& text, const NumberSpan& n) {
  const std::string ascii = text.mid(n.begin, n.end - n.begin).toStdString();
  const char* first = ascii.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, ascii.data() + ascii.size(), value,
                                         std::chars_format::fixed);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    if (leadingMagnitude(text, n) > 0)
      value = n.negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    else
      value = n.negative ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  if (!std::isfinite(value)) value = 0.0;
  return value;
}

}  // namespace

bool textIs(const QString& text, const QString& literal) {
  return text.compare(literal, Qt::CaseInsensitive) == 0;
}

bool textHolds(const QString& text, const QString& literal) {
  return text.contains(literal, Qt::CaseInsensitive);
}

bool textHoldsAfterStart(const QString& text, const QString& literal) {
  return text.indexOf(literal, 0, Qt::CaseInsensitive) > 0;
}

QString textFrom(const QString& text, qsizetype position) {
  const qsizetype start = position < 1 ? 0 : position - 1;
  if (start >= text.size()) return QString();
  return text.mid(start);
}

double readReal(const QString& text) {
  const NumberSpan n = scanNumber(text, skipBlanks(text));
  if (n.end == n.begin) return 0.0;
  return realValue(text, n);
}

qint64 truncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return kMaxInteger;
  if (value <= -kLimit) return kMinInteger;
  return static_cast<qint64>(std::trunc(value));
}

qint64 readInteger(const QString& text) {
  const NumberSpan n = scanNumber(text, skipBlanks(text));
  if (n.end == n.begin) return 0;
  return integerPart(text, n);
}

qint64 readHexInteger(const QString& text) {
  qint64 value = 0;
  for (qsizetype i = skipBlanks(text); i < text.size(); ++i) {
    const int d = hexDigit(text.at(i));
    if (d < 0) break;
    if (value > (kMaxInteger - d) / 16) return kMaxInteger;
    value = value * 16 + d;
  }
  return value;
}

QStringList splitBlanks(const QString& text) {
  if (text.isEmpty()) return {};
  return text.split(u' ', Qt::KeepEmptyParts);
}

scanCut cutUnfinishedScanLine(const QString& text) {
  static const QString marker = QStringLiteral("-I2C0");
  // Far longer than any scan line: a line that never ends must not be held without bound.
  constexpr qsizetype kLongestHeldLine = 1024;
  if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) return {text, QString()};
  // Cut inside the marker that begins a new line.
  for (qsizetype n = marker.size() - 1; n >= 1; --n) {
    if (text.endsWith(marker.left(n), Qt::CaseInsensitive)) return {text.chopped(n), text.right(n)};
  }
  const qsizetype last = text.lastIndexOf(marker, -1, Qt::CaseInsensitive);
  if (last < 0) return {text, QString()};
  const QString line = text.mid(last + marker.size());
  if (textHoldsAfterStart(line, QStringLiteral("OK")) || textHoldsAfterStart(line, QStringLiteral("NG")) ||
      text.size() - last > kLongestHeldLine) {
    return {text, QString()};
  }
  return {text.left(last), text.mid(last)};
}

escapeAnswer readEscapeAnswer(const QString& received, bool startsLine) {
  static const QString crLf = QStringLiteral("\r\n");
  const QStringView text(received);
  const auto beginsLine = [&](qsizetype at) { return at == 0 ? startsLine : text.left(at).endsWith(crLf); };
  // An answer word counts as a line of its own, or at the very end of the batch right after
  // traffic that had no line end (a target that sends none leaves the answer glued to it).
  const auto answersAt = [&](qsizetype at) {
    const qsizetype end = at + kOK.size();
    const qsizetype tail = text.size() - end;
    const bool endsLine = tail == 0 || text.mid(end).startsWith(crLf);
    return endsLine && (beginsLine(at) || tail == 0 || tail == crLf.size());
  };
  for (qsizetype at = text.indexOf(u'-'); at >= 0; at = text.indexOf(u'-', at + 1)) {
    const QStringView word = text.mid(at, kOK.size());
    const bool confirms = word.compare(kOK, Qt::CaseInsensitive) == 0;
    if ((!confirms && word.compare(kNG, Qt::CaseInsensitive) != 0) || !answersAt(at)) continue;
    const qsizetype end = at + kOK.size();
    escapeAnswer escape;
    escape.answer = confirms ? escapeAnswer::kind::confirmed : escapeAnswer::kind::refused;
    escape.before = received.left(at);
    escape.after = received.mid(std::min(received.size(), end + crLf.size()));
    escape.lineEndDue = end == text.size();
    return escape;
  }
  escapeAnswer escape;
  escape.before = received;
  // The answer may have been cut by the end of the batch.
  for (const qsizetype n : {2, 1}) {
    const QStringView end = text.right(n);
    if (text.size() < n || !(kOK.startsWith(end, Qt::CaseInsensitive) || kNG.startsWith(end, Qt::CaseInsensitive))) {
      continue;
    }
    escape.before.chop(n);
    escape.held = received.right(n);
    escape.heldStartsLine = beginsLine(text.size() - n);
    break;
  }
  return escape;
}

QString timeText(const QDateTime& moment) {
  // Fixed and free of commas: the logs are saved as comma-separated rows.
  return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

}  // namespace replyGrammar
