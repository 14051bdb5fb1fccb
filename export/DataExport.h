// Writing graph data into files: the export's blocks as text tables, MAT-files or workbooks (.xlsx,
// written directly), and one graph's data for the main window's "Сохранить график".
#pragma once

#include "files/SaveGraphsModel.h"

#include <QString>
#include <optional>

class TGraph;

namespace dataexport {

// What the newer workbooks hold at most on one sheet.
inline constexpr qsizetype kMaxSheetRows = 1048576, kMaxSheetColumns = 16384;

// The format a file name's extension stands for: txt, csv, tsv (text), mat or xlsx (in any case).
std::optional<TExportFormat> FormatFor(const QString& fileName);

// How the export without a window writes numbers: the fewest digits that read back as the same
// 80-bit value (Shortest), or Digits decimals in fixed point or after the point of an exponent form.
struct TNumberFormat {
    enum class TKind : uint8_t { Shortest, Fixed, Exponent };
    TKind Kind = TKind::Shortest;
    int Digits = 0; // 0 .. kMaxDigits
    static constexpr int kMaxDigits = 30;
};
// "shortest", "fixed:N" or "exp:N"; nullopt for anything else.
std::optional<TNumberFormat> ParseNumberFormat(const QString& text);
// Infinities and NaN as INF, -INF and NAN.
QByteArray FormatNumber(Extended value, const TNumberFormat& format);

// The blocks as tables the program reads back: each block one line of column names (names[j],
// one per block row), then a line per point. A .csv file is one table with commas between fields
// and a .tsv one with tabs (blocks of different lengths side by side, the shorter ones ending in
// empty fields); any other name gets a blank-separated table per block, one blank line between
// blocks. Names that would split or read as numbers are quoted.
bool WriteTable(const QString& fileName, const QList<TExportBlock>& blocks, const QList<QStringList>& names,
                const TNumberFormat& format, bool crlf, QString& message);

// The message for the first block that does not fit a sheet (its columns are checked first); empty
// when all fit.
QString SheetLimitMessage(const QList<TExportBlock>& blocks, bool vertical);

// One sheet per block, in order; vertical gives one column per block row. Values a double cannot
// hold as a finite number are written as text (INF, -INF, NAN). The file is replaced only when the
// workbook is complete.
bool WriteWorkbook(const QString& fileName, const QList<TExportBlock>& blocks, const QStringList& sheetNames,
                   bool vertical, QString& message);

// Writes the blocks in the given format with the model's options and names.
bool WriteBlocks(const TSaveGraphsModel& model, TExportFormat format, const QString& fileName,
                 const QList<TExportBlock>& blocks, QString& message);

// One graph's (X, Y), vertical, in the format of the file's extension (a MAT-file for any other):
// text with full precision (.csv and .tsv as WriteTable writes them), a MAT variable and a sheet
// named after the graph.
bool SaveGraphData(const TGraph& graph, const QString& fileName, QString& message);

} // namespace dataexport
