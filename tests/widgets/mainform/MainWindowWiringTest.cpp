// Every documented control event reaches its named handler, once, when raised as a user raises it.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

#include <thread>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "FormFixture.h"
#include "platform/SerialPort.h"

namespace {

constexpr int kSet = -1;  // the hook is on a control set: one case per member 0 to 4

// These are the ways a user can raise an event. raise() turns each one into a mouse click or a key
// press.
enum class Raise { Click, Key, Pick, Step, Type, Return, TabClick };

// The hook table of the documents, for the visual controls.
struct HookRow {
  const char* control;
  int index;  // MainWindow::kNoIndex or kSet
  Raise raise;
  const char* handler;
};

// kOne marks a row for a single control, which has no index.
constexpr int kOne = MainWindow::kNoIndex;

// There is one row per control and event. A control with several hooked events, such as cboModeIO
// or the I2C text fields, has one row for each, so every event is tested on its own.
const HookRow kHooks[] = {
    {"cboHostAdapterList", kOne, Raise::Key, "cboHostAdapterList_KeyDown"},
    {"btnConnDisconn", kOne, Raise::Click, "btnConnDisconn_Action"},
    {"btnRefresh", kOne, Raise::Click, "btnRefresh_Action"},
    {"tabMain", kOne, Raise::TabClick, "tabMain_Change"},
    {"btnExit", kOne, Raise::Click, "btnExit_Action"},
    {"sldrRed", kOne, Raise::Step, "sldrRed_ValueChanged"},
    {"sldrGreen", kOne, Raise::Step, "sldrGreen_ValueChanged"},
    {"sldrBlue", kOne, Raise::Step, "sldrBlue_ValueChanged"},
    {"btnCheckForFWUpdate", kOne, Raise::Click, "btnCheckForFWUpdate_Action"},
    {"btnReset", kOne, Raise::Click, "btnReset_Action"},
    {"btnBtldr", kOne, Raise::Click, "btnBtldr_Action"},
    {"btnSetHighIO", kSet, Raise::Click, "btnSetHighIO_Action"},
    {"btnSetLowIO", kSet, Raise::Click, "btnSetLowIO_Action"},
    {"btnUpdateValueIO", kSet, Raise::Click, "btnUpdateValueIO_Action"},
    {"sldOutValueIO", kSet, Raise::Step, "sldOutValueIO_ValueChanged"},
    {"sldPWMDutyIO", kSet, Raise::Step, "sldPWMDutyIO_ValueChanged"},
    {"sldPWMFreqIO", kSet, Raise::Step, "sldPWMFreqIO_ValueChanged"},
    {"cboModeIO", kSet, Raise::Key, "cboModeIO_KeyDown"},
    {"cboModeIO", kSet, Raise::Pick, "cboModeIO_Change"},
    {"btnActivateSPI", kOne, Raise::Click, "btnActivateSPI_Action"},
    {"rdoSPILSBFirst", kOne, Raise::Click, "rdoSPILSBFirst_Action"},
    {"rdoSPIMSBFirst", kOne, Raise::Click, "rdoSPIMSBFirst_Action"},
    {"cboSPIBitsPerTransfer", kOne, Raise::Pick, "cboSPIBitsPerTransfer_Change"},
    {"cboSPIMode", kOne, Raise::Pick, "cboSPIMode_Change"},
    {"cboSPIClockFreq", kOne, Raise::Pick, "cboSPIClockFreq_Change"},
    {"cboSPITargetDevicePin", kOne, Raise::Pick, "cboSPITargetDevicePin_Change"},
    {"cboSPITargetDevicePolarity", kOne, Raise::Pick, "cboSPITargetDevicePolarity_Change"},
    {"txtSPITransfer", kOne, Raise::Key, "txtSPITransfer_KeyDown"},
    {"btnSPITransfer", kOne, Raise::Click, "btnSPITransfer_Action"},
    {"btnSPITransferClear", kOne, Raise::Click, "btnSPITransferClear_Action"},
    {"btnSPISaveLog", kOne, Raise::Click, "btnSPISaveLog_Action"},
    {"btnSPIClearLog", kOne, Raise::Click, "btnSPIClearLog_Action"},
    {"btnActivateI2C", kOne, Raise::Click, "btnActivateI2C_Action"},
    {"rdoI2CPullUpsDisabled", kOne, Raise::Click, "rdoI2CPullUpsDisabled_Action"},
    {"rdoI2CPullUpsEnabled", kOne, Raise::Click, "rdoI2CPullUpsEnabled_Action"},
    {"txtI2CClockFreqKHz", kOne, Raise::Key, "txtI2CClockFreqKHz_KeyDown"},
    {"txtI2CClockFreqKHz", kOne, Raise::Return, "txtI2CClockFreqKHz_ApplyValue"},
    {"txtI2CTargetDeviceAddress", kOne, Raise::Key, "txtI2CTargetDeviceAddress_KeyDown"},
    {"txtI2CTargetDeviceAddress", kOne, Raise::Return, "txtI2CTargetDeviceAddress_ApplyValue"},
    {"btnI2CScan", kOne, Raise::Click, "btnI2CScan_Action"},
    {"txtI2CBytesToRead", kOne, Raise::Key, "txtI2CBytesToRead_KeyDown"},
    {"txtI2CBytesToRead", kOne, Raise::Return, "txtI2CBytesToRead_ApplyValue"},
    {"btnI2CReadBytes", kOne, Raise::Click, "btnI2CReadBytes_Action"},
    {"btnI2CWriteBytes", kOne, Raise::Click, "btnI2CWriteBytes_Action"},
    {"txtI2CWriteBytes", kOne, Raise::Key, "txtI2CWriteBytes_KeyDown"},
    {"txtI2CWriteBytes", kOne, Raise::Type, "txtI2CWriteBytes_TextChange"},
    {"txtI2CReadRegisterAddress", kOne, Raise::Key, "txtI2CReadRegisterAddress_KeyDown"},
    {"txtI2CReadRegisterAddress", kOne, Raise::Return, "txtI2CReadRegisterAddress_ApplyValue"},
    {"btnI2CReadRegister", kOne, Raise::Click, "btnI2CReadRegister_Action"},
    {"txtI2CReadRegBytesToRead", kOne, Raise::Key, "txtI2CReadRegBytesToRead_KeyDown"},
    {"txtI2CReadRegBytesToRead", kOne, Raise::Return, "txtI2CReadRegBytesToRead_ApplyValue"},
    {"btnI2CClearLog", kOne, Raise::Click, "btnI2CClearLog_Action"},
    {"btnI2CSaveLog", kOne, Raise::Click, "btnI2CSaveLog_Action"},
    {"btnActivateUART", kOne, Raise::Click, "btnActivateUART_Action"},
    {"cboUARTStopBits", kOne, Raise::Pick, "cboUARTStopBits_Change"},
    {"cboUARTParity", kOne, Raise::Pick, "cboUARTParity_Change"},
    {"cboUARTDataBits", kOne, Raise::Pick, "cboUARTDataBits_Change"},
    {"txtUartBaudRate", kOne, Raise::Return, "txtUartBaudRate_ApplyValue"},
    {"btnUARTStartStop", kOne, Raise::Click, "btnUARTStartStop_Action"},
    {"btnUARTClearLog", kOne, Raise::Click, "btnUARTClearLog_Action"},
    {"btnUARTSaveLog", kOne, Raise::Click, "btnUARTSaveLog_Action"},
    {"txtUartTraffic", kOne, Raise::Key, "txtUartTraffic_KeyDown"},
    {"btnUARTSend", kOne, Raise::Click, "btnUARTSend_Action"},
};

// One test case, holding a table row and its concrete index: kNoIndex for a single control or 0 to
// 4 for a member of a set.
struct HookCase {
  HookRow row;
  int index;
};

// gtest uses this to print the parameter in failure messages, for example
// "sldPWMFreqIO_ValueChanged(3)".
void PrintTo(const HookCase& c, std::ostream* os) {
  *os << c.row.handler;
  if (c.index != MainWindow::kNoIndex) *os << '(' << c.index << ')';
}

// Each kSet row is expanded into five cases. The 63 rows, 8 of them sets, give 55 + 8 × 5 = 95
// cases.
std::vector<HookCase> hookCases() {
  std::vector<HookCase> cases;
  for (const HookRow& row : kHooks) {
    if (row.index == kSet) {
      for (int i = 0; i < 5; ++i) cases.push_back({row, i});
    } else {
      cases.push_back({row, row.index});
    }
  }
  return cases;
}

class MainWindowWiring : public MainFormFixture {
 protected:
  // Brings a control within a user's reach: its page shown, it and its groups enabled and shown.
  void reach(QWidget* c) {
    // The loop walks from the control up to, but not including, the content widget. A tab page is
    // made current; every other widget on the way, the control included, is enabled and shown.
    for (QWidget* w = c; w && w != content(); w = w->parentWidget()) {
      const int page = window->tabMain->indexOf(w);
      if (page >= 0) {
        window->tabMain->setCurrentIndex(page);
      } else {
        w->setEnabled(true);
        w->show();
      }
    }
    QApplication::processEvents();
  }

  // A user's key goes to whichever widget holds the focus once the control is focused.
  QWidget* focus(QWidget* c) {
    // Focus is given with Tab as the reason, as if the user tabbed in. For a combo box with a line
    // edit the focus can land on a child widget, which is why the widget that actually holds it is
    // returned.
    c->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QWidget* target = QApplication::focusWidget();
    EXPECT_NE(target, nullptr);
    // If nothing took the focus, the failure is recorded and the control itself is returned, so
    // the key is still sent somewhere.
    return target ? target : c;
  }

  // The user opens the list and clicks a row.
  void pickRow(QComboBox* combo, int row) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The test waits until the popup is on screen, since a click on a view that is not yet shown
    // would hit nothing. This ASSERT returns only from this helper.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // The click lands at the centre of the row, in viewport coordinates.
    const QRect rect = view->visualRect(combo->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
  }

  void raise(QWidget* c, Raise how) {
    switch (how) {
      case Raise::Click:
        // Clicks the centre of the control.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->width() / 2, c->height() / 2));
        break;
      case Raise::Key:
        // Key sends Left arrow, Step sends Right arrow, which moves a slider one step, Type sends
        // the letter A and Return sends Return. Each one goes to the widget that holds the focus.
        QTest::keyClick(focus(c), Qt::Key_Left);
        break;
      case Raise::Pick:
        pickRow(qobject_cast<QComboBox*>(c), 1);
        break;
      case Raise::Step:
        QTest::keyClick(focus(c), Qt::Key_Right);
        break;
      case Raise::Type:
        QTest::keyClick(focus(c), Qt::Key_A);
        break;
      case Raise::Return:
        QTest::keyClick(focus(c), Qt::Key_Return);
        break;
      case Raise::TabClick: {
        QTabBar* bar = window->tabMain->tabBar();
        // Always clicks the third tab, so this is a change only when another page is current.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        break;
      }
    }
    QApplication::processEvents();
  }

  // Sets the control up so that the user's action changes something, then forgets what that raised.
  void prepare(QWidget* c, Raise how) {
    reach(c);
    // Clicking a radio that is already checked selects nothing new. A sibling is checked first, so
    // the click has something to change.
    if (auto* radio = qobject_cast<QRadioButton*>(c); radio && radio->isChecked()) {
      for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>()) {
        if (other != radio) {
          other->setChecked(true);
          break;
        }
      }
    }
    // A combo box with fewer than two rows gets two placeholder rows and starts at row 0, so
    // picking row 1 is a real change.
    if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->count() < 2) {
      combo->addItems({QStringLiteral("first"), QStringLiteral("second")});
      combo->setCurrentIndex(0);
    }
    // Focus is given here, before the recorder is cleared, so anything the focus change itself
    // raises is not counted. TabClick acts on the tab bar, so nothing is focused for it.
    if (how != Raise::TabClick) focus(c);
    QApplication::processEvents();
    // The recorder is cleared last, so only events raised by the user action that follows are
    // counted.
    recorder.clear();
  }
};

class MainWindowWiringTest : public ::testing::TestWithParam<HookCase>, public MainWindowWiring {
 protected:
  void SetUp() override { buildWindow(); }
  void TearDown() override { dropWindow(); }
};

TEST_P(MainWindowWiringTest, UserActionReachesItsHandlerOnce) {
  const HookCase& hook = GetParam();
  QWidget* c = control(QString::fromLatin1(hook.row.control), hook.index);
  ASSERT_NE(c, nullptr);
  prepare(c, hook.row.raise);
  raise(c, hook.row.raise);

  // The row's handler has to be reached exactly once.
  EXPECT_EQ(recorder.count(hook.row.handler), 1);
  for (const HandlerCall& call : recorder.calls()) {
    // Typing into a control may also raise the control's other event (a KeyDown, then a change).
    EXPECT_EQ(call.name.rfind(hook.row.control, 0), 0u) << "unexpected " << call.name;
    // A member of a set must report its own index, so an event cannot be credited to another
    // member of the set.
    EXPECT_EQ(call.index, hook.index) << call.name;
    // Every recorded handler call has to have run on the GUI thread.
    EXPECT_TRUE(call.onGuiThread);
  }
}

// Builds names such as "cboModeIO_Change_3". The Key and Pick rows of cboModeIO have different
// handlers, so the generated names do not clash.
std::string caseName(const ::testing::TestParamInfo<HookCase>& info) {
  std::string name = info.param.row.handler;
  if (info.param.index != MainWindow::kNoIndex) name += "_" + std::to_string(info.param.index);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Hooks, MainWindowWiringTest, ::testing::ValuesIn(hookCases()), caseName);

class MainWindowEventTest : public ::testing::Test, public MainWindowWiring {
 protected:
  void SetUp() override { buildWindow(); }
  void TearDown() override { dropWindow(); }

  int countOf(const std::string& handler) const { return recorder.count(handler); }
};

TEST(MainWindowBuildTest, BuildingRaisesNoHandledEvent) {
  HandlerRecorder recorder;
  // The probe is installed before the window exists, so anything raised while it is built, shown
  // and first painted is recorded.
  MainWindow::setHandlerProbe([&recorder](std::string_view name, int index) { recorder.add(name, index); });
  {
    // The window is scoped so it is destroyed before the probe is removed.
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }
  // The probe is cleared again so later tests do not record into this recorder.
  MainWindow::setHandlerProbe(nullptr);
  for (const HandlerCall& call : recorder.calls()) ADD_FAILURE() << "raised while building: " << call.name;
}

TEST_F(MainWindowEventTest, PushingAButtonFromCodeRaisesActionEvenWhenDisabled) {
  // The group is disabled first, so pushing its button from code has to work even when a user
  // could not click it.
  window->gpbIOCtrl[2]->setEnabled(false);
  MainWindow::pushButton(window->btnUpdateValueIO[2]);
  MainWindow::pushButton(window->btnReset);
  const std::vector<HandlerCall> calls = recorder.calls();
  // Two pushes give two calls, recorded in the order they were made.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "btnUpdateValueIO_Action");
  EXPECT_EQ(calls[0].index, 2);
  EXPECT_EQ(calls[1].name, "btnReset_Action");
}

TEST_F(MainWindowEventTest, SelectingARadioFromCodeRaisesOnlyItsAction) {
  window->rdoSPILSBFirst->setChecked(true);
  // The second setChecked targets a radio that is already selected, so it must raise nothing more.
  // Its partner's deselection raises no action either.
  window->rdoSPILSBFirst->setChecked(true);  // already selected: nothing new
  EXPECT_EQ(countOf("rdoSPILSBFirst_Action"), 1);
  EXPECT_EQ(countOf("rdoSPIMSBFirst_Action"), 0);
  // The address-format and line-ending radios have no hook.
  window->rdoAddress8bit->setChecked(true);
  window->rdoUartLineEndingRN->setChecked(true);
  // The total of 1 shows that the two unhooked radios added nothing.
  EXPECT_EQ(recorder.calls().size(), 1u);
}

TEST_F(MainWindowEventTest, LiveSlidersReportWhileDraggedTheOutputSliderOnRelease) {
  struct Case {
    QSlider* slider;
    const char* handler;
    int whileDragging;
  };
  const Case cases[] = {{window->sldPWMDutyIO[1], "sldPWMDutyIO_ValueChanged", 3},
                        {window->sldPWMFreqIO[1], "sldPWMFreqIO_ValueChanged", 3},
                        {window->sldrGreen, "sldrGreen_ValueChanged", 3},
                        {window->sldOutValueIO[1], "sldOutValueIO_ValueChanged", 0}};
  for (const Case& c : cases) {
    recorder.clear();
    // setSliderDown stands in for a drag. The slider is then moved to minimum+10, +20 and +30
    // while held down.
    c.slider->setSliderDown(true);
    for (int step = 1; step <= 3; ++step) c.slider->setSliderPosition(c.slider->minimum() + 10 * step);
    // The live sliders report each of the three moves. The output slider reports nothing while
    // held.
    EXPECT_EQ(countOf(c.handler), c.whileDragging) << c.handler;
    c.slider->setSliderDown(false);
    // Releasing adds nothing for the live sliders, which stay at 3, and gives the output slider
    // its one report.
    EXPECT_EQ(countOf(c.handler), c.whileDragging == 0 ? 1 : c.whileDragging) << c.handler;
  }
  // The program setting a frequency raises the handler too; the paired sliders rely on it.
  recorder.clear();
  window->sldPWMFreqIO[3]->setValue(20000);
  EXPECT_EQ(countOf("sldPWMFreqIO_ValueChanged"), 1);
  // A value set from code is reported with the index of the set member, here 3.
  EXPECT_EQ(recorder.calls()[0].index, 3);
}

TEST_F(MainWindowEventTest, ReselectingTheFirstRowAfterAForeignTextRaisesChangeOnce) {
  QComboBox* mode = window->cboModeIO[4];
  // Setting text that is not in the list raises Change once, and the selected index reads 0.
  mode->setEditText(QStringLiteral("---"));
  EXPECT_EQ(countOf("cboModeIO_Change"), 1);
  EXPECT_EQ(mode->currentIndex(), 0);
  recorder.clear();
  // Picking row 0 again restores its own text "----" and raises Change once, even though the index
  // was already 0.
  pickRow(mode, 0);
  EXPECT_EQ(mode->currentText(), QStringLiteral("----"));
  EXPECT_EQ(countOf("cboModeIO_Change"), 1);
  // Selecting from code raises it as well, once per change.
  recorder.clear();
  mode->setCurrentIndex(2);
  // Selecting the same row twice from code raises Change only for the first call.
  mode->setCurrentIndex(2);
  EXPECT_EQ(countOf("cboModeIO_Change"), 1);
}

// The IO mode lists take no typing, so a press on their text opens the rows, as on a plain list;
// the press itself changes nothing.
TEST_F(MainWindowEventTest, APressOnAnIOModeListsTextOpensItsRows) {
  for (int pin = 0; pin < 5; ++pin) {
    QComboBox* mode = window->cboModeIO[pin];
    reach(mode);
    mode->setCurrentIndex(2);
    recorder.clear();
    QLineEdit* text = mode->lineEdit();
    ASSERT_NE(text, nullptr);
    // The press lands 4 px from the left edge of the list's text, at half its height.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(mode->view()->isVisible()) << pin;
    EXPECT_EQ(mode->currentIndex(), 2) << pin;
    EXPECT_EQ(countOf("cboModeIO_Change"), 0) << pin;
    // A second press on the text closes the rows again, as it does on a plain list.
    QWindow* screen = window->windowHandle();
    // The second press goes to the window at the spot where the text sits, where a user's second
    // click would land.
    const QPoint at = text->mapTo(window.get(), QPoint(4, text->height() / 2));
    QTest::mouseClick(screen, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_FALSE(mode->view()->isVisible()) << pin;
    // The popup is closed in every case, so the next pin starts with its rows hidden.
    mode->hidePopup();
    QApplication::processEvents();
  }
}

TEST_F(MainWindowEventTest, TabLeavesEveryComboBox) {
  for (QComboBox* combo : {window->cboHostAdapterList, window->cboModeIO[0]}) {
    reach(combo);
    QWidget* start = focus(combo);
    QTest::keyClick(start, Qt::Key_Tab);
    QApplication::processEvents();
    QWidget* now = QApplication::focusWidget();
    // Passes only if the focus ended up outside the combo box and outside all its child widgets.
    EXPECT_TRUE(now != combo && !combo->isAncestorOf(now)) << combo->objectName().toStdString();
  }
}

// Controls that hook no event raise nothing when the user works them.
TEST_F(MainWindowEventTest, ControlsWithoutHooksRaiseNothing) {
  const std::pair<QWidget*, Raise> unhooked[] = {
      {window->chkI2CSendRepeatedStart, Raise::Click}, {window->rdoAddress8bit, Raise::Click},
      {window->rdoUartLineEndingRN, Raise::Click},     {window->txtUartTransmit, Raise::Type},
      {window->txtValueIO[2], Raise::Type},             {window->txtPWMFreqIO[0], Raise::Type},
      {window->txtPWMDutyIO[4], Raise::Return},         {window->txtSPITransactionLog, Raise::Type},
      {window->lstI2CTransactionLog, Raise::Key}};
  for (const auto& [control, how] : unhooked) {
    // prepare sets up the control and clears the recorder, so every call recorded after the user
    // action counts as a failure.
    prepare(control, how);
    raise(control, how);
    for (const HandlerCall& call : recorder.calls()) {
      ADD_FAILURE() << control->objectName().toStdString() << " raised " << call.name;
    }
  }
}

// The Tab key is never taken as text: it moves the focus on, also out of the text areas.
TEST_F(MainWindowEventTest, TabLeavesEveryTextAreaAndFieldUnchanged) {
  auto textOf = [](QWidget* w) {
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return area->toPlainText();
    // Any editor that is not a plain text area is treated as a line edit.
    return qobject_cast<QLineEdit*>(w)->text();
  };
  QWidget* const editors[] = {window->txtI2CWriteBytes, window->txtSPITransfer,   window->txtUartTraffic,
                              window->txtSPITransactionLog, window->txtUartTransmit, window->txtValueIO[1],
                              window->txtI2CClockFreqKHz};
  for (QWidget* editor : editors) {
    reach(editor);
    const QString before = textOf(editor);
    QWidget* start = focus(editor);
    QTest::keyClick(start, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(textOf(editor), before) << editor->objectName().toStdString();
    QWidget* now = QApplication::focusWidget();
    EXPECT_TRUE(now != editor && !editor->isAncestorOf(now)) << editor->objectName().toStdString();
  }
}

// A user who clicks into a list's text (and closes the rows that opens) and types still goes
// through its KeyDown.
TEST_F(MainWindowEventTest, KeysTypedAfterClickingIntoAListReachItsKeyDown) {
  const struct {
    QComboBox* combo;
    const char* handler;
    bool opensRows;
  } lists[] = {{window->cboHostAdapterList, "cboHostAdapterList_KeyDown", false},
               {window->cboModeIO[2], "cboModeIO_KeyDown", true}};
  for (const auto& [combo, handler, opensRows] : lists) {
    reach(combo);
    QLineEdit* text = combo->lineEdit();
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
    QApplication::processEvents();
    // Clicking into the adapter list's text is expected to leave its rows closed, while the mode
    // list opens them. Escape closes them again before typing.
    ASSERT_EQ(combo->view()->isVisible(), opensRows) << handler;
    if (opensRows) {
      QTest::keyClick(combo->view(), Qt::Key_Escape);
      QApplication::processEvents();
      ASSERT_FALSE(combo->view()->isVisible()) << handler;
    }
    recorder.clear();
    // The key goes to whichever widget holds the focus after the click, as a user's typing would.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_A);
    EXPECT_EQ(countOf(handler), 1) << handler;
  }
}

// Ctrl chords and bare modifier keys never reach a KeyDown handler: select all, copy, cut, paste
// and undo work in every field and text area as in any program.
TEST_F(MainWindowEventTest, CtrlChordsAndModifierKeysSkipKeyDownAndWorkEverywhere) {
  struct Editor {
    QWidget* control;
    const char* handler;
  };
  const Editor editors[] = {
      {window->txtI2CClockFreqKHz, "txtI2CClockFreqKHz_KeyDown"},
      {window->txtI2CTargetDeviceAddress, "txtI2CTargetDeviceAddress_KeyDown"},
      {window->txtI2CBytesToRead, "txtI2CBytesToRead_KeyDown"},
      {window->txtI2CReadRegisterAddress, "txtI2CReadRegisterAddress_KeyDown"},
      {window->txtI2CReadRegBytesToRead, "txtI2CReadRegBytesToRead_KeyDown"},
      {window->txtI2CWriteBytes, "txtI2CWriteBytes_KeyDown"},
      {window->txtSPITransfer, "txtSPITransfer_KeyDown"},
      {window->cboHostAdapterList, "cboHostAdapterList_KeyDown"},
  };
  auto textOf = [](QWidget* w) {
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return area->toPlainText();
    // For a combo box the text read and written is its current edit text.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    return qobject_cast<QLineEdit*>(w)->text();
  };
  auto setTextOf = [](QWidget* w, const QString& text) {
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return area->setPlainText(text);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->setEditText(text);
    qobject_cast<QLineEdit*>(w)->setText(text);
  };
  const QString text = QStringLiteral("0x1F");
  for (const Editor& e : editors) {
    SCOPED_TRACE(e.handler);
    reach(e.control);
    setTextOf(e.control, text);
    QWidget* target = focus(e.control);
    // The clipboard is cleared, so the copy check cannot pass on text left behind by an earlier
    // step.
    QApplication::clipboard()->clear();
    recorder.clear();
    // (Alt alone is left out: released, it opens the menu bar, as in any program.)
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_CapsLock}) QTest::keyClick(target, key);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    // Select all followed by copy has to put the whole text on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(textOf(e.control), QString());
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(textOf(e.control), text);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    // Cut empties the field, paste brings back "0x1F" and undo removes the paste again. None of
    // these may reach KeyDown.
    EXPECT_EQ(textOf(e.control), QString()) << "undo takes the paste back";
    EXPECT_EQ(countOf(e.handler), 0);
    // A plain key still goes through KeyDown.
    QTest::keyClick(target, Qt::Key_1);
    EXPECT_EQ(countOf(e.handler), 1);
  }
}

TEST_F(MainWindowEventTest, SerialPortEventsReachTheirHandlers) {
  // The port's signals are emitted directly, and their handlers must be called in the same order.
  emit window->COMPort->dataAvailable();
  emit window->COMPort->lineStateChanged();
  const std::vector<HandlerCall> calls = recorder.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "COMPort_DataAvailable");
  EXPECT_EQ(calls[1].name, "COMPort_LineStateChanged");
}

TEST_F(MainWindowEventTest, InputOnTheBoundPortRaisesDataAvailable) {
  int master = -1, slave = -1;
  // openpty gives a connected pair: bytes written to the master appear as input on the slave.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  const QString device = QString::fromLocal8Bit(::ttyname(slave));
  // The port is bound with the last part of the device path as its name and the full path as its
  // location. For example, /dev/pts/3 gives "3".
  window->COMPort->bind({device.section(QLatin1Char('/'), -1), device});
  ASSERT_TRUE(window->COMPort->open());
  recorder.clear();
  ASSERT_EQ(::write(master, "-OK\r\n", 5), 5);
  // The test polls for up to 10 seconds for at least one DataAvailable call.
  QTRY_VERIFY_WITH_TIMEOUT(countOf("COMPort_DataAvailable") >= 1, 10000);
  // The port is closed before the pty file descriptors it uses.
  window->COMPort->close();
  ::close(slave);
  ::close(master);
}

TEST_F(MainWindowEventTest, EachTimerArmedOnceFiresOnce) {
  const std::pair<QTimer*, const char*> timers[] = {{window->IDTimer, "IDTimer_Action"},
                                                    {window->pollTimer, "pollTimer_Action"},
                                                    {window->disconnectTimer, "disconnectTimer_Action"}};
  for (const auto& [timer, handler] : timers) {
    recorder.clear();
    timer->start();
    // Each timer is started once and its handler has to be called within 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(countOf(handler), 1, 10000);
    // One period more passes without a second firing.
    QTest::qWait(timer->interval() + 50);
    EXPECT_EQ(countOf(handler), 1) << handler;
    EXPECT_EQ(recorder.calls().size(), 1u) << handler;
  }
}

TEST_F(MainWindowEventTest, AFileDownloadRaisesFileReceivedOtherRequestsDoNot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile source(dir.filePath(QStringLiteral("manifest.json")));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("{}");
  source.close();
  // A local file URL lets the request complete without a network.
  const QUrl url = QUrl::fromLocalFile(source.fileName());

  QNetworkReply* plain = window->tarvoCDN->get(QNetworkRequest(url));
  QTRY_VERIFY_WITH_TIMEOUT(plain->isFinished(), 10000);
  // Events are processed once the reply has finished, so a handler that was queued would already
  // have run before the count of 0 is checked.
  QApplication::processEvents();
  EXPECT_EQ(countOf("tarvoCDN_FileReceived"), 0);

  QNetworkRequest download(url);
  // Only a request carrying the file attribute is expected to raise FileReceived.
  download.setAttribute(MainWindow::kCdnFileAttribute, dir.filePath(QStringLiteral("saved.bin")));
  QNetworkReply* file = window->tarvoCDN->get(download);
  QTRY_COMPARE_WITH_TIMEOUT(countOf("tarvoCDN_FileReceived"), 1, 10000);
  plain->deleteLater();
  file->deleteLater();
}

TEST_F(MainWindowEventTest, RescanWaitsTwoAndAHalfSecondsThenRunsOnTheGuiThread) {
  QElapsedTimer clock;
  clock.start();
  window->updateDeviceListThread->start();
  QTRY_COMPARE_WITH_TIMEOUT(countOf("updateDeviceListThread_UserInterfaceUpdate"), 1, 10000);
  // 2400 ms leaves 100 ms of slack below the 2500 ms interval for timer precision.
  EXPECT_GE(clock.elapsed(), 2400);
  const std::vector<HandlerCall> calls = recorder.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].onGuiThread);
}

}  // namespace
