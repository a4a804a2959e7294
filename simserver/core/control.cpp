// SPDX-License-Identifier: GPL-3.0-or-later
#include "control.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace sim {

namespace {

const QStringList kScriptKeys = {QStringLiteral("setupScript"),    QStringLiteral("uninstallScript"),
                                 QStringLiteral("updateScript"),   QStringLiteral("alwaysScript"),
                                 QStringLiteral("onceScript"),     QStringLiteral("customScript"),
                                 QStringLiteral("userLoginScript")};

// Wrapping the text in brackets lets a bare scalar such as 3, true or "a" be read as a one-element
// array. The size check rejects text that yields several elements; for example "1, 2" becomes [1,
// 2] with size 2 and returns false.
bool parseJsonValue(const QString& text, QJsonValue* out) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return false;
    *out = doc.array().at(0);
    return true;
}

// Only the word true, in any letter case and with surrounding blanks ignored, counts as true.
// "yes" and "1" are false.
bool truthy(const QString& v) {
    return v.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

// For example, id demo-office, product version 2.1 and package version 3 give
// demo-office_2.1-3.vesk.
QString ControlData::packageFileName() const {
    return id + QLatin1Char('_') + productVersion + QLatin1Char('-') + packageVersion +
           QStringLiteral(".vesk");
}

QJsonObject ControlData::toProductObject() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    // Any type other than "netboot" is reported as a local-boot product. After parseControl
    // succeeds, type is either localboot or netboot.
    o.insert(QStringLiteral("type"), type == QLatin1String("netboot") ? QStringLiteral("NetbootProduct")
                                                                      : QStringLiteral("LocalbootProduct"));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("productVersion"), productVersion);
    o.insert(QStringLiteral("packageVersion"), packageVersion);
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("advice"), advice);
    o.insert(QStringLiteral("priority"), priority);
    // Every script key is written, so the object has all of them even when the control file names
    // none.
    for (const QString& k : kScriptKeys)
        o.insert(k, scripts.value(k));
    QJsonArray deps;
    for (const ControlDependency& d : dependencies) {
        QJsonObject dj;
        dj.insert(QStringLiteral("productAction"), d.action);
        dj.insert(QStringLiteral("requiredProductId"), d.requiredProduct);
        // Empty optional fields become JSON null rather than an empty string.
        dj.insert(QStringLiteral("requiredAction"),
                  d.requiredAction.isEmpty() ? QJsonValue() : QJsonValue(d.requiredAction));
        dj.insert(QStringLiteral("requiredInstallationStatus"),
                  d.requiredStatus.isEmpty() ? QJsonValue() : QJsonValue(d.requiredStatus));
        dj.insert(QStringLiteral("requirementType"),
                  d.requirementType.isEmpty() ? QJsonValue() : QJsonValue(d.requirementType));
        deps.append(dj);
    }
    o.insert(QStringLiteral("dependencies"), deps);
    QJsonArray props;
    for (const ControlProperty& p : properties) {
        QJsonObject pj;
        pj.insert(QStringLiteral("propertyId"), p.name);
        // Only the property type "bool" maps to the boolean kind; every other type maps to the
        // Unicode kind.
        pj.insert(QStringLiteral("type"), p.type == QLatin1String("bool")
                                              ? QStringLiteral("BoolProductProperty")
                                              : QStringLiteral("UnicodeProductProperty"));
        pj.insert(QStringLiteral("description"), p.description);
        pj.insert(QStringLiteral("multiValue"), p.multiValue);
        pj.insert(QStringLiteral("editable"), p.editable);
        pj.insert(QStringLiteral("possibleValues"), p.values);
        // Without a DEFAULT line, defaultValue is an undefined QJsonValue, and QJsonObject::insert
        // removes the key instead of storing it.
        pj.insert(QStringLiteral("defaultValues"), p.defaultValue);
        props.append(pj);
    }
    o.insert(QStringLiteral("properties"), props);
    return o;
}

bool parseControl(const QByteArray& raw, ControlData* out, QString* error) {
    // fail always returns false, so "return fail(...)" ends the parse at the first problem. The
    // error is written only when a pointer was given.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QByteArray bytes = raw;
    // Drops a UTF-8 byte-order mark so the first header or key is still recognised.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Splitting on '\n' and later chopping a trailing '\r' accepts both LF and CRLF files.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));

    ControlData d;
    // The current section decides where each key line is stored. Lines before any header (None)
    // and inside unrecognised headers (Unknown) are skipped.
    enum class Sec { None, Package, Product, Dependency, Property, Changelog, Unknown };
    Sec sec = Sec::None;
    QString lastKey;
    bool sawProduct = false;
    QStringList changelogLines;

    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Any trimmed line starting with '[' is a header, compared case-insensitively. lastKey is
        // cleared so text after the header does not extend the previous section's description or
        // advice.
        if (trimmed.startsWith(QLatin1Char('['))) {
            const QString h = trimmed.toUpper();
            lastKey.clear();
            if (h == QLatin1String("[PACKAGE]"))
                sec = Sec::Package;
            else if (h == QLatin1String("[PRODUCT]")) {
                sec = Sec::Product;
                sawProduct = true;
            } else if (h == QLatin1String("[PRODUCTDEPENDENCY]")) {
                sec = Sec::Dependency;
                // Each dependency or property header appends a fresh entry, and later key lines
                // fill last(). Entries therefore keep file order, and a repeated header starts a
                // new entry.
                d.dependencies.append(ControlDependency());
            } else if (h == QLatin1String("[PRODUCTPROPERTY]")) {
                sec = Sec::Property;
                d.properties.append(ControlProperty());
            } else if (h == QLatin1String("[CHANGELOG]"))
                sec = Sec::Changelog;
            else
                sec = Sec::Unknown;
            continue;
        }
        // Changelog lines are kept raw, colons and blank lines included, because this check comes
        // before the key/value split.
        if (sec == Sec::Changelog) {
            changelogLines.append(line);
            continue;
        }
        if (sec == Sec::None || sec == Sec::Unknown)
            continue;

        // Only the first colon splits, so "description: see: notes" gives key DESCRIPTION and
        // value "see: notes". A line with no colon, or one starting with a colon, is a
        // continuation.
        const int colon = line.indexOf(QLatin1Char(':'));
        const bool keyLine = colon > 0;
        if (!keyLine) {
            // Continuation of a multi-line description or advice.
            if (sec == Sec::Product || sec == Sec::Package) {
                // Continuations are appended untrimmed after a newline. A blank line after
                // DESCRIPTION adds an empty line to it. After any other key, lastKey no longer
                // matches and the continuation is dropped.
                if (lastKey == QLatin1String("DESCRIPTION"))
                    d.description += QLatin1Char('\n') + line;
                else if (lastKey == QLatin1String("ADVICE"))
                    d.advice += QLatin1Char('\n') + line;
            }
            continue;
        }
        const QString key = line.left(colon).trimmed().toUpper();
        const QString value = line.mid(colon + 1).trimmed();
        lastKey = key;

        if (sec == Sec::Package || sec == Sec::Product) {
            // VERSION is the only key whose target depends on the section. All other keys are
            // accepted in either section, and a later line overwrites an earlier one.
            if (key == QLatin1String("VERSION")) {
                if (sec == Sec::Package)
                    d.packageVersion = value;
                else
                    d.productVersion = value;
            } else if (key == QLatin1String("ID"))
                d.id = value;
            else if (key == QLatin1String("TYPE"))
                d.type = value;
            else if (key == QLatin1String("NAME"))
                d.name = value;
            else if (key == QLatin1String("DESCRIPTION"))
                d.description = value;
            else if (key == QLatin1String("ADVICE"))
                d.advice = value;
            else if (key == QLatin1String("PRIORITY")) {
                bool ok = false;
                // An empty priority yields 0. A value such as "high" fails with a 1-based line
                // number (i + 1).
                d.priority = value.isEmpty() ? 0 : value.toInt(&ok);
                if (!value.isEmpty() && !ok)
                    return fail(
                        QStringLiteral("priority '%1' is no whole number (line %2)").arg(value).arg(i + 1));
            } else {
                // Script keys are matched case-insensitively but stored under their mixed-case
                // spelling from kScriptKeys. Any other unknown key is ignored.
                for (const QString& s : kScriptKeys)
                    if (key == s.toUpper())
                        d.scripts.insert(s, value);
            }
        } else if (sec == Sec::Dependency) {
            // last() always exists here, because entering the Dependency section appended an
            // entry.
            ControlDependency& dep = d.dependencies.last();
            if (key == QLatin1String("ACTION"))
                dep.action = value;
            else if (key == QLatin1String("REQUIREDPRODUCT"))
                dep.requiredProduct = value;
            else if (key == QLatin1String("REQUIREDACTION"))
                dep.requiredAction = value;
            else if (key == QLatin1String("REQUIREDSTATUS"))
                dep.requiredStatus = value;
            else if (key == QLatin1String("REQUIREMENTTYPE"))
                dep.requirementType = value;
        } else if (sec == Sec::Property) {
            ControlProperty& p = d.properties.last();
            if (key == QLatin1String("TYPE"))
                p.type = value;
            else if (key == QLatin1String("NAME"))
                p.name = value;
            else if (key == QLatin1String("DESCRIPTION"))
                p.description = value;
            else if (key == QLatin1String("MULTIVALUE"))
                p.multiValue = truthy(value);
            else if (key == QLatin1String("EDITABLE"))
                p.editable = truthy(value);
            else if (key == QLatin1String("VALUES") && !value.isEmpty()) {
                // Empty VALUES or DEFAULT lines are skipped, which keeps the empty array or
                // undefined default. A non-empty VALUES line must be a JSON list such as ["a",
                // "b"].
                QJsonValue v;
                if (!parseJsonValue(value, &v) || !v.isArray())
                    return fail(QStringLiteral("property values are no JSON list (line %1)").arg(i + 1));
                p.values = v.toArray();
            } else if (key == QLatin1String("DEFAULT") && !value.isEmpty()) {
                // The result depends on key order: a DEFAULT line placed before the TYPE line of
                // the same property is parsed as JSON even for a bool property.
                if (p.type == QLatin1String("bool"))
                    p.defaultValue = truthy(value);
                else {
                    QJsonValue v;
                    // A non-bool default must be JSON: ["a"] or "a" parse, but a bare word such as
                    // abc fails.
                    if (!parseJsonValue(value, &v))
                        return fail(QStringLiteral("property default is no JSON value (line %1)").arg(i + 1));
                    p.defaultValue = v;
                }
            }
        }
    }
    // Trimming removes leading and trailing blank lines of the changelog section.
    d.changelog = changelogLines.join(QLatin1Char('\n')).trimmed();

    // The patterns allow lowercase only, so an id such as Demo fails. Lengths are capped at 128
    // for the id, 32 for the product version and 16 for the package version.
    static const QRegularExpression idRe(QStringLiteral("^[a-z0-9-_\\.]{1,128}$"));
    static const QRegularExpression pvRe(QStringLiteral("^[a-z0-9\\.]{1,32}$"));
    static const QRegularExpression pkvRe(QStringLiteral("^[a-z0-9\\.]{1,16}$"));
    // Checks run in this order, and only the first failing one is reported.
    if (!sawProduct)
        return fail(QStringLiteral("section [Product] is missing"));
    if (d.id.isEmpty())
        return fail(QStringLiteral("product id is missing"));
    if (!idRe.match(d.id).hasMatch())
        return fail(QStringLiteral("product id '%1' is invalid").arg(d.id));
    if (d.productVersion.isEmpty())
        return fail(QStringLiteral("product version is missing"));
    if (!pvRe.match(d.productVersion).hasMatch())
        return fail(QStringLiteral("product version '%1' is invalid").arg(d.productVersion));
    if (d.packageVersion.isEmpty())
        return fail(QStringLiteral("package version is missing"));
    if (!pkvRe.match(d.packageVersion).hasMatch())
        return fail(QStringLiteral("package version '%1' is invalid").arg(d.packageVersion));
    // Only a missing type falls back to localboot. The comparison is case-sensitive, so "Netboot"
    // is rejected.
    if (d.type.isEmpty())
        d.type = QStringLiteral("localboot");
    if (d.type != QLatin1String("localboot") && d.type != QLatin1String("netboot"))
        return fail(QStringLiteral("product type '%1' is invalid").arg(d.type));
    if (d.name.isEmpty())
        d.name = d.id;
    // Every dependency must name a required product. out is assigned only after all checks pass,
    // so a failed parse leaves it unchanged.
    for (const ControlDependency& dep : d.dependencies)
        if (dep.requiredProduct.isEmpty())
            return fail(QStringLiteral("a [ProductDependency] names no required product"));
    *out = d;
    return true;
}

bool readControlFile(const QString& path, ControlData* out, QString* error) {
    QFile f(path);
    // Existence is checked separately so a missing file gets its own message, distinct from an
    // open failure.
    if (!f.exists()) {
        if (error)
            *error = QStringLiteral("control file '%1' does not exist").arg(path);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("control file '%1' cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    // The whole file is read at once; parse errors come from parseControl.
    return parseControl(f.readAll(), out, error);
}

} // namespace sim
