#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

// A picture opened by name, kept once it has opened. A failed open leaves the slot empty, so the
// next request tries again; callers get a null pixmap meanwhile.
class PictureLoader {
 public:
  using Opener = std::function<QPixmap(const QString& name)>;

  explicit PictureLoader(QString name, Opener opener = openResource);
  QPixmap get();

  // Opens the picture of that name from the program's resources.
  static QPixmap openResource(const QString& name);

 private:
  QString name_;
  Opener opener_;
  QPixmap slot_;
};

QPixmap imgSplash();
QPixmap imgTarvoPinout();
QPixmap imgBreadboardPinout();
