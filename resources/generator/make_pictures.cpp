// Draws the splash and the two pinout pictures. Labels carry only what the adapter's documentation
// states about its pins: five pins IO0-IO4, each DIN, DOUT or AIN, and the bus functions below.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdio>

namespace {

struct Pin {
  const char* name;
  const char* functions;  // beyond DIN, DOUT and AIN, which every pin has
};

constexpr std::array<Pin, 5> kPins{{
    {"IO0", "I2C SDA \u00B7 SPI CS (SS0) \u00B7 PWM"},
    {"IO1", "SPI CS (SS1) \u00B7 AOUT"},
    {"IO2", "I2C SCL \u00B7 SPI MISO \u00B7 PWM"},
    {"IO3", "SPI SCK \u00B7 UART RX \u00B7 PWM"},
    {"IO4", "SPI MOSI \u00B7 UART TX \u00B7 PWM"},
}};

const QColor kInk(0x20, 0x26, 0x2E);
const QColor kAccent(0x1F, 0x6F, 0xB2);
const QColor kBoard(0x2E, 0x6B, 0x4F);
const QColor kPale(0xEE, 0xF3, 0xF8);

QFont font(int pixelSize, bool bold = false, const char* family = "Carlito") {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void drawText(QPainter& p, const QRectF& r, const QString& text, const QFont& f, const QColor& c,
              int flags = Qt::AlignCenter) {
  p.setFont(f);
  p.setPen(c);
  p.drawText(r, flags, text);
}

// A small adapter: a board with a USB plug on the left and a five-pin header on the right.
void drawAdapter(QPainter& p, const QRectF& body) {
  p.setPen(QPen(kInk, 3));
  p.setBrush(QColor(0xB8, 0xBE, 0xC6));
  const QRectF plug(body.left() - body.width() * 0.22, body.center().y() - body.height() * 0.22,
                    body.width() * 0.24, body.height() * 0.44);
  p.drawRoundedRect(plug, 6, 6);
  p.setBrush(kBoard);
  p.drawRoundedRect(body, 18, 18);
  drawText(p, body.adjusted(20, 0, -body.width() * 0.3, 0), QStringLiteral("Vexo"), font(int(qMin(body.width(), body.height()) * 0.24), true),
           Qt::white, Qt::AlignVCenter | Qt::AlignLeft);
  const qreal pitch = body.height() / 6.0;
  p.setBrush(QColor(0xE0, 0xB0, 0x40));
  for (int i = 0; i < 5; ++i) {
    const QRectF pad(body.right() - pitch * 1.6, body.top() + pitch * (0.5 + i), pitch * 0.8, pitch * 0.8);
    p.drawEllipse(pad.adjusted(pitch * 0.1, pitch * 0.1, -pitch * 0.1, -pitch * 0.1));
  }
}

QImage drawSplash() {
  QImage img(800, 500, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // A soft band behind the drawing; the lowest 130 px stay plain for the version and legal lines.
  p.setPen(Qt::NoPen);
  p.setBrush(kPale);
  p.drawRect(QRectF(0, 0, 800, 350));
  p.setBrush(kAccent);
  p.drawRect(QRectF(0, 350, 800, 6));
  drawText(p, QRectF(40, 70, 430, 120), QStringLiteral("Orvanta"), font(104, true), kInk,
           Qt::AlignVCenter | Qt::AlignLeft);
  drawText(p, QRectF(44, 190, 430, 50), QStringLiteral("Workbench for the Tarvo Vexo"), font(30), kAccent,
           Qt::AlignVCenter | Qt::AlignLeft);
  drawText(p, QRectF(44, 236, 430, 40), QStringLiteral("I2C \u00B7 SPI \u00B7 UART \u00B7 IO"), font(26), kInk,
           Qt::AlignVCenter | Qt::AlignLeft);
  drawAdapter(p, QRectF(560, 110, 200, 150));
  return img;
}

// A white pinout picture with its title; `body` draws the rest.
template <typename Body>
QImage drawPinout(const QString& title, Body body) {
  QImage img(1160, 760, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  drawText(p, QRectF(0, 20, 1160, 70), title, font(48, true), kInk);
  body(p);
  return img;
}

void drawPinTable(QPainter& p, const QRectF& area) {
  const qreal row = area.height() / 6.0;
  drawText(p, QRectF(area.left(), area.top(), area.width(), row),
           QStringLiteral("Every pin: DIN \u00B7 DOUT \u00B7 AIN"), font(30, true), kAccent,
           Qt::AlignVCenter | Qt::AlignLeft);
  for (int i = 0; i < 5; ++i) {
    const QRectF r(area.left(), area.top() + row * (i + 1), area.width(), row);
    drawText(p, QRectF(r.left(), r.top(), 90, r.height()), QString::fromLatin1(kPins[i].name), font(32, true), kInk,
             Qt::AlignVCenter | Qt::AlignLeft);
    drawText(p, QRectF(r.left() + 95, r.top(), r.width() - 95, r.height()), QString::fromUtf8(kPins[i].functions),
             font(28), kInk, Qt::AlignVCenter | Qt::AlignLeft);
  }
}

void drawHarness(QPainter& p) {
  drawAdapter(p, QRectF(90, 210, 220, 300));
  // The harness: a connector shell and one lead per pin, ending at its label.
  const qreal pitch = 300.0 / 6.0;
  p.setBrush(QColor(0x40, 0x40, 0x40));
  p.setPen(QPen(kInk, 3));
  p.drawRoundedRect(QRectF(300, 225, 60, 270), 8, 8);
  for (int i = 0; i < 5; ++i) {
    const qreal y = 210 + pitch * (1.0 + i);
    const qreal endY = 280 + i * 100.0;  // beside the pin's row of the table
    QPainterPath lead(QPointF(360, y));
    lead.cubicTo(QPointF(430, y), QPointF(440, endY), QPointF(520, endY));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(lead);
    p.setBrush(kInk);
    p.drawRect(QRectF(520, endY - 9, 22, 18));
  }
  drawPinTable(p, QRectF(560, 130, 580, 600));
}

void drawBreadboard(QPainter& p) {
  // The breakout board with its single row of pins along the lower edge.
  const QRectF board(120, 120, 920, 260);
  p.setPen(QPen(kInk, 3));
  p.setBrush(kBoard);
  p.drawRoundedRect(board, 20, 20);
  drawText(p, board.adjusted(0, 20, 0, -130), QStringLiteral("Vexo"), font(64, true), Qt::white);
  const qreal pitch = board.width() / 6.0;
  for (int i = 0; i < 5; ++i) {
    const qreal x = board.left() + pitch * (i + 1);
    p.setBrush(QColor(0xE0, 0xB0, 0x40));
    p.setPen(QPen(kInk, 3));
    p.drawEllipse(QPointF(x, board.bottom() - 50), 18, 18);
    drawText(p, QRectF(x - 70, board.bottom() - 120, 140, 44), QString::fromLatin1(kPins[i].name), font(30, true),
             Qt::white);
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.drawRect(QRectF(x - 6, board.bottom(), 12, 40));
  }
  drawPinTable(p, QRectF(170, 420, 900, 320));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-pictures <folder>\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  const bool ok = drawSplash().save(dir.filePath(QStringLiteral("imgSplash.png"))) &&
                  drawPinout(QStringLiteral("Vexo Wire Harness Pinout"), drawHarness).save(dir.filePath(QStringLiteral("imgTarvoPinout.png"))) &&
                  drawPinout(QStringLiteral("Vexo Breadboard Breakout Pinout"), drawBreadboard).save(dir.filePath(QStringLiteral("imgBreadboardPinout.png")));
  if (!ok) std::fprintf(stderr, "make-pictures: could not write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
