#include "EmfTestUtil.h"

#include "model/DateFormat.h"
#include "window/FigurePaint.h"
#include "window/SuperGrWindow.h"

#include <QDate>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace emf;
using emftest::Of;

namespace {

struct TLabel {
    QString Text;
    int Left = 0, Right = 0, Baseline = 0;
};

// The figure's axis labels as a metafile writes them: those under the plot (X) and those left of it
// (Y), each in the order of their position.
struct TAxisLabels {
    QList<TLabel> X, Y;
};

Extended Day(int year, int month, int day) {
    return Extended(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

struct AxisLabels : ::testing::Test {
    TSuperGrWindow window;

    void SetUp() override {
        SetLocaleDateFormats({QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")});
        window.SetClientSize(600, 400);
        window.ApplyDefaultLook();
    }
    void TearDown() override { ResetLocaleDateFormats(); }

    void AddGraph(Extended from, Extended to, bool dates) {
        TDoubleArray x{from, to}, y{from, to};
        ASSERT_TRUE(window.AddGraph(QString(), false, {}, x, y));
        window.GraphByIndex(0)->SetDateTimeArg(dates);
    }

    TAxisLabels Paint() {
        TEmfPaintDevice device(QSize(600, 400));
        QPainter painter(&device);
        PaintFigure(window, painter, {0, 0, 600, 400});
        painter.end();
        const TEmfReader reader(device.Bytes());
        TAxisLabels labels;
        const TRect plot = window.PlotRect;
        for (const TRecord& r : Of(reader, EMR_EXTTEXTOUTW)) {
            const TText text = *reader.Text(r);
            int width = 0;
            for (qint32 dx : text.Dx)
                width += dx;
            const TLabel label{text.Text, text.Reference.x(), text.Reference.x() + width, text.Reference.y()};
            if (label.Baseline > plot.Bottom)
                labels.X.append(label);
            else if (label.Left < plot.Left) // upright or upwards
                labels.Y.append(label);
        }
        const auto byLeft = [](const TLabel& a, const TLabel& b) { return a.Left < b.Left; };
        const auto byTop = [](const TLabel& a, const TLabel& b) { return a.Baseline < b.Baseline; };
        std::stable_sort(labels.X.begin(), labels.X.end(), byLeft);
        std::stable_sort(labels.Y.begin(), labels.Y.end(), byTop);
        return labels;
    }
};

QStringList Texts(const QList<TLabel>& labels) {
    QStringList texts;
    for (const TLabel& l : labels)
        texts.append(l.Text);
    return texts;
}

// Labels of one line of text, left to right, keep apart.
void ExpectApart(const QList<TLabel>& labels) {
    std::map<int, QList<TLabel>> lines;
    for (const TLabel& l : labels)
        lines[l.Baseline].append(l);
    for (const auto& [baseline, line] : lines)
        for (qsizetype i = 1; i < line.size(); ++i)
            EXPECT_LT(line[i - 1].Right, line[i].Left)
                << line[i - 1].Text.toStdString() << " | " << line[i].Text.toStdString();
}

} // namespace

TEST_F(AxisLabels, NeighboursDifferWithTheFewestDigitsNeeded) {
    struct Case {
        Extended From, To;
        int MostSignificant; // digits of the longest label
    };
    for (const Case& c : {Case{107.86810L, 107.86825L, 8}, Case{123.4566L, 123.4574L, 7}}) {
        window.DeleteAllGraphs();
        AddGraph(c.From, c.To, false);
        const TAxisLabels labels = Paint();
        for (const QList<TLabel>& axis : {labels.X, labels.Y}) {
            const QStringList texts = Texts(axis);
            ASSERT_GE(texts.size(), 3) << texts.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size())
                << texts.join(QLatin1Char(' ')).toStdString();
            qsizetype longest = 0;
            for (QString t : texts)
                longest = std::max(longest, t.remove(QLatin1Char('.')).size());
            EXPECT_EQ(longest, c.MostSignificant) << texts.join(QLatin1Char(' ')).toStdString();
        }
    }
}

TEST_F(AxisLabels, DateTicksFollowTheCalendar) {
    struct Case {
        Extended From, To;
        bool TimesShown;
        QString DatePrefix; // every date label starts with it
        QString TimeSuffix; // every time label ends with it
    };
    const Case cases[] = {
        {Day(1994, 3, 10), Day(1999, 8, 20), false, QStringLiteral("01.01."), {}},       // years
        {Day(1994, 3, 10), Day(1995, 2, 20), false, QStringLiteral("01."), {}},          // months
        {Day(1994, 3, 10), Day(1994, 9, 1), false, QStringLiteral("01."), {}},           // four weeks
        {Day(1994, 3, 10), Day(1994, 4, 20), false, {}, {}},                             // days
        {Day(1994, 3, 10) + 0.3L, Day(1994, 3, 12), true, {}, QStringLiteral(":00:00")}, // hours
        {Day(1994, 3, 10) + 0.3L, Day(1994, 3, 10) + 0.31L, true, {}, QStringLiteral(":00")},
    };
    for (const Case& c : cases) {
        window.DeleteAllGraphs();
        AddGraph(c.From, c.To, true);
        const TAxisLabels labels = Paint();
        QStringList dates, times;
        for (const TLabel& l : labels.X)
            (l.Text.contains(QLatin1Char(':')) ? times : dates).append(l.Text);
        const std::string all = Texts(labels.X).join(QLatin1Char(' ')).toStdString();
        ASSERT_GE(dates.size(), 3) << all;
        EXPECT_EQ(times.isEmpty(), !c.TimesShown) << all;
        for (const QString& d : dates)
            EXPECT_TRUE(d.startsWith(c.DatePrefix)) << all;
        for (const QString& t : times)
            EXPECT_TRUE(t.endsWith(c.TimeSuffix)) << all;
        ExpectApart(labels.X);
    }
}
