/*
 * Supplies three named pictures, each through a function-local PictureLoader. A loader opens its
 * picture from resources on the first get() and keeps it. The resources are registered once, on
 * the first open.
 */
#include "app/Pictures.h"

#include <utility>

// The resources live in a static library; their registration has to be pulled in by name.
static void registerPictureResources() { Q_INIT_RESOURCE(pictures); }

PictureLoader::PictureLoader(QString name, Opener opener) : name_(std::move(name)), opener_(std::move(opener)) {}

QPixmap PictureLoader::get() {
  // A failed open returns a null pixmap, which leaves the slot null, so the next get() tries
  // again.
  if (slot_.isNull()) slot_ = opener_(name_);
  return slot_;
}

QPixmap PictureLoader::openResource(const QString& name) {
  // The static's initialiser runs the registration exactly once, even when several threads call
  // this at the same time.
  static const bool registered = (registerPictureResources(), true);
  (void)registered;
  return QPixmap(QStringLiteral(":/pictures/%1.png").arg(name));
}

QPixmap imgSplash() {
  static PictureLoader loader(QStringLiteral("imgSplash"));
  return loader.get();
}

QPixmap imgTarvoPinout() {
  static PictureLoader loader(QStringLiteral("imgTarvoPinout"));
  return loader.get();
}

QPixmap imgBreadboardPinout() {
  static PictureLoader loader(QStringLiteral("imgBreadboardPinout"));
  return loader.get();
}
