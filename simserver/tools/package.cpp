// SPDX-License-Identifier: GPL-3.0-or-later
// vesk-makepackage / vesk-makeproductfile and vesk-package-manager.
#include "../core/control.h"
#include "tools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace sim {

namespace {

// Writes data to path, replacing any earlier content. It returns true only when the file opened
// and every byte was written, so a short write counts as failure.
bool writeTextFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

// Reads the control file inside a package archive.
bool readPackage(const QString& archive, ControlData* control, QString* error) {
    // The whole archive is unpacked into a folder that is deleted when tmp goes out of scope. Only
    // the control data parsed from it outlives the call.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!extractArchive(archive, tmp.path(), error)) {
        *error = QStringLiteral("not a readable package archive (%1)").arg(*error);
        return false;
    }
    // The control file is expected at VESK/control below the archive root. An archive without it
    // fails inside readControlFile.
    return readControlFile(tmp.path() + QStringLiteral("/VESK/control"), control, error);
}

// Puts a package file into the repository folder under its own file name and writes the .md5 and
// .zsync side files next to it. It returns false only when the copy itself fails.
bool copyIntoRepository(const QString& file, QString* error) {
    const QString target = repositoryDir() + QLatin1Char('/') + QFileInfo(file).fileName();
    // Comparing canonical paths skips the copy when the file already is the repository file.
    // Otherwise the old target is removed first, because QFile::copy does not overwrite an
    // existing file.
    if (QFileInfo(file).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        QFile::remove(target);
        if (!QFile::copy(file, target)) {
            *error = QStringLiteral("Permission denied: '%1'").arg(target);
            return false;
        }
    }
    // The mode is set after either branch, so a file that was already in the repository also ends
    // up read-write for owner and group and readable for others.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::WriteGroup | QFileDevice::ReadOther);
    // The checksum is taken from the target copy, so it describes the repository file rather than
    // the source.
    writeTextFile(target + QStringLiteral(".md5"), md5OfFile(target).toLatin1());
    writeTextFile(target + QStringLiteral(".zsync"),
                  QByteArray("zsync: 0.6.2\nFilename: ") + QFileInfo(target).fileName().toUtf8() + '\n');
    return true;
}

// Searches productOnDepots for the first entry that matches both productId and depotId. It returns
// that object and, when index is given, its position; with no match it returns an empty object and
// -1. Callers treat the empty object or a negative index as "not on that depot".
QJsonObject findPod(const Store& s, const QString& productId, const QString& depotId, int* index = nullptr) {
    const QJsonArray pods = s.list(QStringLiteral("productOnDepots"));
    for (int i = 0; i < pods.size(); ++i) {
        const QJsonObject o = pods.at(i).toObject();
        if (o.value(QStringLiteral("productId")).toString() == productId &&
            o.value(QStringLiteral("depotId")).toString() == depotId) {
            if (index)
                *index = i;
            return o;
        }
    }
    if (index)
        *index = -1;
    return QJsonObject();
}

// Drops product objects that no depot carries any more.
void pruneProducts(Store& s) {
    const QJsonArray pods = s.list(QStringLiteral("productOnDepots"));
    QJsonArray kept;
    for (const QJsonValue& pv : s.list(QStringLiteral("products"))) {
        const QJsonObject p = pv.toObject();
        bool used = false;
        for (const QJsonValue& v : pods) {
            const QJsonObject o = v.toObject();
            // A product is kept only when one depot entry matches its id, productVersion and
            // packageVersion together. For example, a product at 1.0-2 is dropped once the only
            // depot entry points to 1.0-3, even though the id still appears. The QJsonValue
            // comparison also requires equal JSON types.
            used = used ||
                   (o.value(QStringLiteral("productId")) == p.value(QStringLiteral("id")) &&
                    o.value(QStringLiteral("productVersion")) == p.value(QStringLiteral("productVersion")) &&
                    o.value(QStringLiteral("packageVersion")) == p.value(QStringLiteral("packageVersion")));
        }
        if (used)
            kept.append(p);
    }
    // The list is rebuilt rather than edited in place, and the kept products stay in their
    // original order.
    s.setList(QStringLiteral("products"), kept);
}

// Parsed command line of the package manager. command stays empty until one of install, remove,
// upload or extract is chosen, and setCommand keeps it from changing after that.
struct PmOptions {
    QString command; // install, remove, upload, extract
    bool setup = false;
    int verbosity = 0;
    // These are the raw -d values. Each may still hold several comma-separated names or ALL, which
    // resolveDepots splits later.
    QStringList depots; // as given
    QStringList items;
};

// Exit code 2 marks a usage error, kept apart from 1 for failures while processing.
int usage(const QString& why) {
    err(QStringLiteral("ERROR: %1").arg(why));
    err(QStringLiteral(
        "usage: vesk-package-manager [-v] (-i [-S] | -r | -u | -x) [-d DEPOT[,DEPOT]|ALL] FILE|PRODUCT..."));
    return 2;
}

int stateError(const QString& why) {
    err(QStringLiteral("ERROR: Backend unavailable: %1").arg(why));
    return 1;
}

// Resolves the -d values (a depot id, a known alias or ALL) to depot ids.
bool resolveDepots(const Store& store, const PmOptions& o, QStringList* out) {
    QStringList names;
    for (const QString& d : o.depots)
        names << d.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // With no -d at all, or only empty pieces such as "-d ,", the target is just the config
    // server's own id.
    if (names.isEmpty()) {
        out->append(configServerId());
        return true;
    }
    for (const QString& n : names) {
        // ALL, in any letter case, adds every depot the store knows. Duplicates are skipped in
        // first-seen order, so "-d ALL,depot2" names depot2 only once.
        if (n.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
            for (const QString& d : store.depotIds())
                if (!out->contains(d))
                    out->append(d);
            continue;
        }
        const QString id = store.resolveDepot(n);
        // An unknown name ends the whole resolution with an error. out may already hold the names
        // resolved before it, but every caller stops on false.
        if (id.isEmpty()) {
            err(QStringLiteral("ERROR: Failed to process command '%1': Depot '%2' does not exist")
                    .arg(o.command, n));
            return false;
        }
        if (!out->contains(id))
            out->append(id);
    }
    return true;
}

// A relative item is resolved against the current working directory, so later messages and the
// repository copy use a full path.
QString absoluteFile(const QString& item) {
    return QFileInfo(item).isAbsolute() ? item : QDir::current().absoluteFilePath(item);
}

// Returns 0 when the file exists and its control data was read into control; otherwise it prints
// the error and returns 1. Callers return that code at once, so one bad item stops all later
// items.
int checkPackageFile(const QString& command, const QString& path, ControlData* control) {
    if (!QFileInfo(path).isFile()) {
        err(QStringLiteral("ERROR: Package file '%1' does not exist").arg(path));
        return 1;
    }
    QString why;
    if (!readPackage(path, control, &why)) {
        err(QStringLiteral("ERROR: Package file '%1' is invalid: %2").arg(path, why));
        err(QStringLiteral("ERROR: Failed to process command '%1'").arg(command));
        return 1;
    }
    return 0;
}

// Each package is handled in two phases. First, under the state lock, it refuses to go on if any
// target depot has the product locked, and otherwise registers the product as locked on all of
// them. After the files are copied, each depot is registered again under a fresh lock, this time
// with fault.leaveLocked as the lock flag.
int install(const PmOptions& o, const Fault& fault) {
    for (const QString& item : o.items) {
        const QString path = absoluteFile(item);
        ControlData control;
        if (int rc = checkPackageFile(QStringLiteral("install"), path, &control))
            return rc;
        QStringList depots;
        {
            StateLock lock;
            Store store;
            QString e;
            if (!store.load(&e))
                return stateError(e);
            if (!resolveDepots(store, o, &depots))
                return 1;
            for (const QString& d : depots) {
                const QJsonObject pod = findPod(store, control.id, d);
                // Every target depot is checked before anything changes, so a lock on one depot
                // leaves the others untouched.
                if (pod.value(QStringLiteral("locked")).toBool()) {
                    err(QStringLiteral(
                            "ERROR: Failed to process command 'install': Product '%1' currently locked on "
                            "depot '%2'")
                            .arg(control.id, d));
                    return 1;
                }
            }
            // Lock the product on every target depot while installing, as the real server does.
            for (const QString& d : depots) {
                registerProductOnDepot(store, control, d, true);
            }
            if (!store.save(&e))
                return stateError(e);
        }
        // repositoryDir and depotDir take no depot argument, so the same repository file and
        // client data folder are written again for each depot in the list.
        for (const QString& d : depots) {
            out(QStringLiteral("Installing package '%1' on depot '%2'").arg(QFileInfo(path).fileName(), d));
            progress(0, fault);
            QString e;
            if (!copyIntoRepository(path, &e)) {
                err(QStringLiteral("ERROR: Failed to process command 'install': %1").arg(e));
                return 1;
            }
            progress(25, fault);
            // This replaces the product's whole depot folder with the CLIENT_DATA of this archive.
            if (!installClientData(path, control.id, &e)) {
                err(QStringLiteral("ERROR: Failed to process command 'install': %1").arg(e));
                return 1;
            }
            progress(50, fault);
            progress(75, fault);
            // State is loaded again instead of reusing the first Store, because other processes
            // may have changed it while the lock was released.
            StateLock lock;
            Store store;
            if (!store.load(&e))
                return stateError(e);
            // This overwrites the locked entry written in the first phase. When fault.leaveLocked
            // is true the product stays locked, and a later install or remove of it on this depot
            // is refused.
            registerProductOnDepot(store, control, d, fault.leaveLocked);
            // Removes product versions that no depot refers to any more, such as the version this
            // install replaced.
            pruneProducts(store);
            // With -S, actionRequest becomes setup for each entry of this product whose client
            // belongs to depot d. Entries for clients on other depots stay as they were, and the
            // list is written back once after the loop.
            if (o.setup) {
                QJsonArray pocs = store.list(QStringLiteral("productOnClients"));
                for (int i = 0; i < pocs.size(); ++i) {
                    QJsonObject poc = pocs.at(i).toObject();
                    const QString client = poc.value(QStringLiteral("clientId")).toString();
                    if (poc.value(QStringLiteral("productId")).toString() != control.id ||
                        store.depotOfClient(client) != d)
                        continue;
                    poc.insert(QStringLiteral("actionRequest"), QStringLiteral("setup"));
                    pocs.replace(i, poc);
                    out(QStringLiteral("Setting action request 'setup' for product '%1' on client '%2'")
                            .arg(control.id, client));
                }
                store.setList(QStringLiteral("productOnClients"), pocs);
            }
            if (!store.save(&e))
                return stateError(e);
            progress(100, fault);
            out(QStringLiteral("Package '%1' installed on depot '%2'").arg(QFileInfo(path).fileName(), d));
        }
    }
    return 0;
}

// For each product id, one state lock is held for the whole item. Every resolved depot is checked
// first; then the entries are removed, the depot folder is deleted if no depot still has the
// product, product objects are pruned, and the state is saved once.
int remove(const PmOptions& o, const Fault& fault) {
    for (const QString& productId : o.items) {
        StateLock lock;
        Store store;
        QString e;
        if (!store.load(&e))
            return stateError(e);
        QStringList depots;
        if (!resolveDepots(store, o, &depots))
            return 1;
        for (const QString& d : depots) {
            const QJsonObject pod = findPod(store, productId, d);
            if (pod.isEmpty()) {
                // A depot without the product is an error when no -d was given or exactly one
                // depot resolved. With several depots, for example ALL with three depots of which
                // one has the product, the other two are skipped.
                if (o.depots.isEmpty() || depots.size() == 1) {
                    err(QStringLiteral(
                            "ERROR: Failed to process command 'remove': Product '%1' is not installed on "
                            "depot '%2'")
                            .arg(productId, d));
                    return 1;
                }
                continue; // ALL: skip depots without the product
            }
            if (pod.value(QStringLiteral("locked")).toBool()) {
                err(QStringLiteral(
                        "ERROR: Failed to process command 'remove': Product '%1' currently locked on depot "
                        "'%2'")
                        .arg(productId, d));
                return 1;
            }
        }
        for (const QString& d : depots) {
            int idx = -1;
            // The index is looked up again for each depot because removeAt shifts later positions,
            // so an index found in the first loop could point at the wrong entry.
            findPod(store, productId, d, &idx);
            if (idx < 0)
                continue;
            out(QStringLiteral("Removing product '%1' from depot '%2'").arg(productId, d));
            progress(0, fault);
            progress(50, fault);
            // The list is read from the store on each pass so that idx refers to the current list.
            QJsonArray pods = store.list(QStringLiteral("productOnDepots"));
            pods.removeAt(idx);
            store.setList(QStringLiteral("productOnDepots"), pods);
            progress(100, fault);
            out(QStringLiteral("Product '%1' removed from depot '%2'").arg(productId, d));
        }
        // The shared depot folder of the product is deleted only when no depot entry still names
        // the product.
        bool stillAnywhere = false;
        for (const QJsonValue& v : store.list(QStringLiteral("productOnDepots")))
            stillAnywhere =
                stillAnywhere || v.toObject().value(QStringLiteral("productId")).toString() == productId;
        if (!stillAnywhere)
            QDir(depotDir() + QLatin1Char('/') + productId).removeRecursively();
        pruneProducts(store);
        if (!store.save(&e))
            return stateError(e);
    }
    return 0;
}

// Copies each package into the repository once for each resolved depot. The store is only read to
// resolve the depots; nothing is registered or saved.
int upload(const PmOptions& o, const Fault& fault) {
    for (const QString& item : o.items) {
        const QString path = absoluteFile(item);
        ControlData control;
        if (int rc = checkPackageFile(QStringLiteral("upload"), path, &control))
            return rc;
        QStringList depots;
        {
            // The lock is held only long enough to load the state and resolve the depots.
            StateLock lock;
            Store store;
            QString e;
            if (!store.load(&e))
                return stateError(e);
            if (!resolveDepots(store, o, &depots))
                return 1;
        }
        for (const QString& d : depots) {
            out(QStringLiteral("Uploading package '%1' to repository of depot '%2'")
                    .arg(QFileInfo(path).fileName(), d));
            progress(0, fault);
            progress(50, fault);
            QString e;
            if (!copyIntoRepository(path, &e)) {
                err(QStringLiteral("ERROR: Failed to process command 'upload': %1").arg(e));
                return 1;
            }
            progress(100, fault);
            out(QStringLiteral("Upload of '%1' to depot '%2' done").arg(QFileInfo(path).fileName(), d));
        }
    }
    return 0;
}

// Unpacks each package into a folder named after its product id in the current directory, and
// refuses when that path already exists. It never touches the store, so -d values have no effect
// here.
int extract(const PmOptions& o, const Fault& fault) {
    for (const QString& item : o.items) {
        const QString path = absoluteFile(item);
        ControlData control;
        if (int rc = checkPackageFile(QStringLiteral("extract"), path, &control))
            return rc;
        // The target name comes from the control file, not the archive name. For example, any
        // package whose control id is "foo" unpacks into ./foo.
        const QString target = QDir::current().absoluteFilePath(control.id);
        if (QFileInfo::exists(target)) {
            err(QStringLiteral("ERROR: Failed to process command 'extract': Directory '%1' already exists")
                    .arg(target));
            return 1;
        }
        out(QStringLiteral("Extracting package '%1' to '%2'").arg(QFileInfo(path).fileName(), target));
        progress(0, fault);
        QString e;
        if (!QDir().mkpath(target)) {
            err(QStringLiteral("ERROR: Failed to process command 'extract': Permission denied: '%1'")
                    .arg(target));
            return 1;
        }
        if (!extractArchive(path, target, &e)) {
            err(QStringLiteral("ERROR: Failed to process command 'extract': %1").arg(e));
            return 1;
        }
        progress(100, fault);
        out(QStringLiteral("Package '%1' extracted").arg(QFileInfo(path).fileName()));
    }
    return 0;
}

} // namespace

// Replaces every product object with the same id and versions by a fresh one from control, or
// appends one if none matches. It then sets the (product, depot) entry to these versions and the
// given lock flag, replacing the existing entry whatever its versions. Product objects of other
// versions stay until pruneProducts runs.
void registerProductOnDepot(Store& store, const ControlData& control, const QString& depotId, bool locked) {
    QJsonArray products = store.list(QStringLiteral("products"));
    const QJsonObject product = control.toProductObject();
    bool replaced = false;
    for (int i = 0; i < products.size(); ++i) {
        const QJsonObject p = products.at(i).toObject();
        if (p.value(QStringLiteral("id")).toString() == control.id &&
            p.value(QStringLiteral("productVersion")).toString() == control.productVersion &&
            p.value(QStringLiteral("packageVersion")).toString() == control.packageVersion) {
            // The loop does not break, so duplicate product objects with the same id and versions
            // are all replaced.
            products.replace(i, product);
            replaced = true;
        }
    }
    if (!replaced)
        products.append(product);
    store.setList(QStringLiteral("products"), products);

    QJsonObject pod;
    pod.insert(QStringLiteral("productId"), control.id);
    // productType is taken from the product object's "type" field, so it always agrees with the
    // product object just stored.
    pod.insert(QStringLiteral("productType"), product.value(QStringLiteral("type")));
    pod.insert(QStringLiteral("productVersion"), control.productVersion);
    pod.insert(QStringLiteral("packageVersion"), control.packageVersion);
    pod.insert(QStringLiteral("depotId"), depotId);
    pod.insert(QStringLiteral("locked"), locked);
    int idx = -1;
    // Only products was changed above, so the position found here still fits the productOnDepots
    // list read on the next line.
    findPod(store, control.id, depotId, &idx);
    QJsonArray pods = store.list(QStringLiteral("productOnDepots"));
    if (idx >= 0)
        pods.replace(idx, pod);
    else
        pods.append(pod);
    store.setList(QStringLiteral("productOnDepots"), pods);
}

// Extracts the archive again and swaps the product's depot folder for the archive's CLIENT_DATA.
// If extraction fails, it returns before deleting anything, so the old folder stays. If the
// archive has no CLIENT_DATA, the result is an empty folder.
bool installClientData(const QString& archive, const QString& productId, QString* error) {
    QTemporaryDir tmp;
    if (!tmp.isValid() || !extractArchive(archive, tmp.path(), error))
        return false;
    const QString target = depotDir() + QLatin1Char('/') + productId;
    QDir(target).removeRecursively();
    QDir().mkpath(depotDir());
    const QString clientData = tmp.path() + QStringLiteral("/CLIENT_DATA");
    if (!QFileInfo(clientData).isDir())
        return QDir().mkpath(target);
    // Copy, not rename: the temporary folder may lie on another mount.
    QProcess cp;
    cp.setProcessChannelMode(QProcess::MergedChannels);
    // target was just removed, so cp -R creates it as a copy of CLIENT_DATA. The contents land
    // directly in target rather than in target/CLIENT_DATA.
    cp.start(QStringLiteral("cp"), {QStringLiteral("-R"), clientData, target});
    // cp may run for up to two minutes. A timeout or a nonzero exit gives an error that carries
    // cp's merged stdout and stderr.
    if (!cp.waitForFinished(120000) || cp.exitCode() != 0) {
        *error = QStringLiteral("Permission denied: '%1' (%2)")
                     .arg(target, QString::fromLocal8Bit(cp.readAll()).trimmed());
        return false;
    }
    return true;
}

// Arguments are read in order. Long options are matched whole, and anything starting with "-" is
// taken as a bundle of short flags. Everything else, including a lone "-", is an item. After
// parsing, the command, the items and the -S rule are checked before dispatching.
int runPackageManager(const QStringList& args, const Fault& fault) {
    PmOptions o;
    // Giving the same command twice is accepted, so "-i -i" is fine, but "-i -r" returns false.
    auto setCommand = [&o](const char* c) {
        if (!o.command.isEmpty() && o.command != QLatin1String(c))
            return false;
        o.command = QLatin1String(c);
        return true;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a.startsWith(QLatin1String("--depots="))) {
            // "--depots=" is nine characters, so "--depots=a,b" stores "a,b".
            o.depots << a.mid(9);
            continue;
        }
        if (a == QLatin1String("-d") || a == QLatin1String("--depots")) {
            // The argument after -d is taken as the depot value even if it starts with "-".
            if (++i >= args.size())
                return usage(QStringLiteral("option -d needs a depot"));
            o.depots << args.at(i);
            continue;
        }
        if (a == QLatin1String("--install") || a == QLatin1String("--remove") ||
            a == QLatin1String("--upload") || a == QLatin1String("--extract") ||
            a == QLatin1String("--setup") || a == QLatin1String("--verbose")) {
            bool ok = true;
            if (a == QLatin1String("--install"))
                ok = setCommand("install");
            else if (a == QLatin1String("--remove"))
                ok = setCommand("remove");
            else if (a == QLatin1String("--upload"))
                ok = setCommand("upload");
            else if (a == QLatin1String("--extract"))
                ok = setCommand("extract");
            else if (a == QLatin1String("--setup"))
                o.setup = true;
            else
                ++o.verbosity;
            if (!ok)
                return usage(QStringLiteral("only one of -i, -r, -u, -x may be given"));
            continue;
        }
        if (a.startsWith(QLatin1String("--")))
            return usage(QStringLiteral("unknown option %1").arg(a));
        // A bundle such as "-vvS" raises verbosity twice and sets setup, and -q is accepted but
        // ignored. -d is not a bundle letter, so "-id" fails as unknown option "-d".
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            for (int k = 1; k < a.size(); ++k) {
                const char c = a.at(k).toLatin1();
                bool ok = true;
                switch (c) {
                case 'v':
                    ++o.verbosity;
                    break;
                case 'q':
                    break;
                case 'i':
                    ok = setCommand("install");
                    break;
                case 'r':
                    ok = setCommand("remove");
                    break;
                case 'u':
                    ok = setCommand("upload");
                    break;
                case 'x':
                    ok = setCommand("extract");
                    break;
                case 'S':
                    o.setup = true;
                    break;
                default:
                    return usage(QStringLiteral("unknown option -%1").arg(QLatin1Char(c)));
                }
                if (!ok)
                    return usage(QStringLiteral("only one of -i, -r, -u, -x may be given"));
            }
            continue;
        }
        o.items << a;
    }
    if (o.command.isEmpty())
        return usage(QStringLiteral("no command given"));
    if (o.items.isEmpty())
        return usage(QStringLiteral("no package file or product given"));
    if (o.setup && o.command != QLatin1String("install"))
        return usage(QStringLiteral("-S needs -i"));
    if (o.command == QLatin1String("install"))
        return install(o, fault);
    if (o.command == QLatin1String("remove"))
        return remove(o, fault);
    if (o.command == QLatin1String("upload"))
        return upload(o, fault);
    // Any other command would have failed earlier, so the only one left here is extract.
    return extract(o, fault);
}

// Builds a package archive from one folder: the current directory, or the last non-option
// argument. The archive is written into that folder under the name from packageFileName, with
// optional .md5 and .zsync side files. Verbosity flags are accepted and ignored.
int runMakePackage(const QString& tool, const QStringList& args, const Fault& fault) {
    bool md5 = true;
    bool zsync = true;
    QString folder = QDir::currentPath();
    for (const QString& a : args) {
        if (a == QLatin1String("--no-md5"))
            md5 = false;
        else if (a == QLatin1String("--no-zsync"))
            zsync = false;
        else if (a == QLatin1String("-v") || a == QLatin1String("-vv") || a == QLatin1String("-q") ||
                 a == QLatin1String("--verbose"))
            continue;
        else if (a.startsWith(QLatin1Char('-'))) {
            err(QStringLiteral("ERROR: %1: unknown option '%2'").arg(tool, a));
            return 2;
        } else
            folder = QDir::current().absoluteFilePath(a);
    }
    const QString controlPath = folder + QStringLiteral("/VESK/control");
    out(QStringLiteral("Locking package folder '%1'").arg(folder));
    ControlData control;
    QString why;
    if (!QFileInfo(controlPath).isFile()) {
        err(QStringLiteral("ERROR: Package file creation failed: control file '%1' not found")
                .arg(controlPath));
        return 1;
    }
    if (!readControlFile(controlPath, &control, &why)) {
        err(QStringLiteral("ERROR: Package file creation failed: control file '%1' is broken: %2")
                .arg(controlPath, why));
        return 1;
    }
    // The write check on the folder happens after the control file is read, and before any output
    // is produced. The message depends on which tool name was used.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        if (tool == QLatin1String("vesk-makeproductfile"))
            err(QStringLiteral("vesk-makeproductfile: Permission denied: '%1'").arg(folder));
        else
            err(QStringLiteral("ERROR: Package file '%1' cannot be written: Permission denied: '%2'")
                    .arg(control.packageFileName(), folder));
        return 1;
    }
    out(QStringLiteral("Product id: %1, product version: %2, package version: %3")
            .arg(control.id, control.productVersion, control.packageVersion));
    progress(0, fault, QStringLiteral("collecting files"));
    progress(30, fault, QStringLiteral("VESK"));
    progress(60, fault, QStringLiteral("CLIENT_DATA"));
    // Like the real tool's log: one line per file on standard error.
    for (const QString& part :
         {QStringLiteral("VESK"), QStringLiteral("CLIENT_DATA"), QStringLiteral("SERVER_DATA")}) {
        // Lists every file below VESK, CLIENT_DATA and SERVER_DATA, hidden ones included, on
        // standard error. A part that does not exist gives no lines.
        QDirIterator it(folder + QLatin1Char('/') + part, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            err(QStringLiteral("INFO: Adding file '%1'").arg(QDir(folder).relativeFilePath(it.next())));
    }
    const QString target = folder + QLatin1Char('/') + control.packageFileName();
    // An earlier package file of the same name is removed before the new archive is created.
    QFile::remove(target);
    if (!createArchive(folder, target, &why)) {
        err(QStringLiteral("ERROR: Package file '%1' cannot be written: %2").arg(target, why));
        return 1;
    }
    progress(90, fault, QStringLiteral("archive written"));
    // The side files are written only after the archive exists, and the checksum describes the new
    // archive.
    if (md5)
        writeTextFile(target + QStringLiteral(".md5"), md5OfFile(target).toLatin1());
    if (zsync)
        writeTextFile(target + QStringLiteral(".zsync"),
                      QByteArray("zsync: 0.6.2\nFilename: ") + control.packageFileName().toUtf8() + '\n');
    progress(100, fault);
    out(QStringLiteral("Package file created: %1").arg(target));
    out(QStringLiteral("Unlocking package folder '%1'").arg(folder));
    return 0;
}

} // namespace sim
