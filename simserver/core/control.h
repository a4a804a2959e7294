// SPDX-License-Identifier: GPL-3.0-or-later
// The sandbox's own small reader of VESK/control files. It is deliberately
// independent of the workbench's model (src/core), so that a fault there is
// not mirrored by the simulated server.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace sim {

struct ControlDependency {
    QString action;
    QString requiredProduct;
    QString requiredAction;
    QString requiredStatus;
    QString requirementType;
};

struct ControlProperty {
    QString type;
    QString name;
    QString description;
    bool multiValue = false;
    bool editable = false;
    QJsonArray values;
    QJsonValue defaultValue;
};

struct ControlData {
    QString packageVersion;
    QString type;
    QString id;
    QString name;
    QString description;
    QString advice;
    QString productVersion;
    int priority = 0;
    QMap<QString, QString> scripts; // setupScript, uninstallScript, ...
    QList<ControlDependency> dependencies;
    QList<ControlProperty> properties;
    QString changelog;

    // <id>_<productversion>-<packageversion>.vesk
    QString packageFileName() const;
    // The product object as vesk-admin reports it (product_getHashes).
    QJsonObject toProductObject() const;
};

// Parses the text of a control file. Returns false and a reason when a
// required value (product id, product version, package version) is missing
// or invalid, when the product type is unknown, or when a JSON value of a
// property cannot be read.
bool parseControl(const QByteArray& text, ControlData* out, QString* error);
bool readControlFile(const QString& path, ControlData* out, QString* error);

} // namespace sim
