#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

// Number entry shared by the tabs' fields: key filtering, base detection ("0x" hexadecimal, "0b"
// binary, else decimal), reading, clamping into a range and printing again in the typed base.
// Pure functions; reading saturates instead of overflowing.
class guiUtilities {
 public:
  enum class numericBases { binary = 0, decimal = 1, hexadecimal = 2, invalid = 3 };
  enum class keystrokeFIlters { decimalDigits = 0, hexValue = 1, hexByteList = 2 };

  // The trimmed text clamped into [min, max] and printed in its own base; "" for a non-number.
  // A clamped bound is printed wide enough to hold all its digits.
  static QString applyMinMaxLimits(const QString& text, quint32 min, quint32 max);
  // Value of a "0x", "0b" or decimal text; 0 when no number starts the text; negative gives 0,
  // too large gives the largest value.
  static quint64 convertMixedBaseStrToInt(const QString& text);
  // Number of single-blank separated fields of the trimmed text (empty fields count); 0 for "".
  static quint64 determineByteCountFromStr(const QString& text);
  static numericBases determineNumericBaseFromStr(const QString& text);
  // True when the key (see platformKeyText) is to be swallowed.
  static bool FilterKeyDown(const QString& key, keystrokeFIlters filter);
  // The value in the base, zero-padded to bitWidth binary or bitWidth/4 hexadecimal digits; wider
  // values keep only their low digits.
  static QString generatePaddedNumericString(quint64 value, numericBases base, quint64 bitWidth);
  // Value of a "0x", "0b" or decimal address, shifted left by one unless it already is an 8-bit
  // address.
  static qint64 getI2C8BitAddress(const QString& text, bool addressIs8Bit);

  // A data byte typed as hexadecimal with or without "0x": the token as read ("0x" added when
  // missing), its value, and above 255 the message that refuses it (empty otherwise).
  struct dataByte {
    QString token;
    quint64 value = 0;
    QString refusal;
  };
  static dataByte readDataByte(const QString& token);
};
