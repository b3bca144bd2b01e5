/*
 * Tests for WidgetServices' modal dialogs, which block until the user closes them. Before each
 * blocking call, whenBoxShows arms a 10 ms polling timer that waits for a QMessageBox to become
 * the active modal widget. It records the box's text, informative text, buttons and icon, then
 * acts on it (clicks a button, rejects or accepts), which lets the blocking call return. The
 * progress test instead keeps calling update until a QProgressDialog appears, checks it, then
 * clicks its Cancel button.
 */
#include "platform/widgets/WidgetServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the next modal message box once it shows, recording what it showed.
struct BoxSeen {
  QString text;
  QString informative;
  QStringList buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Stays false if no message box appeared; every test asserts it before reading the other fields.
  bool seen = false;
};

void whenBoxShows(BoxSeen& seen, std::function<void(QMessageBox&)> act) {
  // The timer has no parent and deletes itself once a box is found. The lambda holds seen by
  // reference, so seen has to outlive the blocking call that shows the box.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, &seen, act] {
    // qobject_cast gives null when there is no modal widget or it isn't a QMessageBox, so polling
    // simply continues.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // Stopping before act keeps the same box, or a later one, from being handled twice.
    poll->stop();
    poll->deleteLater();
    seen.seen = true;
    seen.text = box->text();
    seen.informative = box->informativeText();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    // This runs inside the box's own modal loop; clicking, accepting or rejecting ends that loop
    // and the service call returns.
    act(*box);
  });
  poll->start();
}

QAbstractButton* buttonCaptioned(QMessageBox& box, const QString& caption) {
  for (QAbstractButton* button : box.buttons())
    if (button->text().remove(u'&') == caption) return button;
  // Null when no caption matches; the caller then rejects the box.
  return nullptr;
}

struct DialogCase {
  const char* label;
  const char* press;  // caption to click; empty: close with Escape
  // The bool twoButtonDialog must return after the press.
  bool expected;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.label; }

class widgetServicesTest : public testing::TestWithParam<DialogCase> {};

TEST_P(widgetServicesTest, TwoButtonDialogTellsWhetherTheActionWasChosen) {
  WidgetServices services;
  BoxSeen seen;
  const QString press = QString::fromLatin1(GetParam().press);
  whenBoxShows(seen, [press](QMessageBox& box) {
    // An empty caption, or one no button carries, closes the box with reject(), which matches what
    // Escape does.
    if (QAbstractButton* button = press.isEmpty() ? nullptr : buttonCaptioned(box, press))
      button->click();
    else
      box.reject();
  });
  const bool answer = services.twoButtonDialog("New firmware v2.0 available.", "Do you want to continue?", "Continue",
                                              Services::DialogIcon::warning);
  EXPECT_EQ(answer, GetParam().expected);
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.text, "New firmware v2.0 available.");
  EXPECT_EQ(seen.informative, "Do you want to continue?");
  // Exactly two buttons: the given action caption plus one other, which the "cancel" case clicks
  // as "Cancel".
  EXPECT_EQ(seen.buttons.size(), 2);
  EXPECT_TRUE(seen.buttons.contains("Continue"));
}

INSTANTIATE_TEST_SUITE_P(Presses, widgetServicesTest,
                         testing::Values(DialogCase{"action", "Continue", true}, DialogCase{"cancel", "Cancel", false},
                                         DialogCase{"escape", "", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(widgetServicesBoxTest, TwoButtonDialogShowsTheStandardIconItIsAskedFor) {
  WidgetServices services;
  const std::pair<Services::DialogIcon, QMessageBox::Icon> icons[] = {
      {Services::DialogIcon::information, QMessageBox::Information}, {Services::DialogIcon::warning, QMessageBox::Warning}};
  for (const auto& [asked, shown] : icons) {
    BoxSeen seen;
    // A watcher is armed again on each pass because the previous timer deleted itself once it
    // found its box.
    whenBoxShows(seen, [](QMessageBox& box) { box.reject(); });
    services.twoButtonDialog("m", "e", "Ok", asked);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.icon, shown);
  }
}

TEST(widgetServicesBoxTest, MessageBoxShowsTheTextUntilDismissed) {
  WidgetServices services;
  BoxSeen seen;
  whenBoxShows(seen, [](QMessageBox& box) { box.accept(); });
  services.messageBox("Unable to open serial port, please check connection");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.text, "Unable to open serial port, please check connection");
}

// A long task's progress window: not there at the start, there once the task has run a while, and
// its Cancel ends the task.
TEST(widgetServicesBoxTest, ProgressShowsWhenATaskTakesLongAndItsCancelStopsIt) {
  WidgetServices services;
  const std::unique_ptr<Services::Progress> progress = services.progress("Saving", "Saving the UART traffic...");
  const auto shown = [] { return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()); };
  // The first update succeeds without the window appearing right away.
  ASSERT_TRUE(progress->update(1, 100));
  EXPECT_EQ(shown(), nullptr);
  QElapsedTimer running;
  running.start();
  // Keeps running events and reporting progress until the dialog appears or 10 s pass; update must
  // keep returning true while nothing is cancelled.
  while (shown() == nullptr && !running.hasExpired(10000)) {
    QCoreApplication::processEvents();
    ASSERT_TRUE(progress->update(2, 100));
  }
  QProgressDialog* dialog = shown();
  ASSERT_NE(dialog, nullptr) << "no progress window after 10 s";
  EXPECT_EQ(dialog->windowTitle(), "Saving");
  EXPECT_EQ(dialog->labelText(), "Saving the UART traffic...");
  // The first QPushButton child of the dialog is expected to be its Cancel button.
  QPushButton* cancel = dialog->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), "Cancel");
  cancel->click();
  // After Cancel, update returns false, which tells the task to stop.
  EXPECT_FALSE(progress->update(3, 100));
}

}  // namespace
