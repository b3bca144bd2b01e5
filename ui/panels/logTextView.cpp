#include "ui/panels/logTextView.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
