/*
 * Serialises diagnostics and suppression records into the error-file format through an R_Writer. A
 * diagnostic body writes its location, message number, flags and parameter count, then hands each
 * parameter to R_writeParamTypeVisitor. The visitor writes a tag byte and that kind's payload; for
 * a message-list parameter it calls writeDiagnosticBody again for each nested diagnostic. Both
 * suppression body overloads write a shared head and tail around their message pairs. Option
 * values come from the current command line's options, or from a default set while none is
 * current.
 */
#include "diagnostics/M_OutputRecords.h"

#include "config/commandline/CurrentCommandLine.h"
#include "config/options/C_Options.h"
#include "diagnostics/ErrorFileFormat.h"
#include "diagnostics/R_WriterReferences.h"

#include <cstdlib>

namespace {

// Falls back to one function-local default set of options, built on first need, so callers always
// get a reference even before a command line exists.
const C_Options& writerOptions()
{
    if (const C_Options* options = currentOptions()) return *options;
    static const C_Options defaults(nullptr);
    return defaults;
}

// showalias for diagnostic bodies: read once per process.
bool showAliasOnce()
{
    // Computed on the first call only, so later changes to showalias do not reach the locations of
    // diagnostic bodies. Entity parameters and suppression locations read the option again on
    // every call.
    static const bool value = outputOptionShowAlias();
    return value;
}

} // namespace

bool outputOptionShowAlias()
{
    return writerOptions().showalias().value();
}

bool outputOptionNogen()
{
    return writerOptions().nogen().value();
}

bool outputOptionHideMacroWarnings()
{
    return writerOptions().hidemacrowarnings().value();
}

void R_writeParamTypeVisitor::visitMsgList(const M_ParamMsgListType& param)
{
    // Each nested diagnostic is written with the hide flag clear, whatever flag the enclosing
    // diagnostic was written with.
    m_writer.writeByte(parameterTagMessageList);
    m_writer.writeInt(static_cast<std::uint32_t>(param.diagnostics().size()));
    for (const U_RefPtr<M_Diagnostic>& nested : param.diagnostics()) writeDiagnosticBody(m_writer, nested, false);
}

void R_writeParamTypeVisitor::visitList(const M_ParamListType& param)
{
    m_writer.writeByte(parameterTagTextList);
    m_writer.writeInt(static_cast<std::uint32_t>(param.items().size()));
    for (const std::string& item : param.items()) m_writer.writeString(item);
}

void R_writeParamTypeVisitor::visitEntity(const M_ParamEntityType& param)
{
    m_writer.writeByte(parameterTagText);
    // Any nonzero kind byte selects the kind forms of the display name; zero selects the plain
    // forms.
    bool kind = param.kind() != 0;
    bool alias = outputOptionShowAlias();
    std::string form;
    // An entity without a display name is written as an empty text.
    if (param.displayName().isSet()) {
        const U_EntityDisplayName& name = *param.displayName();
        if (alias)
            form = kind ? name.aliasKindName() : name.aliasName();
        else
            form = kind ? name.kindName() : name.name();
    }
    m_writer.writeCString(form.c_str());
}

void R_writeParamTypeVisitor::visitString(const M_ParamStringType& param)
{
    m_writer.writeByte(parameterTagText);
    m_writer.writeString(param.text());
}

void R_writeParamTypeVisitor::visitDefault(const M_ParamType&)
{
    m_writer.writeByte(0);
}

void writeParameter(const M_ParamType& parameter, R_Writer& writer)
{
    R_writeParamTypeVisitor visitor(writer);
    parameter.accept(visitor);
}

void writeDiagnosticBody(R_Writer& writer, const U_RefPtr<M_Diagnostic>& diagnostic, bool hide)
{
    writeLocation(writer, diagnostic->location, showAliasOnce());
    writer.writeInt(static_cast<std::uint32_t>(diagnostic->message));
    // Bit 0 carries the caller's hide argument and bit 1 the diagnostic's own hidden-by-user
    // state; both set gives 3.
    std::uint32_t flags = (hide ? 1u : 0u) | (diagnostic->hiddenByUser ? 2u : 0u);
    writer.writeInt(flags);
    writer.writeInt(diagnostic->fourthFlag ? 1u : 0u);
    writer.writeInt(static_cast<std::uint32_t>(diagnostic->paramCount()));
    // param(i) is dereferenced, so every index below paramCount must hold a parameter.
    for (int i = 0; i < diagnostic->paramCount(); ++i) writeParameter(*diagnostic->param(i), writer);
}

void writeCheckedDiagnosticBody(R_Writer& writer, const U_RefPtr<M_Diagnostic>& diagnostic, bool hide)
{
    writeDiagnosticBody(writer, diagnostic, hide);
    // The check lies in 0 to 9998, and XOR with the message number recovers it: a check of 5 for
    // message 12 writes 9.
    std::uint32_t check = static_cast<std::uint32_t>(std::rand() % 9999);
    writer.writeInt(check ^ static_cast<std::uint32_t>(diagnostic->message));
}

namespace {

// A suppression record's body up to its message pairs, and from the
// constant 4 on.
void writeSuppressionRecordHead(R_Writer& writer, std::uint32_t kind, const U_LocationHandle& location,
                                const std::string& tag, std::size_t messages)
{
    // Only the low byte of the kind reaches the file: kind 0x102 is written as 2.
    writer.writeByte(static_cast<std::uint8_t>(kind & 0xFF));
    writeLocation(writer, location, outputOptionShowAlias());
    writer.writeString(tag);
    writer.writeInt(static_cast<std::uint32_t>(messages));
}

void writeSuppressionRecordTail(R_Writer& writer, const U_LocationHandle& covered, const U_LocationHandle& coveredEnd)
{
    writer.writeByte(4);
    writeLocation(writer, covered, outputOptionShowAlias());
    bool hasEnd = coveredEnd.isSet();
    // The has-end flag tells a reader whether one more location follows.
    writeBool(writer, hasEnd);
    if (hasEnd) writeLocation(writer, coveredEnd, outputOptionShowAlias());
}

}  // namespace

void writeSuppressionRecordBody(R_Writer& writer, const U_RefPtr<M_SuppressionRecord>& record)
{
    writeSuppressionRecordHead(writer, record->kind(), record->location(), record->tag(), record->messages().size());
    for (const auto& pair : record->messages()) {
        writer.writeString(pair.first);
        writer.writeString(pair.second);
    }
    writeSuppressionRecordTail(writer, record->coveredLocation(), record->coveredEndLocation());
}

void writeSuppressionRecordBody(R_Writer& writer, std::uint32_t kind, const U_LocationHandle& location,
                                const std::string& tag, const std::string& message)
{
    // A count of 1 and the message written twice form the single pair. The tail takes the record's
    // own location as covered, and the empty handle makes has-end false.
    writeSuppressionRecordHead(writer, kind, location, tag, 1);
    writer.writeString(message);
    writer.writeString(message);
    writeSuppressionRecordTail(writer, location, U_LocationHandle());
}

void writeErrorFileHeader(R_Writer& writer)
{
    // The version comes first, then a zero word; the block start below has the same shape, a tag
    // then zero.
    writer.writeInt(currentErrorFileVersion);
    writer.writeInt(0);
}

void writeBlockStart(R_Writer& writer)
{
    writer.writeByte(recordTagBlockStart);
    writer.writeInt(0);
}
