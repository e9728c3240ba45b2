#pragma once
// The environment of a program a test starts, with the program's system
// error texts in English (tests compare them) and every other part of the
// locale as the suite runs.  LC_ALL would override LC_MESSAGES, so its value
// moves to the single categories.
#include <QProcessEnvironment>

inline QProcessEnvironment WithEnglishMessages(QProcessEnvironment environment) {
    const QString all = environment.value(QStringLiteral("LC_ALL"));
    if (!all.isEmpty()) {
        environment.remove(QStringLiteral("LC_ALL"));
        for (const char* category :
             {"LANG", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY"})
            environment.insert(QString::fromLatin1(category), all);
    }
    environment.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    return environment;
}
