// The package check: finds what will break a package before it is built or rolled out
// (missing scripts, property and dependency rules, values the server refuses, files the build
// cannot read, and, with the server's product list, unknown dependencies and downgrades). No
// widgets: the console prints the findings (text, JSON, JUnit XML), the window lists them.
#pragma once

#include "processing/jobtypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kyt {

class ControlFileData;

// Overridden: a finding the package's override file accepts, with a reason; it counts as
// none of the others.
enum class CheckSeverity { Error, Warning, Note, Overridden };

// Where a finding lies: a control field, a dependency or property row, a file of the package
// (with a line for script statements), or the package as a whole. Findings about the control
// data also carry the control file's line where the file on disk holds that value
// (file "VESK/control", line > 0).
struct CheckLocation {
    enum class Kind { Package, Field, Dependency, Property, File };
    Kind kind = Kind::Package;
    QString field; // Field: the control field ("setupScript", "productVersion", "changelog")
    int row = -1;  // Dependency/Property: 0-based row of the table (rows the product data keeps)
    QString name;  // Dependency: required product; Property: property name
    QString file;  // File: path below the package folder with "/" ("CLIENT_DATA/a.veskscript")
    int line = 0;  // File: 1-based line, 0 for the whole file

    static CheckLocation atField(const QString& field);
    static CheckLocation atDependency(int row, const QString& product);
    static CheckLocation atProperty(int row, const QString& name);
    static CheckLocation atFile(const QString& file, int line = 0);
    // The same location with the control file's line (nothing when line is 0).
    CheckLocation inControlFile(int line) const;

    // "field setupScript", "dependency 3 (product), VESK/control:31",
    // "CLIENT_DATA/a.veskscript:12" (translatable).
    QString text() const;
    bool operator==(const CheckLocation& o) const;
};

struct CheckFinding {
    CheckFinding() = default;
    CheckFinding(CheckSeverity severity_, QString code_, QString message_,
                 CheckLocation where_ = CheckLocation())
        : severity(severity_)
        , code(std::move(code_))
        , message(std::move(message_))
        , where(std::move(where_)) {}

    CheckSeverity severity = CheckSeverity::Error;
    QString code;    // stable short name, kebab-case ("missing-subscript")
    QString message; // translated
    CheckLocation where;
    // Overridden findings: the severity the check gave and the reason of the override.
    CheckSeverity original = CheckSeverity::Error;
    QString reason;
};

using CheckFindings = QList<CheckFinding>;

namespace packagecheck {

// What one code means, in the words of --explain and of the manual's table.
struct CodeInfo {
    QString code;
    CheckSeverity severity; // the usual severity (a few codes are milder in one case)
    bool server;            // needs the config server's product list
    QString meaning;        // English
    QString why;
    QString fix;
    QString meaningDe; // German, for the German manual
    QString fixDe;
};

// Every code the check can report, in the order of the manual.
const QList<CodeInfo>& codeTable();
// The same as (code, severity) pairs.
const QList<QPair<QString, CheckSeverity>>& codes();
// What --explain prints for a code: meaning, why it matters, how to fix it. Empty when the
// code is unknown.
QString explain(const QString& code);
// The manual's table of codes ("en" or "de"): the <tbody> rows as HTML, one line each.
QString manualTableRows(const QString& language);

// "ERROR", "WARNING", "NOTE", "OVERRIDDEN" (machine text, not translated).
QString severityName(CheckSeverity severity);
// The same, translated for windows.
QString severityText(CheckSeverity severity);

struct Options {
    // The server generation of the setting age: "True" allows product ids and property names
    // of up to 128 characters, otherwise 32.
    bool newServer = true;
};

// Checks the package in folder (its VESK/control already read into data). With
// serverProducts (the config server's product objects: id, productVersion, packageVersion)
// also the checks against the server. Findings come errors first, then warnings and notes,
// each group in the order found.
CheckFindings run(const ControlFileData& data, const QString& folder,
                  const std::optional<JsonObjectList>& serverProducts = std::nullopt,
                  const Options& options = Options());

// Reads folder's VESK/control into data (freshly initialised). What keeps it from being read
// comes back as error findings with the line and the reason: a file that is not UTF-8, a value
// the reader refuses, any other failure of the reader. Empty after a complete read. A missing
// control file gives one finding too; loaded tells whether data holds the package.
CheckFindings load(ControlFileData& data, const QString& folder, bool* loaded = nullptr);
// The finding for a failure the control file reader reported while reading folder's control
// file (its message, which may name the line as " (line N: text)").
CheckFinding readerFailure(const QString& message, const QString& folder);
// The finding for a control file that is not UTF-8 (line, column and byte); none when it is.
std::optional<CheckFinding> encodingProblem(const QString& folder);

// The name of the override file in a package folder (beside VESK, not packed by the build).
QString overrideFileName();
// Applies the package's override file: each line "code [where] # reason" turns the findings
// of that code (at that place, when given) into overridden ones; a line that is not of this
// form is a warning, an override that matches nothing a note. Without the file the findings
// come back as they are.
CheckFindings applyOverrides(const CheckFindings& findings, const QString& folder);

int count(const CheckFindings& findings, CheckSeverity severity);

enum class FailOn { Error, Warning };
// Whether the findings fail the check: errors, or with FailOn::Warning also warnings.
bool fails(const CheckFindings& findings, FailOn failOn);

// One line per finding, "SEVERITY code: message (where)", then "N errors, M warnings".
QString toText(const CheckFindings& findings);
// One JSON array of objects: severity, code, message, where, and the location's details.
QByteArray toJson(const CheckFindings& findings);

// The findings of one package folder.
struct PackageReport {
    QString package; // the folder's name
    QString folder;  // its path as given
    CheckFindings findings;
    bool loaded = true; // false: the control file could not be read, so no rule ran
};

// Checks every package folder (a folder with VESK in it) directly below folder, sorted by name.
QList<PackageReport> checkAll(const QString& folder,
                              const std::optional<JsonObjectList>& serverProducts = std::nullopt,
                              const CheckFindings& extra = {}, const Options& options = Options());

// Folder mode: the findings of each package under its name with its summary line, then the
// totals.
QString foldersToText(const QList<PackageReport>& reports);
// Folder mode: one JSON array of objects, one per package: package, folder, findings (as
// toJson), errors, warnings, notes, overridden.
QByteArray foldersToJson(const QList<PackageReport>& reports);
// JUnit XML: one test suite per package, one test case per check code that ran, a failure for
// each code with errors (with FailOn::Warning also warnings), skipped cases for the server's
// checks when its product list was not read.
QByteArray toJUnit(const QList<PackageReport>& reports, FailOn failOn, const QDateTime& when);

// Compares two version texts piece by piece, numbers as numbers ("1.10" > "1.9"): <0, 0, >0.
int compareVersions(const QString& a, const QString& b);

} // namespace packagecheck

} // namespace kyt
