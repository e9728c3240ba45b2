#pragma once
// Writes ready screens as the program saves filters: the criteria are set on
// a filter model and the program's filter-file writer writes it.
#include "ReadyScreen.h"

#include <QString>

#include <vector>

// Writes `screen` to `path`.  Throws Exception when the table names a field
// the catalogue lacks, a value the field cannot take, or when the file
// cannot be written.
void WriteScreenFile(const TReadyScreen& screen, const QString& path);

// The README of the folder: a line for each screen (UTF-8, LF).
std::string ScreensReadme(const std::vector<TReadyScreen>& screens);
