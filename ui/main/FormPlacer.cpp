#include "ui/main/FormPlacer.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

FormPlacer::FormPlacer(QWidget* content, QSize baseSize, QObject* parent)
    : QObject(parent), content_(content), baseSize_(baseSize) {
  content_->installEventFilter(this);
}

QRect FormPlacer::anchored(const QRect& rect, QSize base, QSize now, int locks) {
  const int dw = now.width() - base.width();
  const int dh = now.height() - base.height();
  int x = rect.x(), w = rect.width(), y = rect.y(), h = rect.height();
  if ((locks & Right) && (locks & Left)) {
    w += dw;
  } else if (locks & Right) {
    x += dw;
  }
  if ((locks & Bottom) && (locks & Top)) {
    h += dh;
  } else if (locks & Bottom) {
    y += dh;
  }
  return QRect(x, y, std::max(w, 0), std::max(h, 0));
}

void FormPlacer::add(QWidget* control, const QRect& windowRect, int locks) {
  QWidget* container = control->parentWidget();
  const auto group = windowRects_.constFind(container);
  Entry entry{control, windowRect, baseSize_, locks, false};
  if (group != windowRects_.cend()) {
    entry.rect = windowRect.translated(-group->topLeft());
    entry.base = group->size();
    entry.inGroup = true;
  }
  windowRects_.insert(control, windowRect);
  byContainer_[container].push_back(entries_.size());
  entries_.push_back(entry);
  place(entry);
}

void FormPlacer::watchPages(QTabWidget* tabs) {
  tabs_ = tabs;
  // The stack shows one page at a time; the others are sized here too, so that every page's
  // controls are placed, and stay inside it, before it is first shown.
  if (auto* stack = tabs->findChild<QStackedWidget*>()) stack->installEventFilter(this);
}

void FormPlacer::placePages() {
  if (!tabs_) return;
  auto* stack = tabs_->findChild<QStackedWidget*>();
  if (!stack) return;
  for (int i = 0; i < tabs_->count(); ++i) {
    QWidget* page = tabs_->widget(i);
    page->setGeometry(QRect(QPoint(), stack->size()));
    placeChildrenOf(page);
  }
}

void FormPlacer::place(const Entry& entry) {
  QWidget* container = entry.control->parentWidget();
  const QSize now = entry.inGroup ? container->size() : content_->size();
  QRect rect = anchored(entry.rect, entry.base, now, entry.locks);
  if (!entry.inGroup && container != content_) rect.translate(-container->mapTo(content_, QPoint()));
  entry.control->setGeometry(rect);
  // A hidden page delivers no resize events, so a group's children are placed right away.
  placeChildrenOf(entry.control);
}

void FormPlacer::placeChildrenOf(QWidget* container) {
  const auto found = byContainer_.constFind(container);
  if (found == byContainer_.cend()) return;
  for (std::size_t i : *found) place(entries_[i]);
}

void FormPlacer::placeAll() {
  placeChildrenOf(content_);
  placePages();
}

bool FormPlacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Resize) {
    placeAll();
  } else if (watched != content_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    // The pages' area changed, or moved as the tab bar's height settled.
    placePages();
  }
  return QObject::eventFilter(watched, event);
}
