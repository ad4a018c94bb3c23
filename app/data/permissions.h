#pragma once

#include "app/utils/enums.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The role whose name equals the trimmed text, ignoring case; none for none or no match.
std::optional<TpeRole> tpeRoleFromString(const std::optional<QString>& text);

// The built-in table used when the session carries no permission list: key -> roles holding it.
const QMap<QString, QList<TpeRole>>& permissionRoles();

// May the signed-in user do `key` ("MOB.<area>.<action>")? The session's own permission list
// decides when it has one; otherwise the built-in table by the session's role. False without a
// session or without a role that reads.
bool can(const QString& key);

// Does the merchant have `module`? True without a session or when the session lists no modules.
bool hasModule(const QString& module);
