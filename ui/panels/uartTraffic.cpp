#include "ui/panels/uartTraffic.h"

#include <array>

namespace uartTraffic {

QString shownFromReceived(const QString& received) {
  QString shown = received;
  shown.replace(QStringLiteral(R"(\n\r)"), kLineEnd);
  shown.replace(QStringLiteral(R"(\n)"), kLineEnd);
  shown.replace(QStringLiteral(R"(\r)"), kLineEnd);
  return shown;
}

QString receivedText::take(const QString& batch) {
  QString text = held_ + batch;
  held_.clear();
  // The starts of a sequence, longest first.
  static const std::array<QString, 3> starts{QStringLiteral(R"(\n\)"), QStringLiteral(R"(\n)"),
                                             QStringLiteral(R"(\)")};
  for (const QString& start : starts) {
    if (text.endsWith(start)) {
      held_ = text.right(start.size());
      text.chop(start.size());
      break;
    }
  }
  return shownFromReceived(text);
}

QString receivedText::flush() {
  const QString shown = shownFromReceived(held_);
  held_.clear();
  return shown;
}

}  // namespace uartTraffic
