#pragma once

#include <QString>

namespace bench {

// A text no generated catalogue entry holds: a find or a filter for it goes
// through every row.
inline const QString absentText = QStringLiteral("presupuesto extraordinario");

}
