/*
 * Runs the server queries and turns each answer into JobData, either a list of JSON objects or a
 * list of texts. Each job logs a banner, runs one command through VeskProcessing::_processAction
 * and parses the output. registerQueryJobs binds each OpEnum query to its job in the JobTable. The
 * six plain object queries share objectQuery; products on depots, locked products and repository
 * content have their own jobs. The parsers take only text and lists, never the engine. When there
 * is no output the job returns an empty list; when the output cannot be read it logs a warning and
 * also returns an empty list.
 */
#include "queryjobs.h"

#include "confighandler.h"
#include "constants.h"
#include "jobtable.h"
#include "veskprocessing.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace kyt {

namespace queryjobs {

namespace {

// Gives tr() the VeskProcessing translation context, so the user messages below are looked up
// among that class's translations.
struct VeskProcessingTexts {
    Q_DECLARE_TR_FUNCTIONS(VeskProcessing)
};

// Separates the checksum from the file name in each repository listing line; parseRepoContent
// splits at its first occurrence.
const QString kMd5Marker = QStringLiteral("-@MD5@-");

// Returns nothing both on a parse error and on valid JSON that is not an array (an object or a
// scalar), so callers need no second check.
std::optional<QJsonArray> parseArray(const QString& output) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(output.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array();
}

// Lines cut at LF, CR LF or CR; no empty last line.
QStringList outputLines(const QString& text) {
    // CR LF is replaced before a lone CR; in the other order CR LF would become two breaks and add
    // an empty line. Example: "a\r\nb\rc\n" becomes "a\nb\nc\n", splits into a, b, c and an empty
    // piece, and the empty piece is dropped.
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // Only one trailing empty piece goes: "a\n\n" gives a and one empty line, and the empty text
    // gives no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Only logs at WARNING; the engine's result code is not touched, so the caller still sees what the
// command itself reported.
void warnUnreadable(const QString& what) {
    VeskProcessing::logger().warning(QStringLiteral("The answer of the server could not be read as ") + what +
                                     QStringLiteral("; no data."));
}

// depots, clients, groups, client groups, products and clients on depots: one JSON array
// of objects.
JobData objectQuery(VeskProcessing& p, OpEnum action, const QString& banner, const QString& command) {
    p.logBanner(banner);
    // When _processAction delivers nothing, the job ends with an empty list and adds no warning of
    // its own.
    const std::optional<QString> out = p._processAction(command, action, RET_SSHCMDERR, false);
    if (!out)
        return JsonObjectList();
    // A partly readable answer is never used: one element that is not an object makes the whole
    // parse fail.
    if (std::optional<JsonObjectList> objects = parseJsonObjects(*out))
        return *objects;
    warnUnreadable(QStringLiteral("a list of JSON objects"));
    return JsonObjectList();
}

// Products on depots come as a JSON array of texts rather than objects, so this job returns a
// QStringList and cannot share objectQuery.
JobData productsOnDepots(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("GET PRODUCTS ON DEPOTS"));
    const std::optional<QString> out = p._processAction(KYT_METHOD_GETPRODUCTSONDEPOTS,
                                                        OpEnum::DO_GETPRODUCTSONDEPOTS, RET_SSHCMDERR, false);
    if (!out)
        return QStringList();
    if (std::optional<QStringList> idents = parseJsonTexts(*out))
        return *idents;
    warnUnreadable(QStringLiteral("a list of JSON texts"));
    return QStringList();
}

// First maps the depot option (or the job's server) to a depot id from the server's own depot
// list, then uses that id as the filter of the locked-products query.
JobData lockedProducts(VeskProcessing& p, const JobOptions& o) {
    p.logBanner(QStringLiteral("GET LOCKED PRODUCTS"));
    QString depot = depotOrServer(p, o);
    // ALL, in exactly this case, skips the lookup and goes straight to the unfiltered query.
    if (depot != QLatin1String("ALL")) {
        // The server may be given by address or another name than its id: the filter needs
        // the id the server reports for that depot.
        const std::optional<QString> depots =
            p._processAction(KYT_METHOD_GETDEPOTS, OpEnum::DO_GETLOCKEDPRODUCTS, RET_SSHCMDERR, false);
        // The depot lookup also stops on a non-OK ret(); the final query below checks only whether
        // output arrived.
        if (!depots || p.ret() != RET_OK)
            return JsonObjectList();
        const std::optional<JsonObjectList> objects = parseJsonObjects(*depots);
        if (!objects) {
            warnUnreadable(QStringLiteral("a list of JSON objects"));
            VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
            // An unreadable depot list sets RET_SSHCMDERR with a user message, because no filter
            // can be built. An unreadable final answer below only logs a warning.
            p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                         VeskProcessingTexts::tr("The depots of the server could not be read. See Log for "
                                                 "details."));
            return JsonObjectList();
        }
        // Without a ConfigHandler the second server name passed to depotIdFor is an empty text.
        const ConfigHandler* cfg = ConfigHandler::cfg();
        const std::optional<QString> id =
            depotIdFor(*objects, depot, {p.server(), cfg ? cfg->vesk_server() : QString()});
        if (!id) {
            VeskProcessing::logger().error(QStringLiteral("No depot of the server is named ") + depot);
            VeskProcessing::logger().error(QStringLiteral("Set return code to RET_SSHCMDERR"));
            p.set_result(RET_SSHCMDERR, MsgEnum::MS_ERR,
                         VeskProcessingTexts::tr("No depot of the server matches \"%1\": no locked products "
                                                 "listed.")
                             .arg(depot));
            return JsonObjectList();
        }
        // Logs only when the id differs from what was given. Example: option "SRV" matched to
        // depot id "srv" is logged, and "srv" is used from then on.
        if (*id != depot)
            VeskProcessing::logger().sshinfo(QStringLiteral("Depot ") + depot +
                                             QStringLiteral(" has the id ") + *id);
        depot = *id;
    }
    // lockedProductsCommand escapes the depot id as JSON string content inside the single-quoted
    // filter.
    const std::optional<QString> out =
        p._processAction(lockedProductsCommand(depot), OpEnum::DO_GETLOCKEDPRODUCTS, RET_SSHCMDERR, false);
    if (!out)
        return JsonObjectList();
    if (std::optional<JsonObjectList> objects = parseJsonObjects(*out))
        return *objects;
    warnUnreadable(QStringLiteral("a list of JSON objects"));
    return JsonObjectList();
}

// Here a failed listing command carries RET_NOREPO, not RET_SSHCMDERR. A line that cannot be
// parsed is logged through _obscurepass, and the job returns nothing. Per-entry problems still
// return every entry.
JobData repoContent(VeskProcessing& p, const JobOptions&) {
    p.logBanner(QStringLiteral("GET REPOSITORY CONTENT"));
    const std::optional<QString> out = p._processAction(VeskProcessing::shellCommand(KYT_GETREPOCONTENT),
                                                        OpEnum::DO_GETREPOCONTENT, RET_NOREPO, false);
    if (!out)
        return QStringList();
    const RepoContent content = parseRepoContent(*out);
    if (!content.ok) {
        VeskProcessing::logger().error(QStringLiteral("Repository content could not be read: ") +
                                       p._obscurepass(content.failedLine));
        return QStringList();
    }
    // errorLines are logged in parse order, two lines for each problem of an entry.
    for (const QString& line : content.errorLines)
        VeskProcessing::logger().error(line);
    // A failed command keeps its own (more severe) result.
    if (content.warned && p.ret() == RET_OK)
        p.set_result(RET_NOREPO, MsgEnum::MS_INFO,
                     VeskProcessingTexts::tr("Error during command execution. Check Log for details."));
    return content.entries;
}

} // namespace

namespace {
// The whole output as a JSON array of one kind of element; nothing when any element differs.
template <class List, class Take>
std::optional<List> parseJsonList(const QString& output, bool (QJsonValue::*is)() const, Take take) {
    const std::optional<QJsonArray> array = parseArray(output);
    if (!array)
        return std::nullopt;
    List list;
    // The list is reserved to the array size. An early nullopt throws away the partly filled list.
    list.reserve(array->size());
    for (const QJsonValue& v : *array) {
        // is is a pointer to a QJsonValue member function such as isObject, so one template serves
        // both objects and texts; take converts each element after it passes the check.
        if (!(v.*is)())
            return std::nullopt;
        list.append(take(v));
    }
    return list;
}
} // namespace

std::optional<JsonObjectList> parseJsonObjects(const QString& output) {
    return parseJsonList<JsonObjectList>(output, &QJsonValue::isObject,
                                         [](const QJsonValue& v) { return v.toObject(); });
}

std::optional<QStringList> parseJsonTexts(const QString& output) {
    return parseJsonList<QStringList>(output, &QJsonValue::isString,
                                      [](const QJsonValue& v) { return v.toString(); });
}

// Serialises a one-element array and cuts off the bracket and quote at each end. Example: for the
// text a"b the compact JSON is ["a\"b"], 8 bytes, and mid(2, 4) gives a\"b. Qt's JSON writer does
// all the escaping.
QString jsonStringContent(const QString& text) {
    const QByteArray doc = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact); // ["..."]
    return QString::fromUtf8(doc.mid(2, doc.size() - 4));
}

QString depotOrServer(const VeskProcessing& engine, const JobOptions& options) {
    // Both levels of options.depot must be set and the text must be non-empty, so an empty depot
    // option also falls back to the server.
    if (options.depot && *options.depot && !(*options.depot)->isEmpty())
        return **options.depot;
    return engine.server();
}

std::optional<QString> depotIdFor(const JsonObjectList& depots, const QString& name,
                                  const QStringList& serverNames) {
    const auto field = [](const QJsonObject& o, const char* key) {
        return o.value(QLatin1String(key)).toString();
    };
    // Three passes in priority order: an id match in any case wins over a server-name match, which
    // wins over an address match. Example: name "Srv" returns depot id "srv" even when Srv is also
    // in serverNames.
    for (const QJsonObject& d : depots) {
        if (field(d, "id").compare(name, Qt::CaseInsensitive) == 0)
            return field(d, "id");
    }
    if (serverNames.contains(name, Qt::CaseInsensitive)) {
        for (const QJsonObject& d : depots) {
            // The first depot of type VeskConfigserver is taken. If there is none, the address
            // pass still runs.
            if (field(d, "type") == QLatin1String("VeskConfigserver"))
                return field(d, "id");
        }
    }
    for (const QJsonObject& d : depots) {
        // The address compare is exact and case-sensitive. An empty name never matches, not even a
        // depot with no ipAddress.
        if (!name.isEmpty() && field(d, "ipAddress") == name)
            return field(d, "id");
    }
    return std::nullopt;
}

QString lockedProductsCommand(const QString& depot) {
    // ALL, in exact case, leaves out depotId. Example: depot d1 gives the filter '{"locked": true,
    // "depotId":"d1"}' after the method name.
    if (depot == QLatin1String("ALL"))
        return KYT_METHOD_GETLOCKEDPRODUCTS + QStringLiteral(" '{\"locked\": true}'");
    return KYT_METHOD_GETLOCKEDPRODUCTS + QStringLiteral(" '{\"locked\": true, \"depotId\":\"") +
           jsonStringContent(depot) + QStringLiteral("\"}'");
}

RepoContent parseRepoContent(const QString& output) {
    RepoContent result;
    for (const QString& line : outputLines(output)) {
        // Blank or whitespace-only lines are skipped, so trailing blank lines do not fail the
        // parse.
        if (line.trimmed().isEmpty())
            continue;
        const int marker = line.indexOf(kMd5Marker);
        const QString checksum = marker >= 0 ? line.left(marker) : QString();
        const QString file = marker >= 0 ? line.mid(marker + kMd5Marker.size()) : QString();
        const int underscore = file.lastIndexOf(QLatin1Char('_'));
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        // A line needs the marker, an underscore in the file name and a dot after the last
        // underscore. The first line that fails drops everything collected so far and leaves ok
        // false. Example: "abc-@MD5@-pkg_1.0-2.zip" passes with file pkg_1.0-2.zip.
        if (marker < 0 || underscore < 0 || dot <= underscore) {
            result.entries.clear();
            result.errorLines.clear();
            result.warned = false;
            result.failedLine = line;
            return result;
        }
        // The product is cut at the last underscore, so it may contain underscores itself:
        // prod_a_1.0-2.zip gives product prod_a and version text 1.0-2.
        const QString product = file.left(underscore);
        const QStringList version = file.mid(underscore + 1, dot - underscore - 1).split(QLatin1Char('-'));

        QString error = QStringLiteral("Error ");
        bool warned = false;
        // A blank checksum still yields an entry, but its checksum field then holds the error
        // text.
        if (checksum.trimmed().isEmpty()) {
            error += QStringLiteral(" / MD5 file unaccessible");
            result.errorLines << QStringLiteral("Error while accessing MD5 file for file: ") + file
                              << QStringLiteral(
                                     "You have to generate MD5 file or set rights on repository folder.") +
                                     file;
            warned = true;
        }
        // The version text must split into exactly two pieces at '-'. 1.0-2-3 fails this check but
        // still fills 1.0 and 2 below; 1.0 alone gives (unavail) for both versions.
        if (version.size() != 2) {
            error += QStringLiteral("incorrect version data");
            result.errorLines << QStringLiteral("Error in package filename: ") + file
                              << QStringLiteral("Version numbering scheme is wrong.") + file;
            warned = true;
        }
        const QString unavailable = QStringLiteral("(unavail)");
        const QString productVersion = version.size() >= 2 ? version.at(0) : unavailable;
        const QString packageVersion = version.size() >= 2 ? version.at(1) : unavailable;
        // Four fields joined by ';'. Example: pkg;abc;1.0;2.
        result.entries << QStringList{product, warned ? error : checksum, productVersion, packageVersion}
                              .join(QLatin1Char(';'));
        // warned accumulates over all entries; repoContent reads it to decide on RET_NOREPO.
        result.warned = result.warned || warned;
    }
    // ok is set only after every line has parsed. Empty output also gives ok, with no entries.
    result.ok = true;
    return result;
}

} // namespace queryjobs

// Each job lambda captures action, banner name and command by value, so the jobs keep their own
// copies after registration returns. The table is captured by reference and used only during this
// call.
void registerQueryJobs(JobTable& table) {
    using namespace queryjobs;
    const auto objects = [&table](OpEnum action, const char* banner, const QString& command) {
        const QString name = QString::fromLatin1(banner);
        table.add(action, [action, name, command](VeskProcessing& p, const JobOptions&) {
            return objectQuery(p, action, name, command);
        });
    };
    objects(OpEnum::DO_GETDEPOTS, "GET DEPOTS", KYT_METHOD_GETDEPOTS);
    objects(OpEnum::DO_GETCLIENTS, "GET CLIENTS", KYT_METHOD_GETCLIENTS);
    objects(OpEnum::DO_GETGROUPS, "GET GROUPS", KYT_METHOD_GETGROUPS);
    objects(OpEnum::DO_GETCLIENTGROUPS, "GET CLIENTGROUPS", KYT_METHOD_GETCLIENTGROUPS);
    objects(OpEnum::DO_GETPRODUCTS, "GET PRODUCTS", KYT_METHOD_GETPRODUCTS);
    objects(OpEnum::DO_GETCLIENTSONDEPOTS, "GET CLIENTS ON DEPOTS", KYT_METHOD_GETCLIENTSONDEPOTS);
    table.add(OpEnum::DO_GETPRODUCTSONDEPOTS, productsOnDepots);
    table.add(OpEnum::DO_GETLOCKEDPRODUCTS, lockedProducts);
    table.add(OpEnum::DO_GETREPOCONTENT, repoContent);
}

} // namespace kyt
