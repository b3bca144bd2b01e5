#pragma once

#include <QString>

class QPlainTextEdit;

// A text area that only grows at its end (the SPI log, the UART traffic view), and the text exactly
// as it was appended. The area turns every line end into a block break and shows some characters
// differently, so saves read the kept text, not the area; both grow together, in amortised constant
// time per character. Only appends and clear change the area: an edit that gets past its key
// filter (a paste, a cut, a drop) is undone, so the area always shows what a save writes.
class logTextView {
 public:
  // Binds the area; until then appends only keep the text. Undo is switched off: its stack would
  // hold a second copy of everything appended.
  void attach(QPlainTextEdit* view);
  bool attached() const { return view_ != nullptr; }

  // Keeps only the newest `lines` lines in the area, and about as many in the kept text (0, the
  // default: everything).
  void setLineLimit(int lines);

  void append(const QString& text);
  void clear();
  const QString& text() const { return text_; }

  // The area's line (block, counted from 0) that holds the character at `position` of the kept
  // text; the end of the text is on the last line. For an area without a line limit.
  int lineOfPosition(qsizetype position) const;

 private:
  // Writes the kept text into the area again, keeping the scroll position.
  void restoreView();

  // Drops the oldest lines of the kept text down to the limit.
  void trimKeptText();

  QPlainTextEdit* view_ = nullptr;
  QString text_;
  int lineLimit_ = 0;
  qsizetype keptLineEnds_ = 0;  // in text_, counted while there is a limit
  bool writing_ = false;         // the change under way is ours
  bool restorePending_ = false;  // a foreign edit waits to be undone
};
