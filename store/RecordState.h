/*
 * States of a table: closed, browsing, changing a row, adding one.
 */
#pragma once

enum class RecordState { Inactive, Browse, Edit, Insert };
