#pragma once

#include <QString>

// The texts of the UART bridge: line endings are sent and received as backslash sequences
// ("\n" is a backslash and an "n"), which the traffic view shows as line ends.
namespace uartTraffic {

// The one line end the traffic view, and so the traffic file, uses.
inline const QString kLineEnd = QStringLiteral("\n");

// Received text as the view shows it: backslash-n backslash-r, then backslash-n, then
// backslash-r, each made a line end; everything else as delivered.
QString shownFromReceived(const QString& received);

}  // namespace uartTraffic
