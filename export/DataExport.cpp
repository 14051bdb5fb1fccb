#include "export/DataExport.h"

#include "export/WorkbookWriter.h"

#include "files/DelimitedText.h"
#include "files/MatlabFile.h"
#include "files/SafeSave.h"
#include "files/TextFile.h"
#include "model/BackgroundJob.h"
#include "model/Codecs.h"
#include "model/Graph.h"
#include "model/JobProgress.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <new>

namespace dataexport {

std::optional<TExportFormat> FormatFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv") || suffix == QLatin1String("tsv"))
        return TExportFormat::Text;
    if (suffix == QLatin1String("mat")) return TExportFormat::Mat;
    if (suffix == QLatin1String("xlsx")) return TExportFormat::Workbook;
    return std::nullopt;
}

std::optional<TNumberFormat> ParseNumberFormat(const QString& text) {
    if (text == QLatin1String("shortest")) return TNumberFormat{};
    const QString kind = text.section(u':', 0, 0);
    const QString digits = text.section(u':', 1);
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n < 0 || n > TNumberFormat::kMaxDigits || text.count(u':') != 1) return std::nullopt;
    if (kind == QLatin1String("fixed")) return TNumberFormat{TNumberFormat::TKind::Fixed, n};
    if (kind == QLatin1String("exp")) return TNumberFormat{TNumberFormat::TKind::Exponent, n};
    return std::nullopt;
}

QByteArray FormatNumber(Extended value, const TNumberFormat& format) {
    if (std::isnan(value)) return QByteArrayLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QByteArrayLiteral("INF") : QByteArrayLiteral("-INF");
    // Fixed point of the largest extended values takes some 4933 digits before the point.
    std::array<char, 5000> buffer;
    std::to_chars_result result{};
    switch (format.Kind) {
    case TNumberFormat::TKind::Shortest:
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        break;
    case TNumberFormat::TKind::Fixed:
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                               format.Digits);
        break;
    case TNumberFormat::TKind::Exponent:
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                               std::chars_format::scientific, format.Digits);
        break;
    }
    return QByteArray(buffer.data(), result.ptr - buffer.data());
}

namespace {

// A name as one field, in the encoding its reader expects (UTF-8 in delimited text, code page 1251
// in plain text): quoted where blanks or the separator would split it, a quote or a line end is in
// it, or it would read as a number or a date (a data row rather than names). Inner quotes are doubled.
QByteArray NameField(const QString& name, char separator) {
    const QByteArray bytes = separator == ' ' ? codec::ToCp1251(name) : name.toUtf8();
    bool quote = bytes.isEmpty() || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r') ||
                 bytes.front() == ' ' || bytes.back() == ' ';
    if (separator == ' ') {
        const TSeparatorSet separators = TSeparatorSet::Default();
        quote = quote || std::any_of(bytes.begin(), bytes.end(),
                                     [&](char c) { return separators.Contains(uint8_t(c)); });
    } else {
        quote = quote || bytes.contains(separator);
    }
    Extended value = 0;
    quote = quote || delimited::ParseField(bytes.begin(), bytes.end(), separator != ',', value) !=
                         delimited::TFieldKind::Text;
    if (!quote) return bytes;
    return '"' + QByteArray(bytes).replace('"', "\"\"") + '"';
}

// Writes the lines of one table: its names, then row k of every column that has one (the others
// leave their fields empty).
bool WriteLines(QIODevice& device, const QList<const TDoubleArray*>& columns, const QStringList& names,
                char separator, const TNumberFormat& format, const QByteArray& lineEnd) {
    QByteArray chunk;
    for (int c = 0; c < names.size(); ++c) {
        if (c > 0) chunk += separator;
        chunk += NameField(names[c], separator);
    }
    chunk += lineEnd;
    qsizetype rows = 0;
    for (const TDoubleArray* column : columns)
        rows = std::max(rows, column->size());
    for (qsizetype k = 0; k < rows; ++k) {
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0) chunk += separator;
            if (k < columns[c]->size()) chunk += FormatNumber((*columns[c])[k], format);
        }
        chunk += lineEnd;
        if (chunk.size() >= (qsizetype(1) << 20)) {
            if (device.write(chunk) != chunk.size()) return false;
            chunk.clear();
        }
    }
    return device.write(chunk) == chunk.size();
}

} // namespace

bool WriteTable(const QString& fileName, const QList<TExportBlock>& blocks, const QList<QStringList>& names,
                const TNumberFormat& format, bool crlf, QString& message) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const char separator = suffix == QLatin1String("csv") ? ',' : suffix == QLatin1String("tsv") ? '\t' : ' ';
    const QByteArray lineEnd = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    int32_t code = 0;
    const auto write = [&](QIODevice& device) {
        if (separator != ' ') { // one table of all blocks side by side
            QList<const TDoubleArray*> columns;
            QStringList allNames;
            for (int j = 0; j < blocks.size(); ++j)
                for (int r = 0; r < blocks[j].Rows.size(); ++r) {
                    columns.append(&blocks[j].Rows[r]);
                    allNames.append(names.value(j).value(r));
                }
            return WriteLines(device, columns, allNames, separator, format, lineEnd);
        }
        for (int j = 0; j < blocks.size(); ++j) {
            QList<const TDoubleArray*> columns;
            for (const TDoubleArray& row : blocks[j].Rows)
                columns.append(&row);
            QStringList blockNames = names.value(j);
            blockNames.resize(columns.size());
            if ((j > 0 && device.write(lineEnd) != lineEnd.size()) ||
                !WriteLines(device, columns, blockNames, separator, format, lineEnd))
                return false;
        }
        return true;
    };
    try {
        return filesave::SaveReplacing(fileName, true, false, write, code, message);
    } catch (const std::bad_alloc&) {
        message = TBackgroundJob::OutOfMemoryMessage();
        return false;
    }
}

QString SheetLimitMessage(const QList<TExportBlock>& blocks, bool vertical) {
    const QString start = QStringLiteral("Данная версия Microsoft Excel не позоляет сохранять более ");
    for (const TExportBlock& block : blocks) {
        const qsizetype length = block.Rows.isEmpty() ? 0 : block.Rows[0].size();
        const qsizetype columns = vertical ? block.Rows.size() : length;
        const qsizetype rows = vertical ? length : block.Rows.size();
        if (columns > kMaxSheetColumns)
            return start + QString::number(kMaxSheetColumns) + QStringLiteral(" столбцов.");
        if (rows > kMaxSheetRows) return start + QString::number(kMaxSheetRows) + QStringLiteral(" строк.");
    }
    return {};
}

bool WriteWorkbook(const QString& fileName, const QList<TExportBlock>& blocks, const QStringList& sheetNames,
                   bool vertical, QString& message) {
    message.clear();
    if (const QString limit = SheetLimitMessage(blocks, vertical); !limit.isEmpty()) {
        message = limit;
        return false;
    }
    QList<workbook::TSheet> sheets;
    int64_t cells = 0;
    for (int j = 0; j < blocks.size(); ++j) {
        if (blocks[j].Rows.isEmpty() || blocks[j].Rows[0].isEmpty()) continue;
        sheets.append({sheetNames.value(j, TSaveGraphsModel::CleanSheetName(blocks[j].Name)), &blocks[j]});
        cells += blocks[j].Rows.size() * blocks[j].Rows[0].size();
    }
    TJobProgress* const progress = filesave::TJobScope::Current();
    if (progress) {
        progress->SetTotal(cells);
        progress->SetDone(0);
    }
    int32_t code = 0;
    QString saveMessage;
    try {
        if (filesave::SaveReplacing(
                fileName, true, false,
                [&](QIODevice& device) { return workbook::Write(device, sheets, vertical, progress); }, code,
                saveMessage))
            return true;
    } catch (const std::bad_alloc&) {
        message = TBackgroundJob::OutOfMemoryMessage();
        return false;
    }
    if (code == filesave::kCancelledCode) return false; // no message
    // The writer's message names the file, then the reason on its own line; an Excel export words
    // the first line its own way.
    const QString first =
        saveMessage.startsWith(QStringLiteral("Невозможно удалить старый файл"))
            ? QStringLiteral("Не удалось удалить старый файл ") + filesave::Quoted(fileName) + u'!'
            : QStringLiteral("Не удалось записать файл ") + filesave::Quoted(fileName) + u'!';
    const QString reason = saveMessage.section(u'\n', 1);
    message = reason.isEmpty() ? first : first + u'\n' + reason;
    return false;
}

bool WriteBlocks(const TSaveGraphsModel& model, TExportFormat format, const QString& fileName,
                 const QList<TExportBlock>& blocks, QString& message) {
    switch (format) {
    case TExportFormat::Text:
        return model.WriteText(fileName, blocks, message);
    case TExportFormat::Mat:
        return model.WriteMat(fileName, blocks, message);
    case TExportFormat::Workbook:
        break;
    }
    return WriteWorkbook(fileName, blocks, model.SheetNamesFor(blocks), model.Options.Vertical, message);
}

bool SaveGraphData(const TGraph& graph, const QString& fileName, QString& message) {
    TExportBlock block;
    block.Rows.resize(2);
    graph.GetXY(block.Rows[0], block.Rows[1]);
    block.Name = graph.Name();
    switch (FormatFor(fileName).value_or(TExportFormat::Mat)) {
    case TExportFormat::Text: {
        if (!fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) // .csv, .tsv: delimited
            return WriteTable(fileName, {block}, {{QStringLiteral("X"), graph.Name()}}, TNumberFormat{},
                              false, message);
        TTextFile file;
        file.SetVariable(-1, block.Rows, false);
        const bool ok = file.SaveToFile(fileName, true, false);
        message = file.ErrorMessage();
        return ok;
    }
    case TExportFormat::Mat: {
        TMatlabFile file;
        file.Compressed = true;
        file.SetVariable(TMatlabFile::MakeMatName(graph.Name()), block.Rows, true);
        const bool ok = file.SaveToFile(fileName, true, false);
        message = file.ErrorMessage();
        return ok;
    }
    case TExportFormat::Workbook:
        break;
    }
    if (WriteWorkbook(fileName, {block}, {TSaveGraphsModel::CleanSheetName(graph.Name())}, true, message))
        return true;
    // The reason, on the message's second line, stays.
    if (!message.isEmpty() || !filesave::TJobScope::Cancelled())
        message = QStringLiteral("Ошибка при попытке сохранить данные в Excel!") +
                  (message.contains(u'\n') ? u'\n' + message.section(u'\n', 1) : QString());
    return false;
}

} // namespace dataexport
