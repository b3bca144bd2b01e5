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

// Received text arrives in batches cut wherever the reads fell, so a sequence can be cut in two.
// The end of a batch that may begin a sequence is held back and shown with the next batch, so
// the view shows what one batch of the whole text would show.
class receivedText {
 public:
  // What the view shows of the batch now.
  QString take(const QString& batch);
  // What is still held, as shown when nothing completes it; held no more afterwards.
  QString flush();
  bool holding() const { return !held_.isEmpty(); }
  void clear() { held_.clear(); }

 private:
  QString held_;
};

}  // namespace uartTraffic
