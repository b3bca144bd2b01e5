#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// What the program asks of the user's desktop: message boxes, dialogs, the browser and sleeping
// the GUI thread. Tests install their own to answer dialogs, record texts and shorten sleeps.
class Services {
 public:
  virtual ~Services() = default;

  // The platform dialog's standard icons.
  enum class DialogIcon { information, warning };

  virtual void messageBox(const QString& text) = 0;
  // A modal two-button dialog; true when the action button was pressed, false for cancel.
  virtual bool twoButtonDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                               DialogIcon icon) = 0;
  virtual void openUrl(const QUrl& url) = 0;
  // A modal save dialog opened in `folder` with `suggestedName`, offering `filters` ("Text File
  // (*.txt)") in order. The chosen path, or an empty text when the user cancels.
  virtual QString saveFileName(const QString& title, const QString& folder, const QString& suggestedName,
                               const QStringList& filters) = 0;
  // Blocks the calling (GUI) thread for ms milliseconds without running its event loop.
  virtual void sleepGui(int ms) = 0;

  // How far a long task of the GUI thread has come. The user sees it once the task has taken
  // about a second, and may cancel it.
  class Progress {
   public:
    virtual ~Progress() = default;
    // False once the user has cancelled.
    virtual bool update(qint64 done, qint64 total) = 0;
    // Shows it now, however short the task has run: the program waits for the task (a quit).
    virtual void showNow() {}
    // Told on the thread that does the work, each time it has got on; tests hold the work here.
    virtual void advanced(qint64 /*done*/) {}
  };
  // Shows nothing and is never cancelled, unless overridden.
  virtual std::unique_ptr<Progress> progress(const QString& title, const QString& label);

  // The installed services; set once at start-up (and by tests). Until then, or after
  // setInstance(nullptr), a fallback logs texts, declines dialogs and opens nothing.
  static Services& instance();
  // Returns the services installed before (nullptr: the fallback).
  static Services* setInstance(Services* services);
};
