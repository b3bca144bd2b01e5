#include "ui/panels/logTextView.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void logTextView::attach(QPlainTextEdit* view) {
  view_ = view;
  view_->setUndoRedoEnabled(false);
  view_->setPlainText(text_);
}

void logTextView::append(const QString& text) {
  text_ += text;
  if (view_ == nullptr || text.isEmpty()) return;
  // A cursor of its own: the area's cursor, and so what the user sees, stays where it is.
  QTextCursor end(view_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
}

void logTextView::clear() {
  text_.clear();
  if (view_ != nullptr) view_->clear();
}

int logTextView::lineOfPosition(qsizetype position) const {
  if (view_ == nullptr) return 0;
  const QTextDocument* document = view_->document();
  if (position >= text_.size()) return document->blockCount() - 1;
  // Until the text holds a CR LF, kept text and area count the same characters.
  return document->findBlock(int(position)).blockNumber();
}
