#pragma once
// The record bodies of the tagged diagnostics-file format as the writer
// writes them: diagnostics with their parameters, and suppression records.

#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_ParamType.h"
#include "diagnostics/M_SuppressionRecord.h"
#include "diagnostics/R_Writer.h"

// Writes each parameter kind: a text as tag 1 and the text, a text list as
// tag 2, a count and the texts, a message list as tag 4, a count and the
// bodies (hide flag clear), an entity as tag 1 and one text form of its
// display name. A kind it does not know is written as tag 0, which readers
// count and skip, so that the parameter count stays true.
class R_writeParamTypeVisitor : public M_ParamTypeNav {
public:
    explicit R_writeParamTypeVisitor(R_Writer& writer) : m_writer(writer) {}
    void visitMsgList(const M_ParamMsgListType& param) override;
    void visitList(const M_ParamListType& param) override;
    void visitEntity(const M_ParamEntityType& param) override;
    void visitString(const M_ParamStringType& param) override;
    void visitDefault(const M_ParamType& param) override;

private:
    R_Writer& m_writer;
};

// Location, message number, flags (1 = hide, 2 = hidden by user), fourth
// flag, parameter count and parameters. Raises R_WritingException.
void writeDiagnosticBody(R_Writer& writer, const U_RefPtr<M_Diagnostic>& diagnostic, bool hide);
// The body followed by a check value: rand() % 9999 XOR the message number.
void writeCheckedDiagnosticBody(R_Writer& writer, const U_RefPtr<M_Diagnostic>& diagnostic, bool hide);
// Kind (low byte), location, tag, message pairs, the constant 4, covered
// location, has-end flag and the covered end location when there is one.
void writeSuppressionRecordBody(R_Writer& writer, const U_RefPtr<M_SuppressionRecord>& record);
// The same body for a record of one message pair (message, message) that
// covers its own location, with no covered end, written from these parts
// without a record being made.
void writeSuppressionRecordBody(R_Writer& writer, std::uint32_t kind, const U_LocationHandle& location,
                                const std::string& tag, const std::string& message);
// One parameter through R_writeParamTypeVisitor.
void writeParameter(const M_ParamType& parameter, R_Writer& writer);

// The header of a new file (0x9300, 0) and a block start (1, 0).
void writeErrorFileHeader(R_Writer& writer);
void writeBlockStart(R_Writer& writer);

// The option values the writer reads: of the process-wide command line, or
// the defaults while none is current.
bool outputOptionShowAlias();
bool outputOptionNogen();
bool outputOptionHideMacroWarnings();
