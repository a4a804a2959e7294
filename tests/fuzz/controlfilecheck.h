// One control-file input through the reader and, when it loads, through the writer and
// the reader again. Shared by the libFuzzer target and the bounded random test.
// Returns an empty text when every outcome was allowed, else what went wrong.
#pragma once

#include "datadefinition.h"
#include "errors.h"

#include <QObject>

namespace kyt::fuzz {

inline QString checkControlBytes(const QByteArray& bytes) {
    ControlFileData data;
    int emitted = 0;
    bool loaded = false;
    QObject::connect(&data, &ControlFileData::dataLoaded, [&](bool ok) {
        ++emitted;
        loaded = ok;
    });
    emitted = 0; // the constructor's init_data emitted before the connection existed
    try {
        data.load_control_bytes(bytes);
    } catch (const ValidationError&) {
        // A rejected value ends the read without a signal.
        return emitted == 0 ? QString() : QStringLiteral("signal emitted before a validation error");
    }
    if (emitted != 1)
        return QStringLiteral("load emitted %1 signals").arg(emitted);
    if (!loaded)
        return QString(); // not UTF-8

    for (const PropertyRow& row : data.properties()) {
        if (row.size() != 7)
            return QStringLiteral("property row of %1 fields").arg(row.size());
    }
    for (const DependencyRow& row : data.dependencies()) {
        if (row.size() != 5)
            return QStringLiteral("dependency row of %1 fields").arg(row.size());
    }
    try {
        data.changelog_gettable();
        data.changelog_getobjects();
    } catch (const ValidationError&) {
    }

    // What we write must read again: loaded, or refused by a field rule (the format drops
    // and reinterprets some things by design), never undecodable.
    const QByteArray written = data.control_text().toUtf8();
    ControlFileData again;
    bool againLoaded = true;
    QObject::connect(&again, &ControlFileData::dataLoaded, [&](bool ok) { againLoaded = ok; });
    try {
        again.load_control_bytes(written);
    } catch (const ValidationError&) {
        return QString();
    }
    if (!againLoaded)
        return QStringLiteral("written control file is not readable");
    return QString();
}

} // namespace kyt::fuzz
