// SPDX-License-Identifier: GPL-3.0-or-later
// vesk-admin [-r] -d method NAME [words...]: the object store's API.
#include "../core/params.h"
#include "tools.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <cstdio>
#include <functional>

namespace sim {

namespace {

// Holds the arguments of one method call. params holds the parsed command-line words or the JSON
// read from standard input, and raw selects compact output. Reading past the end yields Undefined,
// so optional parameters need no size checks. attributes and filter turn that, or any value of the
// wrong kind, into an empty array or object.
struct Call {
    QJsonArray params;
    bool raw = false;
    QJsonValue param(int i) const {
        return i < params.size() ? params.at(i) : QJsonValue(QJsonValue::Undefined);
    }
    QJsonArray attributes(int i) const { return param(i).toArray(); }
    QJsonObject filter(int i) const { return param(i).toObject(); }
};

// Methods throw this to abort a call. runAdmin catches it before saving, so nothing a failing
// method changed in the store is written.
struct Failure {
    QString message;
};

// Writes a result to standard output, indented unless raw, always ending in exactly one newline.
void printJson(const QJsonValue& v, bool raw) {
    const QJsonDocument::JsonFormat fmt = raw ? QJsonDocument::Compact : QJsonDocument::Indented;
    QByteArray text;
    if (v.isArray())
        text = QJsonDocument(v.toArray()).toJson(fmt);
    else if (v.isObject())
        text = QJsonDocument(v.toObject()).toJson(fmt);
    else {
        // A scalar: serialise it as the single element of an array and strip the brackets.
        QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        // For example, the string d1 serialises to ["d1"], and dropping the first and last byte
        // leaves "d1"; null becomes null.
        text = a.mid(1, a.size() - 2) + '\n';
    }
    // Compact documents lack a trailing newline, while indented ones already end with one.
    if (!text.endsWith('\n'))
        text += '\n';
    fwrite(text.constData(), 1, size_t(text.size()), stdout);
    fflush(stdout);
}

// Turns a parameter into host or product ids. A single string gives one id, and an array gives its
// string elements. Empty strings, non-string elements, null and a missing parameter add nothing,
// so an empty list means no id was given.
QStringList idList(const QJsonValue& v) {
    QStringList ids;
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            if (!e.toString().isEmpty())
                ids << e.toString();
    } else if (v.isString() && !v.toString().isEmpty())
        ids << v.toString();
    return ids;
}

// Shared by the read methods. Parameter 1 is the filter and parameter 0 the attribute list. Each
// matching object is cut down to the requested attributes plus the kept keys.
QJsonArray query(const QJsonArray& objects, const Call& c, const QStringList& kept) {
    QJsonArray result;
    for (const QJsonValue& v : objects) {
        const QJsonObject o = v.toObject();
        if (matchesFilter(o, c.filter(1)))
            result.append(selectAttributes(o, c.attributes(0), kept));
    }
    return result;
}

// Gives a product-on-depot entry the type ProductOnDepot and an ident of five fields joined by
// semicolons. For example, p, LocalbootProduct, 1.0, 2 and d1 give p;LocalbootProduct;1.0;2;d1. A
// missing field leaves an empty segment.
QJsonObject podWithIdent(QJsonObject pod) {
    pod.insert(QStringLiteral("type"), QStringLiteral("ProductOnDepot"));
    pod.insert(QStringLiteral("ident"), QStringList{pod.value(QStringLiteral("productId")).toString(),
                                                    pod.value(QStringLiteral("productType")).toString(),
                                                    pod.value(QStringLiteral("productVersion")).toString(),
                                                    pod.value(QStringLiteral("packageVersion")).toString(),
                                                    pod.value(QStringLiteral("depotId")).toString()}
                                            .join(QLatin1Char(';')));
    return pod;
}

// Returns the first product with the id, or an empty object, which callers test with isEmpty.
QJsonObject findProduct(const Store& s, const QString& productId) {
    for (const QJsonValue& v : s.list(QStringLiteral("products")))
        if (v.toObject().value(QStringLiteral("id")).toString() == productId)
            return v.toObject();
    return QJsonObject();
}

// Returns the installation status of the first matching product-on-client entry. A client with no
// entry counts as not_installed.
QString installationStatus(const Store& s, const QString& productId, const QString& clientId) {
    for (const QJsonValue& v : s.list(QStringLiteral("productOnClients"))) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("productId")).toString() == productId &&
            o.value(QStringLiteral("clientId")).toString() == clientId)
            return o.value(QStringLiteral("installationStatus")).toString();
    }
    return QStringLiteral("not_installed");
}

// Sets the action request on the first entry for the product and client and writes the list back.
// Without such an entry it appends a new, not installed one. Its productType comes from the
// product, or is LocalbootProduct when the product or its type is absent.
void setActionRequest(Store& s, const QString& productId, const QString& clientId, const QString& action) {
    QJsonArray pocs = s.list(QStringLiteral("productOnClients"));
    for (int i = 0; i < pocs.size(); ++i) {
        QJsonObject o = pocs.at(i).toObject();
        if (o.value(QStringLiteral("productId")).toString() == productId &&
            o.value(QStringLiteral("clientId")).toString() == clientId) {
            o.insert(QStringLiteral("actionRequest"), action);
            pocs.replace(i, o);
            s.setList(QStringLiteral("productOnClients"), pocs);
            return;
        }
    }
    const QJsonObject p = findProduct(s, productId);
    QJsonObject o;
    o.insert(QStringLiteral("productId"), productId);
    o.insert(QStringLiteral("productType"),
             p.value(QStringLiteral("type")).toString(QStringLiteral("LocalbootProduct")));
    o.insert(QStringLiteral("clientId"), clientId);
    o.insert(QStringLiteral("installationStatus"), QStringLiteral("not_installed"));
    o.insert(QStringLiteral("actionRequest"), action);
    pocs.append(o);
    s.setList(QStringLiteral("productOnClients"), pocs);
}

// Adds an event stamped with the local time in ISO format to the events list.
void appendEvent(Store& s, QJsonObject event) {
    event.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODate));
    QJsonArray events = s.list(QStringLiteral("events"));
    events.append(event);
    s.setList(QStringLiteral("events"), events);
}

// Checks every id before returning any, so a single unknown or non-client id fails the whole call
// before a method changes anything.
QStringList requireClients(const Store& s, const QJsonValue& v) {
    const QStringList ids = idList(v);
    if (ids.isEmpty())
        throw Failure{QStringLiteral("no host id given")};
    for (const QString& id : ids) {
        const auto h = s.host(id);
        if (!h || h->value(QStringLiteral("type")).toString() != QLatin1String("VeskClient"))
            throw Failure{QStringLiteral("Host '%1' is no known client").arg(id)};
    }
    return ids;
}

using Method = std::function<QJsonValue(Store&, const Call&, bool* changed)>;

// Builds the dispatch table from method name to handler. A handler gets the loaded store and the
// call and returns the value to print. It sets *changed when it modified the store, so that
// runAdmin saves it; read-only handlers ignore the flag. The getHashes and getObjects names of
// each kind share one handler and so give the same output.
QMap<QString, Method> methods() {
    QMap<QString, Method> m;
    const QStringList hostKept{QStringLiteral("id"), QStringLiteral("type")};

    // Host results keep id and type besides the requested attributes.
    auto hosts = [hostKept](Store& s, const Call& c, bool*) -> QJsonValue {
        return query(s.list(QStringLiteral("hosts")), c, hostKept);
    };
    m.insert(QStringLiteral("host_getHashes"), hosts);
    m.insert(QStringLiteral("host_getObjects"), hosts);
    // Returns only the id of each host that passes the filter; the attribute parameter is ignored.
    m.insert(QStringLiteral("host_getIdents"), [](Store& s, const Call& c, bool*) -> QJsonValue {
        QJsonArray r;
        for (const QJsonValue& v : s.list(QStringLiteral("hosts")))
            if (matchesFilter(v.toObject(), c.filter(1)))
                r.append(v.toObject().value(QStringLiteral("id")));
        return r;
    });

    auto products = [](Store& s, const Call& c, bool*) -> QJsonValue {
        return query(s.list(QStringLiteral("products")), c,
                     {QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("productVersion"),
                      QStringLiteral("packageVersion")});
    };
    m.insert(QStringLiteral("product_getHashes"), products);
    m.insert(QStringLiteral("product_getObjects"), products);

    auto groups = [](Store& s, const Call& c, bool*) -> QJsonValue {
        return query(s.list(QStringLiteral("groups")), c, {QStringLiteral("id"), QStringLiteral("type")});
    };
    m.insert(QStringLiteral("group_getHashes"), groups);
    m.insert(QStringLiteral("group_getObjects"), groups);

    auto o2g = [](Store& s, const Call& c, bool*) -> QJsonValue {
        return query(s.list(QStringLiteral("objectToGroups")), c,
                     {QStringLiteral("groupType"), QStringLiteral("groupId"), QStringLiteral("objectId")});
    };
    m.insert(QStringLiteral("objectToGroup_getHashes"), o2g);
    m.insert(QStringLiteral("objectToGroup_getObjects"), o2g);

    m.insert(QStringLiteral("configState_getClientToDepotserver"),
             [](Store& s, const Call& c, bool*) -> QJsonValue {
                 // Parameter 0 restricts depots and parameter 1 clients. An empty list leaves that
                 // side unrestricted.
                 const QStringList depotIds = idList(c.param(0));
                 const QStringList clientIds = idList(c.param(1));
                 QJsonArray r;
                 for (const QJsonValue& v : s.list(QStringLiteral("hosts"))) {
                     const QJsonObject h = v.toObject();
                     // Only client hosts have a depot assignment to report.
                     if (h.value(QStringLiteral("type")).toString() != QLatin1String("VeskClient"))
                         continue;
                     const QString client = h.value(QStringLiteral("id")).toString();
                     const QString depot = s.depotOfClient(client);
                     if ((!clientIds.isEmpty() && !clientIds.contains(client)) ||
                         (!depotIds.isEmpty() && !depotIds.contains(depot)))
                         continue;
                     QJsonObject o;
                     o.insert(QStringLiteral("clientId"), client);
                     o.insert(QStringLiteral("depotId"), depot);
                     // No alternative depots are modelled, so this list is always empty.
                     o.insert(QStringLiteral("alternativeDepotIds"), QJsonArray());
                     r.append(o);
                 }
                 return r;
             });

    m.insert(QStringLiteral("productOnDepot_getIdents"), [](Store& s, const Call& c, bool*) -> QJsonValue {
        // Parameter 0 is the return type. A missing or non-string value falls back to unicode,
        // which, like any unknown name, returns the ident string.
        const QString returnType = c.param(0).toString(QStringLiteral("unicode"));
        QJsonArray r;
        for (const QJsonValue& v : s.list(QStringLiteral("productOnDepots"))) {
            // The ident is added before filtering, so a filter can match on the ident or on the
            // type ProductOnDepot.
            const QJsonObject pod = podWithIdent(v.toObject());
            if (!matchesFilter(pod, c.filter(1)))
                continue;
            const QString ident = pod.value(QStringLiteral("ident")).toString();
            if (returnType == QLatin1String("list") || returnType == QLatin1String("tuple"))
                r.append(QJsonArray::fromStringList(ident.split(QLatin1Char(';'))));
            else if (returnType == QLatin1String("dict")) {
                QJsonObject o;
                for (const char* k :
                     {"productId", "productType", "productVersion", "packageVersion", "depotId"})
                    o.insert(QLatin1String(k), pod.value(QLatin1String(k)));
                r.append(o);
            } else
                r.append(ident);
        }
        return r;
    });

    auto pods = [](Store& s, const Call& c, bool*) -> QJsonValue {
        // Idents are added to every entry first, so they can be filtered on and selected as
        // attributes.
        QJsonArray all;
        for (const QJsonValue& v : s.list(QStringLiteral("productOnDepots")))
            all.append(podWithIdent(v.toObject()));
        return query(all, c,
                     {QStringLiteral("productId"), QStringLiteral("depotId"), QStringLiteral("type")});
    };
    m.insert(QStringLiteral("productOnDepot_getObjects"), pods);
    m.insert(QStringLiteral("productOnDepot_getHashes"), pods);

    m.insert(QStringLiteral("productOnDepot_updateObjects"),
             [](Store& s, const Call& c, bool* changed) -> QJsonValue {
                 // runAdmin puts the objects read from standard input here when no parameter is given.
                 const QJsonValue input = c.param(0);
                 // With neither a parameter nor standard input the call does nothing and leaves
                 // changed unset, so no save happens.
                 if (input.isUndefined() || input.isNull())
                     return QJsonValue(QJsonValue::Null);
                 // A single object is treated as a one-element list.
                 QJsonArray updates = input.isArray() ? input.toArray() : QJsonArray{input};
                 QJsonArray podsList = s.list(QStringLiteral("productOnDepots"));
                 for (const QJsonValue& u : updates) {
                     const QJsonObject uo = u.toObject();
                     const QString pid = uo.value(QStringLiteral("productId")).toString();
                     const QString did = uo.value(QStringLiteral("depotId")).toString();
                     // Entries are addressed by product and depot id, so both must be present.
                     if (pid.isEmpty() || did.isEmpty())
                         throw Failure{QStringLiteral("object without productId or depotId")};
                     bool found = false;
                     // Every matching entry is updated, not just the first.
                     for (int i = 0; i < podsList.size(); ++i) {
                         QJsonObject pod = podsList.at(i).toObject();
                         if (pod.value(QStringLiteral("productId")).toString() != pid ||
                             pod.value(QStringLiteral("depotId")).toString() != did)
                             continue;
                         // ident and type are skipped, since the outputs derive them, and null
                         // values are skipped too, so neither overwrites stored fields. All other
                         // keys, new ones included, are copied in.
                         for (auto it = uo.constBegin(); it != uo.constEnd(); ++it)
                             if (it.key() != QLatin1String("ident") && it.key() != QLatin1String("type") &&
                                 !it.value().isNull())
                                 pod.insert(it.key(), it.value());
                         podsList.replace(i, pod);
                         found = true;
                     }
                     // An unknown pair aborts the call. The list is written back only after the
                     // loop, so earlier updates of the same call are not stored either.
                     if (!found)
                         throw Failure{QStringLiteral("product '%1' is not on depot '%2'").arg(pid, did)};
                 }
                 s.setList(QStringLiteral("productOnDepots"), podsList);
                 *changed = true;
                 return QJsonValue(QJsonValue::Null);
             });

    // Removes hosts and everything that refers to them. All ids are checked first, so one unknown
    // id, or the config server id, in the list deletes nothing.
    m.insert(QStringLiteral("host_delete"), [](Store& s, const Call& c, bool* changed) -> QJsonValue {
        const QStringList ids = idList(c.param(0));
        if (ids.isEmpty())
            throw Failure{QStringLiteral("no host id given")};
        for (const QString& id : ids) {
            if (!s.host(id))
                throw Failure{QStringLiteral("Host '%1' does not exist").arg(id)};
            // Compared case-insensitively, as drop compares ids below.
            if (id.compare(configServerId(), Qt::CaseInsensitive) == 0)
                throw Failure{QStringLiteral("the config server '%1' cannot be deleted").arg(id)};
        }
        // Keeps the entries whose given key field is not one of the ids, compared
        // case-insensitively.
        auto drop = [&ids](const QJsonArray& a, const QString& key) {
            QJsonArray r;
            for (const QJsonValue& v : a)
                if (!ids.contains(v.toObject().value(key).toString(), Qt::CaseInsensitive))
                    r.append(v);
            return r;
        };
        s.setList(QStringLiteral("hosts"), drop(s.list(QStringLiteral("hosts")), QStringLiteral("id")));
        // Deleting a depot removes its product entries and deleting a client removes its product
        // states; group memberships go in either case.
        s.setList(QStringLiteral("productOnDepots"),
                  drop(s.list(QStringLiteral("productOnDepots")), QStringLiteral("depotId")));
        s.setList(QStringLiteral("productOnClients"),
                  drop(s.list(QStringLiteral("productOnClients")), QStringLiteral("clientId")));
        s.setList(QStringLiteral("objectToGroups"),
                  drop(s.list(QStringLiteral("objectToGroups")), QStringLiteral("objectId")));
        // Iterates over a copy of the keys, so entries can be removed inside the loop. An
        // assignment goes when its client is deleted or when it points at a deleted depot.
        QJsonObject c2d = s.map(QStringLiteral("clientToDepot"));
        for (const QString& key : c2d.keys())
            if (ids.contains(key, Qt::CaseInsensitive) ||
                ids.contains(c2d.value(key).toString(), Qt::CaseInsensitive))
                c2d.remove(key);
        s.setMap(QStringLiteral("clientToDepot"), c2d);
        *changed = true;
        // Returns an empty array on success.
        return QJsonArray();
    });

    m.insert(QStringLiteral("setProductActionRequestWithDependencies"),
             [](Store& s, const Call& c, bool* changed) -> QJsonValue {
                 const QString productId = c.param(0).toString();
                 const QString clientId = c.param(1).toString();
                 const QString action = c.param(2).toString();
                 // Only these names are accepted for the requested action; actions reached through
                 // dependencies are not checked against this list.
                 static const QStringList actions{QStringLiteral("setup"),  QStringLiteral("uninstall"),
                                                  QStringLiteral("update"), QStringLiteral("custom"),
                                                  QStringLiteral("once"),   QStringLiteral("always"),
                                                  QStringLiteral("none")};
                 if (productId.isEmpty() || clientId.isEmpty() || action.isEmpty())
                     throw Failure{
                         QStringLiteral("usage: setProductActionRequestWithDependencies productId clientId "
                                        "actionRequest")};
                 if (!actions.contains(action))
                     throw Failure{QStringLiteral("action request '%1' is invalid").arg(action)};
                 // A string parameter yields one id, so this checks the single client.
                 requireClients(s, clientId);
                 if (findProduct(s, productId).isEmpty())
                     throw Failure{QStringLiteral("Product '%1' does not exist").arg(productId)};
                 // The product itself, then what its dependencies for this action require.
                 QSet<QString> done;
                 // Visits each product once: done stops dependency cycles and keeps the first
                 // action a product received if it is reached again. Only dependencies declared
                 // for the action being applied are followed. A required action other than none is
                 // applied directly; otherwise a required status of installed triggers setup
                 // unless the client already has the product installed. Example: A setup requires
                 // B setup, and B setup requires C installed while C is not installed, so A, B and
                 // C all get setup.
                 std::function<void(const QString&, const QString&)> apply = [&](const QString& pid,
                                                                                 const QString& act) {
                     if (done.contains(pid))
                         return;
                     done.insert(pid);
                     // The request is set before the dependencies are followed, so a cycle back to
                     // this product finds it already done.
                     setActionRequest(s, pid, clientId, act);
                     const QJsonArray deps =
                         findProduct(s, pid).value(QStringLiteral("dependencies")).toArray();
                     for (const QJsonValue& dv : deps) {
                         const QJsonObject d = dv.toObject();
                         if (d.value(QStringLiteral("productAction")).toString() != act)
                             continue;
                         const QString req = d.value(QStringLiteral("requiredProductId")).toString();
                         const QString reqAction = d.value(QStringLiteral("requiredAction")).toString();
                         const QString reqStatus =
                             d.value(QStringLiteral("requiredInstallationStatus")).toString();
                         if (!reqAction.isEmpty() && reqAction != QLatin1String("none"))
                             apply(req, reqAction);
                         else if (reqStatus == QLatin1String("installed") &&
                                  installationStatus(s, req, clientId) != QLatin1String("installed"))
                             apply(req, QStringLiteral("setup"));
                     }
                 };
                 // Every step above works on the in-memory store, which runAdmin writes once after
                 // this returns.
                 apply(productId, action);
                 *changed = true;
                 return QJsonValue(QJsonValue::Null);
             });

    // Records one powerOnHost event per client and reports each one as sent; nothing else happens
    // to the host here.
    m.insert(QStringLiteral("powerOnHost"), [](Store& s, const Call& c, bool* changed) -> QJsonValue {
        const QStringList ids = requireClients(s, c.param(0));
        QJsonObject r;
        for (const QString& id : ids) {
            QJsonObject e;
            e.insert(QStringLiteral("type"), QStringLiteral("powerOnHost"));
            e.insert(QStringLiteral("hostId"), id);
            appendEvent(s, e);
            r.insert(id, QJsonObject{{QStringLiteral("result"), QStringLiteral("sent")}});
        }
        *changed = true;
        return r;
    });

    m.insert(QStringLiteral("hostControl_fireEvent"),
             [](Store& s, const Call& c, bool* changed) -> QJsonValue {
                 // Parameter 0 is the event name and parameter 1 the client id or ids.
                 const QString event = c.param(0).toString();
                 if (event.isEmpty())
                     throw Failure{QStringLiteral("no event given")};
                 const QStringList ids = requireClients(s, c.param(1));
                 QJsonObject r;
                 for (const QString& id : ids) {
                     QJsonObject e;
                     e.insert(QStringLiteral("type"), QStringLiteral("hostControl_fireEvent"));
                     e.insert(QStringLiteral("event"), event);
                     e.insert(QStringLiteral("hostId"), id);
                     appendEvent(s, e);
                     r.insert(id, QJsonObject{{QStringLiteral("result"), QStringLiteral("event fired")}});
                 }
                 *changed = true;
                 return r;
             });

    m.insert(QStringLiteral("productOnClient_getObjects"), [](Store& s, const Call& c, bool*) -> QJsonValue {
        return query(s.list(QStringLiteral("productOnClients")), c,
                     {QStringLiteral("productId"), QStringLiteral("clientId")});
    });
    m.insert(QStringLiteral("getDepotId"), [](Store& s, const Call& c, bool*) -> QJsonValue {
        const QString client = c.param(0).toString();
        // Without a client id the config server id is returned.
        return client.isEmpty() ? configServerId() : s.depotOfClient(client);
    });
    return m;
}

// Exit code 2 marks a usage error, distinct from the 1 returned for failed calls.
int usage() {
    err(QStringLiteral("ERROR: usage: vesk-admin [-r] -d method <name> [parameters...]"));
    return 2;
}

} // namespace

// Parses the options before the literal word method, then the method name and its parameter words,
// and runs the method on the loaded store. Exit code 0 means success, 1 a parse, lookup, backend
// or method failure, and 2 bad usage.
int runAdmin(const QStringList& args, const Fault&) {
    Call call;
    int i = 0;
    // -d is accepted and ignored, while -r and the combined forms select raw output. Any other
    // option fails; a lone dash ends the loop and then fails the method check.
    for (; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("-r") || a == QLatin1String("--raw"))
            call.raw = true;
        else if (a == QLatin1String("-d") || a == QLatin1String("--direct"))
            continue;
        else if (a == QLatin1String("-rd") || a == QLatin1String("-dr"))
            call.raw = true;
        else if (a.startsWith(QLatin1Char('-')) && a.size() > 1)
            return usage();
        else
            break;
    }
    if (i >= args.size() || args.at(i) != QLatin1String("method"))
        return usage();
    ++i;
    if (i >= args.size())
        return usage();
    const QString name = args.at(i++);
    QString perr;
    // Parameters are parsed before the name is looked up, so a bad parameter is reported even for
    // an unknown method.
    if (!parseAdminParams(args.mid(i), &call.params, &perr)) {
        err(QStringLiteral("ERROR: Failed to parse parameters of method '%1': %2").arg(name, perr));
        return 1;
    }
    // The table is built once, on the first call, and then reused.
    static const QMap<QString, Method> table = methods();
    const auto it = table.constFind(name);
    if (it == table.constEnd()) {
        err(QStringLiteral("ERROR: Invalid method '%1'").arg(name));
        return 1;
    }
    if (name == QLatin1String("productOnDepot_updateObjects") && call.params.isEmpty()) {
        // The workbench hands the objects over on standard input (read before taking the lock).
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            err(QStringLiteral("ERROR: Failed to read standard input"));
            return 1;
        }
        const QByteArray data = in.readAll();
        // Blank input leaves the parameters empty, so the method treats the call as a no-op.
        if (!data.trimmed().isEmpty()) {
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
            if (pe.error != QJsonParseError::NoError) {
                err(QStringLiteral(
                        "ERROR: Failed to parse parameters of method '%1': invalid JSON on standard "
                        "input: %2")
                        .arg(name, pe.errorString()));
                return 1;
            }
            // The whole array is stored as parameter 0, not spread out, which is where the update
            // method looks for its list.
            call.params.append(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
        }
    }
    // The lock object lives until runAdmin returns, covering the load, the method and the save.
    StateLock lock;
    Store store;
    QString serr;
    if (!store.load(&serr)) {
        err(QStringLiteral("ERROR: Backend unavailable: %1").arg(serr));
        return 1;
    }
    try {
        bool changed = false;
        const QJsonValue result = (*it)(store, call, &changed);
        // The store is saved only when the method reported a change. A failed save returns before
        // any result is printed.
        if (changed && !store.save(&serr)) {
            err(QStringLiteral("ERROR: Backend unavailable: %1").arg(serr));
            return 1;
        }
        printJson(result, call.raw);
    } catch (const Failure& f) {
        err(QStringLiteral("ERROR: Failed to execute method '%1': %2").arg(name, f.message));
        return 1;
    }
    return 0;
}

} // namespace sim
