#pragma once

#include "store/TableSchema.h"

// The catalogue table `documentos`.
namespace DocumentosSchema {

// Where each field stands in schema().fields.
enum FieldPosition : int { codigo, ficherodescripcion, ficherorutafisica, ficherocontenido, fechaalta, observacion, fieldCount };

const TableSchema& schema();

}
