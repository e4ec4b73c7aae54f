/*
 * Writes the handler's contents as an XML document with an inline DTD: a PATCHFILE root carrying
 * sname and sdate, then one FILE per entry in the map's name order, each with an optional DATE and
 * one PATCH element per stored line in insertion order.
 */
#include "driver/patch/PatchFileXml.h"

#include "driver/patch/PatchHandler.h"
#include "driver/text/XmlText.h"

namespace {

std::string value(const std::string& text)
{
    // Text is converted to UTF-8 before escaping so the bytes match the encoding the header
    // declares.
    return xmlEscape(localToUtf8(text));
}

} // namespace

void writePatchFileXml(const PatchHandler& handler, std::ostream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "\n"
           "<!DOCTYPE PATCHFILE [\n"
           "<!ELEMENT PATCHFILE (FILE*)>\n"
           "<!ELEMENT FILE  (DATE*, PATCH*)>\n"
           "<!ELEMENT DATE  (#PCDATA)>\n"
           "<!ELEMENT PATCH (#PCDATA)>\n"
           "<!ATTLIST PATCHFILE sname CDATA #REQUIRED>\n"
           "<!ATTLIST PATCHFILE sdate CDATA #REQUIRED>\n"
           "<!ATTLIST FILE name CDATA #REQUIRED>\n"
           "]>\n"
           "\n";
    out << "<PATCHFILE sname=\"" << value(handler.sname()) << "\" sdate=\"" << value(handler.sdate()) << "\">\n";
    for (const auto& [name, entry] : handler.files()) {
        out << "   <FILE name=\"" << value(name) << "\">\n";
        // An empty date writes no DATE element, which the DTD's DATE* allows.
        if (!entry.date.empty())
            out << "      <DATE>" << value(entry.date) << "</DATE>\n";
        for (const std::string& line : entry.lines)
            out << "      <PATCH>" << value(line) << "</PATCH>\n";
        out << "   </FILE>\n";
    }
    out << "</PATCHFILE>\n"
           "\n";
}
