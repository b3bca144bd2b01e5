#include "ui/panels/spiLogExport.h"

#include <QRegularExpression>
#include <QStringList>

#include "protocol/replyGrammar.h"

using replyGrammar::textFrom;
using replyGrammar::textHolds;
using replyGrammar::textIs;

namespace spiLogExport {

QString fileText(const QString& log) {
  const QString eol = QStringLiteral("\n");
  const QString unknown = QStringLiteral("unknown");
  QString text = log;
  text.replace(QRegularExpression(QStringLiteral("\r\n|\r")), eol);
  QStringList lines = text.split(eol);
  // A final line end closes the last line; it does not open an empty one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

  QString out = kHeader + eol;
  QString time = unknown, cs = unknown, tx = unknown, rx = unknown;
  for (const QString& line : lines) {
    // Each value keeps the blank after its label's colon (but the time's).
    if (textHolds(line, QStringLiteral("Time:"))) {
      time = textFrom(line, 7);
    } else if (textHolds(line, QStringLiteral("CS:"))) {
      cs = textFrom(line, 4);
    } else if (textHolds(line, QStringLiteral("TX (MOSI): "))) {
      tx = textFrom(line, 11);
    } else if (textHolds(line, QStringLiteral("RX (MISO):"))) {
      rx = textFrom(line, 11);
    } else if (line.isEmpty() && !textIs(time, unknown)) {
      out += time + QStringLiteral(", ") + cs + QStringLiteral(", ") + tx + QStringLiteral(", ") + rx + eol;
      time = cs = tx = rx = unknown;
    }
  }
  return out;
}

}  // namespace spiLogExport
