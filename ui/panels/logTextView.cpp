#include "ui/panels/logTextView.h"

#include <algorithm>

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A line ends as the area ends its lines (blocks). `from` is where counting starts; `most` stops it
// early, and `end` then says where the last line end counted ends.
qsizetype countLineEnds(const QString& text, qsizetype from = 0, qsizetype most = -1, qsizetype* end = nullptr) {
  qsizetype count = 0;
  for (qsizetype i = from; i < text.size() && count != most; ++i) {
    const QChar c = text[i];
    if (logTextView::endsLine(c)) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      ++count;
      if (end) *end = i + 1;
    }
  }
  return count;
}

}  // namespace

bool logTextView::endsLine(QChar c) {
  // U+FDD0 and U+FDD1 are the document's own marks for the start and end of a frame.
  return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

void logTextView::setLimits(qsizetype lines, qsizetype characters) {
  lineLimit_ = lines;
  characterLimit_ = characters;
  keptLineEnds_ = countLineEnds(text_);
  trim();
}

void logTextView::trim() {
  const bool overLines = lineLimit_ > 0 && keptLineEnds_ > lineLimit_ + lineLimit_ / kSlack;
  const bool overCharacters = characterLimit_ > 0 && text_.size() > characterLimit_ + characterLimit_ / kSlack;
  if (!overLines && !overCharacters) return;
  // Whole lines first, as many as the line limit asks, then more until the characters fit.
  qsizetype lines = lineLimit_ > 0 ? std::max<qsizetype>(0, keptLineEnds_ - lineLimit_) : 0;
  qsizetype cut = 0;
  countLineEnds(text_, 0, lines, &cut);
  qsizetype partial = 0;  // characters cut from the line that then begins the text
  const qsizetype target = characterLimit_ > 0 ? text_.size() - characterLimit_ : 0;
  while (cut < target) {
    qsizetype next = cut;
    if (countLineEnds(text_, cut, 1, &next) == 0) {
      partial = target - cut;
      if (text_[target].isLowSurrogate()) ++partial;  // a character is not cut in two
      break;
    }
    ++lines;
    cut = next;
  }
  text_.remove(0, cut + partial);
  keptLineEnds_ -= lines;
  if (view_ == nullptr) return;
  // The area ends its lines where the kept text does: the same number of lines goes.
  // Found by number, not by stepping a cursor over the lines: each step would lay its line out.
  QTextDocument& document = *view_->document();
  const qsizetype last = document.characterCount() - 1;
  const QTextBlock firstKept = document.findBlockByNumber(int(lines));
  QTextCursor start(&document);
  start.setPosition(std::min<qsizetype>((firstKept.isValid() ? firstKept.position() : last) + partial, last),
                    QTextCursor::KeepAnchor);
  writing_ = true;
  start.removeSelectedText();
  writing_ = false;
}

void logTextView::attach(QPlainTextEdit* view) {
  view_ = view;
  view_->setUndoRedoEnabled(false);
  writing_ = true;
  view_->setPlainText(text_);
  writing_ = false;
  // Undone once the edit has finished: the document is not rewritten from inside its own change.
  QObject::connect(view_->document(), &QTextDocument::contentsChange, view_, [this](int, int removed, int added) {
    if (writing_ || (removed == 0 && added == 0) || restorePending_) return;
    restorePending_ = true;
    QMetaObject::invokeMethod(view_, [this] { restoreView(); }, Qt::QueuedConnection);
  });
}

void logTextView::append(const QString& text) {
  text_ += text;
  const bool limited = lineLimit_ > 0 || characterLimit_ > 0;
  if (limited) keptLineEnds_ += countLineEnds(text);
  if (view_ != nullptr && !text.isEmpty()) {
    // A cursor of its own: the area's cursor, and so what the user sees, stays where it is.
    QTextCursor end(view_->document());
    end.movePosition(QTextCursor::End);
    writing_ = true;
    end.insertText(text);
    writing_ = false;
  }
  if (limited) trim();
}

void logTextView::clear() {
  text_.clear();
  keptLineEnds_ = 0;
  if (view_ == nullptr) return;
  writing_ = true;
  view_->clear();
  writing_ = false;
}

void logTextView::restoreView() {
  restorePending_ = false;
  const int top = view_->verticalScrollBar()->value();
  writing_ = true;
  view_->setPlainText(text_);
  writing_ = false;
  view_->verticalScrollBar()->setValue(top);
}

int logTextView::lineOfPosition(qsizetype position) const {
  if (view_ == nullptr) return 0;
  const QTextDocument* document = view_->document();
  if (position >= text_.size()) return document->blockCount() - 1;
  // Until the text holds a CR LF, kept text and area count the same characters.
  return document->findBlock(int(position)).blockNumber();
}
