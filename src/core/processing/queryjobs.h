// The server queries: depots, clients, groups, client groups, products, clients and
// products on depots, locked products and the content of the package repository.
#pragma once

#include "jobtypes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kyt {

class VeskProcessing;

namespace queryjobs {

// The whole output as one JSON array of objects; nothing when it is anything else (not
// JSON, not an array, or an element that is no object): never a part of the list.
std::optional<JsonObjectList> parseJsonObjects(const QString& output);
// The same for an array of texts.
std::optional<QStringList> parseJsonTexts(const QString& output);

// The text as the contents of a JSON string (quotes, backslashes and control characters
// escaped, without the enclosing quotes).
QString jsonStringContent(const QString& text);

// The depot option of a query; missing or empty: the job's server.
QString depotOrServer(const VeskProcessing& engine, const JobOptions& options);

// The id of the depot that name stands for in the server's depot list: a depot's id
// (in any case), the config server when name is one of serverNames (the server as the
// settings and the job name it: a host name or an address), else the depot with that
// address. Nothing when none matches.
std::optional<QString> depotIdFor(const JsonObjectList& depots, const QString& name,
                                  const QStringList& serverNames);
// The locked-products query for depot ("ALL": every depot), in split form.
QString lockedProductsCommand(const QString& depot);

// The repository listing ("<md5>-@MD5@-<file>" per line) turned into entries
// "product;checksum or error text;product version;package version".
struct RepoContent {
    bool ok = false;        // false: a line could not be read (entries then stay empty)
    QStringList entries;    //
    QStringList errorLines; // what to log at ERROR, in order
    bool warned = false;    // an entry has no checksum or bad version data
    QString failedLine;     // the line that could not be read
};
RepoContent parseRepoContent(const QString& output);

} // namespace queryjobs

} // namespace kyt
