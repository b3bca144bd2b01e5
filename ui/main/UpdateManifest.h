#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// The two manifests of the download server, checked whole before anything is offered, and the
// version comparisons made with them.

enum class VersionOrder { Newer, NotNewer, CannotCompare };

// A version part as a number: the decimal number it begins with, blanks around it allowed
// (" 0" reads 0, "05" reads 5, "8-rc" reads 8). None for an empty part or one with no leading digit.
std::optional<double> versionPartValue(const QString& part);

// The published firmware version against the installed one (the read-out, " 0.2.8"): parts split
// at ".", compared as numbers from the first, a part looked at only while every part before it was
// equal, the fourth never. Reaching a part that either text lacks or cannot read: CannotCompare.
VersionOrder compareFirmwareVersions(const QString& installed, const QString& published);

struct FirmwareManifest {
  QString version;     // as published, a number converted to text
  QUrl url;            // https, naming a ".fig" file
  QByteArray sha256;   // the 32-byte digest the file must have

  // The manifest, or none with the reason in `problem`. Required: "version" (text or number, its
  // first three parts readable), "url" (an https address of a ".fig" file) and "checksum" (64
  // hexadecimal digits, optionally after "sha256:").
  static std::optional<FirmwareManifest> parse(const QByteArray& body, QString& problem);
};

struct ApplicationManifest {
  // As published (a number converted to text, a text as written: "05").
  QString vMajor, vMinor, vBuild;
  double major = 0, minor = 0, build = 0;
  QUrl url;  // https only

  // The manifest, or none with the reason in `problem`. All four members are required, the three
  // version members readable as numbers, the page an https address.
  static std::optional<ApplicationManifest> parse(const QByteArray& body, QString& problem);

  // Major, then minor, then build compared with the application's own numbers.
  bool isNewerThan(int ownMajor, int ownMinor, int ownPatch) const;
};
