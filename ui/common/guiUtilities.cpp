/*
 * Parses the number fields' text into 64-bit values and prints them back in the same base. Base
 * detection and reading both key on a "0x" or "0b" found anywhere in the text: a marker at
 * position 0 reads the digits after it, and a marker elsewhere reads the decimal in front of it.
 * applyMinMaxLimits chains reading and base detection, clamps the value, widens the width a byte
 * at a time and hands the result to generatePaddedNumericString. readDataByte and
 * getI2C8BitAddress reuse the same reader, and FilterKeyDown decides per key text what a field
 * swallows.
 */
#include "ui/common/guiUtilities.h"

#include <QStringList>

#include <limits>

namespace {

using numericBases = guiUtilities::numericBases;
using keystrokeFIlters = guiUtilities::keystrokeFIlters;

constexpr quint64 kMax = std::numeric_limits<quint64>::max();

int digitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Reads digits of `radix` from `pos` until one does not fit; saturates at the largest value.
quint64 readDigits(const QString& text, qsizetype pos, int radix) {
  quint64 value = 0;
  for (; pos < text.size(); ++pos) {
    const int d = digitValue(text.at(pos));
    if (d < 0 || d >= radix) break;
    // Overflow is tested before multiplying: once value*radix+d would pass 2^64-1 the result pins
    // there, and later digits are still consumed.
    if (value > (kMax - quint64(d)) / quint64(radix)) {
      value = kMax;
    } else {
      value = value * quint64(radix) + quint64(d);
    }
  }
  return value;
}

// A decimal number at the start of the text: blanks, an optional sign, digits; a fraction ends it.
quint64 readDecimal(const QString& text) {
  qsizetype pos = 0;
  while (pos < text.size() && text.at(pos).isSpace()) ++pos;
  bool negative = false;
  if (pos < text.size() && (text.at(pos) == u'-' || text.at(pos) == u'+')) {
    negative = text.at(pos) == u'-';
    ++pos;
  }
  const quint64 value = readDigits(text, pos, 10);
  // Any negative number reads as 0, so "-12" gives 0.
  return negative ? 0 : value;
}

// With the marker at the start, the digits after it; otherwise the decimal number standing in
// front of the marker (the whole text when there is none).
quint64 readMarked(const QString& text, qsizetype marker, int radix) {
  // A marker at 0 means a leading "0x" or "0b", so "0x1F" reads 31; in "12 0x4" the marker is
  // further in, and only "12" is read.
  if (marker == 0) return readDigits(text, 2, radix);
  return readDecimal(marker > 0 ? text.left(marker) : text);
}

bool isDecimalNumber(const QString& text) {
  qsizetype pos = 0;
  // Unlike readDecimal, no leading blanks are allowed: one optional sign, ASCII digits, then an
  // optional "." and ASCII digits with nothing after, so "5." passes.
  if (pos < text.size() && (text.at(pos) == u'-' || text.at(pos) == u'+')) ++pos;
  const qsizetype firstDigit = pos;
  while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) ++pos;
  if (pos == firstDigit) return false;
  if (pos < text.size() && text.at(pos) == u'.') {
    ++pos;
    while (pos < text.size() && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') ++pos;
  }
  return pos == text.size();
}

qsizetype digitCount(quint64 value, int radix) {
  // Counts at least one digit, so 0 has one; 255 in radix 16 gives 2.
  qsizetype n = 1;
  while (value >= quint64(radix)) {
    value /= quint64(radix);
    ++n;
  }
  return n;
}

}  // namespace

QString guiUtilities::applyMinMaxLimits(const QString& text, quint32 min, quint32 max) {
  const QString trimmed = text.trimmed();
  const quint64 value = convertMixedBaseStrToInt(trimmed);
  const numericBases base = determineNumericBaseFromStr(trimmed);
  if (base == numericBases::invalid) return {};

  // Hex texts longer than four characters and binary texts longer than ten start at 16 bits, so
  // "0x1234" gets width 16.
  quint64 width = 8;
  if ((base == numericBases::hexadecimal && trimmed.size() > 4) ||
      (base == numericBases::binary && trimmed.size() > 10)) {
    width = 16;
  }

  quint64 result = value;
  // Compared as signed 64-bit numbers, so 2^63 and above count as out of range and become max.
  const qint64 signedValue = value > quint64(std::numeric_limits<qint64>::max())
                                 ? -1
                                 : qint64(value);
  // A range test with a margin of one on each side, done in signed arithmetic; with min 0 and max
  // 255, "0x1FF" (511) becomes 255 and prints as "0x00FF" at width 16.
  if (!(qint64(min) - 1 < signedValue && signedValue < qint64(max) + 1)) {
    result = value < min ? min : max;
  }

  // Never show a cut number: widen by a byte until every digit fits.
  if (base == numericBases::hexadecimal) {
    while (qsizetype(width / 4) < digitCount(result, 16)) width += 8;
  } else if (base == numericBases::binary) {
    while (qsizetype(width) < digitCount(result, 2)) width += 8;
  }
  return generatePaddedNumericString(result, base, width);
}

quint64 guiUtilities::convertMixedBaseStrToInt(const QString& text) {
  // The hex marker wins when both markers appear, and the search ignores case, so "0X" counts too.
  const qsizetype hex = text.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
  if (hex >= 0) return readMarked(text, hex, 16);
  return readMarked(text, text.indexOf(QLatin1String("0b"), 0, Qt::CaseInsensitive), 2);
}

quint64 guiUtilities::determineByteCountFromStr(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0;
  // Splits on single blanks, so "A  B" counts three fields.
  return quint64(trimmed.split(u' ').size());
}

guiUtilities::numericBases guiUtilities::determineNumericBaseFromStr(const QString& text) {
  // A marker anywhere makes the text hexadecimal or binary, even when no valid digits follow it.
  if (text.contains(QLatin1String("0x"), Qt::CaseInsensitive)) return numericBases::hexadecimal;
  if (text.contains(QLatin1String("0b"), Qt::CaseInsensitive)) return numericBases::binary;
  if (isDecimalNumber(text)) return numericBases::decimal;
  return numericBases::invalid;
}

bool guiUtilities::FilterKeyDown(const QString& key, keystrokeFIlters filter) {
  static const QStringList editingKeys = {QString(QChar(8)),  QString(QChar(127)), QString(QChar(1)),
                                          QString(QChar(4)),  QString(QChar(28)),  QString(QChar(29)),
                                          QString(QChar(9))};
  static const QStringList hexLetters = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"),
                                         QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("C"),
                                         QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("e"),
                                         QStringLiteral("E"), QStringLiteral("f"), QStringLiteral("F"),
                                         QStringLiteral("x"), QStringLiteral("X")};
  // Editing and control key texts always pass through, whatever the filter.
  if (editingKeys.contains(key)) return false;
  // "Between 0 and 9" in text order, as the key text is compared.
  const bool digit = QString::compare(key, QStringLiteral("0")) >= 0 && QString::compare(key, QStringLiteral("9")) <= 0;
  // "x" and "X" count as hex keys so that a "0x" prefix can be typed into hex fields.
  const bool hexValue = digit || hexLetters.contains(key);
  switch (filter) {
    case keystrokeFIlters::decimalDigits: return !digit;
    case keystrokeFIlters::hexValue: return !hexValue;
    // Byte lists also let a blank through to separate the bytes.
    case keystrokeFIlters::hexByteList: return !(key == QStringLiteral(" ") || hexValue);
  }
  return true;
}

QString guiUtilities::generatePaddedNumericString(quint64 value, numericBases base, quint64 bitWidth) {
  // No width can need more digits than a 64-bit value plus its padding.
  const qsizetype keep = qsizetype(qMin<quint64>(bitWidth, 256));
  switch (base) {
    case numericBases::binary:
      return QStringLiteral("0b") + (QStringLiteral("0000000000000000") + QString::number(value, 2)).right(keep);
    case numericBases::decimal:
      return QString::number(value);
    case numericBases::hexadecimal:
      // Value 255 gives "0xFF" at width 8 and "0x00FF" at width 16.
      return QStringLiteral("0x") + (QStringLiteral("0000") + QString::number(value, 16).toUpper()).right(keep / 4);
    case numericBases::invalid:
      break;
  }
  return {};
}

qint64 guiUtilities::getI2C8BitAddress(const QString& text, bool addressIs8Bit) {
  const quint64 value = convertMixedBaseStrToInt(text);
  constexpr quint64 kSignedMax = quint64(std::numeric_limits<qint64>::max());
  // An 8-bit address is only capped at the signed maximum. Any other address is doubled, so 0x50
  // becomes 160, and values too big to double cap at that maximum.
  if (addressIs8Bit) return qint64(qMin(value, kSignedMax));
  return value > kSignedMax / 2 ? std::numeric_limits<qint64>::max() : qint64(value << 1);
}

guiUtilities::dataByte guiUtilities::readDataByte(const QString& token) {
  dataByte byte;
  // A bare token such as "1F" gets "0x" put in front so it reads as hex, giving 31; values above
  // 255 keep their value and gain a refusal text.
  byte.token = token.contains(QLatin1String("0x"), Qt::CaseInsensitive) ? token : QStringLiteral("0x") + token;
  byte.value = convertMixedBaseStrToInt(byte.token);
  if (byte.value > 255) {
    byte.refusal = QStringLiteral("Out of byte range (0-FF): %1 (%2)").arg(byte.token, QString::number(byte.value));
  }
  return byte;
}
