#include "model/FilterFile.h"

#include "model/FilterModel.h"
#include "support/Exception.h"
#include "support/IniFile.h"
#include "support/TranslateText.h"
#include "support/Win1252.h"

namespace {

constexpr const char* GeneralSection = "General";

template <class... F> struct TOverloaded : F... { using F::operator()...; };
// clang before 17 deduces no aggregate template arguments by itself.
template <class... F> TOverloaded(F...) -> TOverloaded<F...>;

std::string ItemKey(int number) {
    return "Item" + std::to_string(number);
}

void Check(bool condition, const std::string& message) {
    if (!condition)
        throw Exception(message);
}

std::string MessageText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->Message();
    return error.what();
}

void WriteItems(qb::TIniFile& ini, const std::string& section,
                const std::vector<std::string>& items) {
    int number = 0;
    for (const std::string& item : items)
        ini.WriteString(section, ItemKey(++number), item);
}

// One field's section while it is read: the values of its kind go into the
// filter, `Applied` records that a value was set.
class TSectionReader {
public:
    TSectionReader(const qb::TIniFile& ini, const std::string& section,
                   const TFilterValueFormat& format, TFilterModel& filter, int field, bool& applied)
        : FIni(ini), FSection(section), FFormat(format), FFilter(filter), FField(field),
          FApplied(applied) {}

    void operator()(const TRangeValue&) {
        Require("Minimum");
        Require("Maximum");
        FFilter.SetMinimum(FField, Number("Minimum"));
        FApplied = true;
        FFilter.SetMaximum(FField, Number("Maximum"));
    }
    void operator()(const TDateRangeValue&) {
        Require("Minimum");
        Require("Maximum");
        FFilter.SetMinimumDate(FField, DateTime("Minimum"));
        FApplied = true;
        FFilter.SetMaximumDate(FField, DateTime("Maximum"));
    }
    void operator()(const TRelativeValue&) {
        Require("Percentage");
        FFilter.SetPercentage(FField, Number("Percentage"));
        FApplied = true;
    }
    void operator()(const TChoiceValue&) {
        Items([this](const std::string& item) {
            FApplied = FFilter.SelectItem(FField, item) || FApplied;
        });
    }
    void operator()(const TManualListValue&) {
        Items([this](const std::string& item) {
            FFilter.AppendItem(FField, item);
            FApplied = true;
        });
    }

private:
    void Require(const char* key) const {
        Check(FIni.ValueExists(FSection, key),
              std::string("Value ") + key + " not found in section " + FSection);
    }
    // Unreadable: 0, then brought into the bounds.
    double Number(const char* key) const {
        return FFormat.ParseNumber(FIni.ReadString(FSection, key)).value_or(0);
    }
    // Unreadable: day zero, which the bounds refuse.
    QDateTime DateTime(const char* key) const {
        return FFormat.ParseDateTime(FIni.ReadString(FSection, key))
            .value_or(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }
    // Item1, Item2, ... up to the first missing or empty one.
    template <class F> void Items(F each) const {
        for (int n = 1;; ++n) {
            const std::string item = FIni.ReadString(FSection, ItemKey(n));
            if (item.empty())
                break;
            each(item);
        }
    }

    const qb::TIniFile& FIni;
    const std::string& FSection;
    const TFilterValueFormat& FFormat;
    TFilterModel& FFilter;
    int FField;
    bool& FApplied;
};

// Whether a section's FilterType fits the field: its own kind, or a choice
// for a manual list, which is also a list of choices.
bool KindFits(TPanelKind fileKind, TPanelKind fieldKind) {
    return fileKind == fieldKind || (fileKind == pkChoice && fieldKind == pkManualList);
}

} // namespace

std::string WriteFilterText(const TFilterModel& filter, const TFilterValueFormat& format) {
    qb::TIniFile ini;
    ini.WriteInteger(GeneralSection, "Version", FilterFileVersion);
    const int selected = filter.SelectedField();
    ini.WriteString(GeneralSection, "SelectedNode",
                    selected < 0 ? "" : filter.Field(selected).ColumnName);

    for (int field = 0; field < filter.FieldCount(); ++field) {
        const TFieldDef& def = filter.Field(field);
        const std::string& section = def.ColumnName;
        ini.WriteInteger(section, "ParentExpanded", filter.CategoryExpanded(def.Category) ? 1 : 0);
        ini.WriteInteger(section, "FilterUsage", filter.Usage(field));
        const TCriterionValue& value = filter.Value(field);
        ini.WriteInteger(section, "FilterType", KindOf(value));
        std::visit(
            TOverloaded{
                [&](const TRangeValue& range) {
                    ini.WriteString(section, "Minimum", format.FormatNumber(range.Minimum));
                    ini.WriteString(section, "Maximum", format.FormatNumber(range.Maximum));
                },
                [&](const TDateRangeValue& dates) {
                    ini.WriteString(section, "Minimum", format.FormatDateTime(dates.Minimum));
                    ini.WriteString(section, "Maximum", format.FormatDateTime(dates.Maximum));
                },
                [&](const TRelativeValue& relative) {
                    ini.WriteString(section, "Percentage",
                                    format.FormatNumber(relative.Percentage));
                },
                [&](const TChoiceValue& choice) {
                    WriteItems(ini, section, choice.SelectedItems());
                },
                [&](const TManualListValue& list) { WriteItems(ini, section, list.Items); },
            },
            value);
    }
    return ini.ToText();
}

void ReadFilterText(TFilterModel& filter, std::string_view text, const TFilterValueFormat& format) {
    const TFilterModel::TBatch batch(filter);
    int remembered = -1;
    bool applied = false;
    try {
        const qb::TIniFile ini(text);
        const int version = ini.ReadInteger(GeneralSection, "Version", 0);
        Check(version == FilterFileVersion, "Unsupported file version, " + std::to_string(version));
        const std::string selectedNode = ini.ReadString(GeneralSection, "SelectedNode");

        for (int field = 0; field < filter.FieldCount(); ++field) {
            const TFieldDef& def = filter.Field(field);
            const std::string& section = def.ColumnName;
            if (ini.SectionLineCount(section) > 0) {
                const int type = ini.ReadInteger(section, "FilterType", -1);
                Check(type >= pkRange && type <= pkDateRange,
                      "Invalid filter type in section " + section + ", " + std::to_string(type));
                const TCriterionValue& value = filter.Value(field);
                Check(KindFits(static_cast<TPanelKind>(type), KindOf(value)),
                      "Invalid class typecast");
                // A choice section of a manual list selects among its items,
                // and a manual list keeps no selection.
                if (KindOf(value) == static_cast<TPanelKind>(type))
                    std::visit(TSectionReader(ini, section, format, filter, field, applied), value);

                const int usage = ini.ReadInteger(section, "FilterUsage", 0);
                Check(usage >= fuNotUsed && usage <= fuUseFilter,
                      "Invalid filter usage in section " + section + ", " + std::to_string(usage));
                filter.SetSelectedField(field);
                filter.SetUsage(field, static_cast<TFilterUsage>(usage));
                applied = true;
                filter.SetCategoryExpanded(def.Category,
                                           ini.ReadBool(section, "ParentExpanded", false));
            }
            // The selected node is matched exactly, letter case included.
            if (section == selectedNode)
                remembered = field;
        }
        filter.SetModified(false);
    } catch (...) {
        if (applied)
            filter.SetModified(true);
        if (remembered >= 0)
            filter.SetSelectedField(remembered);
        throw;
    }
    if (remembered >= 0)
        filter.SetSelectedField(remembered);
}

void ReadFilterFile(TFilterModel& filter, const QString& path, const TFilterValueFormat& format,
                    qb::TIniSource source) {
    // Open and read failures name the file themselves.
    const std::string bytes = qb::ReadIniFileBytes(path, source);
    try {
        ReadFilterText(filter, bytes, format);
    } catch (const std::exception& e) {
        // The reader's own text stays as it is, after the file's name.
        throw Exception(LoadFailureText(path, MessageText(e)));
    }
}

void WriteFilterFile(const TFilterModel& filter, const QString& path,
                     const TFilterValueFormat& format) {
    qb::WriteIniFileBytes(path, WriteFilterText(filter, format));
}

std::string LoadFailureText(const QString& path, const std::string& problem) {
    return qb::ToAnsi(TranslateText(QStringLiteral("Cannot load file \"%1\". %2"))
                          .arg(path, qb::FromAnsi(problem)));
}
