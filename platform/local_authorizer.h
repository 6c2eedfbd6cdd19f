#pragma once
// Runs one SQL statement from outside (a server's change notification) on the
// local database only when it changes the one table it is meant for.
//
// The statement is compiled under an SQLite authorizer in a sandbox: an
// in-memory database holding nothing but that table's definition. The
// authorizer allows an UPDATE or DELETE of the table, reading its columns and
// plain functions, and nothing else (no other table, no INSERT, no schema
// change, no ATTACH, PRAGMA or transaction), and the text must be exactly one
// statement without parameters. Only a statement that passes runs, once, on
// the real database, as the very text that was checked (no shipped-name
// rewrite, so it can reach no file), where the layer's own statement rules
// apply as well.
// Main thread only.

#include <QByteArray>

#include <string>

namespace platform {

class LocalDatabase;

// Checks `sql` against the policy for `table` (a cache table of `db`). True
// when it may run; otherwise false and `error` says why.
bool CheckAuthorizedStatement(LocalDatabase &db, const QByteArray &table, const QByteArray &sql,
                              std::string *error);

// Checks and then runs the statement on `db`. True when it ran; false, with
// nothing changed, when it was refused or failed (`error` says why). The rows
// it changed are in `changes` when given. Never throws.
bool ExecAuthorizedStatement(LocalDatabase &db, const QByteArray &table, const QByteArray &sql,
                             std::string *error, int *changes = nullptr);

} // namespace platform
