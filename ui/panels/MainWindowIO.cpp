// IO page; index is the pin of the member that raised the event.
#include "ui/main/MainWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <array>
#include <initializer_list>

#include "protocol/replyGrammar.h"
#include "protocol/tarvoHostAdapter.h"

namespace {

using replyGrammar::textIs;
using Mode = tarvoHostAdapter::ioPinOpMode;

const QString kUnassignedStatus = QStringLiteral("[This channel is currently unassigned.]");
const QString kChipSelectStatus = QStringLiteral("[This channel is currently assigned to SPI (CS).]");
const QString kNoRowText = QStringLiteral("----");
const QString kDisconnectedText = QStringLiteral("---");

bool isPin(qint64 pin) { return pin >= 0 && pin <= 4; }

// Pins whose PWM outputs share a timer, so a frequency set on one is set on the other; IO1 has none.
int frequencyPartner(int pin) {
  switch (pin) {
    case 0: return 2;
    case 2: return 0;
    case 3: return 4;
    case 4: return 3;
    default: return -1;
  }
}

// The mode words a combo row can send, with the stored mode that makes sending it unnecessary.
struct ModeWord {
  QString word;
  Mode stored;
};
const std::array<ModeWord, 5> kModeWords{{{QStringLiteral("DIN"), Mode::din},
                                          {QStringLiteral("DOUT"), Mode::dout},
                                          {QStringLiteral("PWM"), Mode::pwm},
                                          {QStringLiteral("AIN"), Mode::ain},
                                          {QStringLiteral("AOUT"), Mode::aout}}};

Mode storedMode(const tarvoHostAdapter& adapter, int pin) {
  const std::array<Mode, 5> stored{adapter.pinOpModeIO0, adapter.pinOpModeIO1, adapter.pinOpModeIO2,
                                   adapter.pinOpModeIO3, adapter.pinOpModeIO4};
  return stored[pin];
}

// The controls of a row's group box, each shown by some presentations and hidden by the others.
enum RowControl : unsigned {
  Status = 1u << 0,
  ValueTitle = 1u << 1,
  SetHigh = 1u << 2,
  SetLow = 1u << 3,
  Update = 1u << 4,
  OutSlider = 1u << 5,
  ValueField = 1u << 6,
  ValueUnits = 1u << 7,
  FreqTitle = 1u << 8,
  FreqSlider = 1u << 9,
  FreqField = 1u << 10,
  FreqUnits = 1u << 11,
  DutyTitle = 1u << 12,
  DutySlider = 1u << 13,
  DutyField = 1u << 14,
  DutyUnits = 1u << 15,
};
constexpr unsigned kValueLine = ValueTitle | ValueField | ValueUnits;
constexpr unsigned kPwmLines =
    FreqTitle | FreqSlider | FreqField | FreqUnits | DutyTitle | DutySlider | DutyField | DutyUnits;

enum class FollowUp { none, pushUpdate, queryValue };

// How a row presents one reported mode.
struct Presentation {
  QString word;
  int comboRow;
  unsigned shown;
  QString valueTitle;  // empty: the title is not shown
  FollowUp followUp;
};
const QString kValue = QStringLiteral("Value");
const std::array<Presentation, 6> kPresentations{{
    {QStringLiteral("Unassigned"), 0, Status, {}, FollowUp::none},
    {QStringLiteral("DIN"), 1, kValueLine | Update, kValue, FollowUp::pushUpdate},
    {QStringLiteral("DOUT"), 2, kValueLine | SetHigh | SetLow, QStringLiteral("Output"), FollowUp::queryValue},
    {QStringLiteral("PWM"), 3, kPwmLines, {}, FollowUp::none},
    {QStringLiteral("AIN"), 4, kValueLine | Update, kValue, FollowUp::pushUpdate},
    {QStringLiteral("AOUT"), 3, kValueLine | OutSlider, kValue, FollowUp::none},
}};
const Presentation& kDigitalInput = kPresentations[1];

const Presentation* presentationOf(const QString& mode) {
  for (const Presentation& p : kPresentations) {
    if (textIs(mode, p.word)) return &p;
  }
  return nullptr;
}

// The combo stands on the row and reads its text (a text that is no row, such as the "---" of a
// disconnect, stands on no row).
bool showsRow(const QComboBox& combo, int row) {
  return combo.currentIndex() == row && combo.currentText() == combo.itemText(row);
}

}  // namespace

// An analog level and a PWM duty both go to the adapter as the pin's value. A drag replaces its
// own unsent value, so the queue holds one per pin and the last position always goes out.
void MainWindow::sendSliderAsValue(int pin, QSlider* slider, QLineEdit* field) {
  const auto adapter = tarvo();
  if (!adapter) return;
  if (bridgeRefuses(slider)) {
    showKeptValue(slider);
    return;
  }
  const QString value = QString::number(slider->value());
  field->setText(value);
  adapter->setIOpinValue(pin, value, true);
}

void MainWindow::btnSetHighIO_Action(int index) {
  const auto adapter = tarvo();
  if (!adapter || bridgeRefuses()) return;
  adapter->setIOpinValue(index, QStringLiteral("HIGH"));
  txtValueIO[index]->setText(QStringLiteral("1"));
}

void MainWindow::btnSetLowIO_Action(int index) {
  const auto adapter = tarvo();
  if (!adapter || bridgeRefuses()) return;
  adapter->setIOpinValue(index, QStringLiteral("LOW"));
  txtValueIO[index]->setText(QStringLiteral("0"));
}

void MainWindow::btnUpdateValueIO_Action(int index) {
  const auto adapter = tarvo();
  if (!adapter) return;
  adapter->getIOpinValue(index);
}

void MainWindow::sldOutValueIO_ValueChanged(int index) {
  sendSliderAsValue(index, sldOutValueIO[index], txtValueIO[index]);
}

void MainWindow::sldPWMDutyIO_ValueChanged(int index) {
  sendSliderAsValue(index, sldPWMDutyIO[index], txtPWMDutyIO[index]);
}

void MainWindow::sldPWMFreqIO_ValueChanged(int index) {
  const auto adapter = tarvo();
  if (!adapter) return;
  // Refused, the partner is not moved either.
  if (bridgeRefuses(sldPWMFreqIO[index])) {
    showKeptValue(sldPWMFreqIO[index]);
    return;
  }
  const int hertz = sldPWMFreqIO[index]->value();
  adapter->setIOpinPWMFreq(index, hertz, true);
  // The partner's own handler runs inside setValue; back here its slider already holds the value,
  // so the mirror stops after one hop. The IO page need not be on screen: ask the slider itself.
  const int partner = frequencyPartner(index);
  if (partner >= 0 && !sldPWMFreqIO[partner]->isHidden()) sldPWMFreqIO[partner]->setValue(hertz);
  txtPWMFreqIO[index]->setText(QString::number(hertz));
}

bool MainWindow::cboModeIO_KeyDown(int, const QString& key) {
  // Only the up and down arrows may move the row; typed text never reaches the list.
  const char16_t code = key.isEmpty() ? 0 : key.at(0).unicode();
  return code != 30 && code != 31;
}

void MainWindow::cboModeIO_Change(int index) {
  QComboBox* combo = cboModeIO[index];
  const QString text = combo->currentText();
  // Only a chosen row is a choice. Text pasted past the key filter is put back; the disconnect's
  // "---", which is no row either, stays.
  if (text != combo->itemText(combo->currentIndex())) {
    if (text != kDisconnectedText) {
      const QSignalBlocker quiet(combo);
      combo->setEditText(combo->itemText(combo->currentIndex()));
    }
    return;
  }
  const auto adapter = tarvo();
  if (!adapter) return;
  if (textIs(adapter->operationMode, QStringLiteral("SPI"))) return;
  // The list goes back to the mode the adapter was last sent or reported.
  if (bridgeRefuses()) {
    showKeptValue(combo);
    return;
  }
  if (text == kNoRowText) {
    adapter->setIOpinOpMode(index, QStringLiteral("DIN"));
    return;
  }
  for (const ModeWord& mode : kModeWords) {
    if (!textIs(text, mode.word)) continue;
    if (storedMode(*adapter, index) != mode.stored) adapter->setIOpinOpMode(index, mode.word);
    return;
  }
}

void MainWindow::updateIOpinMode(qint64 pin, const QString& mode) {
  if (!isPin(pin)) return;
  const Presentation* p = presentationOf(mode);
  if (p == nullptr) return;
  const int n = static_cast<int>(pin);
  QComboBox* combo = cboModeIO[n];

  // A digital input on a row left at "----" keeps that row: the pin reads as unassigned.
  if (p == &kDigitalInput && showsRow(*combo, 0)) {
    lblValueTitleIO[n]->setText(kValue);
    showIORowControls(n, Status);
    return;
  }

  // Moving the row raises the Change handler here and now, which sends the row's word back.
  if (!showsRow(*combo, p->comboRow)) {
    if (combo->currentIndex() != p->comboRow) {
      combo->setCurrentIndex(p->comboRow);
    } else {
      combo->setEditText(combo->itemText(p->comboRow));
    }
  }

  showIORowControls(n, p->shown);
  if (p->shown & Status) {
    lblIOCtrlStatus[n]->setText(kUnassignedStatus);
    QFont font = lblIOCtrlStatus[n]->font();
    font.setItalic(true);
    lblIOCtrlStatus[n]->setFont(font);
  }
  if (!p->valueTitle.isEmpty()) lblValueTitleIO[n]->setText(p->valueTitle);
  if (p->shown & OutSlider) txtValueIO[n]->setText(QString::number(sldOutValueIO[n]->value()));
  if (p->shown & FreqSlider) {
    txtPWMFreqIO[n]->setText(QString::number(sldPWMFreqIO[n]->value()));
    txtPWMDutyIO[n]->setText(QString::number(sldPWMDutyIO[n]->value()));
  }

  switch (p->followUp) {
    case FollowUp::pushUpdate:
      pushButton(btnUpdateValueIO[n]);
      break;
    case FollowUp::queryValue:
      if (const auto adapter = tarvo()) adapter->getIOpinValue(n);
      break;
    case FollowUp::none:
      break;
  }
}

void MainWindow::updateIOPinValue(qint64 pin, const QString& value) {
  if (!isPin(pin)) return;
  const QStringList pieces = replyGrammar::splitBlanks(value);
  txtValueIO[pin]->setText(pieces.size() >= 2 ? pieces.at(1) : value);
}

void MainWindow::updateIOPinChipSelect(qint64 pin) {
  const qint64 chipSelect = pin >= 1 ? pin : 0;
  const qint64 other = pin >= 1 ? 0 : 1;
  const auto mark = [this](qint64 row, bool free, const QString& status) {
    if (!isPin(row)) return;
    updateIOpinMode(row, QStringLiteral("Unassigned"));
    gpbIOCtrl[row]->setEnabled(free);
    cboModeIO[row]->setEnabled(free);
    lblNameIO[row]->setEnabled(free);
    lblIOCtrlStatus[row]->setText(status);
  };
  mark(chipSelect, false, kChipSelectStatus);
  mark(other, true, kUnassignedStatus);
}

void MainWindow::showIORowControls(int pin, unsigned shown) {
  const std::array<std::pair<QWidget*, unsigned>, 16> controls{{
      {lblIOCtrlStatus[pin], Status},     {lblValueTitleIO[pin], ValueTitle},
      {btnSetHighIO[pin], SetHigh},       {btnSetLowIO[pin], SetLow},
      {btnUpdateValueIO[pin], Update},    {sldOutValueIO[pin], OutSlider},
      {txtValueIO[pin], ValueField},      {lblValueUnitsIO[pin], ValueUnits},
      {lblFreqTitleIO[pin], FreqTitle},   {sldPWMFreqIO[pin], FreqSlider},
      {txtPWMFreqIO[pin], FreqField},     {lblPWMFreqUnitsIO[pin], FreqUnits},
      {lblDutyTitleIO[pin], DutyTitle},   {sldPWMDutyIO[pin], DutySlider},
      {txtPWMDutyIO[pin], DutyField},     {lblPWMDutyUnitsIO[pin], DutyUnits},
  }};
  // Hide first, so two lines sharing one place are never both on screen.
  for (const auto& [control, bit] : controls) {
    if (!(shown & bit)) control->hide();
  }
  for (const auto& [control, bit] : controls) {
    if (shown & bit) control->show();
  }
}
