/*
 * Tests enhanceTextField, a line edit that raises ApplyValue on Return, on keypad Enter and on
 * focus loss, with LostFocus raised just before ApplyValue when focus leaves. Typed keys pass
 * through an optional KeyDown callback that can swallow them. The fixture puts the field beside a
 * plain QLineEdit in an active window and gives the field focus, so tests can move focus out and
 * back in. The last test checks platformKeyText, which turns a key event into a one-character
 * code, and guiUtilities::FilterKeyDown, which returns true when a key should be swallowed under a
 * given filter.
 */
#include "ui/common/enhanceTextField.h"
#include "ui/common/guiUtilities.h"
#include "ui/common/keyText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A window with the field and a plain neighbour to move the focus to.
class enhanceTextFieldTest : public ::testing::Test {
 protected:
  // Waits for the window to become active and the field to gain focus, because focus-loss signals
  // depend on real focus changes; a failed ASSERT here stops the test.
  void SetUp() override {
    window.setObjectName(QStringLiteral("fieldWindow"));
    auto* layout = new QVBoxLayout(&window);
    field = new enhanceTextField(&window);
    other = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 10000));
  }

  // The window parents the field and the neighbour, so both are destroyed with the fixture.
  QWidget window;
  enhanceTextField* field = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(enhanceTextFieldTest, ReturnAppliesOnceAndInsertsNothingThenLeavingAppliesAgain) {
  QSignalSpy apply(field, &enhanceTextField::ApplyValue);
  QStringList appliedTexts;
  // Captures the field text at each emit to show that both applies saw the same text.
  QObject::connect(field, &enhanceTextField::ApplyValue, [&] { appliedTexts << field->text(); });
  QTest::keyClicks(field, QStringLiteral("0x12"));
  EXPECT_EQ(apply.count(), 0);
  // Return applies exactly once and is swallowed, so the text stays "0x12" with nothing inserted.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(apply.count(), 1);
  EXPECT_EQ(field->text(), QStringLiteral("0x12"));
  // Tab moves the focus on, and leaving applies again with the same text.
  QTest::keyClick(field, Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 10000));
  // The count reaches 2 only once focus has actually moved to the neighbour.
  EXPECT_EQ(apply.count(), 2);
  EXPECT_EQ(appliedTexts, (QStringList{QStringLiteral("0x12"), QStringLiteral("0x12")}));
}

TEST_F(enhanceTextFieldTest, KeypadEnterAppliesAndCtrlCDoesNot) {
  QSignalSpy apply(field, &enhanceTextField::ApplyValue);
  QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(apply.count(), 1);
  // Ctrl+C reports the same control code as Enter in its text, but is not Enter.
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(apply.count(), 1);
  EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(enhanceTextFieldTest, EveryFocusLossRaisesLostFocusThenApply) {
  QStringList events;
  QObject::connect(field, &enhanceTextField::LostFocus, [&] { events << QStringLiteral("LostFocus"); });
  QObject::connect(field, &enhanceTextField::ApplyValue, [&] { events << QStringLiteral("ApplyValue"); });
  // Two rounds out and back; each loss yields the pair LostFocus then ApplyValue, even with the
  // same empty text both times.
  for (int round = 0; round < 2; ++round) {
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 10000));
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 10000));
  }
  // Unchanged text still applies on the second loss.
  EXPECT_EQ(events, (QStringList{QStringLiteral("LostFocus"), QStringLiteral("ApplyValue"), QStringLiteral("LostFocus"),
                                 QStringLiteral("ApplyValue")}));
}

// A message box raised by the apply handler takes the window's focus away; that must not run the
// handler again from inside itself. Coming back and leaving for real still applies.
TEST_F(enhanceTextFieldTest, ADialogRaisedWhileApplyingDoesNotApplyAgain) {
  // depth and deepest detect re-entry: if ApplyValue fired inside the running handler, deepest
  // would reach 2.
  int applies = 0;
  int depth = 0;
  int deepest = 0;
  bool dialogWasActive = false;
  QObject::connect(field, &enhanceTextField::ApplyValue, [&] {
    ++applies;
    deepest = std::max(deepest, ++depth);
    if (applies == 1) {
      // On the first apply only, a modal dialog opens; a 10 ms poll activates it until it is
      // active and then accepts it, or accepts it after 10 s so that exec() always returns.
      QDialog box(&window);
      QTimer poll;
      QElapsedTimer waited;
      waited.start();
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (box.isActiveWindow()) {
          dialogWasActive = true;
        } else {
          box.activateWindow();
        }
        if (dialogWasActive || waited.elapsed() > 10000) box.accept();
      });
      poll.start(10);
      box.exec();
    }
    --depth;
  });
  QTest::keyClick(field, Qt::Key_Return);
  // If the dialog never became active, the window never lost focus and nothing about re-entry was
  // tested, so the test stops.
  ASSERT_TRUE(dialogWasActive);
  EXPECT_EQ(applies, 1);
  EXPECT_EQ(deepest, 1);
  // Back in the window, the field has its focus again; leaving it now applies.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 10000));
  // Regaining focus does not apply; only leaving again raises the count to 2.
  EXPECT_EQ(applies, 1);
  other->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 10000));
  EXPECT_EQ(applies, 2);
}

TEST_F(enhanceTextFieldTest, SettingTextFromCodeRaisesNothing) {
  QSignalSpy apply(field, &enhanceTextField::ApplyValue);
  QSignalSpy lost(field, &enhanceTextField::LostFocus);
  int keyDowns = 0;
  // KeyDown returns false, so it would swallow nothing; it only counts calls, to show that
  // setText, clear and insert never reach it.
  field->KeyDown = [&](const QString&) {
    ++keyDowns;
    return false;
  };
  field->setText(QStringLiteral("0x55"));
  field->clear();
  field->insert(QStringLiteral("12"));
  EXPECT_EQ(apply.count(), 0);
  EXPECT_EQ(lost.count(), 0);
  EXPECT_EQ(keyDowns, 0);
}

TEST_F(enhanceTextFieldTest, KeyDownSeesKeyTextAndSwallowsWithTheFilter) {
  QStringList seen;
  // The hexValue filter swallows g and space, so "0xg1 F" becomes "0x1F".
  field->KeyDown = [&](const QString& key) {
    seen << key;
    return guiUtilities::FilterKeyDown(key, guiUtilities::keystrokeFIlters::hexValue);
  };
  QTest::keyClicks(field, QStringLiteral("0xg1 F"));
  EXPECT_EQ(field->text(), QStringLiteral("0x1F"));
  // Backspace, Home and Up reach KeyDown as codes 8, 1 and 30; Backspace deletes F, Home moves the
  // cursor to 0, and Up changes nothing visible.
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClick(field, Qt::Key_Up);
  QTest::keyClick(field, Qt::Key_Return);  // goes to ApplyValue, never to KeyDown
  EXPECT_EQ(field->text(), QStringLiteral("0x1"));
  EXPECT_EQ(field->cursorPosition(), 0);
  const QStringList expected = {QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("g"),  QStringLiteral("1"),
                                QStringLiteral(" "), QStringLiteral("F"), QString(QChar(8)),   QString(QChar(1)),
                                QString(QChar(30))};
  EXPECT_EQ(seen, expected);
}

TEST_F(enhanceTextFieldTest, WithoutHandlersEveryOtherKeyIsTakenAndReturnStillSwallowed) {
  // With no KeyDown set, every printable key is kept, and Return still inserts nothing.
  QTest::keyClicks(field, QStringLiteral("9600.5-"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->text(), QStringLiteral("9600.5-"));
}

// Keys without text, such as Home and the arrows, get control codes; keypad Enter gives 3 while
// Return gives 13; printable keys, including the keypad 5, pass their text through.
TEST(keyTextTest, MapsKeysToTheirCodes) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString expected;
  } cases[] = {
      {Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)), QString(QChar(8))},
      {Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)), QString(QChar(127))},
      {Qt::Key_Home, Qt::NoModifier, QString(), QString(QChar(1))},
      {Qt::Key_End, Qt::NoModifier, QString(), QString(QChar(4))},
      {Qt::Key_Left, Qt::NoModifier, QString(), QString(QChar(28))},
      {Qt::Key_Right, Qt::NoModifier, QString(), QString(QChar(29))},
      {Qt::Key_Up, Qt::NoModifier, QString(), QString(QChar(30))},
      {Qt::Key_Down, Qt::NoModifier, QString(), QString(QChar(31))},
      {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), QString(QChar(9))},
      {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QString(QChar(13))},
      {Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), QString(QChar(3))},
      {Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), QStringLiteral("a")},
      {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), QStringLiteral(" ")},
      {Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"), QStringLiteral("5")},
  };
  for (const auto& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
    EXPECT_EQ(platformKeyText(event), c.expected) << "key " << c.key;
  }
  // Control chords never pass for an editing key or for Enter.
  const QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
  const QKeyEvent ctrlH(QEvent::KeyPress, Qt::Key_H, Qt::ControlModifier, QString(QChar(8)));
  // Ctrl+C and Ctrl+H carry the same text as keypad Enter and Backspace (3 and 8), yet both
  // filters must swallow them, so their key code must not read as those editing keys.
  for (const QKeyEvent* chord : {&ctrlC, &ctrlH}) {
    for (auto filter : {guiUtilities::keystrokeFIlters::decimalDigits, guiUtilities::keystrokeFIlters::hexByteList}) {
      EXPECT_TRUE(guiUtilities::FilterKeyDown(platformKeyText(*chord), filter));
    }
  }
}

}  // namespace
