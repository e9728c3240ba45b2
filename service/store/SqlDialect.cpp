#include "service/store/SqlDialect.h"

std::string TSqlDialect::Placeholder(std::size_t index) const {
    return NumberedPlaceholders ? "$" + std::to_string(index) : "?";
}

const TSqlDialect& SqliteDialect() {
    // INTEGER PRIMARY KEY makes the id the row id; text compares as bytes.
    static const TSqlDialect dialect{"SQLite", false, "INTEGER", "REAL", "TEXT", " WITHOUT ROWID"};
    return dialect;
}

const TSqlDialect& PostgresDialect() {
    // REAL would be single precision here.  The "C" collation sorts and
    // compares as SQLite does, whatever the database's locale.
    static const TSqlDialect dialect{"PostgreSQL",         true, "BIGINT", "DOUBLE PRECISION",
                                     "TEXT COLLATE \"C\"", ""};
    return dialect;
}
