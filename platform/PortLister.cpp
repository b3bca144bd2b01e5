/*
 * Lists the system's serial ports together with extra paths taken from the environment and sorts
 * them by name in natural order. isCandidatePort selects adapter names by their prefix.
 */
#include "platform/PortLister.h"

#include <QSerialPortInfo>
#include <QStringList>
#include <algorithm>

namespace {

// Compares names with runs of digits taken as numbers, so "ttyACM2" sorts before "ttyACM10".
bool naturalLess(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype ie = i;
      qsizetype je = j;
      while (ie < a.size() && a[ie].isDigit()) ++ie;
      while (je < b.size() && b[je].isDigit()) ++je;
      // Leading zeros do not make a number bigger.
      qsizetype is = i;
      qsizetype js = j;
      while (is + 1 < ie && a[is] == u'0') ++is;
      while (js + 1 < je && b[js] == u'0') ++js;
      // A longer digit run is the bigger number: for "2" against "10" the lengths are 1 and 2, so
      // 2 sorts first.
      if (ie - is != je - js) return ie - is < je - js;
      const int c = QStringView(a).sliced(is, ie - is).compare(QStringView(b).sliced(js, je - js));
      // "07" and "7" compare equal here, so the scan goes on after both runs.
      if (c != 0) return c < 0;
      i = ie;
      j = je;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  // When one string is used up, the one with less left sorts first, so "ttyACM" comes before
  // "ttyACM1"; equal remainders give false both ways.
  return a.size() - i < b.size() - j;
}

}  // namespace

bool PortLister::isCandidatePort(const QString& name) {
  return name.startsWith(QLatin1String("ttyACM"), Qt::CaseInsensitive) ||
         name.startsWith(QLatin1String("usbmodem"), Qt::CaseInsensitive);
}

QList<PortEntry> SystemPortLister::ports() const {
  QList<PortEntry> list;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    list.append({info.portName(), info.systemLocation()});

  const QString extra = qEnvironmentVariable("ORVANTA_EXTRA_PORTS");
  for (const QString& path : extra.split(u':', Qt::SkipEmptyParts)) {
    // A path ending in "/" has an empty last component and is skipped.
    const QString name = path.section(u'/', -1);
    if (!name.isEmpty()) list.append({name, path});
  }

  // A stable sort keeps the listed order for names that compare equal, with system ports ahead of
  // the extra paths.
  std::stable_sort(list.begin(), list.end(),
                   [](const PortEntry& a, const PortEntry& b) { return naturalLess(a.name, b.name); });
  return list;
}
