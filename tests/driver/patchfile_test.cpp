// The XML patch file and its text helpers.

#include "driver/patch/PatchFileXml.h"
#include "driver/patch/PatchHandler.h"
#include "driver/text/XmlText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {


// The input holds every character XML could want escaped, yet only '<', '>' and '&' change; double
// quotes and apostrophes pass through, and the existing "&amp;" has its ampersand escaped again
// into "&amp;amp;", so entities already present are not recognised.
TEST(XmlText, EscapesOnlyAmpersandAndAngleBrackets)
{
    EXPECT_EQ(xmlEscape("a<b>&c \"q\" 'p' &amp;"), "a&lt;b&gt;&amp;c \"q\" 'p' &amp;amp;");
    EXPECT_EQ(xmlEscape(""), "");
}

TEST(XmlText, Utf8OfLocalTextStopsAtTheFirstZeroByte)
{
    // The explicit length of 5 puts a real zero byte inside the string; getting back "ab" shows
    // the conversion ends at that byte and drops "cd".
    EXPECT_EQ(localToUtf8(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(localToUtf8("5a6,8"), "5a6,8");
    // internalToUtf8 does the same: of the 7 bytes only "x/y.c", before the zero byte, comes back.
    EXPECT_EQ(internalToUtf8(std::string("x/y.c\0z", 7)), "x/y.c");
}

// A handler with nothing added still gets the whole prolog with its DTD, and a PATCHFILE element
// with empty sname and sdate, followed by one blank line.
TEST(PatchFile, EmptyHandler)
{
    PatchHandler handler;
    std::ostringstream out;
    writePatchFileXml(handler, out);
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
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
                         "\n"
                         "<PATCHFILE sname=\"\" sdate=\"\">\n"
                         "</PATCHFILE>\n"
                         "\n");
}

TEST(PatchFile, FilesDatesAndLines)
{
    PatchHandler handler;
    // One file gets two patches and then a date, and a second file gets neither.
    handler.addPatch("/p/a<b.c", "5a6,8");
    handler.addPatch("/p/a<b.c", "10,12d9");
    handler.setDate("/p/a<b.c", "x<y & z");
    handler.addFile("/p/q\"x.c");
    std::ostringstream out;
    writePatchFileXml(handler, out);
    const std::string text = out.str();
    // The prolog was already checked by EmptyHandler, so only the text from the root element on is
    // compared.
    const std::string body = text.substr(text.find("<PATCHFILE "));
    // The DATE element comes before the PATCH elements even though the date was set last, and the
    // patches keep the order they were added in; the second file name keeps its double quote as it
    // is, since escaping touches only the three characters.
    EXPECT_EQ(body, "<PATCHFILE sname=\"\" sdate=\"\">\n"
                    "   <FILE name=\"/p/a&lt;b.c\">\n"
                    "      <DATE>x&lt;y &amp; z</DATE>\n"
                    "      <PATCH>5a6,8</PATCH>\n"
                    "      <PATCH>10,12d9</PATCH>\n"
                    "   </FILE>\n"
                    "   <FILE name=\"/p/q\"x.c\">\n"
                    "   </FILE>\n"
                    "</PATCHFILE>\n"
                    "\n");
}

} // namespace
