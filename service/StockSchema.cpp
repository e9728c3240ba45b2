#include "service/StockSchema.h"

#include "service/ServiceColumns.h"
#include "support/DayNumbers.h"

#include <QDate>

std::string StockSchemaSql(const TSqlDialect& dialect) {
    const std::string integer = dialect.IntegerType, real = dialect.RealType,
                      text = dialect.TextType;
    std::string sql = "CREATE TABLE stocks (ID " + integer + " PRIMARY KEY";
    for (const char* name : {"COUNTRY", "SYMBOL", "EXCHANGE", "COMPANYNAME", "INDUSTRY"})
        sql += std::string(", ") + name + " " + text + " NOT NULL";
    sql += ", UNIQUE (COUNTRY, SYMBOL));\n"
           "CREATE TABLE snapshots (SNAPDAY " +
           integer + " NOT NULL, STOCKID " + integer + " NOT NULL";
    for (const auto& column : ServiceColumns()) {
        if (column.SqlExpr.rfind("q.", 0) != 0)
            continue;
        sql += ", " + column.Name + " " + (column.Kind == TColumnKind::ckNumber ? real : text);
    }
    sql += ", PRIMARY KEY (SNAPDAY, STOCKID))" + std::string(dialect.KeyOnlyTable) + ";\n";
    return sql;
}

long long DayNumberOfIso(const std::string& isoDate) {
    QDate date = QDate::fromString(QString::fromStdString(isoDate), Qt::ISODate);
    if (!date.isValid() || isoDate.size() != 10)
        return -1;
    return QDate(1600, 1, 1).daysTo(date);
}

std::string IsoOfDayNumber(long long dayNumber) {
    if (dayNumber < 0 || dayNumber > qb::kLastDayNumber)
        return {};
    return QDate(1600, 1, 1).addDays(dayNumber).toString(Qt::ISODate).toStdString();
}
