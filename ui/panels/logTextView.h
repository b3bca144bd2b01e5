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

  // Keeps only the newest part, in the area and in the kept text: at most `lines` lines and
  // `characters` characters, cut at the start of a line unless one line is longer than that (0, the
  // default: no limit). Cut only once a limit is passed by a kSlack-th, so that the cutting, which
  // makes the area lay out and draw its text again, happens once in a while, not at every append.
  static constexpr int kSlack = 16;
  void setLimits(qsizetype lines, qsizetype characters);

  void append(const QString& text);
  void clear();
  const QString& text() const { return text_; }

  // Whether the area ends a line (a block) at this character: CR, LF, a paragraph separator, or
  // the document's frame marks. A CR LF ends one line.
  static bool endsLine(QChar c);

  // The area's line (block, counted from 0) that holds the character at `position` of the kept
  // text; the end of the text is on the last line. For an area without a line limit.
  int lineOfPosition(qsizetype position) const;

 private:
  // Writes the kept text into the area again, keeping the scroll position.
  void restoreView();

  // Drops the oldest text of the kept text and the area down to the limits, once passed.
  void trim();

  QPlainTextEdit* view_ = nullptr;
  QString text_;
  qsizetype lineLimit_ = 0;
  qsizetype characterLimit_ = 0;
  qsizetype keptLineEnds_ = 0;  // in text_, counted while there is a limit
  bool writing_ = false;         // the change under way is ours
  bool restorePending_ = false;  // a foreign edit waits to be undone
};
