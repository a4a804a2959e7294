// The package check: finds what will break a package before it is built or rolled out
// (missing scripts, property and dependency rules, files the build cannot read, and, with
// the server's product list, unknown dependencies and downgrades). No widgets: the console
// prints the findings, the window lists them.
#pragma once

#include "processing/jobtypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kyt {

class ControlFileData;

enum class CheckSeverity { Error, Warning, Note };

// Where a finding lies: a control field, a dependency or property row, a file of the package
// (with a line for script statements), or the package as a whole.
struct CheckLocation {
    enum class Kind { Package, Field, Dependency, Property, File };
    Kind kind = Kind::Package;
    QString field; // Field: the control field ("setupScript", "productVersion", "changelog")
    int row = -1;  // Dependency/Property: 0-based row of the table
    QString name;  // Dependency: required product; Property: property name
    QString file;  // File: path below the package folder with "/" ("CLIENT_DATA/a.veskscript")
    int line = 0;  // File: 1-based line, 0 for the whole file

    static CheckLocation atField(const QString& field);
    static CheckLocation atDependency(int row, const QString& product);
    static CheckLocation atProperty(int row, const QString& name);
    static CheckLocation atFile(const QString& file, int line = 0);

    // "field setupScript", "dependency 3 (product)", "CLIENT_DATA/a.veskscript:12" (translatable).
    QString text() const;
    bool operator==(const CheckLocation& o) const;
};

struct CheckFinding {
    CheckSeverity severity = CheckSeverity::Error;
    QString code;    // stable short name, kebab-case ("missing-subscript")
    QString message; // translated
    CheckLocation where;
};

using CheckFindings = QList<CheckFinding>;

namespace packagecheck {

// Every code the check can report with its severity, in the order of the manual.
const QList<QPair<QString, CheckSeverity>>& codes();

// "ERROR", "WARNING", "NOTE" (machine text, not translated).
QString severityName(CheckSeverity severity);
// The same, translated for windows.
QString severityText(CheckSeverity severity);

// Checks the package in folder (its VESK/control already read into data). With
// serverProducts (the config server's product objects: id, productVersion, packageVersion)
// also the checks against the server. Findings come errors first, then warnings and notes,
// each group in the order found.
CheckFindings run(const ControlFileData& data, const QString& folder,
                  const std::optional<JsonObjectList>& serverProducts = std::nullopt);

int count(const CheckFindings& findings, CheckSeverity severity);

// One line per finding, "SEVERITY code: message (where)", then "N errors, M warnings".
QString toText(const CheckFindings& findings);
// One JSON array of objects: severity, code, message, where, and the location's details.
QByteArray toJson(const CheckFindings& findings);

// Compares two version texts piece by piece, numbers as numbers ("1.10" > "1.9"): <0, 0, >0.
int compareVersions(const QString& a, const QString& b);

} // namespace packagecheck

} // namespace kyt
