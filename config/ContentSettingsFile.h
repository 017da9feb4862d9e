#pragma once

#include <QString>

// The settings of the text search, in the section "Contenido" of the
// settings file: "OCR" says whether the indexer reads images and PDFs
// without a text layer with OCR (slow), "sí" (or "si") or "no", "no" when
// missing. Any other value raises DossavaError.
bool readOcrSetting(const QString& settingsFile);
