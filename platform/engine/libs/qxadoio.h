#pragma once
// The exports of the engine library qxadoio: the repository status word of an encyclopedia
// (by its control block) and the steps of the repository conversions. Statements of the
// database servers' own administration are recognised by their exact text and recorded in
// the encyclopedia's log; no other SQL text is run.
#include <stdint.h>

extern "C" {

// 0 and the status word (bit 1: reached through the enterprise manager; bit 4: LibNet format).
int32_t ADO_GetEncyStatus(int32_t controlBlock, int32_t* status);
// Conversion states (1 started, 0 reset, 2 done); non-zero on success.
int32_t QXADOIO_SetEncyLibnetStatus(int32_t controlBlock, int32_t value);
int32_t QXADOIO_SetOraEntityXMLStatus(int32_t controlBlock, int32_t value);
// Schema steps of the conversions; 0 on success.
int32_t ADO_SetLibNetEncySchema(int32_t controlBlock);
int32_t ADO_SetOraEntityXmlEncySchema(int32_t controlBlock);
int32_t QXADOIO_ExecuteSQL(int32_t controlBlock, const char* sql);
int32_t QXADOIO_Oracle_InsertPropertiesXML(int32_t controlBlock);
}
