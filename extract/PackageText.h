#pragma once

#include "extract/ExtractedText.h"

#include <QByteArrayView>

// The text of an OpenDocument file (.odt, .ods, .odp) or an Office Open XML
// one (.docx, .xlsx, .pptx): both are ZIP archives of XML, and the text is
// in known parts of them. Another ZIP archive has no text.
ExtractedText packageText(QByteArrayView bytes);
