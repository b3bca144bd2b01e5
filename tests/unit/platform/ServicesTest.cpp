/*
 * Checks the process-wide Services instance: with none installed, dialogs answer false; each
 * RecordingServices installs itself while it lives and restores the previous instance in nesting
 * order; and scripted dialog answers are used before the fixed fallback answer.
 */
#include "platform/Services.h"

#include <gtest/gtest.h>

#include "support/RecordingServices.h"

namespace {

TEST(servicesTest, WithNothingInstalledDialogsAreDeclined) {
  // setInstance returns the instance it replaced, which is put back at the end so later tests see
  // the same one.
  Services* previous = Services::setInstance(nullptr);
  EXPECT_FALSE(Services::instance().twoButtonDialog("New firmware", "Do you want to continue?", "Continue",
                                                          Services::DialogIcon::warning));
  Services::setInstance(previous);
}

TEST(servicesTest, InstalledServicesAreRestoredInNestingOrder) {
  Services* before = &Services::instance();
  {
    RecordingServices outer(0);
    EXPECT_EQ(&Services::instance(), &outer);
    {
      RecordingServices inner(0);
      Services::instance().messageBox("inner");
      EXPECT_EQ(inner.messages, QStringList{"inner"});
    }
    EXPECT_EQ(&Services::instance(), &outer);
    EXPECT_TRUE(outer.messages.isEmpty());
  }
  EXPECT_EQ(&Services::instance(), before);
}

TEST(servicesTest, RecordingServicesAnswersDialogsFromItsScript) {
  RecordingServices services(0);
  // The two scripted answers are used first, and the third call falls back to dialogAnswer.
  services.answerDialogs({true, false});
  services.dialogAnswer = true;
  QList<bool> answers;
  for (int i = 0; i < 3; ++i) answers << Services::instance().twoButtonDialog("m", "e", "Continue", Services::DialogIcon::warning);
  EXPECT_EQ(answers, (QList<bool>{true, false, true}));
  ASSERT_EQ(services.dialogs.size(), 3);
  EXPECT_EQ(services.dialogs[0].actionCaption, "Continue");
}

}  // namespace
