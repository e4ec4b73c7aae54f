// The XML suppression file written from the collector's file map.

#include "driver/suppress/SupHandler.h"
#include "driver/text/XmlText.h"

void SupHandler::writeXml(std::ostream& out) const
{
    // The DOCTYPE gives SUPLOC the defaults tag BLSup and enabled 1, so the loop below writes
    // those attributes only when a location differs.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "\n"
           "<!DOCTYPE SUPPRESSION [\n"
           "<!ELEMENT SUPPRESSION (FILE*)>\n"
           "<!ELEMENT FILE (MSG+)>\n"
           "<!ELEMENT MSG (SUPLOC+)>\n"
           "<!ELEMENT SUPLOC (#PCDATA)>\n"
           "<!ATTLIST FILE name CDATA #REQUIRED>\n"
           "<!ATTLIST FILE valid CDATA \"0\">\n"
           "<!ATTLIST MSG id CDATA #REQUIRED>\n"
           "<!ATTLIST SUPLOC tag CDATA \"BLSup\">\n"
           "<!ATTLIST SUPLOC enabled CDATA \"1\">\n"
           "]>\n"
           "\n"
           "<SUPPRESSION>\n";
    // Names, ids and tags are written as they are; only the file name is
    // converted to UTF-8.
    for (const auto& [fileName, messages] : files()) {
        // The file map is ordered, so files come by name and, within each MSG, locations by line
        // and then column.
        out << "   <FILE name=\"" << localToUtf8(fileName) << "\">\n";
        for (const auto& [id, locations] : messages) {
            out << "      <MSG id=\"" << id << "\">\n";
            for (const SupLoc& location : locations) {
                out << "         <SUPLOC";
                // The tag is compared by its text, so any other tag, the empty one included, gets
                // an explicit attribute.
                if (location.tag.text() != "BLSup")
                    out << " tag=\"" << location.tag.text() << '"';
                if (!location.enabled)
                    out << " enabled=\"0\"";
                // Line and column are written as signed numbers, so a location left at -1 shows as
                // "-1 -1".
                out << '>' << location.line << ' ' << location.column << "</SUPLOC>\n";
            }
            out << "      </MSG>\n";
        }
        out << "   </FILE>\n";
    }
    out << "</SUPPRESSION>\n"
           "\n";
}
