#include "filter/TFilterObject.h"

#include "filter/TFilterFm.h"
#include "model/FilterFile.h"
#include "model/FilterModel.h"
#include "support/Exception.h"
#include "support/Win1252.h"

#include <QIODevice>
#include <QLayout>
#include <QWidget>

TFilterObject::TFilterObject(QWidget* mainForm, const QStringList& siteNames, QWidget* container)
    : FFilter(std::make_unique<TFilterModel>()),
      FFilterFm(std::make_unique<TFilterFm>(*FFilter, mainForm, siteNames)) {
    QWidget* panel = FFilterFm->MainPanel();
    if (container) {
        panel->hide();
        panel->setParent(container);
        if (container->layout())
            container->layout()->addWidget(panel);
    }
    FFilterFm->BuildFieldTree();
}

TFilterObject::~TFilterObject() {
    FFilterFm.reset();
}

QWidget* TFilterObject::GetPanel() const {
    return FFilterFm->MainPanel();
}

bool TFilterObject::Modified() const {
    return FFilter->Modified();
}

void TFilterObject::SetModified(bool modified) {
    FFilter->SetModified(modified);
}

std::string TFilterObject::SaveToText() const {
    return WriteFilterText(*FFilter, FFormat);
}

void TFilterObject::SaveToStream(QIODevice& stream) const {
    const std::string text = SaveToText();
    const qint64 written = stream.write(text.data(), static_cast<qint64>(text.size()));
    if (written != static_cast<qint64>(text.size()))
        throw Exception("Cannot write the filter file: " + qb::ToAnsi(stream.errorString()));
}

void TFilterObject::SaveToFile(const QString& path) const {
    WriteFilterFile(*FFilter, path, FFormat);
}

void TFilterObject::LoadFromStream(QIODevice& stream) {
    const QByteArray bytes = stream.readAll();
    LoadFromText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void TFilterObject::LoadFromText(std::string_view text) {
    ReadFilterText(*FFilter, text, FFormat);
}

void TFilterObject::LoadFromFile(const QString& path, qb::TIniSource source) {
    ReadFilterFile(*FFilter, path, FFormat, source);
}
