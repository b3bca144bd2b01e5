// The built form against the documents' control tables, and its geometry as the window is resized.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <map>

#include "FormFixture.h"
#include "support/CaptionFit.h"
#include "platform/SerialPort.h"

namespace {

class MainWindowTest : public ::testing::Test, public MainFormFixture {
 protected:
  void SetUp() override { buildWindow(); }
  void TearDown() override { dropWindow(); }

  // Names a control's container as the table's third column does: "window" for the content widget,
  // "page " plus the tab text for a tab page, and otherwise the parent's own key, such as
  // "gpbIOCtrl[2]" for a member of the third IO group.
  QString parentName(const QWidget* w) const {
    const QWidget* parent = w->parentWidget();
    if (parent == content()) return QStringLiteral("window");
    const int page = window->tabMain->indexOf(const_cast<QWidget*>(parent));
    if (page >= 0) return QStringLiteral("page ") + window->tabMain->tabText(page);
    return keyOf(parent);
  }

  // Members of a control set carry their position in the "index" property and are keyed as
  // name[index], for example "txtValueIO[3]". Only a control whose index equals kNoIndex is keyed
  // by its bare object name.
  static QString keyOf(const QWidget* w) {
    const int index = w->property("index").toInt();
    return index == MainWindow::kNoIndex ? w->objectName()
                                         : QStringLiteral("%1[%2]").arg(w->objectName()).arg(index);
  }

  // The live control in the table's words.
  QString describe(QWidget* w) const {
    // The class name comes from the meta-object, so a subclass is reported under its own name (the
    // counts test expects enhanceTextField) and not under its base class.
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    const QRect r = windowRect(w);
    QString caption, list;
    QStringList other;
    // The caption is taken from whichever of the five kinds the widget is. Buttons, labels, line
    // edits, text areas and group boxes are separate classes, so at most one of these assignments
    // applies.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) caption = e->text();
    if (auto* a = qobject_cast<QPlainTextEdit*>(w)) caption = a->toPlainText();
    if (auto* g = qobject_cast<QGroupBox*>(w)) caption = g->title();
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
      // A combo box's list is written as its items joined by commas, then "@" and the current
      // index. For example, items A and B with A selected give "items=A,B@0".
      list = QStringLiteral("items=%1@%2").arg(items.join(QLatin1Char(','))).arg(c->currentIndex());
    }
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
      QStringList pages;
      for (int i = 0; i < t->count(); ++i) pages << t->tabText(i);
      list = QStringLiteral("pages=%1@%2").arg(pages.join(QLatin1Char(','))).arg(t->currentIndex());
    }
    // Sliders show no text, so their font is never recorded.
    if (!qobject_cast<QSlider*>(w)) {
      const QFont f = w->font();
      const QFont platform = QApplication::font();
      // A pixel-sized font counts as the default size only when the application font is also
      // pixel-sized with the same value. A point-sized font is compared by point size.
      const bool defaultSize = f.pixelSize() > 0
                                   ? platform.pixelSize() > 0 && f.pixelSize() == platform.pixelSize()
                                   : f.pointSizeF() == platform.pointSizeF();
      const QString first = f.families().value(0, f.family());
      // Only the two families named in this check are reported by name. Every other family is
      // reported as System.
      const QString face = first == QLatin1String("Calibri") || first == QLatin1String("Consolas")
                               ? first
                               : QStringLiteral("System");
      // The face token is left out only when the control uses the first named face at a
      // non-default size. A control in that face at 14 px therefore adds no font token at all,
      // while a control in another family at 12 px gives "font=System/0 px=12".
      if (face != QLatin1String("Calibri") || defaultSize) other << QStringLiteral("font=%1/0").arg(face);
      if (!defaultSize && f.pixelSize() != 14) other << QStringLiteral("px=%1").arg(f.pixelSize());
      if (f.bold()) other << QStringLiteral("bold");
      if (f.italic()) other << QStringLiteral("italic");
    }
    // WA_ForceDisabled is set only when setEnabled(false) was called on the widget itself. A
    // control that is disabled only through a disabled parent is therefore not marked.
    if (w->testAttribute(Qt::WA_ForceDisabled)) other << QStringLiteral("disabled");
    // Visibility is judged relative to the parent, so controls on a tab page that is not currently
    // shown still count as visible.
    if (!w->isVisibleTo(w->parentWidget())) other << QStringLiteral("hidden");
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->alignment() & Qt::AlignHCenter) other << QStringLiteral("centre");
      const QColor colour = l->palette().color(QPalette::Active, QPalette::WindowText);
      // Only a label text colour other than black is recorded, written in QColor::name() form,
      // such as colour=#ff0000.
      if (colour != QColor(Qt::black)) other << QStringLiteral("colour=") + colour.name();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (e->alignment() & Qt::AlignHCenter) other << QStringLiteral("centre");
      // 32767 is QLineEdit's default maximum length, so only a changed limit appears in the row.
      if (e->maxLength() != 32767) other << QStringLiteral("max=%1").arg(e->maxLength());
      if (e->isReadOnly()) other << QStringLiteral("readonly");
    }
    if (auto* a = qobject_cast<QPlainTextEdit*>(w); a && a->isReadOnly()) other << QStringLiteral("readonly");
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->completer()) other << QStringLiteral("autocomplete");
    if (auto* s = qobject_cast<QSlider*>(w)) {
      other << QStringLiteral("slider=%1..%2=%3/%4/%5/%6")
                   .arg(s->minimum()).arg(s->maximum()).arg(s->value()).arg(s->singleStep())
                   .arg(s->pageStep()).arg(s->hasTracking() ? "live" : "still");
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable() && b->isChecked()) {
      other << QStringLiteral("checked");
    }
    // A control whose focus policy lacks Tab focus is marked notab. Labels and group boxes are
    // left out of this check.
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QGroupBox*>(w) && !(w->focusPolicy() & Qt::TabFocus)) {
      other << QStringLiteral("notab");
    }
    if (!w->toolTip().isEmpty()) other << QStringLiteral("tip=\"%1\"").arg(w->toolTip());
    // Sorting the tokens makes the row independent of the order they were added. expectedForm
    // sorts the table's tokens in the same way, so the two can be compared directly.
    other.sort();
    // The fields, in order, are key, class, parent, window rectangle, quoted caption, list and
    // sorted flags. This is the seven-field layout that expectedForm rebuilds from the table.
    return QStringLiteral("%1 | %2 | %3 | %4,%5,%6,%7 | \"%8\" | %9 | %10")
        .arg(keyOf(w), cls, parentName(w))
        .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
        .arg(caption, list, other.join(QLatin1Char(' ')));
  }
};

// The documents' table, with the IO template expanded to its five rows by the documented rules.
std::map<QString, QString> expectedForm() {
  // The path is built by joining string literals, so the macro has to expand to a string literal.
  QFile file(QStringLiteral(ORVANTA_TEST_SOURCE_DIR "/widgets/mainform/form_table.txt"));
  // EXPECT is used here because a gtest ASSERT cannot appear in a function that returns a value. A
  // missing file leaves the map empty, and the caller's size check then fails.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  std::map<QString, QString> rows;
  auto addRow = [&rows](QStringList fields) {
    QStringList other;
    // Each token is a run of non-space characters, except that key="quoted text" stays a single
    // token even when the quotes hold spaces. For example, tip="Read all" is kept whole.
    auto tokens = QRegularExpression(QStringLiteral(R"(\S+="[^"]*"|\S+)")).globalMatch(fields[6]);
    while (tokens.hasNext()) other << tokens.next().captured();
    other.sort();
    fields[6] = other.join(QLatin1Char(' '));
    // Rows are keyed by their first field, so a later row with the same key replaces the earlier
    // one.
    rows[fields[0]] = fields.join(QStringLiteral(" | "));
  };
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    // Blank lines and lines starting with # are skipped.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // Fields are split on a space followed by a bar and then trimmed. Short rows are padded to
    // seven fields, so fields[6] always exists for addRow.
    QStringList fields = line.split(QStringLiteral(" |"));
    for (QString& f : fields) f = f.trimmed();
    while (fields.size() < 7) fields << QString();
    // A key beginning with "io " marks a template that expands into one row per IO set, five in
    // all.
    if (!fields[0].startsWith(QLatin1String("io "))) {
      addRow(fields);
      continue;
    }
    const QString name = fields[0].mid(3);
    const QStringList rect = fields[3].split(QLatin1Char(','));
    for (int i = 0; i < 5; ++i) {
      QStringList row = fields;
      row[0] = QStringLiteral("%1[%2]").arg(name).arg(i);
      // A template whose parent is the IO group gets that set's own group, gpbIOCtrl[i], as
      // parent.
      if (row[2] == QLatin1String("gpbIOCtrl")) row[2] = QStringLiteral("gpbIOCtrl[%1]").arg(i);
      // Each copy moves down 110 px per set. A template at y=100 gives 100, 210, 320, 430 and 540
      // for sets 0 to 4.
      row[3] = QStringLiteral("%1,%2,%3,%4").arg(rect[0]).arg(rect[1].toInt() + 110 * i).arg(rect[2], rect[3]);
      // The name labels are captioned by set number, from "IO0" to "IO4".
      if (name == QLatin1String("lblNameIO")) row[4] = QStringLiteral("\"IO%1\"").arg(i);
      // Set 1's mode list offers AOUT where the template says PWM.
      if (name == QLatin1String("cboModeIO") && i == 1) row[5].replace(QStringLiteral("PWM"), QStringLiteral("AOUT"));
      addRow(row);
    }
  }
  return rows;
}

TEST_F(MainWindowTest, EveryControlMatchesTheDocumentsTable) {
  const std::map<QString, QString> expected = expectedForm();
  // 196 is the row count after the IO templates are expanded, so any change to the table must
  // change this number too.
  ASSERT_EQ(expected.size(), 196u);
  std::map<QString, QString> live;
  for (QWidget* w : controls()) {
    // Each live row is split and joined again with the same separator, so its key is the first
    // field exactly as in the expected map.
    QStringList fields = describe(w).split(QStringLiteral(" | "));
    live[fields[0]] = fields.join(QStringLiteral(" | "));
  }
  // Two passes run: this one reports each documented control that is missing or differs, and the
  // next one reports each live control the table does not list.
  for (const auto& [key, row] : expected) {
    const auto found = live.find(key);
    if (found == live.end()) {
      ADD_FAILURE() << "missing control " << key.toStdString();
      continue;
    }
    EXPECT_EQ(found->second.toStdString(), row.toStdString());
  }
  for (const auto& [key, row] : live) {
    EXPECT_TRUE(expected.count(key)) << "control not in the documents: " << row.toStdString();
  }
}

TEST_F(MainWindowTest, ControlCountsByKindMatchTheDocuments) {
  std::map<std::string, int> byClass;
  // Controls are counted by meta-object class name, so a subclass is counted apart from its base
  // class.
  for (QWidget* w : controls()) ++byClass[w->metaObject()->className()];
  const std::map<std::string, int> expected = {
      {"QPushButton", 38}, {"QLabel", 70},   {"QLineEdit", 16},   {"QPlainTextEdit", 4},
      {"enhanceTextField", 6}, {"QComboBox", 14}, {"QSlider", 18}, {"QRadioButton", 10},
      {"QCheckBox", 1},    {"QGroupBox", 17}, {"QTreeWidget", 1}, {"QTabWidget", 1}};
  EXPECT_EQ(byClass, expected);

  // The six non-visual controls, reached by name.
  EXPECT_NE(window->findChild<SerialPort*>(QStringLiteral("COMPort")), nullptr);
  for (const char* timer : {"IDTimer", "pollTimer", "disconnectTimer"}) {
    EXPECT_NE(window->findChild<QTimer*>(QString::fromLatin1(timer)), nullptr) << timer;
  }
  EXPECT_NE(window->findChild<QNetworkAccessManager*>(QStringLiteral("tarvoCDN")), nullptr);
  EXPECT_NE(window->findChild<QTimer*>(QStringLiteral("updateDeviceListThread")), nullptr);
}

TEST_F(MainWindowTest, IoSetsHoldFiveMembersEachInItsOwnRow) {
  const char* groupChildren[] = {"lblIOCtrlStatus", "btnSetHighIO", "btnSetLowIO", "lblValueUnitsIO",
                                 "txtValueIO", "lblValueTitleIO", "btnUpdateValueIO", "sldOutValueIO",
                                 "lblFreqTitleIO", "lblDutyTitleIO", "sldPWMDutyIO", "sldPWMFreqIO",
                                 "lblPWMDutyUnitsIO", "lblPWMFreqUnitsIO", "txtPWMDutyIO", "txtPWMFreqIO"};
  // For each of the five sets, the group found by name and index has to be the same object as the
  // window's array entry. Each of its sixteen named members must sit directly inside that group.
  for (int i = 0; i < 5; ++i) {
    QWidget* group = control(QStringLiteral("gpbIOCtrl"), i);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group, window->gpbIOCtrl[i]);
    for (const char* name : groupChildren) {
      QWidget* member = control(QString::fromLatin1(name), i);
      ASSERT_NE(member, nullptr) << name << i;
      EXPECT_EQ(member->parentWidget(), group) << name << i;
    }
    EXPECT_EQ(window->cboModeIO[i], control(QStringLiteral("cboModeIO"), i));
    EXPECT_EQ(window->lblNameIO[i], control(QStringLiteral("lblNameIO"), i));
    EXPECT_EQ(window->sldPWMFreqIO[i], control(QStringLiteral("sldPWMFreqIO"), i));
  }
  // 440 is four steps of the 110 px spacing between set 0 and set 4.
  EXPECT_EQ(windowRect(window->gpbIOCtrl[4]).top() - windowRect(window->gpbIOCtrl[0]).top(), 440);
}

TEST_F(MainWindowTest, ContentAreaIsExactlyTheFormSizeBelowTheMenuBar) {
  EXPECT_EQ(content()->size(), QSize(640, 700));
  EXPECT_TRUE(window->menuBar()->isVisible());
  // The content starts at or below the menu bar's height, so the menu bar never covers the form.
  EXPECT_GE(content()->mapTo(window.get(), QPoint()).y(), window->menuBar()->height());
  // Shrinking the window below the form size must not shrink the content. It stays at least 640 x
  // 700.
  resizeContent(QSize(300, 300));
  EXPECT_GE(content()->width(), 640);
  EXPECT_GE(content()->height(), 700);
}

// Every control lies fully inside its parent: nothing cut, nothing at negative coordinates.
void expectAllInsideParents(const std::vector<QWidget*>& all) {
  for (QWidget* w : all) {
    const QRect inParent = w->geometry();
    // The parent's rectangle is placed at the origin because geometry() is in parent coordinates.
    // contains() needs the whole rectangle inside, so a single pixel past the right or bottom edge
    // fails.
    const QRect parent(QPoint(), w->parentWidget()->size());
    EXPECT_TRUE(parent.contains(inParent))
        << w->objectName().toStdString() << "[" << w->property("index").toInt() << "] at "
        << inParent.x() << "," << inParent.y() << " " << inParent.width() << "x" << inParent.height()
        << " in " << parent.width() << "x" << parent.height();
  }
}

TEST_F(MainWindowTest, AtTheFormSizeEveryControlLiesInsideItsParent) {
  // Each page is made current and events are processed, so the page's widgets have their final
  // geometry before they are checked.
  for (int page = 0; page < window->tabMain->count(); ++page) {
    window->tabMain->setCurrentIndex(page);
    QApplication::processEvents();
    expectAllInsideParents(controls());
  }
}

TEST_F(MainWindowTest, AnchoredControlsFollowTheGrowingWindow) {
  const std::vector<QWidget*> all = controls();
  std::map<QWidget*, QRect> before;
  for (QWidget* w : all) before[w] = windowRect(w);

  // 1000 x 900 is the 640 x 700 form grown by 360 x 200.
  resizeContent(QSize(1000, 900));
  ASSERT_EQ(content()->size(), QSize(1000, 900));

  // Locks read from the documents; grown by 360 x 200. Inside a group the group's own growth counts.
  struct Case {
    const char* name;
    int index;
    QRect rect;
  };
  // The expected rectangles are the starting ones moved or stretched by that growth. btnExit,
  // locked right and bottom, moves from 528,665 to 888,865, and tabMain, locked on all four edges,
  // grows from 600 x 600 to 960 x 800.
  const Case cases[] = {
      {"tabMain", MainWindow::kNoIndex, {20, 60, 960, 800}},
      {"btnExit", MainWindow::kNoIndex, {888, 865, 80, 28}},          // right 32, bottom 7
      {"lblModeFooter", MainWindow::kNoIndex, {23, 869, 142, 20}},    // bottom 11
      {"cboHostAdapterList", MainWindow::kNoIndex, {20, 22, 386, 24}},
      {"btnConnDisconn", MainWindow::kNoIndex, {412, 21, 104, 28}},
      {"btnRefresh", MainWindow::kNoIndex, {516, 21, 104, 28}},
      {"GroupBox1", MainWindow::kNoIndex, {40, 98, 143, 160}},
      {"gpbIOCtrl", 0, {230, 100, 735, 100}},
      {"lblIOCtrlStatus", 0, {250, 140, 695, 20}},
      {"lblValueUnitsIO", 0, {924, 140, 30, 20}},
      {"sldPWMFreqIO", 4, {320, 561, 535, 24}},
      {"cboModeIO", 3, {110, 468, 100, 24}},
      {"gpbI2CSettings", MainWindow::kNoIndex, {40, 125, 920, 80}},
      {"lstI2CTransactionLog", MainWindow::kNoIndex, {40, 504, 920, 302}},
      {"btnI2CClearLog", MainWindow::kNoIndex, {412, 818, 85, 28}},
      {"btnI2CSaveLog", MainWindow::kNoIndex, {506, 818, 445, 28}},
      {"gpbI2CRead", MainWindow::kNoIndex, {40, 292, 280, 100}},
      {"txtSPITransactionLog", MainWindow::kNoIndex, {40, 500, 920, 302}},
      {"btnSPIClearLog", MainWindow::kNoIndex, {402, 818, 85, 28}},
      {"gpbUARTSettings", MainWindow::kNoIndex, {40, 125, 560, 185}},
      {"txtUartBaudRate", MainWindow::kNoIndex, {195, 149, 210, 28}},
      {"btnUARTSaveLog", MainWindow::kNoIndex, {506, 818, 445, 28}},
  };
  for (const Case& c : cases) {
    QWidget* w = control(QString::fromLatin1(c.name), c.index);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(windowRect(w), c.rect) << c.name << "[" << c.index << "]";
  }
  for (int page = 0; page < window->tabMain->count(); ++page) {
    window->tabMain->setCurrentIndex(page);
    QApplication::processEvents();
    expectAllInsideParents(all);
  }

  // Back to the form size, everything is where it started.
  resizeContent(QSize(640, 700));
  for (QWidget* w : all) EXPECT_EQ(windowRect(w), before[w]) << w->objectName().toStdString();
}

// Each control's edge locks, read from the documents: a locked edge keeps its distance to the
// matching edge of the control's container (the window for controls on the window or a page, the
// group box for a group's children); locked on both opposite edges, the control stretches.
TEST_F(MainWindowTest, EveryControlKeepsItsLockedEdgesAsTheWindowGrows) {
  // Bit flags for the four edges, combined with | in the lock table.
  enum { L = 1, T = 2, R = 4, B = 8 };
  // Only the controls whose locks differ from the default, left and top.
  const std::map<QString, int> locks = {
      {"tabMain", L | T | R | B},        {"lblModeFooter", L | B},          {"btnExit", R | B},
      {"gpbIOCtrl", L | T | R},          {"lblIOCtrlStatus", L | T | R | B}, {"lblValueUnitsIO", T | R},
      {"txtValueIO", T | R},             {"btnUpdateValueIO", L | T | R},   {"sldOutValueIO", L | T | R},
      {"sldPWMDutyIO", L | T | R},       {"sldPWMFreqIO", L | T | R},       {"lblPWMDutyUnitsIO", T | R},
      {"lblPWMFreqUnitsIO", T | R},      {"txtPWMDutyIO", T | R},           {"txtPWMFreqIO", T | R},
      {"lstI2CTransactionLog", L | T | R | B}, {"btnI2CClearLog", L | B},   {"btnI2CSaveLog", L | R | B},
      {"gpbI2CSettings", L | T | R},     {"gpbI2CTarget", L | T | R},       {"gpbI2CWrite", L | T | R},
      {"gpbSPISettings", L | T | R},     {"gpbSPITargetDevice", L | T | R}, {"gpbSPITransfer", L | T | R},
      {"txtSPITransactionLog", L | T | R | B}, {"btnSPISaveLog", L | R | B}, {"btnSPIClearLog", L | B},
      {"txtUartBaudRate", L | B},        {"btnUARTClearLog", L | B},        {"btnUARTSaveLog", L | R | B}};
  // When both opposite edges are locked the control stretches by the growth. When only the right
  // or bottom edge is locked it moves by the growth. Otherwise it stays put. With growth 360 x
  // 200, btnExit (R|B) moves by 360,200 and tabMain (all four) grows by 360 x 200.
  auto follow = [](QRect r, int lock, QSize grown) {
    if ((lock & L) && (lock & R)) r.setWidth(r.width() + grown.width());
    else if (lock & R) r.translate(grown.width(), 0);
    if ((lock & T) && (lock & B)) r.setHeight(r.height() + grown.height());
    else if (lock & B) r.translate(0, grown.height());
    return r;
  };
  auto lockOf = [&locks](const QWidget* w) {
    const auto found = locks.find(w->objectName());
    // A control missing from the table gets the default L|T, so it keeps both its position and its
    // size.
    return found == locks.end() ? L | T : found->second;
  };

  const std::vector<QWidget*> all = controls();
  std::map<const QWidget*, QRect> before;
  for (QWidget* w : all) before[w] = windowRect(w);
  const QSize grown(360, 200);
  resizeContent(QSize(640, 700) + grown);
  ASSERT_EQ(content()->size(), QSize(1000, 900));

  // Groups first, as their children follow the group's own growth.
  std::map<const QWidget*, QRect> expected;
  // Controls outside group boxes follow the window's growth directly. This also fills in the
  // expected rectangles of the groups, which the next loop reads.
  for (QWidget* w : all) {
    if (!qobject_cast<QGroupBox*>(w->parentWidget())) expected[w] = follow(before[w], lockOf(w), grown);
  }
  for (QWidget* w : all) {
    const QWidget* group = w->parentWidget();
    if (!qobject_cast<const QGroupBox*>(group)) continue;
    const QRect was = before[group], now = expected[group];
    // A group member's rectangle is taken relative to the group's old top-left corner, follows the
    // group's own growth and is then placed at the group's new corner. gpbIOCtrl (L|T|R) grows 360
    // wide and 0 tall, so lblValueUnitsIO (T|R) inside it moves 360 to the right.
    const QRect inGroup = before[w].translated(-was.topLeft());
    expected[w] = follow(inGroup, lockOf(w), now.size() - was.size()).translated(now.topLeft());
  }
  for (QWidget* w : all) {
    EXPECT_EQ(windowRect(w), expected[w]) << w->objectName().toStdString() << "["
                                          << w->property("index").toInt() << "]";
  }
}

// Every caption fits its control in the control's own font (a size taken as points would not).
TEST_F(MainWindowTest, NoCaptionIsCut) {
  for (QWidget* w : controls()) expectCaptionFits(w);
}

TEST_F(MainWindowTest, FontsResolveToInstalledFacesAtPixelSizes) {
  // Calibri is served by a metric-compatible face; Consolas falls back to a monospace one.
  EXPECT_EQ(QFontInfo(window->btnExit->font()).pixelSize(), 14);
  // The family has to resolve to something other than the application font's family, so the named
  // face is not silently replaced by the default one.
  EXPECT_NE(QFontInfo(window->btnExit->font()).family(), QFontInfo(QApplication::font()).family());
  // A fixed-pitch result shows that a monospace face was found for the firmware-version label.
  EXPECT_TRUE(QFontInfo(window->lblFwVer->font()).fixedPitch());
  EXPECT_EQ(QFontInfo(window->lblNameIO[2]->font()).pixelSize(), 22);
  // A page's controls do not take the tab panel's bold.
  EXPECT_FALSE(window->btnActivateI2C->font().bold());
  EXPECT_FALSE(window->lblI2CClockFrequency->font().bold());
}

// The focus order, per parent, as the documents number it (a cycle; the adapter list leads).
TEST_F(MainWindowTest, TabOrderFollowsTheStoredNumbersPerParent) {
  // Starting at the adapter list, this walks nextInFocusChain once around the circular chain and
  // keeps only the listed members, in chain order. A member missing from the chain drops out, so
  // the comparison below then fails.
  auto chainOf = [this](const std::vector<QWidget*>& members) {
    std::vector<QWidget*> order;
    QWidget* start = window->cboHostAdapterList;
    QWidget* w = start;
    do {
      if (std::find(members.begin(), members.end(), w) != members.end()) order.push_back(w);
      w = w->nextInFocusChain();
    } while (w != start);
    return order;
  };
  struct Case {
    const char* what;
    std::vector<QWidget*> expected;
  };
  MainWindow& m = *window;
  const Case cases[] = {
      {"window", {m.cboHostAdapterList, m.btnConnDisconn, m.btnRefresh, m.tabMain, m.btnExit}},
      {"IO0 group",
       {m.btnSetHighIO[0], m.btnSetLowIO[0], m.txtValueIO[0], m.btnUpdateValueIO[0], m.sldOutValueIO[0],
        m.sldPWMDutyIO[0], m.sldPWMFreqIO[0], m.txtPWMDutyIO[0], m.txtPWMFreqIO[0]}},
      {"IO3 group",
       {m.txtValueIO[3], m.btnUpdateValueIO[3], m.btnSetHighIO[3], m.btnSetLowIO[3], m.sldOutValueIO[3],
        m.sldPWMFreqIO[3], m.sldPWMDutyIO[3], m.txtPWMFreqIO[3], m.txtPWMDutyIO[3]}},
      {"IO page", {m.cboModeIO[0], m.cboModeIO[1], m.cboModeIO[2], m.cboModeIO[3], m.cboModeIO[4]}},
      {"Device page", {m.sldrRed, m.sldrGreen, m.sldrBlue, m.btnCheckForFWUpdate, m.btnReset, m.btnBtldr}},
      {"SPI settings",
       {m.cboSPIClockFreq, m.rdoSPIMSBFirst, m.rdoSPILSBFirst, m.cboSPIBitsPerTransfer, m.cboSPIMode}},
      {"I2C target", {m.txtI2CTargetDeviceAddress, m.rdoAddress7bit, m.rdoAddress8bit, m.btnI2CScan}},
      {"UART settings",
       {m.txtUartBaudRate, m.cboUARTDataBits, m.cboUARTParity, m.cboUARTStopBits, m.btnUARTStartStop}},
      {"UART bridge", {m.txtUartTransmit, m.btnUARTSend, m.rdoUartLineEndingNone, m.rdoUartLineEndingN}},
  };
  // Comparing vectors checks both that every member is present and the order they come in within
  // their parent.
  for (const Case& c : cases) EXPECT_EQ(chainOf(c.expected), c.expected) << c.what;
}

// The adapter list has the focus once the window is up, so a key pressed right after start
// (Space, Return) reaches the list and never pushes Exit.
TEST_F(MainWindowTest, AdapterListHasTheFocusAtStartAndASpaceDoesNotPushExit) {
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(focused == window->cboHostAdapterList || window->cboHostAdapterList->isAncestorOf(focused))
      << focused->objectName().toStdString();
  // Space and Return go to whatever holds the focus, and neither may reach Exit's handler.
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(QApplication::focusWidget(), key);
  QApplication::processEvents();
  EXPECT_EQ(recorder.count("btnExit_Action"), 0);

  // Tab from there: the rest of the connection strip first, Exit last before the list again.
  std::vector<QWidget*> visited;
  // The loop is capped at 200 Tab presses, so it still ends if the focus never gets back to the
  // adapter list.
  for (int i = 0; i < 200; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == window->cboHostAdapterList || window->cboHostAdapterList->isAncestorOf(now)) break;
    visited.push_back(now);
  }
  ASSERT_GE(visited.size(), 3u);
  EXPECT_EQ(visited.front(), window->btnRefresh);  // Connect is disabled until an adapter is found
  EXPECT_EQ(visited.back(), window->btnExit);
}

// Every group's frame runs along the group's top edge with the title inside it, so no control
// placed near a group's top crosses a frame line, and no control covers a title.
TEST_F(MainWindowTest, GroupFramesRunAlongTheirEdgesWithTheTitleInside) {
  for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
    SCOPED_TRACE(keyOf(group).toStdString());
    for (int page = 0; page < window->tabMain->count(); ++page) {
      // The page that holds the group is made current, so grab() paints the group as a user would
      // see it.
      if (window->tabMain->widget(page)->isAncestorOf(group)) window->tabMain->setCurrentIndex(page);
    }
    group->setEnabled(true);
    QApplication::processEvents();
    const QImage picture = group->grab().toImage();
    // The frame's top line, looked for near the right edge, where no control sits.
    const int x = picture.width() - 4;
    // The background is sampled at half the group's height in the same column used for the scan.
    const QColor background = picture.pixelColor(x, picture.height() / 2);
    int frameTop = -1;
    for (int y = 0; y < picture.height() && frameTop < 0; ++y) {
      const QColor c = picture.pixelColor(x, y);
      // The first row whose lightness differs from the background by more than 20 is taken as the
      // frame's top line. It has to lie within the top three rows.
      if (std::abs(c.lightness() - background.lightness()) > 20) frameTop = y;
    }
    EXPECT_GE(frameTop, 0);
    EXPECT_LE(frameTop, 2) << "the frame's top line is drawn below the group's top";

    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The title rectangle is asked from the group's own style with the group's title, so it
    // matches where the title is painted.
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // Only children that carry the "index" property, which is what the form's controls have, are
      // checked. Any other child is skipped.
      if (!child->property("index").isValid()) continue;
      EXPECT_FALSE(child->geometry().intersects(title)) << keyOf(child).toStdString() << " covers the title";
    }
  }
}

TEST_F(MainWindowTest, RadioPairsAreExclusiveOnlyWithinTheirGroup) {
  // Each radio pair is exclusive only inside its own parent. Checking one pair must leave the
  // other pairs' selections, such as the starting pull-ups-disabled choice, as they were.
  window->rdoAddress8bit->setChecked(true);
  EXPECT_FALSE(window->rdoAddress7bit->isChecked());
  EXPECT_TRUE(window->rdoI2CPullUpsDisabled->isChecked());
  window->rdoI2CPullUpsEnabled->setChecked(true);
  EXPECT_FALSE(window->rdoI2CPullUpsDisabled->isChecked());
  EXPECT_TRUE(window->rdoAddress8bit->isChecked());
  window->rdoUartLineEndingRN->setChecked(true);
  EXPECT_FALSE(window->rdoUartLineEndingNone->isChecked());
  EXPECT_TRUE(window->rdoSPIMSBFirst->isChecked());
}

TEST_F(MainWindowTest, NonVisualControlsStartIdle) {
  for (QTimer* timer :
       {window->IDTimer, window->pollTimer, window->disconnectTimer, window->updateDeviceListThread}) {
    EXPECT_TRUE(timer->isSingleShot()) << timer->objectName().toStdString();
    EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
  }
  // The intervals are in milliseconds.
  EXPECT_EQ(window->IDTimer->interval(), 500);
  EXPECT_EQ(window->pollTimer->interval(), 20);
  EXPECT_EQ(window->disconnectTimer->interval(), 100);
  EXPECT_EQ(window->updateDeviceListThread->interval(), 2500);
  EXPECT_FALSE(window->COMPort->isOpen());
}

TEST(MainWindowInstanceTest, AccessorBuildsOneShownWindow) {
  // The splash is turned off for this test and turned back on at the end.
  MainWindow::setSplashShownForTests(false);
  MainWindow& first = MainWindow::instance();
  EXPECT_EQ(&first, &MainWindow::instance());
  EXPECT_TRUE(first.isVisible());
  // After the window is deleted, the accessor is expected to build a new, visible window rather
  // than hand back the deleted one.
  delete &first;
  MainWindow& second = MainWindow::instance();
  EXPECT_TRUE(second.isVisible());
  delete &second;
  MainWindow::setSplashShownForTests(true);
}

}  // namespace
