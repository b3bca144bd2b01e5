#pragma once

#include <QString>
#include <QStringList>

#include "protocol/tarvoHostAdapter.h"

// One SPI transfer as typed into the transfer field: the text cut into byte tokens and checked,
// and the commands that move the bytes between chip-select assert and release.
class spiTransfer {
 public:
  using State = tarvoHostAdapter::tarvoSerialCommManagerState;

  // Bytes per "BUF0 WRITE" line of the buffered form.
  static constexpr qsizetype kBytesPerLine = 32;

  // Cuts the text at single blanks (line breaks and tabs count as blanks), or at commas when that
  // gives one token only; drops empty tokens and puts "0x" in front of a token without it. A
  // character that can be no part of a byte list, a byte above FF, or a token that is not one
  // byte's digits refuses the transfer.
  static spiTransfer fromText(const QString& text);

  // True for an empty field: nothing to send and nothing to say.
  bool isEmpty() const { return empty_; }
  // Why the transfer is refused, as shown to the user; empty when it may be sent.
  const QString& refusal() const { return refusal_; }
  // The tokens as they go into buffer lines, each holding "0x".
  const QStringList& tokens() const { return tokens_; }

  // The single-command form ("SPI0 WHR") serves adapters whose command-set version reads above 0.
  static bool usesSingleCommand(const QString& cmdVersion);

  // The commands of one transfer in queue order, for chip-select pin `pin` (0 IO0, 1 IO1).
  tarvoHostAdapter::commandList commands(int pin, bool activeLow, bool singleCommand) const;

 private:
  bool empty_ = false;
  QString refusal_;
  QStringList tokens_;
  QList<quint64> values_;
};
