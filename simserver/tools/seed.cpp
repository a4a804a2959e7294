// SPDX-License-Identifier: GPL-3.0-or-later
// vesk-simtool seed FIXTURE_DIR: fills the state of a fresh sandbox.
#include "../core/control.h"
#include "tools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace sim {

namespace {

// The placeholder is replaced in the raw bytes before JSON parsing, so @CONFIGSERVER@ can appear
// inside any string in the fixture.
QByteArray substitute(QByteArray text, const QString& configServer) {
    return text.replace("@CONFIGSERVER@", configServer.toUtf8());
}

// cp -a keeps modes, links and timestamps but not ownership, so the copies belong to the running
// user. cp may run for up to one minute.
bool copyTree(const QString& from, const QString& to) {
    QProcess p;
    p.start(QStringLiteral("cp"),
            {QStringLiteral("-a"), QStringLiteral("--no-preserve=ownership"), from, to});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

int fail(const QString& why) {
    err(QStringLiteral("ERROR: seed: %1").arg(why));
    return 1;
}

} // namespace

// Expects exactly one fixture folder. It creates the sandbox folders, parses both fixture files,
// overwrites the store file and creates an empty faults list only if none exists. Then, under the
// state lock, it builds repository archives, registers installed products and saves, and finally
// copies the workbench package folders. A parse error stops before any state file is written.
int runSeed(const QStringList& args) {
    if (args.size() != 1)
        return fail(QStringLiteral("usage: vesk-simtool seed FIXTURE_DIR"));
    const QString fixture = args.at(0);
    const QString configServer = configServerId();
    if (configServer.isEmpty())
        return fail(QStringLiteral("sim/config.json names no configServer"));

    for (const QString& d : {repositoryDir(), depotDir(), workbenchDir(), simDir()})
        QDir().mkpath(d);

    QFile storeIn(fixture + QStringLiteral("/store.json"));
    if (!storeIn.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(storeIn.fileName()));
    QJsonParseError pe;
    const QJsonDocument storeDoc = QJsonDocument::fromJson(substitute(storeIn.readAll(), configServer), &pe);
    if (pe.error != QJsonParseError::NoError)
        return fail(QStringLiteral("store.json: %1").arg(pe.errorString()));
    QFile seedIn(fixture + QStringLiteral("/seed.json"));
    if (!seedIn.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(seedIn.fileName()));
    const QJsonDocument seedDoc = QJsonDocument::fromJson(substitute(seedIn.readAll(), configServer), &pe);
    if (pe.error != QJsonParseError::NoError)
        return fail(QStringLiteral("seed.json: %1").arg(pe.errorString()));
    const QJsonObject seed = seedDoc.object();

    QString e;
    if (!writeJsonFile(storeFile(), storeDoc, &e))
        return fail(e);
    // An existing faults file is left as it is, so faults set before seeding survive.
    if (!QFileInfo::exists(faultsFile()) && !writeJsonFile(faultsFile(), QJsonDocument(QJsonArray()), &e))
        return fail(e);

    StateLock lock;
    Store store;
    if (!store.load(&e))
        return fail(e);
    const QString packages = fixture + QStringLiteral("/packages");
    // Returns the path of the new archive, or an empty string with the message left in the shared
    // e.
    auto build = [&](const QString& id, const QString& intoDir, ControlData* control) -> QString {
        if (!readControlFile(packages + QLatin1Char('/') + id + QStringLiteral("/VESK/control"), control, &e))
            return QString();
        const QString file = intoDir + QLatin1Char('/') + control->packageFileName();
        if (!createArchive(packages + QLatin1Char('/') + id, file, &e))
            return QString();
        return file;
    };

    // Repository files, with or without checksum file.
    for (const QJsonValue& v : seed.value(QStringLiteral("repository")).toArray()) {
        const QJsonObject r = v.toObject();
        ControlData control;
        const QString file = build(r.value(QStringLiteral("package")).toString(), repositoryDir(), &control);
        if (file.isEmpty())
            return fail(e);
        // md5 defaults to true, so a checksum file is written unless the entry sets "md5": false.
        if (r.value(QStringLiteral("md5")).toBool(true)) {
            QFile m(file + QStringLiteral(".md5"));
            if (m.open(QIODevice::WriteOnly))
                m.write(md5OfFile(file).toLatin1());
        }
    }

    // Installed products: product objects, products on depots, depot folders.
    for (const QJsonValue& v : seed.value(QStringLiteral("installed")).toArray()) {
        const QJsonObject r = v.toObject();
        const QString id = r.value(QStringLiteral("package")).toString();
        ControlData control;
        if (!readControlFile(packages + QLatin1Char('/') + id + QStringLiteral("/VESK/control"), &control,
                             &e))
            return fail(e);
        // lockedOn is compared with each depot value by JSON equality, so a depot is locked only
        // when its exact id string is listed.
        const QJsonArray locked = r.value(QStringLiteral("lockedOn")).toArray();
        for (const QJsonValue& d : r.value(QStringLiteral("depots")).toArray()) {
            // Each listed depot must already exist as a host in the store from store.json.
            if (!store.host(d.toString()))
                return fail(QStringLiteral("seed.json: unknown depot %1").arg(d.toString()));
            registerProductOnDepot(store, control, d.toString(), locked.contains(d));
        }
        const QString clientData = packages + QLatin1Char('/') + id + QStringLiteral("/CLIENT_DATA");
        if (QFileInfo(clientData).isDir() && !copyTree(clientData, depotDir() + QLatin1Char('/') + id))
            return fail(QStringLiteral("cannot copy %1").arg(clientData));
    }
    // The store is saved once after all installed entries. On an earlier failure, the store file
    // keeps the content copied from store.json.
    if (!store.save(&e))
        return fail(e);

    // Package folders in the development folder.
    for (const QJsonValue& v : seed.value(QStringLiteral("workbench")).toArray()) {
        const QString id = v.toString();
        if (!copyTree(packages + QLatin1Char('/') + id, workbenchDir() + QLatin1Char('/') + id))
            return fail(QStringLiteral("cannot copy package folder %1").arg(id));
    }
    out(QStringLiteral("seeded from %1").arg(fixture));
    return 0;
}

} // namespace sim
