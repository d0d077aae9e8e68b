#pragma once
// Where the device history lives: an SQLite file (the default, one per
// user) or a PostgreSQL database that several technicians share.

#include <QString>
#include <string_view>

#include "platform/result.h"

namespace zolin6::history {

struct StoreLocation {
  QString driver;    // Qt SQL driver: "QSQLITE" or "QPSQL"
  QString database;  // the SQLite file, or the PostgreSQL database name
  QString host;      // server host name, or the folder of its Unix socket; empty for SQLite
  QString user;      // PostgreSQL user
  QString password;  // PostgreSQL password, usually empty (peer or trust login)
  int port = -1;     // PostgreSQL port; -1 for the default

  // For messages: the file or "postgresql://user@host/db".
  QString describe() const;
};

// "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB", where HOST may be left
// empty and given as "?host=/socket/folder" instead; anything else is the
// path of an SQLite file.
Result<StoreLocation> ParseStoreLocation(std::string_view text);

// history.sqlite in the user's data folder of the application, which is
// created when missing.
StoreLocation DefaultStoreLocation();

}  // namespace zolin6::history
