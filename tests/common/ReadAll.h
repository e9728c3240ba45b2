#pragma once
// A whole file's bytes, for comparing what a test's code under test wrote.
// A file that cannot be read gives a text saying so, never bytes it could
// hold, so that a comparison with the expected content fails visibly.
#include <QByteArray>
#include <QString>

QByteArray ReadAll(const QString& path);
