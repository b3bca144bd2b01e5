// The main window's form: every control's stored record in creation order, and the builder that
// creates each control, registers it, applies its record (parent last) and only then binds its
// handlers, so that the initial values raise no handled event.
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "platform/SerialPort.h"
#include "ui/common/enhanceTextField.h"
#include "ui/common/keyText.h"
#include "ui/main/FormPlacer.h"

namespace {

// A group's frame runs along the group's own edges and its title is drawn inside it, at the top
// left, as the form's controls expect: they sit just below the group's top and beside its title,
// and would cross a frame drawn lower under a title above it.
class GroupTitleInside : public QProxyStyle {
 public:
  // Both offsets are in pixels and feed subControlRect below. For a title measuring 40 by 16 px in
  // a group whose rect starts at (0, 0), the label rect is (8, 2, 42, 16), and the contents start
  // 18 px below the group's top.
  static constexpr int kTitleInset = 8;  // from the frame's left edge
  static constexpr int kTitleTop = 2;    // from the frame's top edge

  // Only group boxes that come with a group box option are reshaped. Every other control, and any
  // group box sub-control not named in the switch, falls through to the base style unchanged.
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    if (control != CC_GroupBox) return QProxyStyle::subControlRect(control, option, sub, widget);
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (box == nullptr) return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect whole = box->rect;
    // With Qt::TextShowMnemonic, an ampersand that marks a shortcut is not measured as a
    // character, so the label rect fits the text as it is drawn.
    const QSize text = box->fontMetrics.size(Qt::TextShowMnemonic, box->text);
    switch (sub) {
      // The frame takes the whole widget rect, so it is never pushed down below the title as the
      // base style would do.
      case SC_GroupBoxFrame:
        return whole;
      case SC_GroupBoxLabel:
        // An untitled group gets an empty label rect, so no title is drawn. Its contents then
        // start 1 px inside the frame on every side.
        if (box->text.isEmpty()) return QRect();
        // The extra 2 px of width leave room for the text's edges. The intersection keeps a title
        // wider than its group inside the group's rect instead of spilling past the frame.
        return QRect(whole.left() + kTitleInset, whole.top() + kTitleTop, text.width() + 2, text.height())
            .intersected(whole);
      case SC_GroupBoxContents:
        // The 1 px inset on each side keeps children off the frame line. The top inset is the
        // title's bottom edge, kTitleTop plus the text height, so a 16 px title puts the contents
        // 18 px down.
        return whole.adjusted(1, box->text.isEmpty() ? 1 : kTitleTop + text.height(), -1, -1);
      case SC_GroupBoxCheckBox:
        // No area is reserved for a check box, so a group's title is always laid out as plain
        // text.
        return QRect();
      default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
  }

  // The base style would move the frame down by a title's height itself.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // Every primitive other than the group frame is drawn by the base style.
    if (element != PE_FrameGroupBox) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    // The painter state is saved and restored so the antialiasing, brush and pen set here do not
    // leak into whatever the style paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor window = option->palette.color(QPalette::Window);
    // The fill is the window colour with its brightness divided by 1.1, at alpha 60 of 255 so it
    // stays mostly transparent. The border uses the window colour with its brightness divided by
    // 1.4.
    QColor fill = window.darker(110);
    fill.setAlpha(60);
    painter->setBrush(fill);
    painter->setPen(window.darker(140));
    // Moving each edge in by half a pixel places the 1 px antialiased pen on pixel centres inside
    // the widget rect. The corners are rounded with a 2 px radius.
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
  }
};

// A function-local static, created on first use, so one probe is shared by every window. It stays
// empty until setHandlerProbe assigns one.
MainWindow::HandlerProbe& probe() {
  static MainWindow::HandlerProbe instance;
  return instance;
}

// Each bound handler and each non-visual event calls this with the handler's name and index before
// the handler runs. Nothing happens while no probe is set.
void reach(std::string_view handler, int index) {
  if (probe()) probe()(handler, index);
}

// Short names for FormPlacer's edge flags, so records read as lock(L | T | R). A record that never
// calls lock keeps L | T.
constexpr int L = FormPlacer::Left, T = FormPlacer::Top, R = FormPlacer::Right, B = FormPlacer::Bottom;

// The family a control's font is built from; fontFor maps each face to its families.
enum class Face { Calibri, Consolas, System };
// Selects which widget signal or callback bind attaches a hook's handler to.
enum class Event { Action, KeyDown, Change, ValueChanged, TextChange, ApplyValue };

using Plain = void (MainWindow::*)();
using Indexed = void (MainWindow::*)(int);
using Key = bool (MainWindow::*)(const QString&);
using IndexedKey = bool (MainWindow::*)(int, const QString&);
using Handler = std::variant<Plain, Indexed, Key, IndexedKey>;

// One handler binding of a record. The name is only passed to the probe; the handler is the member
// function that is called.
struct Hook {
  Event event;
  const char* name;
  Handler handler;
};

// Expands one handler name into two arguments, the name as text and the member pointer. The
// pointer's signature must match one of the Handler alternatives, or the call to on() does not
// compile.
#define HOOK(fn) #fn, &MainWindow::fn

// The values applyKind gives a QSlider. line and page become the single and page steps; live
// becomes tracking.
struct Slider {
  int min = 0, max = 0, value = 0, line = 1, page = 1;
  bool live = true;
};

// One control's stored record: what differs from the defaults every control starts with.
struct Rec {
  QString name;
  // kNoIndex for a single control. For a member of a PinSet it is the slot number, from 0 to 4 on
  // the IO page; it becomes the widget's "index" property and the argument passed to indexed
  // handlers.
  int index = MainWindow::kNoIndex;
  // Builds the widget and stores it into its MainWindow member before returning it, so the member
  // is set before the record is applied.
  std::function<QWidget*(MainWindow&)> create;
  // A non-zero value makes createControls call createNonVisual instead of building a widget from
  // this record.
  int nonVisual = 0;  // one of NonVisual for the steps that create no widget
  int panel = 0;   // page of tabMain (1 Device, 2 IO, 3 SPI, 4 I2C, 5 UART); 0 = window or group
  QString group;   // the parent group's key, empty when not in a group
  // Position in the parent's focus order. Equal numbers keep creation order in chainTabOrder.
  int tab = 0;
  QString caption;
  // Form coordinates for the control; FormPlacer receives them together with locks.
  QRect rect;
  int locks = L | T;
  bool enabled = true, visible = true, tabStop = true;
  Face face = Face::Calibri;
  // Pixel size of the font. With 0, fontFor takes the platform font's pixel size, or its point
  // size when it has no pixel size.
  int px = 14;  // 0 = the platform's default size
  bool bold = false, italic = false, centred = false;
  QStringList items;
  std::optional<Slider> slider;
  // Set on a line edit only when greater than 0; with 0 the field's own limit is left as it is.
  int maxLength = 0;
  bool readOnly = false, checked = false;
  bool opensOnPress = false;  // a list that takes no typing opens its rows from a press on its text
  QString tooltip;
  // Invalid by default, in which case labels are drawn in black.
  QColor colour;
  // Bound in list order, only after every stored value of the record has been applied.
  std::vector<Hook> hooks;

  // Each setter returns the record itself, so a whole record is written as one chain of calls.
  Rec& at(int l, int t, int w, int h) { rect = QRect(l, t, w, h); return *this; }
  Rec& onPage(int p, int tabIndex) { panel = p; tab = tabIndex; return *this; }
  // The key must name a group created by an earlier record, because createControls looks the
  // parent up at the moment this record is applied.
  Rec& in(const QString& g, int tabIndex) { group = g; tab = tabIndex; return *this; }
  Rec& onWindow(int tabIndex) { tab = tabIndex; return *this; }
  Rec& text(const QString& t) { caption = t; return *this; }
  Rec& lock(int l) { locks = l; return *this; }
  Rec& disabled() { enabled = false; return *this; }
  Rec& hidden() { visible = false; return *this; }
  Rec& noTabStop() { tabStop = false; return *this; }
  Rec& font(Face f, int size) { face = f; px = size; return *this; }
  Rec& makeBold() { bold = true; return *this; }
  Rec& makeItalic() { italic = true; return *this; }
  Rec& centre() { centred = true; return *this; }
  Rec& list(const QStringList& rows) { items = rows; return *this; }
  Rec& range(int min, int max, int value, int line, int page, bool live) {
    slider = Slider{min, max, value, line, page, live};
    return *this;
  }
  Rec& maxLen(int n) { maxLength = n; return *this; }
  Rec& makeReadOnly() { readOnly = true; return *this; }
  Rec& openOnPress() { opensOnPress = true; return *this; }
  Rec& selected() { checked = true; return *this; }
  Rec& tip(const QString& t) { tooltip = t; return *this; }
  Rec& textColour(QColor c) { colour = c; return *this; }
  // The name and handler usually come from HOOK. A record may hold several hooks, for example
  // KeyDown together with Change or ApplyValue.
  Rec& on(Event e, const char* name, Handler h) { hooks.push_back({e, name, h}); return *this; }
};

// Builds the record of a single control. The closure captures the member pointer and writes the
// new widget into that member of the window it is run on.
template <class W>
Rec ctl(const char* name, W* MainWindow::*member) {
  Rec r;
  r.name = QString::fromLatin1(name);
  r.create = [member](MainWindow& w) {
    auto* control = new W();
    w.*member = control;
    return control;
  };
  return r;
}

// Builds the record of one slot of a PinSet. The index is both stored in the record and captured
// by the closure, which puts the new widget into that slot.
template <class W>
Rec ctl(const char* name, MainWindow::PinSet<W> MainWindow::*set, int index) {
  Rec r;
  r.name = QString::fromLatin1(name);
  r.index = index;
  r.create = [set, index](MainWindow& w) {
    auto* control = new W();
    (w.*set)[static_cast<std::size_t>(index)] = control;
    return control;
  };
  return r;
}

// The non-visual controls, created in their place in the creation order.
enum NonVisual { None, ComPort, IdTimer, PollTimer, Cdn, RescanThread, DisconnectTimer };

// A record that creates no widget; only nonVisual is set, so it takes its place in the creation
// order.
Rec step(NonVisual which) {
  Rec r;
  r.nonVisual = which;
  return r;
}

// Key under which a group is registered and looked up. "GroupBox1" stays "GroupBox1", while IO
// group 3 becomes "gpbIOCtrl$3", so the five IO groups never share a key.
QString groupKey(const QString& name, int index) {
  return index == MainWindow::kNoIndex ? name : name + QLatin1Char('$') + QString::number(index);
}

// ---- the IO page: one row template, five members ----

enum IoChild {
  // The sixteen children of one IO group. Each order array below lists every one of them exactly
  // once.
  Status, SetHigh, SetLow, ValueUnits, Value, ValueTitle, UpdateValue, OutValue, FreqTitle,
  DutyTitle, PWMDuty, PWMFreq, PWMDutyUnits, PWMFreqUnits, PWMDutyText, PWMFreqText
};

// IO0's group takes its children in one order, the groups of IO1 to IO4 in another; the order is
// both the creation order and the tab order.
constexpr IoChild kRow0Order[] = {Status, SetHigh, SetLow, ValueUnits, Value, ValueTitle,
                                  UpdateValue, OutValue, FreqTitle, DutyTitle, PWMDuty, PWMFreq,
                                  PWMDutyUnits, PWMFreqUnits, PWMDutyText, PWMFreqText};
// Beside the tab order, it differs from row 0's order in the creation order of the children within
// the group.
constexpr IoChild kOtherRowsOrder[] = {Status, ValueTitle, Value, ValueUnits, UpdateValue,
                                       SetHigh, SetLow, OutValue, FreqTitle, DutyTitle, PWMFreq,
                                       PWMDuty, PWMFreqText, PWMFreqUnits, PWMDutyText,
                                       PWMDutyUnits};

// Builds child `child` of IO row i. Each row sits 110 px below the previous one, so row 2's status
// label is placed at y = 140 + 220 = 360.
Rec ioChild(IoChild child, int i) {
  using W = MainWindow;
  const int dy = 110 * i;
  switch (child) {
    case Status:
      return ctl("lblIOCtrlStatus", &W::lblIOCtrlStatus, i)
          .text(QStringLiteral("This channel is currently unassigned."))
          .at(250, 140 + dy, 335, 20).makeItalic().centre().lock(L | T | R | B);
    case SetHigh:
      return ctl("btnSetHighIO", &W::btnSetHighIO, i).text(QStringLiteral("Set High"))
          .at(320, 140 + dy, 85, 28).hidden()
          .on(Event::Action, HOOK(btnSetHighIO_Action));
    case SetLow:
      return ctl("btnSetLowIO", &W::btnSetLowIO, i).text(QStringLiteral("Set Low"))
          .at(410, 140 + dy, 85, 28).hidden()
          .on(Event::Action, HOOK(btnSetLowIO_Action));
    case ValueUnits:
      return ctl("lblValueUnitsIO", &W::lblValueUnitsIO, i)
          .at(564, 140 + dy, 30, 20).hidden().lock(T | R).noTabStop();
    case Value:
      return ctl("txtValueIO", &W::txtValueIO, i).at(510, 140 + dy, 50, 28).hidden().lock(T | R);
    case ValueTitle:
      return ctl("lblValueTitleIO", &W::lblValueTitleIO, i).text(QStringLiteral("Output"))
          .at(250, 143 + dy, 68, 20).hidden().noTabStop();
    case UpdateValue:
      return ctl("btnUpdateValueIO", &W::btnUpdateValueIO, i).text(QStringLiteral("Update"))
          .at(320, 139 + dy, 175, 28).hidden().lock(L | T | R)
          .on(Event::Action, HOOK(btnUpdateValueIO_Action));
    case OutValue:
      // Not live: the value reaches its handler once, when the thumb is released, not during the
      // drag.
      return ctl("sldOutValueIO", &W::sldOutValueIO, i).at(320, 138 + dy, 175, 24).hidden()
          .range(0, 1024, 0, 1, 20, false).lock(L | T | R)
          .on(Event::ValueChanged, HOOK(sldOutValueIO_ValueChanged));
    case FreqTitle:
      return ctl("lblFreqTitleIO", &W::lblFreqTitleIO, i).text(QStringLiteral("Frequency"))
          .at(250, 123 + dy, 68, 20).hidden();
    case DutyTitle:
      return ctl("lblDutyTitleIO", &W::lblDutyTitleIO, i).text(QStringLiteral("Duty Cycle"))
          .at(250, 157 + dy, 68, 20).hidden();
    case PWMDuty:
      return ctl("sldPWMDutyIO", &W::sldPWMDutyIO, i).at(320, 155 + dy, 175, 24).hidden()
          .range(0, 1024, 0, 1, 20, true).lock(L | T | R)
          .on(Event::ValueChanged, HOOK(sldPWMDutyIO_ValueChanged));
    // Ranges from 750 to 80000 and starts at 10000; the arrow keys step by 100 and a page step is
    // 1000.
    case PWMFreq:
      return ctl("sldPWMFreqIO", &W::sldPWMFreqIO, i).at(320, 121 + dy, 175, 24).hidden()
          .range(750, 80000, 10000, 100, 1000, true).lock(L | T | R)
          .on(Event::ValueChanged, HOOK(sldPWMFreqIO_ValueChanged));
    case PWMDutyUnits:
      return ctl("lblPWMDutyUnitsIO", &W::lblPWMDutyUnitsIO, i)
          .at(564, 157 + dy, 30, 20).hidden().lock(T | R);
    case PWMFreqUnits:
      return ctl("lblPWMFreqUnitsIO", &W::lblPWMFreqUnitsIO, i).text(QStringLiteral("Hz"))
          .at(564, 123 + dy, 30, 20).hidden().lock(T | R);
    case PWMDutyText:
      return ctl("txtPWMDutyIO", &W::txtPWMDutyIO, i).at(510, 157 + dy, 50, 28).hidden().lock(T | R);
    case PWMFreqText:
      return ctl("txtPWMFreqIO", &W::txtPWMFreqIO, i).at(510, 123 + dy, 50, 28).hidden().lock(T | R);
  }
  // Reached only for a value outside IoChild. The returned record has no create function.
  return {};
}

// Appends the records of IO row i: the group with its sixteen children, the mode list and the name
// label. Both branches create the group before its children, as the lookup in createControls
// requires.
void addIoRow(std::vector<Rec>& out, int i) {
  using W = MainWindow;
  const int dy = 110 * i;
  Rec group = ctl("gpbIOCtrl", &W::gpbIOCtrl, i).at(230, 100 + dy, 375, 100).lock(L | T | R);
  // Row 1 offers AOUT where every other row offers PWM. The first row, "----", is the list's
  // current row at start.
  Rec mode = ctl("cboModeIO", &W::cboModeIO, i).at(110, 138 + dy, 100, 24)
                 .list({QStringLiteral("----"), QStringLiteral("DIN"), QStringLiteral("DOUT"),
                        i == 1 ? QStringLiteral("AOUT") : QStringLiteral("PWM"), QStringLiteral("AIN")})
                 .openOnPress()
                 .on(Event::KeyDown, HOOK(cboModeIO_KeyDown))
                 .on(Event::Change, HOOK(cboModeIO_Change));
  Rec name = ctl("lblNameIO", &W::lblNameIO, i).text(QStringLiteral("IO%1").arg(i))
                 .at(50, 135 + dy, 40, 30).font(Face::Calibri, 22).makeBold();
  const QString parent = groupKey(QStringLiteral("gpbIOCtrl"), i);
  // A child's tab number is its position in the order array, so within the group the creation
  // order and the focus order coincide. The bound 16 is the length of both arrays.
  auto children = [&](const IoChild* order) {
    for (int t = 0; t < 16; ++t) out.push_back(ioChild(order[t], i).in(parent, t));
  };
  // Row 0 takes tab numbers 0 to 2 with the group first. A later row i takes 3i to 3i + 2 with the
  // group last; for IO2 that is mode 6, name 7 and group 8.
  if (i == 0) {
    out.push_back(group.onPage(2, 0));
    children(kRow0Order);
    out.push_back(mode.onPage(2, 1));
    out.push_back(name.onPage(2, 2));
  } else {
    out.push_back(mode.onPage(2, 3 * i));
    out.push_back(name.onPage(2, 3 * i + 1));
    out.push_back(group.onPage(2, 3 * i + 2));
    children(kOtherRowsOrder);
  }
}

// ---- every control in creation order ----

std::vector<Rec> formRecords() {
  using W = MainWindow;
  std::vector<Rec> f;
  auto add = [&f](Rec r) { f.push_back(std::move(r)); };
  const QStringList noItems;
  // The values match Rec::panel, so a page's widget is tabMain->widget(value - 1).
  enum Page { Device = 1, IO = 2, SPI = 3, I2C = 4, UART = 5 };

  // The serial port comes before every control, so it already exists when the first widget is
  // built.
  add(step(ComPort));

  // Window.
  add(ctl("btnExit", &W::btnExit).onWindow(0).text(QStringLiteral("Exit")).at(528, 665, 80, 28)
          .makeBold().lock(R | B).tip(QStringLiteral("Quit the application"))
          .on(Event::Action, HOOK(btnExit_Action)));
  // Its caption is read back by adapterGone, which counts the adapter as connected only while the
  // text reads "Disconnect".
  add(ctl("btnConnDisconn", &W::btnConnDisconn).onWindow(1).text(QStringLiteral("Connect"))
          .at(412, 21, 104, 28).makeBold().disabled()
          .on(Event::Action, HOOK(btnConnDisconn_Action)));
  add(ctl("btnRefresh", &W::btnRefresh).onWindow(2).text(QStringLiteral("Refresh"))
          .at(516, 21, 104, 28).makeBold().on(Event::Action, HOOK(btnRefresh_Action)));
  add(ctl("cboHostAdapterList", &W::cboHostAdapterList).onWindow(0).at(20, 22, 386, 24).makeBold()
          .on(Event::KeyDown, HOOK(cboHostAdapterList_KeyDown)));
  // Each list entry becomes one page of the tab widget, in this order. Change is bound to
  // currentChanged.
  add(ctl("tabMain", &W::tabMain).onWindow(7).at(20, 60, 600, 600).makeBold().lock(L | T | R | B)
          .list({QStringLiteral("Device"), QStringLiteral("IO"), QStringLiteral("SPI"),
                 QStringLiteral("I2C"), QStringLiteral("UART")})
          .on(Event::Change, HOOK(tabMain_Change)));

  // Device page: LED and version groups.
  add(ctl("GroupBox1", &W::GroupBox1).onPage(Device, 0).text(QStringLiteral("LED"))
          .at(40, 98, 143, 160).font(Face::Consolas, 0));
  // The colour sliders run from 0 to 255 with a page step of 1. They are live, so every position
  // during a drag reaches its handler.
  add(ctl("sldrRed", &W::sldrRed).in("GroupBox1", 0).at(70, 125, 100, 24).range(0, 255, 0, 1, 1, true)
          .on(Event::ValueChanged, HOOK(sldrRed_ValueChanged)));
  add(ctl("sldrGreen", &W::sldrGreen).in("GroupBox1", 1).at(70, 161, 100, 24).range(0, 255, 0, 1, 1, true)
          .on(Event::ValueChanged, HOOK(sldrGreen_ValueChanged)));
  add(ctl("sldrBlue", &W::sldrBlue).in("GroupBox1", 2).at(70, 197, 100, 24).range(0, 255, 0, 1, 1, true)
          .on(Event::ValueChanged, HOOK(sldrBlue_ValueChanged)));
  add(ctl("LedColorRed", &W::LedColorRed).in("GroupBox1", 3).text(QStringLiteral("R"))
          .at(49, 124, 19, 20).font(Face::Calibri, 0).centre());
  add(ctl("LedColorGreen", &W::LedColorGreen).in("GroupBox1", 4).text(QStringLiteral("G"))
          .at(49, 160, 19, 20).font(Face::Calibri, 0).centre());
  add(ctl("LedColorBlue", &W::LedColorBlue).in("GroupBox1", 5).text(QStringLiteral("B"))
          .at(49, 196, 19, 20).font(Face::Calibri, 0).centre());
  add(ctl("GroupBox2", &W::GroupBox2).onPage(Device, 1).text(QStringLiteral("Version Info"))
          .at(195, 98, 146, 160));
  // firmwareCheck reads this field's text as the installed firmware version.
  add(ctl("txtFWVersion", &W::txtFWVersion).in("GroupBox2", 0).at(233, 125, 99, 29).font(Face::Consolas, 0));
  add(ctl("txtHWVersion", &W::txtHWVersion).in("GroupBox2", 1).at(233, 157, 99, 29).font(Face::Consolas, 0));
  add(ctl("lblFwVer", &W::lblFwVer).in("GroupBox2", 2).text(QStringLiteral("FW:"))
          .at(208, 130, 25, 20).font(Face::Consolas, 0));
  add(ctl("lblHwVer", &W::lblHwVer).in("GroupBox2", 3).text(QStringLiteral("HW:"))
          .at(208, 161, 25, 20).font(Face::Consolas, 0));
  add(ctl("lblCMDVer", &W::lblCMDVer).in("GroupBox2", 4).text(QStringLiteral("CMD:"))
          .at(208, 192, 33, 20).font(Face::Consolas, 0));
  add(ctl("txtCMDVersion", &W::txtCMDVersion).in("GroupBox2", 5).at(246, 188, 85, 29).font(Face::Consolas, 0));

  // I2C log, created ahead of the IO page.
  add(ctl("lstI2CTransactionLog", &W::lstI2CTransactionLog).onPage(I2C, 16).at(40, 504, 560, 102)
          .lock(L | T | R | B).noTabStop());
  add(ctl("btnI2CClearLog", &W::btnI2CClearLog).onPage(I2C, 17).text(QStringLiteral("Clear"))
          .at(412, 618, 85, 28).lock(L | B).on(Event::Action, HOOK(btnI2CClearLog_Action)));
  add(ctl("btnI2CSaveLog", &W::btnI2CSaveLog).onPage(I2C, 18).text(QStringLiteral("Save Log..."))
          .at(506, 618, 85, 28).lock(L | R | B).on(Event::Action, HOOK(btnI2CSaveLog_Action)));

  // IO page.
  for (int i = 0; i < 5; ++i) addIoRow(f, i);

  // I2C page.
  add(ctl("btnActivateI2C", &W::btnActivateI2C).onPage(I2C, 0).text(QStringLiteral("Activate I2C Mode"))
          .at(40, 95, 180, 28).on(Event::Action, HOOK(btnActivateI2C_Action)));
  // Starting disabled, the group also disables every child placed in it, because Qt children
  // follow their parent's enabled state.
  add(ctl("gpbI2CSettings", &W::gpbI2CSettings).onPage(I2C, 4).text(QStringLiteral("I2C Settings"))
          .at(40, 125, 560, 80).disabled().lock(L | T | R));
  add(ctl("lblI2CClockFreqUnits", &W::lblI2CClockFreqUnits).in("gpbI2CSettings", 1)
          .text(QStringLiteral("kHz")).at(310, 150, 30, 20));
  add(ctl("lblI2CClockFrequency", &W::lblI2CClockFrequency).in("gpbI2CSettings", 2)
          .text(QStringLiteral("Clock Frequency:")).at(60, 150, 160, 20));
  add(ctl("lblI2CIntPullUpResistors", &W::lblI2CIntPullUpResistors).in("gpbI2CSettings", 3)
          .text(QStringLiteral("Internal Pull-Up Resistors:")).at(60, 180, 160, 20));
  // Its checked state is applied before its hook is bound, so starting selected raises no Action.
  // The two pull-up radios share one parent, which makes them exclusive.
  add(ctl("rdoI2CPullUpsDisabled", &W::rdoI2CPullUpsDisabled).in("gpbI2CSettings", 2)
          .text(QStringLiteral("Disabled")).at(225, 180, 100, 20).selected()
          .on(Event::Action, HOOK(rdoI2CPullUpsDisabled_Action)));
  add(ctl("rdoI2CPullUpsEnabled", &W::rdoI2CPullUpsEnabled).in("gpbI2CSettings", 3)
          .text(QStringLiteral("Enabled")).at(350, 180, 100, 20)
          .on(Event::Action, HOOK(rdoI2CPullUpsEnabled_Action)));
  // At most four characters may be typed, and it starts as "400".
  add(ctl("txtI2CClockFreqKHz", &W::txtI2CClockFreqKHz).in("gpbI2CSettings", 1)
          .text(QStringLiteral("400")).at(225, 144, 80, 28).centre().maxLen(4)
          .on(Event::KeyDown, HOOK(txtI2CClockFreqKHz_KeyDown))
          .on(Event::ApplyValue, HOOK(txtI2CClockFreqKHz_ApplyValue)));
  add(ctl("gpbI2CTarget", &W::gpbI2CTarget).onPage(I2C, 5).text(QStringLiteral("Target Device"))
          .at(40, 210, 560, 80).disabled().lock(L | T | R));
  add(ctl("lblI2CTargetDeviceAddress", &W::lblI2CTargetDeviceAddress).in("gpbI2CTarget", 0)
          .text(QStringLiteral("Address:")).at(60, 232, 119, 20));
  add(ctl("txtI2CTargetDeviceAddress", &W::txtI2CTargetDeviceAddress).in("gpbI2CTarget", 4)
          .at(225, 226, 80, 28).centre()
          .on(Event::KeyDown, HOOK(txtI2CTargetDeviceAddress_KeyDown))
          .on(Event::ApplyValue, HOOK(txtI2CTargetDeviceAddress_ApplyValue)));
  add(ctl("btnI2CScan", &W::btnI2CScan).in("gpbI2CTarget", 7).text(QStringLiteral("Scan Entire Bus..."))
          .at(335, 225, 245, 28).on(Event::Action, HOOK(btnI2CScan_Action)));
  // The two address-format radios carry no hooks; only their checked state is read.
  add(ctl("rdoAddress7bit", &W::rdoAddress7bit).in("gpbI2CTarget", 5).text(QStringLiteral("7bit Address"))
          .at(225, 260, 100, 20).font(Face::System, 0).selected());
  add(ctl("rdoAddress8bit", &W::rdoAddress8bit).in("gpbI2CTarget", 6).text(QStringLiteral("8bit Address"))
          .at(348, 260, 100, 20).font(Face::System, 0));
  add(ctl("lblI2CAddressFormat", &W::lblI2CAddressFormat).in("gpbI2CTarget", 6)
          .text(QStringLiteral("Format:")).at(60, 260, 119, 20));
  add(ctl("gpbI2CRead", &W::gpbI2CRead).onPage(I2C, 6).text(QStringLiteral("Read"))
          .at(40, 292, 280, 100).disabled());
  add(ctl("txtI2CBytesToRead", &W::txtI2CBytesToRead).in("gpbI2CRead", 8).text(QStringLiteral("1"))
          .at(225, 318, 80, 28).centre()
          .on(Event::KeyDown, HOOK(txtI2CBytesToRead_KeyDown))
          .on(Event::ApplyValue, HOOK(txtI2CBytesToRead_ApplyValue)));
  add(ctl("lblI2CBytesToRead", &W::lblI2CBytesToRead).in("gpbI2CRead", 1)
          .text(QStringLiteral("Bytes To Read:")).at(60, 324, 100, 20));
  add(ctl("btnI2CReadBytes", &W::btnI2CReadBytes).in("gpbI2CRead", 9).text(QStringLiteral("Read 1 Byte"))
          .at(60, 352, 245, 28).on(Event::Action, HOOK(btnI2CReadBytes_Action)));
  add(ctl("gpbI2CWrite", &W::gpbI2CWrite).onPage(I2C, 7).text(QStringLiteral("Write Hex Data"))
          .at(320, 292, 280, 206).disabled().lock(L | T | R));
  add(ctl("btnI2CWriteBytes", &W::btnI2CWriteBytes).in("gpbI2CWrite", 15).text(QStringLiteral("Write 1 Byte"))
          .at(335, 463, 245, 28).on(Event::Action, HOOK(btnI2CWriteBytes_Action)));
  // TextChange is connected through QPlainTextEdit::textChanged, so this member must be a
  // QPlainTextEdit.
  add(ctl("txtI2CWriteBytes", &W::txtI2CWriteBytes).in("gpbI2CWrite", 13).text(QStringLiteral("0x00"))
          .at(335, 318, 245, 112)
          .on(Event::KeyDown, HOOK(txtI2CWriteBytes_KeyDown))
          .on(Event::TextChange, HOOK(txtI2CWriteBytes_TextChange)));
  add(ctl("chkI2CSendRepeatedStart", &W::chkI2CSendRepeatedStart).in("gpbI2CWrite", 14)
          .text(QStringLiteral("Send Repeated Start After Writing")).at(335, 435, 240, 20));
  add(ctl("gpbI2CReadRegister", &W::gpbI2CReadRegister).onPage(I2C, 8).text(QStringLiteral("Read Register"))
          .at(40, 392, 280, 106).disabled());
  add(ctl("txtI2CReadRegisterAddress", &W::txtI2CReadRegisterAddress).in("gpbI2CReadRegister", 10)
          .text(QStringLiteral("0x00")).at(225, 405, 80, 28).centre()
          .on(Event::KeyDown, HOOK(txtI2CReadRegisterAddress_KeyDown))
          .on(Event::ApplyValue, HOOK(txtI2CReadRegisterAddress_ApplyValue)));
  add(ctl("lblI2CRegisterAddress", &W::lblI2CRegisterAddress).in("gpbI2CReadRegister", 1)
          .text(QStringLiteral("Register Address:")).at(60, 412, 121, 20));
  add(ctl("btnI2CReadRegister", &W::btnI2CReadRegister).in("gpbI2CReadRegister", 12)
          .text(QStringLiteral("Read Register 0x00")).at(60, 465, 245, 28)
          .on(Event::Action, HOOK(btnI2CReadRegister_Action)));
  add(ctl("lblI2CReadRegBytesToRead", &W::lblI2CReadRegBytesToRead).in("gpbI2CReadRegister", 3)
          .text(QStringLiteral("Bytes To Read:")).at(60, 441, 100, 20));
  add(ctl("txtI2CReadRegBytesToRead", &W::txtI2CReadRegBytesToRead).in("gpbI2CReadRegister", 11)
          .text(QStringLiteral("1")).at(225, 435, 80, 28).centre()
          .on(Event::KeyDown, HOOK(txtI2CReadRegBytesToRead_KeyDown))
          .on(Event::ApplyValue, HOOK(txtI2CReadRegBytesToRead_ApplyValue)));

  // SPI page.
  add(ctl("btnActivateSPI", &W::btnActivateSPI).onPage(SPI, 0).text(QStringLiteral("Activate SPI Mode"))
          .at(40, 95, 180, 28).on(Event::Action, HOOK(btnActivateSPI_Action)));
  add(ctl("gpbSPISettings", &W::gpbSPISettings).onPage(SPI, 1).text(QStringLiteral("SPI Settings"))
          .at(40, 125, 560, 150).disabled().lock(L | T | R));
  add(ctl("lblSPIClockFrequency", &W::lblSPIClockFrequency).in("gpbSPISettings", 1)
          .text(QStringLiteral("Clock Frequency:")).at(60, 150, 160, 20));
  add(ctl("lblSPIBitOrder", &W::lblSPIBitOrder).in("gpbSPISettings", 3)
          .text(QStringLiteral("Bit Order:")).at(60, 180, 160, 20));
  add(ctl("rdoSPILSBFirst", &W::rdoSPILSBFirst).in("gpbSPISettings", 3).text(QStringLiteral("LSB-First"))
          .at(350, 180, 100, 20).on(Event::Action, HOOK(rdoSPILSBFirst_Action)));
  add(ctl("rdoSPIMSBFirst", &W::rdoSPIMSBFirst).in("gpbSPISettings", 2).text(QStringLiteral("MSB-First"))
          .at(225, 180, 100, 20).selected().on(Event::Action, HOOK(rdoSPIMSBFirst_Action)));
  add(ctl("lblSPIBitsPerTransfer", &W::lblSPIBitsPerTransfer).in("gpbSPISettings", 6)
          .text(QStringLiteral("Bits Per Transfer:")).at(60, 210, 160, 20));
  // No rows are stored, so applyKind adds none and sets no current row.
  add(ctl("cboSPIBitsPerTransfer", &W::cboSPIBitsPerTransfer).in("gpbSPISettings", 4)
          .at(225, 209, 200, 22).on(Event::Change, HOOK(cboSPIBitsPerTransfer_Change)));
  add(ctl("lblSPIMode", &W::lblSPIMode).in("gpbSPISettings", 8).text(QStringLiteral("Mode:"))
          .at(60, 240, 160, 20));
  add(ctl("cboSPIMode", &W::cboSPIMode).in("gpbSPISettings", 5).at(225, 239, 200, 22)
          .on(Event::Change, HOOK(cboSPIMode_Change)));
  add(ctl("cboSPIClockFreq", &W::cboSPIClockFreq).in("gpbSPISettings", 1).at(225, 149, 200, 22)
          .font(Face::System, 0).on(Event::Change, HOOK(cboSPIClockFreq_Change)));
  add(ctl("gpbSPITargetDevice", &W::gpbSPITargetDevice).onPage(SPI, 2).text(QStringLiteral("Chip Select"))
          .at(40, 280, 560, 50).disabled().lock(L | T | R));
  add(ctl("lblSPITargetDevicePin", &W::lblSPITargetDevicePin).in("gpbSPITargetDevice", 0)
          .text(QStringLiteral("Pin:")).at(60, 300, 80, 20));
  add(ctl("cboSPITargetDevicePin", &W::cboSPITargetDevicePin).in("gpbSPITargetDevice", 6)
          .at(150, 299, 120, 22).on(Event::Change, HOOK(cboSPITargetDevicePin_Change)));
  add(ctl("cboSPITargetDevicePolarity", &W::cboSPITargetDevicePolarity).in("gpbSPITargetDevice", 7)
          .at(429, 299, 120, 22).on(Event::Change, HOOK(cboSPITargetDevicePolarity_Change)));
  add(ctl("lblSPITargetDevicePolarity", &W::lblSPITargetDevicePolarity).in("gpbSPITargetDevice", 3)
          .text(QStringLiteral("Polarity:")).at(340, 300, 80, 20));
  add(ctl("gpbSPITransfer", &W::gpbSPITransfer).onPage(SPI, 3).text(QStringLiteral("Transfer Hex Data"))
          .at(40, 340, 560, 152).disabled().lock(L | T | R));
  add(ctl("txtSPITransfer", &W::txtSPITransfer).in("gpbSPITransfer", 8).at(60, 364, 520, 80)
          .on(Event::KeyDown, HOOK(txtSPITransfer_KeyDown)));
  add(ctl("btnSPITransfer", &W::btnSPITransfer).in("gpbSPITransfer", 9).text(QStringLiteral("Transfer"))
          .at(478, 450, 100, 28).on(Event::Action, HOOK(btnSPITransfer_Action)));
  add(ctl("btnSPITransferClear", &W::btnSPITransferClear).in("gpbSPITransfer", 10).text(QStringLiteral("Clear"))
          .at(60, 450, 100, 28).on(Event::Action, HOOK(btnSPITransferClear_Action)));
  // The text area is set read-only. Without a tab stop it joins the focus chain only by click.
  add(ctl("txtSPITransactionLog", &W::txtSPITransactionLog).onPage(SPI, 11).at(40, 500, 560, 102)
          .makeReadOnly().lock(L | T | R | B).noTabStop());
  add(ctl("btnSPISaveLog", &W::btnSPISaveLog).onPage(SPI, 13).text(QStringLiteral("Save Log..."))
          .at(496, 618, 85, 28).lock(L | R | B).on(Event::Action, HOOK(btnSPISaveLog_Action)));
  add(ctl("btnSPIClearLog", &W::btnSPIClearLog).onPage(SPI, 12).text(QStringLiteral("Clear"))
          .at(402, 618, 85, 28).lock(L | B).on(Event::Action, HOOK(btnSPIClearLog_Action)));

  // Device page: firmware update button.
  add(ctl("btnCheckForFWUpdate", &W::btnCheckForFWUpdate).onPage(Device, 2).text(QStringLiteral("Update FW"))
          .at(366, 207, 130, 28).makeBold().disabled()
          .on(Event::Action, HOOK(btnCheckForFWUpdate_Action)));

  // UART page.
  add(ctl("btnActivateUART", &W::btnActivateUART).onPage(UART, 0).text(QStringLiteral("Activate UART Mode"))
          .at(40, 95, 180, 28).on(Event::Action, HOOK(btnActivateUART_Action)));
  // Like the other mode groups, it starts disabled together with all of its children.
  add(ctl("gpbUARTSettings", &W::gpbUARTSettings).onPage(UART, 1).text(QStringLiteral("UART Settings"))
          .at(40, 125, 560, 185).font(Face::System, 0).disabled());
  add(ctl("cboUARTStopBits", &W::cboUARTStopBits).in("gpbUARTSettings", 3).at(195, 242, 210, 26)
          .font(Face::System, 0).on(Event::Change, HOOK(cboUARTStopBits_Change)));
  add(ctl("cboUARTParity", &W::cboUARTParity).in("gpbUARTSettings", 2).at(195, 213, 210, 26)
          .font(Face::System, 0).on(Event::Change, HOOK(cboUARTParity_Change)));
  add(ctl("cboUARTDataBits", &W::cboUARTDataBits).in("gpbUARTSettings", 1).at(195, 183, 210, 26)
          .font(Face::System, 0).on(Event::Change, HOOK(cboUARTDataBits_Change)));
  // Locked to the left and bottom edges, unlike its neighbours, which keep the default L | T.
  add(ctl("txtUartBaudRate", &W::txtUartBaudRate).in("gpbUARTSettings", 0).at(195, 149, 210, 28)
          .font(Face::System, 0).lock(L | B).on(Event::ApplyValue, HOOK(txtUartBaudRate_ApplyValue)));
  add(ctl("lblUartStopBits", &W::lblUartStopBits).in("gpbUARTSettings", 4).text(QStringLiteral("Stop Bits:"))
          .at(60, 240, 85, 20));
  add(ctl("lblUartParity", &W::lblUartParity).in("gpbUARTSettings", 5).text(QStringLiteral("Parity:"))
          .at(60, 210, 85, 20));
  add(ctl("lblUartDataBits", &W::lblUartDataBits).in("gpbUARTSettings", 6).text(QStringLiteral("Data Bits:"))
          .at(60, 180, 85, 20));
  add(ctl("lblUartBaudRate", &W::lblUartBaudRate).in("gpbUARTSettings", 7).text(QStringLiteral("Baudrate:"))
          .at(60, 150, 85, 20));
  add(ctl("lblUartBaudUnits", &W::lblUartBaudUnits).in("gpbUARTSettings", 8).text(QStringLiteral("baud"))
          .at(417, 151, 85, 20));
  // Its tab number, 4, ties with cboUARTStopBits; the stop bits list, created first, comes first
  // in the focus order.
  add(ctl("btnUARTStartStop", &W::btnUARTStartStop).in("gpbUARTSettings", 4)
          .text(QStringLiteral("Start UART Bridge")).at(195, 274, 210, 28).font(Face::System, 0)
          .on(Event::Action, HOOK(btnUARTStartStop_Action)));
  add(ctl("btnUARTClearLog", &W::btnUARTClearLog).onPage(UART, 3).text(QStringLiteral("Clear"))
          .at(412, 618, 85, 28).lock(L | B).on(Event::Action, HOOK(btnUARTClearLog_Action)));
  add(ctl("btnUARTSaveLog", &W::btnUARTSaveLog).onPage(UART, 4).text(QStringLiteral("Save Log..."))
          .at(506, 618, 85, 28).lock(L | R | B).on(Event::Action, HOOK(btnUARTSaveLog_Action)));
  add(ctl("gpbUartBridge", &W::gpbUartBridge).onPage(UART, 2).text(QStringLiteral("UART Bridge"))
          .at(40, 317, 560, 294).font(Face::System, 0).disabled());
  add(ctl("txtUartTraffic", &W::txtUartTraffic).in("gpbUartBridge", 0).at(60, 344, 520, 196)
          .font(Face::System, 0).noTabStop().on(Event::KeyDown, HOOK(txtUartTraffic_KeyDown)));
  add(ctl("btnUARTSend", &W::btnUARTSend).in("gpbUartBridge", 6).text(QStringLiteral("Send"))
          .at(500, 550, 80, 28).font(Face::System, 0).on(Event::Action, HOOK(btnUARTSend_Action)));
  add(ctl("txtUartTransmit", &W::txtUartTransmit).in("gpbUartBridge", 5).at(60, 550, 436, 28)
          .font(Face::System, 0));
  add(ctl("rdoUartLineEndingNone", &W::rdoUartLineEndingNone).in("gpbUartBridge", 7)
          .text(QStringLiteral("None")).at(284, 586, 65, 20).selected());
  add(ctl("lblUartLineEndings", &W::lblUartLineEndings).in("gpbUartBridge", 4)
          .text(QStringLiteral("Line Endings:")).at(60, 586, 85, 20));
  // The captions are the escape texts that are sent, not control characters.
  add(ctl("rdoUartLineEndingN", &W::rdoUartLineEndingN).in("gpbUartBridge", 8)
          .text(QStringLiteral(R"(\n)")).at(361, 586, 65, 20));
  // Each of these radios has no hook. The None radio starts selected; in a shared parent the
  // others are therefore off.
  add(ctl("rdoUartLineEndingR", &W::rdoUartLineEndingR).in("gpbUartBridge", 9)
          .text(QStringLiteral(R"(\r)")).at(438, 586, 65, 20));
  add(ctl("rdoUartLineEndingRN", &W::rdoUartLineEndingRN).in("gpbUartBridge", 10)
          .text(QStringLiteral(R"(\r\n)")).at(515, 586, 65, 20));

  // Device page: reset and bootloader.
  add(ctl("btnReset", &W::btnReset).onPage(Device, 3).text(QStringLiteral("Reset"))
          .at(366, 127, 130, 28).makeBold().disabled().on(Event::Action, HOOK(btnReset_Action)));
  // Like Reset, it starts disabled.
  add(ctl("btnBtldr", &W::btnBtldr).onPage(Device, 4).text(QStringLiteral("Bootloader"))
          .at(366, 167, 130, 28).makeBold().disabled().on(Event::Action, HOOK(btnBtldr_Action)));

  // The timers, the footer, the download connection and the rescan thread.
  add(step(IdTimer));
  // Each timer is created at this point of the creation order; its period and handler are set in
  // createNonVisual.
  add(step(PollTimer));
  // The footer's text colour is the one label colour not left at black.
  add(ctl("lblModeFooter", &W::lblModeFooter).onWindow(8).text(QStringLiteral("Mode : Disconnected"))
          .at(23, 669, 142, 20).font(Face::System, 0).textColour(QColor(0x39, 0x3A, 0x3A)).lock(L | B));
  // Created only after every visible control exists.
  add(step(Cdn));
  add(step(RescanThread));
  add(step(DisconnectTimer));
  return f;
}

// ---- applying a record ----

QFont fontFor(const Rec& r) {
  // Taken as the base for the System face and for any record whose px is 0.
  const QFont platform = QApplication::font();
  QFont font;
  switch (r.face) {
    case Face::Calibri:
      font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
      break;
    case Face::Consolas:
      font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")});
      font.setStyleHint(QFont::Monospace);
      break;
    case Face::System:
      // A font whose families list is empty falls back to its single family name.
      font.setFamilies(platform.families().isEmpty() ? QStringList{platform.family()} : platform.families());
      break;
  }
  // Every attribute is set, so nothing is inherited from a bold tab panel or a monospace group.
  if (r.px > 0) {
    // For example, px 22 gives the IO name labels a fixed 22 px font.
    font.setPixelSize(r.px);
  } else if (platform.pixelSize() > 0) {
    font.setPixelSize(platform.pixelSize());
  } else {
    // For example, a platform font of 9 pt with no pixel size gives a 9 pt font.
    font.setPointSizeF(platform.pointSizeF());
  }
  // Bold and italic are set explicitly either way, so false clears an inherited bold as well.
  font.setBold(r.bold);
  font.setItalic(r.italic);
  font.setUnderline(false);
  return font;
}

// A press on the text of an editable list that takes no typing opens its rows, as on a plain list;
// the row still changes only from the list or the arrow keys.
class PopupOnPress : public QObject {
 public:
  // Parented to the combo, so it is deleted with it. It is installed on the combo's line edit.
  explicit PopupOnPress(QComboBox* combo) : QObject(combo), combo_(combo) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // Only left presses and double clicks open the rows; other buttons pass through to the line
    // edit.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      combo_->showPopup();
      // Returning true consumes the press, so the line edit neither places a cursor nor starts a
      // selection.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QComboBox* combo_;
};

// Sets only the Active and Inactive colour groups, so a disabled control keeps the style's
// disabled colour.
void setTextColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Active, role, colour);
  palette.setColor(QPalette::Inactive, role, colour);
  w->setPalette(palette);
}

// Dispatches on the widget's type. QAbstractButton comes first, so push buttons, radios and check
// boxes all take the caption there.
void applyKind(const Rec& r, QWidget* c) {
  // Centred records align horizontally centred, the rest to the left; both are vertically centred.
  const Qt::Alignment align = (r.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
  if (auto* button = qobject_cast<QAbstractButton*>(c)) {
    button->setText(r.caption);
    // Only checkable buttons take the stored checked state, so push buttons ignore selected().
    if (button->isCheckable()) button->setChecked(r.checked);
  } else if (auto* label = qobject_cast<QLabel*>(c)) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAlignment(align);
    label->setText(r.caption);
    // Labels are drawn in black unless the record gives a colour.
    setTextColour(label, QPalette::WindowText, r.colour.isValid() ? r.colour : QColor(Qt::black));
  } else if (auto* field = qobject_cast<QLineEdit*>(c)) {
    field->setAlignment(align);
    if (r.maxLength > 0) field->setMaxLength(r.maxLength);
    field->setText(r.caption);
    // The Base role is the field's background, so the text area is white in the active and
    // inactive states.
    setTextColour(field, QPalette::Base, Qt::white);
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(c)) {
    // Tab moves the focus instead of inserting a tab character.
    area->setTabChangesFocus(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setReadOnly(r.readOnly);
    area->setPlainText(r.caption);
    setTextColour(area, QPalette::Base, Qt::white);
  } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
    // Editable, so that a text that is no row (the IO lists' "---") can stand while a row stays
    // selected; typed text never becomes a row.
    combo->setEditable(true);
    // NoInsert together with no completer keeps typed text from adding a row or jumping to one.
    // The first stored row, when there is one, becomes the current row.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->addItems(r.items);
    if (!r.items.isEmpty()) combo->setCurrentIndex(0);
    // The line edit exists at this point because setEditable(true) creates it.
    if (r.opensOnPress) combo->lineEdit()->installEventFilter(new PopupOnPress(combo));
  } else if (auto* slider = qobject_cast<QSlider*>(c)) {
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::NoTicks);
    // Every slider record calls range(), and this branch needs it, since it reads r.slider
    // unconditionally.
    slider->setRange(r.slider->min, r.slider->max);
    slider->setSingleStep(r.slider->line);
    slider->setPageStep(r.slider->page);
    // The value is set before tracking and before any hook is bound, so it raises no handled
    // event.
    slider->setValue(r.slider->value);
    // Without live scrolling the value is reported once, when the thumb is released.
    slider->setTracking(r.slider->live);
  } else if (auto* group = qobject_cast<QGroupBox*>(c)) {
    group->setTitle(r.caption);
    // Each group gets its own style. Parenting the style to the group deletes it with the group.
    auto* style = new GroupTitleInside;
    style->setParent(group);  // a widget does not own the style it is given
    group->setStyle(style);
  } else if (auto* list = qobject_cast<QTreeWidget*>(c)) {
    // The tree is shown as a flat single-column list, with no header and no expand marks.
    list->setColumnCount(1);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->header()->setSectionsMovable(false);
  } else if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
    // The pages are named tabMainPage1 to tabMainPage5. Each takes the font of a default record,
    // Calibri 14 px not bold, so page controls do not inherit tabMain's bold font.
    for (int i = 0; i < r.items.size(); ++i) {
      auto* page = new QWidget();
      page->setObjectName(QStringLiteral("tabMainPage%1").arg(i + 1));
      Rec plain;
      page->setFont(fontFor(plain));
      tabs->addTab(page, r.items[i]);
    }
    tabs->setCurrentIndex(0);
  }
}

// KeyDown of a text area or combo box: the handler sees each key first and swallows it by
// returning true. Copy and select-all pass untouched; on combo boxes Tab and Backtab always move
// the focus, so a list that refuses typing never traps the keyboard.
class KeyDownFilter : public QObject {
 public:
  // Owned by `parent`, and so deleted with the widget it watches.
  KeyDownFilter(std::function<bool(const QString&)> handler, bool keepTab, QObject* parent)
      : QObject(parent), handler_(std::move(handler)), keepTab_(keepTab) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning false passes the key on, so the combo moves the focus as usual.
    if (keepTab_ && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) return false;
    if (bypassesKeyDown(*key)) return false;
    // True from the handler swallows the key; false lets the widget handle it.
    return handler_(platformKeyText(*key));
  }

 private:
  std::function<bool(const QString&)> handler_;
  bool keepTab_;
};

// A list whose row change sends a command must not change under a passing mouse wheel.
class WheelBlocker : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Every wheel event is consumed, so neither the list nor anything under it scrolls.
    if (event->type() == QEvent::Wheel) return true;
    return QObject::eventFilter(watched, event);
  }
};

// The window is captured by reference; bind connects with the window as context, so the connection
// ends when the window is destroyed. Plain handlers ignore index, and a Key or IndexedKey handler
// is never called from here.
std::function<void()> plainCall(MainWindow& w, const Hook& h, int index) {
  return [&w, name = h.name, handler = h.handler, index] {
    reach(name, index);
    if (auto* plain = std::get_if<Plain>(&handler)) {
      (w.*(*plain))();
    } else if (auto* indexed = std::get_if<Indexed>(&handler)) {
      (w.*(*indexed))(index);
    }
  };
}

// A Plain or Indexed handler returns false here, so the key then reaches the widget.
std::function<bool(const QString&)> keyCall(MainWindow& w, const Hook& h, int index) {
  return [&w, name = h.name, handler = h.handler, index](const QString& key) {
    reach(name, index);
    if (auto* plain = std::get_if<Key>(&handler)) return (w.*(*plain))(key);
    if (auto* indexed = std::get_if<IndexedKey>(&handler)) return (w.*(*indexed))(index, key);
    return false;
  };
}

// call is built once and serves every event except KeyDown. Each connection uses the window as its
// context object.
void bind(MainWindow& w, QWidget* c, const Hook& h, int index) {
  const auto call = plainCall(w, h, index);
  switch (h.event) {
    case Event::Action:
      if (auto* radio = qobject_cast<QRadioButton*>(c)) {
        // Selecting from code raises Action too; the button switched off raises nothing.
        QObject::connect(radio, &QRadioButton::toggled, &w, [call](bool on) {
          if (on) call();
        });
      } else {
        // Also fires when pushButton emits clicked from code, whether or not the button is
        // enabled.
        QObject::connect(qobject_cast<QAbstractButton*>(c), &QAbstractButton::clicked, &w, call);
      }
      break;
    case Event::Change:
      if (auto* combo = qobject_cast<QComboBox*>(c)) {
        // The text decides, so a row picked again after a text that is no row still changes it.
        QObject::connect(combo, &QComboBox::currentTextChanged, &w, call);
        // Only combos with a Change hook get the wheel blocker; it is parented to the combo.
        combo->installEventFilter(new WheelBlocker(combo));
      } else {
        // For tabMain, currentChanged reports each switch of the shown page.
        QObject::connect(qobject_cast<QTabWidget*>(c), &QTabWidget::currentChanged, &w, call);
      }
      break;
    case Event::ValueChanged:
      QObject::connect(qobject_cast<QSlider*>(c), &QSlider::valueChanged, &w, call);
      break;
    case Event::TextChange:
      QObject::connect(qobject_cast<QPlainTextEdit*>(c), &QPlainTextEdit::textChanged, &w, call);
      break;
    case Event::ApplyValue:
      QObject::connect(qobject_cast<enhanceTextField*>(c), &enhanceTextField::ApplyValue, &w, call);
      break;
    case Event::KeyDown:
      if (auto* field = qobject_cast<enhanceTextField*>(c)) {
        // Assigning the field's KeyDown callback replaces any earlier one, so a field honours one
        // KeyDown hook.
        field->KeyDown = keyCall(w, h, index);
      } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
        combo->installEventFilter(new KeyDownFilter(keyCall(w, h, index), true, combo));
        // Text may only come in past the KeyDown handler: no paste menu, no drops.
        combo->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
        combo->lineEdit()->setAcceptDrops(false);
      } else {
        // Text areas take the filter without keepTab; their Tab already moves the focus through
        // setTabChangesFocus.
        c->installEventFilter(new KeyDownFilter(keyCall(w, h, index), false, c));
      }
      break;
  }
}

// A control together with its stored tab number, grouped under its parent.
struct Placed {
  QWidget* control;
  int tab;
};

// Focus order: within each parent by stored tab number (ties in creation order), a container's
// children right after the container, the pages of tabMain in page order.
void chainTabOrder(const QTabWidget* tabs, const QHash<QWidget*, std::vector<Placed>>& byParent,
                   QWidget* root) {
  // Walked depth first from the window's content, so each container's children follow right after
  // it.
  std::vector<QWidget*> chain;
  std::function<void(QWidget*)> walk = [&](QWidget* parent) {
    auto found = byParent.constFind(parent);
    if (found == byParent.cend()) return;
    // A copy is sorted, which leaves the map as it was. stable_sort keeps creation order among
    // equal tab numbers.
    std::vector<Placed> children = *found;
    std::stable_sort(children.begin(), children.end(),
                     [](const Placed& a, const Placed& b) { return a.tab < b.tab; });
    for (const Placed& child : children) {
      // Only controls that take tab focus join the chain. Labels and ClickFocus controls are left
      // out, but their children are still walked.
      if (child.control->focusPolicy() & Qt::TabFocus) chain.push_back(child.control);
      // tabMain's controls are filed under its pages, not under tabMain, so each page is walked in
      // page order.
      if (child.control == tabs) {
        for (int i = 0; i < tabs->count(); ++i) walk(tabs->widget(i));
      } else {
        walk(child.control);
      }
    }
  };
  walk(root);
  // Links neighbours pairwise; a chain [a, b, c] sets a to b, then b to c.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace

// Replaces the single shared probe for every window; an empty probe turns reporting off.
void MainWindow::setHandlerProbe(HandlerProbe handlerProbe) { probe() = std::move(handlerProbe); }

// A radio button's Action is bound to toggled, so emitting clicked raises no Action there.
void MainWindow::pushButton(QAbstractButton* button) {
  // click() does nothing on a disabled button; the Action is raised regardless.
  emit button->clicked(false);
}

// groups maps group keys to built groups; byParent files each placed control under its parent for
// chainTabOrder.
void MainWindow::createControls() {
  QHash<QString, QWidget*> groups;
  QHash<QWidget*, std::vector<Placed>> byParent;
  for (const Rec& r : formRecords()) {
    if (r.nonVisual != None) {
      createNonVisual(r.nonVisual);
      continue;
    }
    // C1, C2: create it and register it under its name (and index).
    QWidget* c = r.create(*this);
    // Single controls carry kNoIndex in their "index" property.
    c->setObjectName(r.name);
    c->setProperty("index", r.index);

    // C3: the record, the parent last.
    if (!qobject_cast<QSlider*>(c)) c->setFont(fontFor(r));
    applyKind(r, c);
    c->setEnabled(r.enabled);
    if (!r.tooltip.isEmpty()) c->setToolTip(r.tooltip);
    // ClickFocus still lets the control be focused by a click while taking it out of the tab
    // chain.
    if (!r.tabStop && (c->focusPolicy() & Qt::TabFocus)) c->setFocusPolicy(Qt::ClickFocus);
    // A group wins over a page; a record with neither goes on the window's content. Page records
    // need tabMain to exist, which its place as the fifth record ensures.
    QWidget* parent = content_;
    if (!r.group.isEmpty()) {
      parent = groups.value(r.group);
      // The assertion only checks in debug builds that the group was created earlier.
      Q_ASSERT(parent);
    } else if (r.panel > 0) {
      parent = tabMain->widget(r.panel - 1);
    }
    // A widget given a new parent is hidden, so its visibility is set only after the parent.
    c->setParent(parent);
    c->setVisible(r.visible);
    // FormPlacer receives the form rect and the locked edges of every control.
    placer_->add(c, r.rect, r.locks);
    // A group is registered only after it is placed, under the key its children name.
    if (qobject_cast<QGroupBox*>(c)) groups.insert(groupKey(r.name, r.index), c);
    // tabMain's pages are handed to the placer once tabMain has a parent and a place.
    if (c == tabMain) placer_->watchPages(tabMain);
    // Non-visual steps create no widget and so never appear here.
    byParent[parent].push_back({c, r.tab});

    // C4: its handlers, once its stored values are in place.
    for (const Hook& hook : r.hooks) bind(*this, c, hook, r.index);
  }
  // The focus chain is built once, after every record has been applied.
  chainTabOrder(tabMain, byParent, content_);
  // The adapter list, not Exit (which ties with it on the window and comes first in the chain),
  // has the focus when the window comes up: a key pressed right after start must not quit.
  cboHostAdapterList->setFocus(Qt::OtherFocusReason);
}


// The timers are single-shot and owned by the window. Each timeout reports to the probe, then
// calls its handler.
void MainWindow::createNonVisual(int which) {
  auto timer = [this](const char* name, int periodMs, void (MainWindow::*handler)(),
                      const char* handlerName) {
    auto* t = new QTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    // A timer fires once for each start and must be started again for another timeout.
    t->setSingleShot(true);
    t->setInterval(periodMs);
    connect(t, &QTimer::timeout, this, [this, handler, handlerName] {
      reach(handlerName, kNoIndex);
      (this->*handler)();
    });
    return t;
  };
  switch (which) {
    case ComPort:
      // Both serial signals are routed through the probe before their handlers.
      COMPort = new SerialPort(this);
      COMPort->setObjectName(QStringLiteral("COMPort"));
      connect(COMPort, &SerialPort::dataAvailable, this, [this] {
        reach("COMPort_DataAvailable", kNoIndex);
        COMPort_DataAvailable();
      });
      connect(COMPort, &SerialPort::lineStateChanged, this, [this] {
        reach("COMPort_LineStateChanged", kNoIndex);
        COMPort_LineStateChanged();
      });
      break;
    case IdTimer:
      // IDTimer waits 500 ms, pollTimer 20 ms and disconnectTimer 100 ms.
      IDTimer = timer("IDTimer", 500, &MainWindow::IDTimer_Action, "IDTimer_Action");
      break;
    case PollTimer:
      pollTimer = timer("pollTimer", 20, &MainWindow::pollTimer_Action, "pollTimer_Action");
      break;
    case DisconnectTimer:
      disconnectTimer =
          timer("disconnectTimer", 100, &MainWindow::disconnectTimer_Action, "disconnectTimer_Action");
      break;
    case Cdn:
      // Server certificates are validated (the manager's default); no TLS error is ever ignored.
      tarvoCDN = new QNetworkAccessManager(this);
      tarvoCDN->setObjectName(QStringLiteral("tarvoCDN"));
      connect(tarvoCDN, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
        // Replies whose request lacks kCdnFileAttribute are ignored here. For the others, the
        // attribute's text is passed on as the file path.
        const QVariant file = reply->request().attribute(kCdnFileAttribute);
        if (!file.isValid()) return;
        reach("tarvoCDN_FileReceived", kNoIndex);
        tarvoCDN_FileReceived(reply->url(),
                              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                              file.toString());
      });
      break;
    case RescanThread:
      // The rescan waits 2.5 s and then runs on the GUI thread: a restartable one-shot timer.
      updateDeviceListThread = new QTimer(this);
      updateDeviceListThread->setObjectName(QStringLiteral("updateDeviceListThread"));
      updateDeviceListThread->setSingleShot(true);
      updateDeviceListThread->setInterval(2500);
      // A precise timer keeps the 2.5 s wait to the millisecond.
      updateDeviceListThread->setTimerType(Qt::PreciseTimer);
      connect(updateDeviceListThread, &QTimer::timeout, this, [this] {
        reach("updateDeviceListThread_UserInterfaceUpdate", kNoIndex);
        // The handler is called with a default-constructed argument.
        updateDeviceListThread_UserInterfaceUpdate({});
      });
      break;
    // None, and any value that is not a step, creates nothing.
    default:
      break;
  }
}
