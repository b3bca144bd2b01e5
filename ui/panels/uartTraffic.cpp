#include "ui/panels/uartTraffic.h"

namespace uartTraffic {

QString shownFromReceived(const QString& received) {
  QString shown = received;
  shown.replace(QStringLiteral(R"(\n\r)"), kLineEnd);
  shown.replace(QStringLiteral(R"(\n)"), kLineEnd);
  shown.replace(QStringLiteral(R"(\r)"), kLineEnd);
  return shown;
}

}  // namespace uartTraffic
