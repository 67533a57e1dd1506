// The pieces every HTML page is built from (head, page start with the optional two-frame
// split, class index and anchors, class headings, table captions and rows, page end,
// included user files) and the preformatted result page: the printed list in <PRE>
// blocks. Every line goes to an output file (results/print_layer.h) and ends in CR LF.
// The program's markup and included files go out as they are; names, clubs, codes and
// comments are escaped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tikora {

// HtmlOptions bits beside the table border (bits 0-3).
enum : uint16_t {
  kHtmlBorderMask = 0x0F,
  kHtmlFrames = 0x10,
  kHtmlBoldChosenClubs = 0x20,
};

// Extra layout codes that expand into several columns.
inline constexpr int kFieldSplits = 204;
inline constexpr int kFieldLaps = 205;
inline constexpr int kFieldSeriesRaces = 206;

// The file's lines as they are, each ended in CR LF with its trailing controls cut, of
// any length; a UTF-8 file goes out as it is (its byte-order mark dropped), any other
// is taken as Windows text and converted. The number of lines (0 when it cannot be
// opened).
int CopyTextFileToOutput(int output, std::string_view path);
// Bytes that are UTF-8 already, to an output file without conversion.
bool WriteOutputUtf8(int handle, std::string_view utf8);
void WriteHtmlHead(int output, std::string_view headInclude, std::string_view section);
// Head, frame set (frame mode), "<BODY>" and the heading block. Returns the output to go
// on with: in frame mode the "_o" top frame, -1 when it could not be made.
int WriteHtmlPageStart(int kind, int output, std::string_view headInclude, std::string_view section);
void WriteHtmlFooter(int output, std::string_view section);
// Classes ended by a negative entry; only classes with competitors get a link.
void WriteHtmlClassIndex(int output, int kind, const int16_t* classes);
void WriteHtmlClassIndexWrapped(int output, int kind, const int16_t* classes);
// The class code cut at its first control or blank, escaped.
std::string HtmlClassCode(int cls);
// The class heading text (code, name, distance and technique), escaped.
std::string HtmlClassHeadingText(int cls);
void WriteHtmlClassAnchor(int output, int cls);
void WriteHtmlClassHeading(int output, int cls);
void WriteHtmlClassRow(int output, int cls, const uint8_t* codes, int columns);
// Caption rows: one cell per field, an empty caption included. Return the cells.
int WriteHtmlHeaderRow(int output, const uint8_t* codes, int count, const uint32_t* widths);
int WriteHtmlClassHeaderRow(int output, int cls, const uint8_t* codes, int count, const uint32_t* widths);
// The formatter of the web columns 200-203 for every row writer (web pages, the own
// printed row, the layout dialogs' preview).
void InstallWebColumns();
// Row class by the row number's parity; bold cells when highlight is 0 or more. One cell
// per field. Returns the cells written.
int WriteHtmlTableRow(int output, int competitor, int rowNumber, const uint8_t* codes, int count,
                      int highlight);
int WriteHtmlSeriesRaceCells(int output, int competitor, int cls, int highlight);
// True when the layout holds split or lap columns (one table per class).
bool LayoutNeedsClassTables(const uint8_t* codes, int count);
// The number of cells a data row of the layout has in the class.
int HtmlRowCells(int cls, const uint8_t* codes, int count);

// The class in the order of the page's list kind: start lists by start, results by
// placing (by points where the class is placed so). Returns the count.
int CollectHtmlPageOrder(int cls, int kind, std::span<uint16_t> order);

// The preformatted result page of the classes (ended by an entry below 1). Returns the
// competitors listed. In frame mode the output changes to the "_t" page (-1 when it
// could not be made); the caller closes what it holds.
int WriteHtmlResultPage(int* output, const int16_t* classes, int kind, int detailMode);

// The link back to the class index, "<A HREF=\"#Sarjat\">...</A>".
std::string HtmlIndexLink();
// The current output's file name split into folder (with its separator), base name and
// extension; false when there is none.
bool SplitOutputName(std::string* folder, std::string* base, std::string* extension);
// Frame mode: the page start left the "_o" page open; it is ended and its "_t" sibling,
// which takes the classes, opened in its place with `section`'s head. The output to go on
// with (unchanged without frames), or -1 when a page could not be ended or made (a "_t"
// file that cannot be created is told).
int ContinueInClassFrame(int output, std::string_view section);

}  // namespace tikora
