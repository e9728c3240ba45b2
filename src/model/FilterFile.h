#pragma once
// Filter files (".qbk"): INI text, 8-bit, CR LF.  Section "General" holds
// Version=1 and SelectedNode (the selected field's column name, empty for
// none); then one section per catalogue field in tree order with
// ParentExpanded (its category open), FilterUsage, FilterType (TPanelKind)
// and the values of its kind: Minimum and Maximum (numbers or date-times),
// Percentage, or Item1, Item2, ... (the selected items of a choice, every
// item of a manual list).  Numbers and date-times follow TFilterValueFormat.
#include "model/FilterValueFormat.h"
#include "support/IniFileIo.h"

#include <QString>

#include <string>
#include <string_view>

class TFilterModel;

constexpr int FilterFileVersion = 1;

std::string WriteFilterText(const TFilterModel& filter, const TFilterValueFormat& format);

// Reads a file into a new filter, as one batch of changes.  Reading is
// tolerant (TIniFile); a failure raises Exception with its message ("Invalid
// filter type in section BETA, 7") after what was applied before it stays
// applied, Modified set if anything was, and the remembered SelectedNode
// selected.  A completed read leaves Modified cleared.
void ReadFilterText(TFilterModel& filter, std::string_view text, const TFilterValueFormat& format);

// The same on a file, every failure naming it: "Cannot open file \"<path>\".
// <reason>", "Cannot read file ..." and LoadFailureText() around the reader's
// message.  A pipe or a device is refused unless `source` allows it.
void ReadFilterFile(TFilterModel& filter, const QString& path, const TFilterValueFormat& format,
                    qb::TIniSource source = qb::TIniSource::RegularFile);
// Written beside `path` and renamed over it, so a failure keeps the previous
// file.  Throws Exception "Cannot write file \"<path>\". <reason>".
void WriteFilterFile(const TFilterModel& filter, const QString& path,
                     const TFilterValueFormat& format);

// "Cannot load file \"<path>\". " followed by `problem` unchanged.
std::string LoadFailureText(const QString& path, const std::string& problem);
