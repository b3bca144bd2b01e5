#pragma once

#include "platform/Services.h"

// The desktop's services: Qt message boxes and dialogs, the system browser and a plain thread sleep.
class WidgetServices : public Services {
 public:
  void messageBox(const QString& text) override;
  bool twoButtonDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                       DialogIcon icon) override;
  void openUrl(const QUrl& url) override;
  QString saveFileName(const QString& title, const QString& folder, const QString& suggestedName,
                       const QStringList& filters) override;
  void sleepGui(int ms) override;
  std::unique_ptr<Progress> progress(const QString& title, const QString& label) override;
};
