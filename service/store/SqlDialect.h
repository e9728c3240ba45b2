#pragma once
// What the SQL of the storage engines may differ in: placeholders and column
// types.  Every statement is written once, with these filled in.
#include <cstddef>
#include <string>

struct TSqlDialect {
    const char* Name;
    bool NumberedPlaceholders; // $1, $2, ... rather than ?
    const char* IntegerType;   // also the row id of the stocks table
    const char* RealType;      // 64-bit floating point
    const char* TextType;      // compared and sorted byte by byte
    const char* KeyOnlyTable;  // after a table whose rows live in its primary key

    // The placeholder of the index-th bound value (from 1).
    std::string Placeholder(std::size_t index) const;
};

const TSqlDialect& SqliteDialect();
const TSqlDialect& PostgresDialect();
