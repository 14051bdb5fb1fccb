#include "app/FigureFile.h"
#include "export/CommandLine.h"
#include "export/DataExport.h"
#include "files/AddGraphsModel.h"
#include "files/MatlabFile.h"
#include "files/TextFile.h"
#include "tests/common/TestData.h"
#include "tests/common/TestFiles.h"
#include "window/SuperGrWindow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using testutil::Ramp;
using testutil::ReadAll;
using testutil::U;
using testutil::Values;

namespace {
TExportBlock Block(qsizetype rows, qsizetype length) {
    TExportBlock block;
    block.Rows = TDoubleArray2(rows, TDoubleArray(length));
    return block;
}
} // namespace

TEST(DataExport, SheetLimitsCheckColumnsFirst) {
    const QString start = U("Данная версия Microsoft Excel не позоляет сохранять более ");
    const struct {
        qsizetype Rows, Length;
        bool Vertical;
        const char* Tail; // empty: fits
    } cases[] = {
        {16384, 1048576, true, ""},
        {16385, 2, true, "16384 столбцов."},
        {2, 1048577, true, "1048576 строк."},
        {2, 16385, false, "16384 столбцов."},
        {16385, 16385, false, "16384 столбцов."},
    };
    for (const auto& c : cases) {
        const QString expected = *c.Tail ? start + U(c.Tail) : QString();
        EXPECT_EQ(dataexport::SheetLimitMessage({Block(c.Rows, c.Length)}, c.Vertical), expected) << c.Rows;
    }
}

TEST(DataExport, WorkbookReplacesAFileOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    testutil::WriteAll(file, "old");
    QString message;
    EXPECT_FALSE(dataexport::WriteWorkbook(file, {Block(16385, 1)}, {}, true, message));
    EXPECT_EQ(ReadAll(file), QByteArray("old"));

    TExportBlock block{{Ramp(3), Values({1, std::numeric_limits<Extended>::infinity(), 1e4000L})}, U("имя")};
    ASSERT_TRUE(dataexport::WriteWorkbook(file, {block, block}, {U("имя"), U("Имя_1")}, false, message))
        << message.toStdString();
    EXPECT_TRUE(ReadAll(file).startsWith("PK"));
    // Graphs without nodes get no sheet; the workbook is still one.
    ASSERT_TRUE(dataexport::WriteWorkbook(file, {TExportBlock{}}, {}, true, message));
    EXPECT_TRUE(ReadAll(file).startsWith("PK"));

    EXPECT_FALSE(
        dataexport::WriteWorkbook(dir.filePath(QStringLiteral("no/book.xlsx")), {block}, {}, true, message));
    EXPECT_EQ(message, U("Не удалось записать файл \"") + dir.filePath(QStringLiteral("no/book.xlsx")) +
                           U("\"!\nПапка не существует."));
}

TEST(DataExport, OneGraphGoesIntoTheFormatOfItsExtension) {
    QTemporaryDir dir;
    TSuperGrWindow window;
    window.AddGraph(U("ток"), false, {}, Values({1, 2}), Values({0.1L, 1e-20L}));
    const TGraph& graph = *window.GraphByIndex(0);
    QString message;
    const QString mat = dir.filePath(QStringLiteral("g.data"));
    ASSERT_TRUE(dataexport::SaveGraphData(graph, mat, message)) << message.toStdString();
    TMatlabFile matFile;
    ASSERT_TRUE(matFile.LoadFromFile(mat));
    EXPECT_EQ(matFile.VariableName(0), QStringLiteral("tok"));

    const QString text = dir.filePath(QStringLiteral("g.TXT"));
    ASSERT_TRUE(dataexport::SaveGraphData(graph, text, message));
    TTextFile textFile;
    ASSERT_TRUE(textFile.LoadFromFile(text));
    TDoubleArray2 columns;
    ASSERT_TRUE(textFile.GetColumns(0, columns));
    EXPECT_EQ(columns, (TDoubleArray2{Values({1, 2}), Values({0.1L, 1e-20L})}));

    const QString csv = dir.filePath(QStringLiteral("g.csv"));
    ASSERT_TRUE(dataexport::SaveGraphData(graph, csv, message));
    textFile.FieldSeparator = TFieldSeparator::Auto;
    ASSERT_TRUE(textFile.LoadFromFile(csv));
    ASSERT_TRUE(textFile.GetColumns(0, columns));
    EXPECT_EQ(columns, (TDoubleArray2{Values({1, 2}), Values({0.1L, 1e-20L})}));
    EXPECT_EQ(textFile.ColumnNames(0), (QStringList{QStringLiteral("X"), graph.Name()}));

    EXPECT_TRUE(dataexport::SaveGraphData(graph, dir.filePath(QStringLiteral("g.xlsx")), message));
    EXPECT_FALSE(dataexport::SaveGraphData(graph, dir.filePath(QStringLiteral("no/g.xlsx")), message));
    EXPECT_EQ(message, U("Ошибка при попытке сохранить данные в Excel!\nПапка не существует."));
}

TEST(DataExport, HeadlessExportWritesEachGraphWithItsArgument) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data.txt"));
    testutil::WriteAll(data, "1 10 -1\n2 20 -2\n3 30 -3\n4 40 -4\n");
    for (const char* name : {"out.mat", "out.txt"}) {
        const QString out = dir.filePath(U(name));
        QString error;
        auto command = ParseCommandLine(
            QStringList{QStringLiteral("--export=") + out, QStringLiteral("--columns=1:2,1:3"), data},
            &error);
        ASSERT_TRUE(command) << error.toStdString();
        ASSERT_EQ(RunHeadless(*command), 0);
        TDoubleArray2 second;
        if (out.endsWith(QStringLiteral(".mat"))) {
            TMatlabFile file;
            ASSERT_TRUE(file.LoadFromFile(out));
            ASSERT_EQ(file.VariableCount(), 2);
            ASSERT_TRUE(file.GetColumns(1, second));
        } else {
            TTextFile file;
            ASSERT_TRUE(file.LoadFromFile(out));
            ASSERT_EQ(file.VariableCount(), 2);
            ASSERT_TRUE(file.GetColumns(1, second));
        }
        EXPECT_EQ(second, (TDoubleArray2{Values({1, 2, 3, 4}), Values({-1, -2, -3, -4})})) << name;
    }
}

namespace {
struct TSilentAsker : TAddGraphsAsker {
    bool AskYesNo(const QString&, const QString&) override { return true; }
    void ShowMessage(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
};
} // namespace

// Every form of the headless text export reads back, by the program's own reader, into graphs of
// the same names and the same 80-bit values.
TEST(DataExport, HeadlessTextExportsReadBackLossless) {
    QTemporaryDir dir;
    using limits = std::numeric_limits<Extended>;
    TSuperGrWindow window;
    ASSERT_TRUE(window.AddGraph(U("temp"), false, {}, Values({0, 8.1e-13L, 1.0L / 3, 1e4000L}),
                                Values({0.1L, -2.5e-4000L, limits::denorm_min(), limits::max()})));
    ASSERT_TRUE(window.AddGraph(U("p, bar \"x\""), false, {}, Values({1, 2, 3}),
                                Values({1.0L / 7, 2.0L / 7, -3.0L / 7})));
    ASSERT_TRUE(window.AddGraph(U("Температура"), false, {}, Values({-1, 0, 1}), Values({5, 6, 7})));
    const QString figure = dir.filePath(QStringLiteral("in.tvq"));
    QString error;
    ASSERT_TRUE(figurefile::Write(window, {0, 0, 800, 600}, figure, &error)) << error.toStdString();

    for (const char* name : {"out.txt", "out.csv", "out.tsv"})
        for (const char* format : {"--number-format=shortest", "--number-format=exp:20"}) {
            const QString out = dir.filePath(U(name));
            auto command = ParseCommandLine({QStringLiteral("--export=") + out, U(format), figure}, &error);
            ASSERT_TRUE(command) << error.toStdString();
            ASSERT_EQ(RunHeadless(*command), 0);
            EXPECT_FALSE(ReadAll(out).contains('\r')) << name;

            TSuperGrWindow back;
            TSilentAsker asker;
            TAddGraphsModel model(back, asker);
            model.PreviewShown = false;
            ASSERT_TRUE(model.LoadSource(out)) << name;
            if (!QString::fromLatin1(name).endsWith(QLatin1String(".txt"))) { // one table: X, Y, X, Y, ...
                model.SetSelection({{0, 0, -1}});
                model.SetStrategy(1);
            }
            ASSERT_EQ(model.Build(), window.GraphCount()) << name << format;
            for (int g = 0; g < window.GraphCount(); ++g) {
                const TGraph* original = window.GraphByIndex(g);
                const TGraph* read = back.GraphByIndex(g);
                EXPECT_EQ(read->Name(), original->Name()) << name << format;
                EXPECT_EQ(read->XData, original->XData) << name << format << " " << g;
                EXPECT_EQ(read->YData, original->YData) << name << format << " " << g;
            }
        }
}

TEST(DataExport, NumberFormats) {
    const struct {
        const char* format;
        Extended value;
        const char* text;
    } cases[] = {
        {"shortest", 8.1e-13L, "8.1e-13"}, {"shortest", 0.1L, "0.1"},       {"fixed:6", 8.1e-13L, "0.000000"},
        {"fixed:2", -2.5L, "-2.50"},       {"exp:3", 1234.5L, "1.234e+03"}, {"exp:0", 5, "5e+00"},
    };
    for (const auto& c : cases) {
        const auto format = dataexport::ParseNumberFormat(U(c.format));
        ASSERT_TRUE(format) << c.format;
        EXPECT_EQ(dataexport::FormatNumber(c.value, *format), QByteArray(c.text)) << c.format;
    }
    for (const char* bad : {"fixed", "fixed:", "exp:31", "fixed:-1", "short", "exp:2:3"})
        EXPECT_FALSE(dataexport::ParseNumberFormat(U(bad))) << bad;
}

// A common argument without extrapolation says which graphs lose nodes to the common range.
TEST(DataExport, HeadlessCommonArgumentSaysWhatItCuts) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt")), c = dir.filePath(QStringLiteral("c.txt"));
    testutil::WriteAll(a, "x a\n0 1\n1 2\n5 6\n");
    testutil::WriteAll(c, "x c\n2 1\n3 2\n7 6\n10 5\n");
    const QString out = dir.filePath(QStringLiteral("out.tsv"));
    const struct {
        const char* extrapolation;
        const char* table;
        bool noted;
    } cases[] = {
        {"none", "X\ta\tc\n2\t3\t1\n3\t4\t2\n5\t6\t4\n", true},
        {"zero", "X\ta\tc\n0\t1\t0\n1\t2\t0\n2\t3\t1\n3\t4\t2\n5\t6\t4\n7\t0\t6\n10\t0\t5\n", false},
    };
    for (const auto& k : cases) {
        QString error;
        auto command = ParseCommandLine({QStringLiteral("--export=") + out,
                                         QStringLiteral("--common-argument=") + U(k.extrapolation), a, c},
                                        &error);
        ASSERT_TRUE(command) << error.toStdString();
        testing::internal::CaptureStderr();
        ASSERT_EQ(RunHeadless(*command), 0);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadAll(out), QByteArray(k.table)) << k.extrapolation;
        EXPECT_EQ(messages.find("узлы вне её не записаны у графиков «a», «c»") != std::string::npos, k.noted)
            << messages;
    }
}
