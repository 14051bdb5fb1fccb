#include "files/MatlabFile.h"

#include "MatBytes.h"
#include "files/MatlabFile73.h"
#include "tests/common/Mat73Writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include <zlib.h>

using namespace matbytes;

namespace {

const QString kFixtures = QStringLiteral(TARVELO_FILES_FIXTURES);

TDoubleArray2 Get(TMatlabFile& file, const QString& name, bool expectOk = true) {
    TDoubleArray2 out;
    const int index = file.IndexOfVariable(name);
    EXPECT_GE(index, 0) << name.toStdString();
    EXPECT_EQ(file.GetVariable(index, out), expectOk) << name.toStdString();
    return out;
}

QByteArray Compressed(const QByteArray& element) {
    uLongf length = compressBound(uLong(element.size()));
    QByteArray packed(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
              reinterpret_cast<const Bytef*>(element.constData()), uLong(element.size()),
              Z_DEFAULT_COMPRESSION);
    packed.truncate(qsizetype(length));
    QByteArray out;
    U32(out, 15);
    U32(out, uint32_t(packed.size()));
    return out + packed;
}

QByteArray DoubleMatrix(const QByteArray& name, std::initializer_list<int32_t> dims, const QByteArray& data) {
    const QByteArray nameElement = name.size() <= 4 ? SmallElement(1, name) : Element(1, name);
    return Matrix(Flags(6) + Dims(dims) + nameElement + Element(9, data));
}

// The values every scipy fixture holds at level 5.
void ExpectScipyLevel5(TMatlabFile& file) {
    EXPECT_EQ(Get(file, QStringLiteral("x")), (TDoubleArray2{{1, 4.5L}, {2, 5.5L}, {3, 6.5L}}));
    EXPECT_EQ(Get(file, QStringLiteral("temperature")),
              (TDoubleArray2{{Extended(0.1), Extended(-2.5e-300), Extended(1.7976931348623157e308)}}));
    EXPECT_EQ(Get(file, QStringLiteral("i16")), (TDoubleArray2{{-32768, 0, 32767}}));
    EXPECT_EQ(Get(file, QStringLiteral("u8")), (TDoubleArray2{{0, 200, 255}}));
    EXPECT_EQ(Get(file, QStringLiteral("i32")), (TDoubleArray2{{-2147483648.0L}, {2147483647}}));
    EXPECT_EQ(Get(file, QStringLiteral("txt")), (TDoubleArray2{{'H', 'i'}}));
    EXPECT_EQ(Get(file, QStringLiteral("flag")), (TDoubleArray2{{1, 0, 1}}));
    EXPECT_EQ(Get(file, QStringLiteral("empt")), TDoubleArray2());

    // Infinities and NaN: the matrix comes back with the largest values in their place.
    EXPECT_EQ(Get(file, QStringLiteral("sgl"), false), (TDoubleArray2{{1.5L, 3.4e38L, -3.4e38L, -3.4e38L}}));
    EXPECT_EQ(file.ErrorCode(), 12);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Файл содержит бесконечность (Inf) или неопределенность (NaN)."));
    EXPECT_EQ(Get(file, QStringLiteral("dnan"), false),
              (TDoubleArray2{{1, -1.7e308L}, {1.7e308L, -1.7e308L}}));
    EXPECT_EQ(file.ErrorCode(), 12);

    Get(file, QStringLiteral("cplx"), false);
    EXPECT_EQ(file.ErrorCode(), 6);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Невозможно выполнить приведение типов (из Complex в Double)."));
    Get(file, QStringLiteral("cube"), false);
    EXPECT_EQ(file.ErrorCode(), 7);
    EXPECT_EQ(file.ErrorMessage(), QStringLiteral("Размерность исходного массива (3) не равна 1 или 2"));
    Get(file, QStringLiteral("st"), false);
    EXPECT_EQ(file.ErrorCode(), 6);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Невозможно выполнить приведение типов (из mxStuct_Class в Double)."));
    Get(file, QStringLiteral("cel"), false);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Невозможно выполнить приведение типов (из mxCell_Class в Double)."));
    EXPECT_FALSE(file.Vars()[file.IndexOfVariable(QStringLiteral("st"))].Supported);
}

bool ScipyAvailable() {
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import scipy.io")}) == 0;
}

// Runs a Python snippet with the file name as sys.argv[1] and returns what it printed.
QString Python(const QString& code, const QString& path) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), code, path});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(process.readAllStandardError()).trimmed();
}

} // namespace

TEST(MatFileRead, ScipyLevel5PlainCompressedAndBigEndian) {
    for (const char* name :
         {"scipy_v5.mat", "scipy_v5_compressed.mat", "scipy_v5_be.mat", "scipy_v5_compressed_be.mat"}) {
        SCOPED_TRACE(name);
        TMatlabFile file;
        ASSERT_TRUE(file.LoadFromFile(kFixtures + u'/' + QLatin1String(name)))
            << file.ErrorMessage().toStdString();
        // The 14 elements, then the arrays inside "st" and "cel" by their paths.
        EXPECT_EQ(file.VariableCount(), 17);
        ExpectScipyLevel5(file);
        EXPECT_EQ(Get(file, QStringLiteral("st.b")), (TDoubleArray2{{1, 2}}));
        EXPECT_EQ(Get(file, QStringLiteral("cel{1}")), (TDoubleArray2{{1}}));
        EXPECT_EQ(file.Notes(), QStringList{QStringLiteral("cel{2}: класс mxChar_Class")});
    }
}

TEST(MatFileRead, ArraysInsideStructuresAndCellsAndWideClasses) {
    const struct {
        const char* path;
        TDoubleArray2 values;
    } cases[] = {
        {"data.time", {{0, 0.5L, 1}}},
        {"data.signal", {{1, -1, 2}}},
        {"data.inner.n", {{7}}},
        {"c{1}", {{5}}},
        {"c{2}", {{6, 7}}},
        {"s(1).x", {{1, 2}}},
        {"s(2).x", {{3}}},
        {"i64", {{-9223372036854775807.0L - 1, 9223372036854775807.0L}}},
        {"u64", {{18446744073709551615.0L}}},
        {"sp", {{0, 2}, {3, 0}, {0, 0}}},
    };
    for (const char* name : {"scipy_v5_nested.mat", "scipy_v5_nested_be.mat"}) {
        SCOPED_TRACE(name);
        TMatlabFile file;
        ASSERT_TRUE(file.LoadFromFile(kFixtures + u'/' + QLatin1String(name)))
            << file.ErrorMessage().toStdString();
        for (const auto& c : cases)
            EXPECT_EQ(Get(file, QLatin1String(c.path)), c.values) << c.path;
        EXPECT_EQ(file.Notes(), (QStringList{QStringLiteral("data.label: класс mxChar_Class"),
                                             QStringLiteral("c{3}: класс mxChar_Class")}));
        EXPECT_EQ(file.IndexOfVariable(QStringLiteral("__function_workspace__")), -1);
    }
}

TEST(MatFileRead, SubsystemDataIsNeverAVariable) {
    QByteArray bytes = Header();
    const QByteArray workspace = DoubleMatrix("__function_workspace__", {1, 1}, QByteArray(8, '\0'));
    bytes += DoubleMatrix("x", {1, 1}, QByteArray(8, '\0'));
    const uint64_t offset = uint64_t(bytes.size());
    std::memcpy(bytes.data() + 116, &offset, 8);
    bytes += DoubleMatrix("y", {1, 1}, QByteArray(8, '\0')) + workspace;
    TMatlabFile file;
    ASSERT_TRUE(file.LoadFromBytes(bytes, QStringLiteral("f.mat")));
    ASSERT_EQ(file.VariableCount(), 1);
    EXPECT_EQ(file.VariableName(0), QStringLiteral("x"));
}

TEST(MatFileRead, ScipyLevel4BothByteOrders) {
    for (const char* name : {"scipy_v4.mat", "scipy_v4_be.mat"}) {
        SCOPED_TRACE(name);
        TMatlabFile file;
        ASSERT_TRUE(file.LoadFromFile(kFixtures + u'/' + QLatin1String(name)))
            << file.ErrorMessage().toStdString();
        ASSERT_EQ(file.VariableCount(), 2);
        EXPECT_EQ(file.VariableName(0), QStringLiteral("x"));
        EXPECT_EQ(Get(file, QStringLiteral("x")), (TDoubleArray2{{1, 4.5L}, {2, 5.5L}, {3, 6.5L}}));
        EXPECT_EQ(Get(file, QStringLiteral("row")), (TDoubleArray2{{0.25L, -8, Extended(1e-310)}}));
    }
}

TEST(MatFileRead, BigEndianTwinsHoldTheSameVariables) {
    for (const char* name : {"scipy_v4", "scipy_v5", "scipy_v5_compressed"}) {
        SCOPED_TRACE(name);
        TMatlabFile little, big;
        ASSERT_TRUE(little.LoadFromFile(kFixtures + u'/' + QLatin1String(name) + QStringLiteral(".mat")));
        ASSERT_TRUE(big.LoadFromFile(kFixtures + u'/' + QLatin1String(name) + QStringLiteral("_be.mat")))
            << big.ErrorMessage().toStdString();
        ASSERT_EQ(big.VariableCount(), little.VariableCount());
        for (int i = 0; i < little.VariableCount(); ++i) {
            const TMatVar &a = little.Variable(i), &b = big.Variable(i);
            SCOPED_TRACE(a.Name.toStdString());
            EXPECT_EQ(b.Name, a.Name);
            EXPECT_EQ(b.Supported, a.Supported);
            EXPECT_EQ(b.RawType, a.RawType);
            EXPECT_EQ(b.RawSize, a.RawSize);
            EXPECT_EQ(b.ElementType, a.ElementType);
            EXPECT_EQ(b.ArrayFlags, a.ArrayFlags);
            EXPECT_EQ(b.ClassId, a.ClassId);
            EXPECT_EQ(b.RealType, a.RealType);
            EXPECT_EQ(b.ImagType, a.ImagType);
            EXPECT_EQ(b.Dims, a.Dims);
            EXPECT_EQ(b.RealData, a.RealData); // structures and cells too, ready to be written back
            EXPECT_EQ(b.ImagData, a.ImagData);
        }
    }
}

TEST(MatFileRead, HandMadeLevel5Elements) {
    QByteArray bytes = Header();
    // Doubles stored as uint8, the way MATLAB saves small integers.
    bytes +=
        Matrix(Flags(6) + Dims({1, 3}) + SmallElement(1, "ab") + Element(2, QByteArray("\x01\x02\xFF", 3)));
    bytes += Element(9, Doubles({1.25, -3}));   // a plain top-level element: 1 x 2, no name
    bytes += Element(8, QByteArray(8, '\x01')); // a plain element of an unknown type
    bytes += Matrix(Flags(6) + Dims({2}) + SmallElement(1, "one") + Element(9, Doubles({7, 8})));
    bytes += Matrix(Flags(6) + Dims({1, 1}) + SmallElement(1, "odd") + Element(11, QByteArray(8, '\0')));
    TMatlabFile file;
    ASSERT_TRUE(file.LoadFromBytes(bytes, QStringLiteral("m.mat"))) << file.ErrorMessage().toStdString();
    ASSERT_EQ(file.VariableCount(), 5);
    EXPECT_EQ(Get(file, QStringLiteral("ab")), (TDoubleArray2{{1, 2, 255}}));
    TDoubleArray2 plain;
    EXPECT_TRUE(file.GetVariable(1, plain));
    EXPECT_EQ(plain, (TDoubleArray2{{1.25L, -3}}));
    EXPECT_EQ(file.VariableName(1), QString());
    EXPECT_EQ(file.Vars()[1].ElementType, 9);
    EXPECT_FALSE(file.GetVariable(2, plain));
    EXPECT_EQ(file.ErrorCode(), 6);
    EXPECT_EQ(file.ErrorMessage(), QStringLiteral("Неизвестный тип данных."));
    EXPECT_EQ(Get(file, QStringLiteral("one")), (TDoubleArray2{{7, 8}})); // one dimension: 1 x n
    TDoubleArray2 columns;
    EXPECT_TRUE(file.GetColumns(0, columns));
    EXPECT_EQ(columns, (TDoubleArray2{{1}, {2}, {255}}));
    EXPECT_FALSE(file.GetColumns(2, columns));
    EXPECT_TRUE(columns.isEmpty());
    Get(file, QStringLiteral("odd"), false);
    EXPECT_EQ(file.ErrorCode(), 6);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Невозможно выполнить приведение типов (некорректный внутренний тип)."));
}

TEST(MatFileRead, CompressedElementsPaddedOrNot) {
    const QByteArray a = DoubleMatrix("a", {1, 1}, Doubles({1}));
    const QByteArray b = DoubleMatrix("bbbbbb", {1, 2}, Doubles({2, 3}));
    QByteArray packedA = Compressed(a);
    ASSERT_NE(packedA.size() % 8, 0); // the test needs an unaligned end
    for (bool padded : {false, true}) {
        QByteArray bytes = Header() + packedA;
        if (padded) Pad8(bytes);
        bytes += Compressed(b) + a;
        TMatlabFile file;
        ASSERT_TRUE(file.LoadFromBytes(bytes, QStringLiteral("c.mat"))) << padded;
        ASSERT_EQ(file.VariableCount(), 3);
        EXPECT_EQ(Get(file, QStringLiteral("bbbbbb")), (TDoubleArray2{{2, 3}}));
        EXPECT_EQ(file.VariableName(2), QStringLiteral("a"));
    }
}

TEST(MatFileRead, Level4Variants) {
    QByteArray bytes = Level4(0, 3, 2, 0, QByteArray("x", 2), Doubles({1, 2, 3, 4, 5, 6}));
    bytes += Level4(10, 1, 2, 0, QByteArray(),
                    QByteArray("\x00\x00\xC0\x3F\x00\x00\x20\xC1", 8));     // single, no name
    bytes += Level4(51, 1, 2, 0, QByteArray("s\0", 2), QByteArray("Hi"));   // uint8 text
    bytes += Level4(0, 1, 1, 1, QByteArray("z\0", 2), Doubles({1, 2}));     // complex
    bytes += Level4(2, 1, 3, 0, QByteArray("sp\0", 3), Doubles({1, 1, 5})); // sparse
    TMatlabFile file;
    ASSERT_TRUE(file.LoadFromBytes(bytes, QStringLiteral("l4.mat"))) << file.ErrorMessage().toStdString();
    ASSERT_EQ(file.VariableCount(), 5);
    EXPECT_EQ(Get(file, QStringLiteral("x")), (TDoubleArray2{{1, 4}, {2, 5}, {3, 6}}));
    TDoubleArray2 single;
    EXPECT_TRUE(file.GetVariable(1, single));
    EXPECT_EQ(single, (TDoubleArray2{{1.5L, -10}}));
    EXPECT_EQ(file.VariableName(1), QString());
    EXPECT_EQ(file.Vars()[2].ClassId, 4);
    EXPECT_EQ(Get(file, QStringLiteral("s")), (TDoubleArray2{{'H', 'i'}}));
    Get(file, QStringLiteral("z"), false);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Невозможно выполнить приведение типов (из Complex в Double)."));
    Get(file, QStringLiteral("sp"), false);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Невозможно выполнить приведение типов (из mxSparse_Class в Double)."));
}

TEST(MatFileRead, OpenErrors) {
    TMatlabFile file;
    const QString missing = QStringLiteral("/nonexistent/a.mat");
    EXPECT_FALSE(file.LoadFromFile(missing));
    EXPECT_EQ(file.ErrorCode(), 1);
    EXPECT_EQ(file.ErrorMessage(), QStringLiteral("Файл \"/nonexistent/a.mat\" не найден."));
    EXPECT_FALSE(file.LoadFromFile(kFixtures));
    EXPECT_EQ(file.ErrorCode(), 2);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Невозможно открыть файл \"") + kFixtures + QStringLiteral("\"."));

    EXPECT_FALSE(file.LoadFromBytes(QByteArray("MATLAB 5.0 MAT"), QStringLiteral("s.mat")));
    EXPECT_EQ(file.ErrorCode(), 3);
    EXPECT_EQ(file.ErrorMessage(), QStringLiteral("Файл \"s.mat\" не является корректным mat-файлом."));

    TDoubleArray2 out;
    EXPECT_FALSE(file.GetVariable(0, out));
    EXPECT_EQ(file.ErrorCode(), 5);
    EXPECT_EQ(file.ErrorMessage(), QStringLiteral("Некорректный индекс переменной (0)"));
    EXPECT_EQ(file.VariableName(-1), QString());
    EXPECT_EQ(file.ErrorCode(), 5);
    TStrArray names{QStringLiteral("x")};
    EXPECT_FALSE(file.GetVariableNames(2, names));
    EXPECT_TRUE(names.isEmpty());
}

TEST(MatFileRead, NumberFormatsThatCannotBeTurnedAreRefused) {
    QByteArray bigEndianHeader = Header();
    bigEndianHeader[126] = 'M';
    bigEndianHeader[127] = 'I';
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"level 4 VAX D-float", Level4(2000, 1, 1, 0, QByteArray("a\0", 2), Doubles({1}))},
        {"level 4 VAX G-float", Level4(3000, 1, 1, 0, QByteArray("a\0", 2), Doubles({1}))},
        {"level 4 Cray", Level4(4000, 1, 1, 0, QByteArray("a\0", 2), Doubles({1}))},
        {"level 4 VAX after a readable matrix",
         Level4(0, 1, 1, 0, QByteArray("a\0", 2), Doubles({1})) +
             Level4(2000, 1, 1, 0, QByteArray("b\0", 2), Doubles({1}))},
        // Values of an unknown type in a big-endian file: their width, and so their order, is unknown.
        {"level 5 big-endian element of type 8",
         bigEndianHeader + QByteArray("\0\0\0\x08\0\0\0\x08", 8) + QByteArray(8, '\x01')},
    };
    for (const auto& c : cases) {
        TMatlabFile file;
        file.SetVariable(QStringLiteral("before"), {{1}}, false);
        EXPECT_FALSE(file.LoadFromBytes(c.bytes, QStringLiteral("r.mat"))) << c.what;
        EXPECT_EQ(file.ErrorCode(), 4) << c.what;
        EXPECT_EQ(file.ErrorMessage(),
                  QStringLiteral("Files with reversed order of the endian indicator is not supported now."))
            << c.what;
        EXPECT_EQ(file.VariableCount(), 0) << c.what;
    }
}

TEST(MatFileNames, MakeMatName) {
    EXPECT_EQ(TMatlabFile::MakeMatName(QStringLiteral("Температура, °C")), QStringLiteral("Temperatura___C"));
    EXPECT_EQ(TMatlabFile::MakeMatName(QStringLiteral("123")), QStringLiteral("var"));
    EXPECT_EQ(TMatlabFile::MakeMatName(QString()), QStringLiteral("var"));
    EXPECT_EQ(TMatlabFile::MakeMatName(QStringLiteral("Ёжик в тумане")), QStringLiteral("YOzhik_v_tumane"));
    EXPECT_EQ(TMatlabFile::MakeMatName(QStringLiteral("ЩЪЬЭЮЯ щъьэюя ХЦЧШ")),
              QStringLiteral("SCHEYUYA_scheyuya_KHTSCHSH"));
    EXPECT_EQ(TMatlabFile::MakeMatName(QStringLiteral("1_ъx-y.2")), QStringLiteral("x_y_2"));
    EXPECT_EQ(TMatlabFile::MakeMatName(QStringLiteral("Объём")), QStringLiteral("Obyom"));
}

TEST(MatFileWrite, SetVariableCleansNamesAndStoresDoubles) {
    TMatlabFile file;
    file.SetVariable(QStringLiteral("a b"), {{1, 2, 3}, {4, 5, 6}}, false);
    file.SetVariable(QStringLiteral("1st"), {{1, 2, 3}, {4, 5, 6}}, true);
    file.SetVariable(QString(), {}, false);
    file.SetVariable(QStringLiteral("_x"), {{1, 2}, {3}}, false); // ragged: the missing value is 0
    file.SetVariable(QStringLiteral("a_b"), {{0.1L}}, false);     // replaces "a b"
    ASSERT_EQ(file.VariableCount(), 4);
    EXPECT_EQ(file.VariableName(0), QStringLiteral("a_b"));
    EXPECT_EQ(file.VariableName(1), QStringLiteral("v1st"));
    EXPECT_EQ(file.VariableName(2), QStringLiteral("v"));
    EXPECT_EQ(file.VariableName(3), QStringLiteral("v_x"));
    EXPECT_EQ(file.Vars()[1].Dims, (TIntArray{3, 2}));
    EXPECT_EQ(file.Vars()[2].Dims, (TIntArray{0, 0}));
    EXPECT_EQ(Get(file, QStringLiteral("a_b")), (TDoubleArray2{{Extended(0.1)}})); // stored as a double
    EXPECT_EQ(Get(file, QStringLiteral("v1st")), (TDoubleArray2{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_EQ(Get(file, QStringLiteral("v_x")), (TDoubleArray2{{1, 2}, {3, 0}}));
    EXPECT_EQ(file.Vars()[1].RealData, Doubles({1, 2, 3, 4, 5, 6}));
}

TEST(MatFileWrite, ExactBytesOfOneVariable) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.mat"));
    TMatlabFile file;
    file.SetVariable(QStringLiteral("a"), {{2}}, false);
    ASSERT_TRUE(file.SaveToFile(path, false, false));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("MATLAB 5.0 MAT-file.\r\nCreated by Ostrel 2 on: "));
    EXPECT_TRUE(bytes.left(116).contains(".                       \r\n\r\n"));
    EXPECT_EQ(bytes.mid(116, 12), QByteArray("\0\0\0\0\0\0\0\0\x00\x01IM", 12));
    const QByteArray expected = Matrix(Flags(6) + Dims({1, 1}) + Element(1, "a") + Element(9, Doubles({2})));
    EXPECT_EQ(bytes.mid(128), expected);
    EXPECT_EQ(bytes.size(), 128 + 72);
}

TEST(MatFileWrite, RoundTripPlainAndCompressed) {
    QTemporaryDir dir;
    for (bool compressed : {false, true}) {
        TMatlabFile source;
        ASSERT_TRUE(source.LoadFromFile(kFixtures + QStringLiteral("/scipy_v5.mat")));
        source.SetVariable(QStringLiteral("added"), {{1.5L, -2}, {1e-300L, 4}}, false);
        source.Compressed = compressed;
        const QString path = dir.filePath(compressed ? QStringLiteral("c.mat") : QStringLiteral("p.mat"));
        ASSERT_TRUE(source.SaveToFile(path, false, false)) << source.ErrorMessage().toStdString();
        EXPECT_EQ(source.ErrorCode(), 0);
        TMatlabFile back;
        ASSERT_TRUE(back.LoadFromFile(path)) << back.ErrorMessage().toStdString();
        EXPECT_EQ(back.VariableCount(), 18);
        ExpectScipyLevel5(back); // structures and cells went back as they came
        EXPECT_EQ(Get(back, QStringLiteral("added")), (TDoubleArray2{{1.5L, -2}, {Extended(1e-300), 4}}));
    }
}

TEST(MatFileWrite, ScipyReadsOurFiles) {
    if (!ScipyAvailable()) GTEST_SKIP() << "python3-scipy is not installed";
    QTemporaryDir dir;
    for (bool compressed : {false, true}) {
        TMatlabFile file;
        file.SetVariable(QStringLiteral("abc"), {{1, 2, 3}, {4, 5, 6}}, false);
        file.SetVariable(QStringLiteral("longer_name"), {{0.1L, -1e300L}}, true);
        TMatlabFile fixture;
        ASSERT_TRUE(fixture.LoadFromFile(kFixtures + QStringLiteral("/scipy_v5.mat")));
        file.Compressed = compressed;
        const QString path = dir.filePath(QStringLiteral("ours.mat"));
        ASSERT_TRUE(file.SaveToFile(path, true, false));
        const QString printed =
            Python(QStringLiteral("import sys, scipy.io\n"
                                  "d = scipy.io.loadmat(sys.argv[1])\n"
                                  "print(sorted(k for k in d if not k.startswith('__')))\n"
                                  "print(d['abc'].tolist(), d['longer_name'].tolist())\n"),
                   path);
        EXPECT_EQ(
            printed,
            QStringLiteral("['abc', 'longer_name']\n[[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]] [[0.1], [-1e+300]]"))
            << compressed;
    }
}

// Compressed on both cores in slices of a megabyte, the element is still one zlib stream with one
// checksum, which our reader and scipy's check.
TEST(MatFileWrite, ACompressedVariableOfManySlicesReadsBack) {
    TDoubleArray2 columns(2, TDoubleArray(400000));
    for (int i = 0; i < 400000; ++i) {
        columns[0][i] = i;
        columns[1][i] = double(i % 977) / 7; // shrinks, but not to nothing
    }
    TMatlabFile file;
    file.SetVariable(QStringLiteral("v"), columns, false);
    file.Compressed = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mat"));
    ASSERT_TRUE(file.SaveToFile(path, true, false)) << file.ErrorMessage().toStdString();
    TMatlabFile back;
    ASSERT_TRUE(back.LoadFromFile(path)) << back.ErrorMessage().toStdString();
    EXPECT_EQ(Get(back, QStringLiteral("v")), columns);
    if (!ScipyAvailable()) return;
    EXPECT_EQ(
        Python(QStringLiteral("import sys, scipy.io\n"
                              "v = scipy.io.loadmat(sys.argv[1])['v']\n"
                              "print(v.shape, v[1].tolist() == [i % 977 / 7 for i in range(400000)])\n"),
               path),
        QStringLiteral("(2, 400000) True"));
}

TEST(MatFileWrite, SaveErrors) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.mat"));
    TMatlabFile file;
    EXPECT_FALSE(file.SaveToFile(path, true, true));
    EXPECT_EQ(file.ErrorCode(), 10);
    EXPECT_EQ(file.ErrorMessage(), QStringLiteral("Число переменных равно 0. Сохранение невозможно."));
    file.SetVariable(QStringLiteral("a"), {{1}}, false);
    ASSERT_TRUE(file.SaveToFile(path, false, false));
    EXPECT_FALSE(file.SaveToFile(path, false, false));
    EXPECT_EQ(file.ErrorCode(), 9);
    EXPECT_EQ(file.ErrorMessage(),
              QStringLiteral("Файл с именем \"") + path + QStringLiteral("\" уже существует."));
    file.SetVariable(QStringLiteral("b"), {{2}}, false);
    ASSERT_TRUE(file.SaveToFile(path, true, true));
    TMatlabFile backup;
    ASSERT_TRUE(backup.LoadFromFile(dir.filePath(QStringLiteral("e.bak"))));
    EXPECT_EQ(backup.VariableCount(), 1);

    // A level-4 sparse matrix has no level-5 form here: nothing is written.
    TMatlabFile sparse;
    ASSERT_TRUE(sparse.LoadFromBytes(Level4(2, 1, 3, 0, QByteArray("sp\0", 3), Doubles({1, 1, 5})),
                                     QStringLiteral("s")));
    const QString sparsePath = dir.filePath(QStringLiteral("sparse.mat"));
    EXPECT_FALSE(sparse.SaveToFile(sparsePath, true, false));
    EXPECT_EQ(sparse.ErrorCode(), 99);
    EXPECT_EQ(sparse.ErrorMessage(),
              QStringLiteral("Попытка сохранить временно не поддерживающиеся данные."));
    EXPECT_FALSE(QFile::exists(sparsePath));
}

TEST(MatFile, ColumnsComeAsTheFileKeepsThem) {
    // A 2 x 3 matrix, stored column by column: rows {1, 3, 5} and {2, 4, 6}.
    QByteArray bytes = Header();
    bytes += Matrix(Flags(6) + Dims({2, 3}) + SmallElement(1, "m") + Element(9, Doubles({1, 2, 3, 4, 5, 6})));
    TMatlabFile file;
    ASSERT_TRUE(file.LoadFromBytes(bytes, QStringLiteral("m.mat"))) << file.ErrorMessage().toStdString();
    TDoubleArray2 rows, columns;
    ASSERT_TRUE(file.GetVariable(0, rows));
    ASSERT_TRUE(file.GetColumns(0, columns));
    EXPECT_EQ(rows, (TDoubleArray2{{1, 3, 5}, {2, 4, 6}}));
    EXPECT_EQ(columns, (TDoubleArray2{{1, 2}, {3, 4}, {5, 6}}));
}

TEST(MatFileRead, Level73ArraysStructuresAndCellsByTheirPaths) {
    using namespace mat73;
    // Contiguous arrays (copied from the file) and compressed ones (inflated by HDF5).
    for (const matio_compression compression : {MAT_COMPRESSION_NONE, MAT_COMPRESSION_ZLIB}) {
        SCOPED_TRACE(compression == MAT_COMPRESSION_NONE ? "contiguous" : "compressed");
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("v73.mat")).toStdString();
        const QString big = QStringLiteral("big");
        std::vector<double> ramp(100000);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = double(i) / 8;
        ASSERT_TRUE(Write(
            path,
            {Doubles("x", {3, 2}, {1, 2, 3, 4.5, 5.5, 6.5}), Doubles("big", {1, ramp.size()}, ramp),
             Numeric<int16_t>("i16", MAT_C_INT16, MAT_T_INT16, {1, 3}, {-32768, 0, 32767}),
             Numeric<uint8_t>("u8", MAT_C_UINT8, MAT_T_UINT8, {1, 2}, {0, 255}),
             Numeric<int64_t>("i64", MAT_C_INT64, MAT_T_INT64, {1, 1}, {-9223372036854775807 - 1}),
             Numeric<uint8_t>("flag", MAT_C_UINT8, MAT_T_UINT8, {1, 3}, {1, 0, 1}, MAT_F_LOGICAL),
             Numeric<float>("sgl", MAT_C_SINGLE, MAT_T_SINGLE, {2, 1}, {1.5f, -0.25f}),
             Doubles("cube", {2, 1, 2}, {1, 2, 3, 4}), Complex("cplx", {1, 2}, {3, 4}), Text("txt", "Hi"),
             Struct("st", {{"a", {Doubles(nullptr, {1, 3}, {1, 2, 3})}},
                           {"inner", {Struct(nullptr, {{"n", {Doubles(nullptr, {1, 1}, {7})}}})}},
                           {"label", {Text(nullptr, "volts")}}}),
             Struct("sa", {{"x", {Doubles(nullptr, {1, 2}, {1, 2}), Doubles(nullptr, {1, 1}, {3})}}}),
             Cell("c",
                  {Doubles(nullptr, {2, 1}, {5, 6}),
                   Numeric<int32_t>(nullptr, MAT_C_INT32, MAT_T_INT32, {1, 1}, {7}), Text(nullptr, "s")})},
            compression));

        TMatlabFile file;
        ASSERT_TRUE(file.LoadFromFile(QString::fromStdString(path))) << file.ErrorMessage().toStdString();
        const struct {
            const char* name;
            TDoubleArray2 values;
        } arrays[] = {
            {"x", {{1, 4.5L}, {2, 5.5L}, {3, 6.5L}}},
            {"i16", {{-32768, 0, 32767}}},
            {"u8", {{0, 255}}},
            {"i64", {{-9223372036854775807.0L - 1}}},
            {"flag", {{1, 0, 1}}},
            {"sgl", {{1.5L}, {-0.25L}}},
            {"txt", {{'H', 'i'}}},
            {"st.a", {{1, 2, 3}}},
            {"st.inner.n", {{7}}},
            {"sa(1).x", {{1, 2}}},
            {"sa(2).x", {{3}}},
            {"c{1}", {{5}, {6}}},
            {"c{2}", {{7}}},
        };
        for (const auto& a : arrays)
            EXPECT_EQ(Get(file, QLatin1String(a.name)), a.values) << a.name;
        const TDoubleArray2 bigValues = Get(file, big);
        ASSERT_EQ(bigValues.size(), 1);
        ASSERT_EQ(bigValues[0].size(), qsizetype(ramp.size()));
        EXPECT_EQ(bigValues[0][99999], Extended(99999) / 8);

        const struct {
            const char* name;
            const char* message;
        } refused[] = {
            {"cube", "Размерность исходного массива (3) не равна 1 или 2"},
            {"cplx", "Невозможно выполнить приведение типов (из Complex в Double)."},
            {"st", "Невозможно выполнить приведение типов (из mxStuct_Class в Double)."},
        };
        for (const auto& r : refused) {
            Get(file, QLatin1String(r.name), false);
            EXPECT_EQ(file.ErrorMessage(), QString::fromUtf8(r.message)) << r.name;
        }
        EXPECT_EQ(file.Notes(), (QStringList{QStringLiteral("c{3}: класс mxChar_Class"),
                                             QStringLiteral("st.label: класс mxChar_Class")}));
        // Nothing of it is taken for a level-5 file when held in memory only.
        QFile raw(QString::fromStdString(path));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        TMatlabFile fromBytes;
        EXPECT_FALSE(fromBytes.LoadFromBytes(raw.readAll(), QStringLiteral("v73.mat")));
        EXPECT_EQ(fromBytes.ErrorCode(), 3);
    }
}

TEST(MatFileRead, Level73FileThatIsDamagedIsRefused) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("v73.mat")).toStdString();
    ASSERT_TRUE(mat73::Write(path, {mat73::Doubles("x", {1, 2}, {1, 2})}));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(512);
    file.resize(0);
    file.write(header + QByteArray(4096, 'x'));
    file.close();
    TMatlabFile mat;
    EXPECT_FALSE(mat.LoadFromFile(file.fileName()));
    EXPECT_EQ(mat.ErrorCode(), 3);
    EXPECT_EQ(mat.VariableCount(), 0);
}

// A compressed element of zeros inflates to far more than the file holds: a row costs what a column
// costs, and an element that declares more than memory can hold is refused before it is inflated.
TEST(MatFileRead, CompressedElementsDeclaringTheirSize) {
    const int32_t count = 1 << 20;
    for (const bool row : {true, false}) {
        SCOPED_TRACE(row ? "row" : "column");
        const QByteArray bytes = Header() + Compressed(DoubleMatrix("v", {row ? 1 : count, row ? count : 1},
                                                                    QByteArray(qsizetype(count) * 8, '\0')));
        EXPECT_LT(bytes.size(), 16384);
        TMatlabFile file;
        ASSERT_TRUE(file.LoadFromBytes(bytes, QStringLiteral("z.mat")));
        TDoubleArray2 lines;
        ASSERT_TRUE(row ? file.GetVariable(0, lines) : file.GetColumns(0, lines));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].size(), count);
    }
    // The inner tag claims 4 GB of doubles that the stream does not hold.
    QByteArray huge;
    U32(huge, 14);
    U32(huge, 0xFFFFFFF0u);
    const QByteArray bytes = Header() + Compressed(huge + QByteArray(4096, '\0'));
    TMatlabFile file;
    EXPECT_FALSE(file.LoadFromBytes(bytes, QStringLiteral("h.mat")));
    EXPECT_EQ(file.VariableCount(), 0);
    EXPECT_EQ(file.ErrorCode(), matfile::Affordable(uint64_t(0xFFFFFFF8u)) ? 3 : 99);
}

// Every numeric two-dimensional real array that scipy (h5py for level 7.3) reads from its own test files
// (struct fields and cell elements included) reads with the same values here; what the reader refuses is
// counted.
TEST(MatFileRead, ScipyCorpusReadsTheSameValues) {
    if (!ScipyAvailable()) GTEST_SKIP() << "python3-scipy is not installed";
    const QString data = Python(QStringLiteral("import scipy.io, os, sys\n"
                                               "print(os.path.dirname(scipy.io.__file__))"),
                                QString()) +
                         QStringLiteral("/matlab/tests/data");
    QStringList files;
    for (const QString& name : QDir(data).entryList({QStringLiteral("*.mat")}, QDir::Files, QDir::Name))
        files.append(data + u'/' + name);
    ASSERT_GT(files.size(), 50) << data.toStdString();
    QProcess view;
    view.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral(TARVELO_FILES_FIXTURES) + QStringLiteral("/../scipy_mat_view.py")} +
                   files);
    ASSERT_TRUE(view.waitForFinished(120000));
    const QStringList lines =
        QString::fromUtf8(view.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    QMap<QString, std::shared_ptr<TMatlabFile>> loaded;
    int compared = 0;
    for (const QString& line : lines) {
        const QStringList cells = line.split(u'\t');
        if (cells[0] == QLatin1String("#skip")) continue;
        if (cells[0] == QLatin1String("#file")) {
            auto& file = loaded[cells[1]];
            file = std::make_shared<TMatlabFile>();
            file->NonFiniteAsMissing = true;
            EXPECT_TRUE(file->LoadFromFile(cells[1])) << file->ErrorMessage().toStdString();
            continue;
        }
        const auto file = loaded.value(cells[0]);
        ASSERT_TRUE(file) << cells[0].toStdString();
        const QString where = QFileInfo(cells[0]).fileName() + u' ' + cells[1];
        const int index = file->IndexOfVariable(cells[1]);
        TDoubleArray2 values;
        if (index < 0 || (!file->GetVariable(index, values) && file->ErrorCode() != 12)) {
            ADD_FAILURE() << where.toStdString() << ": " << file->ErrorMessage().toStdString();
            continue;
        }
        const int rows = cells[2].toInt(), columns = cells[3].toInt();
        ASSERT_EQ(values.size(), rows) << where.toStdString();
        for (int r = 0; r < rows; ++r) {
            ASSERT_EQ(values[r].size(), columns) << where.toStdString();
            for (int c = 0; c < columns; ++c) {
                const QByteArray text = cells[4 + r * columns + c].toLatin1();
                const bool floating = text.contains('x') || text.contains("inf") || text.contains("nan");
                const Extended expected = floating ? Extended(std::strtod(text.constData(), nullptr))
                                          : text.startsWith('-')
                                              ? Extended(std::strtoll(text.constData(), nullptr, 10))
                                              : Extended(std::strtoull(text.constData(), nullptr, 10));
                const Extended got = values[r][c];
                // Infinities and NaN are read as missing values.
                if (std::isfinite(expected))
                    EXPECT_EQ(got, expected) << where.toStdString() << " (" << r << ", " << c << ")";
                else
                    EXPECT_TRUE(std::isnan(got)) << where.toStdString();
            }
        }
        ++compared;
    }
    EXPECT_GT(compared, 100);

    // What the reader refuses in the files scipy reads, by reason.
    QMap<QString, int> refused;
    for (const auto& file : std::as_const(loaded)) {
        for (int i = 0; i < file->VariableCount(); ++i) {
            const TMatVar& var = file->Variable(i);
            if (var.ClassId == matfile::mxCELL || var.ClassId == matfile::mxSTRUCT) continue;
            TDoubleArray2 values;
            if (!file->GetVariable(i, values) && file->ErrorCode() != 12) ++refused[file->ErrorMessage()];
        }
        for (const QString& note : file->Notes())
            ++refused[note.section(QStringLiteral(": "), 1)];
    }
    int total = 0;
    for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
        std::printf("refused %d: %s\n", it.value(), it.key().toUtf8().constData());
        total += it.value();
    }
    std::printf("compared %d arrays in %d files, refused %d\n", compared, int(loaded.size()), total);
}
