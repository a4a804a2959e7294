// SPDX-License-Identifier: GPL-3.0-or-later
// Parameters of vesk-admin and the filter rules of its get methods.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace sim {

// vesk-admin receives its parameters cut into words at blanks (the workbench
// sends fixed templates in split form, so a filter such as '{"locked": true}'
// arrives as the two words '{"locked": and true}' with the single quotes).
// The words are joined with blanks and read as a sequence of parameters:
//   'text'        single-quoted: the text as JSON when it parses, else as string
//   [..] {..} ".." 12 true false null   a JSON value
//   word          anything else: a string up to the next blank
// Returns false with a reason for an unterminated quote or broken JSON.
bool parseAdminParams(const QStringList& words, QJsonArray* out, QString* error);

// Filter of the get methods: every key of the filter must match the object.
// A string may hold '*' wildcards; a list matches when any element matches;
// null matches a missing or null attribute. For the key "type" of hosts,
// "VeskDepotserver" also matches a "VeskConfigserver" (the config server is
// a depot too).
bool matchesFilter(const QJsonObject& object, const QJsonObject& filter);

// Keeps only the listed attributes (plus "id", "type" and the ident keys
// given), as the attribute list of the get methods asks; an empty list keeps all.
QJsonObject selectAttributes(const QJsonObject& object, const QJsonArray& attributes,
                             const QStringList& alwaysKept);

} // namespace sim
