/*
 * Checks the download server's firmware and application manifests, given as raw JSON bytes, and
 * compares version texts. Each parse first turns the body into a JSON object. It then reads every
 * required member through memberText and versionPartValue, checks version texts with isShowable
 * and the address with isHttpsUrl. The first check that fails sets `problem` and returns none, so
 * a manifest comes back only when every member has passed. compareFirmwareVersions reads each part
 * with the same versionPartValue that the firmware parse uses to check them.
 */
#include "ui/main/UpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include "protocol/replyGrammar.h"

namespace {

// Both the comparison and the firmware version check stop after this many dot-separated parts, so
// a fourth part is never read, even when it is not a number.
constexpr int kComparedParts = 3;

// A member as text: a text as written, a number in its shortest exact form; none for other kinds.
std::optional<QString> memberText(const QJsonObject& object, const QString& name) {
  const QJsonValue value = object.value(name);
  if (value.isString()) return value.toString();
  // Fifteen significant digits in 'g' form, so 2 becomes "2"; a JSON number such as 1.5 becomes
  // "1.5", which the version split reads as two parts.
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 15);
  return std::nullopt;
}

// A parse error and a document whose top level is not an object give the same problem text.
std::optional<QJsonObject> jsonObject(const QByteArray& body, QString& problem) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    problem = QStringLiteral("it is not a JSON object");
    return std::nullopt;
  }
  return document.object();
}

QString missing(const QString& name) { return QStringLiteral("\"%1\" is missing or not text").arg(name); }

// A version goes into the offer as published, so it must be a short text of visible characters.
constexpr qsizetype kLongestVersionText = 32;
// Besides the characters below, text over 32 characters is refused; empty text passes here and is
// turned away by the number check instead.
bool isShowable(const QString& text) {
  if (text.size() > kLongestVersionText) return false;
  return std::none_of(text.begin(), text.end(), [](QChar c) {
    switch (c.category()) {
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Other_Surrogate:
      case QChar::Other_NotAssigned:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        return true;
      default:
        return false;
    }
  });
}

bool isHttpsUrl(const QUrl& url) {
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace

std::optional<double> versionPartValue(const QString& part) {
  const QString trimmed = part.trimmed();
  // A part such as "v1" or "-1" has no leading digit and is refused before readReal sees it.
  if (trimmed.isEmpty() || !trimmed.front().isDigit()) return std::nullopt;
  return replyGrammar::readReal(trimmed);
}

// Example: installed " 0.2.8" against published "0.3": 0 equals 0, then 3 is above 2, so Newer
// before the missing third part is reached; published "0.2" instead reaches that missing part and
// gives CannotCompare.
VersionOrder compareFirmwareVersions(const QString& installed, const QString& published) {
  const QStringList current = installed.split(QLatin1Char('.'));
  const QStringList offered = published.split(QLatin1Char('.'));
  for (int i = 0; i < kComparedParts; ++i) {
    if (i >= current.size() || i >= offered.size()) return VersionOrder::CannotCompare;
    const std::optional<double> mine = versionPartValue(current[i]);
    const std::optional<double> theirs = versionPartValue(offered[i]);
    if (!mine || !theirs) return VersionOrder::CannotCompare;
    if (*theirs > *mine) return VersionOrder::Newer;
    if (*theirs < *mine) return VersionOrder::NotNewer;
  }
  // All three parts equal gives NotNewer.
  return VersionOrder::NotNewer;
}

std::optional<FirmwareManifest> FirmwareManifest::parse(const QByteArray& body, QString& problem) {
  const std::optional<QJsonObject> object = jsonObject(body, problem);
  if (!object) return std::nullopt;
  FirmwareManifest manifest;

  const std::optional<QString> version = memberText(*object, QStringLiteral("version"));
  if (!version) {
    problem = missing(QStringLiteral("version"));
    return std::nullopt;
  }
  if (!isShowable(*version)) {
    problem = QStringLiteral("\"version\" is not a short version text");
    return std::nullopt;
  }
  const QStringList parts = version->split(QLatin1Char('.'));
  // A version with fewer than three parts, such as "1.2", passes; only the parts present, up to
  // the third, are checked.
  for (qsizetype i = 0; i < parts.size() && i < kComparedParts; ++i) {
    if (!versionPartValue(parts[i])) {
      problem = QStringLiteral("\"version\" is not a version: %1").arg(*version);
      return std::nullopt;
    }
  }
  manifest.version = *version;

  const QJsonValue url = object->value(QStringLiteral("url"));
  // A url member that is not text reads as empty here and fails the checks below; StrictMode keeps
  // malformed characters from being corrected into a valid address.
  manifest.url = QUrl(url.toString(), QUrl::StrictMode);
  // Only the path is tested, so a query after ".fig" is allowed and "FILE.FIG" matches.
  if (!url.isString() || !isHttpsUrl(manifest.url) ||
      !manifest.url.path().endsWith(QLatin1String(".fig"), Qt::CaseInsensitive)) {
    problem = QStringLiteral("\"url\" is not an https address of a .fig file");
    return std::nullopt;
  }

  // Built once for all calls; the "sha256:" prefix is also matched regardless of case, and blanks
  // around the member are trimmed first, while a missing or non-text checksum reads as empty and
  // fails.
  static const QRegularExpression kDigest(QStringLiteral("^(?:sha256:)?([0-9a-f]{64})$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch digest = kDigest.match(object->value(QStringLiteral("checksum")).toString().trimmed());
  if (!digest.hasMatch()) {
    problem = QStringLiteral("\"checksum\" is not a SHA-256 digest");
    return std::nullopt;
  }
  // The 64 hex digits of the first group become the 32 raw bytes.
  manifest.sha256 = QByteArray::fromHex(digest.captured(1).toLatin1());
  return manifest;
}

std::optional<ApplicationManifest> ApplicationManifest::parse(const QByteArray& body, QString& problem) {
  const std::optional<QJsonObject> object = jsonObject(body, problem);
  if (!object) return std::nullopt;
  ApplicationManifest manifest;
  // Ties each member's name to its text and number fields, so one loop checks all three the same
  // way.
  struct Part {
    const char* name;
    QString* text;
    double* value;
  };
  for (const Part& part : {Part{"vMajor", &manifest.vMajor, &manifest.major},
                           Part{"vMinor", &manifest.vMinor, &manifest.minor},
                           Part{"vBuild", &manifest.vBuild, &manifest.build}}) {
    const QString name = QString::fromLatin1(part.name);
    const std::optional<QString> text = memberText(*object, name);
    // The number is read before the length check, so a missing or non-numeric member reports that
    // problem first; a JSON number such as 5 arrives as "5".
    const std::optional<double> value = text ? versionPartValue(*text) : std::nullopt;
    if (!value) {
      problem = QStringLiteral("\"%1\" is missing or not a number").arg(name);
      return std::nullopt;
    }
    if (!isShowable(*text)) {
      problem = QStringLiteral("\"%1\" is not a short version text").arg(name);
      return std::nullopt;
    }
    *part.text = *text;
    *part.value = *value;
  }
  const QJsonValue url = object->value(QStringLiteral("url"));
  manifest.url = QUrl(url.toString(), QUrl::StrictMode);
  if (!url.isString() || !isHttpsUrl(manifest.url)) {
    problem = QStringLiteral("\"url\" is not an https address");
    return std::nullopt;
  }
  return manifest;
}

bool ApplicationManifest::isNewerThan(int ownMajor, int ownMinor, int ownPatch) const {
  // The fields are doubles compared with the ints: own 1.2.2 against a manifest of 1, 2, 3 is true
  // at the build; all three equal gives false.
  if (major != ownMajor) return major > ownMajor;
  if (minor != ownMinor) return minor > ownMinor;
  return build > ownPatch;
}
