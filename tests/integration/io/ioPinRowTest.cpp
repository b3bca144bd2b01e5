// The IO page's pin rows against the simulated adapter: what each control sends, what each
// reported mode shows, and the exchanges a reported mode sets off.
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include "integration/io/ioWindowFixture.h"

namespace {

using Names = std::set<std::string>;

const Names kStatusOnly{"lblIOCtrlStatus"};
const Names kDigitalIn{"lblValueTitleIO", "btnUpdateValueIO", "txtValueIO", "lblValueUnitsIO"};
const Names kDigitalOut{"lblValueTitleIO", "btnSetHighIO", "btnSetLowIO", "txtValueIO", "lblValueUnitsIO"};
const Names kPwm{"lblFreqTitleIO", "sldPWMFreqIO",  "txtPWMFreqIO",  "lblPWMFreqUnitsIO",
                 "lblDutyTitleIO", "sldPWMDutyIO", "txtPWMDutyIO", "lblPWMDutyUnitsIO"};
const Names kAnalogOut{"lblValueTitleIO", "txtValueIO", "lblValueUnitsIO", "sldOutValueIO"};

// Moves a slider the way a drag does: pressed, through the positions, let go.
void drag(QSlider* slider, std::initializer_list<int> positions) {
  slider->setSliderDown(true);
  for (int p : positions) slider->setSliderPosition(p);
  slider->setSliderDown(false);
}

// ---- what the row controls send ----

class ioRowControls;

struct ControlCase {
  const char* name;
  std::function<void(ioRowControls&, MainWindow&)> act;
  QStringList wire;
  std::function<void(MainWindow&)> check;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ioRowControls : public ioWindowFixture, public ::testing::WithParamInterface<ControlCase> {
 public:
  // The fixture's helpers, for the table's actions.
  void pwm(int pin) { showPwm(pin); }
  void row(int pin, int index) { placeRow(pin, index); }
  void mode(const QString& word) { adapter->operationMode = word; }
  void answerAll() { settle(); }
};

TEST_P(ioRowControls, SendsItsCommandsAndFillsItsFields) {
  GetParam().act(*this, main);
  EXPECT_EQ(wireSinceLast(), GetParam().wire);
  GetParam().check(main);
}

const ControlCase kControlCases[] = {
    {"SetHighShowsOneAtOnce",
     [](ioRowControls&, MainWindow& w) {
       MainWindow::pushButton(w.btnSetHighIO[3]);
       EXPECT_EQ(w.txtValueIO[3]->text(), "1");  // before any answer
     },
     {"IO3 VALUE HIGH"},
     [](MainWindow& w) { EXPECT_EQ(w.txtValueIO[3]->text(), "1"); }},
    {"SetLowShowsZero", [](ioRowControls&, MainWindow& w) { MainWindow::pushButton(w.btnSetLowIO[0]); },
     {"IO0 VALUE LOW"},
     [](MainWindow& w) { EXPECT_EQ(w.txtValueIO[0]->text(), "0"); }},
    {"UpdateReadsTheValueLater",
     [](ioRowControls&, MainWindow& w) {
       w.txtValueIO[2]->setText("old");
       MainWindow::pushButton(w.btnUpdateValueIO[2]);
       EXPECT_EQ(w.txtValueIO[2]->text(), "old");
     },
     {"IO2 VALUE ?"},
     [](MainWindow& w) { EXPECT_EQ(w.txtValueIO[2]->text(), "HIGH"); }},  // a digital input reads HIGH
    {"OutputSliderSendsOnceOnRelease",
     [](ioRowControls&, MainWindow& w) { drag(w.sldOutValueIO[1], {100, 300, 512}); },
     {"IO1 VALUE 512"},
     [](MainWindow& w) { EXPECT_EQ(w.txtValueIO[1]->text(), "512"); }},
    {"DutySliderSendsEachPositionWhileDragged",
     [](ioRowControls& f, MainWindow& w) {
       w.sldPWMDutyIO[4]->setSliderDown(true);
       w.sldPWMDutyIO[4]->setSliderPosition(1000);
       f.answerAll();
       w.sldPWMDutyIO[4]->setSliderPosition(1024);
       w.sldPWMDutyIO[4]->setSliderDown(false);
     },
     {"IO4 VALUE 1000", "IO4 VALUE 1024"},
     [](MainWindow& w) { EXPECT_EQ(w.txtPWMDutyIO[4]->text(), "1024"); }},
    {"FrequencyLeavesAPartnerNotShowingPwm",
     [](ioRowControls&, MainWindow& w) { w.sldPWMFreqIO[0]->setValue(1000); },
     {"IO0 PWMFREQ 1000"},
     [](MainWindow& w) {
       EXPECT_EQ(w.sldPWMFreqIO[2]->value(), 10000);
       EXPECT_EQ(w.txtPWMFreqIO[2]->text(), "");
     }},
    {"FrequencyOfIO1HasNoPartner",
     [](ioRowControls& f, MainWindow& w) {
       for (int pin : {0, 2, 3, 4}) f.pwm(pin);
       w.sldPWMFreqIO[1]->setValue(1000);
     },
     {"IO1 PWMFREQ 1000"},
     [](MainWindow& w) {
       for (int pin : {0, 2, 3, 4}) EXPECT_EQ(w.sldPWMFreqIO[pin]->value(), 10000) << pin;
     }},
    {"PartnerAlreadyAtTheValueGetsNothing",
     [](ioRowControls& f, MainWindow& w) {
       f.pwm(2);
       {
         const QSignalBlocker quiet(w.sldPWMFreqIO[2]);
         w.sldPWMFreqIO[2]->setValue(1000);
       }
       w.sldPWMFreqIO[0]->setValue(1000);
     },
     {"IO0 PWMFREQ 1000"},
     [](MainWindow&) {}},
    {"TypedFrequencySendsNothing",
     [](ioRowControls& f, MainWindow& w) {
       f.pwm(0);
       QTest::keyClicks(w.txtPWMFreqIO[0], "5000");
       QTest::keyClick(w.txtPWMFreqIO[0], Qt::Key_Return);
     },
     {},
     [](MainWindow& w) { EXPECT_EQ(w.sldPWMFreqIO[0]->value(), 10000); }},
    {"DashesSendDigitalInput",
     [](ioRowControls& f, MainWindow& w) {
       f.row(4, 2);
       w.cboModeIO[4]->setCurrentIndex(0);
     },
     // The report of DIN finds the row at "----" and leaves it there.
     {"IO4 MODE DIN", "IO4 MODE ?"},
     [](MainWindow& w) { EXPECT_EQ(w.cboModeIO[4]->currentText(), "----"); }},
    {"AnalogOutputOnIO1", [](ioRowControls&, MainWindow& w) { w.cboModeIO[1]->setCurrentIndex(3); },
     {"IO1 MODE AOUT", "IO1 MODE ?"},
     [](MainWindow& w) { EXPECT_FALSE(w.sldOutValueIO[1]->isHidden()); }},
    {"EveryWordIsSentWhateverThePinHas",
     [](ioRowControls&, MainWindow& w) {
       w.cboModeIO[0]->setCurrentIndex(2);
       w.cboModeIO[0]->setCurrentIndex(4);
     },
     // Both mode commands are queued before the first answer; each answer asks for the mode, and
     // the report of AIN reads the value through the pushed Update.
     {"IO0 MODE DOUT", "IO0 MODE AIN", "IO0 MODE ?", "IO0 MODE ?", "IO0 VALUE ?", "IO0 VALUE ?"},
     [](MainWindow& w) { EXPECT_EQ(w.cboModeIO[0]->currentText(), "AIN"); }},
    {"NothingInSpiModeOnAnyPin",
     [](ioRowControls& f, MainWindow& w) {
       f.mode("spi");
       for (int pin = 0; pin < 5; ++pin) w.cboModeIO[pin]->setCurrentIndex(2);
     },
     {},
     [](MainWindow&) {}},
    {"TextThatIsNoWordSendsNothing", [](ioRowControls&, MainWindow& w) { w.cboModeIO[2]->setEditText("---"); },
     {},
     [](MainWindow&) {}},
};

INSTANTIATE_TEST_SUITE_P(IO, ioRowControls, ::testing::ValuesIn(kControlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no adapter in use (the window open, nothing connected) no control sends anything and
// the slider fields keep their text.
class ioRowsWithoutAdapter : public ioWindowFixture {
 protected:
  ioRowsWithoutAdapter() : ioWindowFixture(ConnectedWindow::Start::Opened) {}
};

TEST_F(ioRowsWithoutAdapter, NoCommandAndTheFieldsAreKept) {
  ASSERT_EQ(main.tarvo(), nullptr);
  main.txtValueIO[1]->setText("keep");
  main.txtPWMDutyIO[4]->setText("keep");
  main.txtPWMFreqIO[0]->setText("keep");
  MainWindow::pushButton(main.btnSetHighIO[1]);
  MainWindow::pushButton(main.btnSetLowIO[1]);
  MainWindow::pushButton(main.btnUpdateValueIO[1]);
  drag(main.sldOutValueIO[1], {512});
  drag(main.sldPWMDutyIO[4], {700});
  main.sldPWMFreqIO[0]->setValue(2000);
  main.cboModeIO[3]->setCurrentIndex(2);
  main.updateIOpinMode(2, "DOUT");  // its value read needs an adapter too
  EXPECT_EQ(wireSinceLast(), QStringList());
  EXPECT_EQ(main.txtValueIO[1]->text(), "keep");
  EXPECT_EQ(main.txtPWMDutyIO[4]->text(), "keep");
  EXPECT_EQ(main.txtPWMFreqIO[0]->text(), "keep");
  EXPECT_EQ(f.services.messages, QStringList());
}

// ---- the frequency mirror's order ----

class ioFrequencyMirror : public ioWindowFixture {};

TEST_F(ioFrequencyMirror, OwnCommandPartnerCommandPartnerFieldOwnFieldAndNoThird) {
  showPwm(0);
  showPwm(2);
  QStringList order;
  // Commands are only queued during the handler (nothing is answered meanwhile), so the queue's
  // size tells how many were queued when each field is written.
  for (int pin : {0, 2}) {
    QObject::connect(main.txtPWMFreqIO[pin], &QLineEdit::textChanged, [&, pin] {
      order << QStringLiteral("field IO%1 after %2 commands").arg(pin).arg(queue().size());
    });
  }
  main.sldPWMFreqIO[2]->setValue(4000);
  EXPECT_EQ(order, QStringList({"field IO0 after 2 commands", "field IO2 after 2 commands"}));
  EXPECT_EQ(wireSinceLast(), QStringList({"IO2 PWMFREQ 4000", "IO0 PWMFREQ 4000"}));
  EXPECT_EQ(sim.state().pins[0].pwmFreq, "4000");
  EXPECT_EQ(sim.state().pins[2].pwmFreq, "4000");
}

// ---- every pin with a frequency partner, both ways ----

struct PartnerCase {
  int moved;
  int partner;
};

void PrintTo(const PartnerCase& c, std::ostream* os) { *os << "IO" << c.moved << " to IO" << c.partner; }

class ioFrequencyPartner : public ioWindowFixture, public ::testing::WithParamInterface<PartnerCase> {};

// Every row shows PWM, so a frequency copied to any other pin would go out on the wire.
TEST_P(ioFrequencyPartner, ReachesThePartnerAndNoOtherPin) {
  const PartnerCase& c = GetParam();
  for (int pin = 0; pin < 5; ++pin) showPwm(pin);
  QByteArray before[5];
  for (int pin = 0; pin < 5; ++pin) before[pin] = sim.state().pins[pin].pwmFreq;

  main.sldPWMFreqIO[c.moved]->setValue(2500);
  EXPECT_EQ(wireSinceLast(), QStringList({QStringLiteral("IO%1 PWMFREQ 2500").arg(c.moved),
                                          QStringLiteral("IO%1 PWMFREQ 2500").arg(c.partner)}));
  for (int pin = 0; pin < 5; ++pin) {
    const bool pair = pin == c.moved || pin == c.partner;
    EXPECT_EQ(main.sldPWMFreqIO[pin]->value(), pair ? 2500 : 10000) << pin;
    EXPECT_EQ(main.txtPWMFreqIO[pin]->text(), pair ? "2500" : "10000") << pin;
    EXPECT_EQ(sim.state().pins[pin].pwmFreq, pair ? QByteArray("2500") : before[pin]) << pin;
  }
}

INSTANTIATE_TEST_SUITE_P(IO, ioFrequencyPartner,
                         ::testing::Values(PartnerCase{0, 2}, PartnerCase{2, 0}, PartnerCase{3, 4},
                                           PartnerCase{4, 3}),
                         [](const auto& info) {
                           return "IO" + std::to_string(info.param.moved) + "ToIO" +
                                  std::to_string(info.param.partner);
                         });

// ---- a drag ends with the adapter at the last position ----

class ioSliderDrag : public ioWindowFixture {
 protected:
  // Every position from..to in steps, faster than the adapter answers (nothing is answered
  // during the drag), then let go.
  static void dragThrough(QSlider* slider, int from, int to, int step) {
    slider->setSliderDown(true);
    for (int p = from; step > 0 ? p <= to : p >= to; p += step) slider->setSliderPosition(p);
    slider->setSliderDown(false);
  }
};

TEST_F(ioSliderDrag, DutyEndsAtTheLastPositionWithoutFillingTheQueue) {
  showPwm(4);
  dragThrough(main.sldPWMDutyIO[4], 0, 1020, 4);  // 256 positions, four times the queue
  main.sldPWMDutyIO[4]->setValue(1024);
  const QStringList wire = wireSinceLast();
  EXPECT_LE(wire.size(), 3) << wire.join(" | ").toStdString();
  EXPECT_EQ(wire.value(wire.size() - 1), "IO4 VALUE 1024");
  EXPECT_EQ(sim.state().pins[4].value, "1024");
  EXPECT_EQ(main.txtPWMDutyIO[4]->text(), "1024");
  EXPECT_EQ(f.services.messages, QStringList());
}

TEST_F(ioSliderDrag, FrequencyAndItsPartnerEndAtTheLastPosition) {
  showPwm(0);
  showPwm(2);
  dragThrough(main.sldPWMFreqIO[0], 800, 80000, 400);  // 199 positions, two commands each
  const QStringList wire = wireSinceLast();
  EXPECT_LE(wire.size(), 4) << wire.join(" | ").toStdString();
  EXPECT_EQ(sim.state().pins[0].pwmFreq, "80000");
  EXPECT_EQ(sim.state().pins[2].pwmFreq, "80000");
  EXPECT_EQ(main.txtPWMFreqIO[0]->text(), "80000");
  EXPECT_EQ(main.txtPWMFreqIO[2]->text(), "80000");
  EXPECT_EQ(f.services.messages, QStringList());
}

TEST_F(ioSliderDrag, AButtonPressIsNeitherReplacedNorOvertaken) {
  showPwm(3);
  QSlider* duty = main.sldPWMDutyIO[3];
  duty->setSliderDown(true);
  duty->setSliderPosition(10);
  ASSERT_TRUE(sim.waitForReceivedContaining("IO3 VALUE 10\n"));  // on the wire, so no longer replaceable
  duty->setSliderPosition(20);
  duty->setSliderPosition(30);
  MainWindow::pushButton(main.btnSetHighIO[3]);
  duty->setSliderPosition(40);
  duty->setSliderPosition(60);
  duty->setSliderDown(false);
  EXPECT_EQ(wireSinceLast(), QStringList({"IO3 VALUE 10", "IO3 VALUE 30", "IO3 VALUE HIGH", "IO3 VALUE 60"}));
  EXPECT_EQ(sim.state().pins[3].value, "60");
}

// ---- the mode list's keys and wheel ----

class ioModeList : public ioWindowFixture {};

TEST_F(ioModeList, TypedLettersAreConsumedArrowsStepOneCommandEach) {
  QComboBox* combo = main.cboModeIO[3];
  placeRow(3, 0);
  combo->setFocus();
  QTest::keyClicks(combo, "dout");
  QTest::keyClick(combo, Qt::Key_Delete);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->currentText(), "----");
  EXPECT_EQ(wireSinceLast(), QStringList());

  QTest::keyClick(combo, Qt::Key_Down);
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(wireSinceLast(), QStringList({"IO3 MODE DIN", "IO3 MODE DOUT", "IO3 MODE ?", "IO3 MODE ?",
                                          "IO3 VALUE ?", "IO3 VALUE ?"}));
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(wireSinceLast().value(0), "IO3 MODE DIN");
}

TEST_F(ioModeList, PastedOrCutTextIsNoChoiceAndSendsNothing) {
  QComboBox* combo = main.cboModeIO[1];
  placeRow(1, 2);
  combo->setFocus();
  QGuiApplication::clipboard()->setText(QStringLiteral("aout"));
  QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(combo->lineEdit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(wireSinceLast(), QStringList());
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(combo->currentText(), "DOUT");
  QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(combo->lineEdit(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(wireSinceLast(), QStringList());
  EXPECT_EQ(combo->currentText(), "DOUT");
}

TEST_F(ioModeList, WheelNeitherMovesTheRowNorSends) {
  QComboBox* combo = main.cboModeIO[0];
  placeRow(0, 0);
  // Over the list itself and over its text part, which hands the wheel on to the list.
  for (QWidget* target : {static_cast<QWidget*>(combo), static_cast<QWidget*>(combo->lineEdit())}) {
    for (int delta : {-120, 120, -120}) {
      QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &wheel);
    }
  }
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(wireSinceLast(), QStringList());
}

// ---- what each reported mode shows, and the exchange it sets off ----

struct PresentCase {
  const char* name;
  int pin;
  int startRow;
  QString mode;
  int row;             // the combo's row right after the report
  Names shown;         // right after the report
  QString valueTitle;  // empty: not looked at
  QStringList wire;    // the echo, the value reads and the exchange they set off
  Names shownAtEnd;    // once the exchange has ended
  QString spiMode = {};  // set: the adapter is in this mode
};

void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class ioRowPresentation : public ioWindowFixture, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(ioRowPresentation, ShowsExactlyTheModesControlsAndEchoesAMovedRow) {
  const PresentCase& c = GetParam();
  if (!c.spiMode.isEmpty()) adapter->operationMode = c.spiMode;
  placeRow(c.pin, c.startRow);
  main.lblIOCtrlStatus[c.pin]->setText("before");

  main.updateIOpinMode(c.pin, c.mode);
  EXPECT_EQ(main.cboModeIO[c.pin]->currentIndex(), c.row);
  EXPECT_EQ(shown(c.pin), c.shown);
  if (c.shown == kStatusOnly && c.mode != "Unassigned") {
    EXPECT_EQ(main.lblIOCtrlStatus[c.pin]->text(), "before");
  }
  if (!c.valueTitle.isEmpty()) {
    EXPECT_EQ(main.lblValueTitleIO[c.pin]->text(), c.valueTitle);
  }
  EXPECT_EQ(wireSinceLast(), c.wire);
  EXPECT_EQ(shown(c.pin), c.shownAtEnd);
}

// The simulated pins start as digital inputs, and a digital input reads HIGH.
const PresentCase kPresentCases[] = {
    {"UnassignedFromDigitalOutput", 0, 2, "Unassigned", 0, kStatusOnly, "", {"IO0 MODE DIN", "IO0 MODE ?"},
     kStatusOnly},
    {"DigitalInputOnDashesKeepsTheRow", 2, 0, "DIN", 0, kStatusOnly, "Value", {}, kStatusOnly},
    {"DigitalInputFromDigitalOutput", 2, 2, "din", 1, kDigitalIn, "Value",
     {"IO2 MODE DIN", "IO2 VALUE ?", "IO2 MODE ?", "IO2 VALUE ?"}, kDigitalIn},
    {"DigitalOutputReadsTwice", 3, 0, "DOUT", 2, kDigitalOut, "Output",
     {"IO3 MODE DOUT", "IO3 VALUE ?", "IO3 MODE ?", "IO3 VALUE ?"}, kDigitalOut},
    {"PwmOnTheRowAlreadyShown", 4, 3, "PWM", 3, kPwm, "", {}, kPwm},
    {"AnalogInput", 0, 1, "AIN", 4, kDigitalIn, "Value",
     {"IO0 MODE AIN", "IO0 VALUE ?", "IO0 MODE ?", "IO0 VALUE ?"}, kDigitalIn},
    {"AnalogOutputOnIO1", 1, 0, "AOUT", 3, kAnalogOut, "Value", {"IO1 MODE AOUT", "IO1 MODE ?"}, kAnalogOut},
    // IO1's row 3 reads "AOUT": the PWM controls show, the echo sends AOUT and its report shows AOUT.
    {"PwmOnIO1", 1, 0, "PWM", 3, kPwm, "", {"IO1 MODE AOUT", "IO1 MODE ?"}, kAnalogOut},
    // IO0's row 3 reads "PWM".
    {"AnalogOutputOnIO0", 0, 0, "AOUT", 3, kAnalogOut, "Value", {"IO0 MODE PWM", "IO0 MODE ?"}, kPwm},
    {"ReportOfTheShownRowSendsNoEcho", 3, 2, "DOUT", 2, kDigitalOut, "Output", {"IO3 VALUE ?"}, kDigitalOut},
    {"NoEchoInSpiMode", 0, 0, "DOUT", 2, kDigitalOut, "Output", {"IO0 VALUE ?"}, kDigitalOut, "SPI"},
};

INSTANTIATE_TEST_SUITE_P(IO, ioRowPresentation, ::testing::ValuesIn(kPresentCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ioRowTexts : public ioWindowFixture {};

TEST_F(ioRowTexts, UnassignedIsItalicWithItsStatus) {
  QFont upright = main.lblIOCtrlStatus[2]->font();
  upright.setItalic(false);
  main.lblIOCtrlStatus[2]->setFont(upright);
  main.updateIOpinMode(2, "unassigned");
  EXPECT_EQ(main.lblIOCtrlStatus[2]->text(), "[This channel is currently unassigned.]");
  EXPECT_TRUE(main.lblIOCtrlStatus[2]->font().italic());
}

TEST_F(ioRowTexts, SlidersFillTheirFieldsAndOtherFieldsAreKept) {
  main.txtValueIO[3]->setText("kept");
  main.updateIOpinMode(3, "PWM");  // row 0 moves to 3: untouched sliders
  EXPECT_EQ(main.txtPWMFreqIO[3]->text(), "10000");
  EXPECT_EQ(main.txtPWMDutyIO[3]->text(), "0");
  main.updateIOpinMode(3, "DOUT");
  EXPECT_EQ(main.txtValueIO[3]->text(), "kept");
  main.sldOutValueIO[1]->setValue(512);
  main.updateIOpinMode(1, "AOUT");
  EXPECT_EQ(main.txtValueIO[1]->text(), "512");
}

TEST_F(ioRowTexts, ARowUnderTheDisconnectDashesIsSelectedAgain) {
  // A disconnect writes "---" over the list and leaves its row; a report of that row's mode
  // shows its text again, which counts as a change.
  placeRow(0, 2);
  {
    const QSignalBlocker quiet(main.cboModeIO[0]);
    main.cboModeIO[0]->setEditText("---");
  }
  main.updateIOpinMode(0, "DOUT");
  EXPECT_EQ(main.cboModeIO[0]->currentText(), "DOUT");
  EXPECT_EQ(wireSinceLast(), QStringList({"IO0 MODE DOUT", "IO0 VALUE ?", "IO0 MODE ?", "IO0 VALUE ?"}));
  // Nor is "DIN" over dashes standing on row 0 the reduced case: row 1 is selected.
  placeRow(2, 0);
  {
    const QSignalBlocker quiet(main.cboModeIO[2]);
    main.cboModeIO[2]->setEditText("---");
  }
  main.updateIOpinMode(2, "DIN");
  EXPECT_EQ(main.cboModeIO[2]->currentText(), "DIN");
  EXPECT_EQ(shown(2), kDigitalIn);
}

TEST_F(ioRowTexts, AnInputOnADisabledRowIsStillRead) {
  // Taken rows are greyed out, and a disabled button cannot be clicked; the read goes out anyway.
  placeRow(4, 1);
  main.gpbIOCtrl[4]->setEnabled(false);
  main.updateIOpinMode(4, "AIN");
  EXPECT_EQ(wireSinceLast(), QStringList({"IO4 MODE AIN", "IO4 VALUE ?", "IO4 MODE ?", "IO4 VALUE ?"}));
  EXPECT_EQ(main.txtValueIO[4]->text(), "1.65");  // the simulated reading is "2048 1.65"
}

TEST_F(ioRowTexts, OtherWordsChangeNothing) {
  placeRow(0, 2);
  main.updateIOpinMode(0, "DOUT");
  wireSinceLast();
  for (const char* word : {"", "----", "DOUT\r\n-OK", "PWMX", "Output"}) {
    main.updateIOpinMode(0, word);
    EXPECT_EQ(main.cboModeIO[0]->currentIndex(), 2) << word;
    EXPECT_EQ(shown(0), kDigitalOut) << word;
  }
  main.updateIOpinMode(5, "DIN");
  main.updateIOpinMode(-1, "DIN");
  EXPECT_EQ(wireSinceLast(), QStringList());
}

// ---- values and the chip select ----

TEST_F(ioRowTexts, ValueShowsTheSecondPieceOrTheWholeText) {
  const struct {
    QString reply, field;
  } cases[] = {{"HIGH", "HIGH"}, {"2048 1.65", "1.65"}, {"1 2 3", "2"}, {" 7 8", "7"},
               {"5  6", ""},     {"", ""},               {"x ", ""}};
  for (const auto& c : cases) {
    main.updateIOPinValue(4, c.reply);  // the field is hidden: filled all the same
    EXPECT_EQ(main.txtValueIO[4]->text(), c.field) << c.reply.toStdString();
  }
  EXPECT_TRUE(main.txtValueIO[4]->isHidden());
}

TEST_F(ioRowTexts, ChipSelectTakesOnePinAndFreesTheOther) {
  const struct {
    int row, cs, other;
  } cases[] = {{1, 1, 0}, {0, 0, 1}, {-1, 0, 1}};
  const QString csStatus = "[This channel is currently assigned to SPI (CS).]";
  for (const auto& c : cases) {
    adapter->operationMode = "SPI";  // no echo: only the rows are looked at here
    for (int pin : {0, 1}) {
      placeRow(pin, 2);
      main.updateIOpinMode(pin, "DOUT");
    }
    main.updateIOPinChipSelect(c.row);
    for (QWidget* w : {static_cast<QWidget*>(main.gpbIOCtrl[c.cs]),
                       static_cast<QWidget*>(main.cboModeIO[c.cs]), static_cast<QWidget*>(main.lblNameIO[c.cs])}) {
      EXPECT_FALSE(w->isEnabled()) << c.row;
    }
    for (QWidget* w : {static_cast<QWidget*>(main.gpbIOCtrl[c.other]),
                       static_cast<QWidget*>(main.cboModeIO[c.other]),
                       static_cast<QWidget*>(main.lblNameIO[c.other])}) {
      EXPECT_TRUE(w->isEnabled()) << c.row;
    }
    EXPECT_EQ(main.lblIOCtrlStatus[c.cs]->text(), csStatus);
    EXPECT_EQ(main.lblIOCtrlStatus[c.other]->text(), "[This channel is currently unassigned.]");
    for (int pin : {0, 1}) {
      EXPECT_EQ(shown(pin), kStatusOnly) << c.row;
      EXPECT_EQ(main.cboModeIO[pin]->currentIndex(), 0) << c.row;
    }
  }
  // Only the value reads of the DOUT reports went out.
  for (const QString& command : wireSinceLast()) EXPECT_TRUE(command.endsWith("VALUE ?")) << command.toStdString();
}

TEST_F(ioRowTexts, ChipSelectOutsideSpiEchoesDigitalInputForBothMovedRows) {
  for (int pin : {0, 1}) placeRow(pin, 2);
  main.updateIOPinChipSelect(1);
  EXPECT_EQ(wireSinceLast(), QStringList({"IO1 MODE DIN", "IO0 MODE DIN", "IO1 MODE ?", "IO0 MODE ?"}));
}

}  // namespace
