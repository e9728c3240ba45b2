#include "ReadAll.h"

#include <QFile>

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + QFile::encodeName(path) + ": " + file.errorString().toUtf8() + ">";
    return file.readAll();
}
