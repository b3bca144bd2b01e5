#include "ui/panels/logTextView.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A line ends as the area ends its lines (blocks): at CR LF, a lone CR or LF, or a paragraph
// separator. `from` is where counting starts; `most` stops it early, and `end` then says where the
// last line end counted ends.
qsizetype countLineEnds(const QString& text, qsizetype from = 0, qsizetype most = -1, qsizetype* end = nullptr) {
  qsizetype count = 0;
  for (qsizetype i = from; i < text.size() && count != most; ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      ++count;
      if (end) *end = i + 1;
    }
  }
  return count;
}

}  // namespace

void logTextView::setLineLimit(int lines) {
  lineLimit_ = lines;
  keptLineEnds_ = lines > 0 ? countLineEnds(text_) : 0;
  if (view_) view_->setMaximumBlockCount(lines);
  if (lines > 0) trimKeptText();
}

void logTextView::trimKeptText() {
  // Trimmed in steps of a quarter of the limit, not at each append; the area holds the limit exactly.
  if (keptLineEnds_ <= lineLimit_ + lineLimit_ / 4) return;
  qsizetype end = 0;
  countLineEnds(text_, 0, keptLineEnds_ - lineLimit_, &end);
  text_.remove(0, end);
  keptLineEnds_ = lineLimit_;
}

void logTextView::attach(QPlainTextEdit* view) {
  view_ = view;
  view_->setUndoRedoEnabled(false);
  view_->setMaximumBlockCount(lineLimit_);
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
  if (lineLimit_ > 0) {
    keptLineEnds_ += countLineEnds(text);
    trimKeptText();
  }
  if (view_ == nullptr || text.isEmpty()) return;
  // A cursor of its own: the area's cursor, and so what the user sees, stays where it is.
  QTextCursor end(view_->document());
  end.movePosition(QTextCursor::End);
  writing_ = true;
  end.insertText(text);
  writing_ = false;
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
