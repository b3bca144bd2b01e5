// Whatever a user pastes into the real window's fields, and whichever of the tab's buttons they then
// press, in every mode: nothing crashes or hangs, and no command line on the wire carries a line
// break or a NUL of the pasted text.
#include <QClipboard>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "integration/robustness/robustWindowFixture.h"

namespace {

using robust::Mode;
using robust::below;
using robust::pick;

// Text a user might paste: values near the fields' limits, line breaks and NULs in the middle,
// text that is not ASCII, and very long text.
QString pastedText(std::mt19937& rng) {
  static const QStringList plausible{"0x50", "80", "0b1010", "01 02 03", "0xFF,0x10", "9600", "1000000",
                                     "400", "4", "0x1234", "65536", "-1", "1e9", "  12  "};
  static const QStringList breaks{"\n", "\r", "\r\n", QString(QChar(0)), "\t", QString(QChar(0x2028)),
                                  QString(QChar(0x85))};
  QString text;
  for (int parts = 1 + below(rng, 4); parts > 0; --parts) {
    switch (below(rng, 7)) {
      case 0: text += pick(rng, plausible); break;
      case 1: text += pick(rng, breaks); break;
      case 2: text += QString::fromUtf8(pick(rng, robust::hostileValues())); break;
      case 3: text += QString::fromUtf8("\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xe2\x80\xae"); break;  // é, a CJK sign, an emoji, RTL
      case 4: text += QString(below(rng, 4) == 0 ? 40000 : 3000, QChar(u'0' + below(rng, 10))); break;
      case 5: {
        for (int i = below(rng, 20); i > 0; --i) text += QChar(char16_t(1 + below(rng, 0x2FF)));
        break;
      }
      default: text += pick(rng, plausible) + pick(rng, breaks) + pick(rng, plausible); break;
    }
  }
  return text;
}

// The tab a mode is worked on.
QWidget* pageOf(MainWindow& w, Mode mode) {
  QWidget* inside = nullptr;
  switch (mode) {
    case Mode::IO: inside = w.cboModeIO[0]; break;
    case Mode::I2C: inside = w.btnActivateI2C; break;
    case Mode::SPI: inside = w.btnActivateSPI; break;
    case Mode::UART:
    case Mode::Bridge: inside = w.btnActivateUART; break;
  }
  for (int i = 0; i < w.tabMain->count(); ++i) {
    if (w.tabMain->widget(i)->isAncestorOf(inside)) return w.tabMain->widget(i);
  }
  return nullptr;
}

// Framed commands on the wire begin with one of the adapter's command words.
bool isCommandLine(const QString& command) {
  static const QRegularExpression words(QStringLiteral("^(\\+[A-Z]+|IO[0-4]|I2C0|SPI0|BUF0|UART0)( |$)"));
  return words.match(command).hasMatch() && !command.contains(QChar(0));
}

class UserInputFuzz : public robust::RobustWindow {
 protected:
  void run(Mode mode);
};

void UserInputFuzz::run(Mode mode) {
  ASSERT_NO_FATAL_FAILURE(enter(mode));
  MainWindow& w = *f.window;
  QWidget* page = pageOf(w, mode);
  ASSERT_NE(page, nullptr);
  w.tabMain->setCurrentWidget(page);
  w.show();
  if (mode == Mode::Bridge) {
    f.sim->setBridgeHook([](const QByteArray&, sim::DeviceState&) { return sim::Reply::silence(); });
  }

  // Every field a user can type into, and every button but those that change the mode or end
  // the connection.
  QList<QWidget*> fields;
  for (QLineEdit* line : page->findChildren<QLineEdit*>()) {
    if (!line->isReadOnly()) fields << line;
  }
  for (QPlainTextEdit* text : page->findChildren<QPlainTextEdit*>()) {
    if (!text->isReadOnly()) fields << text;
  }
  QList<QPushButton*> buttons;
  for (QPushButton* button : page->findChildren<QPushButton*>()) {
    if (button != w.btnActivateI2C && button != w.btnActivateSPI && button != w.btnActivateUART &&
        button != w.btnUARTStartStop) {
      buttons << button;
    }
  }
  ASSERT_FALSE(fields.isEmpty());
  ASSERT_FALSE(buttons.isEmpty());

  std::mt19937 rng(9001 + int(mode));
  int pasted = 0;
  for (int round = 0; round < 3; ++round) {
    // A scan that found the target enables these; the user may then fill them in any order.
    if (mode == Mode::I2C) {
      for (QGroupBox* group : {w.gpbI2CRead, w.gpbI2CReadRegister, w.gpbI2CWrite}) group->setEnabled(true);
    }
    for (QWidget* field : fields) {
      if (!field->isEnabled() || below(rng, 3) == 0) continue;
      const QString text = pastedText(rng);
      QGuiApplication::clipboard()->setText(text);
      field->setFocus();
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      const QString now = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)->text()
                                                          : qobject_cast<QPlainTextEdit*>(field)->toPlainText();
      if (!now.isEmpty() && now == text) ++pasted;
      if (below(rng, 2) == 0) QTest::keyClick(field, Qt::Key_Return);
    }
    QList<QPushButton*> pressed = buttons;
    std::shuffle(pressed.begin(), pressed.end(), rng);
    std::string where = std::string(robust::modeName(mode)) + " round " + std::to_string(round) + ":";
    for (QPushButton* button : pressed.mid(0, 1 + below(rng, int(pressed.size())))) {
      if (!button->isEnabled()) continue;  // out of the user's reach in this mode
      where += " " + button->objectName().toStdString();
      button->click();
    }
    SCOPED_TRACE(where);
    ASSERT_TRUE(settle()) << "the exchange stalled";
    for (const QString& command : f.commands()) {
      EXPECT_TRUE(isCommandLine(command)) << QString(command.toUtf8().left(120).toPercentEncoding(" ")).toStdString();
    }
    EXPECT_FALSE(f.sim->received().contains('\0') && mode != Mode::Bridge);
  }
  EXPECT_GT(pasted, 0);  // the clipboard did carry text into the fields
  ASSERT_NO_FATAL_FAILURE(expectUsable(mode));
}

TEST_F(UserInputFuzz, PastedTextNeverBreaksACommandLineNorTheWindow) {
  inEveryMode([this](Mode mode) { run(mode); });
}

}  // namespace
