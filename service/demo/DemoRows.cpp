#include "service/demo/DemoRows.h"

#include "service/ServiceColumns.h"
#include "support/Require.h"

const std::vector<std::string>& DemoSnapshotColumns() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> fields{"CLOSINGPRICE",
                                        "PERCENTCHANGEFROMPREVIOUSDAY",
                                        "LASTMONTHCHANGEPERCENT",
                                        "THREEMONTHCHANGEPERCENT",
                                        "YEARCHANGEPERCENT",
                                        "PRICE52WEEKHIGH",
                                        "PRICE52WEEKLOW",
                                        "MOVINGAVERAGE50DAY",
                                        "MOVINGAVERAGE200DAY",
                                        "PETRAILING12MONTHS",
                                        "PE1YEARFORWARD",
                                        "PEINDUSTRY",
                                        "PE5YEARHIGH",
                                        "PE5YEARLOW",
                                        "DIVIDENDYIELDASOFTRADEDATE",
                                        "DIVIDENDGROWTH5YEARPERCENT",
                                        "EXDIVIDENDDATE",
                                        "DIVIDENDDATE",
                                        "SALESLASTANNUAL",
                                        "INCOMELASTANNUAL",
                                        "INCOMEGROWTHLASTYEAR",
                                        "INCOMEGROWTH5YEARPERCENT",
                                        "SALESGROWTH5YEARPERCENT",
                                        "NETPROFITMARGIN",
                                        "MARKETCAP",
                                        "NUMBEROFSHARES",
                                        "DEBTEQUITYRATIO",
                                        "PRICETOBOOK",
                                        "PRICETOBOOKINDUSTRY",
                                        "PRICETOSALES",
                                        "PRICETOSALESINDUSTRY",
                                        "PRICETOCASHFLOW",
                                        "PRICETOCASHFLOWINDUSTRY",
                                        "SHORTPERCENTAGE",
                                        "CASHTOMARKETCAP",
                                        "SIMPLECASHTOMARKETCAP",
                                        "PEGRATIO",
                                        "BETA",
                                        "INSIDERHOLDINGS",
                                        "INSTITUTIONALHOLDINGS",
                                        "INSIDERTRANSACTIONS6MONTHS",
                                        "AVERAGEDAILYVOLUME",
                                        "ANALYSTRECOMMENDATION"};
        std::vector<std::string> table;
        for (const auto& column : ServiceColumns())
            if (column.SqlExpr.rfind("q.", 0) == 0)
                table.push_back(column.Name);
        // The generator fills the fields by position.
        Require(fields.size() == sfFieldCount && fields == table,
                "The demo fields do not match the snapshot columns");
        return fields;
    }();
    return names;
}
