#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QTabWidget;
class QWidget;

// Places the form's controls from rectangles given in window coordinates and keeps them anchored
// when the window is resized. Controls on the window or on a tab page anchor against the content
// area's growth beyond its base size; controls inside a group box anchor against that group's
// growth, so a control locked to a group's bottom never leaves a group that does not grow.
class FormPlacer : public QObject {
  Q_OBJECT
 public:
  enum Lock { Left = 1, Top = 2, Right = 4, Bottom = 8 };

  FormPlacer(QWidget* content, QSize baseSize, QObject* parent = nullptr);

  // Call once the control sits in its final parent (the content area, a page of tabs, or a group
  // box added here before it).
  void add(QWidget* control, const QRect& windowRect, int locks);
  // Every page of the tab panel is sized with it (not only the one shown) and its children placed
  // in page coordinates.
  void watchPages(QTabWidget* tabs);
  void placeAll();

  // The rectangle a lock set gives a control whose container grew from base to now.
  static QRect anchored(const QRect& rect, QSize base, QSize now, int locks);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* control;
    QRect rect;     // in window coordinates, or group coordinates for a group's children
    QSize base;     // the anchoring reference's size when rect holds
    int locks;
    bool inGroup;
  };

  void placeChildrenOf(QWidget* container);
  void place(const Entry& entry);
  void placePages();

  QWidget* content_;
  QSize baseSize_;
  QTabWidget* tabs_ = nullptr;
  std::vector<Entry> entries_;
  QHash<QWidget*, std::vector<std::size_t>> byContainer_;
  QHash<QWidget*, QRect> windowRects_;
};
