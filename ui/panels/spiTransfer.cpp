#include "ui/panels/spiTransfer.h"

#include <QRegularExpression>

#include "protocol/replyGrammar.h"
#include "ui/common/guiUtilities.h"
#include "ui/main/MainWindow.h"

namespace {

bool isLineBreakOrTab(QChar c) {
  return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

// What typing lets into the field (hexadecimal digits, "x", the blank) and the comma of the
// comma-separated form.
bool belongsToByteList(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == 'x' ||
         u == 'X' || u == ' ' || u == ',';
}

// Hexadecimal digits, with or without "0x" in front; a trailing comma (the blank-separated form's
// "1f, 20") is tolerated. Anything else would read as a byte while digits of it are never sent.
bool isOneByteToken(const QString& token) {
  static const QRegularExpression form(QStringLiteral("^(0x)?[0-9a-f]+,?$"), QRegularExpression::CaseInsensitiveOption);
  return form.match(token).hasMatch();
}

QString shown(QChar c) {
  if (c.isPrint()) return QStringLiteral("\"%1\"").arg(c);
  return QStringLiteral("U+") + QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

spiTransfer spiTransfer::fromText(const QString& text) {
  spiTransfer transfer;
  if (text.isEmpty()) {
    transfer.empty_ = true;
    return transfer;
  }
  // Pasted text is checked here: a line break inside a token would end the command line early and
  // start another one on the adapter.
  QString plain = text;
  for (QChar& c : plain) {
    if (isLineBreakOrTab(c)) c = u' ';
  }
  for (const QChar c : plain) {
    if (!belongsToByteList(c)) {
      transfer.refusal_ =
          QStringLiteral("Only hexadecimal bytes separated by blanks or commas can be transferred: %1 is not allowed.")
              .arg(shown(c));
      return transfer;
    }
  }

  QStringList tokens = plain.split(u' ');
  if (tokens.size() == 1) tokens = plain.split(u',');
  for (const QString& token : tokens) {
    if (token.isEmpty()) continue;
    const guiUtilities::dataByte byte = guiUtilities::readDataByte(token);
    const QString refusal =
        !byte.refusal.isEmpty() ? byte.refusal
        : isOneByteToken(token) ? QString()
                                : QStringLiteral("Not a hexadecimal byte: ") + token;
    if (!refusal.isEmpty()) {
      transfer.refusal_ = refusal;
      transfer.tokens_.clear();
      transfer.values_.clear();
      return transfer;
    }
    transfer.tokens_ << byte.token;
    transfer.values_ << byte.value;
  }
  return transfer;
}

bool spiTransfer::usesSingleCommand(const QString& cmdVersion) {
  return replyGrammar::readReal(cmdVersion) > 0;
}

tarvoHostAdapter::commandList spiTransfer::commands(int pin, bool activeLow, bool singleCommand) const {
  using command = tarvoHostAdapter::commandList::value_type;
  const QString io = QStringLiteral("IO") + QString::number(pin) + QStringLiteral(" VALUE ");
  const command low{io + QStringLiteral("LOW"), tarvoHostAdapter::chipSelectLow};
  const command high{io + QStringLiteral("HIGH"), tarvoHostAdapter::chipSelectHigh};
  const QString count = QString::number(tokens_.size());

  tarvoHostAdapter::commandList out{{QStringLiteral("SPI0 BEGIN"), tarvoHostAdapter::spiBegin}, activeLow ? low : high};
  if (singleCommand) {
    QString hex;
    for (const quint64 value : values_) hex += MainWindow::Hex8(qint64(value));
    out << command{QStringLiteral("SPI0 WHR 0 ") + count + u' ' + hex, tarvoHostAdapter::spiWriteRead};
  } else {
    out << command{QStringLiteral("BUF0 CLEAR"), tarvoHostAdapter::bufferClear};
    // Full lines, then the tail line, which goes out even when it carries no byte.
    for (qsizetype offset = 0;; offset += kBytesPerLine) {
      QString line = QStringLiteral("BUF0 WRITE ") + QString::number(offset);
      const qsizetype end = qMin(offset + kBytesPerLine, tokens_.size());
      for (qsizetype i = offset; i < end; ++i) line += u' ' + tokens_.at(i);
      out << command{line, tarvoHostAdapter::bufferWrite};
      if (end - offset < kBytesPerLine) break;
    }
    out << command{QStringLiteral("SPI0 TXRX BUF0 ") + count, tarvoHostAdapter::spiTransferBuffer};
  }
  out << (activeLow ? high : low) << command{QStringLiteral("SPI0 END"), tarvoHostAdapter::spiEnd};
  if (!singleCommand) out << command{QStringLiteral("BUF0 READ ") + count, tarvoHostAdapter::bufferRead};
  return out;
}
